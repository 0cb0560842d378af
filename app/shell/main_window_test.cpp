/*
 * Tests the main window's own behaviour: its title, sizes and actions, where it first appears, how
 * its place and size are kept in the user defaults and read back, and whether closing it hides it
 * or quits. The harness builds a window over the shared test app and a quit controller that only
 * counts calls. The pure helpers `startingFrame`, `parseFrame`, `frameText` and `frameWithin` are
 * checked with tables of cases. Last come the launch check and how delivery questions go through
 * the dialog service.
 */
#include "app/shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/shell/quit_controller.h"
#include "app/shell/shell_fixtures.h"
#include "app/testing/scripted_dialogs.h"

using namespace orvane;
using namespace orvane::shell;

namespace {

// Members are built in declaration order, so `quits` and `reachable` exist before `quit` and
// `window` capture them; `window` is declared last because it takes `quit`. A test sets
// `reachable` to choose whether closing hides or quits.
struct WindowHarness : shell::testing::App {
    int quits = 0;
    bool reachable = true;
    QuitController quit{[this] { ++quits; }};
    MainWindow window{*model, *router, quit, [this] { return reachable; }};
};

TEST(MainWindow, opensAsVendrelAtItsDefaultSizeAndCannotShrinkBelowTheMinimum) {
    WindowHarness h;
    EXPECT_EQ(h.window.windowTitle(), "Vendrel");
    EXPECT_EQ(h.window.size(), QSize(1247, 837));
    EXPECT_EQ(h.window.minimumSize(), QSize(1040, 640));
    h.window.resize(600, 400);
    // A resize below the minimum is clamped to it, not applied as asked.
    EXPECT_EQ(h.window.size(), QSize(1040, 640));
    EXPECT_EQ(h.window.showAction()->text(), "Arată fereastra principală");
    EXPECT_EQ(h.window.showAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    const QList<QKeySequence> desktops = QKeySequence::keyBindings(QKeySequence::Quit);
    // The quit action uses the platform's Quit bindings, or Ctrl+Q where the platform defines
    // none.
    EXPECT_EQ(h.window.quitAction()->shortcuts(),
              desktops.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : desktops);
}

TEST(MainWindow, theStartingFrameIsCentredInTheAvailableAreaAndAtMostTheDefaultSize) {
    struct Case {
        const char* name;
        QRect available;
        QRect expected;
    };
    // Each frame is centred with the halves rounded down: (1440-1247)/2 = 96.5 gives 96, and
    // (875-837)/2 = 19. On the short screen the height is cut to 775, so y is 0. With the panel, x
    // is 64 + (1856-1247)/2 = 64 + 304.
    const Case cases[] = {
        {"a large screen", {0, 0, 1440, 875}, {96, 19, 1247, 837}},
        {"a short screen", {0, 0, 1280, 775}, {16, 0, 1247, 775}},
        {"a panel on the left", {64, 0, 1856, 1080}, {64 + 304, 121, 1247, 837}},
    };
    for (const auto& c : cases) EXPECT_EQ(MainWindow::startingFrame(c.available), c.expected) << c.name;
}

// `placeOnScreen` records the `window.sizedV1` flag, so a second call finds it set and leaves the
// window where it was moved.
TEST(MainWindow, theStartingFrameIsAppliedOncePerSettingsDomain) {
    WindowHarness h;
    h.window.placeOnScreen();
    EXPECT_EQ(h.defaults->boolValue("window.sizedV1"), true);
    const QRect expected = MainWindow::startingFrame(h.window.screen()->availableGeometry());
    EXPECT_EQ(h.window.geometry().topLeft(), expected.topLeft());

    h.window.move(5, 7);
    h.window.placeOnScreen();
    EXPECT_EQ(h.window.pos(), QPoint(5, 7)) << "a later launch does not move the window";
}

// A relaunch finds the window where and as large as it was left.
TEST(MainWindow, itsPlaceAndSizeSurviveARelaunch) {
    shell::testing::App app;
    QuitController quit{[] {}};
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint place = available.topLeft() + QPoint(40, 30);
    const QSize size(1100, 700);
    {
        MainWindow first(*app.model, *app.router, quit, [] { return true; });
        first.placeOnScreen();
        first.showMainWindow();
        first.resize(size);
        first.move(place);
        // Moves and resizes reach the window system asynchronously, so the test waits for both
        // before the window is destroyed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.pos() == place && first.size() == size; }));
    }  // the process quits with the window open
    // The frame is kept as "x,y,width,height" text, written by the time the first window is gone.
    EXPECT_EQ(app.defaults->textValue("window.frame"),
              QStringLiteral("%1,%2,1100,700").arg(place.x()).arg(place.y()).toStdString());

    // Where the screen holds it, exactly so (the test screen may be smaller than the window).
    const QRect expected = MainWindow::frameWithin({place, size}, available, MainWindow::minimumContentSize);
    MainWindow second(*app.model, *app.router, quit, [] { return true; });
    second.placeOnScreen();
    EXPECT_EQ(QRect(second.pos(), second.size()), expected);
}

TEST(MainWindow, aKeptFrameIsReadBackOnlyWhenItMakesSense) {
    using Kept = MainWindow::KeptFrame;
    struct Case {
        const char* text;
        std::optional<Kept> expected;
    };
    // A kept frame needs four integers and a positive width, with "maximized" as the only extra
    // word allowed. Each text that parses must come back unchanged through `frameText`.
    const Case cases[] = {
        {"10,20,1100,700", Kept{{10, 20, 1100, 700}, false}},
        {"-1920,0,1247,837,maximized", Kept{{-1920, 0, 1247, 837}, true}},
        {"10,20,1100", std::nullopt},
        {"10,20,0,700", std::nullopt},
        {"10,20,1100,700,minimized", std::nullopt},
        {"a,20,1100,700", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainWindow::parseFrame(QString::fromUtf8(c.text)), c.expected) << c.text;
        if (c.expected) {
            EXPECT_EQ(MainWindow::frameText(*c.expected), QString::fromUtf8(c.text));
        }
    }
}

TEST(MainWindow, aKeptFrameIsBroughtInsideTheScreen) {
    const QRect screen(0, 0, 1440, 875);
    const QSize least(1040, 640);
    struct Case {
        const char* name;
        QRect kept;
        QRect expected;
    };
    // A frame past an edge is shifted back by the overflow: 1000+1100 passes 1440, so x becomes
    // 1440-1100 = 340, and y becomes 875-700 = 175. On the gone screen, x goes to 0 and y to
    // 875-837 = 38. A frame below the least size grows to that size and keeps its corner.
    const Case cases[] = {
        {"inside: as it was", {100, 50, 1100, 700}, {100, 50, 1100, 700}},
        {"past the right and bottom edges: moved in", {1000, 600, 1100, 700}, {340, 175, 1100, 700}},
        {"above and left of the screen: moved in", {-500, -40, 1100, 700}, {0, 0, 1100, 700}},
        {"larger than the screen: as large as it", {0, 0, 2560, 1440}, {0, 0, 1440, 875}},
        {"on a screen that is gone: moved onto this one", {-2000, 100, 1247, 837}, {0, 38, 1247, 837}},
        {"smaller than the window may be: the least size", {10, 10, 600, 400}, {10, 10, 1040, 640}},
    };
    for (const auto& c : cases) EXPECT_EQ(MainWindow::frameWithin(c.kept, screen, least), c.expected) << c.name;
}

TEST(MainWindow, closingHidesWhileALaterLaunchCanReachItElseItQuits) {
    WindowHarness h;
    h.window.showMainWindow();
    ASSERT_TRUE(h.window.isVisible());
    h.window.close();
    EXPECT_FALSE(h.window.isVisible());
    QTest::qWait(10);
    EXPECT_EQ(h.quits, 0);
    h.window.showAction()->trigger();
    EXPECT_TRUE(h.window.isVisible()) << "Ctrl+0 brings it back";

    // Once no later launch can reach the window, closing keeps it visible and calls the quit
    // callback asynchronously, exactly once.
    h.reachable = false;
    h.window.close();
    EXPECT_TRUE(h.window.isVisible()) << "the window stays until the quit has saved everything";
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.quits == 1; }, 5000));
}

TEST(MainWindow, theLaunchCheckShowsAWindowNothingElseShowed) {
    WindowHarness h;
    // The check runs later from the event loop, so the window is still hidden right after
    // scheduling.
    h.window.scheduleLaunchCheck();
    EXPECT_FALSE(h.window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.window.isVisible(); }, 3000));
}

TEST(MainWindow, theDeliveryAsksThroughTheDialogServiceWithCancelFirst) {
    orvane::testing::ScriptedDialogs dialogs;
    QWidget window;
    const auto ask = deliveryQuestions(&window);
    // The buttons are listed with cancel first. So `firstButton + 1` picks the confirming button
    // and returns true, while `firstButton` picks cancel and returns false.
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton + 1, kit::CenteredAlert::firstButton};
    EXPECT_TRUE(ask("Închid Lightroom?", "Catalogul e deschis.", "Închide Lightroom"));
    EXPECT_FALSE(ask("Închid Lightroom?", "Catalogul e deschis.", "Închide Lightroom"));
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].message, QString::fromUtf8("Închid Lightroom?"));
    EXPECT_EQ(dialogs.asked[0].informative, QString::fromUtf8("Catalogul e deschis."));
    EXPECT_EQ(dialogs.asked[0].buttons, QStringList({QString::fromUtf8("Anulează"), QString::fromUtf8("Închide Lightroom")}));
}

}  // namespace
