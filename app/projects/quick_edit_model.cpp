/*
 * Drives the quick-edit sheet from the catalog search to a started project. open() runs the
 * catalog search in the background. choose() or chooseFile() sets a catalog and reads its folder
 * counts off the interface thread. The user then ticks folders, picks a profile and may turn on
 * customizing. start() reads the counts again, may ask about smart previews, then makes the
 * project in the background. Results return on the main thread. They are dropped once the sheet is
 * closed or, for folder reads, once choice_ has moved on, so choose() and goBack() cancel reads
 * that are still running.
 */
#include "app/projects/quick_edit_model.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <chrono>

#include "app/kit/catalog_sort.h"
#include "app/kit/localization.h"
#include "app/model/app_model.h"
#include "app/model/deliver_later.h"
#include "app/model/router.h"
#include "app/options/option_settings.h"
#include "app/projects/new_project_model.h"
#include "app/projects/priority_toggle.h"
#include "core/base/error_text.h"
#include "core/base/work_pool.h"
#include "core/catalog/catalog_writer.h"
#include "core/pipeline/job.h"
#include "core/store/cover_photo.h"

namespace orvane::projects {

namespace fs = std::filesystem;

// Cover making goes to the normal work pool and every other background task to the high pool;
// nothing here waits for either.
QuickEditServices QuickEditServices::standard() {
    QuickEditServices s;
    s.scan = [] { return CatalogFinder::scan(); };
    s.catalogFolders = [](const fs::path& catalog) { return Project::catalogFolders(catalog); };
    s.create = [](const std::string& name, const fs::path& catalog, bool onlyUnedited, const Uuid& profile,
                  const std::set<std::string>& folders) {
        return Project::create(name, catalog, onlyUnedited, profile, folders);
    };
    s.makeCover = [](const Project& project) {
        // The lambda holds its own copy of the project, and the result of ensure() is discarded.
        WorkPool::normal().submit([project] { (void)CoverPhoto::ensure(project); });
    };
    s.background = [](Work work) { WorkPool::high().submit(std::move(work)); };
    return s;
}

QuickEditModel::QuickEditModel(model::AppModel& app, model::Router& router, QuickEditServices services, QObject* parent)
    : QObject(parent), app_(app), router_(router), services_(std::move(services)) {
    // built_ must be filled before any default profile is chosen, since the choice is made only
    // from built profiles.
    refreshProfiles();
    // A profile deleted or rebuilt while the sheet is open: a choice that is no longer built falls back
    // to the default rule, so the start never takes a profile that cannot edit.
    connect(&app_, &model::AppModel::profilesChanged, this, [this] {
        refreshProfiles();
        // The choice is cleared only when its profile is no longer built. While a search runs, the
        // default is left for the search's callback, which calls chooseDefaultProfile() itself.
        if (profileID_ && !chosenProfile()) {
            profileID_.reset();
            if (!scanning_) chooseDefaultProfile();
        }
        emit changed();
    });
}

template <class R>
void QuickEditModel::offload(std::function<R()> work, std::function<void(R)> done) {
    // The last argument tells deliverLater whether this object still wants a result: false once
    // dismiss() has run.
    model::deliverLater<R>(services_.background, this, std::move(work), std::move(done),
                           [](const QuickEditModel* self) { return !self->closed_; });
}

// ---- the catalog step ----

void QuickEditModel::setQuery(const QString& query) {
    // An unchanged query returns without emitting changed().
    if (query == query_) return;
    query_ = query;
    emit changed();
}

// Filtering follows sorting, so matches keep the sorted order. For example, the query "nunta"
// keeps a catalog named "Nunta 2" or one whose folder holds "NUNTA".
std::vector<FoundCatalog> QuickEditModel::visibleCatalogs() const {
    std::vector<FoundCatalog> usable;
    for (const FoundCatalog& c : found_)
        if (CatalogWriter::isUsableSource(c.url)) usable.push_back(c);
    usable = kit::sortFoundCatalogs(std::move(usable), kit::catalogSortSetting(app_.defaults()));
    if (query_.isEmpty()) return usable;
    std::vector<FoundCatalog> matching;
    for (const FoundCatalog& c : usable) {
        const bool hit = QString::fromStdString(c.name()).contains(query_, Qt::CaseInsensitive) ||
                         QString::fromStdString(c.folder()).contains(query_, Qt::CaseInsensitive);
        if (hit) matching.push_back(c);
    }
    return matching;
}

// ---- the chosen catalog ----

QuickEditModel::FolderState QuickEditModel::folderState() const {
    // An empty optional means no list has arrived yet; loadFailed_ tells a failed read from one
    // still running, and an empty list is a separate state.
    if (!folders_) return loadFailed_ ? FolderState::unreadable : FolderState::loading;
    return folders_->empty() ? FolderState::empty : FolderState::loaded;
}

std::vector<Project::CatalogFolder> QuickEditModel::shownFolders() const {
    std::vector<Project::CatalogFolder> out;
    // Folders with zero photos on disk are left out, so they can never be ticked from the list.
    if (folders_)
        for (const auto& f : *folders_)
            if (f.onDisk > 0) out.push_back(f);
    return out;
}

// The loop runs over folders_, not picked_, so the result follows the catalog's order and ticked
// paths missing from the list are skipped.
std::vector<Project::CatalogFolder> QuickEditModel::pickedFolders() const {
    std::vector<Project::CatalogFolder> out;
    if (folders_)
        for (const auto& f : *folders_)
            if (picked_.count(f.path)) out.push_back(f);
    return out;
}

std::int64_t QuickEditModel::pickedOnDiskCount() const {
    std::int64_t n = 0;
    for (const auto& f : pickedFolders()) n += f.onDisk;
    return n;
}

std::int64_t QuickEditModel::pickedUneditedCount() const {
    std::int64_t n = 0;
    for (const auto& f : pickedFolders()) n += f.unedited;
    return n;
}

std::int64_t QuickEditModel::selectedPhotoCount() const {
    // For two ticked folders with onDisk 120 and 30 and unedited 40 and 0, this gives 40 with
    // onlyUnedited on and 150 with it off.
    return onlyUnedited_ ? pickedUneditedCount() : pickedOnDiskCount();
}

bool QuickEditModel::usesSmartPreviews() const {
    const auto picked = pickedFolders();
    // A folder counts when it has fewer RAW files than photos on disk, for example onDisk 50 with
    // rawOnDisk 48.
    return std::any_of(picked.begin(), picked.end(), [](const auto& f) { return f.rawOnDisk < f.onDisk; });
}

// Only the counts are compared, so this is true whenever as many paths are ticked as folders are
// shown.
bool QuickEditModel::allShownPicked() const { return picked_.size() == shownFolders().size(); }

void QuickEditModel::setOnlyUnedited(bool only) {
    if (only == onlyUnedited_) return;
    onlyUnedited_ = only;
    emit changed();
}

// ---- name and profile ----

void QuickEditModel::setProjectName(const QString& name) {
    if (name == projectName_) return;
    projectName_ = name;
    emit changed();
}

QString QuickEditModel::proposedProjectName() const {
    const auto picked = pickedFolders();
    const QString catalogName = catalog_ ? QString::fromStdString(catalog_->name()) : QString();
    // For example, one ticked folder "Botez" gives "Botez", three give "<catalog> · 3 foldere",
    // none gives the catalog's name, and no catalog gives "Proiect nou".
    if (picked.size() == 1) return QString::fromStdString(picked.front().name());
    if (picked.size() > 1) return kit::localized("%1 · %2 foldere").arg(catalogName).arg(qulonglong(picked.size()));
    return catalog_ ? catalogName : kit::localized("Proiect nou");
}

void QuickEditModel::refreshProfiles() {
    // The list is rebuilt from scratch on each call and keeps only built profiles.
    built_.clear();
    for (const Profile& p : app_.profiles())
        if (p.isBuilt()) built_.push_back(p);
}

std::optional<Profile> QuickEditModel::chosenProfile() const {
    // The lookup goes through built_, so an id whose profile stopped being built yields nullopt
    // even though profileID_ is set.
    if (!profileID_) return std::nullopt;
    for (const Profile& p : built_)
        if (p.id == *profileID_) return p;
    return std::nullopt;
}

void QuickEditModel::setProfileID(const Uuid& id) {
    if (profileID_ == id) return;
    // An id that is not among the built profiles is ignored without any signal.
    if (std::none_of(built_.begin(), built_.end(), [&](const Profile& p) { return p.id == id; })) return;
    profileID_ = id;
    emit changed();
}

void QuickEditModel::chooseDefaultProfile() {
    // An existing choice is kept. Otherwise the router's preferred profile is taken if it is
    // built, else the first built one. With no built profile the choice stays empty and canStart()
    // stays false.
    if (profileID_) return;
    const auto& preferred = router_.preferredProfile();
    if (preferred)
        for (const Profile& p : built_)
            if (p.id == *preferred) {
                profileID_ = p.id;
                return;
            }
    if (!built_.empty()) profileID_ = built_.front().id;
}

// ---- pages ----

QuickEditModel::Page QuickEditModel::page() const {
    // The page is derived from the state rather than stored; customize_ matters only once a
    // catalog is chosen.
    if (!catalog_) return Page::catalogs;
    return customize_ ? Page::options : Page::folders;
}

QString QuickEditModel::subtitle() const {
    switch (page()) {
        case Page::catalogs: return kit::localized("Alege catalogul Lightroom");
        case Page::folders: return kit::localized("Bifează folderele pe care vrei să le editezi");
        case Page::options: return kit::localized("Alege ce funcții vrei să se aplice");
    }
    // This line is reached only by a value outside the three pages.
    return {};
}

void QuickEditModel::setCustomize(bool customize) {
    // Without a chosen catalog the request is ignored, so the options page cannot be reached from
    // the list.
    if (customize == customize_ || !catalog_) return;
    customize_ = customize;
    emit changed();
}

bool QuickEditModel::canStart() const {
    // starting_ blocks a second press while a start runs, and the profile must still be built at
    // this moment.
    return !starting_ && !closed_ && catalog_ && selectedPhotoCount() >= 1 && chosenProfile().has_value();
}

// For example, onDisk 0 warns that the photos are missing, 10 with 10 RAW files shows no warning,
// 10 with 4 warns of a mix, and 10 with 0 warns of smart previews only.
QuickEditModel::Availability QuickEditModel::folderAvailability(std::int64_t onDisk, std::int64_t rawOnDisk) {
    if (onDisk == 0)
        return {kit::localized("Nu sunt pe disc"), QStringLiteral("externaldrive.badge.exclamationmark"), true};
    if (rawOnDisk >= onDisk) return {kit::localized("RAW pe disc"), QStringLiteral("checkmark.circle"), false};
    if (rawOnDisk > 0)
        return {kit::localized("RAW și Smart Preview-uri"), QStringLiteral("exclamationmark.triangle"), true};
    return {kit::localized("Smart Preview-uri"), QStringLiteral("exclamationmark.triangle"), true};
}

QString QuickEditModel::dateTag(Date modified) const { return kit::abbreviatedDateText(modified); }

// ---- actions ----

void QuickEditModel::open() {
    // The priority setting is stored as false on every opening.
    app_.defaults().set(prioritizeEditingKey, Json(false));
    options::resetOptionsUnlessRemembered(app_.defaults());
    scan();
}

void QuickEditModel::scan() {
    // The flag is set before the search starts; its callback clears it and makes the default
    // profile choice that the profilesChanged handler defers.
    scanning_ = true;
    using Found = std::vector<FoundCatalog>;
    // Only a copy of the search function goes to the worker, so the background part never reads
    // this object.
    auto search = services_.scan;
    offload<Found>([search] { return search(); },
                   [this](Found found) {
                       found_ = std::move(found);
                       scanning_ = false;
                       chooseDefaultProfile();
                       emit changed();
                   });
}

void QuickEditModel::choose(const FoundCatalog& catalog) {
    catalog_ = catalog;
    // Bumping choice_ makes any folder read still running for an earlier catalog drop its result.
    // The list, the failure flag and the ticks are cleared before the new read starts.
    ++choice_;
    folders_.reset();
    loadFailed_ = false;
    picked_.clear();
    emit changed();
    loadFolders();
}

bool QuickEditModel::chooseFile(const fs::path& file) {
    // A refused file changes no state; only the refused() signal goes out.
    if (!CatalogWriter::isUsableSource(file)) {
        const auto [title, message] = NewProjectModel::ownCatalogRefusal();
        emit refused(title, message);
        return false;
    }
    // Size 0 and the current time are defaults. Each is replaced only when its file query
    // succeeds; a successful call clears ec, so the two checks are independent.
    FoundCatalog found{file, 0, std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now())};
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec) found.size = std::int64_t(size);
    const auto written = fs::last_write_time(file, ec);
    if (!ec) found.modified = std::chrono::time_point_cast<Date::duration>(fs::file_time_type::clock::to_sys(written));
    choose(found);
    return true;
}

void QuickEditModel::loadFolders() {
    const fs::path url = catalog_->url;
    // The choice number is captured now and compared in the callback, so a stale result is
    // ignored.
    const std::uint64_t choice = choice_;
    auto read = services_.catalogFolders;
    offload<QuickEditServices::Folders>([read, url] { return read(url); },
                                        [this, choice](QuickEditServices::Folders result) {
                                            // Another catalog chosen, or the list shown again, meanwhile.
                                            if (choice != choice_ || !catalog_) return;
                                            if (!result) {
                                                loadFailed_ = true;
                                                emit changed();
                                                return;
                                            }
                                            folders_ = std::move(*result);
                                            const auto shown = shownFolders();
                                            // A folder is ticked automatically only when exactly
                                            // one is shown.
                                            if (shown.size() == 1) picked_ = {shown.front().path};
                                            // Each successful load resets the filter: it is on
                                            // exactly when some shown folder has unedited photos,
                                            // replacing any earlier setting.
                                            onlyUnedited_ = std::any_of(shown.begin(), shown.end(),
                                                                        [](const auto& f) { return f.unedited > 0; });
                                            emit changed();
                                        });
}

// Unlike loadFolders(), a failed or stale read here keeps the old counts and ticks, and `done`
// runs either way.
void QuickEditModel::refreshFolders(std::function<void()> done) {
    if (!catalog_) {
        if (done) done();
        return;
    }
    const fs::path url = catalog_->url;
    const std::uint64_t choice = choice_;
    auto read = services_.catalogFolders;
    offload<QuickEditServices::Folders>([read, url] { return read(url); },
                                        [this, choice, done](QuickEditServices::Folders result) {
                                            if (result && choice == choice_ && catalog_) {
                                                folders_ = std::move(*result);
                                                emit changed();
                                            }
                                            if (done) done();
                                        });
}

void QuickEditModel::volumeMounted() { refreshFolders(); }

void QuickEditModel::goBack() {
    // Back from the options returns to the folders; back from the folders leaves the catalog and
    // bumps choice_ so pending reads are dropped.
    if (customize_) {
        customize_ = false;
    } else {
        catalog_.reset();
        ++choice_;
        folders_.reset();
        picked_.clear();
    }
    emit changed();
}

void QuickEditModel::toggleFolder(const std::string& path) {
    // erase() returns 0 when the path was not ticked, and only then is it inserted.
    if (!picked_.erase(path)) picked_.insert(path);
    emit changed();
}

void QuickEditModel::toggleAllFolders() {
    const auto shown = shownFolders();
    // When the count matches, everything is cleared; otherwise the ticks become exactly the shown
    // paths, dropping any others.
    if (picked_.size() == shown.size()) {
        picked_.clear();
    } else {
        picked_.clear();
        for (const auto& f : shown) picked_.insert(f.path);
    }
    emit changed();
}

void QuickEditModel::switchToNewProject() {
    dismiss();
    // The router is held through a QPointer, so the delayed call does nothing if the router is
    // gone by then; the closed sheet itself is not captured.
    QPointer<model::Router> router(&router_);
    app_.mainExecutor().postAfter(std::chrono::milliseconds(newProjectDelayMs), [router] {
        if (router) router->setShowNewProject(true);
    });
}

void QuickEditModel::start(std::function<bool()> continueWithSmartPreviews) {
    if (!canStart()) return;
    // The flag is set before the counts are read again, so canStart() is false and a second press
    // is ignored meanwhile.
    starting_ = true;
    emit changed();
    refreshFolders([this, ask = std::move(continueWithSmartPreviews)] {
        // The smart-preview check uses the freshly read counts. A missing callback counts as a
        // refusal.
        if (usesSmartPreviews() && !(ask && ask())) {
            // "Conectez discul": nothing is made; the refreshed counts stay.
            starting_ = false;
            emit changed();
            return;
        }
        create();
    });
}

void QuickEditModel::create() {
    const std::optional<Profile> profile = chosenProfile();
    // The state is checked again because the profile, catalog or sheet may have changed while the
    // counts were read.
    if (!catalog_ || !profile || closed_) {
        starting_ = false;
        emit changed();
        return;
    }
    // A name that is blank after trimming falls back to the proposed name.
    QString name = projectName_.trimmed();
    if (name.isEmpty()) name = proposedProjectName();

    struct Made {
        std::optional<Project> project;
        std::string error;
    };
    // Every input is copied into the lambda, the ticks included, so the worker reads no member.
    auto make = [create = services_.create, name = name.toStdString(), catalog = catalog_->url,
                 only = onlyUnedited_, id = profile->id, folders = picked_] {
        try {
            // Any exception thrown by create becomes error text in the result, so nothing is
            // thrown out of the worker.
            return Made{create(name, catalog, only, id, folders), {}};
        } catch (...) {
            return Made{std::nullopt, errorText(std::current_exception())};
        }
    };
    // Not through offload(): a project made after the sheet closed must still reach the list.
    QPointer<QuickEditModel> self(this);
    QPointer<model::AppModel> app(&app_);
    services_.background([self, app, make = std::move(make)] {
        // The result is held by a shared_ptr so the copyable queued lambda can carry it to the
        // main thread.
        auto made = std::make_shared<Made>(make());
        // A queued call on the application object runs the handling back on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, app, made] {
                if (self && !self->closed_) {
                    self->created(made->project, made->error);
                } else if (app && made->project) {
                    app->reload();
                }
            },
            Qt::QueuedConnection);
    });
}

void QuickEditModel::created(const std::optional<Project>& project, const std::string& error) {
    if (!project) {
        // The sheet stays open as it was; the application shows the error.
        starting_ = false;
        emit changed();
        app_.setError(error);
        return;
    }
    // Everything below reaches the application only: the sheet is closed on the way.
    model::AppModel& app = app_;
    model::Router& router = router_;
    services_.makeCover(*project);
    // The reload comes before the search below, so projects() holds the new project.
    app.reload();
    dismiss();
    const Uuid id = project->id;
    // The project is found by id in the reloaded list. If it is missing, no job starts, but the
    // route is still set.
    for (const Project& p : app.projects()) {
        if (p.id != id) continue;
        const std::shared_ptr<Job> job = app.makeJob(p);
        options::applyOptionSettings(app.defaults(), *job);
        app.startJob(job);
        break;
    }
    router.setRoute(model::Route::project(id));
}

void QuickEditModel::dismiss() {
    // A second call does nothing, so the router is told only once.
    if (closed_) return;
    closed_ = true;
    router_.setShowQuickEdit(false);
}

}  // namespace orvane::projects
