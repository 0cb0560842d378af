// Quitting while background work is under way: the process ends only after that work, which uses
// objects the process destroys as it ends (a cover photo's face analysis crashed there).
#include <QAction>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/projects/project_cover.h"
#include "app/testing/screen_walk.h"
#include "core/store/cover_photo.h"
#include "testing/temp_dir.h"

using namespace orvane;
namespace fs = std::filesystem;

namespace {

// The child writes "<project>.asked" as a cover's making starts and "<project>.made" once it is done.
constexpr const char* recordVariable = "ORVANE_TEST_QUIT_RECORD";

// The child process: the real window on the projects page, whose covers are being made, quit by its
// quit command. The covers are held until the window, the model and the test are gone, so they are
// still under way as the process ends.
TEST(QuitWithWorkUnderWay, childProcess) {
    const char* record = std::getenv(recordVariable);
    if (!record) GTEST_SKIP() << "run by QuitWithWorkUnderWay.theProcessEndsAfterTheWork";
    // Set once the window, the model and the test are gone, however the test ends.
    struct Ended {
        std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
        ~Ended() { *flag = true; }
    } testEnded;
    const auto quitEnded = std::make_shared<std::atomic<bool>>(false);
    orvane::testing::ScreenWorld world([quitEnded] { *quitEnded = true; });
    const fs::path folder = record;
    projects::CoverLoader::of(*world.app).setEnsure([ended = testEnded.flag, folder](const Project& p) {
        std::ofstream(folder / (p.id.text() + ".asked"));
        while (!*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Then a while more, as a project of many photos takes: the process is ending meanwhile.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto made = CoverPhoto::ensure(p);
        std::ofstream(folder / (p.id.text() + ".made"));
        return made;
    });
    world.window->show();
    world.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(world.window.get()));
    world.router->setRoute(model::Route::projects());
    const std::size_t projects = world.app->projects().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return projects::CoverLoader::of(*world.app).inFlight() == projects; }, 20'000))
        << "the projects page asks for every project's cover";

    // The window's quit command (its shortcut, Ctrl+Q on a desktop, has no keys on the offscreen platform).
    world.window->quitAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quitEnded->load(); }, 60'000)) << "the quit never ends the loop";
}

TEST(QuitWithWorkUnderWay, theProcessEndsAfterTheWork) {
    if (std::getenv(recordVariable)) GTEST_SKIP() << "the child process";
    orvane::testing::TempDir record;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(recordVariable, QString::fromStdString(record.path().string()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=QuitWithWorkUnderWay.childProcess"});
    ASSERT_TRUE(child.waitForFinished(300'000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process crashed";
    EXPECT_EQ(child.exitCode(), 0);

    std::set<std::string> asked, made;
    for (const auto& entry : fs::directory_iterator(record.path())) {
        const std::string name = entry.path().stem().string();
        (entry.path().extension() == ".asked" ? asked : made).insert(name);
    }
    EXPECT_FALSE(asked.empty()) << "no cover was under way";
    EXPECT_EQ(made, asked) << "the process ended under covers still being made";
}

}  // namespace
