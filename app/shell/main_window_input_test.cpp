// The main window driven as a user drives it: clicks on what shows, keys to whatever holds the focus.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/home/home_view.h"
#include "app/kit/page_header.h"
#include "app/kit/sheet_host.h"
#include "app/kit/text.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/options/extra_options_panel.h"
#include "app/options/start_sheet.h"
#include "app/profiles/profile_detail_view.h"
#include "app/projects/processing_view.h"
#include "app/projects/project_page_header.h"
#include "app/rail/rail.h"
#include "app/shell/content_view.h"
#include "app/shell/main_window.h"
#include "app/shell/quit_controller.h"
#include "app/shell/shell_fixtures.h"
#include "core/store/store.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

using namespace orvane;
using namespace orvane::shell;
using model::Route;

namespace {

// The real main window over a fresh data folder, shown and active.
struct Window {
    orvane::testing::TempDir home;
    orvane::testing::ScopedEnv homeEnv{"HOME", home.path().string()};  // the catalog search looks here
    std::unique_ptr<shell::testing::App> app;
    QuitController quit{[] {}};
    // Declared last, so it is destroyed first, while the app's model and router it holds
    // references to still exist.
    std::unique_ptr<MainWindow> window;

    Window() {
        // Starts from a fresh data folder with no profiles, catalogs or projects, so each test
        // holds only what it builds itself.
        orvane::testing::freshDataDir();
        for (const auto& folder : {Store::profiles(), Store::catalogs(), Store::projects()})
            std::filesystem::remove_all(folder);
    }
    // Opens the window on what the data folder holds now.
    void open(const Route& route) {
        // The App is made only on open, so its model reads data the test saved after constructing
        // the Window, such as a project.
        app = std::make_unique<shell::testing::App>();
        app->router->setRoute(route);
        // canReopen always answers true, so closing the window hides it instead of quitting.
        window = std::make_unique<MainWindow>(*app->model, *app->router, quit, [] { return true; });
        window->showMainWindow();
        // Activates the window and waits for activation, so later key clicks are delivered to it.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window on the screen of a built profile named `name`.
    profiles::ProfileDetailPage* openProfile(const std::string& name, Profile& profile) {
        profile = orvane::testing::builtProfile(name);
        open(Route::profile(profile.id));
        return qobject_cast<profiles::ProfileDetailPage*>(content().page());
    }
    ContentView& content() const { return *window->content(); }
    QWidget* sheet() const { return content().sheets()->current(); }
    // A key as typed: to the widget that holds the focus, or the window when none does.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        // With nothing focused, the key goes to the window, whose keyPressEvent hands the default
        // key to the content.
        QTest::keyClick(focused ? focused : window.get(), key, modifiers);
        // Processes pending events, so whatever the key caused is in place before the test checks
        // it.
        QApplication::processEvents();
    }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
};

TEST(MainWindowInput, returnStartsFromTheHomePageReachedThroughTheRail) {
    Window w;
    w.open(Route::projects());
    auto* rail = qobject_cast<rail::Rail*>(w.content().rail());
    ASSERT_NE(rail, nullptr);
    w.click(rail->row(rail::NavItem::home));
    ASSERT_NE(qobject_cast<home::HomeView*>(w.content().page()), nullptr);
    EXPECT_FALSE(w.app->router->showNewProfile());

    // No widget holds the focus, so Return reaches the content's default key through the window.
    w.type(Qt::Key_Return);
    EXPECT_TRUE(w.app->router->showNewProfile()) << "no built profile: the start asks for one";
}

// Return inside the crop field must be consumed by the field: the number is stored, the sheet
// stays open and the job stays idle.
TEST(MainWindowInput, returnInACropSizeFieldKeepsTheNumberAndDoesNotStartTheBatch) {
    Window w;
    Profile profile = orvane::testing::builtProfile("Nunți");
    Project project = orvane::testing::projectWith(2, 0, 0, "Nuntă");
    project.profileID = profile.id;
    project.save();
    w.open(Route::project(project.id));
    // The options kept from the last edit: a crop of a custom ratio.
    w.app->defaults->set("rememberOptions", true);
    w.app->defaults->set("option.crop.mode", "custom");
    auto* page = qobject_cast<projects::ProjectPage*>(w.content().page());
    ASSERT_NE(page, nullptr);
    w.click(page->processing()->control("start"));
    auto* sheet = qobject_cast<options::StartSheet*>(w.sheet());
    ASSERT_NE(sheet, nullptr) << "the options come first";
    w.click(sheet->findChild<QAbstractButton*>("customize"));
    auto* crop = sheet->findChild<options::ExtraOptionsPanel*>()->crop();
    auto* field = crop->sideField(true);
    ASSERT_TRUE(field->isVisible());

    w.click(field);
    // Ctrl+A selects the field's existing text, so typing "4" replaces it instead of appending.
    w.type(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "4");
    w.type(Qt::Key_Return);
    EXPECT_EQ(w.app->defaults->numberValue("option.crop.w"), 4.0) << "the number is taken";
    EXPECT_EQ(w.sheet(), sheet) << "the sheet stays";
    EXPECT_EQ(w.app->model->jobs().at(project.id)->state(), Job::State::idle) << "nothing started";
}

TEST(MainWindowInput, theProfileScreenImportsCatalogsOverItselfAndTakesTheResultOnClose) {
    Window w;
    Profile profile;
    auto* page = w.openProfile("Stil", profile);
    ASSERT_NE(page, nullptr);
    w.click(page->findChild<QAbstractButton*>("importCatalogs"));
    auto* sheet = qobject_cast<library::ImportCatalogsSheet*>(w.sheet());
    ASSERT_NE(sheet, nullptr) << "the import opens over the profile screen";
    EXPECT_EQ(w.content().page(), page);
    EXPECT_EQ(w.app->router->route(), Route::profile(profile.id));
    EXPECT_EQ(w.app->defaults->textValue("library.profile"), profile.id.text()) << "the import adds to this profile";

    // What an import leaves behind: a catalog in the library, added to the profile.
    TrainingCatalog catalog;
    catalog.id = Uuid::random();
    catalog.name = "Nunta Ioanei";
    catalog.source = "/nicaieri/Nunta Ioanei.lrcat";
    catalog.usable = 120;
    catalog.photos = 120;
    Store::save(catalog, catalog.file());
    Profile added = profile;
    added.catalogIDs.push_back(catalog.id);
    added.save();
    // Reloads the model so it sees the catalog and profile written straight to the store.
    w.app->model->reload();

    w.click(sheet->closeButton()->button());
    // Runs pending deferred deletions, so a sheet closed through deleteLater is gone before
    // current() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.sheet(), nullptr);
    ASSERT_EQ(w.content().page(), page) << "the same screen, never the library";
    bool ticked = false;
    // Only rows visible on the page with the new catalog's id are looked at; ticked stays false if
    // none matches.
    for (auto* box : page->findChildren<QCheckBox*>("catalogRow"))
        if (box->isVisibleTo(page) && box->property("catalogID").toString() == QString::fromStdString(catalog.id.text()))
            ticked = box->isChecked();
    EXPECT_TRUE(ticked) << "the profile's new catalog is ticked for its next build";
}

TEST(MainWindowInput, aPageTitleCanBeSelectedAndCopied) {
    Window w;
    Profile profile;
    auto* page = w.openProfile("Nunți de vară", profile);
    ASSERT_NE(page, nullptr);
    kit::KitLabel* title = page->header()->titleLabel();
    QApplication::clipboard()->clear();
    // Presses at x = 1 and releases at width − 1 on the label's middle line, dragging across the
    // whole title.
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(1, title->height() / 2));
    QTest::mouseMove(title, QPoint(title->width() - 1, title->height() / 2));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(title->width() - 1, title->height() / 2));
    EXPECT_EQ(title->selectedText(), "Nunți de vară");
    // Ctrl+C goes to the focused widget, which after the drag should be the title label holding
    // the selection.
    w.type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Nunți de vară");
}

}  // namespace
