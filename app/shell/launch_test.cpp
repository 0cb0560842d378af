/*
 * Tests the launch-time settings work and the start-up failure paths. prepareSettings should fill
 * in the defaults and drop legacy keys. identifyApplication should give the application its name
 * and this build's version and number. migrateSettings should run two migrations, each guarded by
 * its own boolean flag. ensureLanguage should replace a missing or non-text language. The
 * StartupFailure tests check the kit alert shown in-process and the standard-error message of the
 * real executable started without a display.
 */
#include "app/shell/launch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include "app/kit/app_style.h"
#include "app/model/app_version.h"
#include "app/shell/build_identity.h"
#include "app/shell/single_instance.h"
#include "testing/temp_dir.h"

using namespace orvane;

namespace {

// The domain starts with only legacy keys. After prepareSettings the defaults and both migration
// flags must be present, and the bare legacy keys must be gone.
TEST(Launch, firstLaunchWritesTheDefaultsAndRemovesTheLegacyKeys) {
    FileDefaults d;
    d.set("backdropIntensity", 0.4);
    d.set("cardTransparency", 0.2);
    d.set("backdropLevel", 2);
    d.set("backdropIntensity.dark", 0.3);  // the per-scheme keys stay
    shell::prepareSettings(d);
    EXPECT_EQ(d.textValue("language"), "ro");
    EXPECT_EQ(d.textValue("style"), "glass");
    EXPECT_EQ(d.textValue("appearance"), "auto");
    EXPECT_EQ(d.intValue("accentIndex"), 3) << "the position of Albastru";
    EXPECT_EQ(d.boolValue("defaultsClassicAuto"), true);
    EXPECT_EQ(d.boolValue("defaultsDayNightV1"), true);
    // Only the exact undotted keys must disappear; the dotted variant set above is checked to
    // survive on the next line.
    for (const char* legacy : {"backdropIntensity", "cardTransparency", "backdropLevel"})
        EXPECT_FALSE(d.value(legacy).has_value()) << legacy;
    EXPECT_EQ(d.numberValue("backdropIntensity.dark"), 0.3);
}

// What the About card and the diagnostic report show is this build's version and number.
TEST(Launch, theApplicationCarriesTheBuildsVersionAndNumber) {
    shell::identifyApplication();
    EXPECT_EQ(QCoreApplication::applicationName(), "Vendrel");
    EXPECT_EQ(model::currentShortVersion(), shell::builtVersion());
    EXPECT_EQ(model::currentBuildNumber(), shell::builtBuildNumber());
    // The build number must be one or more digits, so an empty number fails here as well as one
    // with letters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(shell::builtBuildNumber()).hasMatch())
        << shell::builtBuildNumber().toStdString();
    // Built from a git checkout without a number of its own: the history's commit count stands in.
    if (QFileInfo::exists(QStringLiteral(ORVANE_SOURCE_DIR "/.git"))) {
        EXPECT_NE(shell::builtBuildNumber(), "0");
    }
    // Clears the buildNumber property on the application object, so tests that run later in the
    // same process start without it.
    qApp->setProperty("buildNumber", QVariant());
}

// With defaultsClassicAuto already true, the first migration is skipped: appearance "dark" and
// accent 5 stay. The second still runs: style "flat" becomes "glass", backdropLevel is removed and
// its flag is set.
TEST(Launch, onlyTheSecondMigrationRunsWhenTheFirstFlagIsSet) {
    FileDefaults d;
    d.set("defaultsClassicAuto", true);
    d.set("appearance", "dark");
    d.set("accentIndex", 5);
    d.set("style", "flat");
    d.set("backdropLevel", 1);
    shell::migrateSettings(d);
    EXPECT_EQ(d.textValue("appearance"), "dark");
    EXPECT_EQ(d.intValue("accentIndex"), 5);
    EXPECT_EQ(d.textValue("style"), "glass");
    EXPECT_FALSE(d.value("backdropLevel").has_value());
    EXPECT_EQ(d.boolValue("defaultsDayNightV1"), true);
}

// Each row gives the stored value of each flag (nothing stored for nullopt) and which of the two
// migrations is expected to run.
TEST(Launch, migrationsRunOncePerUserAndEachOnItsOwnFlag) {
    struct Case {
        const char* name;
        std::optional<Json> classic, dayNight;
        bool firstRuns, secondRuns;
    };
    const Case cases[] = {
        {"no flags", std::nullopt, std::nullopt, true, true},
        {"both set", true, true, false, false},
        {"second only set", false, true, true, false},
        {"a flag stored as text counts as unset", "true", true, true, false},
    };
    for (const auto& c : cases) {
        FileDefaults d;
        // In the last row the flag is the text "true", not a boolean, so the first migration still
        // runs.
        if (c.classic) d.set("defaultsClassicAuto", *c.classic);
        if (c.dayNight) d.set("defaultsDayNightV1", *c.dayNight);
        d.set("appearance", "light");
        d.set("style", "flat");
        d.set("backdropLevel", 1);
        shell::migrateSettings(d);
        // The first migration shows as appearance going from "light" to "auto". The second shows
        // as backdropLevel being removed. Either one turns style "flat" into "glass".
        EXPECT_EQ(d.textValue("appearance") == "auto", c.firstRuns) << c.name;
        EXPECT_EQ(d.value("backdropLevel").has_value(), !c.secondRuns) << c.name;
        EXPECT_EQ(d.textValue("style") == "glass", c.firstRuns || c.secondRuns) << c.name;
    }
}

// A text language such as "en" is kept. The number 7 is not a text, so it is replaced by "ro".
TEST(Launch, anExistingLanguageIsLeftAlone) {
    FileDefaults english;
    english.set("language", "en");
    shell::ensureLanguage(english);
    EXPECT_EQ(english.textValue("language"), "en");
    FileDefaults wrongType;
    wrongType.set("language", 7);
    shell::ensureLanguage(wrongType);
    EXPECT_EQ(wrongType.textValue("language"), "ro") << "a value that is not a text is no language";
}

}  // namespace

namespace {

// Starting with a data folder that cannot be used: the alert names the folder, above the window
// the user would otherwise have seen.
TEST(StartupFailure, anUnusableDataFolderIsShownInAKitAlertNamingIt) {
    // A plain file sits where the data folder should be, so SingleInstance::start cannot use it
    // and reports failed.
    orvane::testing::TempDir dir;
    orvane::testing::writeText(dir / "Vendrel", "not a folder");
    const std::filesystem::path data = dir / "Vendrel";
    shell::SingleInstance instance(data, shell::SingleInstance::defaultServerName(data, nullptr));
    ASSERT_EQ(instance.start(), shell::SingleInstance::Outcome::failed);

    QString title, message;
    bool modal = false;
    // The zero-delay timer fires inside the alert's modal loop. The callback records what the
    // alert shows, then clicks its first choice so that reportStartupFailure can return.
    QTimer::singleShot(0, [&] {
        auto* alert = qobject_cast<kit::CenteredAlert*>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        modal = alert->isModal();
        title = alert->text();
        message = alert->informativeText();
        alert->choices().first()->click();
    });
    shell::reportStartupFailure(instance.errorText());
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, QString::fromUtf8(shell::startupFailureTitle));
    // The message must name the unusable path itself, not only a general cause.
    EXPECT_TRUE(message.contains(QString::fromStdString(data.string()))) << message.toStdString();
    EXPECT_TRUE(qobject_cast<kit::KitStyle*>(QApplication::style())) << "in the kit's look";
}

// Without a display the program cannot show anything: the cause goes to standard error, status 1.
TEST(StartupFailure, withoutADisplayTheCauseGoesToStandardErrorAndTheStatusIs1) {
    // Runs the real executable as a child with every display variable removed, so it takes the
    // no-display path. Both cases must exit normally with status 1.
    orvane::testing::TempDir dir;
    orvane::testing::writeText(dir / "data", "not a folder");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(variable);
    env.insert("ORVANE_DATA_DIR", QString::fromStdString((dir / "data").string()));
    // The configuration home points into the temporary folder, so the child reads and writes no
    // settings of the user running the tests.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    struct Case {
        const char* name;
        bool usableFolder;
        const char* expected;
    };
    for (const Case& c : {Case{"an unusable data folder", false, "data"}, Case{"a usable one", true, "DISPLAY"}}) {
        // The same environment is reused: the second case only swaps the data folder. It then
        // reaches the primary outcome and reports the missing display, whose message names
        // DISPLAY.
        if (c.usableFolder) env.insert("ORVANE_DATA_DIR", QString::fromStdString((dir / "fine").string()));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(ORVANE_STUDIO_EXE, {});
        // Waits at most 20 seconds; ASSERT ends the test if the child hangs instead of exiting.
        ASSERT_TRUE(program.waitForFinished(20000)) << c.name;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(program.exitCode(), 1) << c.name;
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // The prefix is the one main writes before each start-up error on standard error.
        EXPECT_TRUE(err.startsWith("OrvaneStudio: ")) << err.toStdString();
        EXPECT_TRUE(err.contains(c.expected)) << c.name << ": " << err.toStdString();
    }
}

}  // namespace
