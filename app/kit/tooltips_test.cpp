// Tooltips and hints: placement and wrapping as plain rules, the hover timing on a virtual clock, and the
// real widgets under real pointer moves (hosted or in place, on a disabled control, never outliving
// their view).
#include "app/kit/tooltips.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include "app/kit/kit_test_fixture.h"
#include "app/kit/localization.h"
#include "app/testing/interface_language.h"

using namespace orvane::kit;
using namespace std::chrono_literals;
using orvane::kit::testing::KitFixture;

TEST(TipRules, wrapFromSixtyOneUserPerceivedCharacters) {
    // 59 plain letters plus one precomposed letter make 60 clusters, one below the wrap threshold.
    const QString sixty = QString(59, u'a') + QString::fromUtf8("ă");                   // 60, the last composed
    // The same letter written as a base plus a combining mark is still one cluster, so the count
    // stays 60 although the string holds 61 code units.
    const QString decomposed = QString(59, u'a') + QString::fromUtf8("a\xCC\x86");      // 60, "ă" as a + breve
    const QString sixtyOne = QString::fromUtf8("Păstrează setările alese pentru toate proiectele care urmează ș");
    EXPECT_EQ(graphemeCount(sixty), 60);
    EXPECT_EQ(graphemeCount(decomposed), 60);
    EXPECT_FALSE(explanatoryWrapWidth(sixty));
    EXPECT_FALSE(explanatoryWrapWidth(decomposed));
    EXPECT_EQ(explanatoryWrapWidth(sixtyOne), 280.0);
    // The bubbles: a wrapped one is exactly 280 wide; a one-line one as wide as its text, at most 360.
    EXPECT_EQ(tipBubbleSize(sixtyOne, 280.0).width(), 280.0);
    EXPECT_GT(tipBubbleSize(sixtyOne, 280.0).height(), tipBubbleSize("Închide", std::nullopt).height());
    EXPECT_LT(tipBubbleSize("Închide", std::nullopt).width(), 100.0);
    // A line longer than the widest bubble wraps there, a path without spaces too, so all of it shows.
    const double oneLine = tipBubbleSize("Închide", std::nullopt).height();
    // 200 letters with no spaces pass 360 on one line, so the bubble caps at 360 and wraps
    // anywhere.
    EXPECT_EQ(tipBubbleSize(QString(200, u'm'), std::nullopt).width(), 360.0);
    // More than twice the one-line height shows the unbroken text took at least three lines.
    EXPECT_GT(tipBubbleSize(QString(200, u'm'), std::nullopt).height(), 2 * oneLine);
    const QString title = QString::fromUtf8("Nunta Ioanei și a lui Andrei, Sinaia, castelul Peleș, petrecerea de seară");
    EXPECT_EQ(tipBubbleSize(title, std::nullopt).width(), 360.0);
    EXPECT_GT(tipBubbleSize(title, std::nullopt).height(), oneLine);
}

TEST(TipRules, bubblesStayInsideTheWindowOnEverySide) {
    const QRectF window(0, 0, 1000, 600);
    struct Row {
        const char* name;
        QRectF anchor;
        QSizeF bubble;
        QPointF origin;  // where the bubble's own rule puts it
        QPointF expected;
    };
    // Expected values worked through keptInside with margin 8 in a 1000 by 600 window, so the
    // usable band is 8 to 592 vertically and 8 to 992 sideways.
    const Row rows[] = {
        {"a label tip over a title at the top goes under it", QRectF(300, 10, 200, 24), {200, 30}, {300, -26}, {300, 40}},
        {"a tip under a view at the bottom goes over it", QRectF(300, 570, 100, 20), {200, 40}, {250, 596}, {250, 524}},
        {"too tall for either side: moved in from the bottom", QRectF(300, 250, 100, 100), {200, 300}, {250, 356}, {250, 292}},
        {"past the right edge", QRectF(950, 60, 20, 20), {200, 30}, {860, 86}, {792, 86}},
        {"past the left edge, drawn in place", QRectF(0, 60, 20, 20), {200, 30}, {-90, 86}, {8, 86}},
        {"larger than the window: its top-left margin", QRectF(10, 10, 10, 10), {1100, 700}, {-500, 26}, {8, 8}},
        {"inside already: unchanged", QRectF(400, 300, 100, 20), {200, 30}, {350, 326}, {350, 326}},
    };
    // keptInside here runs with its default 8-point margin.
    for (const Row& r : rows) EXPECT_EQ(keptInside(r.origin, r.bubble, r.anchor, window), r.expected) << r.name;
}

TEST(TipRules, placementExamples) {
    struct Row {
        const char* name;
        double hostWidth;
        QRectF anchor;
        QSizeF bubble;
        bool below;
        QPointF expected;
    };
    // Worked through hostedTipOrigin: e.g. anchor centre 950, bubble 200, host 1000 gives min(792,
    // 850) = 792, and y = 120 + 6 = 126.
    const Row rows[] = {
        {"near the right edge", 1000, QRectF(940, 100, 20, 20), {200, 30}, true, {792, 126}},
        {"near the left edge", 1000, QRectF(40, 100, 20, 20), {200, 30}, true, {8, 126}},
        {"above, 40 high, view top at 100", 1000, QRectF(400, 100, 100, 20), {200, 40}, false, {350, 54}},
        {"wider than the window less 16", 300, QRectF(100, 10, 20, 20), {290, 30}, true, {8, 36}},
    };
    // Each row's name is attached to a failure message so a broken row is identifiable.
    for (const Row& r : rows) EXPECT_EQ(hostedTipOrigin(r.hostWidth, r.anchor, r.bubble, r.below), r.expected) << r.name;

    // In place: a 280-wide bubble in an 800-wide window over a view centred at 760 moves left by 112.
    EXPECT_DOUBLE_EQ(inPlaceTipShift(760, 280.0, 800.0), -112.0);
    // Centre 40: the left edge at -100 moves to 12, a shift of 112.
    EXPECT_DOUBLE_EQ(inPlaceTipShift(40, 280.0, 800.0), 112.0);
    EXPECT_DOUBLE_EQ(inPlaceTipShift(400, 280.0, 800.0), 0.0);
    EXPECT_DOUBLE_EQ(inPlaceTipShift(760, std::nullopt, 800.0), 0.0);  // one line: no correction
    EXPECT_DOUBLE_EQ(inPlaceTipShift(760, 280.0, std::nullopt), 0.0);  // no window
    // Below: centred, 6 under the view; above: left edges aligned, 6 over it.
    EXPECT_EQ(inPlaceTipOrigin(QRectF(100, 100, 40, 20), {80, 30}, true, 0), QPointF(80, 126));
    // Above: the left edge matches the anchor's at 100, and y = 100 - 30 - 6 = 64.
    EXPECT_EQ(inPlaceTipOrigin(QRectF(100, 100, 40, 20), {80, 30}, false, 0), QPointF(100, 64));
    // Centre 120 less half of 304 gives x -32; y = 100 - 10 - 60 = 30; no clamping happens here.
    EXPECT_EQ(hintOrigin(QRectF(100, 100, 40, 20), {304, 60}), QPointF(-32, 30));
}

class HoverTiming : public KitFixture {};

TEST_F(HoverTiming, showsAfterItsDelayAndLeavingCancels) {
    struct Row {
        const char* name;
        double delay;
        std::chrono::milliseconds justBefore;
    };
    // Each just-before time sits 10 ms before its delay.
    const Row rows[] = {{"explanatory tip", quickTipDelay, 900ms}, {"label tip", labelTipDelay, 190ms}, {"hint", hintDelay, 440ms}};
    for (const Row& r : rows) {
        HoverDelay d(r.delay);
        d.enter();
        wait(r.justBefore);
        EXPECT_EQ(d.state(), HoverDelay::State::waiting) << r.name;
        // leave bumps the generation, so the show queued by this enter runs later and does
        // nothing.
        d.leave();  // leaving before the delay: nothing shows, ever
        EXPECT_EQ(d.state(), HoverDelay::State::hidden) << r.name;
        // Waiting a full second past any delay proves the cancelled show never fires.
        wait(1000ms);
        EXPECT_FALSE(d.isShown()) << r.name;

        d.enter();  // a fresh, full wait
        wait(r.justBefore);
        EXPECT_FALSE(d.isShown()) << r.name;
        // Waits the rest of the delay, so the show lands exactly at the configured delay.
        wait(std::chrono::milliseconds(std::llround(r.delay * 1000)) - r.justBefore);
        EXPECT_TRUE(d.isShown()) << r.name;
        d.leave();
        EXPECT_EQ(d.state(), HoverDelay::State::hidden) << r.name;
    }
}

// The second enter queues a fresh show; the first one's task still runs at 1 s but finds an old
// generation.
TEST_F(HoverTiming, reenteringRestartsTheWait) {
    HoverDelay d(quickTipDelay);
    d.enter();
    wait(900ms);
    d.leave();
    d.enter();
    wait(500ms);  // the first wait would have ended here
    EXPECT_FALSE(d.isShown());
    wait(500ms);
    EXPECT_TRUE(d.isShown());
}

class QuickTips : public KitFixture {};

// Setting an empty text after a real one removes the tip and returns null.
TEST_F(QuickTips, anEmptyTextAddsNothing) {
    QWidget view;
    QuickTip* tip = quickTip(&view, "Explicație");
    EXPECT_EQ(tip, QuickTip::on(&view));
    EXPECT_EQ(quickTip(&view, QString()), nullptr);
    EXPECT_EQ(QuickTip::on(&view), nullptr);  // and the earlier tip is gone
}

// The button spans x 100 to 220 and y 100 to 130, so the body's top is 130 + 6 = 136 and its
// centre 160.
TEST_F(QuickTips, inPlaceBubbleShowsBelowAfterOneSecond) {
    auto* button = new QPushButton("Anulează", window.get());
    button->setGeometry(100, 100, 120, 30);
    QuickTip* tip = quickTip(button, "Renunță la ce ai ales");
    showWindow();
    pointAt(button);
    wait(900ms);
    EXPECT_EQ(tip->state(), HoverDelay::State::waiting);
    EXPECT_EQ(tip->bubble(), nullptr);
    wait(100ms);
    // At exactly 1 s the in-place bubble exists, since no window is marked hosted.
    ASSERT_NE(tip->bubble(), nullptr);
    EXPECT_FALSE(tip->isHosted());
    EXPECT_EQ(tip->bubble()->text(), "Renunță la ce ai ales");
    // The widget frame includes the shadow room, so it is trimmed off to compare the body itself.
    const QRect body = tip->bubble()->geometry().adjusted(tipShadowRoom, tipShadowRoom, -tipShadowRoom, -tipShadowRoom);
    EXPECT_EQ(body.top(), 136);  // 6 below the button
    EXPECT_NEAR(body.center().x(), 160, 1);
    // Leaving hides at once, with no wait, and the bubble pointer clears.
    pointAway();
    EXPECT_EQ(tip->bubble(), nullptr);
}

// The tip relies on enter and leave events, which a disabled button still receives here.
TEST_F(QuickTips, showsOnADisabledControl) {
    auto* button = new QPushButton("Revino", window.get());
    button->setGeometry(100, 100, 120, 30);
    button->setEnabled(false);
    QuickTip* tip = quickTip(button, "Revino la valoarea de bază");
    showWindow();
    pointAt(button);
    wait(1000ms);
    EXPECT_TRUE(tip->isShown());
    EXPECT_NE(tip->bubble(), nullptr);
}

// The page is marked hosted and the rail is not; one host covers the whole window.
TEST_F(QuickTips, hostedTipsStayInsideTheWindowAndTheRailDrawsInPlace) {
    auto* page = new QWidget(window.get());
    page->setGeometry(238, 0, 562, 600);
    setTipsHosted(page, true);
    auto* rail = new QWidget(window.get());
    rail->setGeometry(0, 0, 238, 600);
    auto* host = new TipHost(window.get());
    auto* edge = new QPushButton("Export", page);
    // In window coordinates the button spans 768 to 798, so a centred bubble would pass the right
    // edge and is clamped to end at 792.
    edge->setGeometry(530, 20, 30, 24);  // its centre 15 from the window's right edge
    QuickTip* pageTip = quickTip(edge, "Exportă proiectul în catalog");
    auto* railRow = new QPushButton("Proiecte", rail);
    railRow->setGeometry(20, 100, 180, 30);
    QuickTip* railTip = quickTip(railRow, "Lista proiectelor");
    showWindow();

    pointAt(edge);
    wait(1000ms);
    ASSERT_TRUE(pageTip->isShown());
    EXPECT_TRUE(pageTip->isHosted());
    EXPECT_EQ(pageTip->bubble(), nullptr);
    ASSERT_EQ(host->tips().size(), 1u);
    const QRectF drawn = host->bubbleRect(0);
    EXPECT_DOUBLE_EQ(drawn.right(), 800 - 8);  // clamped 8 inside the window
    // The page sits at y 0, so below the button means 20 + 24 + 6 = 50 in host coordinates.
    EXPECT_DOUBLE_EQ(drawn.top(), 20 + 24 + 6);
    pointAway();
    // Leaving withdraws the hosted tip from the host immediately.
    EXPECT_TRUE(host->tips().empty());

    pointAt(railRow);
    wait(1000ms);
    ASSERT_TRUE(railTip->isShown());
    // The rail has no marked ancestor, so tipsHosted is false and the host stays empty.
    EXPECT_FALSE(railTip->isHosted());  // the rail is not marked: in place, even with a host
    EXPECT_NE(railTip->bubble(), nullptr);
    EXPECT_TRUE(host->tips().empty());
}

TEST_F(QuickTips, neverOutliveTheirView) {
    auto* page = new QWidget(window.get());
    page->setGeometry(0, 0, 800, 600);
    auto* host = new TipHost(window.get());
    auto* hosted = new QPushButton("Gazduit", page);
    hosted->setGeometry(10, 10, 100, 30);
    // Here the button itself is marked, not its page, and tipsHosted checks the view first.
    setTipsHosted(hosted, true);
    auto* inPlace = new QPushButton("Pe loc", page);
    inPlace->setGeometry(10, 200, 100, 30);
    quickTip(hosted, "Un sfat publicat gazdei");
    quickTip(inPlace, "Un sfat desenat pe loc");
    showWindow();

    pointAt(hosted);
    wait(1000ms);
    ASSERT_EQ(host->tips().size(), 1u);
    // Deleting the view deletes its tip, whose destructor withdraws it from the host.
    delete hosted;  // gone while its tip shows
    EXPECT_TRUE(host->tips().empty());

    pointAt(inPlace);
    wait(1000ms);
    QPointer<TipBubble> bubble = QuickTip::on(inPlace)->bubble();
    ASSERT_TRUE(bubble);
    // A Hide event leaves, hiding the bubble now and queuing its deletion.
    inPlace->hide();  // hidden: the bubble goes at once
    EXPECT_TRUE(!bubble || !bubble->isVisible());
    QApplication::processEvents();
    // Delivering deferred deletions completes the queued deleteLater, so the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bubble);
    inPlace->show();
    pointAt(inPlace);
    wait(1000ms);
    bubble = QuickTip::on(inPlace)->bubble();
    ASSERT_TRUE(bubble);
    // Deleting the view deletes the tip, whose destructor deletes the bubble on the window.
    delete inPlace;
    EXPECT_FALSE(bubble);

    // A show still pending for a view that is gone runs into nothing.
    auto* late = new QPushButton("Târziu", page);
    late->setGeometry(300, 300, 100, 30);
    late->show();
    quickTip(late, "Prea târziu");
    pointAt(late);
    // The tip and its HoverDelay go with the view, so the queued show finds a null pointer and
    // does nothing.
    delete late;
    wait(1000ms);
    EXPECT_TRUE(host->tips().empty());
}

// The label preset asks for no wrap width, so the in-place shift stays 0.
TEST_F(QuickTips, labelPresetShowsTheFullTextAboveAfterAFifthOfASecond) {
    auto* label = new QWidget(window.get());
    label->setGeometry(100, 100, 60, 20);
    QuickTip* tip = labelTip(label, "Nuntă la Sinaia, septembrie 2024", false);
    showWindow();
    pointAt(label);
    wait(190ms);
    EXPECT_FALSE(tip->isShown());
    wait(10ms);
    ASSERT_NE(tip->bubble(), nullptr);
    const QRect body = tip->bubble()->geometry().adjusted(tipShadowRoom, tipShadowRoom, -tipShadowRoom, -tipShadowRoom);
    // Above: the left edge aligns with the label's left at 100.
    EXPECT_EQ(body.left(), 100);
    // QRect bottom is inclusive, so bottom + 1 is the body's end, 6 above the label's top.
    EXPECT_EQ(body.bottom() + 1, 100 - 6);
    EXPECT_EQ(tip->bubble()->text(), "Nuntă la Sinaia, septembrie 2024");
}

TEST_F(QuickTips, aLongPageTitlesTipShowsWholeBelowItInsideTheWindow) {
    // A page title at the top of the window, cut by its layout: its tip would go above it, out of the
    // window; it shows below, wrapped to the widest bubble, every word of it inside the window.
    auto* page = new QWidget(window.get());
    page->setGeometry(238, 0, 562, 600);
    setTipsHosted(page, true);
    auto* host = new TipHost(window.get());
    auto* title = new QWidget(page);
    title->setGeometry(24, 22, 300, 28);
    // Longer than 360 on one line, so shownWrap wraps it at 360 although labelTip asks for no
    // wrap.
    const QString full = QString::fromUtf8("Nunta Ioanei și a lui Andrei la castelul Peleș din Sinaia, cu petrecerea de "
                                           "seară la conac și fotografiile de grup de a doua zi");
    QuickTip* tip = labelTip(title, full, false);
    showWindow();
    pointAt(title);
    wait(200ms);
    ASSERT_TRUE(tip->isShown());
    ASSERT_EQ(host->tips().size(), 1u);
    const QRectF drawn = host->bubbleRect(0);
    EXPECT_TRUE(QRectF(window->rect()).adjusted(8, 8, -8, -8).contains(drawn)) << "inside the window";
    // Above it would start below 8, so keptInside moves it under the title: 22 + 28 + 6 = 56.
    EXPECT_DOUBLE_EQ(drawn.top(), 22 + 28 + 6) << "below the title";
    EXPECT_DOUBLE_EQ(drawn.width(), tipMaxWidth);
    EXPECT_GT(drawn.height(), tipBubbleSize("Închide", std::nullopt).height()) << "on more lines";
}

TEST_F(QuickTips, speakTheInterfaceLanguageReadAtStartUp) {
    auto* stays = new QPushButton("x", window.get());
    stays->setGeometry(10, 10, 40, 20);
    quickTip(stays, "Închide");
    // The stored choice alone changes nothing: the interface's language is the one it started in.
    store->set("language", "en");
    showWindow();
    pointAt(stays);
    wait(1000ms);
    ASSERT_NE(QuickTip::on(stays)->bubble(), nullptr);
    EXPECT_EQ(QuickTip::on(stays)->bubble()->text(), QString::fromUtf8("Închide"));
    pointAway();
    wait(100ms);

    // Under this scope, localized looks the same key up in English, so the bubble shows the
    // translated text.
    const orvane::testing::InterfaceLanguageScope english(InterfaceLanguage::english);
    auto* english_ = new QPushButton("y", window.get());
    english_->setGeometry(100, 10, 40, 20);
    english_->show();
    quickTip(english_, "Închide");
    pointAt(english_);
    wait(1000ms);
    ASSERT_NE(QuickTip::on(english_)->bubble(), nullptr);
    EXPECT_EQ(QuickTip::on(english_)->bubble()->text(), "Close");
}

TEST_F(QuickTips, hintShowsAboveAfterItsDelayAndGoesWithItsView) {
    auto* button = new QPushButton("Învață", window.get());
    button->setGeometry(300, 400, 120, 30);
    // A 280 width gives a 304-wide card, 12 of padding on each side.
    QuickHint* hint = QuickHint::attach(button, "Profilul învață din corecturile tale.", 280);
    showWindow();
    pointAt(button);
    wait(440ms);
    EXPECT_EQ(hint->bubble(), nullptr);
    wait(10ms);
    ASSERT_NE(hint->bubble(), nullptr);
    const QRect body = hint->bubble()->geometry().adjusted(tipShadowRoom, tipShadowRoom, -tipShadowRoom, -tipShadowRoom);
    EXPECT_EQ(body.width(), 280 + 24);
    // The card's bottom sits 10 above the button's top at 400.
    EXPECT_EQ(body.bottom() + 1, 400 - 10);
    QPointer<HintBubble> bubble = hint->bubble();
    // Deleting the button deletes the hint, whose destructor deletes the card at once, with no
    // fade.
    delete button;
    EXPECT_FALSE(bubble);
}
