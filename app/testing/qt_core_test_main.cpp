// The main of the test executables of the non-visual folders: GoogleTest with one QCoreApplication,
// made only when tests run, so no display and no widget library are needed.
#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

#include "core/base/defaults.h"
#include "core/base/work_pool.h"

namespace {
int qtArgc = 1;
char qtArg0[] = "tests";
char* qtArgv[] = {qtArg0, nullptr};

class QtCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Tests never read or write the user's settings file.
        orvane::setUserDefaults(std::make_shared<orvane::FileDefaults>());
        app_ = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
        // Dates, numbers and durations as in the Romanian interface, whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    }
    void TearDown() override {
        // Background work the tests started ends before the application object and the process's
        // static objects go: it posts its results to the one and uses the others.
        EXPECT_TRUE(orvane::WorkPool::waitForAllWork(std::chrono::minutes(2)))
            << "background work still runs two minutes after the last test";
        app_.reset();
    }

private:
    std::unique_ptr<QCoreApplication> app_;
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);
    return RUN_ALL_TESTS();
}
