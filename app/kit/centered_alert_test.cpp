/*
 * Tests for the kit's alerts and sheets. The placement arithmetic is checked as a pure function.
 * The choice of reference window is checked against the set of top-level widgets. Alerts are ended
 * the way a user ends them, through timers queued before runCentered() enters its modal loop.
 * Several tests hide every top-level widget first, so windows left by earlier tests can't become
 * the reference. The SheetHost and SheetCloseButton tests check frame arithmetic, a one-at-a-time
 * queue and the close button's look.
 */
#include "app/kit/centered_alert.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include "app/kit/appearance.h"
#include "app/kit/palette.h"
#include "app/kit/sheet_host.h"
#include "app/kit/tooltips.h"

using namespace orvane::kit;

namespace {

// One row of the placement table. An empty `available` means no screen clamp.
struct PlacementCase {
    const char* name;
    QRect reference;
    QSize alert;
    QRect available;
    QPoint expected;
};

// Worked example: x = 100 + 238 + (800 − 238 − 420) / 2 = 409, and y = 100 + 300 − 90 − 0.08 × 600
// = 262. Every other row shifts or clamps from these numbers, for example 1809 clamped to 1920 −
// 420 = 1500 near the right edge.
TEST(CenteredAlert, originSitsRightOfTheRailBandAboveTheMiddleAndInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const PlacementCase cases[] = {
        {"the worked example", {100, 100, 800, 600}, {420, 180}, {}, {409, 262}},
        {"the example on a large screen is unchanged", {100, 100, 800, 600}, {420, 180}, screen, {409, 262}},
        // Wider than the window minus the band: it overhangs the band to the left, which is kept.
        {"a wide alert overhangs the band", {100, 100, 800, 600}, {700, 180}, screen, {269, 262}},
        {"near the right edge", {1500, 100, 800, 600}, {420, 180}, screen, {1500, 262}},
        {"near the bottom edge", {100, 900, 800, 600}, {420, 180}, screen, {409, 900}},
        {"above and left of the screen", {-700, -500, 800, 600}, {420, 180}, screen, {0, 0}},
        {"larger than the screen keeps its top-left corner on it", {100, 100, 800, 600}, {2000, 1200}, screen, {0, 0}},
        {"a screen that does not start at zero", {1500, 0, 800, 600}, {420, 180}, {1920, 0, 1280, 1024}, {1920, 162}},
    };
    // The case name is streamed into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(centeredAlertOrigin(c.reference, c.alert, c.available), c.expected) << c.name;
}

// Hidden widgets fail canBeReference(), so after this loop no window qualifies and the result must
// be null.
TEST(CenteredAlert, referenceIsAVisibleOrdinaryWindow) {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    EXPECT_EQ(alertReferenceWindow(), nullptr);

    // A Qt::Tool window is visible but is not Qt::Window. The second widget is never shown.
    // Neither may be chosen.
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    QWidget hidden;
    EXPECT_EQ(alertReferenceWindow(), nullptr) << "a tool window and a hidden window do not count";

    // With everything else hidden, `main` is the only ordinary visible window, so it wins through
    // the active-window check or the top-level scan.
    QWidget main;
    main.show();
    EXPECT_EQ(alertReferenceWindow(), &main);
}

// Answers start at CenteredAlert::firstButton (1000) and follow the order of addChoice().
TEST(CenteredAlert, answersFollowTheOrderOfTheButtonsAndTheFirstIsTheDefault) {
    CenteredAlert alert("Eroare", "Textul");
    QAbstractButton* close = alert.addChoice("Închide");
    QAbstractButton* copy = alert.addChoice("Copiază");
    EXPECT_EQ(alert.answerOf(close), 1000);
    EXPECT_EQ(alert.answerOf(copy), 1001);
    // A button that is not in choices_, here null, gives -1.
    EXPECT_EQ(alert.answerOf(nullptr), -1);
    // defaultButton() returns a QPushButton*, so it is cast to compare it with the
    // QAbstractButton* from addChoice().
    EXPECT_EQ(static_cast<QAbstractButton*>(alert.defaultButton()), close);
    EXPECT_EQ(alert.cancelChoice(), nullptr);
}

// How a user ends a shown alert: a key at the focused widget, or the window manager's close button
// (a close request on the alert's window, delivered as the platform delivers it).
enum class Ending { escape, closeButton, returnKey };

// The zero-delay timer fires only once runCentered() is inside exec(), so the alert is already
// shown and placed when the key or close request arrives.
int runAndEnd(CenteredAlert& alert, Ending ending) {
    QTimer::singleShot(0, &alert, [&alert, ending] {
        ASSERT_TRUE(alert.isVisible());
        QWidget* focused = QApplication::focusWidget();
        // Keys go to the focused widget when it belongs to the alert, such as the default button
        // or an accessory. Otherwise they go to the alert itself.
        QWidget* target = focused && focused->window() == &alert ? focused : &alert;
        switch (ending) {
            case Ending::escape: QTest::keyClick(target, Qt::Key_Escape); break;
            case Ending::returnKey: QTest::keyClick(target, Qt::Key_Return); break;
            // Closing the window handle sends a close request that reaches
            // CenteredAlert::closeEvent, as the window manager's button would.
            case Ending::closeButton: alert.windowHandle()->close(); break;
        }
        // An alert that refused to end would hang the test: end it so the failure shows.
        if (alert.isVisible()) {
            ADD_FAILURE() << "the alert stayed open";
            // done(0) leaves exec() without a clicked button, so the test can finish and report
            // the failure.
            alert.done(0);
        }
    });
    return alert.runCentered();
}

// Escape and the close button mean "no": the cancel choice where there is one, else no choice at all.
// Return keeps the first button, the default.
TEST(CenteredAlert, escapeAndTheCloseButtonNeverConfirmAndReturnTakesTheDefault) {
    // One scenario: the labels in order, which label is added with addCancelChoice(), how the
    // alert is ended, and the expected answer.
    struct Case {
        const char* name;
        std::vector<const char*> choices;
        int cancelAt;  // the index of the cancel choice, -1 for none
        Ending ending;
        int expected;
    } cases[] = {
        {"a confirmation, Escape", {"Șterge", "Anulează"}, 1, Ending::escape, 1001},
        {"a confirmation, the close button", {"Șterge", "Anulează"}, 1, Ending::closeButton, 1001},
        {"a confirmation, Return", {"Șterge", "Anulează"}, 1, Ending::returnKey, 1000},
        {"cancel first, Escape", {"Anulează", "Închide Lightroom"}, 0, Ending::escape, 1000},
        {"three choices, Escape", {"Salvează", "Nu salva", "Continuă editarea"}, 2, Ending::escape, 1002},
        {"no cancel choice, Escape", {"Închide", "Copiază"}, -1, Ending::escape, -1},
        {"no cancel choice, the close button", {"Închide", "Copiază"}, -1, Ending::closeButton, -1},
        {"a single button, Escape", {"OK"}, -1, Ending::escape, -1},
        {"a single button, Return", {"OK"}, -1, Ending::returnKey, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CenteredAlert alert("Întrebare", "Textul întrebării");
        for (int i = 0; i < int(c.choices.size()); ++i) {
            // The choice at cancelAt goes through addCancelChoice(), which still appends it to
            // choices_, so its answer is firstButton plus its index.
            if (i == c.cancelAt) alert.addCancelChoice(QString::fromUtf8(c.choices[std::size_t(i)]));
            else alert.addChoice(QString::fromUtf8(c.choices[std::size_t(i)]));
        }
        EXPECT_EQ(runAndEnd(alert, c.ending), c.expected);
        // Whatever the ending, the alert must be hidden once runCentered() returns.
        EXPECT_FALSE(alert.isVisible());
    }
}

// Alerts arriving while another is up (errors of one failed quit, say) sit over the window the user
// works in, never over the alert before them.
TEST(CenteredAlert, anAlertShownOverAnotherIsPlacedOverTheMainWindow) {
    // The second alert is run from inside the first one's modal loop. By then the first alert is
    // the active window, but it is a Qt::Dialog, so alertReferenceWindow() has to skip it and
    // return `main`.
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QWidget main;
    main.setGeometry(40, 40, 700, 500);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    CenteredAlert first("Eroare", "Primul");
    first.addChoice("Închide");
    QPoint secondAt;
    QWidget* secondReference = nullptr;
    QTimer::singleShot(0, &first, [&] {
        first.activateWindow();
        // Processing events lets the activation take effect before the reference window is looked
        // up.
        QApplication::processEvents();
        secondReference = alertReferenceWindow();
        CenteredAlert second("Eroare", "Al doilea, cu un text ceva mai lung");
        second.addChoice("Închide");
        // This timer fires inside the second alert's own loop, after place() has moved it.
        QTimer::singleShot(0, &second, [&] {
            secondAt = second.pos();
            second.done(0);
        });
        second.runCentered();
        first.done(0);
    });
    first.runCentered();
    EXPECT_EQ(secondReference, &main);
    // The probe has the same texts and size as the second alert and runs alone. Equal positions
    // show that the first alert had no effect on placement.
    CenteredAlert probe("Eroare", "Al doilea, cu un text ceva mai lung");
    probe.addChoice("Închide");
    QTimer::singleShot(0, &probe, [&] {
        EXPECT_EQ(secondAt, probe.pos()) << "the second alert sits where it would alone";
        probe.done(0);
    });
    probe.runCentered();
}

TEST(CenteredAlert, runsModallyOverTheReferenceWindowAndReturnsTheChosenButton) {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QWidget main;
    main.setGeometry(100, 100, 700, 500);
    main.show();
    CenteredAlert alert("Eroare", "Discul este plin");
    alert.addChoice("Închide");
    QAbstractButton* copy = alert.addChoice("Copiază");
    QPoint shownAt;
    bool selectable = false;
    // Inside the loop the alert has been fitted and placed, so pos() is its final origin.
    QTimer::singleShot(0, &alert, [&] {
        shownAt = alert.pos();
        // The informative text is checked, because makeTextSelectable() and the constructor must
        // both leave that label selectable.
        for (QLabel* label : alert.findChildren<QLabel*>())
            if (label->text() == "Discul este plin") selectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
        // Clicking the second choice gives firstButton + 1.
        copy->click();
    });
    EXPECT_EQ(alert.runCentered(), 1001);
    // The expected origin is recomputed from the same inputs that place() uses: the reference
    // frame, the alert's frame size and the screen's available area.
    EXPECT_EQ(shownAt, centeredAlertOrigin(main.frameGeometry(), alert.frameGeometry().size(),
                                           main.screen()->availableGeometry()));
    EXPECT_TRUE(selectable);
}

TEST(CenteredAlert, makesLabelsSelectableAndLeavesFieldsEditable) {
    QWidget root;
    auto* label = new QLabel("Mesaj", &root);
    auto* field = new QLineEdit("Nume", &root);
    // Only QLabel children get the selectable flag. The QLineEdit fails the qobject_cast, so its
    // text and editability are untouched.
    makeTextSelectable(&root);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_EQ(field->text(), "Nume");
}

TEST(SheetHost, sheetsAreCentredOverThePageAreaWhenTheyFitBesideTheRail) {
    // 238 + (1200 − 238 − 600) / 2 = 419 across, and (800 − 400) / 2 = 200 down.
    EXPECT_EQ(SheetHost::sheetFrame({1200, 800}, {600, 400}), QRect(238 + (1200 - 238 - 600) / 2, 200, 600, 400));
    // A sheet as wide as the whole page area (1200 − 238 = 962) is expected to be centred over the
    // full window instead: (1200 − 962) / 2 = 119.
    EXPECT_EQ(SheetHost::sheetFrame({1200, 800}, {962, 400}).x(), (1200 - 962) / 2) << "too wide for the page area";
    // A sheet larger than the window is expected to be cut down to the window's rectangle at the
    // origin.
    EXPECT_EQ(SheetHost::sheetFrame({500, 300}, {600, 400}), QRect(0, 0, 500, 300)) << "never larger than the window";
}

TEST(SheetHost, aSheetOfFixedSizeIsCentredAtThatSize) {
    QWidget window;
    window.resize(1247, 837);
    auto* host = new SheetHost(&window);
    window.show();
    // Its content asks for less than the size it is fixed at (the start sheet's 560 × 600).
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(new QLabel(QStringLiteral("Pornește editarea")));
    sheet->setFixedSize(560, 600);
    // This precondition makes the test meaningful: had the host used the size hint, the frame
    // would come out shorter than 600.
    ASSERT_LT(sheet->sizeHint().height(), 600);
    host->present(sheet);
    EXPECT_EQ(sheet->geometry(), SheetHost::sheetFrame(window.size(), {560, 600}));
    EXPECT_TRUE(window.rect().contains(sheet->geometry()));
}

TEST(SheetHost, showsOneSheetAtATimeInTheOrderTheyCame) {
    QWidget window;
    window.resize(1200, 800);
    auto* host = new SheetHost(&window);
    window.show();
    EXPECT_FALSE(host->isVisible());

    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* third = new QWidget;
    host->present(first);
    host->present(second);
    host->present(third);
    EXPECT_TRUE(host->isVisible());
    // The host itself is the scrim and fills the window while any sheet is queued.
    EXPECT_EQ(host->geometry(), window.rect()) << "the scrim covers the whole window";
    EXPECT_EQ(host->current(), first);
    // Two sheets wait behind the first and stay hidden until it is dismissed.
    EXPECT_EQ(host->waiting(), 2);
    EXPECT_FALSE(second->isVisible());

    host->dismiss(second);  // a waiting sheet leaves the queue without ever showing
    EXPECT_EQ(host->current(), first);
    EXPECT_EQ(host->waiting(), 1);
    // Dismissing the current sheet shows the next one still waiting, skipping the one already
    // removed.
    host->dismiss(first);
    EXPECT_EQ(host->current(), third);
    EXPECT_TRUE(third->isVisible());
    host->dismiss(third);
    // An empty queue leaves no current sheet and hides the scrim.
    EXPECT_EQ(host->current(), nullptr);
    EXPECT_FALSE(host->isVisible());
}

TEST(SheetCloseButton, isAPaddedCircleThatFadesAndIgnoresClicksWhenDisabled) {
    SheetCloseButton close;
    EXPECT_EQ(close.size(), QSize(58, 58));
    // The kit's explanatory tip, not the platform's.
    EXPECT_TRUE(close.toolTip().isEmpty());
    // The tip is attached through QuickTip rather than QWidget::toolTip, which stays empty.
    const QuickTip* tip = QuickTip::on(&close);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->options().text, "Închide");
    EXPECT_DOUBLE_EQ(tip->options().delaySeconds, 1.0);
    EXPECT_TRUE(tip->options().below);
    int clicks = 0;
    QObject::connect(&close, &SheetCloseButton::clicked, [&] { ++clicks; });
    close.button()->click();
    EXPECT_EQ(clicks, 1);
    // With the disabled look, the inner button is disabled, so a programmatic click emits nothing
    // and the count stays 1.
    close.setDisabledLook(true);
    close.button()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(close.button()->isEnabled());
}

TEST(SheetCloseButton, sitsInTheTopTrailingCornerWithItsBoldGlyphCentred29PointsIn) {
    // A fixed appearance override makes the grabbed pixels predictable. They are compared against
    // mutedColor resolved with the same false, and the override is cleared at the end so later
    // tests see none.
    Appearance::instance().setOverride(false);
    QWidget sheet;
    sheet.resize(560, 360);
    SheetCloseButton* close = SheetCloseButton::overlay(&sheet);
    sheet.show();
    EXPECT_EQ(close->geometry(), QRect(560 - 58, 0, 58, 58));
    sheet.resize(640, 400);
    EXPECT_EQ(close->geometry(), QRect(640 - 58, 0, 58, 58)) << "it follows the corner";

    // The glyph: muted strokes through the centre, about 10 points across and 2 thick.
    const QImage image = close->grab().toImage();
    const QColor muted = mutedColor.resolve(false);
    // A pixel counts as glyph when each channel is within 24 of the muted colour.
    const auto isGlyph = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - muted.red()) < 24 && std::abs(c.green() - muted.green()) < 24 &&
               std::abs(c.blue() - muted.blue()) < 24;
    };
    EXPECT_TRUE(isGlyph(29, 29)) << "the centre";
    int across = 0;
    // Walking the diagonal x = y of the 58-point button follows one stroke of the cross. Its glyph
    // pixels measure the stroke's extent, expected between 8 and 12.
    for (int x = 0; x < 58; ++x) across += isGlyph(x, x) ? 1 : 0;
    EXPECT_GE(across, 8);
    EXPECT_LE(across, 12);
    // Through the centre, vertically, only the crossing is glyph: as tall as a stroke is thick.
    int stroke = 0;
    // The vertical line x = 29 crosses the strokes only at their intersection, so its glyph run
    // from y = 20 to 39 measures the stroke thickness.
    for (int y = 20; y < 40; ++y) stroke += isGlyph(29, y) ? 1 : 0;
    EXPECT_GE(stroke, 2) << "bold, not a hairline";
    EXPECT_LE(stroke, 4);
    Appearance::instance().setOverride(std::nullopt);
}

}  // namespace
