/*
 * Checks the card helpers against worked numbers and a fixture world. It covers the hash and index
 * vectors and the subtitle in both interface languages. It checks the card state for unbuilt,
 * current, stale, instant and training profiles, and the default marker. It drives rename and
 * delete through scripted dialogs, and training with catalogs that are and are not in the library.
 */
#include "app/profiles/profile_card_model.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/profiles/profiles_list_fixture.h"
#include "app/testing/interface_language.h"

namespace orvane::profiles {
namespace {

using testing::ProfilesWorld;

TEST(ProfileColour, hashAndIndexVectors) {
    // (97×31+98)×31+99 = 96354, and 96354 = 8×12044 + 2, hence index 2.
    EXPECT_EQ(stableHash31("abc"), 96354);
    EXPECT_EQ(colorIndexOfHash(96354), 2);
    EXPECT_EQ(stableHash31(""), 0);
    // Negative hashes take the index of their magnitude, not of their low bits.
    EXPECT_EQ(colorIndexOfHash(-9), 1);
    EXPECT_EQ(colorIndexOfHash(-1), 1);
    // The most negative value's magnitude, 2^63, is a multiple of 8 (and must not overflow).
    EXPECT_EQ(colorIndexOfHash(std::numeric_limits<std::int64_t>::min()), 0);
    // 2^63 − 1 leaves 7 modulo 8.
    EXPECT_EQ(colorIndexOfHash(std::numeric_limits<std::int64_t>::max()), 7);

    const Uuid one = *Uuid::parse("00000000-0000-0000-0000-000000000001");
    // Thirty-six characters each multiplied in by 31 go far past 2^64, so the wrapped value is
    // negative and the index comes from its magnitude.
    EXPECT_LT(stableHash31(one.text()), 0) << "the long text wraps past the 64-bit range";
    EXPECT_EQ(profileColorIndex(one), 7);
    EXPECT_EQ(profileColor(one), QColor::fromRgbF(0.35f, 0.36f, 0.84f));
    EXPECT_EQ(profileColorIndex(*Uuid::parse("00000000-0000-0000-0000-000000000000")), 0);
    // The hash is taken on the upper-case text: a lower-case spelling names the same id.
    EXPECT_EQ(profileColorIndex(*Uuid::parse("abcdef00-0000-4000-8000-00000000000a")),
              colorIndexOfHash(stableHash31("ABCDEF00-0000-4000-8000-00000000000A")));
}

class CardModel : public ProfilesWorld {};

TEST_F(CardModel, subtitlesAndDatesInBothLanguages) {
    const Date day = *IsoDate::parse("2025-04-01T12:00:00Z");
    using kit::InterfaceLanguage;
    struct Case {
        const char* name;
        InterfaceLanguage language;
        std::optional<std::string> kind;
        std::optional<Date> built;
        std::int64_t samples;
        std::size_t catalogs;
        const char* expected;
    };
    // Each case fixes the language, kind, build date, sample count and catalog count; the
    // never-built case shows the date piece dropped while zero counts stay.
    const Case cases[] = {
        {"instant, built", InterfaceLanguage::romanian, "instant", day, 0, 0,
         "Profil instant · model de bază · creat 1 apr. 2025"},
        {"instant, never built", InterfaceLanguage::romanian, "instant", std::nullopt, 0, 0,
         "Profil instant · model de bază"},
        {"never built, two catalogs", InterfaceLanguage::romanian, std::nullopt, std::nullopt, 0, 2,
         "0 fotografii de antrenare · 2 cataloage"},
        {"built", InterfaceLanguage::romanian, std::nullopt, day, 1240, 3,
         "1240 fotografii de antrenare · 3 cataloage · actualizat 1 apr. 2025"},
        {"english", InterfaceLanguage::english, std::nullopt, day, 12, 1,
         "12 training photos · 1 catalogs · updated Apr 1, 2025"},
        {"english instant", InterfaceLanguage::english, "instant", day, 0, 0,
         "Instant profile · base model · created Apr 1, 2025"},
    };
    for (const Case& c : cases) {
        // Held for the loop body, so each case's text is produced in its own language.
        const orvane::testing::InterfaceLanguageScope language(c.language);
        Profile p;
        p.id = Uuid::random();
        p.kind = c.kind;
        p.built = c.built;
        p.samples = c.samples;
        // Only the count reaches the subtitle, so one random id repeated is enough.
        p.catalogIDs.assign(c.catalogs, Uuid::random());
        EXPECT_EQ(profileSubtitle(p).toStdString(), c.expected) << c.name;
    }
}

TEST_F(CardModel, stateTable) {
    const Profile idle = unbuilt("A nou");
    const Profile upToDate = built("B gata");
    const Profile needsUpdate = stale("C vechi");
    const Profile other = unbuilt("D altul");
    // Reload so the model's lists hold the four new profiles before any state is read.
    app->reload();
    auto state = [&](const Profile& p) { return cardState(p, *app, *router); };

    auto s = state(idle);
    EXPECT_FALSE(s.built);
    EXPECT_EQ(s.pillText, "Neconstruit");
    EXPECT_EQ(s.pillKind, kit::StatusKind::warn);
    EXPECT_FALSE(s.colouredTile);
    EXPECT_EQ(s.trainText, QString::fromUtf8("Antrenează"));
    EXPECT_TRUE(s.trainEnabled);
    EXPECT_TRUE(s.deleteEnabled);
    EXPECT_FALSE(s.defaultButton);

    s = state(upToDate);
    EXPECT_EQ(s.pillText, "Construit");
    EXPECT_EQ(s.pillKind, kit::StatusKind::ok);
    EXPECT_TRUE(s.colouredTile);
    EXPECT_FALSE(s.trainText) << "built and up to date: no train button";
    EXPECT_TRUE(s.defaultButton);

    s = state(needsUpdate);
    EXPECT_TRUE(s.needsUpdate);
    EXPECT_EQ(s.trainText, QString::fromUtf8("Actualizează"));

    // An instant profile never needs an update, whatever its catalogs say.
    Profile instant = upToDate;
    instant.kind = "instant";
    // With the instant kind and no catalogs, a built profile still reads as current, so it gets no
    // train button.
    instant.catalogIDs.clear();
    EXPECT_FALSE(state(instant).trainText);

    // From here the model reports a build of upToDate, turning anyBuild on for every card and
    // training on for this one.
    training(upToDate);
    s = state(upToDate);
    EXPECT_TRUE(s.training);
    EXPECT_EQ(s.trainText, QString::fromUtf8("Se antrenează…")) << "a built profile that trains shows the button";
    EXPECT_FALSE(s.trainEnabled);
    EXPECT_FALSE(s.deleteEnabled);
    EXPECT_EQ(s.pillText, "Construit");
    // other is unbuilt and so has a train button, but the running build disables it; delete stays
    // enabled because the build is not its own.
    s = state(other);
    EXPECT_FALSE(s.trainEnabled) << "another build runs";
    EXPECT_TRUE(s.deleteEnabled);
}

TEST_F(CardModel, theDefaultIsThePreferredBuiltProfileElseTheFirstBuiltOne) {
    const Profile a = built("A");
    const Profile b = built("B");
    const Profile c = unbuilt("C");
    app->reload();
    auto isDefault = [&](const Profile& p) { return cardState(p, *app, *router).isDefault; };
    EXPECT_TRUE(isDefault(a)) << "nothing stored: the first built one";
    EXPECT_FALSE(isDefault(b));
    // The model's usable-id choice passes over an unbuilt preference, so the marker falls back to
    // a.
    router->setPreferredProfile(c.id);
    EXPECT_TRUE(isDefault(a)) << "an unbuilt preference is not marked";
    EXPECT_FALSE(isDefault(c));
    makeDefaultProfile(*router, b);
    EXPECT_TRUE(isDefault(b));
    EXPECT_FALSE(isDefault(a));
    // The preference is stored as the id's text under the defaultProfile key.
    EXPECT_EQ(defaults->textValue("defaultProfile"), b.id.text());
}

TEST_F(CardModel, renameSavesOnlyANewName) {
    const Profile p = built("Nunta");
    app->reload();
    // One scripted answer per call: cancel, blank, the current name and a padded new name; only
    // the last reaches the store, and it is found under its trimmed form.
    dialogs.names = {std::nullopt, QString("   "), QString("Nunta"), QString("  Botez  ")};
    EXPECT_FALSE(renameProfile(*app, p)) << "cancelled";
    EXPECT_FALSE(renameProfile(*app, p)) << "spaces";
    EXPECT_FALSE(renameProfile(*app, p)) << "unchanged";
    EXPECT_EQ(find("Nunta")->name, "Nunta");
    EXPECT_TRUE(renameProfile(*app, p));
    ASSERT_NE(find("Botez"), nullptr);
    EXPECT_EQ(find("Botez")->id, p.id);
    // Every call shows the prompt, including the three that change nothing.
    ASSERT_EQ(dialogs.asked.size(), 4u);
    EXPECT_EQ(dialogs.asked[0].message, "Redenumește profilul");
    EXPECT_EQ(dialogs.asked[0].informative,
              QString::fromUtf8("Numele este doar o etichetă; presetul și modelul nu se modifică."));
}

TEST_F(CardModel, deleteAsksThenTrashesAndAFailureIsReported) {
    const Profile p = built("Nunta");
    app->reload();
    deleteProfile(*app, p);  // no answer scripted: "Anulează"
    EXPECT_NE(find("Nunta"), nullptr);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].message, QString::fromUtf8("Ștergi profilul „Nunta”?"));
    // The confirm button comes first and the cancel button follows it.
    EXPECT_EQ(dialogs.asked[0].buttons, (QStringList{QString::fromUtf8("Șterge"), QString::fromUtf8("Anulează")}));

    // Two answers for the two deletes below: the first moves the folder away, the second reaches
    // remove on a profile already gone.
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton, kit::CenteredAlert::firstButton};
    deleteProfile(*app, p);
    EXPECT_EQ(find("Nunta"), nullptr);
    EXPECT_FALSE(app->error());
    deleteProfile(*app, p);  // its folder is gone now
    // The second removal's failure lands in the model's error instead of leaving the action.
    EXPECT_TRUE(app->error());
}

TEST_F(CardModel, trainUsesTheCatalogsStillInTheLibraryElseOpensTheProfile) {
    const TrainingCatalog kept = catalog("Nunti 2024");
    // Its only catalog id is not in the library, so the filtered list is empty.
    const Profile orphan = unbuilt("Fara cataloage", {Uuid::random()});
    const Profile p = unbuilt("Cu catalog", {Uuid::random(), kept.id});
    app->reload();
    auto seen = std::make_shared<std::vector<Uuid>>();
    auto services = model::AppModel::LearningServices::standard(defaults);
    // A fake build that records the catalog ids it receives and returns the profile unchanged, so
    // no real training runs.
    services.build = [seen](const Profile& profile, const std::vector<TrainingCatalog>& catalogs, int,
                            const ProfileBuilder::CancelToken*, const ProfileBuilder::BuildProgress&) {
        for (const auto& c : catalogs) seen->push_back(c.id);
        return profile;
    };
    app->setLearningServices(services);

    // The orphan starts nothing and lands on its detail route instead.
    trainProfile(*app, *router, orphan);
    EXPECT_FALSE(app->profileBuild()) << "nothing starts";
    EXPECT_EQ(router->route(), model::Route::profile(orphan.id));

    trainProfile(*app, *router, p);
    ASSERT_TRUE(app->profileBuild());
    EXPECT_EQ(app->profileBuild()->profileID, p.id);
    // runUntil drives the main loop until the model clears the build, after which the recorded ids
    // are complete.
    ASSERT_TRUE(main->runUntil([&] { return !app->profileBuild(); }));
    // The random id missing from the library was dropped, leaving only kept.
    EXPECT_EQ(*seen, std::vector<Uuid>{kept.id});
}

}  // namespace
}  // namespace orvane::profiles
