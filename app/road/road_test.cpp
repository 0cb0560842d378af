// A photographer's whole road through the real main window, offscreen, with nothing but what a user
// does: clicks, keys, drops and the answers to the window's questions. The road starts on a fresh home
// folder with the welcome sheet, makes a professional profile from two imported catalogs, edits the
// third catalog from the quick-edit sheet, delivers it to Lightroom (the stand-in program, started on
// the catalog as the user would start it), re-edits it brighter, and does the same for a folder of raws
// delivered as sidecars. The model is read only to check what the window did. The interface thread's
// longest stall is measured per step and printed.
//
// With ORVANE_SCREENSHOTS set, every screen of the road is written into docs/ as road-NN-<screen>-
// <light|dark>.png (ORVANE_ROAD_APPEARANCE=dark for the dark ones); scripts/road-screenshots.sh runs
// this under Xvfb.
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "app/home/home_model.h"
#include "app/home/home_view.h"
#include "app/home/welcome_sheet.h"
#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/kit_settings.h"
#include "app/kit/pill_picker.h"
#include "app/kit/sheet_host.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/library/library_view.h"
#include "app/model/qt_main_executor.h"
#include "app/options/option_settings.h"
#include "app/options/start_sheet.h"
#include "app/platform/lightroom_host.h"
#include "app/profiles/new_profile_sheet.h"
#include "app/projects/new_project_sheet.h"
#include "app/projects/processing_view.h"
#include "app/projects/quick_edit_sheet.h"
#include "app/projects/reedit_page.h"
#include "app/road/stall_watch.h"
#include "app/shell/content_view.h"
#include "app/shell/main_window.h"
#include "app/shell/quit_controller.h"
#include "app/testing/no_keep_awake.h"
#include "app/testing/screen_walk.h"
#include "app/testing/scripted_dialogs.h"
#include "app/testing/sheet_testing.h"
#include "core/catalog/before_settings.h"
#include "core/catalog/catalog.h"
#include "core/catalog/sqlite.h"
#include "core/store/store.h"
#include "testing/catalog_builder.h"
#include "testing/exiftool.h"
#include "testing/photographer.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

using namespace orvane;
using Sheet = shell::ContentView::Sheet;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// How long a step may take on a loaded machine before the road fails (ORVANE_ROAD_PATIENCE, in ms, to
// see a broken step fail sooner).
const int patience = qEnvironmentVariableIntValue("ORVANE_ROAD_PATIENCE") > 0
                         ? qEnvironmentVariableIntValue("ORVANE_ROAD_PATIENCE")
                         : 240'000;

// One photo's rows in a catalog: its settings text, its before-settings text (none when absent), its
// develop-history steps and the oldest step's text as Lightroom decodes it.
struct CatalogRow {
    std::string settings;
    std::optional<std::string> before;
    int historySteps = 0;
    std::optional<std::string> oldestStep;
    std::optional<double> exposure() const { return orvane::testing::settingValue(settings, "Exposure2012"); }
};

std::map<std::string, CatalogRow> catalogRows(const fs::path& catalog) {
    const auto db = Sqlite::Connection::open(catalog.string(), SQLITE_OPEN_READONLY);
    auto q = db.prepare(
        "select f.baseName, s.text, b.beforeText, i.id_local from Adobe_imageDevelopSettings s "
        "join Adobe_images i on i.id_local = s.image join AgLibraryFile f on f.id_local = i.rootFile "
        "left join Adobe_imageDevelopBeforeSettings b on b.developSettings = s.id_local");
    std::map<std::string, CatalogRow> rows;
    std::map<std::int64_t, std::string> bases;
    while (q.step() == Sqlite::Step::row) {
        CatalogRow row;
        row.settings = std::string(q.text(1).value_or(""));
        if (!q.isNull(2)) row.before = std::string(*q.text(2));
        rows[std::string(*q.text(0))] = row;
        bases[q.int64(3)] = std::string(*q.text(0));
    }
    auto h = db.prepare("select image, text from Adobe_libraryImageDevelopHistoryStep order by dateCreated, id_local");
    while (h.step() == Sqlite::Step::row) {
        const auto base = bases.find(h.int64(0));
        if (base == bases.end()) continue;
        CatalogRow& row = rows[base->second];
        if (row.historySteps++ == 0 && h.blob(1)) row.oldestStep = CatalogWriter::inflateHistory(*h.blob(1));
    }
    return rows;
}

// Exposure2012 as exiftool reports it: a number, or a signed text ("+0.30").
std::optional<double> exiftoolExposure(const nlohmann::json& record) {
    if (!record.is_object() || !record.contains("Exposure2012")) return std::nullopt;
    const nlohmann::json& value = record["Exposure2012"];
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return orvane::testing::settingValue("x = " + value.get<std::string>(), "x");
    return std::nullopt;
}

std::string singleText(const fs::path& catalog, const char* sql) {
    const auto db = Sqlite::Connection::open(catalog.string(), SQLITE_OPEN_READONLY);
    auto q = db.prepare(sql);
    return q.step() == Sqlite::Step::row ? std::string(q.text(0).value_or("")) : std::string();
}

struct Road : ::testing::Test {
    orvane::testing::TempDir home;
    std::optional<orvane::testing::ScopedEnv> homeEnv, dataHome;
    std::vector<orvane::testing::GeneratedEvent> events;
    fs::path lightroom;
    std::shared_ptr<Defaults> defaults = std::make_shared<FileDefaults>();
    std::unique_ptr<model::AppModel> app;
    std::unique_ptr<model::Router> router;
    std::unique_ptr<shell::QuitController> quit;
    std::unique_ptr<shell::MainWindow> window;
    orvane::testing::ScriptedDialogs dialogs;
    road::StallWatch watch;
    bool dark = qgetenv("ORVANE_ROAD_APPEARANCE") == "dark";
    int shots = 0;

    void SetUp() override {
        orvane::testing::freshDataDir();
        homeEnv.emplace("HOME", home.path().string());
        dataHome.emplace("XDG_DATA_HOME", (home / ".local" / "share").string());
        // Four events: two teach the profile, the third is edited in its catalog, the fourth as a folder.
        orvane::testing::Photographer photographer = orvane::testing::Photographer::standard();
        photographer.events.resize(4);
        photographer.photosPerEvent = 12;
        events = orvane::testing::generatePhotographer(home / "Fotografii", photographer);
        fs::remove_all(Store::catalogs());  // the helper imported them; the user does it below

        lightroom = home / "Lightroom" / "Lightroom";
        fs::create_directories(lightroom.parent_path());
        fs::copy_file(FAKE_LIGHTROOM_EXE, lightroom);

        setUserDefaults(defaults);
        kit::KitSettings::instance().rebind(defaults);
        kit::Appearance::instance().setOverride(dark);
        defaults->set("lightroomPath", Json(lightroom.string()));
        defaults->set("workers", 2);  // the machine is shared with other tests
        app = std::make_unique<model::AppModel>(std::make_shared<model::QtMainExecutor>(), defaults,
                                                std::make_unique<orvane::testing::NoKeepAwake>());
        // Generated scenes hold no faces: the profile's training skips looking for them.
        auto learning = model::AppModel::LearningServices::standard(defaults);
        learning.build = [](const Profile& p, const std::vector<TrainingCatalog>& catalogs, int workers,
                            const ProfileBuilder::CancelToken* cancel, const ProfileBuilder::BuildProgress& progress) {
            return ProfileBuilder::build(p, catalogs, workers, cancel, progress, orvane::testing::facelessReaders());
        };
        app->setLearningServices(std::move(learning));
        router = std::make_unique<model::Router>(defaults);
        quit = std::make_unique<shell::QuitController>([] {});
        // A first start of the program: the welcome has not been offered in this process yet.
        home::HomeModel::setWelcomeOfferedForTesting(false);
        window = std::make_unique<shell::MainWindow>(*app, *router, *quit, [] { return true; });
        model::AppModel::DeliveryServices delivery;
        delivery.confirm = shell::deliveryQuestions(window.get());
        app->setDeliveryServices(std::move(delivery));
        if (qEnvironmentVariableIsSet("ORVANE_SCREENSHOTS")) {
            kit::installUiFont();
            kit::installApplicationStyle();
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kit::Appearance::instance().setOverride(std::nullopt);
        home::HomeModel::setWelcomeOfferedForTesting(true);
    }

    shell::ContentView* content() const { return window->content(); }
    QWidget* page() const { return content()->page(); }
    QWidget* sheet(Sheet s) const { return content()->sheet(s); }
    template <class W>
    W* pageOf() const {
        return orvane::testing::pageOf<W>(content());
    }

    // A step of the road: its name labels the stalls measured while it runs.
    void step(const char* name) { watch.setStep(QString::fromUtf8(name)); }
    bool waitFor(const std::function<bool()>& done, int ms = patience) { return QTest::qWaitFor(done, ms); }

    // The window as it is now, into docs/ when screenshots are asked for. The watch does not time it.
    void shot(const char* screen) {
        if (!qEnvironmentVariableIsSet("ORVANE_SCREENSHOTS")) return;
        watch.stop();
        QTest::qWait(300);  // the sheets' entrances and the pages' first draws
        const QString name = QString("road-%1-%2-%3.png").arg(++shots, 2, 10, QChar('0')).arg(screen, dark ? "dark" : "light");
        window->grab().save(QDir(ORVANE_SOURCE_DIR "/docs").filePath(name));
        watch.resume();
    }

    // The test's own reading of files (catalogs, sidecars through exiftool) is not the window's stall.
    template <class F>
    auto unwatched(F&& read) {
        watch.stop();
        auto result = read();
        watch.resume();
        return result;
    }

    static void click(QWidget* w, const char* what) {
        ASSERT_NE(w, nullptr) << "the window shows no " << what;
        ASSERT_TRUE(w->isEnabled()) << what << " is shown but disabled";
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        // A user's next action comes after the window has handled this one (and the watch has ticked).
        QCoreApplication::processEvents();
    }
    static void clickPill(kit::PillPicker* picker, int index, const char* what) {
        ASSERT_NE(picker, nullptr) << "the window shows no " << what;
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->pillRect(index).center().toPoint());
        QCoreApplication::processEvents();
    }
    template <class W = QWidget>
    static W* shown(const QWidget* root, const char* name) {
        return orvane::testing::shownChild<W>(root, name);
    }
    static kit::KitButton* buttonTitled(const QWidget* root, const char* title) {
        if (!root) return nullptr;
        for (auto* b : root->findChildren<kit::KitButton*>())
            if (b->isVisibleTo(root) && b->text() == QString::fromUtf8(title)) return b;
        return nullptr;
    }
    // The shown row of a list whose "path" property is that path.
    template <class W = QWidget>
    static W* rowFor(const QWidget* root, const char* name, const fs::path& path) {
        if (!root) return nullptr;
        for (W* r : root->findChildren<W*>(name))
            if (r->isVisibleTo(root) && r->property("path").toString() == QString::fromStdString(path.string())) return r;
        return nullptr;
    }
    projects::ProcessingView* processing() const { return pageOf<projects::ProcessingView>(); }
    std::string asked() const {
        std::string out;
        for (const auto& a : dialogs.asked) out += " [" + a.message.toStdString() + "]";
        return out.empty() ? " nothing" : out;
    }
    std::string error() const { return app->error().value_or("none"); }

    // The new-project sheet, open on a dropped item: its counts come, the built profile is chosen, and
    // "Creează" makes the project and opens its page.
    void createProject(const char* screen) {
        QWidget* s = nullptr;
        ASSERT_TRUE(waitFor([&] { return (s = sheet(Sheet::newProject)) != nullptr; })) << "the drop opens no new-project sheet";
        auto* newProject = qobject_cast<projects::NewProjectSheet*>(s);
        ASSERT_NE(newProject, nullptr);
        ASSERT_TRUE(waitFor([&] { return newProject->model().counts().has_value() || newProject->model().canCreate(); }))
            << "the new-project sheet never counts the dropped photos";
        ASSERT_TRUE(newProject->model().profileID().has_value()) << "the profile just built is chosen";
        shot(screen);
        const std::size_t before = app->projects().size();
        click(shown(s, "create"), "\"Creează\" on the new-project sheet");
        ASSERT_TRUE(waitFor([&] { return app->projects().size() == before + 1 && processing() != nullptr; }))
            << "\"Creează\" makes no project or opens no project page; error: " << error();
    }

    // "Pornește editarea" on the project's page, with the recommended level of the start sheet, and the
    // run to its end.
    std::shared_ptr<Job> runProject(const char* screen) {
        projects::ProcessingView* view = processing();
        EXPECT_NE(view, nullptr) << "no project page";
        if (!view) return nullptr;
        std::shared_ptr<Job> job = view->model().job();
        click(view->control("start"), "\"Pornește editarea\" on the project page");
        QWidget* start = nullptr;
        EXPECT_TRUE(waitFor([&] { return (start = view->sheet(projects::ProcessingModel::Sheet::start)) != nullptr; }))
            << "the project page opens no start sheet";
        if (!start) return nullptr;
        shot(screen);
        click(buttonTitled(start, "Pornește editarea"), "\"Pornește editarea\" on the start sheet");
        return finish(job);
    }
    // The project's run, to its end.
    std::shared_ptr<Job> finish(const std::shared_ptr<Job>& job) {
        EXPECT_TRUE(waitFor([&] { return job->state() == Job::State::finished && !job->isSaving(); }))
            << "the editing never finishes; it is " << toText(job->state()) << ", error: " << error();
        EXPECT_EQ(job->project().done(), job->project().photos.size());
        return job;
    }
    // "Export în Lightroom" and the delivery to its summary.
    void exportProject(const std::shared_ptr<Job>& job) {
        projects::ProcessingView* view = processing();
        ASSERT_NE(view, nullptr) << "no project page";
        ASSERT_TRUE(waitFor([&] { return view->control("export") && view->control("export")->isEnabled(); }))
            << "the finished project page offers no \"Export în Lightroom\"";
        click(view->control("export"), "\"Export în Lightroom\"");
        ASSERT_TRUE(waitFor([&] { return job->project().exportedAt.has_value() && !view->exportMessageText().isEmpty(); }))
            << "the export never ends in its summary; error: " << error() << "; asked:" << asked();
        ASSERT_FALSE(app->error()) << *app->error();
    }
    // "Ajustează și reeditează" under the export's summary, three brightness steps up (+0.3 EV) and the
    // apply; a delivered catalog project ends back on its page, a folder's on its result, left by "Gata".
    void reeditBrighter(const std::shared_ptr<Job>& job, const char* screen, const char* appliedScreen) {
        const Uuid id = job->project().id;
        projects::ProcessingView* view = processing();
        ASSERT_NE(view, nullptr) << "no project page";
        click(view->control("resultReedit"), "\"Ajustează și reeditează\" under the export's summary");
        projects::ReeditPage* reedit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (reedit = pageOf<projects::ReeditPage>()) != nullptr; }))
            << "\"Ajustează și reeditează\" opens no re-edit page";
        for (int i = 0; i < 3; ++i) click(reedit->control("brighter"), "the brightness step up");
        EXPECT_TRUE(waitFor([&] { return reedit->brightnessLabel() == "+3"; }))
            << "three steps up read " << reedit->brightnessLabel().toStdString();
        shot(screen);
        const std::size_t versions = job->project().history ? job->project().history->size() : 0;
        click(reedit->control("apply"), "the re-edit's apply");
        ASSERT_TRUE(waitFor([&] {
            if (router->route() == model::Route::project(id)) return true;
            auto* page = pageOf<projects::ReeditPage>();
            return page && page->model().result() && page->control("done");
        })) << "the apply never ends; error: " << error() << "; asked:" << asked();
        ASSERT_FALSE(app->error()) << *app->error();
        if (auto* page = pageOf<projects::ReeditPage>()) {
            shot(appliedScreen);
            click(page->control("done"), "\"Gata\" on the re-edit's result");
        }
        ASSERT_TRUE(waitFor([&] { return router->route() == model::Route::project(id) && processing(); }))
            << "the re-edit does not end on the project's page";
        ASSERT_TRUE(waitFor([&] { return !job->extraStatus(); })) << "the project stays busy after the apply";
        EXPECT_DOUBLE_EQ(job->project().globalExposure.value_or(0), 0.3);
        ASSERT_TRUE(job->project().history);
        EXPECT_EQ(job->project().history->size(), versions + 1) << "the apply records a version";
    }
};

TEST_F(Road, fromTwoCatalogsToEditedPhotosInLightroomAndInSidecars) {
    watch.start();

    // 1. The first start: the home screen, and over it the welcome sheet, passed by "Am înțeles".
    step("bun venit");
    ASSERT_TRUE(waitFor([&] { return pageOf<home::HomeView>() != nullptr; })) << "the first start shows no home screen";
    QPointer<QWidget> welcome;
    ASSERT_TRUE(waitFor([&] { return (welcome = sheet(Sheet::welcome)) != nullptr; }))
        << "the first start shows no welcome sheet";
    ASSERT_NE(qobject_cast<home::WelcomeSheet*>(welcome.data()), nullptr);
    shot("welcome");
    click(shown(welcome, "understood"), "\"Am înțeles\" on the welcome sheet");
    ASSERT_TRUE(waitFor([&] { return !sheet(Sheet::welcome); })) << "\"Am înțeles\" leaves the welcome sheet open";
    home::HomeView* homeView = pageOf<home::HomeView>();
    ASSERT_NE(homeView, nullptr) << "the welcome sheet leaves no home screen behind";
    shot("home");

    // 2. Without a profile the home screen's button asks for one: a professional profile, named.
    step("profil nou");
    click(homeView->startButton(), "the home screen's start button");
    QPointer<QWidget> newProfile;  // each opening is a new sheet
    ASSERT_TRUE(waitFor([&] { return (newProfile = sheet(Sheet::newProfile)) != nullptr; }))
        << "the home screen's start button opens no new-profile sheet";
    shot("new-profile-choose");
    click(shown(newProfile, "proCard"), "the professional profile's card");
    auto* name = shown<QLineEdit>(newProfile, "name");
    ASSERT_NE(name, nullptr) << "the professional step shows no name field";
    name->selectAll();
    QTest::keyClicks(name, QString::fromUtf8("Stilul Anei"));
    ASSERT_TRUE(waitFor([&] {
        auto* next = shown<QAbstractButton>(newProfile, "continue");
        return next && next->isEnabled();
    })) << "a named professional profile cannot go on to its catalogs";
    shot("new-profile-pro");
    click(shown(newProfile, "continue"), "\"Continuă\" on the new-profile sheet");

    // 3. The library opens its import sheet: the catalog search finds the four catalogs in the home
    // folder; the first two are imported.
    step("import");
    library::LibraryView* library = nullptr;
    ASSERT_TRUE(waitFor([&] { return (library = pageOf<library::LibraryView>()) && library->importSheet(); }))
        << "going on to the catalogs opens no import sheet in the library";
    EXPECT_EQ(router->route(), model::Route::library());
    QPointer<library::ImportCatalogsSheet> import = library->importSheet();
    ASSERT_TRUE(waitFor([&] { return import && !import->model().scanning() && import->model().pendingCount() == 0; }))
        << "the catalog search never ends";
    for (int i = 0; i < 2; ++i) click(rowFor(import, "catalogRow", events[i].userCatalog), "a found catalog's row");
    shot("library-import");
    click(shown(import, "import"), "\"Importă\" on the import sheet");
    ASSERT_TRUE(waitFor([&] { return !app->catalogImport() && app->catalogs().size() == 2; }))
        << "the two catalogs are never imported; error: " << error();
    ASSERT_FALSE(app->error()) << *app->error();
    EXPECT_FALSE(import) << "the sheet closes once the catalogs are in";

    // 4. The new-profile sheet comes back on its professional step, with the name and the catalogs;
    // Return makes the profile, whose training starts.
    step("profil profesional");
    ASSERT_TRUE(waitFor([&] { return (newProfile = sheet(Sheet::newProfile)) != nullptr; }))
        << "the new-profile sheet does not come back after the import";
    ASSERT_TRUE(waitFor([&] {
        auto* create = shown<QAbstractButton>(newProfile, "createPro");
        return create && create->isEnabled();
    })) << [&] {
        auto& m = qobject_cast<profiles::NewProfileSheet*>(newProfile.data())->model();
        return "the profile cannot be made: name '" + m.name().toStdString() + "' valid " +
               std::to_string(m.nameIsValid()) + ", style " + std::to_string(m.hasStyleSource()) + ", photos " +
               std::to_string(m.chosenPhotoCount()) + ", other training " + std::to_string(m.otherTrainingRuns()) +
               ", pending '" + router->pendingProfileName() + "' mode " + std::to_string(int(m.mode()));
    }();
    name = shown<QLineEdit>(newProfile, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString::fromUtf8("Stilul Anei"));
    shot("new-profile-catalogs");
    QTest::keyClick(name, Qt::Key_Return);  // the step's default action
    ASSERT_TRUE(waitFor([&] { return !sheet(Sheet::newProfile); })) << [&] {
        auto* sheet = qobject_cast<profiles::NewProfileSheet*>(newProfile.data());
        if (!sheet) return std::string("another sheet opened after this one closed");
        auto& m = sheet->model();
        return "Return makes no profile: creating " + std::to_string(m.creating()) + ", can " +
               std::to_string(m.canCreatePro()) + ", name '" + m.name().toStdString() + "', error " + error() +
               ", asked" + asked();
    }();
    ASSERT_EQ(app->profiles().size(), 1u);
    const Profile made = app->profiles().front();
    EXPECT_EQ(made.name, "Stilul Anei");
    EXPECT_EQ(made.catalogIDs.size(), 2u);
    EXPECT_EQ(router->route(), model::Route::profile(made.id));
    shot("profile-training");

    // 5. The training ends in the profile-ready sheet; "start editing" opens the quick edit.
    step("antrenare");
    ASSERT_TRUE(waitFor([&] { return sheet(Sheet::profileReady) != nullptr; }))
        << "the training never ends in the profile-ready sheet; error: " << error();
    ASSERT_FALSE(app->error()) << *app->error();
    EXPECT_TRUE(app->profiles().front().isBuilt());
    EXPECT_EQ(app->profiles().front().samples, 24);
    shot("profile-ready");
    click(shown(sheet(Sheet::profileReady), "startEditing"), "\"start editing\" on the profile-ready sheet");

    // 6. The quick edit: the third event's catalog, its one folder, every photo, the profile just
    // built at the recommended level, and the start; the project's page shows the run to its end.
    step("editare rapidă");
    QPointer<projects::QuickEditSheet> quick;
    ASSERT_TRUE(waitFor([&] { return (quick = qobject_cast<projects::QuickEditSheet*>(sheet(Sheet::quickEdit))); }))
        << "\"start editing\" opens no quick-edit sheet";
    const fs::path catalog = events[2].userCatalog;
    const auto catalogBefore = unwatched([&] { return catalogRows(catalog); });
    ASSERT_EQ(catalogBefore.size(), 12u);
    ASSERT_TRUE(waitFor([&] { return quick && rowFor(quick, "catalogRow", catalog); }))
        << "the quick edit never lists the third catalog";
    shot("quick-edit-catalogs");
    click(rowFor(quick, "catalogRow", catalog), "the third catalog's row in the quick edit");
    ASSERT_TRUE(waitFor([&] { return quick && quick->model().folderState() == projects::QuickEditModel::FolderState::loaded; }))
        << "the quick edit never reads the catalog's folders";
    // The photographer developed every photo of the catalog already: the road edits them all again.
    if (quick->model().onlyUnedited()) clickPill(quick->uneditedPicker(), 0, "the \"Toate\" pill");
    ASSERT_EQ(quick->model().selectedPhotoCount(), 12) << "the catalog's one folder is ticked, with every photo";
    ASSERT_EQ(quick->model().profileID(), made.id) << "the profile just built is chosen";
    ASSERT_NE(quick->levelPicker(), nullptr);
    EXPECT_EQ(quick->levelPicker()->selection().toInt(), int(options::Level::recommended));
    shot("quick-edit-start");
    click(quick->startButton(), "\"Pornește editarea\" on the quick edit");
    ASSERT_TRUE(waitFor([&] { return !quick && processing() && processing()->model().job()->project().catalogPath; }))
        << "the quick edit's start opens no project page; error: " << error();
    step("procesare din catalog");
    const std::shared_ptr<Job> catalogJob = finish(processing()->model().job());
    ASSERT_TRUE(catalogJob);
    EXPECT_EQ(catalogJob->project().catalogPath, catalog.string());
    EXPECT_EQ(catalogJob->project().profileID, made.id);
    shot("processing-finished");

    // 7. Lightroom holds the catalog; "Export în Lightroom" asks to quit it, writes, and opens it again.
    step("Lightroom pornit pe catalog");  // the test's own start of the stand-in, as the user starts it
    auto host = platform::makeLinuxLightroomHost(defaults);
    unwatched([&] {
        host->open(catalog);
        return true;
    });
    ASSERT_TRUE(waitFor([&] { return host->lockHolder(catalog).has_value(); }, 20'000));
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton + 1};  // "Închide Lightroom"
    step("export în catalog");
    exportProject(catalogJob);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.front().message, QString::fromUtf8("Închid Lightroom?"));
    shot("exported-to-catalog");
    step("Lightroom redeschis");
    ASSERT_TRUE(waitFor([&] { return host->lockHolder(catalog).has_value(); }, 20'000)) << "Lightroom opens again";
    const auto catalogExported = unwatched([&] { return catalogRows(catalog); });
    // The photos the delivery marks for review: corrected by a stop or more. A later delivery adds its own.
    std::set<std::string> toReview;
    auto markBigCorrections = [&] {
        for (const PhotoItem& photo : catalogJob->project().photos)
            if (std::abs(catalogJob->project().exposure(photo).value_or(0)) >= 1.0) toReview.insert(photo.path);
    };
    markBigCorrections();

    // 8. Re-edit: three steps brighter and the apply, which delivers to the catalog again.
    step("reeditare în catalog");
    dialogs.asked.clear();
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton + 1};
    reeditBrighter(catalogJob, "reedit-catalog", "reedit-catalog-applied");
    markBigCorrections();
    EXPECT_TRUE(waitFor([&] { return host->lockHolder(catalog).has_value(); }, 20'000)) << "Lightroom opens again";
    shot("reedited-catalog");

    // 9. The fourth event's folder of raws, dropped on the window, becomes a project delivered as
    // sidecars, then re-edited the same way.
    step("proiect din dosar");
    const fs::path folder = events[3].raws.front().parent_path();
    ASSERT_TRUE(orvane::testing::dropFiles(content(), {QString::fromStdString(folder.string())}));
    createProject("new-project-folder");
    step("procesare din dosar");
    const std::shared_ptr<Job> folderJob = runProject("start-sheet-folder");
    ASSERT_TRUE(folderJob);
    EXPECT_FALSE(folderJob->project().catalogPath);
    step("export ca fișiere XMP");
    exportProject(folderJob);
    shot("exported-as-sidecars");
    const auto exiftool = orvane::testing::exiftoolPath();
    const auto sidecarExported = unwatched([&] {
        std::map<std::string, double> exposures;
        for (const PhotoItem& photo : folderJob->project().photos)
            if (exiftool)
                if (auto e = exiftoolExposure(orvane::testing::exiftool(*exiftool, fs::path(photo.path).replace_extension(".xmp"))))
                    exposures[photo.path] = *e;
        return exposures;
    });
    step("reeditare în fișiere XMP");
    dialogs.asked.clear();
    reeditBrighter(folderJob, "reedit-folder", "reedit-folder-applied");

    watch.stop();
    std::printf("[ road ] longest interface stall: %lld ms (during \"%s\"), %lld ticks\n",
                static_cast<long long>(watch.longest().count()), qPrintable(watch.longestStep()),
                static_cast<long long>(watch.ticks()));
    for (const auto& [name, longest] : watch.steps())
        std::printf("[ road ]   %-32s %4lld ms\n", qPrintable(name), static_cast<long long>(longest.count()));
    std::fflush(stdout);

    // The stand-in Lightroom goes away before the catalog is read.
    bool quitLightroom = false;
    platform::quitLightroom(
        std::shared_ptr<platform::LightroomHost>(std::move(host)),
        [](std::chrono::nanoseconds, std::function<void()> resume) {
            std::this_thread::sleep_for(20ms);
            resume();
        },
        [&](bool ok) { quitLightroom = ok; });
    EXPECT_TRUE(quitLightroom);

    // The catalog: whole; every photo's settings ours and, after the re-edit, 0.3 EV brighter than the
    // delivery left them; its history as Lightroom kept it, the before-settings being the oldest step's
    // settings; and the photos corrected by a stop or more under the review keyword.
    EXPECT_EQ(singleText(catalog, "pragma integrity_check"), "ok");
    const auto catalogAfter = catalogRows(catalog);
    ASSERT_EQ(catalogAfter.size(), catalogBefore.size());
    ASSERT_EQ(catalogExported.size(), catalogBefore.size());
    for (const PhotoItem& photo : catalogJob->project().photos) {
        const std::string base = fs::path(photo.path).stem().string();
        SCOPED_TRACE(base);
        ASSERT_TRUE(catalogAfter.count(base));
        const CatalogRow &was = catalogBefore.at(base), &exported = catalogExported.at(base), &row = catalogAfter.at(base);
        EXPECT_NE(exported.settings, was.settings);
        ASSERT_TRUE(exported.exposure()) << "the delivery writes an exposure";
        ASSERT_TRUE(row.exposure());
        EXPECT_NEAR(*row.exposure(), *exported.exposure() + 0.3, 1e-6) << "the re-edit's +0.3 EV";
        EXPECT_GE(was.historySteps, 1);
        EXPECT_EQ(row.historySteps, was.historySteps) << "the history steps are Lightroom's, kept as they were";
        ASSERT_TRUE(row.oldestStep) << "the oldest history step still decodes";
        EXPECT_EQ(row.before, row.oldestStep) << "the before-settings hold the oldest history step's";
        EXPECT_EQ(row.before, was.settings) << "which is the import's";
    }
    const std::string flagged = singleText(
        catalog,
        "select count(*) from AgLibraryKeywordImage ki join AgLibraryKeyword k on k.id_local = ki.tag "
        "where k.name = 'Vendrel: de verificat'");
    EXPECT_EQ(flagged, std::to_string(toReview.size()));

    // The sidecars, as an independent reader sees them: written, and 0.3 EV brighter after the re-edit.
    if (!exiftool) GTEST_SKIP() << "exiftool is not installed; the catalog road passed";
    ASSERT_EQ(sidecarExported.size(), folderJob->project().photos.size()) << "exiftool reads every exported sidecar";
    for (const PhotoItem& photo : folderJob->project().photos) {
        const fs::path sidecar = fs::path(photo.path).replace_extension(".xmp");
        SCOPED_TRACE(sidecar.string());
        ASSERT_TRUE(fs::exists(sidecar));
        const auto exposure = exiftoolExposure(orvane::testing::exiftool(*exiftool, sidecar));
        ASSERT_TRUE(exposure);
        EXPECT_NEAR(*exposure, sidecarExported.at(photo.path) + 0.3, 1e-6) << "the re-edit's +0.3 EV";
    }
}

}  // namespace
