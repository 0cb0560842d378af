/*
 * Tests AppModel's job handling through a Harness that owns a manual main-thread executor,
 * file-backed defaults, a fake notification centre, attention and machine, and one gate per job
 * that holds its photos until the test opens it. Jobs are registered with the model and started
 * through startJob, so the one-at-a-time queue, profile changes, deletion and a finished run's
 * follow-up can be stepped with runReady, runUntil and advance. Unless built with the real second
 * pass, the harness records each second pass and keeps its completion callback, so a test decides
 * when the follow-up ends and the next queued job may start.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "app/model/app_model.h"
#include "app/model/list_order.h"
#include "core/store/store.h"
#include "testing/concurrency.h"
#include "testing/job_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::model;
using namespace orvane::testing;
using namespace std::chrono_literals;
using State = Job::State;
using Authorization = platform::NotificationCenter::Authorization;

namespace {

// What the fake centre and attention saw; shared, since answers may come on other threads.
struct NotificationLog {
    // Guards asked and posted, which FakeCenter touches from whatever thread calls it.
    std::mutex mutex;
    // The answer FakeCenter gives to every authorization request; a case sets it before its run.
    Authorization authorization = Authorization::authorized;
    int asked = 0;
    std::vector<platform::NotificationCenter::Request> posted;
    int beeps = 0;
    int attentions = 0;
};

class FakeCenter final : public platform::NotificationCenter {
public:
    explicit FakeCenter(std::shared_ptr<NotificationLog> log) : log_(std::move(log)) {}
    // Answers at once on the calling thread and counts the request. The lock is released before
    // done runs, because the callback may post a notification through add, which takes the same
    // mutex.
    void authorization(std::function<void(Authorization)> done) override {
        Authorization a;
        {
            std::lock_guard lock(log_->mutex);
            ++log_->asked;
            a = log_->authorization;
        }
        done(a);
    }
    void add(const Request& request) override {
        std::lock_guard lock(log_->mutex);
        log_->posted.push_back(request);
    }

private:
    std::shared_ptr<NotificationLog> log_;
};

class FakeAttention final : public platform::Attention {
public:
    explicit FakeAttention(std::shared_ptr<NotificationLog> log) : log_(std::move(log)) {}
    void beep() override { ++log_->beeps; }
    void requestAttention() override { ++log_->attentions; }

private:
    std::shared_ptr<NotificationLog> log_;
};

// By default 16 GiB and 8 performance plus 2 efficiency cores; the worker test expects 9 automatic
// workers from this machine.
struct FakeMachine final : platform::MachineInfo {
    std::uint64_t memory = 16ull << 30;
    int performance = 8;
    int efficiency = 2;
    int usable = 64;
    Thermal thermal = Thermal::nominal;
    bool lowPower = false;
    std::uint64_t physicalMemory() const override { return memory; }
    int performanceCores() const override { return performance; }
    int efficiencyCores() const override { return efficiency; }
    int usableProcessors() const override { return usable; }
    Thermal thermalState() const override { return thermal; }
    bool lowPowerMode() const override { return lowPower; }
};

struct Harness {
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    std::shared_ptr<FileDefaults> defaults = std::make_shared<FileDefaults>();
    std::shared_ptr<NotificationLog> log = std::make_shared<NotificationLog>();
    std::shared_ptr<FakeMachine> machine = std::make_shared<FakeMachine>();
    // Keyed by the job's address; each job's FileProcess blocks at its own gate until the test
    // opens it.
    std::map<const Job*, std::shared_ptr<Gate>> gates;  // each job's photos wait at their own
    std::vector<Job::Done> preparing;                   // second passes the test ends by hand
    std::vector<std::string> prepared;
    std::unique_ptr<AppModel> model;

    // With `realSecondPass` the model keeps its own second analysis pass; otherwise the test ends each
    // pass by hand.
    explicit Harness(bool realSecondPass = false) {
        model = std::make_unique<AppModel>(main, defaults, nullptr);
        model->setMachineInfo(machine);
        model->setNotifications(std::make_shared<FakeCenter>(log), std::make_shared<FakeAttention>(log));
        // With the real second pass the model keeps the pass finishServices built for it.
        if (realSecondPass) return;
        // The replacement second pass records the project name and keeps done without calling it,
        // so the follow-up (notification and the next queued start) waits for endPreparing.
        model->setPrepareAnalysis([this](Job& job, Job::Done done) {
            prepared.push_back(job.project().name);
            preparing.push_back(std::move(done));
        });
    }
    std::size_t postedCount() {
        std::lock_guard lock(log->mutex);
        return log->posted.size();
    }
    // Opens every gate so no photo stays blocked in pass while the model and its jobs are torn
    // down.
    ~Harness() {
        for (auto& [job, g] : gates) g->open();
    }

    // A registered job whose photos wait at its own gate; a persistent one writes its project file.
    std::shared_ptr<Job> job(Project project, bool persist = false) {
        auto g = std::make_shared<Gate>();
        // One worker and no worker policy: the job is registered directly instead of through
        // makeJob, so its count only changes when startJob applies the policy.
        auto j = Job::make(main, std::move(project), 1, persist, Job::FileProcess([g](const std::filesystem::path& f) {
                               g->pass();
                               return resultFor(f);
                           }));
        gates[j.get()] = g;
        model->registerJob(j);
        return j;
    }
    std::shared_ptr<Job> job(const std::string& name, int pending = 2, int done = 0) {
        return job(projectWith(pending, done, 0, name));
    }
    // With no other active job, startJob starts this one directly instead of queueing it.
    std::shared_ptr<Job> running(const std::string& name) {
        auto j = job(name);
        model->startJob(j);
        main->runReady();
        EXPECT_EQ(j->state(), State::running);
        return j;
    }
    // Lets every photo of the job through and runs until its run has ended (its follow-up may still wait).
    void finish(const std::shared_ptr<Job>& j) {
        gates[j.get()]->open();
        // Waits only for the run; a second pass and the notification may still be pending.
        EXPECT_TRUE(main->runUntil([&] { return !Job::isRunInProgress(j->state()); }));
    }
    void endPreparing() {
        // Moved out first, so a done that starts another job and records its second pass adds to a
        // fresh list rather than the one being walked.
        auto waiting = std::move(preparing);
        preparing.clear();
        for (auto& done : waiting) done();
        // Runs the notification and next-queued start that each done posted.
        main->runReady();
    }
};

}  // namespace

// The job is queued once however often it is started, because startJob checks the queue for its
// id; starting the running job again neither queues nor restarts it.
TEST(AppModelJobs, startWhileAnotherRunsQueuesOnceAndTheRunningJobNever) {
    freshDataDir();
    Harness h;
    auto a = h.running("A");
    auto b = h.job("B");
    for (int i = 0; i < 3; ++i) h.model->startJob(b);
    EXPECT_EQ(h.model->queued(), (UuidList{b->project().id}));
    EXPECT_EQ(b->state(), State::idle);
    h.model->startJob(a);
    EXPECT_EQ(h.model->queued(), (UuidList{b->project().id}));
    // activeJobs counts the running job and the queued idle one.
    EXPECT_EQ(h.model->activeJobs().size(), 2u);  // the queued idle job is shown as activity

    // dequeue removes the entry by project id and emits only when something was removed.
    h.model->dequeue(*b);
    EXPECT_TRUE(h.model->queued().empty());
}

// The queue moves on from the finished job's done callback, so nothing starts and nothing is
// posted while its second pass is held.
TEST(AppModelJobs, theNextQueuedJobStartsOnlyAfterTheFinishedJobsFollowUp) {
    freshDataDir();
    Harness h;
    auto a = h.running("Nuntă");
    auto b = h.job("Botez");
    h.model->startJob(b);
    h.finish(a);
    EXPECT_EQ(a->state(), State::finished);
    ASSERT_EQ(h.prepared, std::vector<std::string>{"Nuntă"});
    h.main->runReady();
    EXPECT_EQ(b->state(), State::idle);  // the second pass still runs
    EXPECT_TRUE(h.log->posted.empty());

    h.endPreparing();
    EXPECT_EQ(b->state(), State::running);
    EXPECT_TRUE(h.model->queued().empty());
    ASSERT_EQ(h.log->posted.size(), 1u);
    EXPECT_EQ(h.log->posted[0].title, "Nuntă");
    // The count in the body is the project's done photos, here the two the run processed.
    EXPECT_EQ(h.log->posted[0].body, "Editarea s-a terminat: 2 fotografii.");
    EXPECT_TRUE(h.log->posted[0].sound);

    h.finish(b);
    h.endPreparing();
    ASSERT_EQ(h.log->posted.size(), 2u);
    // Each finished run posts its own notification rather than replacing the previous one.
    EXPECT_NE(h.log->posted[0].identifier, h.log->posted[1].identifier);
}

TEST(AppModelJobs, theQueueSkipsDeletedFinishedAndEmptyProjects) {
    freshDataDir();
    TempDir home;
    // Points XDG_DATA_HOME at a temporary home, so a deletion that goes through the trash stays
    // inside the test's folder.
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
    Harness h;
    auto a = h.running("A");
    Project gone = projectWith(2, 0, 0, "Șters");
    gone.save();
    auto deleted = h.job(gone);
    auto finished = h.job("Terminat", 0, 2);
    auto empty = h.job(projectWith(0, 0, 1, "Doar eșuate"));
    auto next = h.job("Următor");
    // All four wait behind the running job, in this order.
    for (auto& j : {deleted, finished, empty, next}) h.model->startJob(j);
    ASSERT_EQ(h.model->queued().size(), 4u);

    // The deleted job is not running, so deleteProject settles it and then removes the project,
    // its job and its queue entry together.
    h.model->deleteProject(gone);
    h.main->runReady();
    EXPECT_EQ(h.model->jobs().count(gone.id), 0u);
    // Its queue entry went with its job.
    EXPECT_EQ(h.model->queued(), (UuidList{finished->project().id, empty->project().id, next->project().id}));

    // When the paused job stops, startNextQueued walks the queue: the finished and the only-failed
    // projects have no pending photos and are dropped, the next one starts, and the entries after
    // it (none here) stay queued.
    a->pause();  // a paused job stops too, and lets the queue go on
    h.gates[a.get()]->open();
    ASSERT_TRUE(h.main->runUntil([&] { return a->state() == State::paused; }));
    EXPECT_EQ(next->state(), State::running);
    EXPECT_EQ(finished->state(), State::finished);
    EXPECT_EQ(empty->state(), State::finished);
    EXPECT_TRUE(h.model->queued().empty());

    // Started again while the other job runs, the paused job waits in the queue.
    h.model->startJob(a);
    EXPECT_EQ(a->state(), State::paused);
    EXPECT_EQ(h.model->queued(), (UuidList{a->project().id}));
}

// processForJob maps each way of lacking a model to NoProfileModelError: no model folder, a lookup
// that throws, or a lookup that finds nothing, as the empty folder does here.
TEST(AppModelJobs, aJobWithoutABuiltProfileFailsEveryPhotoWithTheProfileText) {
    freshDataDir();
    TempDir empty;
    PredictorCache cache;
    const std::optional<std::filesystem::path> none;
    for (const auto& dir : {none, std::optional<std::filesystem::path>(empty.path())}) {
        try {
            AppModel::processForJob("/nonexistent/a.dng", AnalysisRequest{}, dir, cache, Uuid::random(), false, false);
            ADD_FAILURE() << "no error";
        } catch (const AppModel::NoProfileModelError& e) {
            EXPECT_STREQ(e.what(), "Profilul proiectului nu are model construit.");
            EXPECT_EQ(AppModel::NoProfileModelError::code, 260);
        }
    }

    Harness h;
    Project p = projectWith(3, 0, 0, "Fără profil");  // its profile is not among the profiles
    // The project's profile is not among the model's profiles, so makeJob leaves the model folder
    // empty and every photo fails with the error's text.
    auto job = h.model->makeJob(p);
    // A second makeJob for the same project returns the registered job instead of making another.
    EXPECT_EQ(h.model->makeJob(p), job);
    h.model->startJob(job);
    ASSERT_TRUE(h.main->runUntil([&] { return !Job::isRunInProgress(job->state()); }));
    for (const auto& photo : job->project().photos) {
        EXPECT_EQ(photo.status, PhotoItem::Status::failed);
        EXPECT_EQ(photo.error, "Profilul proiectului nu are model construit.");
    }
}

// The extension is lowercased before comparing, so any case of .dng counts; the path must contain
// the folder name followed by a slash, so the folder itself and non-DNG files inside it do not.
TEST(AppModelJobs, smartPreviewsAreTheDngFilesInsideACatalogsPreviewFolder) {
    struct Case {
        const char* path;
        bool preview;
    };
    for (const Case& c : std::vector<Case>{
             {"/p/Catalog Smart Previews.lrdata/0/01/IMG_1.dng", true},
             {"/p/Catalog Smart Previews.lrdata/0/01/IMG_1.DNG", true},
             {"/p/Catalog Smart Previews.lrdata/0/01/IMG_1.Dng", true},
             {"/p/shoot/IMG_1.DNG", false},
             {"/p/Catalog Smart Previews.lrdata/0/01/IMG_1.jpg", false},
             {"/p/Catalog.lrdata", false},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AppModel::isSmartPreview(c.path), c.preview);
    }
}

TEST(AppModelJobs, renameTrimsIgnoresBlanksAndTheListShowsTheNameBeforeTheSaveLands) {
    freshDataDir();
    Project withJob = projectWith(1, 0, 0, "Cu job");
    Project without = projectWith(1, 0, 0, "Fără job");
    withJob.save();
    without.save();
    Harness h;
    h.model->reload();
    auto job = h.model->makeJob(withJob);

    auto nameIn = [&](const Uuid& id) {
        for (const auto& p : h.model->projects())
            if (p.id == id) return p.name;
        return std::string("?");
    };
    // Trimming leaves nothing, so the name stays.
    h.model->renameProject(without, " \n ");
    EXPECT_EQ(nameIn(without.id), "Fără job");
    // Without a job the renamed project is saved at once and the list reloaded.
    h.model->renameProject(without, "  Botez\n");
    EXPECT_EQ(nameIn(without.id), "Botez");
    EXPECT_EQ(Store::load<Project>(without.dir() / "project.json").name, "Botez");

    // With a job the rename goes through it: the job's project changes now, the file only after
    // the debounced save.
    h.model->renameProject(withJob, "\tNuntă  ");
    EXPECT_EQ(job->project().name, "Nuntă");
    EXPECT_EQ(nameIn(withJob.id), "Nuntă");  // before the debounced save
    EXPECT_EQ(Store::load<Project>(withJob.dir() / "project.json").name, "Cu job");
    // The list expects the job's unsaved name even after a full reload.
    h.model->reload();  // another change reloads the list before the save lands
    EXPECT_EQ(nameIn(withJob.id), "Nuntă") << "the job's unsaved name, not the disk's";
    // The debounce has to pass on the manual clock before the job writes.
    h.main->advance(Job::saveDebounce);
    ASSERT_TRUE(h.main->runUntil([&] { return !job->isSaving(); }));
    EXPECT_EQ(Store::load<Project>(withJob.dir() / "project.json").name, "Nuntă");
    EXPECT_FALSE(h.model->error());
}

// deleteProject refuses a job whose run or second pass still writes the project; a paused job is
// settled and the project removed.
TEST(AppModelJobs, deleteTakesAPausedJobRefusesARunningOneAndKeepsAProjectItCannotFlush) {
    freshDataDir();
    TempDir home;
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
    Harness h;
    Project pausedProject = projectWith(2, 0, 0, "Pauză");
    Project runningProject = projectWith(2, 0, 0, "Rulează");
    Project stuckProject = projectWith(2, 0, 0, "Blocat");
    for (auto* p : {&pausedProject, &runningProject, &stuckProject}) p->save();
    h.model->reload();

    auto paused = h.job(pausedProject);
    h.model->startJob(paused);
    h.main->runReady();
    paused->pause();
    h.gates[paused.get()]->open();
    ASSERT_TRUE(h.main->runUntil([&] { return paused->state() == State::paused; }));
    h.model->deleteProject(pausedProject);
    h.main->runReady();
    EXPECT_FALSE(std::filesystem::exists(pausedProject.dir()));
    EXPECT_EQ(h.model->jobs().count(pausedProject.id), 0u);
    // Three projects were saved; the deleted one leaves the list.
    EXPECT_EQ(h.model->projects().size(), 2u);

    auto running = h.running("Rulează");
    // Refused before any settling: the job and its folder stay.
    h.model->deleteProject(running->project());
    h.main->runReady();
    EXPECT_TRUE(h.model->jobs().count(running->project().id));

    auto stuck = h.model->makeJob(stuckProject);
    // Every write of this job fails, so its flush reports an error to deleteProject's callback.
    stuck->setWriteSnapshot(
        [](std::string_view, const std::filesystem::path&) { throw std::runtime_error("disc plin"); });
    // The rename leaves an unsaved change, so the flush really writes.
    stuck->rename("Blocat tot");
    h.model->deleteProject(stuckProject);
    // The failed flush sets the model's error and returns before removing anything, so folder and
    // job remain.
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->error().has_value(); }));
    EXPECT_NE(h.model->error()->find("disc plin"), std::string::npos) << *h.model->error();
    EXPECT_TRUE(std::filesystem::exists(stuckProject.dir()));
    EXPECT_EQ(h.model->jobs().count(stuckProject.id), 1u);
}

TEST(AppModelJobs, aDeletedProjectNeverGetsAJobAgain) {
    freshDataDir();
    TempDir home;
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
    Harness h;
    Project gone = projectWith(2, 0, 0, "Șters");
    gone.save();
    h.model->reload();
    // A copy of the list row, as a screen would still hold after the deletion.
    const Project row = h.model->projects().at(0);  // as a screen still listing it holds it
    auto other = h.running("Rulează");
    h.model->startJob(h.model->makeJob(row));
    ASSERT_EQ(h.model->queued(), (UuidList{gone.id}));
    // Deleting marks the id as deleted, so later makeJob calls for it return unregistered jobs.
    h.model->deleteProject(row);
    ASSERT_TRUE(h.main->runUntil([&] { return !std::filesystem::exists(gone.dir()); }));

    // A screen asking for its job gets one to read: not registered, never started, never written.
    auto job = h.model->makeJob(row);
    EXPECT_EQ(h.model->jobs().count(gone.id), 0u);
    EXPECT_FALSE(job->persist());
    // startJob returns at once for a job the model does not hold, so nothing is queued.
    h.model->startJob(job);
    EXPECT_TRUE(h.model->queued().empty());
    other->cancel();
    h.gates[other.get()]->open();
    // Once the other job ends, the queue has nothing left to start.
    ASSERT_TRUE(h.main->runUntil([&] { return !h.model->hasActiveJob(); }));
    EXPECT_EQ(job->state(), State::idle);
    EXPECT_EQ(h.model->jobs().count(gone.id), 0u);
    EXPECT_FALSE(std::filesystem::exists(gone.dir()));
}

// setProfile does nothing when the profile is unchanged, when the project has done photos or when
// the job is not idle.
TEST(AppModelJobs, setProfileOnlyReplacesAnUntouchedIdleJob) {
    freshDataDir();
    Harness h;
    const Uuid other = Uuid::random();
    auto withResult = h.job("Cu rezultat", 1, 1);
    h.model->setProfile(other, withResult);
    auto running = h.running("Rulează");
    h.model->setProfile(other, running);
    h.main->runReady();
    EXPECT_EQ(h.model->jobs().at(withResult->project().id), withResult);
    EXPECT_NE(withResult->project().profileID, other);
    EXPECT_NE(running->project().profileID, other);

    Project fresh = projectWith(2, 0, 0, "Nou");
    fresh.save();
    h.model->reload();
    auto job = h.model->makeJob(fresh);
    h.model->startJob(job);  // queued behind the running job
    ASSERT_EQ(h.model->queued().size(), 1u);
    // The idle, untouched job is flushed, then dropped with its queue entry and the list reloaded;
    // setProfile does not start a replacement.
    h.model->setProfile(other, job);
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->jobs().count(fresh.id) == 0; }));
    EXPECT_TRUE(h.model->queued().empty());
    // A job made from the reloaded project carries the new profile.
    auto remade = h.model->makeJob(h.model->projects().at(0));
    EXPECT_NE(remade, job);
    EXPECT_EQ(remade->project().profileID, other);
}

TEST(AppModelJobs, switchProfileRemakesTheJobAndRefusesWhileItWrites) {
    freshDataDir();
    Harness h;
    const Uuid other = Uuid::random();
    auto running = h.running("Rulează");
    // Refused while the run still writes the project.
    h.model->switchProfile(other, running);
    h.main->runReady();
    EXPECT_EQ(h.model->jobs().at(running->project().id), running);
    EXPECT_NE(running->project().profileID, other);

    Project done = projectWith(0, 2, 0, "Gata");
    done.save();
    h.model->reload();
    auto old = h.model->makeJob(done);
    // An extra status counts as a second pass still writing, so the switch is refused.
    old->setExtraStatus("Analizez 1/2", 0.5);  // a second pass still writes the project
    h.model->switchProfile(other, old);
    EXPECT_NE(old->project().profileID, other);
    old->setExtraStatus(std::nullopt);

    // Now the job is flushed and replaced, and the new job is started, which queues it behind the
    // running job.
    h.model->switchProfile(other, old);
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->jobs().at(done.id) != old; }));
    auto remade = h.model->jobs().at(done.id);
    EXPECT_EQ(remade->project().profileID, other);
    // The remade job's project counts both photos as pending again.
    EXPECT_EQ(remade->project().pending(), 2u);
    EXPECT_EQ(remade->state(), State::idle);
    EXPECT_EQ(h.model->queued(), (UuidList{done.id}));  // the other job still runs
}

// Whether a job ever entered a run, told by its own state changes.
struct RunWatch {
    std::shared_ptr<bool> ran = std::make_shared<bool>(false);
    explicit RunWatch(Job& job) {
        job.observe([ran = ran, &job](Job::Property p) {
            if (p == Job::Property::state && Job::isRunInProgress(job.state())) *ran = true;
        });
    }
};

// The profile change waits for the job's save (150 ms and the write). Neither the queue nor the user
// may start the job meanwhile: the job would run on, dropped from the table, beside the one made for
// the new profile.
TEST(AppModelJobs, aJobWhoseProfileChangeIsBeingWrittenCannotBeStartedMeanwhile) {
    freshDataDir();
    const Uuid other = Uuid::random();
    for (const bool switchProfile : {false, true}) {
        // Both changes mark the project as changing until the settle finishes.
        SCOPED_TRACE(switchProfile ? "switchProfile of a processed project" : "setProfile of a queued project");
        Harness h;
        auto a = h.running("Rulează");
        Project project = switchProfile ? projectWith(0, 2, 0, "Gata") : projectWith(2, 0, 0, "Nou");
        project.save();
        h.model->reload();
        auto old = h.job(project, true);
        RunWatch watch(*old);
        if (switchProfile) {
            h.model->switchProfile(other, old);
        } else {
            h.model->startJob(old);  // queued behind the running job
            h.model->setProfile(other, old);
        }
        // Either change leaves a debounced save on its way to the disk.
        ASSERT_TRUE(old->isSaving());  // the change is on its way to the disk

        // Before the write lands the running job stops, which moves the queue, and the user presses start.
        a->pause();
        h.gates[a.get()]->open();
        ASSERT_TRUE(h.main->runUntil([&] { return a->state() == State::paused; }, 20s, false));
        // startJob returns for a changing project, and the queue's walk kept the changing entry
        // without starting it.
        h.model->startJob(old);
        h.main->runReady();
        EXPECT_FALSE(*watch.ran);
        EXPECT_FALSE(h.model->hasActiveJob());

        // Once the debounce passes the save lands and the settle replaces or drops the job.
        h.main->advance(Job::saveDebounce);
        ASSERT_TRUE(h.main->runUntil([&] {
            const auto found = h.model->jobs().find(project.id);
            return found == h.model->jobs().end() || found->second != old;
        }));
        EXPECT_FALSE(*watch.ran);
        EXPECT_EQ(old->state(), State::idle);
        EXPECT_EQ(Store::load<Project>(project.dir() / "project.json").profileID, other);
        const auto remade = h.model->jobs().find(project.id);
        // switchProfile restarts the project with a new job; setProfile only drops the old one and
        // its queue entry.
        if (switchProfile) {
            // The project's only job is the new one, started now that nothing else runs.
            ASSERT_NE(remade, h.model->jobs().end());
            EXPECT_EQ(remade->second->project().profileID, other);
            EXPECT_NE(remade->second->state(), State::idle);
        } else {
            EXPECT_EQ(remade, h.model->jobs().end());
            EXPECT_TRUE(h.model->queued().empty());
        }
    }
}

// A delivery that began while the change was written keeps the job until it ends: the change takes
// effect in the step that finds the job idle.
TEST(AppModelJobs, aProfileChangeWaitsForADeliveryThatBeganMeanwhile) {
    freshDataDir();
    Harness h;
    const Uuid other = Uuid::random();
    Project project = projectWith(0, 2, 0, "Gata");
    project.save();
    h.model->reload();
    auto old = h.job(project, true);
    h.model->switchProfile(other, old);
    // A delivery begun after the switch: the settle keeps finding the job busy and checks again
    // every saveDebounce.
    old->setExtraStatus("Se pregătește exportul…", 0.01);
    h.main->advance(Job::saveDebounce);
    ASSERT_TRUE(h.main->runUntil([&] { return !old->isSaving(); }, 20s, false));
    // Four more checks pass and the job is still kept, the project still changing.
    h.main->advance(4 * Job::saveDebounce);
    EXPECT_EQ(h.model->jobs().at(project.id), old);
    EXPECT_TRUE(h.model->isChanging(project.id));

    // The next check finds the job free and replaces it.
    old->setExtraStatus(std::nullopt);
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->jobs().at(project.id) != old; }));
    EXPECT_FALSE(h.model->isChanging(project.id));
    EXPECT_EQ(h.model->jobs().at(project.id)->project().profileID, other);
}

// Deleting a queued project waits for its job's save. Started meanwhile by the queue (or, without a
// job yet, made and started by the user), a job would write the project's folder back after it went
// to the trash, and the project would return to the list.
TEST(AppModelJobs, aProjectBeingDeletedCannotBeStartedMeanwhileAndStaysDeleted) {
    freshDataDir();
    TempDir home;
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
    // With a job the settle flushes it; without one the settle finds the job made meanwhile and
    // settles that one too.
    for (const bool hasJob : {true, false}) {
        SCOPED_TRACE(hasJob ? "a queued job with an unsaved rename" : "no job until the user starts one");
        Harness h;
        auto a = h.running("Rulează");
        Project project = projectWith(2, 0, 0, "Șters");
        project.save();
        h.model->reload();
        std::shared_ptr<Job> job;
        std::optional<RunWatch> watch;
        if (hasJob) {
            job = h.job(project, true);
            watch.emplace(*job);
            h.model->startJob(job);  // queued behind the running job
            job->rename("Șters azi");
            // The project is now changing, so the queue keeps its entry without starting it when
            // the running job stops.
            h.model->deleteProject(project);
            a->pause();  // the queue moves on before the rename is written
            h.gates[a.get()]->open();
            ASSERT_TRUE(h.main->runUntil([&] { return a->state() == State::paused; }, 20s, false));
        } else {
            a->pause();
            h.gates[a.get()]->open();
            ASSERT_TRUE(h.main->runUntil([&] { return a->state() == State::paused; }, 20s, false));
            h.model->deleteProject(project);
            job = h.job(project, true);
            watch.emplace(*job);
            // Refused: the project is changing.
            h.model->startJob(job);
        }
        h.main->runReady();
        EXPECT_FALSE(*watch->ran);
        EXPECT_FALSE(h.model->hasActiveJob());

        h.main->advance(Job::saveDebounce);
        // The deletion drops the job and removes the folder after the save lands.
        ASSERT_TRUE(h.main->runUntil([&] { return h.model->jobs().count(project.id) == 0; }));
        // Everything the job could still do happens after the deletion: its photos pass, its saves are written.
        h.gates[job.get()]->open();
        ASSERT_TRUE(h.main->runUntil([&] { return !Job::isRunInProgress(job->state()) && !job->isSaving(); }));
        h.main->advance(Job::saveDebounce);
        ASSERT_TRUE(h.main->runUntil([&] { return !job->isSaving(); }));
        EXPECT_FALSE(*watch->ran);
        EXPECT_FALSE(std::filesystem::exists(project.dir()));
        h.model->reload();
        for (const Project& p : h.model->projects()) EXPECT_NE(p.id, project.id);
        EXPECT_FALSE(h.model->error()) << *h.model->error();
    }
}

// An absent notifyDone setting counts as on. When it is off the centre is never asked; when it is
// on, authorized and provisional answers post, the others beep and request attention instead.
TEST(AppModelJobs, theFinishedNotificationFollowsTheSettingAndThePermission) {
    freshDataDir();
    struct Case {
        const char* name;
        std::optional<bool> notifyDone;
        Authorization authorization;
        std::size_t posted;
        int beeps;
    };
    const std::vector<Case> cases = {
        {"absent setting, authorized", std::nullopt, Authorization::authorized, 1, 0},
        {"provisional", true, Authorization::provisional, 1, 0},
        {"denied", true, Authorization::denied, 0, 1},
        {"not determined", std::nullopt, Authorization::notDetermined, 0, 1},
        {"ephemeral", true, Authorization::ephemeral, 0, 1},
        {"switched off", false, Authorization::authorized, 0, 0},
        {"switched off and denied", false, Authorization::denied, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.notifyDone) h.defaults->set("notifyDone", *c.notifyDone);
        h.log->authorization = c.authorization;
        auto j = h.running("Nuntă");
        h.finish(j);
        h.endPreparing();
        // The second pass runs whatever the notification setting.
        EXPECT_EQ(h.prepared.size(), 1u);  // the second pass runs whatever the setting
        EXPECT_EQ(h.log->posted.size(), c.posted);
        EXPECT_EQ(h.log->beeps, c.beeps);
        EXPECT_EQ(h.log->attentions, c.beeps);
        EXPECT_EQ(h.log->asked, c.notifyDone == false ? 0 : 1);
    }
}

// The application's own second pass: the straightening the project asks for and its photos lack runs
// after the run, with its status line, and the notification follows once the status is cleared.
TEST(AppModelJobs, aFinishedJobRunsTheAnalysesItsProjectStillNeedsBeforeItsNotification) {
    freshDataDir();
    // Keeps the second pass finishServices built, so the project's straightening really runs.
    Harness h(true);
    Project project = projectWith(2, 0, 0, "Nuntă");
    project.straightenRequested = true;
    auto j = h.job(project);
    std::vector<std::pair<std::string, std::size_t>> statuses;  // with the notifications posted by then
    j->observe([&](Job::Property p) {
        // Each status change records how many notifications were posted by then.
        if (p == Job::Property::extraStatus) statuses.emplace_back(j->extraStatus().value_or("-"), h.postedCount());
    });
    h.model->startJob(j);
    h.finish(j);
    ASSERT_TRUE(h.main->runUntil([&] { return h.postedCount() == 1; }));

    // No notification before the status line is cleared: the notification waits for the second
    // pass.
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, std::size_t>>{
                            {"Pregătesc analiza fotografiilor…", 0},
                            {"Analizez fotografiile 1 din 2", 0},
                            {"Analizez fotografiile 2 din 2", 0},
                            {"-", 0},
                        }));
    EXPECT_TRUE(j->project().straightenedAt);
    EXPECT_TRUE(j->project().layoutAnalyzedAt);
    EXPECT_FALSE(j->isAnalysing());
    EXPECT_EQ(h.log->posted[0].title, "Nuntă");
    EXPECT_EQ(h.log->posted[0].body, "Editarea s-a terminat: 2 fotografii.");
}

TEST(AppModelJobs, workerPolicyIsWrittenAtEveryStartAndQueuedJobsKeepIt) {
    freshDataDir();
    Harness h;  // 16 GiB, 8 + 2 cores: fast 10, automatic 9
    auto a = h.job("A");
    // Registered by hand with one worker; no policy was applied.
    EXPECT_EQ(a->workers(), 1);  // made by hand
    Project p = projectWith(1, 0, 0, "B");
    h.defaults->set("workers", 0);
    // A workers setting of 0 falls back to the automatic count.
    EXPECT_EQ(h.model->makeJob(p)->workers(), 9);

    struct Case {
        const char* name;
        std::optional<bool> prioritize;
        std::optional<int> workers;
        int expected;
        bool high;
    };
    for (const Case& c : std::vector<Case>{
             {"nothing set", std::nullopt, std::nullopt, 9, false},
             {"negative workers", false, -3, 9, false},
             {"forty workers", false, 40, 40, false},
             {"beyond the cap", false, 1000, 64, false},
             {"editing first", true, 40, 10, true},
         }) {
        SCOPED_TRACE(c.name);
        h.defaults->remove("prioritizeEditing");
        h.defaults->remove("workers");
        if (c.prioritize) h.defaults->set("prioritizeEditing", *c.prioritize);
        if (c.workers) h.defaults->set("workers", *c.workers);
        // Set to the opposite first, so the check shows applyWorkerPolicy wrote it.
        a->setHighPriority(!c.high);
        h.model->applyWorkerPolicy(*a);
        EXPECT_EQ(a->workers(), c.expected);
        EXPECT_EQ(a->highPriority(), c.high);
        EXPECT_EQ(h.model->configuredWorkerCount(), c.expected);
    }

    h.defaults->remove("prioritizeEditing");
    h.defaults->remove("workers");
    auto running = h.running("C");
    auto queued = h.job("D");
    h.model->startJob(queued);
    // The policy is written when startJob queues the job.
    EXPECT_EQ(queued->workers(), 9);
    h.defaults->set("workers", 3);
    running->pause();
    h.finish(running);
    // startNextQueued starts the queued job without applying the policy again, so the later
    // setting of 3 does not reach it.
    EXPECT_EQ(queued->state(), State::running);
    EXPECT_EQ(queued->workers(), 9);
}

TEST(ListOrder, namesAndRecentActivity) {
    freshDataDir();
    for (const char* name : {"b", "z", "Ș", "B"}) {
        TrainingCatalog c;
        c.id = Uuid::random();
        c.name = name;
        c.source = std::string("/nonexistent/") + name + ".lrcat";
        c.imported = ManualExecutor::defaultStart();
        Store::save(c, c.file());
    }
    Harness h;
    std::vector<std::string> names;
    for (const auto& c : h.model->catalogs()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "b", "z", "Ș"}));

    h.running("Nuntă");
    h.model->startJob(h.job("Botez"));  // queued behind the first
    std::vector<std::string> active;
    for (const auto& j : h.model->activeJobs()) active.push_back(j->project().name);
    // The queued job is listed before the running one.
    EXPECT_EQ(active, (std::vector<std::string>{"Botez", "Nuntă"}));

    const Date today = ManualExecutor::defaultStart();
    const Date yesterday = today - 24h;
    auto project = [](std::string name, std::optional<Date> exported, std::optional<Date> finished,
                      std::optional<Date> started) {
        Project p = projectWith(0, 0, 0, std::move(name));
        p.exportedAt = exported;
        p.finishedAt = finished;
        p.startedAt = started;
        return p;
    };
    std::vector<std::string> order;
    for (const auto& p : byRecentActivity({
             project("fără date 1", std::nullopt, std::nullopt, std::nullopt),
             project("exportat ieri, terminat azi", yesterday, today, std::nullopt),
             project("început azi", std::nullopt, std::nullopt, today),
             project("fără date 2", std::nullopt, std::nullopt, std::nullopt),
             project("terminat ieri", std::nullopt, yesterday, std::nullopt),
         }))
        order.push_back(p.name);
    // Projects with no dates keep their given order, after every dated one.
    EXPECT_EQ(order, (std::vector<std::string>{"început azi", "exportat ieri, terminat azi", "terminat ieri",
                                               "fără date 1", "fără date 2"}));
}
