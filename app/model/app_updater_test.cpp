#include "app/model/app_updater.h"

#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <thread>

#include "core/update/update_download.h"
#include "core/update/update_safety.h"
#include "testing/loopback_https.h"
#include "testing/temp_dir.h"
#include "testing/update_fixtures.h"
#include "testing/update_pki.h"

namespace orvane::model {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

constexpr const char* feedAddress = "https://updates.example/vendrel/feed.json";

// The certificates the test copy of the helper trusts.
const testing::TestPki& helperPki() {
    // Read once per test binary and shared by every fixture.
    static const testing::TestPki p = testing::readTestPki(ORVANE_UPDATE_TEST_PKI);
    return p;
}

// An updater over fake transport: feed bodies by address, a download that writes a given file, and a
// background that runs only when the test says so.
struct Harness {
    TempDir dir;
    std::shared_ptr<FileDefaults> defaults = std::make_shared<FileDefaults>();
    std::map<std::string, std::string> feeds;
    // Counts feed requests, so a test can prove that a refused address was never fetched.
    int fetches = 0;
    std::vector<std::string> downloaded;
    std::string downloadBody = "zip bytes";
    std::optional<std::string> downloadFailure;
    // Background work is queued instead of run, so a test controls when it runs and can count what
    // is outstanding.
    std::deque<std::function<void()>> pending;
    std::vector<fs::path> revealed;
    std::vector<QString> informed;
    std::vector<std::string> events;  // flush, helper and quit, in order
    std::optional<std::string> flushFailure;
    fs::path downloads = dir / "Downloads";
    std::unique_ptr<AppUpdater> updater;

    // The default installed app has an empty folder, so downloads take the manual road and no
    // helper path is derived; it is version 1.0, build 5.
    explicit Harness(UpdateStaging::InstalledApp installed = {{}, "", "1.0", "5"},
                     std::function<void(AppUpdater::Services&)> adjust = {}) {
        fs::create_directories(downloads);
        fs::create_directories(dir / "tmp");
        AppUpdater::Services s;
        s.defaults = defaults;
        s.defaultFeed = feedAddress;
        s.installed = std::move(installed);
        s.anchors = TrustAnchors::fromPem(helperPki().rootPem);
        s.fetch = [this](const std::string& url) {
            ++fetches;
            const auto it = feeds.find(url);
            // An unknown address fails with transport code 7. The status the user sees is built
            // from TransportError::sentence(7), not from this message.
            if (it == feeds.end()) throw TransportError(7, "Failed to connect to updates.example");
            return it->second;
        };
        s.download = [this](const std::string& url) {
            downloaded.push_back(url);
            if (downloadFailure) throw TransportError(28, *downloadFailure);
            // Files are numbered by download count, which lets the signed tests check that
            // download-1 was removed after staging.
            const fs::path file = dir / ("download-" + std::to_string(downloaded.size()));
            testing::writeText(file, downloadBody);
            return file;
        };
        s.temporaryFolder = dir / "tmp";
        s.downloadsFolder = [this] { return downloads; };
        s.reveal = [this](const fs::path& p) { revealed.push_back(p); };
        s.inform = [this](const QString& title, const QString&) { informed.push_back(title); };
        s.flushJobs = [this](AppUpdater::FlushDone done) {
            events.push_back("flush");
            // Completes the flush synchronously with whatever failure the test set.
            done(flushFailure);
        };
        s.terminate = [this] { events.push_back("quit"); };
        s.background = [this](std::function<void()> work) { pending.push_back(std::move(work)); };
        // Runs last, so it can override any fake above.
        if (adjust) adjust(s);
        updater = std::make_unique<AppUpdater>(std::move(s));
    }

    // Runs the background work (and what it leads to) until nothing is left.
    void settle() {
        // Each round lets posted deliveries run, then drains the queue, because a delivered result
        // can queue new work: a feed result, for example, starts a download. A second
        // processEvents catches deliveries posted by the first. After 50 rounds it gives up rather
        // than hang.
        for (int round = 0; round < 50; ++round) {
            QCoreApplication::processEvents();
            if (pending.empty()) {
                QCoreApplication::processEvents();
                if (pending.empty()) return;
            }
            while (!pending.empty()) {
                auto work = std::move(pending.front());
                pending.pop_front();
                work();
            }
        }
    }
    void publish(const std::string& body, const std::string& at = feedAddress) { feeds[at] = body; }
    std::string status() const { return updater->status().toStdString(); }
};

// The build key is left out when empty and otherwise written as a string. feed("1.0", "6") gives
// version 1.0, build "6" and the default url.
std::string feed(const std::string& version, const std::string& build = "", const std::string& url = "Vendrel.zip") {
    return R"({"version":")" + version + "\"" + (build.empty() ? "" : R"(,"build":")" + build + "\"") +
           R"(,"url":")" + url + "\"}";
}

// The installed app is 1.0 build 5. Only a strictly newer key that is not the skipped one is
// announced, and neither outcome may touch the status or leave busy set.
TEST(AppUpdater, QuietCheckAnnouncesOnlyANewerReleaseNotSkipped) {
    struct Case {
        const char* name;
        std::optional<std::string> body;  // none: the request fails
        std::optional<std::string> skipped;
        bool announced;
    };
    const Case cases[] = {
        {"newer version", feed("1.1"), std::nullopt, true},
        {"same version, higher build", feed("1.0", "6"), std::nullopt, true},
        {"same version, no build", feed("1.0"), std::nullopt, false},
        {"same version, lower build", feed("1.0", "4"), std::nullopt, false},
        {"older", feed("0.9", "99"), std::nullopt, false},
        {"skipped exactly", feed("1.1"), "1.1.0", false},
        {"a later build than the skipped one", feed("1.1", "2"), "1.1.0", true},
        {"numeric build", R"({"version":"1.1","build":2,"url":"x"})", std::nullopt, false},
        {"request fails", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        Harness h;
        if (c.body) h.publish(*c.body);
        if (c.skipped) h.defaults->set(DefaultsKeys::skippedUpdateVersion, Json(*c.skipped));
        int statusChanges = 0;
        QObject::connect(h.updater.get(), &Updater::statusChanged, [&] { ++statusChanges; });
        h.updater->checkForUpdatesQuietly();
        h.settle();
        EXPECT_EQ(h.updater->available().has_value(), c.announced) << c.name;
        EXPECT_EQ(h.updater->feedURL().has_value(), c.announced) << c.name;
        EXPECT_EQ(statusChanges, 0) << c.name;
        EXPECT_FALSE(h.updater->busy()) << c.name;
    }
}

TEST(AppUpdater, QuietCheckUsesTheStoredFeedAndNeverPlainHttp) {
    Harness h;
    h.publish(feed("2.0"), "https://mine.example/feed.json");
    // The stored address is padded with tabs and a space; feedAddress must trim it before use.
    h.defaults->set("updateFeed", Json(" \thttps://mine.example/feed.json\t"));
    EXPECT_EQ(h.updater->feedAddress().toStdString(), "https://mine.example/feed.json");
    h.updater->checkForUpdatesQuietly();
    h.settle();
    ASSERT_TRUE(h.updater->available());
    EXPECT_EQ(h.updater->available()->version, "2.0");

    Harness plain;
    plain.defaults->set("updateFeed", Json("http://mine.example/feed.json"));
    plain.updater->checkForUpdatesQuietly();
    plain.settle();
    // Plain http is refused before any request is made.
    EXPECT_EQ(plain.fetches, 0);
    EXPECT_FALSE(plain.updater->available());
}

TEST(AppUpdater, ManualCheckSaysWhatHappened) {
    struct Case {
        const char* name;
        const char* address;
        std::optional<std::string> body;
        std::optional<std::string> downloadFailure;
        std::string status;
    };
    // Must match commonFailure in the updater.
    const std::string common = "Nu am putut verifica actualizările: ";
    const Case cases[] = {
        {"plain http", "http://updates.example/feed.json", feed("2.0"), std::nullopt,
         "Adaugă o adresă HTTPS validă de actualizări, sau alege manual un fișier."},
        {"no address", " \t", feed("2.0"), std::nullopt,
         "Adaugă o adresă HTTPS validă de actualizări, sau alege manual un fișier."},
        // The transport's own text goes to the log; the user reads its cause.
        {"request fails", feedAddress, std::nullopt, std::nullopt, common + TransportError::sentence(7)},
        {"undecodable", feedAddress, R"({"version":"2.0","build":3,"url":"x"})", std::nullopt,
         common + "Cheia „build” din documentul de actualizări nu este un text."},
        {"not newer", feedAddress, feed("1.0", "5"), std::nullopt, "Ai deja ultima versiune (1.0)."},
        {"address does not resolve", feedAddress, feed("2.0", "", "https://"), std::nullopt,
         "Adresa de descărcare nu e validă."},
        {"download fails", feedAddress, feed("2.0"), "Operation timed out", common + TransportError::sentence(28)},
        {"manual road", feedAddress, feed("2.0"), std::nullopt,
         AppUpdater::manualInstallStatus("2.0").toStdString()},
    };
    for (const auto& c : cases) {
        Harness h;
        if (c.body) h.publish(*c.body);
        h.downloadFailure = c.downloadFailure;
        // Set in every case to check that even a refused address forgets the skip.
        h.defaults->set(DefaultsKeys::skippedUpdateVersion, Json("2.0.0"));
        h.updater->checkForUpdatesNow(QString::fromUtf8(c.address));
        h.settle();
        EXPECT_EQ(h.status(), c.status) << c.name;
        EXPECT_FALSE(h.updater->busy()) << c.name;
        EXPECT_FALSE(h.defaults->value(DefaultsKeys::skippedUpdateVersion)) << c.name << ": the skip is forgotten";
    }
}

TEST(AppUpdater, TheManualRoadSavesUnderACleanNameAndOnlyRevealsIt) {
    Harness h;
    // The release URL carries odd path text; the saved name must come from the version alone.
    h.publish(feed("2.0", "", "../..%2F.bashrc"));
    // An older file already holds the plain name and must survive.
    testing::writeText(h.downloads / "Vendrel-2.0.zip", "an older download");
    h.updater->checkForUpdatesQuietly();
    h.settle();
    ASSERT_TRUE(h.updater->available());
    h.updater->downloadAvailableUpdate();
    // Busy and the download status are visible before any background work runs.
    EXPECT_TRUE(h.updater->busy());
    EXPECT_EQ(h.status(), "Se descarcă versiunea 2.0…");
    h.settle();
    ASSERT_EQ(h.revealed.size(), 1u);
    EXPECT_EQ(h.revealed[0], h.downloads / "Vendrel-2.0 (2).zip");
    EXPECT_EQ(testing::readText(h.revealed[0]), "zip bytes");
    EXPECT_EQ(testing::readText(h.downloads / "Vendrel-2.0.zip"), "an older download");
    ASSERT_EQ(h.informed.size(), 1u);
    EXPECT_EQ(h.informed[0].toStdString(), "Versiunea 2.0 a fost descărcată");
    EXPECT_FALSE(h.updater->available()) << "the announced version was taken";
    EXPECT_FALSE(h.updater->busy());
}

TEST(AppUpdater, SkipStoresTheReleaseKey) {
    for (const auto& [build, key] : std::vector<std::pair<std::string, std::string>>{{"", "1.5.0.0"}, {"57", "1.5.0.57"}}) {
        Harness h;
        h.publish(feed("1.5.0", build));
        h.updater->checkForUpdatesQuietly();
        h.settle();
        ASSERT_TRUE(h.updater->available());
        h.updater->skipAvailableVersion();
        EXPECT_FALSE(h.updater->available());
        EXPECT_EQ(h.defaults->textValue(DefaultsKeys::skippedUpdateVersion), key);
        h.updater->checkForUpdatesQuietly();
        h.settle();
        EXPECT_FALSE(h.updater->available()) << "the skipped release is not announced again";
    }
}

TEST(AppUpdater, BusyAndInstallingExcludeEachOther) {
    Harness h;
    h.publish(feed("2.0"));
    h.updater->checkForUpdatesQuietly();
    h.settle();
    // A double click: one download.
    h.updater->downloadAvailableUpdate();
    h.updater->downloadAvailableUpdate();
    h.updater->checkForUpdatesNow(feedAddress);
    // The second download and the manual check both returned while busy, so only the first
    // download's work is queued.
    EXPECT_EQ(h.pending.size(), 1u);
    // A skip during the download takes effect at once; the download goes on.
    h.updater->skipAvailableVersion();
    EXPECT_FALSE(h.updater->available());
    EXPECT_EQ(h.defaults->textValue(DefaultsKeys::skippedUpdateVersion), "2.0.0");
    h.settle();
    EXPECT_EQ(h.downloaded.size(), 1u);
    EXPECT_EQ(h.fetches, 1) << "the manual check during the download did nothing";
    EXPECT_FALSE(h.updater->busy());

    // Without an announcement, a download does nothing; an unresolvable address says so.
    Harness bad;
    bad.publish(feed("2.0", "", "https://"));
    bad.updater->checkForUpdatesQuietly();
    bad.settle();
    ASSERT_TRUE(bad.updater->available());
    bad.updater->downloadAvailableUpdate();
    EXPECT_EQ(bad.status(), "Adresa de descărcare nu e validă.");
    EXPECT_FALSE(bad.updater->busy());
    EXPECT_TRUE(bad.downloaded.empty());
}

// The signed road, with an installed folder signed by the test team.
class SignedUpdater : public ::testing::Test {
protected:
    TempDir dir;
    fs::path apps = dir / "apps";
    fs::path installedFolder = apps / "Vendrel.app";
    fs::path marker = dir / "started.txt";

    // The installed folder is version 1.0+5, signed by the test team; started versions write to
    // marker.
    SignedUpdater() { testing::makeAppFolder(installedFolder, helperPki().team, "1.0+5", marker); }

    UpdateStaging::InstalledApp installed() const { return {installedFolder, testing::testAppIdentifier, "1.0", "5"}; }

    // Builds a signed release folder, zips it and returns the archive bytes to serve as a
    // download. tail is passed to makeAppFolder; the rollback test passes "exit 3" for a release
    // that quits at once.
    std::string releaseZip(const std::string& version, const std::string& tail = "exec sleep 5") {
        const fs::path built = dir / "release" / "Vendrel.app";
        testing::makeAppFolder(built, helperPki().team, version, marker, tail);
        const fs::path zip = dir / "release.zip";
        testing::writeZip(zip, testing::entriesOf(built));
        return testing::readText(zip);
    }
    std::string versionAt(const fs::path& folder) const { return testing::versionAt(folder); }
};

TEST_F(SignedUpdater, ManualCheckStagesAndWaitsForTheInstallButton) {
    // The helper path points at nothing, so the hand-over fails after the flush.
    Harness h(installed(), [&](AppUpdater::Services& s) { s.helper = dir / "no-such-helper"; });
    h.publish(feed("1.1", "7"));
    h.downloadBody = releaseZip("1.1+7");
    h.updater->checkForUpdatesNow(feedAddress);
    h.settle();
    EXPECT_EQ(h.status(), "Versiunea 1.1 (7) este pregătită pentru instalare.");
    ASSERT_TRUE(h.updater->readyToInstall());
    EXPECT_EQ(versionAt(*h.updater->readyToInstall()), "1.1+7");
    EXPECT_TRUE(h.events.empty()) << "nothing installs before the button";
    EXPECT_FALSE(fs::exists(dir / "download-1")) << "the download is removed after staging";
    // Staging leaves nothing behind in the temporary folder.
    EXPECT_TRUE(fs::is_empty(h.dir / "tmp"));

    // The install button: jobs first, then the helper, which is missing here.
    h.updater->installReadyUpdate();
    EXPECT_TRUE(h.updater->installing());
    // Ignored, because the first press already set installing.
    h.updater->installReadyUpdate();
    h.settle();
    EXPECT_EQ(h.events, std::vector<std::string>{"flush"});
    EXPECT_TRUE(h.status().starts_with("Actualizarea nu a fost instalată: Programul de actualizare nu poate porni"))
        << h.status();
    EXPECT_FALSE(h.updater->installing());
    EXPECT_TRUE(h.updater->readyToInstall()) << "kept for another try";
}

TEST_F(SignedUpdater, HandOverRefusesATamperedFolderAndAFailedFlush) {
    Harness h(installed(), [&](AppUpdater::Services& s) { s.helper = "/bin/true"; });
    h.publish(feed("1.1"));
    h.downloadBody = releaseZip("1.1");
    h.updater->checkForUpdatesNow(feedAddress);
    h.settle();
    ASSERT_TRUE(h.updater->readyToInstall());

    // A failed flush stops the hand-over before the helper runs, and its text becomes the status.
    h.flushFailure = "Proiectul „Nuntă” nu a putut fi salvat.";
    h.updater->installReadyUpdate();
    h.settle();
    EXPECT_EQ(h.status(), "Actualizarea nu a fost instalată: Proiectul „Nuntă” nu a putut fi salvat.");
    EXPECT_EQ(h.events, std::vector<std::string>{"flush"});

    h.flushFailure.reset();
    // Changing a file in the staged folder must make it fail the signature check at hand-over.
    testing::writeText(*h.updater->readyToInstall() / "Contents/Resources/version.txt", "changed");
    h.updater->installReadyUpdate();
    h.settle();
    EXPECT_EQ(h.status(), "Actualizarea nu a fost instalată: " +
                              std::string(UpdateSafety::description(UpdateSafety::Failure::untrustedSigner)));
    EXPECT_EQ(h.events, (std::vector<std::string>{"flush", "flush"})) << "no quit";
    EXPECT_FALSE(h.updater->installing());
}

TEST_F(SignedUpdater, StagingRefusalsAreCommonFailures) {
    Harness h(installed());
    h.publish(feed("1.1"));
    // Bytes that are not an archive are refused by stage, and the refusal is shown with the common
    // lead.
    h.downloadBody = "not a zip";
    h.updater->checkForUpdatesNow(feedAddress);
    h.settle();
    EXPECT_EQ(h.status(), "Nu am putut verifica actualizările: Arhiva actualizării nu poate fi folosită.");

    h.publish(feed("1.0", "5"));
    h.updater->checkForUpdatesNow(feedAddress);
    h.settle();
    EXPECT_EQ(h.status(), "Ai deja ultima versiune (1.0).");

    // A release whose feed says newer but whose folder is not.
    h.publish(feed("1.1"));
    // The feed claims 1.1 but the archive holds 1.0+5, so staging refuses it.
    h.downloadBody = releaseZip("1.0+5");
    h.updater->checkForUpdatesNow(feedAddress);
    h.settle();
    EXPECT_EQ(h.status(), "Versiunea 1.0 (5) nu e mai nouă decât cea instalată.");
    EXPECT_FALSE(h.updater->readyToInstall());
    std::vector<std::string> beside;
    // The refused release must leave no staged copy beside the installed folder.
    for (const auto& e : fs::directory_iterator(apps)) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"Vendrel.app"});
}

TEST_F(SignedUpdater, AnEarlierFailureIsShownOnceAndStaleCopiesGo) {
    // A leftover from an earlier run: a staged-named folder and its error file beside it.
    const std::string stale = std::string(UpdateStaging::stagedPrefix) + "11111111-1111-4111-8111-111111111111";
    fs::create_directories(apps / (stale + ".app"));
    testing::writeText(apps / (stale + ".update-error.txt"), "Actualizarea nu a reușit: semnătura\n");
    std::vector<std::string> reported;
    Harness h(installed(), [&](AppUpdater::Services& s) {
        s.reportError = [&](const std::string& e) { reported.push_back(e); };
    });
    h.updater->cleanUpEarlierUpdates();
    h.settle();
    EXPECT_EQ(reported, std::vector<std::string>{"Actualizarea nu a reușit: semnătura"});
    EXPECT_FALSE(fs::exists(apps / (stale + ".app")));
    EXPECT_FALSE(fs::exists(apps / (stale + ".update-error.txt")));
    // The error file was consumed by the first call, so nothing is reported twice.
    h.updater->cleanUpEarlierUpdates();
    h.settle();
    EXPECT_EQ(reported.size(), 1u);
}

TEST(AppUpdater, AutoCheckSetting) {
    FileDefaults d;
    EXPECT_TRUE(autoUpdateCheckEnabled(d));
    d.set("autoUpdateCheck", Json("false"));
    EXPECT_TRUE(autoUpdateCheckEnabled(d)) << "only a stored Boolean false turns it off";
    d.set("autoUpdateCheck", Json(false));
    EXPECT_FALSE(autoUpdateCheckEnabled(d));
}

// The whole road over loopback HTTPS: feed, download, staging, the real helper, the new version running.
class LoopbackRoad : public SignedUpdater {
protected:
    std::string zip;
    // Serves the feed, whose relative release URL resolves against the feed address, then the
    // archive; any other path gets a 404.
    testing::LoopbackServer server{[this](const std::string& path, const testing::LoopbackServer::Send& send,
                                          const std::atomic<bool>&) {
        if (path == "/feed.json")
            send(testing::httpAnswer(200, feed("1.1", "7", "releases/Vendrel-1.1.zip")));
        else if (path == "/releases/Vendrel-1.1.zip")
            send(testing::httpAnswer(200, zip));
        else
            send(testing::httpAnswer(404, ""));
    }};
    pid_t app = -1;

    ~LoopbackRoad() override {
        if (app > 0) {
            ::kill(app, SIGKILL);
            ::waitpid(app, nullptr, 0);
        }
    }

    // Runs the updater with the real client and helper; `terminate` ends the stand-in application.
    void run() {
        testing::writeText(dir / "root.pem", testing::testPki().rootPem);
        // A sleeping child stands in for the running application. Its pid goes to the helper, and
        // terminate ends it. If execl fails, the child exits with 127.
        app = ::fork();
        if (app == 0) {
            ::execl("/bin/sleep", "sleep", "30", nullptr);
            ::_exit(127);
        }
        UpdateDownload::Options o;
        // The real client trusts only the test root, which signs the loopback server.
        o.caFile = dir / "root.pem";
        o.temporaryFolder = dir / "downloads";
        fs::create_directories(o.temporaryFolder);
        fs::create_directories(dir / "tmp");
        AppUpdater::Services s;
        s.defaults = std::make_shared<FileDefaults>();
        s.defaultFeed = server.url("/feed.json");
        s.installed = installed();
        s.anchors = TrustAnchors::fromPem(helperPki().rootPem);
        s.fetch = [o](const std::string& url) { return UpdateDownload(o).data(url); };
        s.download = [o](const std::string& url) { return UpdateDownload(o).download(url); };
        s.temporaryFolder = dir / "tmp";
        s.processId = app;
        s.helper = ORVANE_UPDATE_HELPER;
        bool quit = false;
        s.terminate = [&] {
            quit = true;
            ::kill(app, SIGTERM);
            ::waitpid(app, nullptr, 0);
            app = -1;
        };
        AppUpdater updater(std::move(s));
        updater.checkForUpdatesQuietly();
        // The background is the real thread pool here, so the test waits with the event loop
        // running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return updater.available().has_value(); }, 20000));
        updater.downloadAvailableUpdate();
        // The announced download stages and installs at once, so the road is over when neither
        // busy nor installing is set.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !updater.busy() && !updater.installing(); }, 30000));
        EXPECT_TRUE(quit) << updater.status().toStdString();
        EXPECT_FALSE(updater.readyToInstall());
    }

    // The lines the started versions wrote to marker, in order.
    std::string started(std::size_t lines) const { return testing::markerLines(marker, lines); }
    // The first entry beside the installed folder with a staged name; the helper keeps the
    // swapped-out copy there.
    std::optional<fs::path> previous() const {
        for (const auto& e : fs::directory_iterator(apps))
            if (UpdateStaging::isStagedName(e.path().filename().string())) return e.path();
        return std::nullopt;
    }
};

// The new version starts, becomes the installed folder, and the old one is kept under a staged
// name.
TEST_F(LoopbackRoad, EndsWithTheNewVersionRunningAndTheOldOneKept) {
    zip = releaseZip("1.1+7");
    run();
    EXPECT_EQ(started(1), "1.1+7\n");
    // The helper has swapped: the new version is installed, the old one kept as the rollback copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return versionAt(installedFolder) == "1.1+7"; }, 10000));
    const auto old = previous();
    ASSERT_TRUE(old);
    EXPECT_EQ(versionAt(*old), "1.0+5");
}

// The new version exits at once. The helper swaps back and starts the old one, keeps the failed
// release under a staged name and writes an error file beside it, which cleanUpEarlierUpdates
// reports on a later start.
TEST_F(LoopbackRoad, AVersionThatExitsAtOnceIsRolledBack) {
    zip = releaseZip("1.1+7", "exit 3");
    run();
    // The new version ran and failed; the helper swapped back and started the old one again.
    EXPECT_EQ(started(2), "1.1+7\n1.0+5\n");
    EXPECT_EQ(versionAt(installedFolder), "1.0+5");
    const auto staged = previous();
    ASSERT_TRUE(staged);
    EXPECT_EQ(versionAt(*staged), "1.1+7");
    auto errorFile = *staged;
    errorFile.replace_extension("update-error.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(errorFile); }, 10000));
}

}  // namespace
}  // namespace orvane::model
