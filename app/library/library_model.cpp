/*
 * Holds the library screen's state apart from its widget: catalog filtering and search, the chosen
 * profile, which catalogs that profile trains on, the one profile build, and moving catalog copies
 * to the trash. Catalogs, profiles and the build are read from AppModel. The chosen profile's id
 * is stored in the defaults, and profile edits are saved to disk before the app model is reloaded.
 * The Router carries the import request and the new-profile sheet. Every local state change emits
 * changed, and so do the app's catalog, profile and build signals.
 */
#include "app/library/library_model.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "app/kit/catalog_sort.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/library/import_sheet_model.h"
#include "app/model/app_model.h"
#include "app/model/router.h"
#include "core/base/error_text.h"
#include "core/base/trash.h"

namespace orvane::library {

LibraryModel::LibraryModel(model::AppModel& app, model::Router& router, QObject* parent)
    : QObject(parent), app_(app), router_(router) {
    connect(&app_, &model::AppModel::catalogsChanged, this, &LibraryModel::changed);
    connect(&app_, &model::AppModel::profilesChanged, this, &LibraryModel::changed);
    connect(&app_, &model::AppModel::profileBuildChanged, this, &LibraryModel::changed);
}

void LibraryModel::setQuery(const QString& query) {
    // Each setter returns early on an unchanged value so that listeners are not refreshed for
    // nothing.
    if (query == query_) return;
    query_ = query;
    emit changed();
}

void LibraryModel::setShowIncomplete(bool show) {
    if (show == showIncomplete_) return;
    showIncomplete_ = show;
    emit changed();
}

void LibraryModel::setShowImport(bool show) {
    if (show == showImport_) return;
    showImport_ = show;
    emit changed();
}

// Picks the profile whose id text equals the stored setting. A missing or stale key, for example
// one left by a deleted profile, falls back to the first profile, and an empty list gives nullopt.
std::optional<Profile> LibraryModel::chosenProfile() const {
    const auto& profiles = app_.profiles();
    if (profiles.empty()) return std::nullopt;
    const std::string key = app_.defaults().textValue(ImportSheetModel::profileKeySetting).value_or("");
    for (const Profile& p : profiles) {
        if (p.id.text() == key) return p;
    }
    return profiles.front();
}

// May hold ids of catalogs that are no longer in the library, so usedCatalogsText and canBuild
// count them too.
std::set<Uuid> LibraryModel::usedIDs() const {
    const auto p = chosenProfile();
    if (!p) return {};
    return {p->catalogIDs.begin(), p->catalogIDs.end()};
}

int LibraryModel::incompleteCount() const {
    const auto& list = app_.catalogs();
    // A catalog counts as incomplete as soon as any raw file is missing.
    return int(std::count_if(list.begin(), list.end(), [](const TrainingCatalog& c) { return c.rawMissing > 0; }));
}

std::vector<TrainingCatalog> LibraryModel::visibleCatalogs() const {
    const auto& all = app_.catalogs();
    // When no catalog is complete, hiding the incomplete ones would leave an empty list, so all
    // are shown; showIncomplete_ also shows all. With no catalogs at all this returns the empty
    // list.
    const bool anyComplete = std::any_of(all.begin(), all.end(), [](const TrainingCatalog& c) { return c.rawMissing == 0; });
    if (showIncomplete_ || !anyComplete) return all;
    std::vector<TrainingCatalog> list;
    std::copy_if(all.begin(), all.end(), std::back_inserter(list), [](const TrainingCatalog& c) { return c.rawMissing == 0; });
    return list;
}

std::vector<TrainingCatalog> LibraryModel::rows() const {
    std::vector<TrainingCatalog> list;
    for (const TrainingCatalog& c : visibleCatalogs()) {
        // Case-insensitive substring match on the name only, with no accent folding: "Lipsa" does
        // not find "Lipsă".
        if (query_.isEmpty() || QString::fromStdString(c.name).contains(query_, Qt::CaseInsensitive)) list.push_back(c);
    }
    // The sort order comes from the defaults, so changing that setting reorders the rows on the
    // next call.
    return kit::sortTrainingCatalogs(std::move(list), kit::catalogSortSetting(app_.defaults()));
}

// Sums over the visible catalogs and ignores the search query, so searching narrows the rows but
// not the totals. Two complete catalogs with 300 and 199 give 499, and showing one more incomplete
// catalog with 40 gives 539.
std::int64_t LibraryModel::usableTotal() const {
    std::int64_t sum = 0;
    for (const TrainingCatalog& c : visibleCatalogs()) sum += c.usable;
    return sum;
}

std::int64_t LibraryModel::usedPhotoCount() const {
    const auto p = chosenProfile();
    if (!p) return 0;
    const auto used = usedIDs();
    std::int64_t sum = 0;
    for (const TrainingCatalog& c : visibleCatalogs()) {
        // Only catalogs that are both used and visible count; each one contributes what it can
        // train for this profile.
        if (used.count(c.id)) sum += c.trainable(&*p);
    }
    return sum;
}

QString LibraryModel::subtitle() const {
    return withNumbers("%1 cataloage · %2 fotografii utilizabile",
                       {static_cast<long long>(visibleCatalogs().size()), static_cast<long long>(usableTotal())});
}

bool LibraryModel::isEmpty() const { return app_.catalogs().empty(); }

bool LibraryModel::building() const { return app_.profileBuild().has_value(); }

std::optional<BuildProgress> LibraryModel::progress() const {
    const auto& build = app_.profileBuild();
    const auto p = chosenProfile();
    // Progress is reported only for the chosen profile's build; a build for another profile gives
    // nullopt.
    if (!build || !p || build->profileID != p->id) return std::nullopt;
    // Elapsed time in seconds, measured on the main executor's clock from the build's start.
    const double elapsed =
        std::chrono::duration<double>(app_.mainExecutor().now() - build->started).count();
    return buildProgress(build->phase, elapsed, kit::englishInterface());
}

// A used id whose catalog has left the library still satisfies the last condition.
bool LibraryModel::canBuild() const { return !building() && chosenProfile() && !usedIDs().empty(); }

QString LibraryModel::useTip() const {
    return chosenProfile() ? text("Folosit la antrenarea profilului ales") : text("Creează întâi un profil");
}

QString LibraryModel::usedCatalogsText() const {
    return withNumbers("fotografii din %1 cataloage", {static_cast<long long>(usedIDs().size())});
}

void LibraryModel::toggleSelection(const Uuid& id) {
    // erase returns how many were removed; zero means the id was absent, so it is inserted, which
    // makes this a toggle.
    if (!selection_.erase(id)) selection_.insert(id);
    emit changed();
}

void LibraryModel::pickProfile(const Uuid& id) {
    // Uses ImportSheetModel's setting key, so the choice made here and the import sheet's profile
    // share one stored value.
    app_.defaults().set(ImportSheetModel::profileKeySetting, Json(id.text()));
    emit changed();
}

void LibraryModel::toggleUsed(const Uuid& id, bool isUsed) {
    // Without a profile there is no list to edit, so the new-profile sheet is opened instead and
    // nothing is written.
    if (!canToggleUse()) return;
    if (!chosenProfile()) {
        router_.setShowNewProfile(true);
        return;
    }
    // isUsed is the current state, so the opposite is written.
    setUsed(id, !isUsed);
}

// Edits a copy. Every occurrence of the id is removed first, so marking it used appends it exactly
// once at the end and clearing it drops any duplicates. If the save fails, the error is set and
// reload is skipped, so the app model keeps the old list.
void LibraryModel::setUsed(const Uuid& id, bool used) {
    std::optional<Profile> profile = chosenProfile();
    if (!profile) return;
    auto& ids = profile->catalogIDs;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    if (used) ids.push_back(id);
    try {
        profile->save();
    } catch (...) {
        app_.setError(orvane::errorText(std::current_exception()));
        return;
    }
    app_.reload();
}

void LibraryModel::build() {
    if (!canBuild()) return;
    // Dereferencing is sound because canBuild already required a chosen profile.
    const Profile profile = *chosenProfile();
    const auto used = usedIDs();
    // Hidden catalogs (incomplete or filtered out) train too; the model's order.
    std::vector<TrainingCatalog> catalogs;
    for (const TrainingCatalog& c : app_.catalogs()) {
        if (used.count(c.id)) catalogs.push_back(c);
    }
    app_.learnFromCatalogs(profile, catalogs, false);
}

void LibraryModel::removeSelected() {
    // A running build reads these copies and writes their feature caches.
    if (building()) return;
    // Collected from all catalogs rather than from rows, so selected catalogs hidden by the search
    // are removed as well.
    std::vector<TrainingCatalog> doomed;
    for (const TrainingCatalog& c : app_.catalogs()) {
        if (selection_.count(c.id)) doomed.push_back(c);
    }
    if (doomed.empty()) return;
    // A single catalog is named in the question; several are only counted.
    const QString title = doomed.size() == 1
                              ? kit::localized("Elimini „%1” din Bibliotecă?").arg(QString::fromStdString(doomed.front().name))
                              : withNumbers("Elimini %1 cataloage din Bibliotecă?", {static_cast<long long>(doomed.size())});
    const bool confirmed = kit::dialogs().confirm(
        title, text("Copia catalogului (și trăsăturile calculate) se mută în Coș. Catalogul original nu e atins."),
        text("Elimină"));
    if (!confirmed) return;
    // Each copy is moved on its own. A failure sets the error and the loop goes on with the rest,
    // and each success reloads the list. Profiles keep the ids of removed catalogs.
    for (const TrainingCatalog& c : doomed) {
        try {
            Trash::moveToTrash(c.dir());
            app_.reload();
        } catch (...) {
            app_.setError(orvane::errorText(std::current_exception()));
        }
    }
    selection_.clear();
    emit changed();
}

void LibraryModel::takeImportRequest() {
    // A one-shot request: it is cleared before the sheet is shown so that it is acted on only
    // once.
    if (!router_.importRequested()) return;
    router_.setImportRequested(false);
    setShowImport(true);
}

void LibraryModel::importSheetClosed() {
    setShowImport(false);
    // Asks for a profile only when there is none yet and at least one catalog exists to train on.
    if (!app_.profiles().empty() || app_.catalogs().empty()) return;
    // The QPointers let the delayed check skip its work if the router or the app model has been
    // destroyed. Using router_ as the timer's context also drops the call if the router dies.
    QPointer<model::Router> router(&router_);
    QPointer<model::AppModel> app(&app_);
    // Asked again when the time comes: the import's own hand-over may have opened the sheet, and the
    // user may have made a profile with it meanwhile.
    QTimer::singleShot(newProfileDelayMs, &router_, [router, app] {
        if (router && app && app->profiles().empty() && !router->showNewProfile()) router->setShowNewProfile(true);
    });
}

}  // namespace orvane::library
