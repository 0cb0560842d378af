/*
 * Tests the new-profile sheet's model against ProfileWorld, a simulated world. In that world,
 * catalogs are imported into the app, catalogs are found on disk by a scan, background work is
 * queued, and a router carries hand-over state between openings of the sheet. Each test builds a
 * Sheet, seeds catalogs, scan results or router fields, and opens the model. It then drives mode
 * choices, names, presets and creation, and checks sheet sizes, router fields, saved profiles and
 * leftover files. Queued work only completes when a test calls finish or finishAll, so tests can
 * observe states in between, such as a pending count or a creation waiting for the scan.
 */
#include "app/profiles/new_profile_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/kit/text.h"
#include "app/profiles/new_profile_world.h"
#include "core/style/model_vault.h"
#include "core/style/vault_format.h"
#include "testing/model_fixtures.h"

using namespace orvane;
using namespace orvane::profiles;
using orvane::profiles::testing::ProfileWorld;
using orvane::profiles::testing::found;
using orvane::profiles::testing::saveCatalog;
using Mode = NewProfileModel::Mode;
namespace fs = std::filesystem;

namespace {

// Fixture that holds the model in a unique_ptr, so a test can destroy it with model.reset() and
// check what happens when the sheet goes away while work is still queued.
struct Sheet : ProfileWorld {
    std::unique_ptr<NewProfileModel> model;
    NewProfileModel& open() {
        // The world starts lazily. Tests that must set router fields before the model reads them
        // call start() themselves first.
        if (!app) start();
        // showNewProfile is raised before the model exists, as when the shell shows the sheet.
        // Later tests check that closing or creating lowers it again.
        router->setShowNewProfile(true);
        model = std::make_unique<NewProfileModel>(*app, *router, services());
        // prepareOnAppear is called here, as the sheet widget does in its constructor, so the
        // router hand-over and the scan are already in effect when a test first inspects the
        // model.
        model->prepareOnAppear();
        return *model;
    }
    // Returns an empty string when no error is set, so tests can compare messages with EXPECT_EQ.
    std::string error() const { return app->error().value_or(""); }
    // Writes the given text into the fixture's temp directory under the given name and returns the
    // full path, for drop and load tests.
    fs::path presetFile(const std::string& file, const std::string& text) {
        const fs::path p = temp.path() / file;
        std::ofstream(p) << text;
        return p;
    }
};

// A preset whose description carries its own name element. It checks that the title comes from
// that name rather than from the file name.
const char* const namedPreset =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" crs:Exposure2012=\"+0.30\">"
    "<crs:Name><rdf:Alt><rdf:li xml:lang=\"x-default\">Nunta caldă</rdf:li></rdf:Alt></crs:Name>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";
// A preset without a name element. In the drop test its title comes from the file name without
// extension: "Vara Mea.XMP" gives "Vara Mea".
const char* const namelessPreset =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" crs:Contrast2012=\"+10\"/>"
    "</rdf:RDF></x:xmpmeta>";

// Worked sizes: the choose step is always 720x470 and the instant step always 560x500. The pro
// step grows from 560x480 with no catalogs to 560x760 with two, because only then does it list
// them. goBack always returns to the choose size.
TEST(NewProfileModel, sizesFollowTheModeAndTheImportedCatalogs) {
    struct Case {
        int catalogs;
        Mode mode;
        QSize size;
    };
    const Case cases[] = {{0, Mode::choose, {720, 470}}, {0, Mode::pro, {560, 480}}, {0, Mode::instant, {560, 500}},
                          {2, Mode::choose, {720, 470}}, {2, Mode::pro, {560, 760}}, {2, Mode::instant, {560, 500}}};
    for (const Case& c : cases) {
        Sheet s;
        // The second argument of saveCatalog is the catalog's photo count. Catalogs saved this way
        // are imported before the sheet opens.
        for (int i = 0; i < c.catalogs; ++i) saveCatalog("C" + std::to_string(i), 100);
        NewProfileModel& m = s.open();
        // Every imported catalog starts chosen, and smart previews start off when no catalog is
        // marked as lacking raws.
        EXPECT_EQ(m.chosen().size(), std::size_t(c.catalogs));
        EXPECT_FALSE(m.fromPreviews());
        if (c.mode == Mode::pro) m.choosePro();
        if (c.mode == Mode::instant) m.chooseInstant();
        EXPECT_EQ(m.mode(), c.mode);
        EXPECT_EQ(m.sheetSize(), c.size) << c.catalogs;
        m.goBack();
        EXPECT_EQ(m.sheetSize(), QSize(720, 470));
    }
}

TEST(NewProfileModel, aCatalogLackingRawsTurnsSmartPreviewsOn) {
    Sheet s;
    saveCatalog("A", 10);
    // B's third argument marks it the way the test name describes. One such catalog among several
    // is enough to start with previews on.
    saveCatalog("B", 10, 1);
    EXPECT_TRUE(s.open().fromPreviews());
}

TEST(NewProfileModel, theRouterAsksForTheProfessionalStepOnlyWithCatalogs) {
    {
        Sheet s;
        s.start();
        // With no imported catalogs the auto-pro request is ignored: the sheet stays on the
        // choice, and the flag stays set rather than being consumed.
        s.router->setNewProfileAutoPro(true);
        NewProfileModel& m = s.open();
        EXPECT_EQ(m.mode(), Mode::choose);
        EXPECT_TRUE(s.router->newProfileAutoPro());
    }
    {
        Sheet s;
        saveCatalog("A", 600);
        s.start();
        s.router->setNewProfileAutoPro(true);
        s.router->setPendingPreset(fs::path("/presete/cald.xmp"));
        s.router->setPendingPresetTitle("Cald");
        s.router->setPendingProfileName("Nunți");
        NewProfileModel& m = s.open();
        // With catalogs, the request moves straight to the pro step and clears the flag. It also
        // takes the pending name, preset path and title from the router.
        EXPECT_EQ(m.mode(), Mode::pro);
        EXPECT_FALSE(s.router->newProfileAutoPro());
        EXPECT_EQ(m.name(), QString::fromUtf8("Nunți"));
        EXPECT_EQ(m.presetURL(), fs::path("/presete/cald.xmp"));
        EXPECT_EQ(m.presetTitle(), QString::fromUtf8("Cald"));
        EXPECT_FALSE(m.autoPreset());  // a preset file was handed over
    }
    {
        Sheet s;
        saveCatalog("A", 600);
        s.start();
        s.router->setNewProfileAutoPro(true);
        NewProfileModel& m = s.open();
        // Without a pending name or preset, the pro step fills in its default name and uses the
        // automatic style.
        EXPECT_EQ(m.name(), QString::fromUtf8("Profil profesional"));
        EXPECT_TRUE(m.autoPreset());
    }
}

TEST(NewProfileModel, namesAreTrimmedOfSpacesAndTabsOnly) {
    Sheet s;
    NewProfileModel& m = s.open();
    // " \t " trims to empty, so it is invalid. Because it is not empty as typed, choosePro does
    // not replace it with the default name.
    m.setName(QString::fromUtf8(" \t "));
    m.choosePro();
    EXPECT_EQ(m.name(), QString::fromUtf8(" \t "));  // not empty, so not replaced
    EXPECT_FALSE(m.nameIsValid());
    EXPECT_FALSE(m.canContinue());
    // "Stil\n" is valid because the newline is not trimmed, as the kit check below shows.
    m.setName(QString::fromUtf8("Stil\n"));
    EXPECT_TRUE(m.nameIsValid());
    EXPECT_EQ(kit::trimSpacesAndTabs(QString::fromUtf8("\t Nunți \t")), QString::fromUtf8("Nunți"));
    EXPECT_EQ(kit::trimSpacesAndTabs(QString::fromUtf8(" a\n")), QString::fromUtf8("a\n"));
}

// ---- the style ----

TEST(NewProfileModel, withoutAnyCatalogTheInstantStyleIsNeutralUntilTheScanFindsSome) {
    // The scan has not run yet and there are no imported catalogs, so the instant step starts
    // neutral. Once finishAll lets the scan find /foto/nunti.lrcat, it switches to the automatic
    // style.
    Sheet s;
    s.onDisk = {found("/foto/nunti.lrcat", 10)};
    NewProfileModel& m = s.open();
    m.chooseInstant();
    EXPECT_EQ(m.name(), QString::fromUtf8("Profil instant"));
    EXPECT_FALSE(m.autoPreset());
    EXPECT_EQ(m.styleSymbol(), QStringLiteral("doc.text"));
    EXPECT_TRUE(m.styleCaption().startsWith(QString::fromUtf8("Neutru: aplicația")));
    EXPECT_EQ(m.presetTitle(), QString::fromUtf8("Neutru (doar expunere și culoare)"));
    // The neutral choice is backed by a real preset file written under Store::root() at once, not
    // only when a profile is created.
    EXPECT_TRUE(fs::exists(Store::root() / "Neutru.xmp"));
    s.finishAll();
    EXPECT_TRUE(m.autoPreset());
    EXPECT_EQ(m.styleSymbol(), QStringLiteral("wand.and.stars"));
    EXPECT_EQ(m.styleCaption(), QString::fromUtf8("Se creează automat din editările tale din Lightroom."));
}

TEST(NewProfileModel, aScanThatFindsNothingLeavesTheNeutralStyle) {
    Sheet s;
    // The scan skips this path, so the found list stays empty and the neutral preset remains the
    // style.
    s.onDisk = {found("/date/Vendrel/Catalogs/x/catalog.lrcat", 1)};  // the application's own copy
    NewProfileModel& m = s.open();
    s.finishAll();
    m.chooseInstant();
    EXPECT_TRUE(m.foundCatalogs().empty());
    EXPECT_FALSE(m.autoPreset());
    EXPECT_EQ(m.presetURL(), Store::root() / "Neutru.xmp");
}

TEST(NewProfileModel, importedCatalogsGiveTheAutomaticStyleAtOnce) {
    Sheet s;
    saveCatalog("A", 30);
    NewProfileModel& m = s.open();
    m.chooseInstant();
    EXPECT_TRUE(m.autoPreset());
    // The automatic style has no preset file yet; one is built at creation.
    EXPECT_FALSE(m.presetURL());
}

TEST(NewProfileModel, aLoadedPresetStaysWhenTheScanEnds) {
    Sheet s;
    s.onDisk = {found("/foto/nunti.lrcat", 10)};
    NewProfileModel& m = s.open();
    m.chooseInstant();
    // The preset is loaded while the scan is still queued. The scan ending must not replace the
    // user's choice with the automatic style.
    ASSERT_TRUE(m.loadPresetFile(s.presetFile("cald.xmp", namedPreset)));
    s.finishAll();
    EXPECT_TRUE(m.customPreset());
    EXPECT_FALSE(m.autoPreset());
    EXPECT_EQ(m.presetTitle(), QString::fromUtf8("Nunta caldă"));
    EXPECT_EQ(m.styleCaption(), QString::fromUtf8("Presetul tău: Nunta caldă"));
    // Back to the automatic style, which the found catalog allows.
    m.returnToAutomatic();
    EXPECT_FALSE(m.customPreset());
    EXPECT_TRUE(m.autoPreset());
}

TEST(NewProfileModel, theScanKeepsTheSixNewestUsableCatalogs) {
    Sheet s;
    // Seven usable catalogs plus one under a backup-named folder. The backup is excluded and only
    // six are kept: c0 is dropped, and the list runs from c6 to c1, as the assertions show.
    for (int i = 0; i < 7; ++i) s.onDisk.push_back(found("/foto/c" + std::to_string(i) + ".lrcat", 100 - i));
    s.onDisk.push_back(found("/foto/c.bak-Vendrel/x.lrcat", 0));
    NewProfileModel& m = s.open();
    s.finishAll();
    ASSERT_EQ(m.foundCatalogs().size(), 6u);
    EXPECT_EQ(m.foundCatalogs().front(), fs::path("/foto/c6.lrcat"));
    EXPECT_EQ(m.foundCatalogs().back(), fs::path("/foto/c1.lrcat"));
}

TEST(NewProfileModel, dropsTakeTheFirstXmpAndRefuseEverythingElse) {
    Sheet s;
    NewProfileModel& m = s.open();
    m.chooseInstant();
    // The neutral preset path is captured so each refused drop can be checked to leave it in
    // place.
    const fs::path neutral = *m.presetURL();
    const QString jpg = QString::fromStdString((s.temp.path() / "poza.jpg").string());

    // A non-.xmp file is refused with its own message, and the preset is unchanged.
    EXPECT_FALSE(m.dropPresetFiles({jpg}));
    EXPECT_EQ(s.error(), "Trage un fișier preset Lightroom (.xmp).");
    EXPECT_EQ(m.presetURL(), neutral);

    // The error is cleared between cases so each check sees only the message its own drop
    // produced.
    s.app->setError(std::nullopt);
    const fs::path bad = s.presetFile("stricat.xmp", "nu este xml");
    // A .xmp file that is not valid XML gets a different message and also leaves the preset
    // unchanged.
    EXPECT_FALSE(m.dropPresetFiles({QString::fromStdString(bad.string())}));
    EXPECT_EQ(s.error(), "Fișierul ales nu este un preset Lightroom valid.");
    EXPECT_EQ(m.presetURL(), neutral);

    s.app->setError(std::nullopt);
    const fs::path upper = s.presetFile("Vara Mea.XMP", namelessPreset);
    // In a mixed list the non-.xmp entry is skipped and the first .xmp is taken. The upper-case
    // extension is accepted.
    EXPECT_TRUE(m.dropPresetFiles({jpg, QString::fromStdString(upper.string())}));
    EXPECT_FALSE(s.app->error());
    EXPECT_EQ(m.presetURL(), upper);
    EXPECT_EQ(m.presetTitle(), QString::fromUtf8("Vara Mea"));
    EXPECT_TRUE(m.customPreset());
}

// ---- the professional step ----

TEST(NewProfileModel, theCatalogListMeasuresAndCountsItsCatalogs) {
    // Worked heights: one row is 56, and each further row adds 52 (108 for two). Six rows give 56
    // + 5*52 = 316, and seven are capped at 320. The sort picker appears from two catalogs.
    for (auto [n, height] : {std::pair{1, 56}, {2, 108}, {6, 316}, {7, 320}}) {
        Sheet s;
        for (int i = 0; i < n; ++i) saveCatalog("C" + std::to_string(i), 10);
        NewProfileModel& m = s.open();
        EXPECT_EQ(m.catalogListHeight(), height);
        EXPECT_EQ(m.showsSortPicker(), n >= 2);
    }
    // The warning threshold is 500 photos: 499 and 0 warn, 500 does not. Creation is allowed in
    // every case, because the count is only advice.
    for (auto [usable, warns] : {std::pair{499, true}, {500, false}, {0, true}}) {
        Sheet s;
        saveCatalog("A", usable);
        NewProfileModel& m = s.open();
        m.choosePro();
        EXPECT_EQ(m.chosenPhotoCount(), usable);
        EXPECT_EQ(m.countLineWarns(), warns);
        EXPECT_EQ(m.countLineText(),
                  warns ? QString::fromUtf8(
                              " fotografii. Pentru rezultate bune: minim 500, din cel puțin 3 evenimente diferite.")
                        : QString::fromUtf8(" fotografii de antrenare"));
        EXPECT_TRUE(m.canCreatePro());  // the count is not a condition
    }
}

TEST(NewProfileModel, smartPreviewCountsShowTheLargerCountAndPruneTheChoice) {
    Sheet s;
    const TrainingCatalog a = saveCatalog("A", 10, 5);
    const TrainingCatalog b = saveCatalog("B", 0, 0);
    // A's stats make the preview count 40 against a raw count of 10, so the count shown changes
    // once the queued count finishes.
    s.stats[a.source] = CatalogStats{50, 10, 5, 40};
    NewProfileModel& m = s.open();
    s.finishAll();  // the scan
    ASSERT_TRUE(m.fromPreviews());
    m.choosePro();
    // Entering the pro step with previews on queues a count, and counting() reports it until
    // finishAll.
    EXPECT_TRUE(m.counting());
    EXPECT_EQ(m.trainableCount(a), 10);  // until the count ends
    s.finishAll();
    EXPECT_EQ(m.trainableCount(a), 40);
    // B has nothing to train once counted, so it is dropped from the choice.
    EXPECT_EQ(m.chosen(), std::set<Uuid>{a.id});  // B has nothing to train
    m.setFromPreviews(false);
    // Turning previews off queues no work and falls back to the raw count.
    EXPECT_TRUE(s.work.empty());
    EXPECT_EQ(m.trainableCount(a), 10);
    m.setFromPreviews(true);
    // Turning previews back on queues a fresh count rather than reusing the earlier result.
    EXPECT_EQ(s.work.size(), 1u);  // a new count
}

TEST(NewProfileModel, aCatalogWithNothingToTrainCanBeUntickedButNotTicked) {
    Sheet s;
    const TrainingCatalog empty = saveCatalog("Gol", 0);
    const TrainingCatalog full = saveCatalog("Plin", 30);
    NewProfileModel& m = s.open();
    m.choosePro();
    ASSERT_EQ(m.chosen().size(), 2u);
    // An empty catalog can be unticked. The second toggle is ignored because it has nothing to
    // train.
    m.toggleCatalog(empty.id);
    EXPECT_EQ(m.chosen(), std::set<Uuid>{full.id});
    m.toggleCatalog(empty.id);
    EXPECT_EQ(m.chosen(), std::set<Uuid>{full.id});
    m.toggleCatalog(full.id);
    EXPECT_TRUE(m.chosen().empty());
    // With nothing chosen, the pro step cannot create.
    EXPECT_FALSE(m.canCreatePro());
}

TEST(NewProfileModel, continueHandsTheProfileOverAndOpensTheImport) {
    Sheet s;
    NewProfileModel& m = s.open();
    m.choosePro();
    // Leading and trailing spaces are trimmed when the name is handed to the router.
    m.setName(QString::fromUtf8("  Nunți "));
    ASSERT_TRUE(m.canContinue());
    // Without catalogs, the pro step's action is to close, hand over a pending profile, and
    // request an import in the library.
    m.continueToLibrary();
    EXPECT_TRUE(m.closed());
    EXPECT_FALSE(s.router->showNewProfile());
    EXPECT_TRUE(s.router->importRequested());
    EXPECT_EQ(s.router->route(), model::Route::library());
    EXPECT_TRUE(s.router->pendingAutoPreset());
    EXPECT_FALSE(s.router->pendingPreset());
    EXPECT_EQ(s.router->pendingProfileName(), "Nunți");
    s.model.reset();
    EXPECT_TRUE(s.router->pendingAutoPreset());  // closing after handing over keeps the hand-over

    // After the import the sheet opens again in the professional step with what was handed over.
    saveCatalog("Nuntă", 700);
    // After the import, the app reloads with a catalog, and the sheet reopens directly in the pro
    // step.
    s.app->reload();
    s.router->setNewProfileAutoPro(true);
    NewProfileModel& again = s.open();
    EXPECT_EQ(again.mode(), Mode::pro);
    EXPECT_EQ(again.name(), QString::fromUtf8("Nunți")) << "the typed name comes back with the automatic style";
    EXPECT_TRUE(again.autoPreset());
    // Closed without creating: the hand-over is given back.
    again.dismiss();
    EXPECT_FALSE(s.router->pendingAutoPreset());
    EXPECT_EQ(s.router->pendingProfileName(), "");
}

TEST(NewProfileModel, aSheetTheShellClosesGivesTheHandOverBack) {
    Sheet s;
    s.start();
    s.router->setPendingPreset(fs::path("/presete/cald.xmp"));
    s.router->setPendingPresetTitle("Cald");
    s.router->setPendingProfileName("Nunți");
    NewProfileModel& m = s.open();
    EXPECT_EQ(m.name(), QString::fromUtf8("Nunți"));
    s.router->setShowNewProfile(false);  // Escape through the sheet host: the sheet is only deleted
    s.model.reset();
    EXPECT_FALSE(s.router->pendingPreset());
    EXPECT_EQ(s.router->pendingProfileName(), "");
    EXPECT_EQ(s.router->pendingPresetTitle(), "Cald");  // as creating leaves it
    // A sheet that took nothing leaves the router alone.
    s.router->setPendingProfileName("Altul");
    s.open();
    s.model.reset();
    EXPECT_EQ(s.router->pendingProfileName(), "Altul");
}

TEST(NewProfileModel, creatingSavesCatalogsInOrderAndEngineThenTrains) {
    // The same flow runs with and without previews; the engine saved on the profile follows that
    // choice.
    for (bool previews : {false, true}) {
        Sheet s;
        // B is saved first, but A and C are saved after it with later third arguments. The
        // profile's catalog order checked below comes from the model, not from saving order.
        const TrainingCatalog b = saveCatalog("B", 300, 1, 10);
        const TrainingCatalog a = saveCatalog("A", 300, 0, 20);
        const TrainingCatalog c = saveCatalog("C", 300, 0, 30);
        s.start();
        s.router->setPendingAutoPreset(true);
        // The pending preset title is set before opening. Creation must leave it as it was while
        // clearing the auto-preset flag.
        s.router->setPendingPresetTitle("titlu");
        NewProfileModel& m = s.open();
        s.finishAll();
        m.choosePro();
        m.setFromPreviews(previews);
        s.finishAll();  // counts, when on
        m.toggleCatalog(b.id);
        m.setName(QString::fromUtf8(" Nunți\t"));
        m.createProfile();
        // The second press is ignored while the first is running, so exactly one work item is
        // queued.
        m.createProfile();  // a double press makes one profile
        EXPECT_TRUE(m.creating());
        ASSERT_EQ(s.work.size(), 1u);
        s.finishAll();
        ASSERT_EQ(s.app->profiles().size(), 1u);
        const Profile p = s.app->profiles().front();
        EXPECT_EQ(p.name, "Nunți");
        // The profile's preset name is "Stilul meu", not the router's pending title.
        EXPECT_EQ(p.presetName, "Stilul meu");
        EXPECT_EQ(p.catalogIDs, (std::vector<Uuid>{a.id, c.id}));  // the model's order (by name)
        EXPECT_EQ(p.engine, previews ? "preview" : "fast");
        EXPECT_TRUE(fs::exists(p.preset()));
        ASSERT_EQ(s.catalogBuilds.size(), 1u);
        EXPECT_EQ(s.catalogBuilds[0].size(), 2u);
        // The temporary preset the build produced is deleted once the profile holds its own copy.
        EXPECT_FALSE(fs::exists(s.builtPresets[0]));  // the temporary preset is gone
        EXPECT_FALSE(s.router->showNewProfile());
        EXPECT_EQ(s.router->route(), model::Route::profile(p.id));
        EXPECT_FALSE(s.router->pendingAutoPreset());
        EXPECT_EQ(s.router->pendingPresetTitle(), "titlu");
        ASSERT_TRUE(s.app->profileBuild());
        EXPECT_EQ(s.app->profileBuild()->profileID, p.id);
        // The training started by creation is cancelled and awaited, so the next loop iteration
        // starts without a running build.
        s.app->cancelProfileBuild();
        s.main->runUntil([&] { return !s.app->profileBuild(); });
    }
}

TEST(NewProfileModel, failedCreationsLeaveNoProfileAndTheSheetOpen) {
    struct Case {
        ProfileWorld::Build build;
        bool saveFails;
        std::string error;
    };
    // Three failure sources: too few edited photos, a failing build with its own message, and a
    // failing save. Each must leave no profile folder and no built preset behind.
    const Case cases[] = {
        {ProfileWorld::Build::tooFew, false,
         "Cataloagele alese au prea puține fotografii editate pentru a crea un preset (minim 20). Încarcă un preset "
         "sau adaugă cataloage."},
        {ProfileWorld::Build::fails, false, "Discul este plin."},
        {ProfileWorld::Build::ok, true, "Nu pot salva profilul."},
    };
    for (const Case& c : cases) {
        Sheet s;
        saveCatalog("A", 300);
        s.build = c.build;
        s.saveFails = c.saveFails;
        NewProfileModel& m = s.open();
        m.choosePro();
        m.createProfile();
        s.finishAll();
        EXPECT_EQ(s.error(), c.error);
        EXPECT_EQ(s.profileFolders(), 0u) << c.error;  // made whole or not at all
        for (const fs::path& p : s.builtPresets) EXPECT_FALSE(fs::exists(p));
        EXPECT_FALSE(m.closed());
        EXPECT_FALSE(m.creating());
        EXPECT_TRUE(s.router->showNewProfile());
        // The route stays at home and the sheet stays open, so the user can retry after the error.
        EXPECT_EQ(s.router->route(), model::Route::home());
    }
}

TEST(NewProfileModel, anotherTrainingDisablesCreation) {
    Sheet s;
    saveCatalog("A", 300);
    s.start();
    model::ProfileBuildStatus other;
    other.profileID = Uuid::random();
    // Another profile's training is already running when the sheet opens.
    s.app->setProfileBuild(other);
    NewProfileModel& m = s.open();
    m.choosePro();
    EXPECT_TRUE(m.otherTrainingRuns());
    EXPECT_FALSE(m.canCreatePro());
    m.createProfile();
    EXPECT_TRUE(s.work.size() <= 1u);  // only the scan
    s.finishAll();
    EXPECT_EQ(s.profileFolders(), 0u);
    s.app->setProfileBuild(std::nullopt);
    // Clearing the other training re-enables creation without reopening the sheet.
    EXPECT_TRUE(m.canCreatePro());
    // A training that starts while the profile is being made: the profile is not kept.
    m.createProfile();
    s.app->setProfileBuild(other);
    s.finishAll();
    EXPECT_EQ(s.profileFolders(), 0u);
    // A training started mid-creation is detected when the work finishes; the profile is then
    // discarded and this message is shown.
    EXPECT_EQ(s.error(), "Un profil se antrenează acum. Încearcă după ce se termină.");
    EXPECT_FALSE(m.closed());
    s.app->setProfileBuild(std::nullopt);
}

// ---- the instant profile ----

struct WithBaseModel {
    // Separate temp directories for the runtime area, the resources and the model source. The
    // runtime variable points at its own directory for the test's lifetime.
    orvane::testing::TempDir runtime, resources, models;
    orvane::testing::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
    orvane::testing::VaultSession vault{resources.path()};
    void install() {
        // A model folder is written, collected, packed and sealed into BaseModel.vrv under
        // resources, where instant creation looks for it. Tests that skip install() see it
        // missing.
        orvane::testing::writeModelFolder(models.path(), 0.25f, 200.0f);
        writeFileAtomically(resources.path() / "BaseModel.vrv",
                            VaultFormat::seal(VaultFormat::pack(VaultFormat::collect(models.path()))));
    }
};

TEST(NewProfileModel, instantCreationOpensTheProfileAndLaterTheReadySheet) {
    WithBaseModel base;
    base.install();
    Sheet s;
    NewProfileModel& m = s.open();
    m.chooseInstant();
    m.setName(QString::fromUtf8(" Rapid "));
    m.createInstantProfile();
    EXPECT_TRUE(m.creating());
    // While creating, the instant button is disabled, so a second request cannot start.
    EXPECT_FALSE(m.canCreateInstant());
    s.finishAll();  // the scan (nothing found) and the creation
    ASSERT_EQ(s.app->profiles().size(), 1u);
    const Profile p = s.app->profiles().front();
    EXPECT_EQ(p.name, "Rapid");
    EXPECT_TRUE(p.isInstant());
    EXPECT_TRUE(p.isBuilt());
    EXPECT_EQ(s.router->route(), model::Route::profile(p.id));
    EXPECT_FALSE(s.router->showNewProfile());
    EXPECT_FALSE(s.app->profileReady());
    // Worked timing: the ready sheet has not appeared after 399 ms and appears at exactly 400 ms.
    s.main->advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(s.app->profileReady());
    s.main->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(s.app->profileReady());
    EXPECT_EQ(s.app->profileReady()->id, p.id);
}

TEST(NewProfileModel, theAutomaticInstantStyleWaitsForTheScanAndFallsBackToNeutral) {
    WithBaseModel base;
    base.install();
    Sheet s;
    // The imported catalog has 5 photos and the build is forced to report too few. The automatic
    // style therefore has to fall back to the neutral preset.
    saveCatalog("A", 5);
    s.onDisk = {found("/foto/nunti.lrcat", 1)};
    s.build = ProfileWorld::Build::tooFew;
    NewProfileModel& m = s.open();
    m.chooseInstant();
    ASSERT_TRUE(m.autoPreset());
    m.createInstantProfile();
    // Creation was requested while the scan is still queued; the build does not start until the
    // scan ends.
    ASSERT_EQ(s.work.size(), 1u);  // still the scan: the build waits for it
    s.finish();
    ASSERT_EQ(s.catalogBuilds.size(), 0u);
    s.finishAll();
    ASSERT_EQ(s.catalogBuilds.size(), 1u);  // the imported catalogs; the found one is not read
    EXPECT_TRUE(s.fileBuilds.empty());
    ASSERT_EQ(s.app->profiles().size(), 1u);
    // The fallback is recorded by the neutral preset's name.
    EXPECT_EQ(s.app->profiles().front().presetName, "Neutru");
}

// The temporary file of the automatic style is not what the profile is called after.
TEST(NewProfileModel, anInstantProfileFromTheAutomaticStyleCarriesThePresetsOwnName) {
    WithBaseModel base;
    base.install();
    Sheet s;
    saveCatalog("A", 300);
    NewProfileModel& m = s.open();
    m.chooseInstant();
    ASSERT_TRUE(m.autoPreset());
    m.setName(QString::fromUtf8("Rapid"));
    m.createInstantProfile();
    s.finishAll();
    ASSERT_EQ(s.catalogBuilds.size(), 1u);
    ASSERT_EQ(s.app->profiles().size(), 1u);
    const Profile made = s.app->profiles().front();
    EXPECT_TRUE(made.isInstant());
    // The profile takes the automatic style's own preset name, even though its file is temporary.
    EXPECT_EQ(made.presetName, "Stilul meu");
}

TEST(NewProfileModel, aMissingBaseModelKeepsTheSheetOpen) {
    WithBaseModel base;  // nothing installed
    Sheet s;
    s.onDisk = {found("/foto/nunti.lrcat", 1)};
    NewProfileModel& m = s.open();
    s.finishAll();
    m.chooseInstant();
    m.createInstantProfile();
    s.finishAll();
    // Without an installed base model, the build runs and then creation fails with this message.
    // The sheet stays usable.
    EXPECT_EQ(s.error(), "Modelul de bază lipsește din aplicație.");
    EXPECT_FALSE(m.closed());
    EXPECT_FALSE(m.creating());
    EXPECT_EQ(s.profileFolders(), 0u);
    ASSERT_EQ(s.fileBuilds.size(), 1u);
    EXPECT_FALSE(fs::exists(s.builtPresets[0]));  // the temporary preset is removed on failure too
}

// ---- closing while work runs ----

TEST(NewProfileModel, closingDuringAScanACountOrACreationChangesNothingLater) {
    WithBaseModel base;
    base.install();
    // Step 0 closes with the scan queued, step 1 with a catalog count queued, and step 2 with an
    // instant creation queued behind the automatic build.
    for (int step = 0; step < 3; ++step) {
        Sheet s;
        const TrainingCatalog a = saveCatalog("A", 300, 2);
        s.stats[a.source] = CatalogStats{10, 10, 8, 9};
        s.onDisk = {found("/foto/nunti.lrcat", 1)};
        NewProfileModel& m = s.open();
        if (step == 1) m.choosePro();  // a count waits
        if (step == 2) {
            s.finishAll();
            m.chooseInstant();
            m.createInstantProfile();  // the automatic build waits
            s.finish();
            ASSERT_EQ(s.work.size(), 1u);  // the creation waits
        }
        // Destroying the model stands in for the sheet closing. Work that finishes afterwards must
        // not change the route, set an error or save anything.
        s.model.reset();  // the sheet goes
        const model::Route route = s.router->route();
        s.finishAll();
        EXPECT_EQ(s.router->route(), route);
        EXPECT_FALSE(s.app->error());
        EXPECT_EQ(s.profileFolders(), 0u);
        EXPECT_TRUE(s.app->profiles().empty());
        for (const fs::path& p : s.builtPresets) EXPECT_FALSE(fs::exists(p));
        // Advancing past the 400 ms delay shows that no ready sheet appears later either.
        s.main->advance(std::chrono::seconds(1));
        EXPECT_FALSE(s.app->profileReady());
    }
}

}  // namespace
