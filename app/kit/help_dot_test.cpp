// The help dot and its popover under real clicks, the options frame and the source tabs.
#include "app/kit/help_dot.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/kit/cards.h"
#include "app/kit/kit_test_fixture.h"
#include "app/kit/localization.h"

using namespace orvane::kit;
using orvane::kit::testing::KitFixture;

// Fixture for the help dot tests, with a helper that clicks through the window system as a user
// does.
class HelpDots : public KitFixture {
protected:
    // A click through the window system, as a user's: a click outside an open pop-up reaches the pop-up.
    void clickInWindow(QPoint at) {
        // Sent to the window handle, not a widget, so the window system routes the press, as it
        // would a user's.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

TEST_F(HelpDots, opensOnAClickAndClosesOnAClickElsewhere) {
    // No English text is registered here, so the key is shown as it stands.
    auto* dot = new HelpDot(QString::fromUtf8("Îndreaptă orizontul după liniile din fotografie."), 13, window.get());
    dot->move(100, 100);
    auto* other = new QPushButton("Altceva", window.get());
    other->setGeometry(400, 400, 100, 30);
    showWindow();
    EXPECT_FALSE(dot->isOpen());
    // The dot's geometry is in window coordinates, so its centre is where the click lands.
    clickInWindow(dot->geometry().center());
    ASSERT_TRUE(dot->isOpen());
    EXPECT_TRUE(dot->popover()->isVisible());
    EXPECT_EQ(dot->popover()->textLabel()->text(), QString::fromUtf8("Îndreaptă orizontul după liniile din fotografie."));
    // Its arrow points at the dot: the pop-up starts at the dot's bottom edge.
    EXPECT_EQ(dot->popover()->geometry().top(), dot->mapToGlobal(QPoint(0, dot->height())).y());
    EXPECT_TRUE(dot->popover()->textLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    // A point clear of the dot, the button and the bubble; the popover's press handler closes it.
    clickInWindow(QPoint(600, 550));  // elsewhere
    EXPECT_FALSE(dot->isOpen());

    clickInWindow(dot->geometry().center());
    ASSERT_TRUE(dot->isOpen());
    // The popover sees this press first and closes, and it does not replay to the dot, so the dot
    // does not reopen.
    clickInWindow(dot->geometry().center());  // the dot again: closes, does not reopen
    EXPECT_FALSE(dot->isOpen());
}

// Keys typed while the bubble is open stay in it: the window's Return and Escape behind it (a sheet's
// buttons) do not act, and Escape closes the bubble.
TEST_F(HelpDots, keysTypedInTheOpenBubbleStayInIt) {
    // Counters for the window's Return and Escape shortcuts, which must stay at zero while the
    // bubble has the keys.
    int returns = 0, escapes = 0;
    for (auto [key, count] : {std::pair{Qt::Key_Return, &returns}, std::pair{Qt::Key_Escape, &escapes}}) {
        // These shortcuts act only while the focus is inside the window, as a sheet's buttons
        // would.
        auto* shortcut = new QShortcut(QKeySequence(key), window.get());
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, [count = count] { ++*count; });
    }
    auto* dot = new HelpDot(QString::fromUtf8("Îndreaptă orizontul după liniile din fotografie."), 13, window.get());
    dot->move(100, 100);
    auto* other = new QPushButton("Altceva", window.get());
    other->setGeometry(400, 400, 100, 30);
    showWindow();
    // Puts the focus in the window, so the shortcuts would fire if the bubble let keys through.
    QTest::mouseClick(other, Qt::LeftButton);  // the focus in the window, as a user leaves it
    clickInWindow(dot->geometry().center());
    ASSERT_TRUE(dot->isOpen());
    QWindow* bubble = dot->popover()->windowHandle();
    // Return is kept in the bubble and does not close it.
    QTest::keyClick(bubble, Qt::Key_Return);
    EXPECT_EQ(returns, 0);
    EXPECT_TRUE(dot->isOpen());
    // Escape closes the bubble without reaching the window's Escape shortcut.
    QTest::keyClick(bubble, Qt::Key_Escape);
    EXPECT_EQ(escapes, 0);
    EXPECT_FALSE(dot->isOpen());
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(returns, 1) << "with the bubble closed the window's keys work again";
}

TEST_F(HelpDots, showsTheEnglishTextWhenTheLanguageIsEnglish) {
    // A registered English text for one key; the language is set before the dots open, since the
    // text is localised at opening.
    addEnglishTexts({{"Îndreaptă orizontul.", "Levels the horizon."}});
    auto* translated = new HelpDot(QString::fromUtf8("Îndreaptă orizontul."), 13, window.get());
    auto* untranslated = new HelpDot(QString::fromUtf8("Un text fără traducere."), 13, window.get());
    translated->move(100, 100);
    untranslated->move(200, 100);
    store->set("language", "en");
    showWindow();
    clickInWindow(translated->geometry().center());
    ASSERT_TRUE(translated->isOpen());
    EXPECT_EQ(translated->popover()->textLabel()->text(), "Levels the horizon.");
    // The first bubble is closed before the second dot is clicked.
    clickInWindow(QPoint(600, 550));
    clickInWindow(untranslated->geometry().center());
    ASSERT_TRUE(untranslated->isOpen());
    EXPECT_EQ(untranslated->popover()->textLabel()->text(), QString::fromUtf8("Un text fără traducere."));
}

TEST_F(HelpDots, longTextsWrapInTheColumnAndTheInkFollowsHoverAndOpen) {
    // Forty "x" each replaced by "cuvânt " make forty words, far wider than the 260 column.
    auto* dot = new HelpDot(QString(40, u'x').replace(u'x', QStringLiteral("cuvânt ")), 13, window.get());
    dot->move(100, 100);
    showWindow();
    // Resolved for the light appearance.
    const QColor muted = mutedColor.opacity(0.8).resolve(false);
    EXPECT_EQ(dot->currentInk(), muted);
    // Hovering turns the dot to the accent.
    pointAt(dot);
    EXPECT_EQ(dot->currentInk(), accentColor().resolve(false));
    pointAway();
    EXPECT_EQ(dot->currentInk(), muted);
    clickInWindow(dot->geometry().center());
    ASSERT_TRUE(dot->isOpen());
    EXPECT_EQ(dot->currentInk(), accentColor().resolve(false));  // open: accent, wherever the pointer is
    // The label keeps exactly the column width, however long the text.
    EXPECT_EQ(dot->popover()->textLabel()->width(), HelpPopover::columnWidth);
    // More than three lines tall, so the text wrapped.
    EXPECT_GT(dot->popover()->textLabel()->height(), 3 * dot->popover()->textLabel()->fontMetrics().height());
}

class OptionComponents : public KitFixture {};

TEST_F(OptionComponents, anUnframedFrameAddsNothing) {
    auto* bare = new QLabel("conținut");
    // An unframed frame given a parent and geometry, to check that its content fills it.
    auto* unframedFrame = new OptionsFrame(false, bare, window.get());
    OptionsFrame& unframed = *unframedFrame;
    unframed.setGeometry(0, 0, 300, 100);
    showWindow();
    EXPECT_EQ(bare->parentWidget(), &unframed);
    // Zero margins let the bare content take the frame's whole rectangle.
    EXPECT_EQ(bare->geometry(), unframed.rect());
    auto* inner = new QLabel("conținut");
    // A framed one, not shown, only to check that its content is placed in a Card.
    OptionsFrame framed(true, inner);
    EXPECT_NE(qobject_cast<Card*>(inner->parentWidget()), nullptr);
}

TEST_F(OptionComponents, sourceTabsCallOnlyForTheOtherSource) {
    auto* tabs = new ProjectSourceTabs(ProjectSourceTabs::Source::folder, window.get());
    tabs->setGeometry(20, 20, 460, 44);
    QSignalSpy picked(tabs, &ProjectSourceTabs::picked);
    showWindow();
    // Both tabs expand with the same stretch, so they share the width equally.
    EXPECT_EQ(tabs->tab(ProjectSourceTabs::Source::catalog)->width(), tabs->tab(ProjectSourceTabs::Source::folder)->width());
    // A click on the current source emits nothing.
    QTest::mouseClick(tabs->tab(ProjectSourceTabs::Source::folder), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 0);
    // Two clicks on the other source emit twice, because the strip's current source stays the
    // folder.
    QTest::mouseClick(tabs->tab(ProjectSourceTabs::Source::catalog), Qt::LeftButton);
    QTest::mouseClick(tabs->tab(ProjectSourceTabs::Source::catalog), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 2);
    // The signal's argument is the tab's source.
    EXPECT_EQ(picked.front().front().value<ProjectSourceTabs::Source>(), ProjectSourceTabs::Source::catalog);
    EXPECT_EQ(tabs->current(), ProjectSourceTabs::Source::folder);  // the sheet decides what a pick does
}
