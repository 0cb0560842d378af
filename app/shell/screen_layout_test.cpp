// Every page and every sheet of the real main window, at the window's smallest size and at its default
// size, light and dark: nothing is cut off or laid over something else, and every sheet fits the window.
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kit/appearance.h"
#include "app/kit/sheet_host.h"
#include "app/testing/layout_checks.h"
#include "app/testing/screen_walk.h"

using namespace orvane;

namespace {

struct Look {
    const char* name;
    QSize size;
    bool dark;
};
void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

class ScreenLayout : public ::testing::TestWithParam<Look> {
protected:
    void TearDown() override { kit::Appearance::instance().setOverride(std::nullopt); }
};

TEST_P(ScreenLayout, everyPageAndSheetIsWholeAndFitsTheWindow) {
    const Look look = GetParam();
    orvane::testing::ScreenWorld world;
    kit::Appearance::instance().setOverride(look.dark);
    world.window->resize(look.size);
    world.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
    ASSERT_EQ(world.window->size(), look.size);
    const orvane::testing::StrayWindows strays(world.window.get());
    // ORVANE_LAYOUT_SHOTS=<folder>: each screen as it was checked, for a look at a fault.
    const QString shots = qEnvironmentVariable("ORVANE_LAYOUT_SHOTS");
    orvane::testing::walkEveryScreen(world, [&](const orvane::testing::ShownScreen& screen) {
        if (!shots.isEmpty())
            world.window->grab().save(QString("%1/%2-%3.png").arg(shots, look.name, QString::fromStdString(screen.name).replace(QRegularExpression("[^a-z]+"), "-")));
        const QRect room = world.content()->sheets()->rect().adjusted(0, kit::SheetHost::edgeMargin, 0,
                                                                      -kit::SheetHost::edgeMargin);
        const std::optional<QRect> within = screen.sheet ? std::optional<QRect>(room) : std::nullopt;
        // Checked once its layouts have settled: a change inside a column reaches it over a few turns.
        (void)QTest::qWaitFor([&] { return orvane::testing::layoutFaults(screen.widget, within).empty(); }, 3000);
        const auto faults = orvane::testing::layoutFaults(screen.widget, within);
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << screen.name << ":" << all;
    });
    for (const std::string& stray : strays.seen()) ADD_FAILURE() << stray << " showed as a window of its own";
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenLayout,
                         ::testing::Values(Look{"smallestLight", {1040, 640}, false}, Look{"smallestDark", {1040, 640}, true},
                                           Look{"narrowLight", {1100, 700}, false},
                                           Look{"defaultLight", {1247, 837}, false}, Look{"defaultDark", {1247, 837}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
