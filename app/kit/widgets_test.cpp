// Kit widgets rendered offscreen: hover and press change the paint only while enabled, settings and
// appearance restyle live, icons and the pinned font are there.
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "app/kit/app_backdrop.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/glass.h"
#include "app/kit/icons.h"
#include "app/kit/kit_test_fixture.h"
#include "app/kit/kit_settings.h"
#include "app/kit/palette.h"
#include "app/kit/sheet_background.h"
#include "app/kit/symbol_button.h"

using namespace orvane;
using namespace orvane::kit;

namespace {
// Sends pointer enter and leave events straight to a widget, so hover can be driven without a real
// cursor or even a shown window.
class KitWidgets : public orvane::kit::testing::KitFixture {
protected:
    static void enter(QWidget* w) {
        // The local point (4, 4) lies inside any widget at least 5 by 5; both global positions are
        // that same point mapped to the screen.
        QEnterEvent e(QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), w->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
};

// Every grab is converted to one format so that images compare equal only when their pixels match,
// whatever format each grab came back in.
QImage render(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
}  // namespace

TEST_F(KitWidgets, hoverAndPressChangeThePaintOnlyWhileEnabled) {
    // Each look gets a fresh host, so the disabled state set at the end of one pass never carries
    // into the next.
    for (ButtonLook look : {ButtonLook::accent, ButtonLook::hero, ButtonLook::outline}) {
        QWidget host;
        auto* button = new KitButton("Începe", look, &host);
        button->resize(button->sizeHint());
        const QImage rest = render(button);
        enter(button);
        ASSERT_TRUE(button->isHovering());
        const QImage hovered = render(button);
        EXPECT_NE(hovered, rest) << int(look);
        leave(button);
        // Leaving must give back exactly the resting pixels, so no hover tint may linger after the
        // pointer goes.
        EXPECT_EQ(render(button), rest) << int(look);

        // The press at the centre must change the paint, and the release must restore the resting
        // image.
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_NE(render(button), rest) << int(look);
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(render(button), rest) << int(look);

        // Disabled through its container: the pointer changes nothing, and no press arrives.
        host.setEnabled(false);
        // Disabling the host disables the button too, and the disabled paint must differ from the
        // enabled rest before the pointer checks below mean anything.
        const QImage disabled = render(button);
        EXPECT_NE(disabled, rest);
        enter(button);
        EXPECT_EQ(render(button), disabled) << int(look);
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(render(button), disabled) << int(look);
        // The release closes the press sent above, so the next look starts from no pending mouse
        // state.
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    }
}

// The strongest pixel a widget paints on nothing: how much of its ink it shows.
int strongestAlpha(QWidget* w) {
    // The canvas starts fully transparent and only DrawChildren is passed, so no window background
    // is drawn and the result is the widget's own ink, from 0 (nothing drawn) to 255.
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

TEST_F(KitWidgets, aDisabledSymbolButtonIsDrawnFaded) {
    QWidget host;
    auto* symbol = new SymbolButton(QStringLiteral("trash"), 16, &host);
    symbol->resize(symbol->sizeHint());
    const int enabled = strongestAlpha(symbol);
    symbol->setEnabled(false);
    const int disabled = strongestAlpha(symbol);
    // Enabled, some pixel must be nearly opaque (above 200 of 255), and disabled, the strongest
    // pixel must be at most half of that.
    EXPECT_GT(enabled, 200);
    EXPECT_LE(disabled, enabled * 0.5);
    // A look of its own that is fainter still stays so.
    struct Case {
        double opacity;
        bool enabled;
        double shown;
    };
    // An enabled button shows its own opacity; disabled at full opacity it drops to
    // disabledButtonOpacity, while one set to 0.25 keeps 0.25.
    for (const Case& c : {Case{1.0, true, 1.0}, Case{1.0, false, disabledButtonOpacity}, Case{0.25, false, 0.25},
                          Case{0.8, true, 0.8}}) {
        // All cases run in turn on the same widget, so each one also checks that the state from
        // the case before does not linger.
        symbol->setOpacity(c.opacity);
        symbol->setEnabled(c.enabled);
        EXPECT_DOUBLE_EQ(symbol->shownOpacity(), c.shown) << c.opacity << " " << c.enabled;
    }
}

// A trailing symbol follows the text inside the capsule, in the label's ink.
TEST_F(KitWidgets, aTrailingSymbolIsDrawnAfterTheText) {
    QWidget host;
    auto* plain = new KitButton("Proiect nou", ButtonLook::accent, &host);
    auto* arrow = new KitButton("Proiect nou", ButtonLook::accent, &host);
    arrow->setTrailingSymbol(QStringLiteral("arrow.right"));
    // The trailing symbol must widen the hint by exactly 6 of gap plus 13 for the symbol.
    EXPECT_EQ(arrow->sizeHint().width(), plain->sizeHint().width() + 6 + 13);
    arrow->resize(arrow->sizeHint());
    const QImage image = render(arrow);
    // The label's white in the symbol's square at the end of the label, none in the padding after it.
    const int symbolLeft = arrow->width() - 18 - 13;
    // Counts the pixels in columns from `from` up to `to` (exclusive) that are both light (gray
    // above 170) and nearly opaque (alpha above 200).
    auto whiteIn = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y) n += qGray(image.pixel(x, y)) > 170 && qAlpha(image.pixel(x, y)) > 200;
        return n;
    };
    EXPECT_GT(whiteIn(symbolLeft, symbolLeft + 13), 6);
    // A band of 10 columns inside the last 18 must hold no such pixels, so the symbol does not
    // spill into the padding.
    EXPECT_EQ(whiteIn(arrow->width() - 14, arrow->width() - 4), 0);
}

TEST_F(KitWidgets, outlineFollowsTheControlSizeOfItsSurroundings) {
    QWidget regular, small;
    // The small button reads its size from the property on its parent, not from anything set on
    // the button itself.
    small.setProperty("controlSize", "small");
    KitButton a("Anulează", ButtonLook::outline, &regular), b("Anulează", ButtonLook::outline, &small);
    EXPECT_LT(b.sizeHint().height(), a.sizeHint().height());
    EXPECT_LT(b.sizeHint().width(), a.sizeHint().width());
    // After the property changes, b's hint must match that of the button whose parent sets no size
    // at all.
    small.setProperty("controlSize", "large");
    EXPECT_EQ(b.sizeHint(), a.sizeHint());
}

// A hero button's hint must reach at least 54 in height, whatever its text.
TEST_F(KitWidgets, heroButtonIsAtLeast54High) {
    KitButton hero("Pornește editarea", ButtonLook::hero);
    EXPECT_GE(hero.sizeHint().height(), 54);
}

// A button's frame is its capsule: it starts where the text above it starts and takes no clicks
// outside; the hover growth of the hero look is drawn beyond the frame, not cut by it.
TEST_F(KitWidgets, aButtonIsItsCapsuleAndItsHoverGrowthIsNotCut) {
    QWidget host;
    host.resize(400, 120);
    auto* layout = new QVBoxLayout(&host);
    // With a margin of 40 on the left and AlignLeft, the button and the text above it should both
    // start at x 40.
    layout->setContentsMargins(40, 20, 40, 20);
    auto* text = new QWidget;
    text->setFixedHeight(10);
    layout->addWidget(text);
    auto* hero = new KitButton("Pornește", ButtonLook::hero);
    layout->addWidget(hero, 0, Qt::AlignLeft);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(hero->x(), text->x()) << "aligned with the text above";
    // The size must equal the hint: no margins are added around the capsule.
    EXPECT_EQ(hero->size(), hero->sizeHint());
    int clicks = 0;
    QObject::connect(hero, &QAbstractButton::clicked, [&] { ++clicks; });
    // A click 2 to the left of the button's top-left corner lands on the host, so no click may be
    // counted.
    QTest::mouseClick(&host, Qt::LeftButton, {}, hero->geometry().topLeft() - QPoint(2, 0));
    EXPECT_EQ(clicks, 0) << "just left of the capsule is not the button";
    // A click 4 inside the left edge, at mid height, is a click on the button.
    QTest::mouseClick(hero, Qt::LeftButton, {}, QPoint(4, hero->height() / 2));
    EXPECT_EQ(clicks, 1);

    const QPoint middleLeft = hero->geometry().topLeft() + QPoint(0, hero->height() / 2);
    // One pixel left of the capsule's middle-left edge, inside the host but outside the button's
    // geometry.
    const QPoint outside = middleLeft - QPoint(1, 0);
    const QColor before = host.grab().toImage().pixelColor(outside);
    enter(hero);
    const QImage hovered = host.grab().toImage();
    EXPECT_NE(hovered.pixelColor(outside), before) << "the grown capsule reaches past the frame";
    // Blue above red is what the test takes as the accent's tint.
    EXPECT_GT(hovered.pixelColor(outside).blue(), hovered.pixelColor(outside).red()) << "in the accent";
}

TEST_F(KitWidgets, hoverEffectsLiftAndFill) {
    auto* label = new QWidget;
    label->setMinimumSize(40, 20);
    HoverLift lift(label);
    lift.resize(lift.sizeHint());
    // At rest the child sits HoverLift::lift below the top; hover raises it to 0 and leaving
    // lowers it again.
    EXPECT_EQ(label->y(), HoverLift::lift);
    enter(&lift);
    EXPECT_EQ(label->y(), 0);
    leave(&lift);
    EXPECT_EQ(label->y(), HoverLift::lift);

    auto* inner = new QWidget;
    inner->setMinimumSize(40, 20);
    HoverFill fill(12, inner);
    fill.resize(80, 30);
    const QImage rest = render(&fill);
    enter(&fill);
    EXPECT_NE(render(&fill), rest);
    leave(&fill);
    // Leaving must restore the exact resting pixels of the fill.
    EXPECT_EQ(render(&fill), rest);
}

TEST_F(KitWidgets, styleSwitchRepaintsLive) {
    AppBackdrop root;
    root.resize(300, 200);
    auto* card = new GlassFrame(GlassTreatment::airy, KitShape::rounded(20), &root);
    card->setGeometry(40, 40, 200, 120);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // A short wait lets pending paints run before the glass colour and the paint count are taken.
    QTest::qWait(20);

    const QPoint centre(140, 100);
    // The card's centre: 40 + 200 / 2 = 140 across and 40 + 120 / 2 = 100 down.
    const QRgb glass = root.grab().toImage().pixel(centre);
    const int before = card->paintCount();
    store->set("style", "flat");
    // The change alone repaints the card: no one calls update().
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->paintCount() > before; }, 2000));
    const QRgb flat = root.grab().toImage().pixel(centre);
    // The flat card paints exactly flatCardColor resolved with false.
    EXPECT_EQ(QColor(flat), flatCardColor.resolve(false));
    EXPECT_NE(flat, glass);

    // "Flat" with a capital is not the flat style.
    store->set("style", "Flat");
    // grab paints the widget anew, so this check needs no wait for a repaint.
    EXPECT_EQ(root.grab().toImage().pixel(centre), glass);

    const int beforeDark = card->paintCount();
    store->set("style", "flat");
    // Style and appearance change together, and the repaint must then show the colour resolved
    // with true.
    Appearance::instance().setOverride(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->paintCount() > beforeDark; }, 2000));
    EXPECT_EQ(QColor(root.grab().toImage().pixel(centre)), flatCardColor.resolve(true));
}

TEST_F(KitWidgets, transparencyOfTheAppearanceInEffectTints) {
    AppBackdrop root;
    root.resize(300, 200);
    auto* card = new GlassFrame(GlassTreatment::clear, KitShape::rounded(20), &root);
    card->setGeometry(40, 40, 200, 120);
    const QPoint centre(140, 100);
    // The root is never shown; grab still paints it, so these checks need no window.
    const QColor seeThrough = root.grab().toImage().pixel(centre);
    store->set("cardTransparency.dark", 0.0);  // the other appearance: nothing changes
    EXPECT_EQ(QColor(root.grab().toImage().pixel(centre)), seeThrough);
    store->set("cardTransparency.light", 0.0);  // nearly opaque white
    const QColor opaque = root.grab().toImage().pixel(centre);
    EXPECT_GT(opaque.lightness(), seeThrough.lightness());
    // Lightness runs from 0 to 255, so the card must now be close to white.
    EXPECT_GE(opaque.lightness(), 245);
}

TEST_F(KitWidgets, backdropResizeIsDebounced) {
    AppBackdrop root;
    root.resize(200, 150);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    QTest::qWait(10);
    const int renders = root.renderCount();
    // Showing the backdrop causes exactly one render.
    EXPECT_EQ(renders, 1);
    root.resize(260, 180);
    QTest::qWait(10);
    root.resize(300, 200);
    QTest::qWait(10);
    // Two resizes 10 apart leave a render pending and none done yet.
    EXPECT_TRUE(root.renderPending());
    EXPECT_EQ(root.renderCount(), renders);  // the old render is stretched meanwhile
    // Both resizes together lead to exactly one new render, and nothing stays pending after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.renderCount() == renders + 1; }, 2000));
    EXPECT_FALSE(root.renderPending());
    // A setting shows at once, without waiting for anything.
    store->set("backdropIntensity.light", 0.0);
    // The 100 wait leaves no room for the resize delay, so a setting change must render on its
    // own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.renderCount() == renders + 2; }, 100));
}

TEST_F(KitWidgets, sheetLooks) {
    AppBackdrop root;
    root.resize(400, 300);
    auto* sheet = new GlassSheet(false, &root);
    sheet->setGeometry(50, 50, 300, 200);
    auto* clear = new GlassSheet(true, &root);
    clear->setGeometry(0, 0, 40, 40);
    const QImage glass = root.grab().toImage();
    // Hides both sheets, grabs what lies behind them, then shows them again, so the two images
    // differ only where the sheets draw.
    const QImage behind = [&] {
        sheet->hide();
        clear->hide();
        QImage i = root.grab().toImage();
        sheet->show();
        clear->show();
        return i;
    }();
    // (200, 150) is the big sheet's centre: 50 + 300 / 2 and 50 + 200 / 2.
    EXPECT_NE(glass.pixel(200, 150), behind.pixel(200, 150));
    // (20, 20) is the centre of the small sheet built with true, which in the glass style adds
    // nothing to the pixels behind it.
    EXPECT_EQ(glass.pixel(20, 20), behind.pixel(20, 20));  // very clear: nothing drawn
    store->set("style", "flat");
    const QImage flat = root.grab().toImage();
    EXPECT_EQ(QColor(flat.pixel(200, 150)), windowBackgroundColor.resolve(false));
    // In the flat style both sheets paint the window background, the one built with true included.
    EXPECT_EQ(QColor(flat.pixel(20, 20)), windowBackgroundColor.resolve(false));  // even when very clear
}

TEST(KitAssets, everyIconNameDrawsABundledFile) {
    ASSERT_FALSE(icons::names().isEmpty());
    for (const QString& name : icons::names()) {
        QSvgRenderer svg(icons::fileFor(name));
        EXPECT_TRUE(svg.isValid()) << name.toStdString();
        // Each icon is drawn at 64 by 64 in one tint, and at least one pixel must be fully opaque
        // and match the tint's RGB exactly, the alpha byte being masked off.
        const QImage drawn = icons::pixmap(name, QSize(64, 64), QColor(0x0A84FF)).toImage();
        bool coloured = false;
        for (int y = 0; y < drawn.height() && !coloured; ++y)
            for (int x = 0; x < drawn.width() && !coloured; ++x)
                coloured = qAlpha(drawn.pixel(x, y)) == 255 && (drawn.pixel(x, y) & 0xFFFFFF) == 0x0A84FF;
        EXPECT_TRUE(coloured) << name.toStdString();
    }
    // An unknown name maps to an empty path.
    EXPECT_TRUE(icons::fileFor("no.such.symbol").isEmpty());
    EXPECT_TRUE(icons::licenceText().contains("MIT License"));
}

TEST(KitAssets, interfaceFontHasTabularDigits) {
    ASSERT_TRUE(hasUiFont()) << "run scripts/setup.sh: the interface font is missing";
    const QFontMetricsF fm(uiFont(13));
    // QFontInfo reports the family actually matched, so a substituted fallback font fails here.
    EXPECT_EQ(QFontInfo(uiFont(13)).family(), QString(uiFontFamily));
    const double zero = fm.horizontalAdvance(QChar(u'0'));
    // Tabular digits: 1 to 9 each advance exactly as far as 0 at size 13.
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) EXPECT_DOUBLE_EQ(fm.horizontalAdvance(QChar(digit)), zero);
}
