/*
 * Implements Router. Every observed setter goes through assign, so observers hear only real
 * changes. A route change first passes the optional leave check, which guards against re-entry.
 * The preferred profile is read from Defaults once in the constructor and written back on every
 * set.
 */
#include "app/model/router.h"

#include <algorithm>

#include "app/model/app_model.h"

namespace orvane::model {

namespace {
// Assigns and tells the observers when the value changed.
template <class T, class Signal>
void assign(Router* router, T& field, const T& value, Signal changed) {
    // Assigning the value the field already holds emits nothing.
    if (field == value) return;
    field = value;
    emit(router->*changed)();
}
}  // namespace

// Uuid::parse leaves the profile unset for text that is not a UUID, and the stored value is not
// rewritten.
Router::Router(std::shared_ptr<Defaults> defaults, QObject* parent) : QObject(parent), defaults_(std::move(defaults)) {
    if (auto stored = defaults_->textValue(defaultProfileKey)) preferredProfile_ = Uuid::parse(*stored);
}

void Router::setRoute(const Route& route) {
    // Asking for the current route returns before the leave check, so the user is never asked
    // about a no-op.
    if (route == route_) return;
    if (!askLeave(route)) return;
    assign(this, route_, route, &Router::routeChanged);
}

bool Router::mayLeave() { return askLeave(route_); }

bool Router::askLeave(const Route& next) {
    // leaveOwner_ is a QPointer and turns null once its owner is destroyed, so a check left behind
    // by a closed screen is skipped.
    if (!leaveOwner_ || !leaveCheck_) return true;
    // A setRoute or mayLeave made from inside a running check is refused rather than asking again.
    if (checkingLeave_) return false;
    checkingLeave_ = true;
    // A copy: the check may install another one (or its owner go) while it asks.
    const LeaveCheck check = leaveCheck_;
    const bool leave = check(next);
    checkingLeave_ = false;
    return leave;
}

// A null owner clears the check as well.
void Router::setLeaveCheck(QObject* owner, LeaveCheck check) {
    leaveOwner_ = owner;
    leaveCheck_ = owner ? std::move(check) : LeaveCheck();
}

void Router::setShowNewProject(bool show) { assign(this, showNewProject_, show, &Router::showNewProjectChanged); }
void Router::setShowNewProfile(bool show) { assign(this, showNewProfile_, show, &Router::showNewProfileChanged); }
void Router::setShowQuickEdit(bool show) { assign(this, showQuickEdit_, show, &Router::showQuickEditChanged); }
void Router::setAutoStart(const OptionalUuid& project) {
    assign(this, autoStart_, project, &Router::autoStartChanged);
}
void Router::setPendingExport(const OptionalUuid& project) {
    assign(this, pendingExport_, project, &Router::pendingExportChanged);
}
void Router::setImportRequested(bool requested) {
    assign(this, importRequested_, requested, &Router::importRequestedChanged);
}
void Router::setNewProfileAutoPro(bool pro) { assign(this, newProfileAutoPro_, pro, &Router::newProfileAutoProChanged); }
void Router::setPendingPreset(const OptionalPath& preset) {
    assign(this, pendingPreset_, preset, &Router::pendingPresetChanged);
}
void Router::setDroppedItem(const OptionalPath& item) { assign(this, droppedItem_, item, &Router::droppedItemChanged); }
void Router::setShowWelcome(bool show) { assign(this, showWelcome_, show, &Router::showWelcomeChanged); }
void Router::setShowGuide(bool show) { assign(this, showGuide_, show, &Router::showGuideChanged); }
void Router::setShowFeedback(bool show) { assign(this, showFeedback_, show, &Router::showFeedbackChanged); }
void Router::setGuideDestination(const OptionalGuideDestination& destination) {
    assign(this, guideDestination_, destination, &Router::guideDestinationChanged);
}

void Router::setPreferredProfile(const OptionalUuid& profile) {
    assign(this, preferredProfile_, profile, &Router::preferredProfileChanged);
    savePreferredProfile();  // after every assignment, also of the same value
}

// Stores the UUID's text form, or removes the key entirely when no profile is preferred.
void Router::savePreferredProfile() {
    if (preferredProfile_) {
        defaults_->set(defaultProfileKey, preferredProfile_->text());
    } else {
        defaults_->remove(defaultProfileKey);
    }
}

// Detail pages map to their list section, and library belongs under profiles. home, profiles,
// projects and settings are their own section.
Route Router::sectionOf(const Route& route) {
    switch (route.kind) {
        case Route::Kind::profile:
        case Route::Kind::library: return Route::profiles();
        case Route::Kind::project:
        case Route::Kind::reedit: return Route::projects();
        default: return route;
    }
}

Route Router::section() const { return sectionOf(route_); }

// True as soon as any project exists or at least one profile is built.
bool Router::offersProfilesAndProjects(const AppModel& model) {
    const auto& profiles = model.profiles();
    return !model.projects().empty() ||
           std::any_of(profiles.begin(), profiles.end(), [](const Profile& p) { return p.isBuilt(); });
}

// The first built profile opens quick edit and stops the scan; otherwise the new-profile sheet
// opens. Neither call clears the other flag.
void Router::openQuickEdit(const AppModel& model) {
    for (const Profile& profile : model.profiles()) {
        if (profile.isBuilt()) {
            setShowQuickEdit(true);
            return;
        }
    }
    setShowNewProfile(true);
}

}  // namespace orvane::model
