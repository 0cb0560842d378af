/*
 * Exercises ProfileDetailModel on a ProfileScreenWorld fixture. Each test first writes profiles,
 * catalogs or projects to disk and then calls start(), so the application model loads them. It
 * then opens one or more models and checks two things: the model's own copy, and the stored entry
 * read back through app->profiles(). Dialog answers are queued in advance on the fixture's dialogs
 * (names, files, saveFiles, alertAnswers), and the questions the model asked are read back from
 * dialogs.asked.
 */
#include "app/profiles/profile_detail_model.h"

#include <gtest/gtest.h>

#include "app/profiles/profile_detail_world.h"
#include "app/profiles/profiles_list_model.h"
#include "core/base/atomic_file.h"
#include "core/store/project.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

namespace orvane::profiles {
namespace {

namespace fs = std::filesystem;
using testing::ProfileScreenWorld;

// A minimal develop preset whose display name is "Rece" and which sets a single adjustment.
// unbuilt() writes it as every helper profile's preset, and the preset test swaps the name inside
// it.
const char* const presetText =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" crs:Contrast2012=\"+10\">"
    "<crs:Name><rdf:Alt><rdf:li xml:lang=\"x-default\">Rece</rdf:li></rdf:Alt></crs:Name>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";

// Saves a profile that was never built, so isBuilt() and isDefault() are false for it. Its
// presetName says "Cald" while the file says "Rece", which lets a test see when the name is read
// again from the file.
Profile unbuilt(const std::string& name) {
    Profile p;
    p.id = Uuid::random();
    p.name = name;
    p.presetName = "Cald";
    p.save();
    writeFileAtomically(p.preset(), presetText);
    return p;
}

// Saves a training catalog in its own folder. photos is usable plus rawMissing, so a rawMissing of
// 0 means every raw file is present. previews may be nullopt, in which case only usable photos
// count.
TrainingCatalog catalog(const std::string& name, int usable, int rawMissing, std::optional<std::int64_t> previews,
                        const std::string& imported) {
    TrainingCatalog c;
    c.id = Uuid::random();
    c.name = name;
    c.source = "/catalogs/" + name + ".lrcat";
    // The import time decides the default newest-first order of the visible catalogs.
    c.imported = *IsoDate::parse(imported);
    c.photos = usable + rawMissing;
    c.usable = usable;
    c.rawMissing = rawMissing;
    c.previews = previews;
    fs::create_directories(c.dir());
    Store::save(c, c.file());
    return c;
}

class ProfileDetail : public ProfileScreenWorld {
protected:
    ProfileDetailModel open(const Profile& p, ProfileDetailServices services = ProfileDetailServices::standard()) {
        return ProfileDetailModel(*app, *router, p, std::move(services));
    }
    // Reads the entry from the application model's list, so assertions see what was saved and
    // reloaded rather than the screen's own copy. Returns nullptr once the profile is gone.
    const Profile* stored(const Uuid& id) {
        for (const auto& p : app->profiles())
            if (p.id == id) return &p;
        return nullptr;
    }
};

// Sets up two built profiles and one unbuilt. With no preferred profile the first built one (A) is
// the default. makeDefault on B records B's id under "defaultProfile" and moves the default to B.
TEST_F(ProfileDetail, theDefaultIsThePreferredBuiltProfileElseTheFirstBuiltOne) {
    const Profile a = orvane::testing::builtProfile("A");
    const Profile b = orvane::testing::builtProfile("B");
    const Profile c = unbuilt("C");
    start();
    ProfileDetailModel first(*app, *router, a), second(*app, *router, b), third(*app, *router, c);
    EXPECT_TRUE(first.isDefault());
    EXPECT_FALSE(second.isDefault());
    EXPECT_FALSE(third.isDefault());

    second.makeDefault();
    EXPECT_EQ(defaults->textValue("defaultProfile"), b.id.text());
    EXPECT_TRUE(second.isDefault());
    EXPECT_FALSE(first.isDefault());

    // A preferred profile that is not built (or gone) falls back to the first built one.
    router->setPreferredProfile(c.id);
    EXPECT_TRUE(first.isDefault());
    router->setPreferredProfile(Uuid::random());
    EXPECT_TRUE(first.isDefault());
}

// Covers both ways of renaming: the inline field (setName, commitName, revertName) and the
// header's dialog (rename). The dialog's answers are queued in dialogs.names and one is used per
// call.
TEST_F(ProfileDetail, theNameIsCommittedTrimmedOrPutBack) {
    const Profile p = unbuilt("Stil");
    start();
    ProfileDetailModel m(*app, *router, p);
    m.setName("  Stil nou\t");
    EXPECT_TRUE(m.nameChanged());
    m.commitName();
    EXPECT_EQ(m.profile().name, "Stil nou");
    EXPECT_FALSE(m.nameChanged());
    // stored() proves the trimmed name reached the store, not only the screen's copy.
    EXPECT_EQ(stored(p.id)->name, "Stil nou");

    m.setName("Altceva");
    m.revertName();
    EXPECT_EQ(m.profile().name, "Stil nou");
    EXPECT_EQ(stored(p.id)->name, "Stil nou");

    // An empty field: no save button, and Return puts the saved name back.
    m.setName("   ");
    EXPECT_FALSE(m.nameChanged());
    m.commitName();
    EXPECT_EQ(m.profile().name, "Stil nou");

    // The header's rename: an empty or unchanged answer changes nothing.
    dialogs.names = {QString("   "), QString("Stil nou"), QString("  Nume din dialog  ")};
    m.rename();
    m.rename();
    EXPECT_EQ(stored(p.id)->name, "Stil nou");
    // The third answer is trimmed before saving, just as the inline field's text is.
    m.rename();
    EXPECT_EQ(m.profile().name, "Nume din dialog");
    EXPECT_EQ(stored(p.id)->name, "Nume din dialog");
    m.revertName();
    EXPECT_EQ(m.profile().name, "Nume din dialog") << "Escape after a rename keeps it";
    EXPECT_EQ(dialogs.asked.back().message, "Redenumește profilul");
}

// Three outcomes for a chosen file: not XML, a write that throws after the temporary file exists,
// and a valid preset. The first two must leave the old file byte for byte and keep the old
// presetName.
TEST_F(ProfileDetail, anewPresetReplacesTheOldOnlyWhenItIsAPresetAndTheCopyWorks) {
    orvane::testing::TempDir dir;
    const Profile p = unbuilt("Stil");
    start();
    const std::string before = readWholeFile(p.preset());

    // Not a develop preset: the fixed text, the same file.
    writeFileAtomically(dir.path() / "nu.xmp", "nu este xml");
    ProfileDetailModel m(*app, *router, p);
    m.replacePreset(dir.path() / "nu.xmp");
    EXPECT_EQ(app->error(), "Fișierul ales nu este un preset Lightroom valid.");
    EXPECT_EQ(readWholeFile(p.preset()), before);
    EXPECT_EQ(stored(p.id)->presetName, "Cald");

    // A copy that fails at its last moment: the old preset and its name stay.
    const std::string chosen = std::string(presetText).replace(std::string(presetText).find("Rece"), 4, "Nou");
    writeFileAtomically(dir.path() / "nou.xmp", chosen);
    // The failing writer still goes through writeFileAtomically, but its hook throws a no-space
    // error. That must surface as the localized disk-full text.
    ProfileDetailServices failing = ProfileDetailServices::standard();
    failing.writePreset = [](const fs::path& target, std::string_view bytes) {
        writeFileAtomically(target, bytes, [] {
            throw fs::filesystem_error("copy", std::make_error_code(std::errc::no_space_on_device));
        });
    };
    ProfileDetailModel broken(*app, *router, p, failing);
    broken.replacePreset(dir.path() / "nou.xmp");
    EXPECT_EQ(app->error(), std::optional<std::string>("Nu mai este loc pe disc.")) << "the system's text goes to the log";
    EXPECT_EQ(readWholeFile(p.preset()), before);
    EXPECT_EQ(broken.profile().presetName, "Cald");
    // The folder should hold the same two entries as before the attempt; a leftover temporary file
    // would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(p.dir()), fs::directory_iterator()), 2) << "no temporary file left";

    // A good one replaces the file and the name; the profile's own preset only refreshes the name.
    m.replacePreset(dir.path() / "nou.xmp");
    EXPECT_EQ(readWholeFile(p.preset()), chosen);
    EXPECT_EQ(stored(p.id)->presetName, "Nou");
    // Rewrites the preset in place, so choosing the profile's own file makes source and target the
    // same path. The bytes stay and only presetName is read again.
    writeFileAtomically(p.preset(), presetText);
    m.replacePreset(p.preset());
    EXPECT_EQ(readWholeFile(p.preset()), presetText);
    EXPECT_EQ(stored(p.id)->presetName, "Rece");

    // The open panel's answer goes the same way; a cancelled panel changes nothing.
    dialogs.files = {QStringList{}};
    m.choosePreset();
    EXPECT_EQ(dialogs.asked.back().message, "Alege presetul Lightroom (.xmp)");
    EXPECT_EQ(dialogs.asked.back().buttons, QStringList{"xmp"});
}

// One profile's tuning must reach only its own project. After the save there is a job for "Nunta",
// carrying the tuning, and none for the other profile's "Botez".
TEST_F(ProfileDetail, savingTheTuningGivesItToEveryProjectOfTheProfile) {
    orvane::testing::TempDir raws;
    const Profile p = orvane::testing::builtProfile("Stil");
    const Profile other = orvane::testing::builtProfile("Altul");
    const Project mine = Project::create("Nunta", raws.path(), p.id);
    const Project theirs = Project::create("Botez", raws.path(), other.id);
    start();
    ProfileDetailModel m(*app, *router, p);
    ProfileTuning t;
    t.basic.tint = 4;
    m.saveTuning(t);
    EXPECT_EQ(stored(p.id)->tuning, t);
    ASSERT_TRUE(app->jobs().count(mine.id));
    EXPECT_EQ(app->jobs().at(mine.id)->project().profileTuning, t);
    EXPECT_FALSE(app->jobs().count(theirs.id));

    // The zero tuning: the profile keeps none and the project's is cleared.
    m.saveTuning(ProfileTuning());
    EXPECT_FALSE(stored(p.id)->tuning);
    EXPECT_FALSE(app->jobs().at(mine.id)->project().profileTuning);
}

// The save must fail here. The test expects the error published, the screen still holding the new
// tuning, and no job created for the profile's project.
TEST_F(ProfileDetail, aFailedTuningSaveTouchesNoProject) {
    orvane::testing::TempDir raws;
    const Profile p = unbuilt("Stil");
    const Project mine = Project::create("Nunta", raws.path(), p.id);
    start();
    ProfileDetailModel m(*app, *router, p);
    // The profile's folder replaced by a file: the record cannot be written.
    fs::remove_all(p.dir());
    writeFileAtomically(p.dir(), "");
    ProfileTuning t;
    t.exposure = 1;
    m.saveTuning(t);
    EXPECT_TRUE(app->error());
    EXPECT_EQ(m.profile().tuning, t) << "the screen keeps the new tuning";
    EXPECT_FALSE(app->jobs().count(mine.id));
    // Removes the file that took the folder's place.
    fs::remove(p.dir());
}

// Three catalogs: Ana has every raw file, Botez misses five, and Anul misses two but is chosen by
// the profile. The profile also names an id the library does not have.
TEST_F(ProfileDetail, catalogsShownFollowRawFilesPreviewsSelectionAndSort) {
    const auto full = catalog("Ana", 40, 0, 10, "2025-01-01T10:00:00Z");
    const auto partial = catalog("Botez", 20, 5, 30, "2025-03-01T10:00:00Z");
    const auto chosen = catalog("Anul", 10, 2, std::nullopt, "2025-02-01T10:00:00Z");
    Profile p = unbuilt("Stil");
    p.catalogIDs = {chosen.id, Uuid::random()};
    p.save();
    start();
    auto names = [](const std::vector<TrainingCatalog>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c.name);
        return out;
    };
    ProfileDetailModel m(*app, *router, p);
    // Anul has the later import, so it comes first. Botez is left out because of its missing raw
    // files.
    EXPECT_EQ(names(m.visibleCatalogs()), (std::vector<std::string>{"Anul", "Ana"})) << "newest import first";
    defaults->set("catalogSort", Json("name"));
    EXPECT_EQ(names(m.visibleCatalogs()), (std::vector<std::string>{"Ana", "Anul"}));
    defaults->set("catalogSort", Json("ceva"));  // anything but "name" is newest first
    EXPECT_EQ(names(m.visibleCatalogs()), (std::vector<std::string>{"Anul", "Ana"}));
    // Anul is the only chosen catalog the library knows, and its 10 usable photos make the size;
    // the unknown id adds nothing.
    EXPECT_EQ(m.selectionSize(), 10);
    EXPECT_TRUE(m.canBuild()) << "a removed catalog still counts as a choice";

    // The same id with engine "preview" in a fresh model shows Botez too, still newest first.
    p.engine = "preview";
    ProfileDetailModel previews(*app, *router, p);
    EXPECT_EQ(names(previews.visibleCatalogs()), (std::vector<std::string>{"Botez", "Anul", "Ana"}));
    previews.setCatalogSelected(partial.id, true);
    // Botez counts max(20, 30) = 30. Anul has no previews and counts its 10 usable photos, for 40
    // in all.
    EXPECT_EQ(previews.selectionSize(), 30 + 10) << "the larger of usable and previews";

    // Unchecking Anul leaves only the unknown id. canBuild still holds because it tests the id
    // set, while selectedCatalogs lists only catalogs in the library and so is empty.
    m.setCatalogSelected(chosen.id, false);
    EXPECT_EQ(m.selected().size(), 1u);
    EXPECT_TRUE(m.canBuild());
    EXPECT_TRUE(m.selectedCatalogs().empty());
}

// Rows are compared as title=value, with the preset row's value (symbol "doc.text") blanked so the
// comparison ignores it.
TEST_F(ProfileDetail, theInformationRowsFollowHowTheProfileWasMade) {
    Profile instant = orvane::testing::builtProfile("Instant");
    instant.kind = "instant";
    instant.save();
    const Profile learned = orvane::testing::builtProfile("Învățat");
    const Profile fresh = unbuilt("Nou");
    start();
    auto titles = [&](const Profile& p) {
        QStringList out;
        for (const auto& r : ProfileDetailModel(*app, *router, p).infoRows()) out << r.title + "=" + (r.symbol == "doc.text" ? "" : r.value);
        return out;
    };
    // An unbuilt profile shows only the preset row and a state row.
    EXPECT_EQ(titles(fresh), (QStringList{"Preset Lightroom=", "Stare=Neconstruit"}));
    // A learned profile shows its training date in row 1 and its photo count, taken from the
    // builtProfile fixture, in row 2. An instant one shows a creation date and the base model
    // instead.
    EXPECT_EQ(titles(learned).at(2), "Fotografii=240");
    EXPECT_TRUE(titles(learned).at(1).startsWith("Antrenat=1 apr. 2025")) << titles(learned).at(1).toStdString();
    EXPECT_EQ(titles(instant).at(2), "Model=de bază");
    EXPECT_TRUE(titles(instant).at(1).startsWith("Creat="));
    // The build button reads "Construiește" before the first build and "Actualizează" after it.
    ProfileDetailModel notBuilt(*app, *router, fresh);
    EXPECT_EQ(notBuilt.buildButtonText(), "Construiește");
    EXPECT_EQ(ProfileDetailModel(*app, *router, learned).buildButtonText(), "Actualizează");
}

// A name that is no file name is proposed the way the profiles list proposes it.
TEST_F(ProfileDetail, exportProposesTheSameFileNameAsTheList) {
    // For each name, the save panel is cancelled (nullopt), yet the proposed file name is still
    // recorded as the question's informative text.
    start();
    for (const std::string name : {"Nunti 2024/2025", "..", "Stil"}) {
        ProfileDetailModel m(*app, *router, orvane::testing::builtProfile(name));
        dialogs.saveFiles = {std::nullopt};
        m.exportPackage();
        EXPECT_EQ(dialogs.asked.back().informative, ProfilesListModel::suggestedExportName(name)) << name;
    }
    // The slash in the first name becomes a dash.
    EXPECT_EQ(dialogs.asked.front().informative, "Nunti 2024-2025.orvaneprofile");
}

TEST_F(ProfileDetail, exportDuplicateAndDeleteGoThroughTheCore) {
    orvane::testing::TempDir out;
    // XDG_DATA_HOME points into the temporary folder while the test runs, so anything the delete
    // writes under it stays there.
    orvane::testing::ScopedEnv trash("XDG_DATA_HOME", (out.path() / "xdg").string());
    const Profile p = orvane::testing::builtProfile("Stil");
    start();
    ProfileDetailModel m(*app, *router, p);

    // The first answer cancels the save panel, so nothing is written; the second names the target
    // file.
    dialogs.saveFiles = {std::nullopt, QString::fromStdString((out.path() / "Stil.orvaneprofile").string())};
    m.exportPackage();
    EXPECT_EQ(dialogs.asked.back().informative, "Stil.orvaneprofile");
    EXPECT_FALSE(fs::exists(out.path() / "Stil.orvaneprofile"));
    // A package already there is replaced only by a complete new one.
    writeFileAtomically(out.path() / "Stil.orvaneprofile", "vechi");
    // Exporting over the existing file must give no error and must change its bytes.
    m.exportPackage();
    EXPECT_FALSE(app->error());
    EXPECT_NE(readWholeFile(out.path() / "Stil.orvaneprofile"), "vechi");

    // Both duplicates get the same name "Stil copie", and the screen stays on the original id.
    m.duplicate();
    m.duplicate();
    int copies = 0;
    for (const auto& q : app->profiles()) copies += q.name == "Stil copie";
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(m.profile().id, p.id);

    m.confirmDelete();  // "Anulează"
    EXPECT_TRUE(stored(p.id));
    EXPECT_EQ(dialogs.asked.back().message, QString::fromUtf8("Ștergi profilul „Stil”?"));
    EXPECT_EQ(dialogs.asked.back().buttons, (QStringList{"Șterge", "Anulează"}));
    // Queuing the first button ("Șterge") confirms the delete: the stored entry and the profile's
    // folder are both gone.
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton};
    m.confirmDelete();
    EXPECT_FALSE(stored(p.id));
    EXPECT_FALSE(fs::exists(p.dir()));
}

}  // namespace
}  // namespace orvane::profiles
