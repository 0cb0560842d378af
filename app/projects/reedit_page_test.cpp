/*
 * Tests for the re-edit page, run against a fixture that writes small DNG photos into a temporary
 * project folder, saves the project with a built profile, reloads the app and makes a job for it.
 * `open()` builds the page inside a backdrop, with services that record their names in `roads` and
 * answer at once, then waits until both preview grids have loaded. Each case clicks controls found
 * by name, advances the main clock or sends keys, and then checks labels, the grids' render
 * starts, the job's project, the history list and the router's route.
 */
#include "app/projects/reedit_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

#include "app/kit/app_backdrop.h"
#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/form.h"
#include "app/kit/kit_settings.h"
#include "app/kit/page_header.h"
#include "app/kit/text.h"
#include "app/options/extra_options_panel.h"
#include "app/projects/preview_grid.h"
#include "app/projects/processing_world.h"
#include "app/projects/version_history_list.h"
#include "app/testing/scripted_dialogs.h"
#include "testing/dng_writer.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

using namespace orvane;
using namespace orvane::projects;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Xmp = model::LightroomExportResult::Xmp;

namespace {

// Generated photos, already processed, of a project with a built profile, and its re-edit page; the
// apply's roads are stand-ins unless a case gives its own.
struct Page : projects::testing::ProcessingWorld {
    orvane::testing::TempDir dir;
    orvane::testing::ScriptedDialogs dialogs;
    Profile profile;
    Project project;
    std::shared_ptr<Job> job;
    std::unique_ptr<kit::AppBackdrop> backdrop;
    ReeditPage* page = nullptr;
    // Names of the services the page called, in call order, so a case can check which parts of an
    // apply ran and in what sequence.
    std::vector<std::string> roads;
    // Handed by the export service to its callback; stays empty unless a case sets it before
    // opening the page.
    std::optional<model::LightroomExportResult> outcome;

    // `photos` sets how many DNGs are written; `exported` gives the project an export date, which
    // turns the apply button from "Aplică la toate" into "Reeditează toate"; `withHistory` gives
    // it three saved versions.
    explicit Page(int photos = 6, bool exported = false, bool withHistory = false) {
        orvane::testing::freshDataDir();
        setUserDefaults(defaults);
        kit::KitSettings::instance().rebind(defaults);
        profile = orvane::testing::builtProfile("Nunți calde");
        const fs::path folder = dir / "Nunta";
        project = Project{};
        project.id = Uuid::random();
        project.name = "Nuntă Ioana și Radu";
        project.folder = folder.string();
        project.profileID = profile.id;
        for (int i = 0; i < photos; ++i) {
            orvane::testing::DngSpec spec;
            orvane::testing::DngPreview preview;
            // Odd indices are portrait at 120×180 and even ones landscape at 180×120, and `aspect`
            // below is set to match (2/3 or 1.5).
            const bool portrait = i % 2 == 1;
            preview.width = portrait ? 120 : 180;
            preview.height = portrait ? 180 : 120;
            const int hue = i * 40;
            // A gradient that differs per photo: red starts at 40 + hue and rises with x, capped
            // at 255, green rises with y and blue falls with hue. For i = 5 (hue 200, portrait, w
            // 120) at x = 119, red is min(255, 40 + 200 + 119) = 255.
            preview.pixel = [hue, portrait](int x, int y) {
                const int w = portrait ? 120 : 180;
                return std::array<std::uint8_t, 3>{std::uint8_t(std::min(255, 40 + hue + x * 120 / w)),
                                                   std::uint8_t(90 + y / 2), std::uint8_t(200 - hue / 2)};
            };
            spec.preview = preview;
            const fs::path file = folder / ("IMG_" + std::to_string(2000 + i) + ".dng");
            orvane::testing::writeDng(file, spec);
            PhotoItem item(file.string());
            item.status = PhotoItem::Status::done;
            // Predicted exposures run from −0.6 for the first photo to 0.9 for the sixth, in steps
            // of 0.3, and temperatures from 4800 K in steps of 150 K, so each photo renders
            // differently.
            item.exposure = -0.6 + 0.3 * i;
            item.temperature = 4800 + 150 * i;
            item.aspect = portrait ? 2.0 / 3 : 1.5;
            project.photos.push_back(item);
        }
        if (exported) project.exportedAt = Date(std::chrono::hours(24 * 400));
        if (withHistory) {
            // `first` carries the four settings the history test expects to see in its
            // description, plus a name so its row is titled by that name; `second` only raises
            // skin smoothing.
            EditVersion first = project.currentVersion();
            first.globalExposure = 0.3;
            first.profileCorrection = true;
            first.teethAmount = 42;
            first.straighten = true;
            first.name = "Prima livrare";
            EditVersion second = project.currentVersion();
            second.skinAmount = 100;
            // An unchanged copy of the current settings, so the third row is the one marked
            // current.
            EditVersion now = project.currentVersion();
            project.history = std::vector<EditVersion>{first, second, now};
        }
        // The project is saved and the app reloaded before the job is made, so the app knows the
        // project when it builds the job.
        project.save();
        app->reload();
        job = app->makeJob(project);
    }
    // The backdrop owns the page. Resetting it in the destructor body destroys both while the job,
    // the app and the rest of the world still exist.
    ~Page() { backdrop.reset(); }

    // Every service finishes synchronously. Lightroom reports that it is not running,
    // accessibility is trusted, and reading metadata reports failure, which is what leads the
    // apply case to its "read manually" result.
    ReeditPageServices services() {
        ReeditServices s;
        s.prepareAnalysis = [this](const std::shared_ptr<Job>&, ReeditServices::Done done) {
            roads.push_back("analyse");
            done();
        };
        s.exportToLightroom = [this](const std::shared_ptr<Job>&, bool, ReeditServices::Delivered done) {
            roads.push_back("export");
            done(outcome);
        };
        s.lightroomRunning = [] { return false; };
        s.openLightroom = [this] { roads.push_back("open"); };
        s.readMetadata = [this](std::function<void(bool)> done) {
            roads.push_back("read");
            done(false);
        };
        s.accessibilityTrusted = [] { return true; };
        ReeditPageServices services;
        services.reedit = std::move(s);
        return services;
    }
    // The route is set to this project's re-edit page before the page is built, and the page is
    // sized and shown inside the backdrop before the previews are waited on.
    ReeditPage& open(QSize size = {1180, 900}) {
        router->setRoute(model::Route::reedit(project.id));
        backdrop = std::make_unique<kit::AppBackdrop>();
        backdrop->resize(size);
        page = new ReeditPage(*app, *router, job, services(), backdrop.get());
        page->setGeometry(QRect(QPoint(), size));
        backdrop->show();
        settle();
        return *page;
    }
    // The previews loaded and rendered, the page drawn.
    void settle() {
        // Both grids must have finished one load and have none in progress. The extra 200 ms and
        // the event turn after that let the page draw.
        runUntil([&] {
            for (int i = 0; i < 2; ++i)
                if (!page->grid(i)->model().loadedOnce() || page->grid(i)->model().isLoading()) return false;
            return true;
        });
        main->advance(200ms);
        turn();
    }
    QAbstractButton* control(const char* name) const { return page->control(QString::fromUtf8(name)); }
    // Fails if the named control is missing or disabled, then clicks its centre and processes
    // events so the page can react.
    void click(const char* name) {
        QAbstractButton* b = control(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        turn();
    }
};

}  // namespace

// Three brighter steps and one colder step give "+3" and "−1". The warmth label uses U+2212 rather
// than a hyphen, and each brightness step adds 0.1 to the global exposure.
TEST(ReeditPage, stepsChangeTheProjectTheLabelsAndBothGridsAfterTheDelay) {
    Page s;
    ReeditPage& p = s.open();
    EXPECT_EQ(p.header()->subtitleLabel()->text(), QString::fromUtf8("Setările se aplică la toate cele 6 fotografii"));
    EXPECT_EQ(p.brightnessLabel(), "0");
    QWidget* panel = p.adjustmentsPanel();
    ASSERT_NE(panel, nullptr);
    const std::size_t before[2] = {p.grid(0)->model().renderStarts().size(), p.grid(1)->model().renderStarts().size()};
    for (int i = 0; i < 3; ++i) s.click("brighter");
    s.click("colder");
    EXPECT_EQ(p.brightnessLabel(), "+3");
    EXPECT_EQ(p.warmthLabel(), QString(QChar(0x2212)) + "1");
    EXPECT_DOUBLE_EQ(*s.job->project().globalExposure, 0.3);
    EXPECT_NE(p.adjustmentsPanel(), panel) << "the panel reads the project afresh";
    // Nothing renders before 0.12 s have passed since the last change; then both grids render once.
    s.main->advance(100ms);
    s.turn();
    for (int g = 0; g < 2; ++g) EXPECT_EQ(p.grid(g)->model().renderStarts().size(), before[g]);
    s.main->advance(30ms);
    s.runUntil([&] { return p.grid(0)->model().appliedGeneration() > 1 && p.grid(1)->model().appliedGeneration() > 1; });
    for (int g = 0; g < 2; ++g) {
        const auto& starts = p.grid(g)->model().renderStarts();
        ASSERT_EQ(starts.size(), before[g] + 1);
        const auto& exposures = starts.back().exposures;
        ASSERT_FALSE(exposures.empty());
        for (const auto& [path, ev] : exposures) {
            const auto photo = std::find_if(s.job->project().photos.begin(), s.job->project().photos.end(),
                                            [&](const PhotoItem& ph) { return ph.path == path; });
            // The photo's prediction, the profile's tuning and the three steps.
            EXPECT_NEAR(ev, *s.job->project().exposure(*photo), 1e-9);
            // For the first photo this is −0.6 + the profile tuning's exposure + 0.3.
            EXPECT_NEAR(ev, *photo->exposure + s.job->project().profileTuning.value_or(ProfileTuning{}).exposure + 0.3, 1e-9);
        }
    }
}

// A single switch drives both grids; a second click turns the original view off again.
TEST(ReeditPage, theOriginalSwitchFlipsBothGrids) {
    Page s;
    ReeditPage& p = s.open();
    s.click("original");
    EXPECT_TRUE(p.grid(0)->showOriginal());
    EXPECT_TRUE(p.grid(1)->showOriginal());
    s.click("original");
    EXPECT_FALSE(p.grid(0)->showOriginal());
}

// Leaving undoes the steps made on the page: the basic settings are cleared, the exposure falls
// back to none, and the route returns to the project.
TEST(ReeditPage, backToTheProjectPutsTheOpeningSettingsBack) {
    Page s;
    s.open();
    s.click("warmer");
    s.click("brighter");
    ASSERT_TRUE(s.job->project().basic);
    s.click("back");
    EXPECT_FALSE(s.job->project().basic);
    EXPECT_EQ(s.job->project().globalExposure.value_or(0), 0);
    EXPECT_EQ(s.router->route(), model::Route::project(s.project.id));
}

// With only one built profile, no profile menu is offered. Restoring the first version closes the
// list, rebuilds the adjustments panel, and brings back that version's 0.3 exposure ("+3") and its
// straightening.
TEST(ReeditPage, theHistoryPopoverRestoresAVersionAndCloses) {
    Page s(4, false, true);
    ReeditPage& p = s.open();
    EXPECT_EQ(s.control("profileMenu"), nullptr) << "one built profile";
    s.click("history");
    ASSERT_NE(p.historyList(), nullptr);
    VersionHistoryList* list = p.historyList();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->rowTitle(0), "Prima livrare");
    EXPECT_EQ(list->rowDescription(0), QString::fromUtf8("Corecție de profil · Îndreptare · Albire dinți 42 · Ajustări globale"));
    EXPECT_TRUE(list->rowIsCurrent(2));
    QWidget* panel = p.adjustmentsPanel();
    QTest::mouseClick(list->restoreButton(0), Qt::LeftButton);
    s.turn();
    EXPECT_EQ(p.historyList(), nullptr);
    EXPECT_FALSE(p.model().historyOpen());
    EXPECT_NE(p.adjustmentsPanel(), panel);
    EXPECT_EQ(p.brightnessLabel(), "+3");
    EXPECT_TRUE(s.job->project().straightenRequested.value_or(false));
    // The editing options show the restored version's.
    EXPECT_TRUE(p.extraOptions()->row("option.straighten")->isOn());
}

// Keys typed while the history list is open act there only: Return starts no apply (nothing is
// written), Escape closes the list and leaves the page with its steps; afterwards the page's keys work.
TEST(ReeditPage, keysTypedInTheOpenHistoryActOnlyOnIt) {
    // The project is exported and has history, so Return would otherwise start a real re-edit. One
    // brighter step before opening the list should survive Escape as "+1" and an exposure of 0.1.
    Page s(4, true, true);
    ReeditPage& p = s.open();
    s.click("brighter");
    s.click("history");
    QWidget* popover = p.historyPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(popover->windowHandle(), nullptr);
    QTest::keyClick(popover->windowHandle(), Qt::Key_Return);
    s.turn();
    EXPECT_FALSE(p.model().running());
    EXPECT_TRUE(s.roads.empty()) << "no analysis, no sidecars";
    EXPECT_EQ(p.historyPopover(), popover) << "still open";

    QTest::keyClick(popover->windowHandle(), Qt::Key_Escape);
    s.turn();
    EXPECT_EQ(p.historyPopover(), nullptr) << "Escape closes the list";
    EXPECT_EQ(s.router->route(), model::Route::reedit(s.project.id)) << "and only the list";
    EXPECT_EQ(p.brightnessLabel(), "+1");
    EXPECT_DOUBLE_EQ(s.job->project().globalExposure.value_or(0), 0.1);
    // No `.xmp` sidecar may appear in the photo folder.
    for (const auto& entry : fs::directory_iterator(fs::path(s.project.folder)))
        EXPECT_NE(entry.path().extension(), ".xmp") << entry.path();
    EXPECT_TRUE(s.roads.empty());
}

TEST(ReeditPage, applyingDisablesWhatWouldUndoItAndShowsItsProgress) {
    Page s(4, true);
    // An export result handed to the page's export callback, so the apply runs through to its
    // result message.
    s.outcome = model::LightroomExportResult{Xmp{4, 0, 0, 1}};
    ReeditPage& p = s.open();
    EXPECT_EQ(s.control("apply")->text(), "Reeditează toate (4)");
    EXPECT_EQ(s.control("done"), nullptr);
    // The apply is started directly on the model and the page refreshed by hand, so the first
    // progress state can be checked before events run.
    p.model().startApply();
    p.refresh();
    EXPECT_TRUE(p.showsProgress());
    EXPECT_EQ(p.percentLabel(), "1%");
    EXPECT_EQ(p.statusLabel(), QString::fromUtf8("Se pregătește reeditarea…"));
    // Every control that could change settings or leave the page is disabled while the apply runs,
    // and so is the container of the adjustments panel.
    for (const char* name : {"back", "brighter", "darker", "colder", "warmer", "cancel", "apply", "optionsMenu"})
        EXPECT_FALSE(s.control(name)->isEnabled()) << name;
    EXPECT_FALSE(p.adjustmentsPanel()->parentWidget()->isEnabled());
    s.turn();
    // The sidecars were written, Lightroom could not be made to re-read them: the result stays.
    EXPECT_EQ(s.roads, (std::vector<std::string>{"analyse", "export", "open", "read"}));
    EXPECT_FALSE(p.showsProgress());
    EXPECT_TRUE(p.resultLabel().endsWith(
        QString::fromUtf8("Nu am putut comanda Lightroom; fă manual Metadata → Read Metadata from File.")));
    EXPECT_TRUE(p.showsReadHint());
    EXPECT_EQ(s.control("apply"), nullptr);
    EXPECT_EQ(s.control("cancel"), nullptr);
    s.click("done");
    EXPECT_EQ(s.router->route(), model::Route::project(s.project.id));
}

// For a project never exported, applying runs only the analysis service, writes no sidecars, and
// sends the user back to the project page.
TEST(ReeditPage, aNeverExportedProjectIsAppliedAndTheProjectPageShows) {
    Page s(3);
    s.open();
    EXPECT_EQ(s.control("apply")->text(), QString::fromUtf8("Aplică la toate (3)"));
    s.click("brighter");
    s.click("apply");
    s.turn();
    EXPECT_EQ(s.roads, std::vector<std::string>{"analyse"});
    EXPECT_EQ(s.router->route(), model::Route::project(s.project.id));
}

// A second built profile makes the profile menu appear. Its two actions are the two profiles, and
// at least one carries an icon marking the current one.
TEST(ReeditPage, theProfileMenuShowsWithTwoBuiltProfilesAndMarksTheCurrentOne) {
    Page s(2);
    const Profile other = orvane::testing::builtProfile("Portrete");
    s.app->reload();
    ReeditPage& p = s.open();
    ASSERT_NE(s.control("profileMenu"), nullptr);
    auto menu = p.makeProfileMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_FALSE(menu->actions()[0]->icon().isNull() && menu->actions()[1]->icon().isNull());
    for (QAction* a : menu->actions())
        if (a->text() == "Portrete") a->trigger();
    EXPECT_EQ(p.model().chosenProfile(), other.id);
    EXPECT_EQ(p.model().currentProfileName(), "Portrete");
}

// Renders the page (with its settings open) and the history list, light and dark, into docs/ when
// ORVANE_SCREENSHOTS is set.
TEST(ReeditPage, screenshots) {
    // Skipped unless the environment variable is set. Each pass uses a fresh fixture under a
    // forced light or dark appearance.
    if (!qEnvironmentVariableIsSet("ORVANE_SCREENSHOTS")) GTEST_SKIP() << "set ORVANE_SCREENSHOTS to write docs/";
    kit::installApplicationStyle();
    for (bool dark : {false, true}) {
        kit::Appearance::instance().setOverride(dark);
        Page s(6, true, true);
        const Profile other = orvane::testing::builtProfile("Portrete");
        s.app->reload();
        ReeditPage& p = s.open({1180, 1500});
        s.click("brighter");
        s.click("brighter");
        s.click("warmer");
        p.moreSettings()->setOpen(true);
        s.main->advance(200ms);
        s.settle();
        QTest::qWait(400);  // the group's opening spring
        s.turn();
        const QString suffix = dark ? "-dark.png" : "-light.png";
        ASSERT_TRUE(s.backdrop->grab().save(QString(ORVANE_SOURCE_DIR) + "/docs/reedit" + suffix));

        s.click("history");
        QWidget* popover = p.historyPopover();
        ASSERT_NE(popover, nullptr);
        s.turn();
        ASSERT_TRUE(popover->grab().save(QString(ORVANE_SOURCE_DIR) + "/docs/reedit-history" + suffix));
        // Closes the history pop-up before the next pass builds a new fixture.
        p.model().setHistoryOpen(false);
        s.turn();
    }
    // Removes the forced appearance so later tests follow the system again.
    kit::Appearance::instance().setOverride(std::nullopt);
}
