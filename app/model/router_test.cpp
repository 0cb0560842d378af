/*
 * Tests Router against a fresh FileDefaults for each Router: the initial state, how the leave
 * check keeps or releases the route, reading and writing the preferred profile, the section of
 * every route kind, route equality, and which sheet openQuickEdit opens. The openQuickEdit cases
 * reset the data directory and save profiles to disk before building the AppModel, whose profile
 * count is then checked.
 */
#include "app/model/router.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <vector>

#include "app/model/app_model.h"
#include "core/style/model.h"
#include "testing/test_data_dir.h"

using namespace orvane;
using namespace orvane::model;

namespace {

// Each call makes a new store, so no case sees a key written by another.
std::shared_ptr<FileDefaults> memoryDefaults() { return std::make_shared<FileDefaults>(); }

// A saved profile; a built one has a build date and the exposure and temperature models.
void saveProfile(const std::string& name, bool built) {
    Profile p;
    p.id = Uuid::random();
    p.name = name;
    p.presetName = "Neutru";
    // A built profile gets a build date from ManualExecutor::defaultStart, and its compiled model
    // directories are created before the profile is saved.
    if (built) {
        p.built = ManualExecutor::defaultStart();
        for (auto model : {Model::exposureName, Model::miredName})
            std::filesystem::create_directories(p.dir() / Model::compiledName(model));
    }
    p.save();
}

}  // namespace

TEST(Router, startsOnHomeWithNothingShown) {
    Router r(memoryDefaults());
    EXPECT_EQ(r.route(), Route::home());
    // Every boolean flag, including the unobserved pendingAutoPreset, starts false.
    EXPECT_FALSE(r.showNewProject() || r.showNewProfile() || r.showQuickEdit() || r.importRequested() ||
                 r.newProfileAutoPro() || r.pendingAutoPreset() || r.showWelcome() || r.showGuide() ||
                 r.showFeedback());
    EXPECT_FALSE(r.autoStart() || r.pendingExport() || r.pendingPreset() || r.preferredProfile() || r.droppedItem() ||
                 r.guideDestination());
    EXPECT_EQ(r.pendingPresetTitle(), "");
    EXPECT_EQ(r.pendingProfileName(), "");
}

// The screen on show may keep the route (its user chose to stay); a change asked for while it asks is
// refused, and once the screen is gone nothing is asked.
TEST(Router, aLeaveCheckKeepsTheRouteWhileItsOwnerLives) {
    Router r(memoryDefaults());
    int changes = 0;
    QObject::connect(&r, &Router::routeChanged, [&] { ++changes; });
    const Route profile = Route::profile(Uuid::random());
    // This route is set before any check is installed, so it passes unasked and makes changes
    // equal 1.
    r.setRoute(profile);
    auto screen = std::make_unique<QObject>();
    bool allow = false;
    std::vector<Route> asked;
    r.setLeaveCheck(screen.get(), [&](const Route& next) {
        asked.push_back(next);
        // This nested call runs while checkingLeave_ is set, so it is refused without reaching the
        // check again; the route never becomes settings.
        r.setRoute(Route::settings());  // something else asks to go elsewhere meanwhile
        return allow;
    });
    r.setRoute(profile);
    EXPECT_TRUE(asked.empty()) << "the same route is no change";
    // The check returns false, so the route stays on profile and no further signal is emitted.
    r.setRoute(Route::library());
    EXPECT_EQ(r.route(), profile);
    EXPECT_EQ(changes, 1);
    allow = true;
    // Now the check allows the change. asked ends with two library entries: the nested settings
    // request never reached the check.
    r.setRoute(Route::library());
    EXPECT_EQ(r.route(), Route::library());
    EXPECT_EQ(asked, (std::vector<Route>{Route::library(), Route::library()}));
    allow = false;
    // Destroying the owner nulls the QPointer, so the next change is made without asking and asked
    // stays at 2.
    screen.reset();
    r.setRoute(Route::home());
    EXPECT_EQ(r.route(), Route::home());
    EXPECT_EQ(asked.size(), 2u);
}

TEST(Router, readsThePreferredProfileAndKeepsAnUnparsableText) {
    const Uuid id = Uuid::random();
    std::string lower = id.text();
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    struct Case {
        const char* name;
        std::optional<Json> stored;
        std::optional<Uuid> expected;
    };
    // The lower-case case shows that parsing ignores letter case. The stored 42 is not a text, so
    // no profile is read from it.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, std::nullopt},
        {"upper-case text", Json(id.text()), id},
        {"lower-case text", Json(lower), id},
        {"not a UUID", Json("profilul meu"), std::nullopt},
        {"not a text", Json(42), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto defaults = memoryDefaults();
        if (c.stored) defaults->set(Router::defaultProfileKey, *c.stored);
        Router r(defaults);
        EXPECT_EQ(r.preferredProfile(), c.expected);
        // In every case the constructor leaves the stored value exactly as it found it.
        EXPECT_EQ(defaults->value(Router::defaultProfileKey), c.stored);  // left as it was
    }
}

// The trace runs as follows. Setting the id replaces the unparsable text and emits once. Setting
// none removes the key and emits a second time. Setting none again after the text is restored
// removes the key, with no third signal.
TEST(Router, savesThePreferredProfileUpperCaseAndRemovesItForNone) {
    auto defaults = memoryDefaults();
    defaults->set(Router::defaultProfileKey, "profilul meu");
    Router r(defaults);
    int told = 0;
    QObject::connect(&r, &Router::preferredProfileChanged, [&] { ++told; });
    const Uuid id = *Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    r.setPreferredProfile(id);
    EXPECT_EQ(defaults->textValue(Router::defaultProfileKey), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(told, 1);
    r.setPreferredProfile(std::nullopt);
    EXPECT_FALSE(defaults->value(Router::defaultProfileKey).has_value());
    EXPECT_EQ(told, 2);
    // Also an assignment of the value it already has is saved.
    defaults->set(Router::defaultProfileKey, "altceva");
    r.setPreferredProfile(std::nullopt);
    EXPECT_FALSE(defaults->value(Router::defaultProfileKey).has_value());
    EXPECT_EQ(told, 2);
}

// No leave check is installed, so each setRoute succeeds; the cases cover all eight route kinds.
TEST(Router, sectionOfEveryRoute) {
    const Uuid a = Uuid::random();
    struct Case {
        Route route;
        Route section;
    };
    const std::vector<Case> cases = {
        {Route::home(), Route::home()},           {Route::library(), Route::profiles()},
        {Route::profiles(), Route::profiles()},   {Route::projects(), Route::projects()},
        {Route::settings(), Route::settings()},   {Route::profile(a), Route::profiles()},
        {Route::project(a), Route::projects()},   {Route::reedit(a), Route::projects()},
    };
    Router r(memoryDefaults());
    for (const auto& c : cases) {
        r.setRoute(c.route);
        EXPECT_EQ(r.section(), c.section) << static_cast<int>(c.route.kind);
    }
}

// The repeated project(a) is no change, and reedit(a) differs by kind, so told reaches 2.
TEST(Router, routesAreEqualByCaseAndIdentifier) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    EXPECT_EQ(Route::project(a), Route::project(a));
    EXPECT_NE(Route::project(a), Route::reedit(a));
    EXPECT_NE(Route::project(a), Route::project(b));
    EXPECT_NE(Route::profiles(), Route::projects());

    Router r(memoryDefaults());
    int told = 0;
    QObject::connect(&r, &Router::routeChanged, [&] { ++told; });
    r.setRoute(Route::project(a));
    r.setRoute(Route::project(a));
    r.setRoute(Route::reedit(a));
    EXPECT_EQ(told, 2);
}

TEST(Router, openQuickEditNeedsABuiltProfile) {
    struct Case {
        const char* name;
        std::vector<bool> built;
        bool quickEdit;
    };
    const std::vector<Case> cases = {
        {"no profile", {}, false},
        {"three unbuilt", {false, false, false}, false},
        {"one built, last", {false, false, true}, true},
        {"one built, first", {true, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh data directory for each case keeps profiles saved by earlier cases out of the
        // count.
        orvane::testing::freshDataDir();
        for (std::size_t i = 0; i < c.built.size(); ++i) saveProfile("P" + std::to_string(i), c.built[i]);
        AppModel model(std::make_shared<ManualExecutor>(), memoryDefaults(), nullptr);
        ASSERT_EQ(model.profiles().size(), c.built.size());
        Router r(memoryDefaults());
        r.openQuickEdit(model);
        EXPECT_EQ(r.showQuickEdit(), c.quickEdit);
        // The new-profile flag is set only when quick edit did not open.
        EXPECT_EQ(r.showNewProfile(), !c.quickEdit);  // left as it was when the quick edit opens
    }
}
