#pragma once
// Test support: every page and every sheet the router can show in the main window's content, by name,
// and opening a sheet the way the application asks for it.
#include <vector>

#include "app/model/app_model.h"
#include "app/model/router.h"
#include "app/shell/content_view.h"

namespace orvane::testing {

struct NamedPage {
    const char* name;
    model::Route route;
};

// The pages, those of one profile and one project among them.
inline std::vector<NamedPage> everyPage(const Uuid& profile, const Uuid& project) {
    using model::Route;
    return {{"home", Route::home()},           {"library", Route::library()},
            {"profiles", Route::profiles()},   {"projects", Route::projects()},
            {"settings", Route::settings()},   {"profile", Route::profile(profile)},
            {"project", Route::project(project)}, {"reedit", Route::reedit(project)}};
}

struct NamedSheet {
    const char* name;
    shell::ContentView::Sheet sheet;
};

inline std::vector<NamedSheet> everySheet() {
    using Sheet = shell::ContentView::Sheet;
    return {{"newProject", Sheet::newProject},     {"newProfile", Sheet::newProfile}, {"quickEdit", Sheet::quickEdit},
            {"profileReady", Sheet::profileReady}, {"welcome", Sheet::welcome},       {"guide", Sheet::guide},
            {"feedback", Sheet::feedback}};
}

// Asks for `sheet` as the application does; the profile-ready sheet shows `ready`.
inline void openSheet(shell::ContentView::Sheet sheet, model::Router& router, model::AppModel& app,
                      const Profile& ready) {
    using Sheet = shell::ContentView::Sheet;
    switch (sheet) {
        case Sheet::newProject: router.setShowNewProject(true); break;
        case Sheet::newProfile: router.setShowNewProfile(true); break;
        case Sheet::quickEdit: router.setShowQuickEdit(true); break;
        case Sheet::profileReady: app.setProfileReady(ready); break;
        case Sheet::welcome: router.setShowWelcome(true); break;
        case Sheet::guide: router.setShowGuide(true); break;
        case Sheet::feedback: router.setShowFeedback(true); break;
    }
}

}  // namespace orvane::testing
