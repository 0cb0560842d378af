// The rail's state without widgets: a model on the manual loop with its virtual clock.
#include "app/rail/rail_model.h"

#include <gtest/gtest.h>

#include "app/model/app_version.h"
#include "app/model/duration_text.h"
#include "app/testing/fake_updater.h"
#include "app/testing/scripted_dialogs.h"
#include "testing/concurrency.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::rail;
using namespace orvane::testing;
using namespace std::chrono_literals;
using model::Route;
using State = Job::State;

namespace {

// Builds each case on a fresh data directory and saves the built profiles and the projects before
// AppModel is constructed, so the rail sees them as soon as it exists; every member here is torn
// down in reverse order, so the rail goes before the updater it points to.
struct Harness {
    // Nothing queued on this executor runs until a test calls runReady or advance; advance also
    // moves its virtual clock, which the help delay and the one-second refresh are timed against.
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    std::shared_ptr<FileDefaults> defaults = std::make_shared<FileDefaults>();
    std::unique_ptr<model::AppModel> model;
    std::unique_ptr<model::Router> router;
    FakeUpdater updater;
    std::unique_ptr<RailModel> rail;
    // Kept so the destructor can open every gate, letting any photo still held at one go on before
    // the jobs and model are destroyed.
    std::vector<std::shared_ptr<Gate>> gates;

    // Each built profile is named "Profil 0", "Profil 1", …, so the count of built profiles alone
    // decides what the navigation shows.
    explicit Harness(int builtProfiles = 0, std::vector<Project> projects = {}) {
        freshDataDir();
        for (int i = 0; i < builtProfiles; ++i) builtProfile("Profil " + std::to_string(i));
        for (const Project& p : projects) p.save();
        model = std::make_unique<model::AppModel>(main, defaults, nullptr);
        router = std::make_unique<model::Router>(defaults);
        rail = std::make_unique<RailModel>(*model, *router, &updater);
    }
    // Opens every gate even if the test never did, for jobs left running or pausing when a test
    // ends.
    ~Harness() {
        for (auto& g : gates) g->open();
    }
    // Looks the project up by name in the model's current list and throws when none matches; tests
    // that keep a project copy it, and the rename test uses the throw to check which name
    // survived.
    const Project& project(const std::string& name) const {
        for (const Project& p : model->projects())
            if (p.name == name) return p;
        throw std::runtime_error("no project " + name);
    }
    // A registered job whose photos wait at a gate until the test lets them through.
    std::shared_ptr<Job> job(const Project& p) {
        auto g = std::make_shared<Gate>();
        gates.push_back(g);
        // The gate is captured by shared pointer, so it outlives the harness's list for as long as
        // the job's file process exists.
        auto j = Job::make(main, p, 1, false, Job::FileProcess([g](const std::filesystem::path& f) {
                               g->pass();
                               return resultFor(f);
                           }));
        model->registerJob(j);
        return j;
    }
    // startJob alone leaves the start queued on the manual loop; runReady lets it take effect, so
    // callers see the job already running.
    std::shared_ptr<Job> running(const Project& p) {
        auto j = job(p);
        model->startJob(j);
        main->runReady();
        return j;
    }
    std::vector<QString> navTitles() const {
        std::vector<QString> out;
        for (const auto& e : rail->navEntries()) out.push_back(e.title);
        return out;
    }
    // Returns nullopt both when the row is absent and when it shows no count, so the "nothing yet"
    // case expects an empty count for rows that are not there.
    std::optional<QString> count(NavItem item) const {
        for (const auto& e : rail->navEntries())
            if (e.item == item) return e.count;
        return std::nullopt;
    }
    std::vector<NavItem> selected() const {
        std::vector<NavItem> out;
        for (const auto& e : rail->navEntries())
            if (e.selected) out.push_back(e.item);
        return out;
    }
};

// Day 0 is the executor's default start, the virtual "now"; day(-1) is yesterday and day(-2) the
// day before, matching the projects' names below.
Date day(int d) { return ManualExecutor::defaultStart() + std::chrono::hours(24 * d); }

// Defaults to 0 pending and 3 done photos, which is where the "3 fotografii" details below come
// from.
Project dated(const std::string& name, std::optional<Date> exported, std::optional<Date> finished,
              std::optional<Date> started, int pending = 0, int done = 3) {
    Project p = projectWith(pending, done, 0, name);
    p.exportedAt = exported;
    p.finishedAt = finished;
    p.startedAt = started;
    return p;
}

}  // namespace

// One built profile shows the profiles and projects rows and enables "+"; projects without a built
// profile show both rows too, with counts "0" and "2", show the recent section, and still leave
// "+" off.
TEST(RailModel, theThreeStatesOfTheModelDecideTheRowsTheirCountsAndTheRecentSection) {
    struct Case {
        const char* name;
        int built;
        int projects;
        std::vector<QString> rows;
        std::optional<QString> profiles, projectsCount;
        bool recent, plus;
    };
    const Case cases[] = {
        {"nothing yet", 0, 0, {"Acasă", "Setări", "Ajutor"}, {}, {}, false, false},
        {"one built profile", 1, 0, {"Acasă", "Profiluri AI", "Proiecte", "Setări", "Ajutor"}, "1", {}, false, true},
        {"projects without a built profile", 0, 2, {"Acasă", "Profiluri AI", "Proiecte", "Setări", "Ajutor"}, "0", "2", true, false},
    };
    for (const auto& c : cases) {
        std::vector<Project> projects;
        for (int i = 0; i < c.projects; ++i) projects.push_back(projectWith(1, 0, 0, "P" + std::to_string(i)));
        // A fresh harness per case, since the built profiles and projects are fixed when the
        // harness is made.
        Harness h(c.built, projects);
        EXPECT_EQ(h.navTitles(), c.rows) << c.name;
        EXPECT_EQ(h.count(NavItem::profiles), c.profiles) << c.name;
        EXPECT_EQ(h.count(NavItem::projects), c.projectsCount) << c.name;
        EXPECT_EQ(h.rail->showsRecent(), c.recent) << c.name;
        EXPECT_EQ(h.rail->canAddProject(), c.plus) << c.name;
        // Called in every case, so the disabled "+" is also checked to leave quick edit closed.
        h.rail->addProject();
        EXPECT_EQ(h.router->showQuickEdit(), c.plus) << c.name << ": \"+\" opens quick edit only with a built profile";
    }
}

// The library route selects no row, and only the home route puts the rail over the photograph.
TEST(RailModel, theRouteSelectsOneRowAndTheLibrarySelectsNone) {
    Harness h(1, {projectWith(1)});
    // A random id that belongs to no project: the selection depends only on the route's kind.
    const Uuid id = Uuid::random();
    struct Case {
        const char* name;
        Route route;
        std::vector<NavItem> selected;
        bool onPhoto;
    };
    const Case cases[] = {
        {"home", Route::home(), {NavItem::home}, true},
        {"profiles", Route::profiles(), {NavItem::profiles}, false},
        {"a profile", Route::profile(id), {NavItem::profiles}, false},
        {"the library", Route::library(), {}, false},
        {"projects", Route::projects(), {NavItem::projects}, false},
        {"a project", Route::project(id), {NavItem::projects}, false},
        {"a re-edit", Route::reedit(id), {NavItem::projects}, false},
        {"settings", Route::settings(), {NavItem::settings}, false},
    };
    for (const auto& c : cases) {
        h.router->setRoute(c.route);
        EXPECT_EQ(h.selected(), c.selected) << c.name;
        EXPECT_EQ(h.rail->onPhoto(), c.onPhoto) << c.name;
    }
    h.router->setRoute(Route::settings());
    h.rail->goHome();
    EXPECT_EQ(h.router->route(), Route::home());
    // Help changes no route; the home route set just before is still the route afterwards.
    h.rail->activate(NavItem::help);
    EXPECT_TRUE(h.rail->showHelp());
    EXPECT_EQ(h.router->route(), Route::home()) << "help opens its menu, not a page";
}

// The expected order fits a sort on the export date when there is one, else the finish date, else
// the start date: "Exportat ieri" finished today but sorts on its day(-1) export, behind "Terminat
// azi" (day 0) and ahead of "Început alaltăieri" (day -2) and "Doar eșuate" (day -3); "Fără date"
// has no date and comes last.
TEST(RailModel, recentProjectsComeNewestFirstWithTheirStatusAndPhotoCount) {
    Harness h(0, {
                     dated("Exportat ieri", day(-1), day(0), day(0)),
                     dated("Fără date", {}, {}, {}, 2, 0),
                     dated("Terminat azi", {}, day(0), day(0)),
                     dated("Doar eșuate", {}, {}, day(-3), 0, 0),
                     dated("Început alaltăieri", {}, {}, day(-2), 4, 1),
                 });
    const auto rows = h.rail->recentEntries();
    std::vector<QString> names;
    for (const auto& r : rows) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<QString>{"Terminat azi", "Exportat ieri", "Început alaltăieri", "Doar eșuate", "Fără date"}))
        << "the export date comes before a later finish; no date sorts last";

    struct Expect {
        QString name;
        RecentStatus status;
        kit::StatusKind colour;
        QString detail;
    };
    // The photo count is pending plus done: "Început alaltăieri" with 4 pending and 1 done shows
    // 5, and "Doar eșuate" with neither shows 0. A finish without an export is "De exportat" in
    // info colour, an export is ok, anything else is warn.
    const Expect expected[] = {
        {"Terminat azi", RecentStatus::toExport, kit::StatusKind::info, "De exportat · 3 fotografii"},
        {"Exportat ieri", RecentStatus::exported, kit::StatusKind::ok, "Exportat · 3 fotografii"},
        {"Început alaltăieri", RecentStatus::inProgress, kit::StatusKind::warn, "În lucru · 5 fotografii"},
        {"Doar eșuate", RecentStatus::inProgress, kit::StatusKind::warn, "În lucru · 0 fotografii"},
    };
    for (const auto& e : expected) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecentEntry& r) { return r.name == e.name; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->status, e.status) << e.name.toStdString();
        EXPECT_EQ(recentStatusKind(row->status), e.colour) << e.name.toStdString();
        EXPECT_EQ(row->detail, e.detail) << e.name.toStdString();
    }
    // A project whose photos all failed is still "În lucru".
    EXPECT_EQ(recentStatus(projectWith(0, 0, 4)), RecentStatus::inProgress);
}

// The model's list is reread only after some changes; a run's end and an export are not among them. The
// row follows the project's job, which is ahead of the list.
TEST(RailModel, aProjectsRowFollowsItsJobToFinishedAndExportedBeforeTheListIsReread) {
    Harness h(1, {dated("Ieri", day(-1), day(-1), day(-1)), projectWith(2, 0, 0, "Nuntă")});
    const Project nunta = h.project("Nuntă");
    // Rereads the rows on every call, so each check sees the state derived at that moment.
    auto row = [&] {
        const auto rows = h.rail->recentEntries();
        return *std::find_if(rows.begin(), rows.end(), [&](const RecentEntry& r) { return r.id == nunta.id; });
    };
    int announced = 0;
    QObject::connect(h.rail.get(), &RailModel::recentChanged, [&] { ++announced; });

    auto j = h.running(nunta);
    EXPECT_EQ(row().status, RecentStatus::inProgress);
    // Lets the job's photos through; runReady then delivers what the job published on the main
    // loop before the row is read.
    h.gates[0]->open();
    ASSERT_TRUE(runUntilState(*h.main, *j, State::finished));
    h.main->runReady();
    // The model's list still has pending photos, so the "De exportat" status below can only come
    // from the job.
    ASSERT_GT(h.project("Nuntă").pending(), 0u) << "the list still holds the project as it was created";
    EXPECT_EQ(row().status, RecentStatus::toExport);
    EXPECT_EQ(row().detail, "De exportat · 2 fotografii");

    announced = 0;
    // Marking the export changes no job state, yet the rows are announced again because the
    // derived row differs from the one last announced.
    j->markExported();
    h.main->runReady();
    EXPECT_GE(announced, 1) << "an export alone, with no change of state, redraws the rows";
    EXPECT_EQ(row().status, RecentStatus::exported);
    // Exported on day 0, the virtual now, so it sorts ahead of "Ieri", exported on day(-1).
    EXPECT_EQ(h.rail->recentEntries().front().id, nunta.id) << "exported today, before yesterday's project";

    // Publishes that change nothing the rows show are not announced.
    announced = 0;
    // The export folder appears in no row, so the rebuilt rows equal those last announced and
    // recentChanged stays silent.
    j->setExportFolder(std::filesystem::path("/tmp/altundeva"));
    h.main->runReady();
    EXPECT_EQ(announced, 0);
}

// All forty rows come back, so the recent list is not trimmed to a fixed length.
TEST(RailModel, fortyProjectsAreAllListed) {
    std::vector<Project> many;
    for (int i = 0; i < 40; ++i) many.push_back(projectWith(1, 0, 0, "Proiect " + std::to_string(i)));
    Harness h(0, many);
    EXPECT_EQ(h.rail->recentEntries().size(), 40u);
}

// The first click opens the project page; only a click on the row whose page is already open
// starts a rename, seeded with the project's current name.
TEST(RailModel, aClickOpensAProjectAndASecondClickOnItsOpenRowRenamesIt) {
    Harness h(1, {projectWith(1, 0, 0, "Nuntă"), projectWith(1, 0, 0, "Botez")});
    const Uuid nunta = h.project("Nuntă").id;
    h.rail->clickRecent(nunta);
    EXPECT_EQ(h.router->route(), Route::project(nunta));
    EXPECT_FALSE(h.rail->renaming());
    h.rail->clickRecent(nunta);
    EXPECT_EQ(h.rail->renaming(), nunta);
    EXPECT_EQ(h.rail->renameText(), "Nuntă");

    // The re-edit page does not select the row: a click there opens the project page.
    h.rail->cancelRename();
    // On the re-edit route the row is not selected, so the same click opens the project page
    // instead of renaming.
    h.router->setRoute(Route::reedit(nunta));
    h.rail->clickRecent(nunta);
    EXPECT_EQ(h.router->route(), Route::project(nunta));
    EXPECT_FALSE(h.rail->renaming());
}

// Whatever is typed is trimmed first; an empty, blank or unchanged result saves nothing, and
// Escape ends the edit so the later commits find no row in rename mode.
TEST(RailModel, aRenameSavesTheTrimmedNewNameOnceAndNothingElse) {
    struct Case {
        const char* name;
        QString typed;
        bool escape;
        std::string expected;
        int requests;
    };
    const Case cases[] = {
        {"spaces around are dropped", "  Nuntă Ioana  ", false, "Nuntă Ioana", 1},
        {"a cleared field keeps the old name", "", false, "Nuntă", 0},
        {"blanks only keep the old name", " \t ", false, "Nuntă", 0},
        {"the same name saves nothing", "Nuntă ", false, "Nuntă", 0},
        {"Escape keeps the old name", "Altceva", true, "Nuntă", 0},
    };
    for (const auto& c : cases) {
        Harness h(1, {projectWith(1, 0, 0, "Nuntă")});
        const Uuid id = h.project("Nuntă").id;
        int requests = 0;
        QObject::connect(h.rail.get(), &RailModel::renameRequested, [&] { ++requests; });
        // A double click starts the rename directly, without first opening the project page.
        h.rail->doubleClickRecent(id);
        h.rail->setRenameText(c.typed);
        if (c.escape) h.rail->cancelRename();
        // Return, focus loss and the click outside may all arrive for one edit.
        for (int i = 0; i < 3; ++i) h.rail->commitRename(id);
        // The checks come after runReady, so anything the rename queued on the main loop has run
        // before the model's list and the file on disk are read.
        h.main->runReady();
        EXPECT_EQ(requests, c.requests) << c.name;
        EXPECT_EQ(h.project(c.expected).id, id) << c.name;
        // Reads the projects back from disk; freshDataDir leaves only this case's single project
        // there.
        const auto onDisk = Project::all();
        ASSERT_EQ(onDisk.size(), 1u);
        EXPECT_EQ(onDisk[0].name, c.expected) << c.name << ": on disk";
        EXPECT_FALSE(h.rail->renaming()) << c.name;
    }
}

// Starting a rename on B replaces A's edit, dropping "A nou" unsaved, and B's text starts from its
// own name.
TEST(RailModel, aRenameStartedOnAnotherRowDropsTheFirstWithoutSaving) {
    Harness h(1, {projectWith(1, 0, 0, "A"), projectWith(1, 0, 0, "B")});
    const Uuid a = h.project("A").id, b = h.project("B").id;
    h.rail->startRename(a);
    h.rail->setRenameText("A nou");
    h.rail->startRename(b);
    EXPECT_EQ(h.rail->renaming(), b);
    EXPECT_EQ(h.rail->renameText(), "B");
    // Ignored because B, not A, is now in rename mode; A's name is still found below.
    h.rail->commitRename(a);  // a late commit of the first row
    EXPECT_EQ(h.rail->renaming(), b);
    EXPECT_NO_THROW(h.project("A"));
}

// A job that runs or is pausing blocks rename and delete; once it is paused the row is free again.
TEST(RailModel, aBusyProjectCannotBeRenamedOrDeletedAndAPausedOneCan) {
    Harness h(1, {projectWith(3, 0, 0, "Lucru"), projectWith(1, 0, 0, "Liber")});
    const Project lucru = h.project("Lucru");
    const Uuid liber = h.project("Liber").id;

    // Listing the projects makes no job (a job is the one writer of its project file).
    (void)h.rail->recentEntries();
    EXPECT_FALSE(h.rail->isBusy(liber));
    EXPECT_TRUE(h.rail->canDelete(liber));
    EXPECT_TRUE(h.model->jobs().empty());

    auto j = h.running(lucru);
    ASSERT_EQ(j->state(), State::running);
    // Waits until one photo is inside the gate, so the job is truly mid-photo when pause is asked
    // for.
    h.gates[0]->waitEntered(1);
    h.router->setRoute(Route::project(lucru.id));
    EXPECT_TRUE(h.rail->isBusy(lucru.id));
    EXPECT_FALSE(h.rail->canDelete(lucru.id));
    // The route makes this the open row, so the click would rename if the project were not busy;
    // the double click and the direct start are refused too.
    h.rail->clickRecent(lucru.id);
    h.rail->doubleClickRecent(lucru.id);
    h.rail->startRename(lucru.id);
    EXPECT_FALSE(h.rail->renaming()) << "no rename while the job runs";
    const auto rows = h.rail->recentEntries();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecentEntry& r) { return r.id == lucru.id; });
    EXPECT_TRUE(row->busy);
    EXPECT_FALSE(row->deletable);

    // Pausing is still busy: the photo already started has to finish before the job reaches
    // paused.
    j->pause();
    EXPECT_EQ(j->state(), State::pausing);
    EXPECT_TRUE(h.rail->isBusy(lucru.id));
    // Releasing the gate lets the started photo finish, which is what moves the job from pausing
    // to paused.
    h.gates[0]->open();
    ASSERT_TRUE(runUntilState(*h.main, *j, State::paused));
    EXPECT_FALSE(h.rail->isBusy(lucru.id));
    EXPECT_TRUE(h.rail->canDelete(lucru.id));
    // The route is still this project's page, so a click on its row now starts the rename.
    h.rail->clickRecent(lucru.id);
    EXPECT_EQ(h.rail->renaming(), lucru.id);
}

TEST(RailModel, deletingAsksFirstLeavesTheOpenPageAndIsRefusedWhenTheJobStartedMeanwhile) {
    // Points XDG_DATA_HOME at a temporary directory for the test's duration, so what is written
    // under that location stays out of the user's home.
    TempDir home;
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
    ScriptedDialogs dialogs;
    Harness h(1, {projectWith(2, 0, 0, "Nuntă"), projectWith(2, 0, 0, "Botez")});
    const Uuid nunta = h.project("Nuntă").id;

    h.router->setRoute(Route::reedit(nunta));
    // With no scripted answer the dialog resolves to "Anulează"; the question's texts and buttons
    // are still recorded.
    h.rail->confirmDelete(nunta);  // no scripted answer: "Anulează"
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].message, "Ștergi proiectul „Nuntă”?");
    EXPECT_EQ(dialogs.asked[0].informative,
              "Valorile calculate se mută în Coș. RAW-urile și XMP-urile exportate nu sunt atinse.");
    EXPECT_EQ(dialogs.asked[0].buttons, (QStringList{"Șterge", "Anulează"}));
    h.main->runReady();
    EXPECT_EQ(h.router->route(), Route::reedit(nunta)) << "cancelling changes nothing";
    EXPECT_EQ(h.model->projects().size(), 2u);

    // The first button is "Șterge", so this answer confirms the delete.
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton};
    h.rail->confirmDelete(nunta);
    // The route moves to the projects list at once, while the deletion itself waits for runReady.
    EXPECT_EQ(h.router->route(), Route::projects()) << "the list shows before the project goes";
    h.main->runReady();
    ASSERT_EQ(h.model->projects().size(), 1u);
    EXPECT_EQ(h.model->projects()[0].name, "Botez");

    // The job starts while the question is open: nothing is deleted, the page stays, and the user is told.
    class StartingDialogs final : public kit::Dialogs {
    public:
        std::function<void()> whileAsking;
        int run(kit::CenteredAlert&) override {
            whileAsking();
            return kit::CenteredAlert::firstButton;
        }
    } starting;
    const Project botez = h.project("Botez");
    starting.whileAsking = [&] { h.running(botez); };
    // Swapped in only around this one delete and the scripted dialogs restored straight after.
    kit::setDialogs(&starting);
    h.router->setRoute(Route::project(botez.id));
    h.rail->confirmDelete(botez.id);
    kit::setDialogs(&dialogs);
    h.main->runReady();
    EXPECT_EQ(h.router->route(), Route::project(botez.id));
    EXPECT_EQ(h.model->projects().size(), 1u);
    // The refusal leaves both the page and the project and reports through the model's error.
    EXPECT_EQ(h.model->error(), "Proiectul „Botez” nu poate fi șters cât timp se editează.");
}

// Each sheet opens exactly helpSheetDelay after the menu closes: not at 149 ms, and at 150 ms.
TEST(RailModel, helpEntriesCloseTheMenuAndOpenTheirSheetAMomentLater) {
    Harness h;
    using Flag = bool (model::Router::*)() const;
    const std::pair<HelpSheet, Flag> cases[] = {{HelpSheet::welcome, &model::Router::showWelcome},
                                                {HelpSheet::guide, &model::Router::showGuide},
                                                {HelpSheet::feedback, &model::Router::showFeedback}};
    for (const auto& [sheet, flag] : cases) {
        h.rail->setShowHelp(true);
        h.rail->presentAfterHelp(sheet);
        EXPECT_FALSE(h.rail->showHelp()) << "the menu closes at once";
        h.main->advance(149ms);
        EXPECT_FALSE(((*h.router).*flag)());
        h.main->advance(1ms);
        EXPECT_TRUE(((*h.router).*flag)());
    }
}

TEST(RailModel, theGuidesChosenStepIsFollowedOnceWhenTheGuideCloses) {
    // Counts 1 for each start without a catalog and 100 for each with one, so an expected 1 means
    // exactly one start with no catalog.
    struct FakeHost final : platform::LightroomHost {
        int opened = 0;
        std::optional<std::filesystem::path> program;
        std::optional<std::filesystem::path> locate() const override { return program; }
        void open(const std::optional<std::filesystem::path>& catalog) override { opened += catalog ? 100 : 1; }
        std::vector<Instance> runningInstances() const override { return {}; }
        std::optional<Instance> lockHolder(const std::filesystem::path&) const override { return std::nullopt; }
        void requestQuit(const Instance&) override {}
        bool terminated(const Instance&) const override { return true; }
    };
    using D = model::GuideDestination;
    struct Case {
        const char* name;
        std::optional<D> destination;
        Route route;
        bool quickEdit;
        int lightroom;
        bool programSet = true;
        const char* error = nullptr;
    };
    // Closing the guide follows its destination: a page route, quick edit for a new project, or a
    // Lightroom start that keeps the settings page; with no program located it starts nothing and
    // sets lightroomNotFoundText as the model's error.
    const Case cases[] = {
        {"closed without a step", std::nullopt, Route::settings(), false, 0},
        {"profiles", D::profiles, Route::profiles(), false, 0},
        {"projects", D::projects, Route::projects(), false, 0},
        {"a new project", D::newProject, Route::settings(), true, 0},
        {"Lightroom, the page stays", D::lightroom, Route::settings(), false, 1},
        {"Lightroom with no program set: where to set it", D::lightroom, Route::settings(), false, 0, false,
         RailModel::lightroomNotFoundText},
    };
    for (const auto& c : cases) {
        Harness h;
        auto host = std::make_shared<FakeHost>();
        // Leaving the program unset makes locate return nothing, which is the case that produces
        // the error.
        if (c.programSet) host->program = "/opt/lr/Lightroom";
        h.model->setDeliveryServices({host, {}, {}});
        h.router->setRoute(Route::settings());
        h.router->setShowGuide(true);
        h.router->setGuideDestination(c.destination);  // chosen while the guide is up
        EXPECT_EQ(h.router->route(), Route::settings()) << c.name;
        // Closing the guide is what makes the rail follow the step, with no direct call from the
        // test.
        h.router->setShowGuide(false);
        EXPECT_EQ(h.router->route(), c.route) << c.name;
        EXPECT_EQ(h.router->showQuickEdit(), c.quickEdit) << c.name;
        EXPECT_EQ(host->opened, c.lightroom) << c.name;
        EXPECT_EQ(h.model->error(), c.error ? std::optional<std::string>(c.error) : std::nullopt) << c.name;
        // The destination is cleared once followed, so the explicit call below finds nothing and
        // leaves the route and the start count as they were.
        EXPECT_FALSE(h.router->guideDestination()) << c.name;
        h.router->setRoute(Route::settings());
        h.rail->followGuideDestination();
        EXPECT_EQ(h.router->route(), Route::settings()) << c.name << ": followed once";
        EXPECT_EQ(host->opened, c.lightroom) << c.name;
    }
}

// The notice shows only what the updater announces; while the updater is busy, download and skip
// calls do nothing, and an error status survives the end of busy.
TEST(RailModel, theUpdateNoticeFollowsTheUpdater) {
    Harness h;
    EXPECT_FALSE(h.rail->updateAvailable());
    EXPECT_EQ(h.rail->settingsTip(), "Setări · " + model::appVersionText());

    h.updater.announce("1.5.0");
    EXPECT_TRUE(h.rail->updateAvailable());
    EXPECT_EQ(h.rail->updateVersionText(), "Versiunea 1.5.0");
    EXPECT_EQ(h.rail->settingsTip(), "Versiune nouă disponibilă: 1.5.0");
    EXPECT_EQ(h.rail->updateButtonText(), "Actualizează");

    h.rail->startUpdateDownload();
    EXPECT_EQ(h.updater.downloads, 1);
    EXPECT_TRUE(h.rail->updateBusy());
    EXPECT_EQ(h.rail->updateButtonText(), "Se descarcă…");
    EXPECT_EQ(h.rail->updateStatus(), "Se descarcă versiunea 1.5.0…");
    // Both are ignored while busy, which the unchanged download count and zero skips prove.
    h.rail->startUpdateDownload();
    h.rail->skipUpdate();
    EXPECT_EQ(h.updater.downloads, 1) << "nothing starts while busy";
    EXPECT_EQ(h.updater.skips, 0);

    h.updater.setBusy(false);
    h.updater.setStatus("Nu am putut verifica actualizările: timpul a expirat");
    EXPECT_EQ(h.rail->updateButtonText(), "Actualizează");
    EXPECT_EQ(h.rail->updateStatus(), "Nu am putut verifica actualizările: timpul a expirat") << "the error stays";
    // Skipping clears the notice and the settings tip returns to the plain version text.
    h.rail->skipUpdate();
    EXPECT_FALSE(h.rail->updateAvailable());
    EXPECT_EQ(h.rail->settingsTip(), "Setări · " + model::appVersionText());

    // A rail over its own router with no updater: every update query reports nothing, and starting
    // a download makes no call.
    model::Router router(h.defaults);
    RailModel without(*h.model, router, nullptr);
    EXPECT_FALSE(without.updateAvailable());
    without.startUpdateDownload();  // nothing to call
}

// The first applicable rule wins: waiting beats an extra status, which beats the job's state;
// pausing and cancelling share a text, and paused and running show done over total, where failed
// photos are not counted as done.
TEST(ActivityCards, theJobStatusLineTakesTheFirstRuleThatApplies) {
    auto defaults = std::make_shared<FileDefaults>();
    // Built with the same defaults as the check, so the case depends on durationText's wording
    // only through the function itself.
    const QString in125 = QString::fromStdString(model::durationText(125, *defaults));
    // Built field by field: GCC 12 misreads a braced optional<string> inside an aggregate.
    const auto facts = [](State state, std::size_t done, std::size_t failed, std::size_t total, const char* extra,
                          std::optional<double> remaining, bool waiting) {
        JobFacts f;
        f.state = state;
        f.done = done;
        f.failed = failed;
        f.total = total;
        if (extra) f.extraStatus = extra;
        f.remainingSeconds = remaining;
        f.waiting = waiting;
        return f;
    };
    struct Case {
        const char* name;
        JobFacts job;
        QString text;
    };
    const std::vector<Case> cases = {
        {"queued, even with an extra status", facts(State::idle, 0, 0, 80, "Analiză 3/10", std::nullopt, true), "În așteptare"},
        {"an extra status as it stands", facts(State::finished, 80, 0, 80, "Analiză 3/10", std::nullopt, false), "Analiză 3/10"},
        {"pausing", facts(State::pausing, 12, 0, 80, nullptr, 30.0, false), "Se termină fotografiile începute"},
        {"cancelling", facts(State::cancelling, 12, 0, 80, nullptr, std::nullopt, false), "Se termină fotografiile începute"},
        {"paused", facts(State::paused, 12, 3, 80, nullptr, 30.0, false), "În pauză · 12/80"},
        {"running without an estimate", facts(State::running, 12, 0, 80, nullptr, std::nullopt, false), "12/80"},
        {"running with an estimate", facts(State::running, 12, 0, 80, nullptr, 125.0, false), "12/80 · " + in125},
        {"failed photos are not done", facts(State::running, 7, 3, 10, nullptr, std::nullopt, false), "7/10"},
    };
    for (const auto& c : cases) EXPECT_EQ(jobStatusText(c.job, *defaults), c.text) << c.name;
    // The fraction counts failed photos as handled: 7 done plus 3 failed of 10 gives 1.0 and
    // "100%".
    const JobFacts failedToo = facts(State::finished, 7, 3, 10, nullptr, std::nullopt, false);
    EXPECT_DOUBLE_EQ(jobFraction(failedToo), 1.0);
    EXPECT_EQ(percentText(jobFraction(failedToo)), "100%");
    EXPECT_DOUBLE_EQ(jobFraction(facts(State::idle, 0, 0, 0, nullptr, std::nullopt, false)), 0.0) << "no photos: no division by zero";
}

// A note overrides the phase with 0.02; features 50 of 200 gives 0.2 and 0 of 0 gives 1.0;
// evaluation 1 of 4 gives 0.8375 and evaluation of 0 events 0.95; training gives 0.97.
TEST(ActivityCards, buildProgressAndPercentages) {
    using Phase = ProfileBuilder::Phase;
    struct Case {
        const char* name;
        Phase phase;
        std::optional<std::string> note;
        double fraction;
        QString percent;
    };
    const std::vector<Case> cases = {
        {"a note wins over the phase", Phase::training(), "Caut catalogul…", 0.02, "2%"},
        {"features 50 of 200", Phase::features(50, 200), {}, 0.2, "20%"},
        {"features 0 of 0", Phase::features(0, 0), {}, 1.0, "100%"},
        {"evaluation 1 of 4", Phase::evaluation(1, 4), {}, 0.8375, "84%"},
        {"evaluation of 0 events", Phase::evaluation(1, 0), {}, 0.95, "95%"},
        {"training", Phase::training(), {}, 0.97, "97%"},
    };
    for (const auto& c : cases) {
        model::ProfileBuildStatus b;
        b.phase = c.phase;
        b.note = c.note;
        EXPECT_DOUBLE_EQ(buildFraction(b), c.fraction) << c.name;
        EXPECT_EQ(percentText(buildFraction(b)), c.percent) << c.name;
    }
    EXPECT_EQ(percentText(0.125), "13%") << "halves away from zero";
    // The text is not clamped, but barValue is: 1.5 draws a full bar and NaN an empty one, while
    // NaN and 1e300 both print "—%".
    EXPECT_EQ(percentText(1.5), "150%") << "not clamped";
    EXPECT_EQ(percentText(std::nan("")), "—%");
    EXPECT_EQ(percentText(1e300), "—%");
    EXPECT_DOUBLE_EQ(barValue(1.5), 1.0);
    EXPECT_DOUBLE_EQ(barValue(std::nan("")), 0.0);
}

// The build card comes first, then running jobs, then queued ones, and any card whose page is open
// is left out.
TEST(ActivityCards, theSectionLeavesOutTheOpenPageAndShowsTheBuildFirst) {
    Harness h(1, {projectWith(3, 0, 0, "Botez"), projectWith(2, 0, 0, "Aniversare"), projectWith(2, 0, 0, "Cununie")});
    const Project botez = h.project("Botez"), aniversare = h.project("Aniversare"), cununie = h.project("Cununie");
    EXPECT_TRUE(h.rail->activityCards().empty()) << "nothing runs: no section";

    auto running = h.running(botez);
    h.model->startJob(h.job(cununie));  // queued behind it
    // Made but never started, so it has no card although it is registered.
    h.job(aniversare);  // made, never started: not activity

    model::ProfileBuildStatus build;
    build.profileID = Uuid::random();
    build.name = "Stilul meu";
    build.phase = ProfileBuilder::Phase::features(50, 200);
    // Started 75 virtual seconds ago, which is the elapsed time the build card's detail shows
    // after the phase text.
    build.started = h.main->now() - std::chrono::seconds(75);
    h.model->setProfileBuild(build);

    auto titles = [&] {
        std::vector<QString> out;
        for (const auto& c : h.rail->activityCards()) out.push_back(c.subtitle);
        return out;
    };
    h.router->setRoute(Route::home());
    EXPECT_EQ(titles(), (std::vector<QString>{"Stilul meu", "Botez", "Cununie"}));
    const auto cards = h.rail->activityCards();
    EXPECT_EQ(cards[0].title, "Antrenare profil");
    EXPECT_EQ(cards[0].symbol, "brain.head.profile");
    EXPECT_EQ(cards[0].detail, "Trăsături 50/200 · " + QString::fromStdString(model::durationText(75, *h.defaults)));
    EXPECT_EQ(cards[1].title, "Editare proiect");
    // "0/3": the running job has no photo done, because its gate is still closed.
    EXPECT_EQ(cards[1].detail, "0/3");
    EXPECT_EQ(cards[2].detail, "În așteptare");

    // The re-edit route of Botez also hides Botez's card, unlike the recent row, which that route
    // does not select.
    h.router->setRoute(Route::reedit(botez.id));
    EXPECT_EQ(titles(), (std::vector<QString>{"Stilul meu", "Cununie"}));
    h.router->setRoute(Route::profile(build.profileID));
    EXPECT_EQ(titles(), (std::vector<QString>{"Botez", "Cununie"}));
    // The second card is Cununie; opening it routes to the project page, which then hides its own
    // card.
    h.rail->openActivity(h.rail->activityCards()[1]);
    EXPECT_EQ(h.router->route(), Route::project(cununie.id));
    EXPECT_EQ(titles(), (std::vector<QString>{"Stilul meu", "Botez"}));

    // The open project is the only activity left: no section at all.
    h.model->setProfileBuild(std::nullopt);
    // With the build gone and Cununie dequeued, Botez is the only activity and its page is open,
    // so no cards remain.
    h.model->dequeue(*h.model->jobs().at(cununie.id));
    h.router->setRoute(Route::project(botez.id));
    EXPECT_TRUE(h.rail->activityCards().empty());
    (void)running;
}

// The first tick comes one full interval after the refresh is turned on; turning it off stops
// further ticks, and quick off/on switching leaves a single timer.
TEST(ActivityCards, theOneSecondRefreshRunsOnlyWhileTheRailIsShown) {
    Harness h;
    int refreshes = 0;
    QObject::connect(h.rail.get(), &RailModel::activityChanged, [&] { ++refreshes; });
    h.main->advance(3s);
    EXPECT_EQ(refreshes, 0) << "not before the rail is shown";
    h.rail->setActivityRefresh(true);
    h.main->advance(999ms);
    EXPECT_EQ(refreshes, 0);
    h.main->advance(1ms);
    EXPECT_EQ(refreshes, 1);
    h.main->advance(2s);
    EXPECT_EQ(refreshes, 3);
    h.rail->setActivityRefresh(false);  // the window is hidden
    h.main->advance(5s);
    EXPECT_EQ(refreshes, 3);
    // Three switches end with one timer running, so one more second brings exactly one refresh,
    // not two or three.
    h.rail->setActivityRefresh(true);
    h.rail->setActivityRefresh(false);
    h.rail->setActivityRefresh(true);  // one timer, not three
    h.main->advance(1s);
    EXPECT_EQ(refreshes, 4);
    // Destroys the rail with a tick still scheduled; the later advance must reach nothing, and the
    // test passes only if it does not crash.
    h.rail.reset();
    h.main->advance(3s);  // a tick after the rail is gone does nothing
}
