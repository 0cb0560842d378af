// The main of the application's test executables: GoogleTest with one QApplication, made only when
// tests run (listing them needs no display), on the offscreen platform unless told otherwise.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "app/kit/localization.h"
#include "app/kit/motion.h"
#include "core/base/defaults.h"
#include "core/base/work_pool.h"

namespace {
int qtArgc = 1;
char qtArg0[] = "tests";
char* qtArgv[] = {qtArg0, nullptr};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Tests never read or write the user's settings file.
        orvane::setUserDefaults(std::make_shared<orvane::FileDefaults>());
        // Every state change lands at once; a test that wants motion turns it back on.
        orvane::kit::setAnimationsEnabled(false);
        app_ = std::make_unique<QApplication>(qtArgc, qtArgv);
        // The Romanian interface, as the application starts without a stored language; whatever the
        // machine's locale. A test that wants English installs it and restores this.
        orvane::kit::installInterfaceLanguage(orvane::kit::InterfaceLanguage::romanian);
    }
    void TearDown() override {
        // Background work the tests started ends before the application object and the process's
        // static objects go: it posts its results to the one and uses the others.
        EXPECT_TRUE(orvane::WorkPool::waitForAllWork(std::chrono::minutes(2)))
            << "background work still runs two minutes after the last test";
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}
