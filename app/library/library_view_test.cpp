// The library screen's widget with real clicks: the use button writes the profile's list, "Elimină"
// moves the copy to the trash after its question, the build slot is one for the application, and the
// empty card opens the import sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <fstream>
#include <QPushButton>
#include <QTest>

#include "app/kit/buttons.h"
#include "app/kit/sheet_host.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/kit/motion.h"
#include "app/library/library_view.h"
#include "app/library/library_widgets.h"
#include "app/library/library_world.h"
#include "app/testing/scripted_dialogs.h"
#include "core/base/trash.h"
#include "core/store/store.h"

using namespace orvane;
using namespace orvane::library;
using namespace orvane::library::testing;
namespace fs = std::filesystem;

namespace {

// Matches on the catalogID property among entries visible to the view; entries hidden but not yet
// deleted after a rebuild are skipped, so a lookup after a redraw finds the new entry.
QWidget* entryFor(QWidget* view, const Uuid& id) {
    for (QWidget* e : view->findChildren<QWidget*>("entry"))
        if (e->isVisibleTo(view) && e->property("catalogID").toString() == QString::fromStdString(id.text())) return e;
    return nullptr;
}

// Reads profile.json as raw text; the tests look for an id inside it rather than parse it, and a
// missing file reads as empty.
std::string storedProfileText(const Profile& p) {
    std::ifstream in(p.dir() / "profile.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shown 1100×760 window holding the view with no host given, so the view makes its own and
// visibility checks and clicks behave as on screen.
struct Screen {
    QWidget window;
    QPointer<LibraryView> view;
    Screen(LibraryWorld& w) {
        window.resize(1100, 760);
        auto* layout = new QVBoxLayout(&window);
        view = new LibraryView(*w.app, *w.router, nullptr, w.services());
        layout->addWidget(view);
        window.show();
    }
};

}  // namespace

// Catalog a starts in the profile's list and b does not; a click on b's use button must write b's
// id to the file.
TEST(LibraryView, theUseButtonTogglesTheCatalogInTheProfileFile) {
    const TrainingCatalog a = libraryCatalog("Nuntă", 10), b = libraryCatalog("Botez", 10);
    const Profile p = profileNamed("Stil", {a.id});
    LibraryWorld w({p}, {a, b});
    Screen s(w);
    auto* use = entryFor(s.view, b.id)->findChild<QPushButton*>("useButton");
    EXPECT_FALSE(use->property("used").toBool());
    EXPECT_EQ(use->toolTip(), QString::fromUtf8("Folosit la antrenarea profilului ales"));
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_NE(storedProfileText(p).find(b.id.text()), std::string::npos);
    // The table was drawn again: the new button shows the catalog as used, and a click takes it back.
    use = entryFor(s.view, b.id)->findChild<QPushButton*>("useButton");
    EXPECT_TRUE(use->property("used").toBool());
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_EQ(storedProfileText(p).find(b.id.text()), std::string::npos);
    // Removing b leaves a in the file.
    EXPECT_NE(storedProfileText(p).find(a.id.text()), std::string::npos);
}

TEST(LibraryView, removeMovesTheSelectedCopyToTheTrashAfterTheQuestion) {
    const TrainingCatalog a = libraryCatalog("Nuntă", 10), b = libraryCatalog("Botez", 10);
    LibraryWorld w({}, {a, b});
    Screen s(w);
    orvane::testing::ScriptedDialogs dialogs;
    auto* remove = s.view->findChild<kit::KitButton*>("remove");
    // Nothing is selected yet, so removal is off until a row is clicked.
    EXPECT_FALSE(remove->isEnabled());
    QTest::mouseClick(entryFor(s.view, a.id)->findChild<QWidget*>("catalogRow"), Qt::LeftButton);
    EXPECT_TRUE(remove->isEnabled());
    // The scripted answer picks the alert's first button, which confirms the removal.
    dialogs.alertAnswers.push_back(kit::CenteredAlert::firstButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].message, QString::fromUtf8("Elimini „Nuntă” din Bibliotecă?"));
    EXPECT_FALSE(fs::exists(a.dir()));
    // The copy's folder keeps its name inside the home trash's "files" folder.
    EXPECT_TRUE(fs::exists(Trash::homeTrash() / "files" / a.dir().filename()));
    EXPECT_EQ(w.app->catalogs().size(), 1u);
    EXPECT_FALSE(entryFor(s.view, a.id));
    EXPECT_FALSE(remove->isEnabled());
}

TEST(LibraryView, aSecondBuildCannotStartAndRemovalWaitsWhileOneRuns) {
    const TrainingCatalog a = libraryCatalog("Nuntă", 10);
    const Profile p = profileNamed("Stil", {a.id});
    LibraryWorld w({p}, {a});
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto services = model::AppModel::LearningServices::standard(w.defaults);
    // The build counts its calls and spins until `release` is set, so the build stays running
    // while the screen is checked.
    services.build = [release, calls](const Profile& profile, const std::vector<TrainingCatalog>&, int,
                                      const ProfileBuilder::CancelToken*, const ProfileBuilder::BuildProgress&) {
        ++*calls;
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return profile;
    };
    w.app->setLearningServices(std::move(services));
    auto screen = std::make_unique<Screen>(w);
    auto* build = screen->view->findChild<kit::KitButton*>("build");
    ASSERT_TRUE(build->isEnabled());
    QTest::mouseClick(build, Qt::LeftButton);
    ASSERT_TRUE(w.app->profileBuild());
    EXPECT_FALSE(build->isEnabled());
    // While the build runs, the profile bar shows the progress bar in place of the photo count.
    EXPECT_TRUE(screen->view->findChild<QWidget*>("buildBar"));
    QTest::mouseClick(entryFor(screen->view, a.id)->findChild<QWidget*>("catalogRow"), Qt::LeftButton);
    EXPECT_FALSE(screen->view->findChild<kit::KitButton*>("remove")->isEnabled());
    // Selecting a row during the build still leaves both removal and the use buttons off.
    EXPECT_FALSE(entryFor(screen->view, a.id)->findChild<QPushButton*>("useButton")->isEnabled());

    // The screen made again still sees the build and offers no second one.
    screen = std::make_unique<Screen>(w);
    build = screen->view->findChild<kit::KitButton*>("build");
    EXPECT_FALSE(build->isEnabled());
    QTest::mouseClick(build, Qt::LeftButton);
    *release = true;
    // Releases the build and runs the event loop until the application reports it finished.
    ASSERT_TRUE(w.main->runUntil([&] { return !w.app->profileBuild(); }));
    // One call shows the second click started no build.
    EXPECT_EQ(*calls, 1);
    EXPECT_TRUE(build->isEnabled());
    EXPECT_FALSE(w.app->profileReady());
}

TEST(LibraryView, theEmptyCardOpensTheImportSheetAndItsCloseLeavesTheScreen) {
    LibraryWorld w;
    Screen s(w);
    EXPECT_FALSE(s.view->findChild<QWidget*>("table")->isVisibleTo(s.view));
    QTest::mouseClick(s.view->findChild<QWidget*>("emptyCard"), Qt::LeftButton);
    ASSERT_TRUE(s.view->importSheet());
    QPointer<ImportCatalogsSheet> sheet = s.view->importSheet();
    EXPECT_TRUE(sheet->isVisible());
    w.finish();  // the scan: nothing found
    QTest::mouseClick(sheet->findChild<kit::KitButton*>("cancel"), Qt::LeftButton);
    // Runs the deferred deletions so the sheet removed by the host is gone and the QPointer reads
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(s.view->model().showImport());
    // A request of the router opens it again when the screen is shown.
    w.router->setImportRequested(true);
    // The screen is visible, so the router handler takes the request at once and clears the
    // router's flag.
    EXPECT_TRUE(s.view->importSheet());
    EXPECT_FALSE(w.router->importRequested());
}

TEST(LibraryView, aCatalogRowsHoverFillFadesInAndOutAlongTheSpring) {
    const TrainingCatalog a = libraryCatalog("Nuntă", 10);
    LibraryWorld w({}, {a});
    Screen s(w);
    auto* row = qobject_cast<FillButton*>(entryFor(s.view, a.id)->findChild<QWidget*>("catalogRow"));
    ASSERT_TRUE(row);
    // Animations are on only for this test; Restore turns them off again even when an ASSERT
    // returns early.
    kit::setAnimationsEnabled(true);
    struct Restore {
        ~Restore() { kit::setAnimationsEnabled(false); }
    } restore;
    // A point of the row's own fill, away from its cells' text.
    const QPoint spot(row->width() - 4, row->height() / 2);
    // The grabbed image is in device pixels, so the spot is scaled by the device pixel ratio.
    auto shade = [&] { return row->grab().toImage().pixelColor(spot * row->devicePixelRatioF()); };
    const QColor before = shade();
    auto send = [&](bool enter) {
        if (enter) {
            // An enter event at the spot starts the hover fill as a real pointer would.
            QEnterEvent e(QPointF(spot), row->mapToGlobal(QPointF(spot)), row->mapToGlobal(QPointF(spot)));
            QApplication::sendEvent(row, &e);
        } else {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(row, &e);
        }
    };
    send(true);
    EXPECT_TRUE(row->hoverMoving()) << "the fill moves in rather than jumping";
    // Right after entering, the fill is less than half shown, so it moves in rather than jumping.
    EXPECT_LT(row->hoverShown(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->hoverMoving(); }));
    EXPECT_DOUBLE_EQ(row->hoverShown(), 1.0);
    const QColor hovered = shade();
    EXPECT_NE(hovered, before) << "the row shows the hover fill under the pointer";
    send(false);
    EXPECT_TRUE(row->hoverMoving());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->hoverMoving(); }));
    EXPECT_DOUBLE_EQ(row->hoverShown(), 0.0);
    // Once the fill has faded out, the row's pixel is back to the colour it had before hovering.
    EXPECT_EQ(shade(), before);
}

TEST(LibraryView, selectingARowFillsTheSameRowAlongTheSpring) {
    const TrainingCatalog a = libraryCatalog("Nuntă", 10), b = libraryCatalog("Botez", 10);
    LibraryWorld w({profileNamed("Stil", {b.id})}, {a, b});
    Screen s(w);
    QPointer<FillButton> row = qobject_cast<FillButton*>(entryFor(s.view, a.id)->findChild<QWidget*>("catalogRow"));
    ASSERT_TRUE(row);
    kit::setAnimationsEnabled(true);
    struct Restore {
        ~Restore() { kit::setAnimationsEnabled(false); }
    } restore;
    EXPECT_DOUBLE_EQ(row->fillShown(), 0.0);
    const QPoint spot(row->width() - 4, row->height() / 2);
    auto shade = [&] { return row->grab().toImage().pixelColor(spot * row->devicePixelRatioF()); };
    const QColor unselected = shade();
    QTest::mouseClick(row, Qt::LeftButton);
    // The row is a QPointer; it stays non-null because a change of the selection alone restyles
    // the row in place.
    ASSERT_TRUE(row) << "a change of the selection alone keeps the row, so its fill can move";
    EXPECT_TRUE(row->property("selected").toBool());
    EXPECT_TRUE(row->fillMoving());
    // Right after the click the symbol's tint is not yet the accent colour, so it is still moving.
    EXPECT_NE(row->findChild<QLabel*>("rowSymbol")->property("tint").value<QColor>(), resolved(kit::accentColor()))
        << "the symbol's colour moves rather than jumping";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->fillMoving(); }));
    EXPECT_DOUBLE_EQ(row->fillShown(), 1.0);
    EXPECT_NE(shade(), unselected) << "a selected row shows its fill";
    // Its symbol has moved to the accent colour as well.
    auto* symbol = row->findChild<QLabel*>("rowSymbol");
    ASSERT_TRUE(symbol);
    ASSERT_TRUE(QTest::qWaitFor([&] { return symbol->property("tint").value<QColor>() == resolved(kit::accentColor()); }));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(row);
    // A second click unselects the same row, and its fill moves back to 0.
    EXPECT_FALSE(row->property("selected").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->fillMoving(); }));
    EXPECT_DOUBLE_EQ(row->fillShown(), 0.0);
    // Anything else the row shows draws the table anew.
    auto* use = entryFor(s.view, a.id)->findChild<QPushButton*>("useButton");
    ASSERT_TRUE(use);
    QTest::mouseClick(use, Qt::LeftButton);
    // The use click changes the row's used key, so the table is rebuilt and the old row deleted
    // later; qWaitFor runs the event loop until the QPointer reads null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row; }));
}
