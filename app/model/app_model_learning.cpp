// The application model's learning operations: training profiles from imported catalogs or from the
// catalog in which a finished project was corrected, importing catalogs, and the small profile
// helpers. Every slow step runs on a work pool; its outcome comes back to the main thread, where all
// of the model's state changes.
#include <QPointer>

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "app/model/app_model.h"
#include "app/model/worker_policy.h"
#include "app/platform/linux_machine_info.h"
#include "core/base/atomic_file.h"
#include "core/base/error_text.h"
#include "core/base/trash.h"
#include "core/base/work_pool.h"
#include "core/catalog/catalog_import.h"
#include "core/catalog/corrections.h"
#include "core/store/store.h"
#include "core/style/learning.h"
#include "core/style/model_vault.h"
#include "core/style/profile_builder.h"
#include "core/xmp/develop_preset.h"
#include "core/xmp/profile_presets.h"

namespace orvane::model {

namespace fs = std::filesystem;
using Phase = ProfileBuilder::Phase;
using Token = std::shared_ptr<ProfileBuilder::CancelToken>;

namespace {

const char* const noMatchText =
    "Nu am găsit un catalog Lightroom cu fotografiile acestui proiect. Alege-l manual, din „Învață din proiect”.";
const char* const missingBaseModelText = "Modelul de bază lipsește din aplicație.";
// Status notes for a run from a project: searching is set when the run starts, checking while a
// picked file's overlap is measured, and importing once a catalog has been chosen.
const char* const searchingNote = "Caut catalogul…";
const char* const checkingNote = "Verific catalogul…";
const char* const importingNote = "Import catalogul…";

// A picked catalog must hold at least this share of the project; so must a found one.
constexpr double minimumOverlap = 0.5;

// One catalog reached through a link or another spelling is the same catalog.
fs::path canonicalSource(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    // When the path cannot be resolved on disk, it is only tidied as text. For example,
    // "a/./b/../c.lrcat" becomes "a/c.lrcat", so two spellings of a missing file still compare
    // equal.
    return ec ? path.lexically_normal() : canonical;
}

// An imported copy whose record could not be saved: removed, so no unlisted copy stays on disk.
void discardCopy(const TrainingCatalog& catalog) {
    // The error_code overload is used, so a failed removal is ignored rather than thrown from
    // inside the callers' catch handlers.
    std::error_code ec;
    fs::remove_all(catalog.dir(), ec);
}

// Adds up each catalog's trainable count for this profile in 64 bits, so many large catalogs
// cannot overflow before the sum is clamped for the progress phase.
std::int64_t trainableTotal(const Profile& profile, const std::vector<TrainingCatalog>& catalogs) {
    std::int64_t total = 0;
    for (const TrainingCatalog& c : catalogs) total += c.trainable(&profile);
    return total;
}

// Larger values are clamped to the int maximum. For example, 3,000,000,000 becomes 2,147,483,647,
// so a progress total never wraps around to a negative number.
int clampToInt(std::int64_t n) { return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max())); }

}  // namespace

// Background steps in flight, so the quit path can wait for them and stop further ones.
struct AppModel::LearningSteps {
    // Guards both fields and onIdle. The struct is held by shared_ptr, so worker threads can still
    // decrement the count after the model itself is gone.
    std::mutex mutex;
    int running = 0;
    bool closing = false;
    std::function<void()> onIdle;  // the quit's wait, told from the thread of the last step to end
};

// What a learning run from a project carries from step to step.
struct AppModel::ProjectRun {
    Project project;
    Uuid profileID;
    Token token;
    // Passed to the catalog importer to limit what is imported; when set, its size is what onDone
    // reports after training.
    std::optional<std::set<std::string>> only;
    std::function<void(int)> onDone;
    // Filled in by importForProject; trainForProject compares its canonical form with each library
    // catalog's source to find older copies of the same catalog.
    fs::path chosen;
};

// Every case carries the same no-match message; only `which` tells the cases apart.
AppModel::LearnFailure::LearnFailure(Case c) : std::runtime_error(noMatchText), which(c) {}

AppModel::MissingBaseModel::MissingBaseModel() : std::runtime_error(missingBaseModelText) {}

// Each service wraps one static call, so setLearningServices can replace the whole set as a unit.
AppModel::LearningServices AppModel::LearningServices::standard(std::shared_ptr<const Defaults> defaults) {
    LearningServices s;
    s.scan = [] { return CatalogFinder::scan(); };
    s.importCatalog = [](const fs::path& file, const std::optional<std::set<std::string>>& only) {
        return Catalog::importCatalog(file, only);
    };
    s.build = [](const Profile& profile, const std::vector<TrainingCatalog>& catalogs, int workers,
                 const ProfileBuilder::CancelToken* cancel, const ProfileBuilder::BuildProgress& progress) {
        return ProfileBuilder::build(profile, catalogs, workers, cancel, progress);
    };
    // The worker count is worked out on each call, from the machine info and the defaults as they
    // stand then.
    s.workers = [defaults = std::move(defaults)] {
        return model::configuredWorkerCount(platform::LinuxMachineInfo::shared(), *defaults);
    };
    return s;
}

void AppModel::setLearningServices(LearningServices services) {
    // Steps copy the function they need into their lambdas when they are submitted, so replacing
    // the services does not change a step already running.
    learning_ = std::make_shared<const LearningServices>(std::move(services));
}

const AppModel::LearningServices& AppModel::learning() {
    // Built lazily, on first use, from the model's defaults.
    if (!learning_) learning_ = std::make_shared<const LearningServices>(LearningServices::standard(defaults_));
    return *learning_;
}

template <class Work, class Done>
void AppModel::runLearningStep(bool highPriority, Work work, Done done) {
    // Created lazily here or by stopLearningForQuit, whichever comes first.
    if (!learningSteps_) learningSteps_ = std::make_shared<LearningSteps>();
    auto steps = learningSteps_;
    {
        std::lock_guard lock(steps->mutex);
        // When the step is refused, neither work nor done runs. No endBuild follows from this
        // path, so the run simply stops.
        if (steps->closing) return;  // quitting: the run stops where it is
        ++steps->running;
    }
    offload(
        main_, WorkPool::of(highPriority),
        [steps, work = std::move(work)]() mutable {
            // The destructor runs whether work returns or throws, so the count always drops once
            // the work is over. It drops before done runs, not after.
            struct Leave {
                LearningSteps& steps;
                ~Leave() {
                    std::lock_guard lock(steps.mutex);
                    // onIdle is called on the worker thread while the mutex is held.
                    if (--steps.running == 0 && steps.onIdle) steps.onIdle();
                }
            } leave{*steps};
            return work();
        },
        [self = QPointer<AppModel>(this), steps, done = std::move(done)](auto outcome) mutable {
            // The model has been destroyed: the outcome is dropped.
            if (!self) return;
            {
                std::lock_guard lock(steps->mutex);
                // Closing was set while the work ran: the outcome is dropped, so no model state
                // changes once quitting has begun.
                if (steps->closing) return;
            }
            done(std::move(outcome));
        });
}

// Compares token pointers. A step from an ended or replaced build therefore fails this check, even
// while another build is running.
bool AppModel::isCurrentBuild(const Token& token) const { return profileBuild_ && profileBuild_->cancel == token; }

void AppModel::setBuildNote(const Token& token, std::optional<std::string> note) {
    if (!isCurrentBuild(token)) return;
    // The status is copied, changed and handed whole to setProfileBuild rather than edited in
    // place.
    ProfileBuildStatus status = *profileBuild_;
    status.note = std::move(note);
    setProfileBuild(std::move(status));
}

ProfileBuilder::BuildProgress AppModel::progressHop(const Token& token) {
    // Called from the build's threads: only posts. A report is dropped once its build has ended, so a
    // late phase never lands on the next build's status.
    return [main = main_, self = QPointer<AppModel>(this), weak = std::weak_ptr(token)](const Phase& phase) {
        main->post([self, weak, phase] {
            const Token token = weak.lock();
            // The token is held only weakly, so this closure does not keep it alive. When the
            // token is gone, or another build is now current, the phase is discarded.
            if (!self || !token || !self->isCurrentBuild(token)) return;
            ProfileBuildStatus status = *self->profileBuild_;
            status.phase = phase;
            self->setProfileBuild(std::move(status));
        });
    };
}

void AppModel::endBuild(std::exception_ptr error) {
    // Cancelled ends silently. Any other exception becomes the error text. In every case the build
    // status is cleared and the model reloads, so anything saved partway through the run shows up.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const Cancelled&) {
            // The user stopped it: nothing to say.
        } catch (...) {
            setError(orvane::errorText(std::current_exception()));
        }
    }
    setProfileBuild(std::nullopt);
    reload();
}

void AppModel::learnFromCatalogs(const Profile& profile, const std::vector<TrainingCatalog>& catalogs,
                                 bool announceReady) {
    // Only one build at a time: the call is ignored while one is in progress.
    if (profileBuild_) return;
    ProfileBuildStatus status;
    status.profileID = profile.id;
    status.name = profile.name;
    // The progress total counts trainable items across all the given catalogs. For example,
    // catalogs with 120 and 80 items start the phase at 0 of 200.
    status.phase = Phase::features(0, clampToInt(trainableTotal(profile, catalogs)));
    status.started = main_->now();
    const Token token = status.cancel;
    setProfileBuild(std::move(status));

    const int workers = learning().workers();
    // Decided before the build from the profile as passed in, so the ready announcement comes only
    // when this build turns an unbuilt profile into a built one.
    const bool firstBuild = announceReady && !profile.isBuilt();
    runLearningStep(
        true,
        [build = learning().build, profile, catalogs, workers, token, progress = progressHop(token)] {
            return build(profile, catalogs, workers, token.get(), progress);
        },
        [this, firstBuild](Outcome<Profile> outcome) {
            // A failed build ends through endBuild with its error; a successful one may announce
            // readiness first.
            if (!outcome.ok()) return endBuild(outcome.error());
            if (firstBuild) setProfileReady(outcome.value());
            endBuild(nullptr);
        });
}

void AppModel::learnFromProject(const Project& project, const std::optional<fs::path>& catalog,
                                const std::optional<fs::path>& picked,
                                const std::optional<std::set<std::string>>& only, std::function<void(int)> onDone) {
    // A build already in progress, or a project whose profile is not in the list, makes this call
    // a silent no-op.
    if (profileBuild_) return;
    const auto profile = std::find_if(profiles_.begin(), profiles_.end(),
                                      [&](const Profile& p) { return p.id == project.profileID; });
    if (profile == profiles_.end()) return;
    ProfileBuildStatus status;
    status.profileID = profile->id;
    status.name = profile->name;
    // A placeholder total of 1 until the catalog is known; trainForProject replaces it with the
    // real count.
    status.phase = Phase::features(0, 1);
    status.started = main_->now();
    status.note = searchingNote;
    // The run shares the status's cancel token, and every later step checks currency against it.
    auto run = std::make_shared<ProjectRun>(ProjectRun{project, profile->id, status.cancel, only, std::move(onDone), {}});
    setProfileBuild(std::move(status));
    // chooseCatalog runs on a later main-thread turn, after this call has returned, so the model
    // may be gone by then.
    main_->post([self = QPointer<AppModel>(this), run, catalog, picked] {
        if (self) self->chooseCatalog(run, catalog, picked);
    });
}

void AppModel::chooseCatalog(std::shared_ptr<ProjectRun> run, std::optional<fs::path> catalog,
                             std::optional<fs::path> picked) {
    // Precedence is picked file, then known catalog, then scan. A known catalog is imported
    // without any overlap check.
    if (picked) {
        // A picked file is checked even when the sheet also knew a catalog.
        setBuildNote(run->token, checkingNote);
        runLearningStep(
            true, [project = run->project, file = *picked] { return Learning::overlap(project, file); },
            [this, run, file = *picked](Outcome<double> outcome) {
                // A failed measurement counts as zero overlap. The threshold test uses >=, so a
                // share of 0.5 is accepted and 0.49 ends with no match.
                const double share = outcome.ok() ? outcome.value() : 0;
                if (share >= minimumOverlap) return importForProject(run, file);
                endBuild(std::make_exception_ptr(LearnFailure(LearnFailure::Case::noMatch)));
            });
        return;
    }
    if (catalog) return importForProject(run, *catalog);
    runLearningStep(
        true,
        [scan = learning().scan, project = run->project] {
            return Learning::matches(project, scan(), minimumOverlap);
        },
        [this, run](Outcome<std::vector<Learning::Match>> outcome) {
            // A scan or matching error ends the build with that error; an empty match list ends it
            // as no match.
            if (!outcome.ok()) return endBuild(outcome.error());
            if (outcome.value().empty())
                return endBuild(std::make_exception_ptr(LearnFailure(LearnFailure::Case::noMatch)));
            // The first match returned is imported; the others are ignored.
            importForProject(run, outcome.value().front().catalog.url);
        });
}

void AppModel::importForProject(std::shared_ptr<ProjectRun> run, fs::path chosen) {
    setBuildNote(run->token, importingNote);
    // Recorded before the import, so trainForProject can find older copies of the same source.
    run->chosen = chosen;
    runLearningStep(
        true, [importer = learning().importCatalog, chosen, only = run->only] { return importer(chosen, only); },
        [this, run](Outcome<TrainingCatalog> outcome) {
            if (!outcome.ok()) return endBuild(outcome.error());
            TrainingCatalog imported = outcome.value();
            try {
                // The imported copy must be saved to the store before anything goes on. If the
                // save fails, the copy is removed and the run ends with that exception.
                Store::save(imported, imported.file());
            } catch (...) {
                discardCopy(imported);
                return endBuild(std::current_exception());
            }
            // Corrections are a bonus: without them the run goes on.
            runLearningStep(
                false,
                [project = run->project, lrcat = imported.lrcat(), token = run->token] {
                    try {
                        const auto [summary, photos] = Corrections::compute(project, lrcat);
                        bool saved = false;
                        // Not once the application is quitting: the run ends there.
                        if (!photos.empty()) token->commit([&] { saved = Corrections::save(photos, summary, project); });
                        return saved;
                    } catch (...) {
                    }
                    return false;
                },
                [this, run, imported](Outcome<bool>) { trainForProject(run, imported); });
        });
}

void AppModel::trainForProject(std::shared_ptr<ProjectRun> run, TrainingCatalog imported) {
    const auto current = std::find_if(profiles_.begin(), profiles_.end(),
                                      [&](const Profile& p) { return p.id == run->profileID; });
    // The profile is looked up again by ID, because it may have been renamed, rebuilt or deleted
    // while the import ran.
    if (current == profiles_.end()) return endBuild(nullptr);  // deleted meanwhile: nothing to train
    Profile profile = *current;

    const fs::path source = canonicalSource(run->chosen);
    std::vector<TrainingCatalog> older;
    for (const TrainingCatalog& c : catalogs_) {
        // Older copies are other library catalogs with the same canonical source. For example, ids
        // [A, B] with B from the same file become [A, C] once the new copy C is added.
        if (c.id != imported.id && canonicalSource(c.source) == source) older.push_back(c);
    }
    auto& ids = profile.catalogIDs;
    for (const TrainingCatalog& old : older) ids.erase(std::remove(ids.begin(), ids.end(), old.id), ids.end());
    ids.push_back(imported.id);

    // The profile names its new copy on disk before an older copy goes: a failed save leaves them all.
    bool saved = true;
    try {
        profile.save();
    } catch (...) {
        saved = false;
    }
    if (saved) {
        for (const TrainingCatalog& old : older) {
            // Looked up in the list as it was before the coming reload. A copy still named by any
            // other profile is kept.
            const bool namedElsewhere = std::any_of(profiles_.begin(), profiles_.end(), [&](const Profile& p) {
                return p.id != profile.id &&
                       std::find(p.catalogIDs.begin(), p.catalogIDs.end(), old.id) != p.catalogIDs.end();
            });
            if (namedElsewhere) continue;
            try {
                Trash::moveToTrash(old.dir());
            } catch (...) {
                // It stays in the library, no longer attached to this profile.
            }
        }
    }
    // Reloads so that catalogs_ contains the newly saved copy before the training set is gathered.
    reload();

    std::vector<TrainingCatalog> chosen;
    for (const TrainingCatalog& c : catalogs_) {
        // Follows the local id list, which holds the new copy even if the profile save failed. The
        // order follows catalogs_, not the ids.
        if (std::find(ids.begin(), ids.end(), c.id) != ids.end()) chosen.push_back(c);
    }
    // The status is updated only while this run's build is still current.
    if (isCurrentBuild(run->token)) {
        ProfileBuildStatus status = *profileBuild_;
        status.note.reset();
        status.phase = Phase::features(0, clampToInt(trainableTotal(profile, chosen)));
        setProfileBuild(std::move(status));
    }
    runLearningStep(
        true,
        [build = learning().build, profile, chosen, workers = learning().workers(), token = run->token,
         progress = progressHop(run->token)] { return build(profile, chosen, workers, token.get(), progress); },
        [this, run](Outcome<Profile> outcome) {
            if (!outcome.ok()) return endBuild(outcome.error());
            // onDone reports how many names were requested, and only for a run limited to a set.
            if (run->only && run->onDone) run->onDone(clampToInt(static_cast<std::int64_t>(run->only->size())));
            endBuild(nullptr);
        });
}

void AppModel::cancelProfileBuild() {
    // No build: nothing to cancel.
    if (!profileBuild_) return;
    ProfileBuildStatus status = *profileBuild_;
    // The token is signalled, but the status stays until the build's step ends and endBuild clears
    // it; stopping only marks the interim state.
    status.cancel->cancel();
    status.stopping = true;
    setProfileBuild(std::move(status));
}

void AppModel::importOne(const fs::path& catalog, std::function<void(std::optional<std::string>)> done) {
    runLearningStep(
        true, [importer = learning().importCatalog, catalog] { return importer(catalog, std::nullopt); },
        [this, done = std::move(done)](Outcome<TrainingCatalog> outcome) {
            std::optional<std::string> failure;
            // Anything thrown in this block, from reading the outcome, saving the record or
            // reloading, becomes the failure text; success leaves it empty.
            try {
                const TrainingCatalog imported = outcome.value();
                try {
                    Store::save(imported, imported.file());
                } catch (...) {
                    discardCopy(imported);
                    // Rethrown after the copy is removed, so the outer handler still reports the
                    // save error.
                    throw;
                }
                reload();
            } catch (...) {
                failure = orvane::errorText(std::current_exception());
            }
            if (done) done(std::move(failure));
        });
}

void AppModel::importCatalog(const fs::path& catalog, std::function<void()> done) {
    // The single-file form: a failure is shown as the model's error, and done runs either way.
    importOne(catalog, [this, done = std::move(done)](std::optional<std::string> failure) {
        if (failure) setError(std::move(failure));
        if (done) done();
    });
}

// What one import run carries from file to file.
struct AppModel::ImportRun {
    std::vector<fs::path> files;
    // Catalogs present in the library before the first file.
    std::set<Uuid> existing;  // the library when the run began
    std::optional<Uuid> attachTo;
    std::function<void()> done;
    std::size_t next = 0;
    // An empty name marks a failure that belongs to no file, such as the profile save at the end
    // of the run.
    std::vector<std::pair<std::string, std::string>> failures;  // file name, message
};

void AppModel::setCatalogImport(std::optional<CatalogImportProgress> progress) {
    // Compared by value, so an unchanged progress emits no signal.
    if (catalogImport_ == progress) return;
    catalogImport_ = progress;
    emit catalogImportChanged();
}

bool AppModel::importCatalogs(std::vector<fs::path> files, std::optional<Uuid> attachTo, std::function<void()> done) {
    // Refused while another import run is in progress; done is not called in that case.
    if (catalogImport_) return false;
    auto run = std::make_shared<ImportRun>();
    for (const TrainingCatalog& c : catalogs_) run->existing.insert(c.id);
    run->attachTo = attachTo;
    run->done = std::move(done);
    run->files = std::move(files);
    // With no files, the progress is 0 of 0, and importNext finishes at once: done runs before
    // this call returns true.
    setCatalogImport(CatalogImportProgress{0, clampToInt(static_cast<std::int64_t>(run->files.size()))});
    importNext(std::move(run));
    return true;
}

void AppModel::importNext(std::shared_ptr<ImportRun> run) {
    if (run->next >= run->files.size()) return finishImportRun(run);
    const fs::path file = run->files[run->next];
    // Files are imported one at a time, each started from the previous one's completion. A failure
    // is recorded and the run goes on; for example, with the second of 3 failing, progress still
    // reaches 3 of 3.
    importOne(file, [this, run, file](std::optional<std::string> failure) {
        if (failure) run->failures.emplace_back(file.filename().string(), *failure);
        ++run->next;
        setCatalogImport(CatalogImportProgress{clampToInt(static_cast<std::int64_t>(run->next)),
                                               clampToInt(static_cast<std::int64_t>(run->files.size()))});
        importNext(run);
    });
}

void AppModel::finishImportRun(const std::shared_ptr<ImportRun>& run) {
    if (run->attachTo) {
        // The profile as it is now: a build or rename during the imports is kept, a deletion too.
        reload();
        const auto current = std::find_if(profiles_.begin(), profiles_.end(),
                                          [&](const Profile& p) { return p.id == *run->attachTo; });
        if (current != profiles_.end()) {
            Profile profile = *current;
            const bool previews = profile.usesPreviews();
            bool added = false;
            for (const TrainingCatalog& c : catalogs_) {
                // Any catalog absent at the start is attached, whichever path imported it. One
                // with missing raw files is skipped unless the profile uses previews; one the
                // profile already names is skipped too.
                if (run->existing.count(c.id) || (c.rawMissing != 0 && !previews)) continue;
                auto& ids = profile.catalogIDs;
                if (std::find(ids.begin(), ids.end(), c.id) != ids.end()) continue;
                ids.push_back(c.id);
                added = true;
            }
            if (added) {
                try {
                    profile.save();
                    reload();
                } catch (...) {
                    run->failures.emplace_back(std::string(), orvane::errorText(std::current_exception()));
                }
            }
        }
    }
    // A single failure shows its message alone, without the file name; several are listed one per
    // line, with names where they are known.
    if (run->failures.size() == 1) {
        setError(run->failures.front().second);
    } else if (!run->failures.empty()) {
        std::string text = "Unele cataloage nu s-au importat:";
        for (const auto& [name, message] : run->failures) {
            text += "\n• ";
            if (!name.empty()) text += name + ": ";
            text += message;
        }
        setError(std::move(text));
    }
    setCatalogImport(std::nullopt);
    if (run->done) run->done();
}

// The preferred profile is used only when it exists and is built. Otherwise the first built
// profile in list order is returned, or nothing when none is built.
std::optional<Uuid> AppModel::usableProfileID(const std::optional<Uuid>& preferred) const {
    if (preferred) {
        const auto it = std::find_if(profiles_.begin(), profiles_.end(), [&](const Profile& p) { return p.id == *preferred; });
        if (it != profiles_.end() && it->isBuilt()) return preferred;
    }
    const auto built = std::find_if(profiles_.begin(), profiles_.end(), [](const Profile& p) { return p.isBuilt(); });
    if (built != profiles_.end()) return built->id;
    return std::nullopt;
}

Profile AppModel::makeInstantProfile(const std::string& name, const fs::path& preset) {
    const auto baseModel = ModelVault::directory("BaseModel");
    // The profile cannot be created without the vault's base model directory.
    if (!baseModel) throw MissingBaseModel();
    return ProfilePresets::createInstant(name, preset, *baseModel);
}

Profile AppModel::createInstantProfile(const std::string& name, const fs::path& preset) {
    Profile profile = makeInstantProfile(name, preset);
    // Reloads, unlike makeInstantProfile, so the model's lists include the new profile.
    reload();
    return profile;
}

fs::path AppModel::neutralPresetURL() {
    // The throwing overload: a failure to create the store root propagates to the caller.
    fs::create_directories(Store::root());
    const fs::path file = Store::root() / "Neutru.xmp";
    // The preset is written anew on each call, so the returned path names a current neutral
    // preset.
    writeFileAtomically(file, DevelopPreset::neutralXMP());
    return file;
}

void AppModel::stopLearningForQuit(std::function<void()> done) {
    // Closes the running build's token before new steps are refused.
    if (profileBuild_) profileBuild_->cancel->close();
    if (!learningSteps_) learningSteps_ = std::make_shared<LearningSteps>();
    {
        std::lock_guard lock(learningSteps_->mutex);
        // From here on, new steps are refused and finished steps drop their outcomes.
        learningSteps_->closing = true;
        if (learningSteps_->running > 0) {
            // Told from the thread of the last step to end; answered on the main thread.
            learningSteps_->onIdle = [main = main_, done = std::move(done)]() mutable {
                // std::exchange empties done, so it is posted to the main thread at most once.
                if (done) main->post(std::exchange(done, nullptr));
            };
            return;
        }
    }
    // No step is running: done is called directly, after the lock has been released.
    done();
}

}  // namespace orvane::model
