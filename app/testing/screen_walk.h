#pragma once
// Test support: the real main window in a world with something on every screen, and a walk that opens
// every page and every sheet of it in turn, as the rail, the pages and their buttons open them, and
// hands each to the caller while it shows, laid out. The layout test checks each screen with it; a
// screenshot sweep can take each one.
//
// The world: a home folder with a photographer's five catalogs and their raws (the catalog searches
// find them), those catalogs imported, a built profile, a project ready to start and a finished one
// with large corrections. Everything lives in temporary folders; the window is not shown until the
// caller shows it.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/home/home_model.h"
#include "app/kit/kit_settings.h"
#include "app/kit/sheet_host.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/library/library_view.h"
#include "app/model/app_model.h"
#include "app/model/qt_main_executor.h"
#include "app/model/router.h"
#include "app/profiles/new_profile_sheet.h"
#include "app/projects/new_project_sheet.h"
#include "app/projects/processing_view.h"
#include "app/projects/quick_edit_sheet.h"
#include "app/shell/content_view.h"
#include "app/shell/main_window.h"
#include "app/shell/quit_controller.h"
#include "app/testing/no_keep_awake.h"
#include "app/testing/scripted_dialogs.h"
#include "core/store/store.h"
#include "testing/model_fixtures.h"
#include "testing/photographer.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

namespace orvane::testing {

// The page `content` shows as a `W`, or the `W` inside it (a project page's processing screen); null when
// the page is something else.
template <class W>
W* pageOf(const shell::ContentView* content) {
    QWidget* p = content->page();
    if (!p) return nullptr;
    if (auto* w = qobject_cast<W*>(p)) return w;
    return p->findChild<W*>();
}

struct ScreenWorld {
    TempDir home;
    std::optional<ScopedEnv> homeEnv, dataHome;
    std::shared_ptr<Defaults> defaults = std::make_shared<FileDefaults>();
    std::unique_ptr<model::AppModel> app;
    std::unique_ptr<model::Router> router;
    std::unique_ptr<shell::QuitController> quit;
    std::unique_ptr<shell::MainWindow> window;
    ScriptedDialogs dialogs;
    std::vector<GeneratedEvent> events;
    Profile profile;
    Project ready, finished;

    // `quitEnd` is what the quit does once everything is saved (the application ends its event loop).
    explicit ScreenWorld(std::function<void()> quitEnd = [] {}) {
        freshDataDir();
        homeEnv.emplace("HOME", home.path().string());
        dataHome.emplace("XDG_DATA_HOME", (home / ".local" / "share").string());
        Photographer photographer = Photographer::standard();
        photographer.events.resize(5);
        photographer.photosPerEvent = 3;
        events = generatePhotographer(home / "Fotografii", photographer);

        profile = builtProfile("Stilul Anei");
        // Six projects fill the rail's recent list.
        for (const char* name : {"Portrete de familie în parc", "Aniversare 50 de ani", "Cununie civilă Ioana și Radu",
                                 "Sesiune de logodnă la malul mării"})
            projectOf(events[2], name, true);
        ready = projectOf(events[3], "Botez la lumânări", false);
        finished = projectOf(events[4], "Nuntă la conac, Sinaia", true);

        setUserDefaults(defaults);
        kit::KitSettings::instance().rebind(defaults);
        app = std::make_unique<model::AppModel>(std::make_shared<model::QtMainExecutor>(), defaults,
                                                std::make_unique<NoKeepAwake>());
        router = std::make_unique<model::Router>(defaults);
        quit = std::make_unique<shell::QuitController>(std::move(quitEnd));
        home::HomeModel::setWelcomeOfferedForTesting(true);
        window = std::make_unique<shell::MainWindow>(*app, *router, *quit, [] { return true; });
    }
    ~ScreenWorld() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    shell::ContentView* content() const { return window->content(); }
    QWidget* page() const { return content()->page(); }
    template <class W>
    W* pageOf() const {
        return orvane::testing::pageOf<W>(content());
    }

private:
    // A project of an event's raws with the built profile; done (the first photos corrected by two stops,
    // so the project has large corrections to show) or still to start.
    Project projectOf(const GeneratedEvent& event, const std::string& name, bool done) const {
        Project p;
        p.id = Uuid::random();
        p.name = name;
        p.folder = event.raws.front().parent_path().string();
        p.profileID = profile.id;
        for (std::size_t i = 0; i < event.raws.size(); ++i) {
            PhotoItem item(event.raws[i].string());
            if (done) {
                item.status = PhotoItem::Status::done;
                item.exposure = i == 0 ? 2.0 : 0.4;
                item.temperature = 5400;
            }
            p.photos.push_back(item);
        }
        p.save();
        return p;
    }
};

// One screen as the walk shows it: its name ("page: settings", "sheet: new project, catalogs") and the
// widget that shows it: for a page the window's content (the rail beside the page), else the sheet.
struct ShownScreen {
    std::string name;
    QWidget* widget = nullptr;
    bool sheet = false;
};

namespace walk_detail {

// Lets the window settle: posted work, deferred deletions and layouts done, and what a screen waits for.
inline bool settle(const std::function<bool()>& ready = {}) {
    const bool ok = !ready || QTest::qWaitFor(ready, 20'000);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return ok;
}

}  // namespace walk_detail

// Opens every page and every sheet of the world's window in turn and calls `visit` while each shows;
// each sheet is closed before the next screen. A screen that never gets ready fails the calling test
// (by name) and is still visited as it is.
inline void walkEveryScreen(ScreenWorld& w, const std::function<void(const ShownScreen&)>& visit) {
    using walk_detail::settle;
    using model::Route;
    using Sheet = shell::ContentView::Sheet;
    using ProcessingSheet = projects::ProcessingModel::Sheet;
    // A page is seen with the rail beside it.
    auto page = [&](const char* name, const Route& route, const std::function<bool()>& ready = {}) {
        w.router->setRoute(route);
        EXPECT_TRUE(settle(ready)) << name << " never gets ready";
        visit({name, w.content(), false});
    };
    auto sheet = [&](const char* name, QWidget* shown, const std::function<bool()>& ready = {}) {
        EXPECT_NE(shown, nullptr) << name << " does not open";
        if (!shown) return;
        EXPECT_TRUE(settle(ready)) << name << " never gets ready";
        visit({name, shown, true});
    };
    auto contentSheet = [&](const char* name, Sheet which, const std::function<bool()>& ready = {}) {
        settle();
        sheet(name, w.content()->sheet(which), ready);
    };
    auto closeContentSheet = [&](Sheet which) {
        w.content()->closeSheet(which);
        settle();
    };

    // The pages, while another profile trains: the rail shows its card under the recent projects.
    model::ProfileBuildStatus build;
    build.profileID = Uuid::random();
    build.name = "Nunți de vară 2026";
    build.phase = ProfileBuilder::Phase::evaluation(2, 5);
    build.started = w.app->mainExecutor().now() - std::chrono::seconds(96);
    w.app->setProfileBuild(build);
    page("page: home", Route::home());
    page("page: settings", Route::settings());
    page("page: projects", Route::projects());
    page("page: profiles", Route::profiles());
    page("page: library", Route::library(), [&] { return w.pageOf<library::LibraryView>() != nullptr; });
    page("page: profile", Route::profile(w.profile.id));
    page("page: project, finished", Route::project(w.finished.id),
         [&] { return w.pageOf<projects::ProcessingView>() != nullptr; });
    page("page: re-edit", Route::reedit(w.finished.id));
    page("page: project, ready", Route::project(w.ready.id),
         [&] { return w.pageOf<projects::ProcessingView>() != nullptr; });
    w.app->setProfileBuild(std::nullopt);

    // The sheets of the project pages.
    if (auto* view = w.pageOf<projects::ProcessingView>()) {
        view->model().setShowing(ProcessingSheet::start, true);
        sheet("sheet: start", view->sheet(ProcessingSheet::start));
        view->model().setShowing(ProcessingSheet::start, false);
        settle();
    }
    w.router->setRoute(Route::project(w.finished.id));
    settle([&] { return w.pageOf<projects::ProcessingView>() != nullptr; });
    if (auto* view = w.pageOf<projects::ProcessingView>()) {
        for (const auto& [name, which] : {std::pair{"sheet: large corrections", ProcessingSheet::big},
                                          std::pair{"sheet: learn from the project", ProcessingSheet::learn}}) {
            view->model().setShowing(which, true);
            sheet(name, view->sheet(which));
            view->model().setShowing(which, false);
            settle();
        }
    }

    // The library's import sheet, once its search has ended.
    w.router->setRoute(Route::library());
    settle([&] { return w.pageOf<library::LibraryView>() != nullptr; });
    if (auto* library = w.pageOf<library::LibraryView>()) {
        library->model().setShowImport(true);
        QPointer<library::ImportCatalogsSheet> import = library->importSheet();
        sheet("sheet: import catalogs", import, [&] { return import && !import->model().scanning(); });
        if (import) import->model().dismiss();
        settle();
    }

    // The sheets of the whole window, over the home page.
    w.router->setRoute(Route::home());
    settle();
    w.router->setShowWelcome(true);
    contentSheet("sheet: welcome", Sheet::welcome);
    closeContentSheet(Sheet::welcome);
    w.router->setShowGuide(true);
    contentSheet("sheet: guide", Sheet::guide);
    closeContentSheet(Sheet::guide);
    w.router->setShowFeedback(true);
    contentSheet("sheet: feedback", Sheet::feedback);
    closeContentSheet(Sheet::feedback);
    w.app->setProfileReady(w.profile);
    contentSheet("sheet: profile ready", Sheet::profileReady);
    closeContentSheet(Sheet::profileReady);

    w.router->setShowNewProfile(true);
    contentSheet("sheet: new profile, choose", Sheet::newProfile);
    if (auto* s = qobject_cast<profiles::NewProfileSheet*>(w.content()->sheet(Sheet::newProfile))) {
        s->model().choosePro();
        contentSheet("sheet: new profile, professional", Sheet::newProfile, [&] { return !s->model().scanning(); });
        s->model().goBack();
        s->model().chooseInstant();
        contentSheet("sheet: new profile, instant", Sheet::newProfile);
    }
    closeContentSheet(Sheet::newProfile);

    w.router->setShowNewProject(true);
    contentSheet("sheet: new project, folder", Sheet::newProject);
    closeContentSheet(Sheet::newProject);
    w.router->setDroppedItem(w.events[0].userCatalog);
    w.router->setShowNewProject(true);
    auto* newProject = qobject_cast<projects::NewProjectSheet*>(w.content()->sheet(Sheet::newProject));
    contentSheet("sheet: new project, catalog", Sheet::newProject,
                 [&] { return newProject && newProject->model().counts().has_value(); });
    if (newProject) {
        newProject->model().clearCatalog();
        contentSheet("sheet: new project, found catalogs", Sheet::newProject,
                     [&] { return !newProject->model().scanning() && !newProject->model().found().empty(); });
    }
    closeContentSheet(Sheet::newProject);

    w.router->setShowQuickEdit(true);
    auto* quick = qobject_cast<projects::QuickEditSheet*>(w.content()->sheet(Sheet::quickEdit));
    contentSheet("sheet: quick edit, catalogs", Sheet::quickEdit, [&] { return quick && !quick->model().scanning(); });
    if (quick && !quick->model().found().empty()) {
        quick->model().choose(quick->model().found().front());
        contentSheet("sheet: quick edit, folders", Sheet::quickEdit, [&] {
            return quick->model().folderState() != projects::QuickEditModel::FolderState::loading;
        });
        quick->model().setCustomize(true);
        contentSheet("sheet: quick edit, options", Sheet::quickEdit);
    }
    closeContentSheet(Sheet::quickEdit);
}

}  // namespace orvane::testing
