// The learning operations of the application model, with fakes for the builder (and, where a case
// needs it, the finder and the importer) and real catalogs, imports and corrections.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/model/app_model.h"
#include "core/base/atomic_file.h"
#include "core/store/store.h"
#include "core/style/vault_format.h"
#include "core/xmp/develop_preset.h"
#include "core/catalog/catalog_import.h"
#include "testing/catalog_builder.h"
#include "testing/concurrency.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::model;
using namespace orvane::testing;
using Phase = ProfileBuilder::Phase;
namespace fs = std::filesystem;

namespace {

// The exact error text the model is expected to set when learning from a project finds no catalog
// that covers enough of the project. Tests compare error() to it verbatim, so it must match the
// model's own string character for character.
const std::string noMatchText =
    "Nu am găsit un catalog Lightroom cu fotografiile acestui proiect. Alege-l manual, din „Învață din proiect”.";

// The builder's stand-in: reports a phase, waits at its gate, honours the token (unless it stands for
// a build already training), fails when told, and otherwise "builds" the profile as the real one
// leaves it (models on disk and record saved, together, unless the token was closed).
struct FakeBuilder {
    // Shared so that a test can hold or open it while the build thread waits in gate->pass(). The
    // harness destructor opens it so that no build stays blocked.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::mutex mutex;
    // Guarded by `mutex` because build runs on the model's worker thread while the test reads it.
    // There is one entry per build call, holding the profile and catalogs it was given.
    std::vector<std::pair<Profile, std::vector<TrainingCatalog>>> calls;
    // When set, the build throws this text after passing the gate and before anything is written.
    std::optional<std::string> failWith;
    // Atomic because the build thread reads it while the test sets it. When true, a cancelled
    // token no longer throws at the check, so only commit() can stop the write.
    std::atomic<bool> training{false};
    // Handlers are appended in call order, so index 0 is the first build's. A test can still
    // invoke one after its build has ended.
    std::vector<ProfileBuilder::BuildProgress> progressHandlers;  // kept to report late

    // Starts from the standard services and replaces only scan and build, so any other service
    // (such as importCatalog) stays real.
    AppModel::LearningServices services() {
        AppModel::LearningServices s = AppModel::LearningServices::standard(std::make_shared<FileDefaults>());
        // By default no catalog is ever found on disk, so learnFromProject with nothing given or
        // picked ends in the no-match error unless a test overrides scan.
        s.scan = [] { return std::vector<FoundCatalog>{}; };
        s.build = [this](const Profile& profile, const std::vector<TrainingCatalog>& catalogs, int,
                         const ProfileBuilder::CancelToken* cancel, const ProfileBuilder::BuildProgress& progress) {
            {
                std::lock_guard lock(mutex);
                calls.emplace_back(profile, catalogs);
                progressHandlers.push_back(progress);
            }
            // The phase is reported before the gate, so a test can wait for features(1, 2) to show
            // in the status while the build is still held.
            progress(Phase::features(1, 2));
            gate->pass();
            // The order here is gate, then cancel, then failure. A cancel made while the build is
            // held therefore wins over failWith: the cancel pass of the failure test expects no
            // error.
            if (cancel && cancel->isCancelled() && !training) throw Cancelled();
            if (failWith) throw std::runtime_error(*failWith);
            Profile built = profile;
            built.built = std::chrono::system_clock::now();
            // Models and record are written in one step so that commit() either lets both reach
            // disk or neither.
            auto write = [&] {
                writeModelFolder(built.dir(), 0.2f, 190.0f);
                built.save();
            };
            // Without a token nothing can refuse the write. A closed token makes commit() return
            // false, so the build throws Cancelled with nothing written, as the quit test checks.
            if (!cancel) {
                write();
            } else if (!cancel->commit(write)) {
                throw Cancelled();
            }
            return built;
        };
        return s;
    }
    std::size_t callCount() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Each test gets a data directory prepared before the model exists, plus a manual main executor.
// Queued main-thread work therefore runs only when the test calls runReady, runUntil or advance.
struct LearningHarness {
    TempDir xdg;  // the trash lives here
    // Points XDG_DATA_HOME into the temp dir, so anything trashed lands under xdg/Trash/files,
    // where one test looks for it.
    ScopedEnv trashHome{"XDG_DATA_HOME", xdg.path().string()};
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    std::unique_ptr<AppModel> model;
    FakeBuilder builder;

    LearningHarness() {
        freshDataDir();
        model = std::make_unique<AppModel>(main, std::make_shared<FileDefaults>(), nullptr);
        // Set before any learning call, so every build goes through the fake.
        model->setLearningServices(builder.services());
    }
    ~LearningHarness() {
        // Opening the gate lets a held build finish. Draining the executor for up to 20 s until
        // the status clears stops the model from being destroyed mid-build.
        builder.gate->open();
        if (model) main->runUntil([&] { return !model->profileBuild(); }, std::chrono::seconds(20));
    }
    // Saves the record to disk, then reloads so the model's list includes it. With built=true it
    // also writes a model folder and a build time, so isBuilt() holds.
    Profile profile(const std::string& name, bool built = false) {
        Profile p;
        p.id = Uuid::random();
        p.name = name;
        p.presetName = "Neutru";
        if (built) {
            p.built = std::chrono::system_clock::now();
            writeModelFolder(p.dir(), 0.1f, 200.0f);
        }
        p.save();
        model->reload();
        return p;
    }
    // Returns false if the build status has not cleared within runUntil's default limit.
    bool finish() { return main->runUntil([&] { return !model->profileBuild(); }); }
    // The returned reference points into the model's list and is only good until the next reload.
    // An unknown id throws instead.
    const Profile& stored(const Uuid& id) {
        for (const Profile& p : model->profiles()) {
            if (p.id == id) return p;
        }
        throw std::runtime_error("no such profile");
    }
};

std::string edited() {
    // The same develop settings are given to every photo, so each one counts as edited.
    return orvane::testing::DevelopText().number("Exposure2012", 0.4).number("Temperature", 5300).text("WhiteBalance", "Custom").str();
}

// A user's catalog holding, edited, the photos IMG_<1000 + i> of a projectWith() project for i in [from, to).
fs::path userCatalog(const fs::path& file, int from, int to) {
    fs::create_directories(file.parent_path());
    CatalogBuilder b(file);
    for (int i = from; i < to; ++i) {
        // The root does not exist, so none of the RAW files can be found. This is why an import of
        // 37 photos reports rawMissing 37.
        b.photo({.root = "/nonexistent/", .folder = "shoot/", .baseName = "IMG_" + std::to_string(1000 + i),
                 .extension = "dng", .settings = edited()});
    }
    return file;
}

// A project of 100 done photos whose profile is `profile`.
Project projectOf(const Profile& profile) {
    // Photos 0 to 99 of projectWith, tied to the profile so that learnFromProject finds which
    // profile to build.
    Project p = projectWith(0, 100);
    p.profileID = profile.id;
    return p;
}

TEST(AppModelLearning, fromCatalogsFirstBuildSetsProfileReadyAndASecondCallMeanwhileIsIgnored) {
    LearningHarness h;
    const Profile fresh = h.profile("Nunți");
    const Profile other = h.profile("Botezuri");
    // The status is set before any main-thread task runs: phase features(0, 0) and no note.
    h.model->learnFromCatalogs(fresh, {});
    ASSERT_TRUE(h.model->profileBuild());
    EXPECT_EQ(h.model->profileBuild()->profileID, fresh.id);
    EXPECT_EQ(h.model->profileBuild()->phase, Phase::features(0, 0));
    EXPECT_FALSE(h.model->profileBuild()->note);

    // Both calls arrive while the first build is held. Neither replaces the status nor starts a
    // build, so the builder is entered once and callCount stays 1.
    h.model->learnFromCatalogs(other, {});
    h.model->learnFromProject(projectOf(other), std::nullopt, std::nullopt, std::nullopt, {});
    // Blocks until the build thread has reached the gate.
    ASSERT_TRUE(h.builder.gate->waitEntered(1));
    // The phase the build reports reaches the status.
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->profileBuild()->phase == Phase::features(1, 2); }));
    EXPECT_EQ(h.model->profileBuild()->profileID, fresh.id);

    h.builder.gate->open();
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.builder.callCount(), 1u);
    ASSERT_TRUE(h.model->profileReady());
    EXPECT_EQ(h.model->profileReady()->id, fresh.id);
    // isBuilt() on the stored copy proves the model reloaded its profiles after the build saved
    // the record.
    EXPECT_TRUE(h.stored(fresh.id).isBuilt());  // the lists were reloaded
    EXPECT_FALSE(h.model->error());
}

TEST(AppModelLearning, fromCatalogsRebuildSetsNoProfileReady) {
    LearningHarness h;
    // Opened first so the rebuild runs straight through. A profile that was already built gets no
    // ready sheet.
    h.builder.gate->open();
    const Profile built = h.profile("Nunți", true);
    h.model->learnFromCatalogs(built, {});
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.builder.callCount(), 1u);
    EXPECT_FALSE(h.model->profileReady());
    EXPECT_FALSE(h.model->error());
}

TEST(AppModelLearning, fromCatalogsFailureShowsItsMessageAndCancellingIsSilent) {
    // Runs the same failing build twice: once left to fail, once cancelled while held at the gate.
    for (const bool cancel : {false, true}) {
        LearningHarness h;
        h.builder.failWith = "Nicio fotografie";
        const Profile p = h.profile("Nunți");
        h.model->learnFromCatalogs(p, {});
        ASSERT_TRUE(h.builder.gate->waitEntered(1));
        if (cancel) {
            // The status shows `stopping` until the build ends. Because the cancel check comes
            // before failWith, the build then throws Cancelled and no error is shown.
            h.model->cancelProfileBuild();
            EXPECT_TRUE(h.model->profileBuild()->stopping);
        }
        h.builder.gate->open();
        ASSERT_TRUE(h.finish());
        EXPECT_FALSE(h.model->profileReady());
        EXPECT_EQ(h.model->error(), cancel ? std::nullopt : std::optional<std::string>("Nicio fotografie"));
        // A phase reported after the end does not bring the status back.
        EXPECT_FALSE(h.model->profileBuild());
    }
}

TEST(AppModelLearning, aPhaseReportedAfterItsBuildEndedIsDropped) {
    LearningHarness h;
    const Profile first = h.profile("Nunți");
    const Profile second = h.profile("Botezuri");
    // Lets the first build through while the second stays held, which waitEntered(2) below relies
    // on.
    h.builder.gate->release(1);
    h.model->learnFromCatalogs(first, {});
    ASSERT_TRUE(h.finish());
    h.model->learnFromCatalogs(second, {});
    ASSERT_TRUE(h.builder.gate->waitEntered(2));
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->profileBuild()->phase == Phase::features(1, 2); }));

    // The first build's handler, called late from its thread, touches neither the status nor the model.
    std::thread late([progress = h.builder.progressHandlers.at(0)] { progress(Phase::training()); });
    late.join();
    // Runs anything the late report queued, so a dropped report is really checked.
    h.main->runReady();
    ASSERT_TRUE(h.model->profileBuild());
    EXPECT_EQ(h.model->profileBuild()->profileID, second.id);
    EXPECT_EQ(h.model->profileBuild()->phase, Phase::features(1, 2));

    // And once the model is gone, a report is dropped as well.
    h.builder.gate->open();
    ASSERT_TRUE(h.finish());
    const auto handler = h.builder.progressHandlers.at(1);
    // The handler is called after the model is destroyed. The test passes only if this report goes
    // nowhere.
    h.model.reset();
    handler(Phase::training());
    h.main->runReady();
}

TEST(AppModelLearning, fromProjectWithAGivenCatalogImportsRecordsCorrectsAndBuilds) {
    LearningHarness h;
    TempDir user;
    const fs::path lrcat = userCatalog(user.path() / "Nunți.lrcat", 0, 100);
    const Profile p = h.profile("Nunți");
    const Project project = projectOf(p);
    std::set<std::string> only;
    // `only` holds the paths of the first 37 photos.
    for (int i = 0; i < 37; ++i) only.insert(project.photos[static_cast<std::size_t>(i)].path);
    std::vector<int> done;

    // onDone gets a count. The check below expects exactly one call, with 37, the size of `only`.
    h.model->learnFromProject(project, lrcat, std::nullopt, only, [&](int n) { done.push_back(n); });
    ASSERT_TRUE(h.model->profileBuild());
    // A project run begins with the search note and phase features(0, 1), before the import has
    // run.
    EXPECT_EQ(h.model->profileBuild()->note, std::optional<std::string>("Caut catalogul…"));
    EXPECT_EQ(h.model->profileBuild()->phase, Phase::features(0, 1));
    // runUntil is needed because the search, check and import steps hand control back through the
    // main executor before the build starts.
    ASSERT_TRUE(h.main->runUntil([&] { return h.builder.gate->entered() >= 1; }));
    ASSERT_TRUE(h.main->runUntil([&] { return h.model->profileBuild()->phase == Phase::features(1, 2); }));
    EXPECT_FALSE(h.model->profileBuild()->note);  // cleared for the training
    h.builder.gate->open();
    ASSERT_TRUE(h.finish());

    EXPECT_FALSE(h.model->error());
    EXPECT_EQ(done, std::vector<int>{37});
    ASSERT_EQ(h.model->catalogs().size(), 1u);
    const TrainingCatalog& imported = h.model->catalogs()[0];
    EXPECT_EQ(imported.source, lrcat.string());
    ASSERT_TRUE(imported.onlyPaths);  // the import kept to `only`
    EXPECT_EQ(imported.onlyPaths->size(), 37u);
    EXPECT_EQ(imported.rawMissing, 37);
    EXPECT_TRUE(fs::exists(imported.file()));
    // Learning from a project also leaves a corrections file under that project's folder.
    EXPECT_TRUE(fs::exists(Store::projects() / project.id.text() / "corrections.json"));
    EXPECT_EQ(h.stored(p.id).catalogIDs, std::vector<Uuid>{imported.id});
    ASSERT_EQ(h.builder.calls.size(), 1u);
    // The profile the builder receives already names the new catalog, so the record is updated
    // before the build starts.
    EXPECT_EQ(h.builder.calls[0].first.catalogIDs, std::vector<Uuid>{imported.id});
    ASSERT_EQ(h.builder.calls[0].second.size(), 1u);
    EXPECT_EQ(h.builder.calls[0].second[0].id, imported.id);
    EXPECT_FALSE(h.model->profileReady());  // learning from a project never opens the ready sheet
}

TEST(AppModelLearning, fromProjectTheOlderCopyOfTheSameCatalogGoesOnlyWhenNoOtherProfileNamesIt) {
    // A second import of the same catalog replaces the first in the profile. The older copy is
    // trashed only when no other profile names it.
    for (const bool namedElsewhere : {false, true}) {
        LearningHarness h;
        h.builder.gate->open();
        TempDir user;
        const fs::path lrcat = userCatalog(user.path() / "Nunți.lrcat", 0, 100);
        // The link makes a second path that differs in text but reaches the same .lrcat file.
        fs::create_directory_symlink(user.path(), user.path() / "legatura");
        const Profile p = h.profile("Nunți");
        const Project project = projectOf(p);

        h.model->learnFromProject(project, lrcat, std::nullopt, std::nullopt, {});
        ASSERT_TRUE(h.finish());
        ASSERT_EQ(h.model->catalogs().size(), 1u);
        const TrainingCatalog first = h.model->catalogs()[0];
        if (namedElsewhere) {
            Profile other = h.profile("Altul");
            other.catalogIDs = {first.id};
            other.save();
            h.model->reload();
        }

        // The same catalog reached through a link is the same catalog.
        h.model->learnFromProject(project, user.path() / "legatura" / "Nunți.lrcat", std::nullopt, std::nullopt, {});
        ASSERT_TRUE(h.finish());
        EXPECT_FALSE(h.model->error());
        ASSERT_EQ(h.model->catalogs().size(), namedElsewhere ? 2u : 1u);
        const auto& catalogs = h.model->catalogs();
        const auto second = std::find_if(catalogs.begin(), catalogs.end(),
                                         [&](const TrainingCatalog& c) { return c.id != first.id; });
        ASSERT_NE(second, catalogs.end());
        EXPECT_EQ(h.stored(p.id).catalogIDs, std::vector<Uuid>{second->id});
        // Kept in place when another profile names it. Otherwise it is moved to the trash under
        // its id.
        EXPECT_EQ(fs::exists(first.dir()), namedElsewhere);
        EXPECT_EQ(fs::exists(h.xdg.path() / "Trash" / "files" / first.id.text()), !namedElsewhere);
    }
}

TEST(AppModelLearning, fromProjectAPickedCatalogNeedsHalfTheProject) {
    struct Case {
        const char* name;
        int photos;
        bool accepted;
    };
    // The threshold is half of 100 photos: 50 is accepted and 49 is rejected.
    for (const Case& c : {Case{"exactly half", 50, true}, Case{"just under half", 49, false}}) {
        LearningHarness h;
        h.builder.gate->open();
        TempDir user;
        const fs::path picked = userCatalog(user.path() / "Ales.lrcat", 0, c.photos);
        // `given` holds all 100 photos, but `picked` is what gets checked. With 49 the run fails
        // even though `given` would have matched.
        const fs::path given = userCatalog(user.path() / "Dat.lrcat", 0, 100);
        const Profile p = h.profile("Nunți");
        std::vector<std::optional<std::string>> notes;
        // Records each distinct note in order, skipping repeats.
        QObject::connect(h.model.get(), &AppModel::profileBuildChanged, [&] {
            if (h.model->profileBuild() && (notes.empty() || notes.back() != h.model->profileBuild()->note))
                notes.push_back(h.model->profileBuild()->note);
        });
        // The picked file is checked even when the sheet also passed one.
        h.model->learnFromProject(projectOf(p), given, picked, std::nullopt, [](int) { FAIL(); });
        ASSERT_TRUE(h.finish()) << c.name;
        if (c.accepted) {
            EXPECT_FALSE(h.model->error()) << c.name;
            ASSERT_EQ(h.model->catalogs().size(), 1u) << c.name;
            EXPECT_EQ(h.model->catalogs()[0].source, picked.string()) << c.name;
            // Notes in order: searching, checking, importing, then cleared for training.
            EXPECT_EQ(notes, (std::vector<std::optional<std::string>>{"Caut catalogul…", "Verific catalogul…", "Import catalogul…",
                                                                      std::nullopt}))
                << c.name;
        } else {
            EXPECT_EQ(h.model->error(), noMatchText) << c.name;
            EXPECT_TRUE(h.model->catalogs().empty()) << c.name;
            EXPECT_EQ(h.builder.callCount(), 0u) << c.name;
        }
    }
}

TEST(AppModelLearning, fromProjectAScanImportsTheCatalogHoldingTheLargestShare) {
    LearningHarness h;
    h.builder.gate->open();
    TempDir user;
    const fs::path some = userCatalog(user.path() / "Unele.lrcat", 0, 60);
    const fs::path most = userCatalog(user.path() / "Cele mai multe.lrcat", 0, 90);
    const fs::path few = userCatalog(user.path() / "Puține.lrcat", 0, 10);
    AppModel::LearningServices services = h.builder.services();
    services.scan = [&] {
        // The catalog holding most is chosen: 90 beats 60 and 10, whatever their order in the
        // list.
        return std::vector<FoundCatalog>{{few, 1, Date{}}, {some, 1, Date{}}, {most, 1, Date{}}};
    };
    h.model->setLearningServices(services);
    const Profile p = h.profile("Nunți");
    h.model->learnFromProject(projectOf(p), std::nullopt, std::nullopt, std::nullopt, {});
    ASSERT_TRUE(h.finish());
    EXPECT_FALSE(h.model->error());
    ASSERT_EQ(h.model->catalogs().size(), 1u);
    EXPECT_EQ(h.model->catalogs()[0].source, most.string());

    // Nothing found on disk: the no-match message, and the status goes.
    services.scan = [] { return std::vector<FoundCatalog>{}; };
    h.model->setLearningServices(services);
    h.model->learnFromProject(projectOf(p), std::nullopt, std::nullopt, std::nullopt, {});
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.model->error(), noMatchText);
}

TEST(AppModelLearning, fromProjectWithoutItsProfileDoesNothing) {
    LearningHarness h;
    Project project = projectWith(0, 3);
    // projectWith sets no profileID here, so nothing starts, onDone is never called, and even
    // after the queued tasks run there is no error.
    h.model->learnFromProject(project, std::nullopt, std::nullopt, std::set<std::string>{"a"}, [](int) { FAIL(); });
    EXPECT_FALSE(h.model->profileBuild());
    h.main->runReady();
    EXPECT_FALSE(h.model->error());
}

TEST(AppModelLearning, fromProjectAFailedBuildKeepsTheImportAndCallsNoOnDone) {
    LearningHarness h;
    h.builder.gate->open();
    h.builder.failWith = "Antrenarea a eșuat";
    TempDir user;
    const fs::path lrcat = userCatalog(user.path() / "Nunți.lrcat", 0, 100);
    const Profile p = h.profile("Nunți");
    // The import happened before the build failed, so the catalog stays in the library.
    h.model->learnFromProject(projectOf(p), lrcat, std::nullopt, std::set<std::string>{"x"}, [](int) { FAIL(); });
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.model->error(), std::optional<std::string>("Antrenarea a eșuat"));
    EXPECT_EQ(h.model->catalogs().size(), 1u);
}

// An importer that imports for real, then blocks the record's file with a folder of its name.
AppModel::LearningServices withUnsavableRecord(AppModel::LearningServices services) {
    services.importCatalog = [](const fs::path& file, const std::optional<std::set<std::string>>& only) {
        TrainingCatalog imported = Catalog::importCatalog(file, only);
        fs::create_directories(imported.file() / "blocat");
        return imported;
    };
    return services;
}

std::size_t catalogFolders() {
    std::error_code ec;
    std::size_t n = 0;
    // Yields 0 when the catalogs folder is missing, because ec is set and the loop never runs.
    for (auto it = fs::directory_iterator(Store::catalogs(), ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

TEST(AppModelLearning, importCatalogRecordsTheCopyOrLeavesNoFolderBehind) {
    LearningHarness h;
    TempDir user;
    const fs::path lrcat = userCatalog(user.path() / "Nunți.lrcat", 0, 5);
    bool done = false;
    h.model->importCatalog(lrcat, [&] { done = true; });
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));
    EXPECT_FALSE(h.model->error());
    ASSERT_EQ(h.model->catalogs().size(), 1u);
    // Five photos, matching userCatalog(…, 0, 5).
    EXPECT_EQ(h.model->catalogs()[0].photos, 5);

    // A record that cannot be saved: the copy goes too.
    h.model->setLearningServices(withUnsavableRecord(h.builder.services()));
    done = false;
    h.model->importCatalog(lrcat, [&] { done = true; });
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));
    EXPECT_TRUE(h.model->error());
    // Only the first import's folder is left, so the failed second copy was removed.
    EXPECT_EQ(catalogFolders(), 1u);
    EXPECT_EQ(h.model->catalogs().size(), 1u);

    // Not a catalog: the importer's error, no folder (three attempts, 1.5 s apart).
    h.model->setError(std::nullopt);
    const fs::path broken = user.path() / "Stricat.lrcat";
    std::ofstream(broken) << "not a database";
    done = false;
    h.model->importCatalog(broken, [&] { done = true; });
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));
    EXPECT_TRUE(h.model->error());
    EXPECT_EQ(catalogFolders(), 1u);
}

// The record cannot be saved, so the run stops before the build: there is no copy, no build and no
// change to the profile.
TEST(AppModelLearning, fromProjectARecordThatCannotBeSavedRemovesTheCopy) {
    LearningHarness h;
    h.builder.gate->open();
    h.model->setLearningServices(withUnsavableRecord(h.builder.services()));
    TempDir user;
    const fs::path lrcat = userCatalog(user.path() / "Nunți.lrcat", 0, 100);
    const Profile p = h.profile("Nunți");
    h.model->learnFromProject(projectOf(p), lrcat, std::nullopt, std::nullopt, {});
    ASSERT_TRUE(h.finish());
    EXPECT_TRUE(h.model->error());
    EXPECT_EQ(catalogFolders(), 0u);
    EXPECT_EQ(h.builder.callCount(), 0u);
    EXPECT_TRUE(h.stored(p.id).catalogIDs.empty());
}

TEST(AppModelLearning, usableProfileIDPrefersABuiltPreferredProfile) {
    LearningHarness h;
    // Returns nothing when there is no built profile, whatever is asked for.
    EXPECT_EQ(h.model->usableProfileID(std::nullopt), std::nullopt);
    const Profile unbuilt = h.profile("A neconstruit");
    EXPECT_EQ(h.model->usableProfileID(unbuilt.id), std::nullopt);
    const Profile first = h.profile("B construit", true);
    const Profile second = h.profile("C construit", true);
    EXPECT_EQ(h.model->usableProfileID(second.id), second.id);
    // Falls back to `first`, which was created first and is also first by name, so this test
    // cannot tell those two orders apart.
    EXPECT_EQ(h.model->usableProfileID(unbuilt.id), first.id);
    EXPECT_EQ(h.model->usableProfileID(Uuid::random()), first.id);
    EXPECT_EQ(h.model->usableProfileID(std::nullopt), first.id);
}

// Instant profiles need a sealed base model in the resources folder. Without it creation throws
// and adds no profile.
TEST(AppModelLearning, instantProfilesAreMadeOnTheSealedBaseModelOrRefusedWithoutIt) {
    TempDir runtime;
    TempDir resources;
    ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
    VaultSession vault{resources.path()};
    LearningHarness h;
    const fs::path preset = h.model->neutralPresetURL();

    try {
        h.model->createInstantProfile("Rapid", preset);
        FAIL() << "no base model";
    } catch (const AppModel::MissingBaseModel& e) {
        EXPECT_STREQ(e.what(), "Modelul de bază lipsește din aplicație.");
        // The exception also carries a standard error code as well as its text.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_TRUE(h.model->profiles().empty());

    TempDir models;
    writeModelFolder(models.path(), 0.25f, 200.0f);
    // A model folder is collected, packed and sealed into BaseModel.vrv, and written atomically.
    // Creation then succeeds.
    writeFileAtomically(resources.path() / "BaseModel.vrv",
                        VaultFormat::seal(VaultFormat::pack(VaultFormat::collect(models.path()))));
    const Profile made = h.model->createInstantProfile("Rapid", preset);
    EXPECT_TRUE(made.isInstant());
    EXPECT_TRUE(made.isBuilt());
    ASSERT_EQ(h.model->profiles().size(), 1u);
    EXPECT_EQ(h.model->profiles()[0].id, made.id);
}

TEST(AppModelLearning, neutralPresetURLRewritesOneFile) {
    LearningHarness h;
    // Asking again returns the same path and writes the neutral preset back over whatever is
    // there. Only that one .xmp ends up in the root.
    const fs::path first = h.model->neutralPresetURL();
    std::ofstream(first) << "altceva";
    const fs::path second = h.model->neutralPresetURL();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, Store::root() / "Neutru.xmp");
    EXPECT_EQ(readWholeFile(second), DevelopPreset::neutralXMP());
    std::size_t xmps = 0;
    for (const auto& e : fs::directory_iterator(Store::root())) xmps += e.path().extension() == ".xmp";
    EXPECT_EQ(xmps, 1u);
}

TEST(AppModelLearning, quittingClosesTheBuildWaitsForItAndItsLatePhaseWritesNothing) {
    LearningHarness h;
    const Profile p = h.profile("Nunți");
    const std::string record = readWholeFile(p.dir() / "profile.json");
    // With this set, the build ignores the token at its check, so only the closed token at
    // commit() keeps it from writing.
    h.builder.training = true;  // past the token's last check: the user's cancel would not stop it
    h.model->learnFromCatalogs(p, {});
    ASSERT_TRUE(h.builder.gate->waitEntered(1));
    // A copy of the token is kept, since the test checks it still after the quit has begun.
    const auto token = h.model->profileBuild()->cancel;

    bool stopped = false;
    // The token closes at once, but onStopped waits until the build thread has actually ended.
    h.model->stopLearningForQuit([&] { stopped = true; });
    EXPECT_TRUE(token->isClosed());
    h.main->runReady();
    EXPECT_FALSE(stopped) << "the build is still at its gate";
    h.builder.gate->open();
    ASSERT_TRUE(h.main->runUntil([&] { return stopped; }, std::chrono::seconds(20), false));
    // The build ended after the quit began: its models and record stay unwritten, nothing is reported.
    EXPECT_EQ(readWholeFile(p.dir() / "profile.json"), record);
    EXPECT_FALSE(fs::exists(p.dir() / "models.json"));
    h.main->runReady();
    EXPECT_FALSE(h.model->error());
    EXPECT_FALSE(h.model->profileReady());
    // Cleared by the test itself so that the harness destructor's wait on the status ends at once.
    h.model->setProfileBuild(std::nullopt);
}

// The process never ends under a running step: however long the step takes, the answer waits for it.
TEST(AppModelLearning, quittingWaitsForABuildStepHoweverLongItTakes) {
    LearningHarness h;
    const Profile p = h.profile("Nunți");
    h.model->learnFromCatalogs(p, {});
    ASSERT_TRUE(h.builder.gate->waitEntered(1));
    bool stopped = false;
    h.model->stopLearningForQuit([&] { stopped = true; });
    // Ten minutes of executor time pass without onStopped, so no timeout replaces waiting for the
    // build.
    h.main->advance(std::chrono::minutes(10));
    EXPECT_FALSE(stopped);
    h.builder.gate->open();
    ASSERT_TRUE(h.main->runUntil([&] { return stopped; }, std::chrono::seconds(20), false));
    h.model->setProfileBuild(std::nullopt);

    // With nothing running the answer comes at once.
    LearningHarness idle;
    bool idleStopped = false;
    // With no build running, the callback runs before stopLearningForQuit returns.
    idle.model->stopLearningForQuit([&] { idleStopped = true; });
    EXPECT_TRUE(idleStopped);
}

}  // namespace

namespace {

// An importer standing in for the verified copy: a record named after the file, with the RAW files
// missing that `missing` says, failing for files whose name starts with "Stricat". It can be held at
// a gate, one file at a time, so a test can act between two imports.
struct FakeImporter {
    // Maps a file stem to the rawMissing count of its record. A stem not in the map gets 0.
    std::map<std::string, std::int64_t> missing;
    // Null unless a test sets it. When set, every import waits there first.
    std::shared_ptr<Gate> gate;
    AppModel::LearningServices services(AppModel::LearningServices s) {
        s.importCatalog = [this](const fs::path& file, const std::optional<std::set<std::string>>&) {
            if (gate) gate->pass();
            // A prefix check on the stem. For example, "/u/Stricat1.lrcat" fails with text ending
            // in "Stricat1".
            if (file.stem().string().rfind("Stricat", 0) == 0) throw std::runtime_error("Catalogul nu se poate citi: " + file.stem().string());
            TrainingCatalog c;
            c.id = Uuid::random();
            c.name = file.stem().string();
            c.source = file.string();
            c.imported = std::chrono::system_clock::now();
            c.photos = 10;
            c.usable = 8;
            c.rawMissing = missing.count(c.name) ? missing.at(c.name) : 0;
            // Creates the catalog's folder on disk, as a real import leaves one.
            fs::create_directories(c.dir());
            return c;
        };
        return s;
    }
};

// Looks up by name in the model's library and throws when no catalog has that name.
Uuid idNamed(const AppModel& model, const std::string& name) {
    for (const TrainingCatalog& c : model.catalogs()) {
        if (c.name == name) return c.id;
    }
    throw std::runtime_error("no such catalog");
}

}  // namespace

TEST(AppModelImportRun, importsInOrderAdvancesAndAttachesOnlyNewCompleteCatalogsOnce) {
    LearningHarness h;
    FakeImporter importer;
    importer.missing["Lipsa"] = 3;
    h.model->setLearningServices(importer.services(h.builder.services()));
    Profile p = h.profile("Nunți");
    // A first run with no profile only adds "Vechi" to the library. The wait ends when the import
    // status clears.
    h.model->importCatalogs({"/u/Vechi.lrcat"}, std::nullopt);
    ASSERT_TRUE(h.main->runUntil([&] { return !h.model->catalogImport(); }));
    const Uuid old = idNamed(*h.model, "Vechi");
    p.catalogIDs = {old};
    p.save();
    h.model->reload();

    std::vector<AppModel::CatalogImportProgress> seen;
    QObject::connect(h.model.get(), &AppModel::catalogImportChanged, [&] {
        if (h.model->catalogImport()) seen.push_back(*h.model->catalogImport());
    });
    bool done = false;
    // Returns true when a run starts. The call below is refused while this run is going.
    ASSERT_TRUE(h.model->importCatalogs({"/u/A.lrcat", "/u/Stricat1.lrcat", "/u/Lipsa.lrcat", "/u/Stricat2.lrcat", "/u/B.lrcat"},
                                        p.id, [&] { done = true; }));
    // One run at a time.
    EXPECT_FALSE(h.model->importCatalogs({"/u/C.lrcat"}, p.id));
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));

    // One report at the start and one after each of the five files, failures included.
    const std::vector<AppModel::CatalogImportProgress> expected{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(h.model->catalogImport());
    // A, Lipsa and B are in the library; only the complete ones join the profile, after the old one.
    EXPECT_EQ(h.model->catalogs().size(), 4u);
    // Lipsa has RAW files missing, so it is not attached. A and B follow the old catalog in import
    // order.
    EXPECT_EQ(h.stored(p.id).catalogIDs, (std::vector<Uuid>{old, idNamed(*h.model, "A"), idNamed(*h.model, "B")}));
    // Both failures in one message, each named.
    ASSERT_TRUE(h.model->error());
    // With more than one failure, each part is prefixed by its file name and a colon.
    EXPECT_NE(h.model->error()->find("Stricat1.lrcat: Catalogul nu se poate citi: Stricat1"), std::string::npos);
    EXPECT_NE(h.model->error()->find("Stricat2.lrcat"), std::string::npos);
}

TEST(AppModelImportRun, aSingleFailureKeepsItsOwnTextAndNothingNewSavesNothing) {
    LearningHarness h;
    FakeImporter importer;
    h.model->setLearningServices(importer.services(h.builder.services()));
    const Profile p = h.profile("Nunți");
    const auto before = fs::last_write_time(p.dir() / "profile.json");
    bool done = false;
    h.model->importCatalogs({"/u/Stricat.lrcat"}, p.id, [&] { done = true; });
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));
    // A single failure keeps the importer's text alone, with no file-name prefix.
    EXPECT_EQ(h.model->error(), std::optional<std::string>("Catalogul nu se poate citi: Stricat"));
    // Nothing was attached, so the profile record is not written again.
    EXPECT_EQ(fs::last_write_time(p.dir() / "profile.json"), before);

    // An empty list ends at once.
    done = false;
    // An empty list calls onDone before returning and never shows an import status.
    h.model->importCatalogs({}, p.id, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(h.model->catalogImport());
}

TEST(AppModelImportRun, theProfileIsReadAfreshAtTheEndAndADeletedOneStaysDeleted) {
    LearningHarness h;
    FakeImporter importer;
    importer.gate = std::make_shared<Gate>();
    importer.missing["Lipsa"] = 2;
    h.model->setLearningServices(importer.services(h.builder.services()));
    Profile p = h.profile("Nunți");
    // The "preview" engine lets this profile take catalogs whose RAW files are missing.
    p.engine = "preview";
    p.save();
    h.model->reload();

    bool done = false;
    h.model->importCatalogs({"/u/Lipsa.lrcat"}, p.id, [&] { done = true; });
    // Renamed and rebuilt while the import runs.
    Profile renamed = h.stored(p.id);
    renamed.name = "Botezuri";
    renamed.samples = 77;
    renamed.save();
    importer.gate->open();
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));
    const Profile& after = h.stored(p.id);
    EXPECT_EQ(after.name, "Botezuri");
    EXPECT_EQ(after.samples, 77);
    // A profile that learns from smart previews takes a catalog with RAW files missing.
    EXPECT_EQ(after.catalogIDs, std::vector<Uuid>{idNamed(*h.model, "Lipsa")});

    // Deleted during the run: not brought back.
    importer.gate = std::make_shared<Gate>();
    h.model->setLearningServices(importer.services(h.builder.services()));
    done = false;
    h.model->importCatalogs({"/u/A.lrcat"}, p.id, [&] { done = true; });
    // The profile folder is removed while the import is held. The run's end must not recreate it.
    fs::remove_all(p.dir());
    importer.gate->open();
    ASSERT_TRUE(h.main->runUntil([&] { return done; }));
    EXPECT_FALSE(fs::exists(p.dir()));
    EXPECT_TRUE(std::none_of(h.model->profiles().begin(), h.model->profiles().end(),
                             [&](const Profile& q) { return q.id == p.id; }));
}

TEST(AppModelLearning, aBuildWithoutAnnouncementSetsNoProfileReady) {
    LearningHarness h;
    h.builder.gate->open();
    const Profile p = h.profile("Nunți");
    // The third argument turns off the announcement, so the profile gets built but no ready sheet
    // appears.
    h.model->learnFromCatalogs(p, {}, false);
    ASSERT_TRUE(h.finish());
    EXPECT_FALSE(h.model->profileReady());
    EXPECT_TRUE(h.stored(p.id).isBuilt());
}
