/*
 * Tests the quit path with a harness whose QuitController only counts calls to finish, so the test
 * process keeps running and can inspect what the quit left behind. Fake jobs hold their one photo
 * in flight at a gate, which lets each test choose when that photo lands and observe the order in
 * which the quit pauses and saves. A profile build and a backup compression are held the same way
 * to show that finish waits for them. A quit during a real build runs in a child process of this
 * same binary, selected by environment variables, so a crash at teardown shows up as the child's
 * exit status.
 */
#include "app/shell/quit_controller.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "app/shell/content_view.h"
#include "app/shell/shell_fixtures.h"
#include "core/base/atomic_file.h"
#include "core/catalog/catalog_backups.h"
#include "core/store/store.h"
#include "core/xmp/profile_presets.h"
#include "testing/concurrency.h"
#include "testing/photographer.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

using namespace orvane;
using namespace orvane::shell;
using namespace orvane::testing;
using State = Job::State;

namespace {

// What the jobs wrote, in order; a job's writes fail while its switch is on.
struct WriteLog {
    // The snapshot callback appends and writers() copies, both under this mutex, so neither needs
    // to know which thread the other runs on.
    std::mutex mutex;
    std::vector<std::string> writers;
};

// The gate and the switch sit behind shared pointers because the job's lambdas capture them, so
// swapping two FakeJobs in twoJobs leaves every capture pointing at the right job's state.
struct FakeJob {
    std::shared_ptr<Job> job;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<std::atomic<bool>> failing = std::make_shared<std::atomic<bool>>(false);
};

struct QuitHarness : shell::testing::App {
    std::shared_ptr<WriteLog> log = std::make_shared<WriteLog>();
    int finished = 0;
    // Declared after log and finished, so both exist before the lambda can run; a second finish
    // would show as finished == 2.
    QuitController quit{[this] { ++finished; }};

    // A registered job running its first photo, which waits at the job's gate.
    FakeJob runningJob(const std::string& name) {
        FakeJob f;
        auto gate = f.gate;
        // The process function passes the gate before producing its result, so the job's first
        // photo stays in flight until the test releases it.
        f.job = Job::make(main, projectWith(4, 0, 0, name), 1, true, Job::FileProcess([gate](const std::filesystem::path& p) {
                              gate->pass();
                              return resultFor(p);
                          }));
        // While failing is set the write throws, which is how the failure test makes a save fail;
        // otherwise it records the job's name, giving the order of saves.
        f.job->setWriteSnapshot([log = log, failing = f.failing, name](std::string_view, const std::filesystem::path&) {
            if (*failing) throw std::runtime_error("discul este plin");
            std::lock_guard lock(log->mutex);
            log->writers.push_back(name);
        });
        model->registerJob(f.job);
        // Kept so the destructor can open every gate, including those of jobs the test never
        // released.
        gates.push_back(f.gate);
        f.job->start();
        // Waiting until the first photo has entered the gate guarantees the job is mid-photo when
        // the quit arrives.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.gate->entered() >= 1; }, 10000));
        return f;
    }
    std::vector<std::string> writers() {
        std::lock_guard lock(log->mutex);
        return log->writers;
    }
    // The two jobs in the order the quit handles them.
    std::pair<FakeJob, FakeJob> twoJobs() {
        FakeJob a = runningJob("Nuntă A");
        FakeJob b = runningJob("Nuntă B");
        // The quit walks model->jobs() in its iteration order, so the pair is swapped when B comes
        // first; callers can then rely on "first" being handled first.
        if (model->jobs().begin()->second != a.job) std::swap(a, b);
        return {a, b};
    }
    std::vector<std::shared_ptr<Gate>> gates;
    // Opens every gate, cancels every job and waits up to 10 s for runs and saves to end, so the
    // App is torn down with no job thread still out.
    ~QuitHarness() {
        for (auto& gate : gates) gate->open();
        for (auto& [id, job] : model->jobs()) job->cancel();
        (void)QTest::qWaitFor([&] {
            for (auto& [id, job] : model->jobs())
                if (Job::isRunInProgress(job->state()) || job->isSaving()) return false;
            return true;
        }, 10000);
    }
};

// With one release per job, exactly one photo should be done once the job has paused.
int donePhotos(const Job& job) {
    int n = 0;
    for (const auto& p : job.project().photos) n += p.status == PhotoItem::Status::done;
    return n;
}

TEST(QuitController, pausesAndSavesEveryJobOneAfterAnotherBeforeTheProcessEnds) {
    QuitHarness h;
    auto [first, second] = h.twoJobs();
    h.quit.requestQuit();
    h.quit.requestQuit();  // a second request while the first is prepared adds nothing
    EXPECT_TRUE(h.quit.terminating());

    // The second job is asked to pause only once the first is paused and saved.
    std::optional<bool> firstDoneWhenSecondAsked;
    // Captures, only at the first transition of the second job to pausing, whether the first was
    // already paused, not saving and saved up to its latest revision.
    second.job->observe([&, first = first.job, second = second.job](Job::Property p) {
        if (p == Job::Property::state && second->state() == State::pausing && !firstDoneWhenSecondAsked)
            firstDoneWhenSecondAsked = first->state() == State::paused && !first->isSaving() &&
                                       first->savedRevision() == first->saveRevision();
    });
    // Lets exactly one photo through, so the first job finishes its photo in flight and can pause.
    first.gate->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDoneWhenSecondAsked.has_value(); }, 10000));
    EXPECT_TRUE(*firstDoneWhenSecondAsked);
    EXPECT_EQ(h.finished, 0) << "the second job's photo in flight is still out";

    second.gate->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.finished > 0; }, 10000));
    // A short extra wait so that a finish triggered by the duplicate request would show up as a
    // second count.
    QTest::qWait(50);
    EXPECT_EQ(h.finished, 1);
    for (const FakeJob* f : {&first, &second}) {
        EXPECT_EQ(f->job->state(), State::paused);
        EXPECT_EQ(donePhotos(*f->job), 1) << "the photo in flight is applied before the save";
        EXPECT_EQ(f->job->savedRevision(), f->job->saveRevision());
    }
    // Saves are logged in order, so the first writer must be the first job and the last writer the
    // second.
    const auto writers = h.writers();
    ASSERT_FALSE(writers.empty());
    EXPECT_EQ(writers.front(), first.job->project().name);
    EXPECT_EQ(writers.back(), second.job->project().name);
}

TEST(QuitController, aFailedSaveCancelsTheQuitShowsTheErrorAndARetryWorks) {
    QuitHarness h;
    // The alert runner records each alert and answers with its first button, so the error that
    // setError routes to the view can be checked without a dialog.
    ContentView content(*h.model, *h.router);
    std::vector<std::pair<QString, QString>> alerts;
    content.setAlertRunner([&](kit::CenteredAlert& alert) {
        alerts.emplace_back(alert.text(), alert.informativeText());
        return kit::CenteredAlert::firstButton;
    });
    auto [first, second] = h.twoJobs();
    QString failure;
    QObject::connect(&h.quit, &QuitController::quitFailed, [&](const QString& m) { failure = m; });
    *first.failing = true;

    h.quit.requestQuit();
    first.gate->release(1);
    const bool failed = QTest::qWaitFor([&] { return !failure.isEmpty(); }, 10000);
    ASSERT_TRUE(failed);
    // Reset by the failure path, which is what allows the retry further down.
    EXPECT_FALSE(h.quit.terminating());
    EXPECT_EQ(h.finished, 0);
    EXPECT_TRUE(failure.contains("discul este plin")) << failure.toStdString();
    EXPECT_EQ(first.job->state(), State::paused) << "a job paused before the failure stays paused";
    EXPECT_EQ(second.job->state(), State::running) << "the job after the failure is left alone";
    // The throwing write logs nothing, and the second job was never asked to save.
    EXPECT_TRUE(h.writers().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.empty(); }, 5000));
    EXPECT_EQ(alerts.front().first, "Eroare");
    EXPECT_EQ(alerts.front().second, failure);

    *first.failing = false;
    h.quit.requestQuit();
    // Releasing only after pausing makes the photo in flight land during the pause rather than
    // before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.job->state() == State::pausing; }, 10000));
    second.gate->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.finished > 0; }, 10000));
    EXPECT_EQ(second.job->state(), State::paused);
    EXPECT_EQ(first.job->savedRevision(), first.job->saveRevision());
    EXPECT_EQ(second.job->savedRevision(), second.job->saveRevision());
}

// A profile build whose step is past its last look at the cancel flag: it waits at its gate, then
// tries to write the profile as a finished build does.
struct TrainingBuild {
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    Profile profile;
    std::string record;

    explicit TrainingBuild(QuitHarness& h) {
        profile.id = Uuid::random();
        profile.name = "Nunți";
        profile.presetName = "Neutru";
        profile.save();
        record = readWholeFile(profile.dir() / "profile.json");
        // Reloaded so the model knows the profile that was just saved before a build is started on
        // it.
        h.model->reload();
        auto services = model::AppModel::LearningServices::standard(h.defaults);
        services.build = [gate = gate, ended = ended](const Profile& p, const std::vector<TrainingCatalog>&, int,
                                                      const ProfileBuilder::CancelToken* cancel,
                                                      const ProfileBuilder::BuildProgress&) {
            gate->pass();
            Profile built = p;
            built.built = std::chrono::system_clock::now();
            // commit reports whether the write ran; once the token is closed it returns false, and
            // the step throws Cancelled instead of returning a built profile.
            const bool written = cancel->commit([&] { built.save(); });
            *ended = true;
            if (!written) throw Cancelled();
            return built;
        };
        h.model->setLearningServices(std::move(services));
        h.model->learnFromCatalogs(profile, {});
        // The quit must arrive while the step is out, past its last check of the cancel flag.
        EXPECT_TRUE(gate->waitEntered(1));
    }
    // Opens the gate, so a failed assertion never leaves the build thread blocked.
    ~TrainingBuild() { gate->open(); }
    bool recordUnchanged() const { return readWholeFile(profile.dir() / "profile.json") == record; }
};

TEST(QuitController, aProfileBuildIsClosedAndWaitedForAndWritesNothingAfterTheQuit) {
    QuitHarness h;
    TrainingBuild build(h);
    h.quit.requestQuit();
    // The quit closes the build's token first; finish must still wait for the step to return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.model->profileBuild()->cancel->isClosed(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(h.finished, 0) << "the build's step is still out";

    build.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.finished == 1; }, 10000));
    EXPECT_TRUE(*build.ended);
    // The step ran to its end after the quit, yet profile.json still holds the text recorded
    // before the build.
    EXPECT_TRUE(build.recordUnchanged());
}

// The first block finishes with a model but no jobs; once the App is destroyed current() is null,
// which exercises the branch that finishes at once without a model.
TEST(QuitController, quitsAtOnceWithoutJobsOrWithoutAModel) {
    {
        QuitHarness h;
        h.quit.requestQuit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.finished == 1; }, 5000));
    }
    ASSERT_EQ(model::AppModel::current(), nullptr);
    int finished = 0;
    QuitController quit([&] { ++finished; });
    quit.requestQuit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
}

TEST(QuitController, waitsForCatalogBackupsStillBeingCompressed) {
    // A fresh data folder gives an empty backup directory, so the only compression under way is
    // the one started here.
    freshDataDir();
    QuitHarness h;
    namespace fs = std::filesystem;
    const fs::path copy = CatalogWriter::backupDirectory() / "Foto-20240101-101010.lrcat";
    writeText(copy, "catalog");
    auto gate = std::make_shared<Gate>();
    CatalogWriter::compressBackupInBackground(copy, "Foto", [gate](const fs::path& archive, const std::string& folder,
                                                                   const std::vector<std::pair<fs::path, std::string>>& files) {
        gate->pass();
        return CatalogWriter::zipFolder(archive, folder, files);
    });
    ASSERT_TRUE(gate->waitEntered(1));
    std::optional<bool> zippedAtFinish;
    // finish records whether the archive exists at the moment it runs.
    QuitController quit([&] { zippedAtFinish = fs::exists(CatalogWriter::backupDirectory() / "Foto-20240101-101010.zip"); });
    quit.requestQuit();
    // Well below the 10-second drain limit, so finish must not have run while compression is held
    // at the gate.
    QTest::qWait(200);
    EXPECT_FALSE(zippedAtFinish.has_value()) << "the quit ended with the backup half compressed";
    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zippedAtFinish.has_value(); }, 10000));
    EXPECT_TRUE(*zippedAtFinish);
}

// The child process of the test below: a real build of the catalogs of the data folder it is handed
// (copied into its own), quit once the build reports the phase named in the environment (held there
// until the quit has closed it). The process then ends as the application's does: the event loop
// returns, everything is torn down and the process exits, with status 0 when every check held.
constexpr const char* quitPhaseVariable = "ORVANE_TEST_QUIT_AT_PHASE";
constexpr const char* quitDataVariable = "ORVANE_TEST_QUIT_DATA";

// Skipped unless both variables are set, so a plain test run never executes it directly.
TEST(QuitDuringABuild, childProcess) {
    const char* phaseName = std::getenv(quitPhaseVariable);
    const char* data = std::getenv(quitDataVariable);
    if (!phaseName || !data) GTEST_SKIP() << "run by QuitDuringABuild.atEveryPhase";
    namespace fs = std::filesystem;
    using Phase = ProfileBuilder::Phase;
    const std::map<std::string, Phase::Kind> kinds = {
        {"features", Phase::Kind::features}, {"evaluation", Phase::Kind::evaluation}, {"training", Phase::Kind::training}};
    // at throws on an unknown phase name, which fails the child.
    const Phase::Kind target = kinds.at(phaseName);
    fs::copy(data, freshDataDir(), fs::copy_options::recursive);

    shell::testing::App app;
    // Default finish calls QCoreApplication::quit, so the exec below returns just as it does in
    // the application.
    QuitController quit;  // ends the event loop, as in the application
    ASSERT_EQ(app.model->profiles().size(), 1u);
    const Profile profile = app.model->profiles().front();
    const std::string record = readWholeFile(profile.dir() / "profile.json");
    struct Seen {
        std::atomic<bool> running{false};
        std::atomic<bool> quitAsked{false};
        std::atomic<int> evaluationAfterQuit{0};
    };
    auto seen = std::make_shared<Seen>();
    auto services = model::AppModel::LearningServices::standard(app.defaults);
    services.build = [seen, target, main = app.main, quit = &quit](
                         const Profile& p, const std::vector<TrainingCatalog>& catalogs, int workers,
                         const ProfileBuilder::CancelToken* cancel, const ProfileBuilder::BuildProgress& progress) {
        seen->running = true;
        // Clears running however the build leaves, whether by returning or by throwing.
        struct End {
            Seen& seen;
            ~End() { seen.running = false; }
        } end{*seen};
        auto report = [&](const Phase& phase) {
            // exchange lets only the first report of the target phase post the quit; the build
            // thread then spins until the quit has closed the token, holding the phase open.
            if (phase.kind == target && !seen->quitAsked.exchange(true)) {
                main->post([quit] { quit->requestQuit(); });
                while (!cancel->isClosed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (seen->quitAsked && phase.kind == Phase::Kind::evaluation) {
                // Any evaluation reported after the quit was asked counts as work that went on
                // after it; the check below expects none.
                ++seen->evaluationAfterQuit;
            }
            progress(phase);
        };
        return ProfileBuilder::build(p, catalogs, workers, cancel, report, facelessReaders());
    };
    app.model->setLearningServices(std::move(services));
    // A build that ends without ever reaching the phase ends the loop too (and fails below).
    QObject::connect(app.model.get(), &model::AppModel::profileBuildChanged, [&] {
        // A build that ends before the quit was asked also ends the loop, so the test fails
        // instead of hanging.
        if (!app.model->profileBuild() && !seen->quitAsked) QCoreApplication::quit();
    });
    app.model->learnFromCatalogs(profile, app.model->catalogs());
    QCoreApplication::exec();
    EXPECT_TRUE(seen->quitAsked) << "the build never reached the phase";
    // running still set would mean exec returned while the build thread was inside build.
    EXPECT_FALSE(seen->running) << "the loop returned under the running build";
    EXPECT_EQ(seen->evaluationAfterQuit, 0) << "the evaluation went on after the quit";
    EXPECT_EQ(readWholeFile(profile.dir() / "profile.json"), record);
    EXPECT_FALSE(fs::exists(profile.dir() / "models.json"));
}

// Quitting at any phase of a real profile build (features, evaluation, training) ends the process
// cleanly, never under the build's running thread, and leaves the profile as it was.
TEST(QuitDuringABuild, atEveryPhase) {
    // Inside the child this test is skipped, so the child never spawns children of its own.
    if (std::getenv(quitPhaseVariable)) GTEST_SKIP() << "the child process";
    namespace fs = std::filesystem;
    const fs::path data = freshDataDir();
    TempDir work;
    Photographer photographer = Photographer::standard();
    // Three events of 12 photos each, enough for every phase to run.
    photographer.events.resize(3);
    photographer.photosPerEvent = 12;
    generatePhotographer(work / "catalogs", photographer);
    {
        shell::testing::App app;
        Profile profile = ProfilePresets::create("Stilul meu", app.model->neutralPresetURL());
        for (const auto& c : app.model->catalogs()) profile.catalogIDs.push_back(c.id);
        profile.save();
    }

    for (const char* phase : {"features", "evaluation", "training"}) {
        SCOPED_TRACE(phase);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(quitPhaseVariable, phase);
        env.insert(quitDataVariable, QString::fromStdString(data.string()));
        // Config and XDG data live under the temporary folder, and the session bus is disabled, so
        // the child touches nothing outside the test.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((work / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((work / "xdg").string()));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Reruns this same binary, filtered to the child test.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=QuitDuringABuild.childProcess"});
        ASSERT_TRUE(child.waitForFinished(300000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process crashed";
        EXPECT_EQ(child.exitCode(), 0);
    }
}

// raise runs the handler synchronously; the handler writes one byte per signal and drain reads
// them back in the order they were written.
TEST(TerminationSignals, sigtermAndSigintReachTheMainThreadAsQuitRequests) {
    TerminationSignals watcher;
    ASSERT_TRUE(watcher.installed());
    std::vector<int> received;
    QObject::connect(&watcher, &TerminationSignals::received, [&](int s) { received.push_back(s); });
    std::raise(SIGTERM);
    std::raise(SIGINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
}

}  // namespace
