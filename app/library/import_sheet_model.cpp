/*
 * Holds the state behind the catalog import sheet. It scans for catalogs on a background worker,
 * then analyses each found file with a bounded number of jobs at once. Every row, title and count
 * is derived on demand from the found list, the stats and unreadable sets, the ticks, and the
 * application model's catalogs and profiles. Background results come back through deliverLater and
 * are skipped once the sheet is closed. start must run once to fill the list. importCatalogFiles
 * hands files to the application model's import run, whose end closes the sheet and may ask the
 * router for the new-profile sheet.
 */
#include "app/library/import_sheet_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "app/kit/catalog_sort.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/library/library_texts.h"
#include "app/model/app_model.h"
#include "app/model/deliver_later.h"
#include "app/model/router.h"
#include "core/base/work_pool.h"
#include "core/catalog/catalog_import.h"

namespace orvane::library {

namespace fs = std::filesystem;

// These are the production services: the catalog scan, the per-file analysis, and a submitter on
// the high-priority work pool. The constructor takes the services as a value, so other callers can
// pass their own and control when the work finishes.
ImportSheetServices ImportSheetServices::standard() {
    ImportSheetServices s;
    s.scan = [] { return CatalogFinder::scan(); };
    s.analyze = [](const fs::path& file) { return Catalog::analyze(file); };
    s.background = [](Work work) { WorkPool::high().submit(std::move(work)); };
    return s;
}

// Nothing from the application model is cached here. importedSources, pickedProfile and progress
// read it on each call, so relaying its signals as changed is enough to refresh the sheet.
ImportSheetModel::ImportSheetModel(model::AppModel& app, model::Router& router, ImportSheetServices services,
                                   QObject* parent)
    : QObject(parent), app_(app), router_(router), services_(std::move(services)) {
    // The model's lists and its import run change what the sheet shows.
    connect(&app_, &model::AppModel::catalogsChanged, this, &ImportSheetModel::changed);
    connect(&app_, &model::AppModel::profilesChanged, this, &ImportSheetModel::changed);
    connect(&app_, &model::AppModel::catalogImportChanged, this, &ImportSheetModel::changed);
}

template <class R>
void ImportSheetModel::offload(std::function<R()> work, std::function<void(R)> done) {
    // Runs work through the background service and hands the result to done. The predicate lets
    // deliverLater skip delivery once closed_ is set, so scans or analyses that finish after
    // dismissal or after the import's end do not touch this model.
    model::deliverLater<R>(services_.background, this, std::move(work), std::move(done),
                           [](const ImportSheetModel* self) { return !self->closed_; });
}

// --- state ---

void ImportSheetModel::setQuery(const QString& query) {
    // An unchanged query returns early and emits nothing.
    if (query == query_) return;
    query_ = query;
    emit changed();
}

void ImportSheetModel::setShowInvalid(bool show) {
    if (show == showInvalid_) return;
    showInvalid_ = show;
    emit changed();
}

// The stored profile id text; an absent setting reads as an empty string.
std::string ImportSheetModel::profileKey() const { return app_.defaults().textValue(profileKeySetting).value_or(""); }

// Present only while the application model has an import run, as (done, total): handing over two
// files gives (0, 2) at first. importCatalogFiles uses its presence to refuse a second run.
std::optional<std::pair<int, int>> ImportSheetModel::progress() const {
    const auto& run = app_.catalogImport();
    if (!run) return std::nullopt;
    return std::pair{run->done, run->total};
}

const std::vector<Profile>& ImportSheetModel::profiles() const { return app_.profiles(); }

// --- derived ---

std::optional<std::int64_t> ImportSheetModel::usableCount(const std::string& path) const {
    // The usable count is the larger of valid and preview counts, so valid 0 with previews 3 gives
    // 3. Unreadable files never enter stats_, so they return nullopt just like catalogs still
    // waiting.
    const auto it = stats_.find(path);
    if (it == stats_.end()) return std::nullopt;
    return std::max(it->second.valid, it->second.previews);
}

// True when previews outnumber valid photos, meaning the usable count came from previews; an
// unknown path gives false.
bool ImportSheetModel::prefersPreviews(const std::string& path) const {
    const auto it = stats_.find(path);
    return it != stats_.end() && it->second.valid < it->second.previews;
}

bool ImportSheetModel::isAnalysed(const std::string& path) const {
    // A failed analysis counts as analysed, so it no longer counts as pending.
    return stats_.count(path) > 0 || unreadable_.count(path) > 0;
}

// Import sources of the catalogs already in the library, matched against found ids; rebuilt on
// each call.
std::set<std::string> ImportSheetModel::importedSources() const {
    std::set<std::string> sources;
    for (const TrainingCatalog& c : app_.catalogs()) sources.insert(c.source);
    return sources;
}

std::optional<Profile> ImportSheetModel::pickedProfile() const {
    // An explicit no-profile choice wins over the stored key. Otherwise the profile whose id text
    // equals the key is chosen, else the first in the application model's list. A deleted profile
    // therefore falls back without the key being cleared.
    if (noProfile_) return std::nullopt;
    const auto& profiles = app_.profiles();
    if (profiles.empty()) return std::nullopt;
    const std::string key = profileKey();
    for (const Profile& p : profiles) {
        if (p.id.text() == key) return p;
    }
    return profiles.front();
}

bool ImportSheetModel::isUsable(const std::string& path) const {
    const auto n = usableCount(path);
    // A missing entry and a count of zero both make the catalog unusable.
    return n && *n >= 1;
}

bool ImportSheetModel::isInvalid(const std::string& path) const {
    const auto it = stats_.find(path);
    // An analysed catalog with neither valid photos nor previews is invalid, and so is an
    // unreadable one. A catalog still waiting is not invalid, so it stays listed while invalid
    // catalogs are hidden.
    if (it == stats_.end()) return unreadable_.count(path) > 0;
    return it->second.valid == 0 && it->second.previews == 0;
}

bool ImportSheetModel::isSelectable(const std::string& path, const std::set<std::string>& imported) const {
    // Needs usable photos and no library catalog imported from the same path.
    return isUsable(path) && imported.count(path) == 0;
}

int ImportSheetModel::invalidCount() const {
    // Counts over all found catalogs, ignoring the query and the invalid switch.
    return int(std::count_if(found_.begin(), found_.end(), [&](const FoundCatalog& c) { return isInvalid(c.id()); }));
}

int ImportSheetModel::pendingCount() const {
    return int(std::count_if(found_.begin(), found_.end(), [&](const FoundCatalog& c) { return !isAnalysed(c.id()); }));
}

std::vector<FoundCatalog> ImportSheetModel::filteredFoundCatalogs() const {
    std::vector<FoundCatalog> list;
    for (const FoundCatalog& c : found_) {
        // Used as typed: not trimmed, letter case ignored, diacritics kept.
        if (!query_.isEmpty() && !QString::fromStdString(c.name()).contains(query_, Qt::CaseInsensitive) &&
            !QString::fromStdString(c.folder()).contains(query_, Qt::CaseInsensitive))
            continue;
        // Invalid catalogs drop out unless the switch shows them; waiting ones always pass.
        if (!showInvalid_ && isInvalid(c.id())) continue;
        list.push_back(c);
    }
    // The list is sorted by the stored sort setting first. stable_partition then moves usable
    // catalogs ahead while keeping that order within each group, so a catalog moves up as soon as
    // its analysis finds usable photos.
    list = kit::sortFoundCatalogs(std::move(list), kit::catalogSortSetting(app_.defaults()));
    std::stable_partition(list.begin(), list.end(), [&](const FoundCatalog& c) { return isUsable(c.id()); });
    return list;
}

std::vector<FoundCatalog> ImportSheetModel::selectableCatalogs() const {
    // Built from the filtered list, so catalogs hidden by the query or the invalid switch are
    // never counted. toggleSelectAll and selectAllTitle rely on this.
    const auto imported = importedSources();
    std::vector<FoundCatalog> list;
    for (const FoundCatalog& c : filteredFoundCatalogs()) {
        if (isSelectable(c.id(), imported)) list.push_back(c);
    }
    return list;
}

bool ImportSheetModel::hasSameNameElsewhere(const FoundCatalog& catalog) const {
    // Only usable catalogs can show the badge. A twin counts when its name matches ignoring letter
    // case and it has usable photos; ids are compared to skip the catalog itself.
    if (!isUsable(catalog.id())) return false;
    const QString name = QString::fromStdString(catalog.name());
    for (const FoundCatalog& other : found_) {
        if (other.id() == catalog.id()) continue;
        if (QString::fromStdString(other.name()).compare(name, Qt::CaseInsensitive) != 0) continue;
        const auto n = usableCount(other.id());
        if (n && *n > 0) return true;
    }
    return false;
}

// Mark, state and pill are chosen with this priority: imported, then unreadable, then waiting,
// then analysed. For an analysed catalog, detail tells where the usable count comes from.
FoundRow ImportSheetModel::row(const FoundCatalog& catalog) const {
    const std::string path = catalog.id();
    FoundRow r;
    const bool imported = importedSources().count(path) > 0;
    r.selected = selected_.count(path) > 0;
    r.selectable = isSelectable(path, importedSources());
    const bool analysed = isAnalysed(path);
    const auto entry = stats_.find(path);
    // Imported rows get the check in the success tone and ticked rows get it in the accent tone.
    // Analysed rows that cannot be ticked get the minus mark; every other row keeps the row's
    // default mark.
    if (imported || r.selected) {
        r.mark = FoundRow::Mark::checkmark;
        r.markTone = imported ? FoundRow::MarkTone::success : FoundRow::MarkTone::accent;
    } else if (!r.selectable && analysed) {
        r.mark = FoundRow::Mark::minusCircle;
        r.markTone = FoundRow::MarkTone::faint;
    }
    if (imported) {
        r.state = FoundRow::State::imported;
        r.pill = kit::localized("importat");
        r.pillSymbol = QStringLiteral("checkmark");
        r.pillKind = kit::StatusKind::ok;
    } else if (entry == stats_.end() && unreadable_.count(path)) {
        r.state = FoundRow::State::unreadable;
        r.pill = kit::localized("nu se poate citi");
        r.pillSymbol = QStringLiteral("exclamationmark.triangle");
        r.pillKind = kit::StatusKind::warn;
    } else if (entry == stats_.end()) {
        r.state = FoundRow::State::waiting;
        r.spinner = true;
    } else {
        const CatalogStats& s = entry->second;
        // Same rule as usableCount.
        const std::int64_t u = std::max(s.valid, s.previews);
        if (u >= 1) {
            r.state = r.selected ? FoundRow::State::selected : FoundRow::State::usable;
            r.pill = withNumbers(QT_TRID_NOOP("%1 fotografii valide"), {u});
            r.pillSymbol = QStringLiteral("checkmark");
            r.pillKind = kit::StatusKind::ok;
        } else {
            r.state = FoundRow::State::noValid;
            r.pill = kit::localized("fără fotografii valide");
            r.pillSymbol = QStringLiteral("minus");
            r.pillKind = kit::StatusKind::neutral;
        }
        // Previews take the detail when they outnumber valid photos. Equal counts, such as 40 and
        // 40, go to the RAW branch. With stats(300, 125, 120, 0), 125 - 120 = 5 edited photos have
        // no file, so a second part is added.
        if (s.valid < s.previews) {
            r.detail = withNumbers(QT_TRID_NOOP("din %1 · Smart Preview"), {s.photos});
        } else if (s.valid > 0) {
            r.detail = withNumbers(QT_TRID_NOOP("din %1 RAW"), {s.photos});
            if (s.edited - s.valid >= 1)
                r.detail +=
                    QStringLiteral(" · ") + withNumbers(QT_TRID_NOOP("%1 fără RAW pe disc"), {s.edited - s.valid});
        } else if (s.edited > 0) {
            // With no valid photos but some edits, the edited count is shown; with neither, the
            // total photo count is shown.
            r.detail = withNumbers(QT_TRID_NOOP("%1 editate, fără RAW pe disc"), {s.edited});
        } else {
            r.detail = withNumbers(QT_TRID_NOOP("%1 RAW, needitate"), {s.photos});
        }
    }
    r.sameName = hasSameNameElsewhere(catalog);
    // Imported rows and analysed unselectable rows are dimmed. Waiting rows stay at full opacity
    // because analysed is false.
    r.opacity = (imported || (analysed && !r.selectable)) ? 0.55 : 1.0;
    return r;
}

// There are three stages: scanning, then analysis progress as analysed of found (2 pending of 5
// gives 3 of 5), then the count of found catalogs that are not invalid.
QString ImportSheetModel::statusLine() const {
    if (scanning_) return kit::localized("Caut cataloagele Lightroom de pe calculator…");
    const long long n = static_cast<long long>(found_.size());
    if (const int pending = pendingCount(); pending != 0)
        return withNumbers(QT_TRID_NOOP("Analizez cataloagele: %1 din %2…"), {n - pending, n});
    return withNumbers(QT_TRID_NOOP("%1 cu fotografii valide de antrenare, din %2 găsite."), {n - invalidCount(), n});
}

QString ImportSheetModel::selectAllTitle() const {
    const std::size_t n = selectableCatalogs().size();
    // The untick title appears only when the tick count equals the selectable count and that count
    // is non-zero, mirroring toggleSelectAll's size comparison.
    return (selected_.size() == n && n != 0) ? kit::localized("Debifează toate") : kit::localized("Bifează toate");
}

QString ImportSheetModel::emptyText() const {
    // Empty while scanning or while any row shows. Otherwise it separates finding nothing from a
    // query that hides every row.
    if (scanning_ || !filteredFoundCatalogs().empty()) return {};
    return found_.empty() ? kit::localized("Nu am găsit niciun catalog. Folosește „Alege manual…”.")
                          : kit::localized("Niciun rezultat pentru căutare.");
}

QString ImportSheetModel::invalidSwitchTitle() const {
    return withNumbers(QT_TRID_NOOP("Arată și cataloagele fără fotografii valide (%1)"), {invalidCount()});
}

QString ImportSheetModel::importTitle() const {
    return selected_.empty() ? kit::localized("Importă")
                             : withNumbers(QT_TRID_NOOP("Importă (%1)"), {static_cast<long long>(selected_.size())});
}

QString ImportSheetModel::profileMenuTitle() const {
    const auto p = pickedProfile();
    return p ? QString::fromStdString(p->name) : kit::localized("Doar importă, fără profil");
}

std::vector<fs::path> ImportSheetModel::catalogsToImport() const {
    const auto imported = importedSources();
    std::vector<fs::path> files;
    // Walks found_ rather than the filtered list, so ticks hidden by the query are still imported,
    // in scan order. Each one must still be selectable.
    for (const FoundCatalog& c : found_) {
        if (selected_.count(c.id()) && isSelectable(c.id(), imported)) files.push_back(c.url);
    }
    return files;
}

// --- actions ---

void ImportSheetModel::start() {
    // started_ keeps a second call from scanning again.
    if (started_) return;
    started_ = true;
    offload<std::vector<FoundCatalog>>([scan = services_.scan] { return scan(); },
                                       [this](std::vector<FoundCatalog> found) {
                                           found_ = std::move(found);
                                           scanning_ = false;
                                           // The scan result becomes both the list and the
                                           // analysis queue. analyseNext then starts the first
                                           // batch of jobs.
                                           analysing_ = found_;
                                           emit changed();
                                           analyseNext();
                                       });
}

void ImportSheetModel::analyseNext() {
    // Started in the list's order, never more than four at once; results land as they finish.
    while (!closed_ && inFlight_ < maxAnalyses && nextAnalysis_ < analysing_.size()) {
        // The catalog is copied before the index advances, so each job captures its own url and
        // id.
        const FoundCatalog catalog = analysing_[nextAnalysis_++];
        ++inFlight_;
        using Result = std::optional<CatalogStats>;
        offload<Result>([analyze = services_.analyze, url = catalog.url] { return analyze(url); },
                        [this, path = catalog.id()](Result result) {
                            // Each completion frees a slot and calls analyseNext, which refills up
                            // to maxAnalyses. A nullopt result marks the path unreadable instead
                            // of storing stats.
                            --inFlight_;
                            if (result) {
                                stats_[path] = *result;
                            } else {
                                unreadable_.insert(path);
                            }
                            emit changed();
                            analyseNext();
                        });
    }
}

void ImportSheetModel::toggle(const std::string& path) {
    if (!isSelectable(path)) return;
    // Unselectable paths are ignored. When erase removes nothing, the path was not ticked, so it
    // is inserted.
    if (!selected_.erase(path)) selected_.insert(path);
    emit changed();
}

void ImportSheetModel::toggleSelectAll() {
    const auto selectable = selectableCatalogs();
    // The sizes are compared, not the sets: hidden ticks count.
    if (selected_.size() == selectable.size()) {
        // Both branches clear first, so ticks on hidden catalogs go either way. With two hidden
        // ticks and one shown selectable catalog, the sizes 2 and 1 differ and only the shown
        // catalog stays ticked.
        selected_.clear();
    } else {
        selected_.clear();
        for (const FoundCatalog& c : selectable) selected_.insert(c.id());
    }
    emit changed();
}

void ImportSheetModel::pickProfile(const Uuid& id) {
    // Writing the id to the defaults keeps the choice for later sheets; it also lifts the
    // no-profile choice.
    app_.defaults().set(profileKeySetting, Json(id.text()));
    noProfile_ = false;
    emit changed();
}

void ImportSheetModel::pickNoProfile() {
    // The stored key is left as it is, so picking a profile again later still finds it.
    noProfile_ = true;
    emit changed();
}

void ImportSheetModel::importSelected() {
    if (!canImport()) return;
    // Only ticked catalogs that are still selectable go to the shared import path.
    importCatalogFiles(catalogsToImport());
}

void ImportSheetModel::chooseCatalogFiles() {
    // Refused while the sheet cannot close. A cancelled dialog leaves nothing to import. Chosen
    // files skip the selectable checks.
    if (!canClose()) return;
    const QStringList chosen = kit::dialogs().chooseFiles(
        kit::localized("Alege un catalog Lightroom (.lrcat), cu Lightroom închis."), {QStringLiteral("lrcat")}, true);
    if (chosen.isEmpty()) return;
    std::vector<fs::path> files;
    for (const QString& f : chosen) files.emplace_back(f.toStdString());
    importCatalogFiles(std::move(files));
}

void ImportSheetModel::importCatalogFiles(std::vector<fs::path> files) {
    // Does nothing while a run is in progress.
    if (progress()) return;
    const std::optional<Profile> profile = pickedProfile();
    std::optional<Uuid> attachTo;
    if (profile) attachTo = profile->id;
    // The run belongs to the application model; its end closes this sheet if it is still there.
    QPointer<ImportSheetModel> self(this);
    QPointer<model::AppModel> app(&app_);
    QPointer<model::Router> router(&router_);
    // These values are captured by value because the completion runs after this call returns. The
    // QPointers show whether the sheet, the model or the router has been destroyed by then.
    const bool withoutProfile = !profile;
    app_.importCatalogs(std::move(files), attachTo, [self, app, router, withoutProfile] {
        if (self) {
            self->closed_ = true;
            emit self->dismissRequested();
        }
        if (!app || !router) return;
        // A new profile is wanted when a preset waits for one, or when this import went without a
        // profile and the model has none. If the library still has no catalogs, for example
        // because every file failed, nothing opens.
        const bool wantsProfile = router->pendingPreset() || (withoutProfile && app->profiles().empty());
        if (!wantsProfile || app->catalogs().empty()) return;
        // Set now, so the sheet opens on its professional step even when the library, seeing its
        // import sheet close, opens it first.
        router->setNewProfileAutoPro(true);
        QTimer::singleShot(newProfileDelayMs, router, [router] {
            // A sheet that opened meanwhile took the hand-over (and may be closed again by now).
            if (router && router->newProfileAutoPro() && !router->showNewProfile()) router->setShowNewProfile(true);
        });
    });
    // Emitted so that progress and the buttons reflect the run started above.
    emit changed();
}

void ImportSheetModel::dismiss() {
    // Refused while canClose is false, which the tests show holds during an import.
    if (!canClose()) return;
    closed_ = true;
    emit dismissRequested();
}

}  // namespace orvane::library
