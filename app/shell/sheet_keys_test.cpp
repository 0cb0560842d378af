// The sheets as a user meets them in the real main window: each one opened by the click that opens it,
// then Return, Escape and clicks sent to the window, which hands them to whatever has the keyboard
// focus or lies under the pointer, as the window system does. Nothing is focused by hand.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "app/home/welcome_sheet.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/library/library_view.h"
#include "app/profiles/profile_ready_sheet.h"
#include "app/projects/new_project_sheet.h"
#include "app/projects/processing_view.h"
#include "app/projects/quick_edit_sheet.h"
#include "app/projects/reedit_page.h"
#include "app/testing/screen_walk.h"
#include "app/testing/sheet_testing.h"
#include "core/store/store.h"
#include "testing/model_fixtures.h"

using namespace orvane;
using model::Route;
using Sheet = shell::ContentView::Sheet;
using ProcessingSheet = projects::ProcessingModel::Sheet;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh world, built before SetUp and destroyed after the test, so state left by
// one test never reaches the next.
class SheetKeys : public ::testing::Test {
protected:
    void SetUp() override {
        world.window->show();
        world.window->activateWindow();
        // Keys are sent to the window, not to a widget, so the window must be active for them to
        // reach the control with the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(world.window.get()));
    }

    // A key as the user types it: to the window, which gives it to the control with the focus.
    void press(Qt::Key key) {
        // processEvents runs the work posted by the key's handlers before the test checks their
        // effect.
        QTest::keyClick(world.window->windowHandle(), key);
        QCoreApplication::processEvents();
    }
    // A click in the middle of `w`, scrolled into view first as the user would, given where the pointer
    // is: to whatever lies there.
    static void click(QWidget* w, const char* what) {
        // An ASSERT in a void helper returns only from the helper; the calling test goes on after
        // reporting the failure.
        ASSERT_NE(w, nullptr) << "no " << what;
        ASSERT_TRUE(w->isVisible()) << what << " is not shown";
        // Each enclosing scroll area, innermost first, brings `w` into view, so the point computed
        // below lies on screen.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
        QWidget* top = w->window();
        // The click goes to the top window at this point, so it lands on whatever is topmost
        // there: a label inside `w`, or something covering it.
        const QPoint at = w->mapTo(top, w->rect().center());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }
    // Generous: the whole test programs run side by side, and a job's first photos can wait for a core.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60'000); }
    // A job a test started ends before the window and the model go: its photos in flight still use them.
    static void stopJob(const std::shared_ptr<Job>& job) {
        // A null job is accepted, for views that have none.
        if (!job) return;
        job->cancel();
        // EXPECT rather than ASSERT, so a job that will not stop is reported without hiding the
        // test's own result.
        EXPECT_TRUE(waitFor([&] {
            const Job::State state = job->state();
            return state == Job::State::cancelled || state == Job::State::finished || state == Job::State::idle;
        })) << "the job never stops";
    }
    template <class W = QWidget>
    static W* shown(const QWidget* root, const char* name) {
        return orvane::testing::shownChild<W>(root, name);
    }
    shell::ContentView* content() const { return world.content(); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    projects::ProcessingView* processing() const { return world.pageOf<projects::ProcessingView>(); }
    // The project page of `project`, with its sheet `which` opened by its own button.
    QWidget* projectSheet(const Project& project, const char* button, ProcessingSheet which) {
        world.router->setRoute(Route::project(project.id));
        // The page is built after the route changes, so the button is waited for. A button that
        // never shows gives null, which the caller's ASSERT reports.
        if (!waitFor([&] { return processing() && processing()->control(button) && processing()->control(button)->isVisible(); }))
            return nullptr;
        click(processing()->control(button), button);
        QWidget* sheet = nullptr;
        // The sheet is captured by the predicate; if it never appears, the result stays null.
        waitFor([&] { return (sheet = processing()->sheet(which)) != nullptr; });
        return sheet;
    }

    orvane::testing::ScreenWorld world;
};

TEST_F(SheetKeys, returnDismissesTheWelcome) {
    world.router->setShowWelcome(true);
    QWidget* welcome = content()->sheet(Sheet::welcome);
    ASSERT_NE(welcome, nullptr);
    // No widget is focused by hand: the sheet must take the focus itself as it shows.
    EXPECT_TRUE(welcome == focused() || welcome->isAncestorOf(focused())) << "the sheet shown has the focus";
    press(Qt::Key_Return);
    EXPECT_FALSE(world.router->showWelcome()) << "Return is \"Am înțeles\"";
}

TEST_F(SheetKeys, returnStartsEditingFromTheReadyProfile) {
    world.app->setProfileReady(world.profile);
    ASSERT_NE(content()->sheet(Sheet::profileReady), nullptr);
    press(Qt::Key_Return);
    EXPECT_FALSE(world.app->profileReady()) << "Return is \"Începe să editezi\"";
    EXPECT_EQ(world.router->preferredProfile(), world.profile.id);
    // The quick edit opens after the profile-ready sheet closes, so it is waited for rather than
    // read at once.
    EXPECT_TRUE(waitFor([&] { return world.router->showQuickEdit(); })) << "the quick edit follows";
}

TEST_F(SheetKeys, theNewProjectSheetTakesItsNameThenCreatesOnReturn) {
    // The folder of the first event's first raw file, dropped on the content, opens the
    // new-project sheet with that folder chosen.
    const fs::path folder = world.events[0].raws.front().parent_path();
    ASSERT_TRUE(orvane::testing::dropFiles(content(), {QString::fromStdString(folder.string())}));
    auto* sheet = qobject_cast<projects::NewProjectSheet*>(content()->sheet(Sheet::newProject));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(focused(), shown(sheet, "name")) << "the name field has the focus as the sheet opens";
    // Return only creates once the dropped folder has been counted, so the keys wait for
    // canCreate.
    ASSERT_TRUE(waitFor([&] { return sheet->model().canCreate(); })) << "the dropped folder is never counted";
    // Typed into the name field with the focus, appending to the name the sheet proposes.
    QTest::keyClicks(focused(), QString::fromUtf8(" la mare"));
    const std::size_t before = world.app->projects().size();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return world.app->projects().size() == before + 1; }))
        << "Return is \"Creează proiectul\"";
    // The order of projects() is not assumed, so both ends are checked.
    EXPECT_TRUE(QString::fromStdString(world.app->projects().front().name).endsWith(QString::fromUtf8(" la mare")) ||
                QString::fromStdString(world.app->projects().back().name).endsWith(QString::fromUtf8(" la mare")));
}

TEST_F(SheetKeys, returnStartsTheProjectFromTheStartSheet) {
    ASSERT_NE(projectSheet(world.ready, "start", ProcessingSheet::start), nullptr) << "\"Pornește editarea\" opens no sheet";
    // Taken before Return, so the same job is stopped at the end whatever the view does with it.
    const std::shared_ptr<Job> job = processing()->model().job();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return job->state() != Job::State::idle; })) << "Return is \"Pornește editarea\"";
    stopJob(job);
}

TEST_F(SheetKeys, returnOpensTheReeditFromTheLargeCorrections) {
    ASSERT_NE(projectSheet(world.finished, "bigHint", ProcessingSheet::big), nullptr)
        << "the large corrections' link opens no sheet";
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return world.router->route() == Route::reedit(world.finished.id); }))
        << "Return is \"Reeditează\"";
}

TEST_F(SheetKeys, returnStartsLearningFromTheProject) {
    // QPointer turns null when the sheet is deleted, which the last wait relies on.
    QPointer<QWidget> sheet = projectSheet(world.finished, "learn", ProcessingSheet::learn);
    ASSERT_NE(sheet, nullptr) << "\"Învață din proiect\" opens no sheet";
    press(Qt::Key_Return);
    // Either a profile build or an error shows the learning was asked for, so the test does not
    // depend on the learning succeeding.
    EXPECT_TRUE(waitFor([&] { return world.app->profileBuild().has_value() || world.app->error().has_value(); }))
        << "Return is \"Pornește\": the learning is asked for";
    EXPECT_TRUE(waitFor([&] { return !sheet; }));
}

TEST_F(SheetKeys, returnImportsTheTickedCatalogs) {
    // An empty catalog store after the reload means exactly one import brings the count to 1.
    fs::remove_all(Store::catalogs());  // a library to fill again
    world.app->reload();
    world.router->setRoute(Route::library());
    library::LibraryView* library = nullptr;
    ASSERT_TRUE(waitFor([&] { return (library = world.pageOf<library::LibraryView>()) && library->isVisible(); }));
    click(shown(library, "import"), "\"Importă catalog Lightroom\"");
    QPointer<library::ImportCatalogsSheet> import = library->importSheet();
    // The sheet scans for catalogs first; rows are clicked only once scanning is done and nothing
    // is pending.
    ASSERT_TRUE(waitFor([&] { return import && !import->model().scanning() && import->model().pendingCount() == 0; }));
    // Rows are matched by their "path" property. If none matches, nothing is ticked and the
    // enabled check below fails.
    for (QWidget* row : import->findChildren<QWidget*>("catalogRow"))
        if (row->property("path").toString() == QString::fromStdString(world.events[0].userCatalog.string()))
            click(row, "the first catalog's row");
    ASSERT_TRUE(shown<QAbstractButton>(import, "import")->isEnabled()) << "a ticked catalog can be imported";
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return world.app->catalogs().size() == 1 && !world.app->catalogImport(); }))
        << "Return is \"Importă\"";
}

TEST_F(SheetKeys, returnStartsTheQuickEdit) {
    world.router->setShowQuickEdit(true);
    auto* quick = qobject_cast<projects::QuickEditSheet*>(content()->sheet(Sheet::quickEdit));
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick == focused() || quick->isAncestorOf(focused())) << "the sheet shown has the focus";
    QWidget* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* r : quick->findChildren<QWidget*>("catalogRow"))
            if (r->isVisible() && r->property("path").toString() == QString::fromStdString(world.events[1].userCatalog.string()))
                row = r;
        return row != nullptr;
    })) << "the quick edit never lists the catalog";
    click(row, "the catalog's row");
    ASSERT_TRUE(waitFor([&] { return quick->model().canStart(); })) << "the catalog's folders are never ready";
    const std::size_t before = world.app->projects().size();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return world.app->projects().size() == before + 1; })) << "Return is \"Pornește editarea\"";
    // The project page may not be reached, and only then is stopping its job skipped.
    if (projects::ProcessingView* view = processing()) stopJob(view->model().job());
}

TEST_F(SheetKeys, escapeClosesEachSheetOfTheWindow) {
    struct Row {
        const char* name;
        std::function<void()> open;
        Sheet sheet;
    };
    const Row rows[] = {
        {"welcome", [&] { world.router->setShowWelcome(true); }, Sheet::welcome},
        {"profile ready", [&] { world.app->setProfileReady(world.profile); }, Sheet::profileReady},
        {"new project", [&] { world.router->setShowNewProject(true); }, Sheet::newProject},
        {"new profile", [&] { world.router->setShowNewProfile(true); }, Sheet::newProfile},
        {"quick edit", [&] { world.router->setShowQuickEdit(true); }, Sheet::quickEdit},
        {"guide", [&] { world.router->setShowGuide(true); }, Sheet::guide},
        {"feedback", [&] { world.router->setShowFeedback(true); }, Sheet::feedback},
    };
    for (const Row& r : rows) {
        r.open();
        // An ASSERT in the loop ends the whole test at the first sheet that does not open.
        ASSERT_TRUE(waitFor([&] { return content()->sheet(r.sheet) != nullptr; })) << r.name;
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return content()->sheet(r.sheet) == nullptr; })) << r.name << " stays open";
        // Runs the pending deleteLater calls, so the closed sheet's widget is gone before the next
        // row opens its sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SheetKeys, aClickOnTheTextOfARowIsTheRowsClick) {
    // A second built profile, after the reload, makes the sheet list two chips.
    const Profile other = orvane::testing::builtProfile("Portrete de studio");
    world.app->reload();
    world.router->setShowNewProject(true);
    auto* sheet = qobject_cast<projects::NewProjectSheet*>(content()->sheet(Sheet::newProject));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return sheet->findChildren<projects::ProfileChip*>().size() == 2; }));
    // The selection is read at each step, so with two chips either the second is clicked, or the
    // first and then the second, once the first click has unselected it.
    for (projects::ProfileChip* chip : sheet->findChildren<projects::ProfileChip*>()) {
        if (chip->isSelected()) continue;
        // The chip's name and its preset's name, each a click on the chip.
        const QList<QLabel*> texts = chip->findChildren<QLabel*>();
        // Exactly two labels, the name first and the preset last, in findChildren's order.
        ASSERT_EQ(texts.size(), 2);
        click(texts[0], "the chip's name");
        EXPECT_EQ(sheet->model().profileID(), chip->profileID()) << "a click on the chip's name chooses it";
    }
    for (projects::ProfileChip* chip : sheet->findChildren<projects::ProfileChip*>()) {
        if (chip->isSelected()) continue;
        click(chip->findChildren<QLabel*>().last(), "the chip's preset");
        EXPECT_EQ(sheet->model().profileID(), chip->profileID()) << "a click on the chip's preset chooses it";
    }

    // The chosen folder's name picks another folder, as the rest of its box does.
    const fs::path folder = world.events[0].raws.front().parent_path();
    // Dropped on the folder box itself this time, which still sets the chosen folder.
    ASSERT_TRUE(orvane::testing::dropFiles(shown(sheet, "folderBox"), {QString::fromStdString(folder.string())}));
    QLabel* name = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QLabel* l : shown(sheet, "folderBox")->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QString::fromStdString(folder.filename().string())) name = l;
        return name != nullptr;
    }));
    // Cleared so that back() is the request made by this click.
    world.dialogs.asked.clear();
    click(name, "the chosen folder's name");
    EXPECT_TRUE(waitFor([&] { return !world.dialogs.asked.empty() && world.dialogs.asked.back().kind == "folder"; }))
        << "a click on the folder's name asks for another folder";

    // With a dropped catalog, "Schimbă" lists the catalogs found; a click on one's name chooses it.
    content()->closeSheet(Sheet::newProject);
    // The sheet is closed first, so dropping the catalog opens a fresh sheet set to that catalog.
    ASSERT_TRUE(orvane::testing::dropFiles(content(), {QString::fromStdString(world.events[0].userCatalog.string())}));
    sheet = qobject_cast<projects::NewProjectSheet*>(content()->sheet(Sheet::newProject));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown(sheet, "changeCatalog") != nullptr; }));
    click(shown(sheet, "changeCatalog"), "\"Schimbă\"");
    QWidget* found = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The third event's catalog, not the dropped one, must be listed among those found.
        for (QWidget* row : orvane::testing::shownChildren(sheet, "foundCatalog"))
            if (row->property("path").toString() == QString::fromStdString(world.events[2].userCatalog.string()))
                found = row;
        return found != nullptr;
    })) << "the catalogs found are never listed";
    // value(0) gives null when the row has no label, and click's ASSERT reports that.
    click(found->findChildren<QLabel*>().value(0), "a found catalog's name");
    EXPECT_TRUE(waitFor([&] { return sheet->model().catalog() == world.events[2].userCatalog; }))
        << "a click on a found catalog's name chooses it";
}

}  // namespace
