/*
 * Holds the state of the new-project sheet: the name, the chosen built profile, and a folder or
 * Lightroom catalog source with its counts. It also decides when a project may be created. Slow
 * work (counting RAW files, reading catalog counts, scanning for catalogs, creating the project)
 * goes through offload(), which runs it via the services' `background` function and hands the
 * result back with a check on `closed_`. Each result handler drops its result if the source has
 * changed in the meantime. Every state change emits changed(), which the sheet uses to rebuild
 * itself. dismiss() marks the model closed and hides the sheet through the router, after which
 * createProject() does nothing.
 */
#include "app/projects/new_project_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/kit/catalog_sort.h"
#include "app/kit/localization.h"
#include "app/kit/text.h"
#include "app/model/app_model.h"
#include "app/model/deliver_later.h"
#include "app/model/router.h"
#include "app/projects/project_cover.h"
#include "core/base/error_text.h"
#include "core/base/work_pool.h"
#include "core/catalog/catalog_writer.h"

namespace orvane::projects {

namespace fs = std::filesystem;

namespace {

// std::filesystem gives an empty filename for a path ending in a separator. For "/a/b/" the result
// is empty, so no default name is filled in.
QString fileName(const fs::path& path) { return QString::fromStdString(path.filename().string()); }

}  // namespace

// These are the services used in normal runs. `makeCover` is not set here, so createProject()
// falls back to CoverLoader.
NewProjectServices NewProjectServices::standard() {
    NewProjectServices s;
    s.countRaw = [](const fs::path& folder) { return Project::rawFiles(folder).size(); };
    s.catalogCounts = [](const fs::path& catalog) { return Project::catalogCounts(catalog); };
    s.scan = [] { return CatalogFinder::scan(); };
    s.createFromFolder = [](const std::string& name, const fs::path& folder, const Uuid& profile) {
        return Project::create(name, folder, profile);
    };
    s.createFromCatalog = [](const std::string& name, const fs::path& catalog, bool onlyUnedited, const Uuid& profile) {
        return Project::create(name, catalog, onlyUnedited, profile, std::nullopt);
    };
    // Each piece of offloaded work is submitted to WorkPool::high().
    s.background = [](Work work) { WorkPool::high().submit(std::move(work)); };
    return s;
}

// The built-profile list is filled right away, so chosenProfile() and setProfileID() have
// something to check against before the first profilesChanged.
NewProjectModel::NewProjectModel(model::AppModel& app, model::Router& router, Created created,
                                 NewProjectServices services, QObject* parent)
    : QObject(parent), app_(app), router_(router), created_(std::move(created)), services_(std::move(services)) {
    refreshProfiles();
    // A profile deleted (or built) while the sheet is open: the chips follow, and a chosen profile that
    // is gone leaves nothing chosen, so the button cannot silently do nothing.
    connect(&app_, &model::AppModel::profilesChanged, this, [this] {
        refreshProfiles();
        if (profileID_ && !chosenProfile()) profileID_.reset();
        emit changed();
    });
}

template <class R>
void NewProjectModel::offload(std::function<R()> work, std::function<void(R)> done) {
    model::deliverLater<R>(services_.background, this, std::move(work), std::move(done),
                           [](const NewProjectModel* self) { return !self->closed_; });
}

// Only profiles for which isBuilt() holds are kept, in the order the app model lists them.
void NewProjectModel::refreshProfiles() {
    built_.clear();
    for (const Profile& p : app_.profiles())
        if (p.isBuilt()) built_.push_back(p);
}

// The result is a copy looked up in `built_`, not in all profiles. A chosen id whose profile
// stopped being built therefore reads as nothing chosen.
std::optional<Profile> NewProjectModel::chosenProfile() const {
    if (!profileID_) return std::nullopt;
    for (const Profile& p : built_)
        if (p.id == *profileID_) return p;
    return std::nullopt;
}

void NewProjectModel::setName(const QString& name) {
    // Unchanged text returns early, so the sheet is not rebuilt for nothing.
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void NewProjectModel::setProfileID(const Uuid& id) {
    if (profileID_ == id) return;
    // An id that is not among the built profiles is ignored and the current choice stays.
    if (std::none_of(built_.begin(), built_.end(), [&](const Profile& p) { return p.id == id; })) return;
    profileID_ = id;
    emit changed();
}

void NewProjectModel::setOnlyUnedited(bool only) {
    if (only == onlyUnedited_) return;
    onlyUnedited_ = only;
    emit changed();
}

std::string NewProjectModel::sortRaw() const {
    // "recent" is used when the defaults hold no sort value yet.
    return app_.defaults().textValue(DefaultsKeys::catalogSort).value_or("recent");
}

void NewProjectModel::setSortRaw(const std::string& raw) {
    // Writes to the shared defaults and emits changed() even if the value did not change.
    app_.defaults().set(DefaultsKeys::catalogSort, Json(raw));
    emit changed();
}

// Keeps the found catalogs that CatalogWriter accepts as sources, sorts them by the stored sort
// setting, then cuts the list to the first `shownLimit`. Sorting before cutting means the cut
// keeps the first ones in the chosen order.
std::vector<FoundCatalog> NewProjectModel::shownCatalogs() const {
    std::vector<FoundCatalog> usable;
    for (const FoundCatalog& c : found_)
        if (CatalogWriter::isUsableSource(c.url)) usable.push_back(c);
    usable = kit::sortFoundCatalogs(std::move(usable), kit::catalogSortSetting(app_.defaults()));
    if (usable.size() > shownLimit) usable.resize(shownLimit);
    return usable;
}

// All sources need a non-blank trimmed name, a chosen built profile, and no creation already
// running.
bool NewProjectModel::canCreate() const {
    if (creating_ || kit::trimSpacesAndTabs(name_).isEmpty() || !chosenProfile()) return false;
    // A folder needs a finished count above zero. While the count runs, `rawCount_` is empty and
    // creation is refused.
    if (!fromCatalog_) return folder_ && rawCount_ && *rawCount_ > 0;
    if (!counts_) return false;
    // With onDisk 40 and unedited 0, creation is allowed only while "only unedited" is off.
    return onlyUnedited_ ? counts_->unedited > 0 : counts_->onDisk > 0;
}

std::optional<NewProjectModel::Pill> NewProjectModel::rawPill() const {
    if (!rawCount_) return std::nullopt;
    // A finished count of zero gives a warning pill. An unfinished count gives no pill, and the
    // sheet shows a spinner instead.
    if (*rawCount_ == 0) return Pill{kit::localized("fără RAW"), PillKind::warn};
    return Pill{kit::localized("%1 RAW").arg(qulonglong(*rawCount_)), PillKind::ok};
}

std::optional<NewProjectModel::Pill> NewProjectModel::countsPill() const {
    if (!counts_) return std::nullopt;
    // The pill shows unedited and on-disk counts. It warns only when nothing is on disk.
    return Pill{kit::localized("%1 needitate din %2").arg(counts_->unedited).arg(counts_->onDisk),
                counts_->onDisk < 1 ? PillKind::warn : PillKind::ok};
}

QString NewProjectModel::noProfileText() const {
    // The hint names a different place depending on whether the router already offers the profiles
    // and projects pages.
    if (model::Router::offersProfilesAndProjects(app_))
        return kit::localized("Nu ai niciun profil construit. Construiește unul în Profiluri AI.");
    // Before any profile or project the rail shows only Home, whose start button builds the first profile.
    return kit::localized("Nu ai niciun profil construit. Construiește unul din Acasă, cu „Începe să editezi”.");
}

QString NewProjectModel::catalogWarning() const {
    // Nothing is shown until counts arrive. An unreadable catalog wins over everything else.
    // Otherwise a warning appears only when no photo is on disk, telling an empty catalog (total
    // 0) from one whose photos are all missing (total 120 gives a message naming 120).
    if (!counts_) return {};
    if (unreadable_)
        return kit::localized(
            "Catalogul nu poate fi citit. Verifică dacă fișierul există și nu este deteriorat, apoi alege-l din nou.");
    if (counts_->onDisk != 0) return {};
    if (counts_->total < 1) return kit::localized("Catalogul nu conține fotografii.");
    return kit::localized(
               "Cele %1 fotografii din catalog nu sunt pe disc. Conectează discul extern (sau folderul) cu RAW-urile "
               "și alege din nou catalogul.")
        .arg(counts_->total);
}

// The router's preferred profile is used if it is built, otherwise the first built profile,
// otherwise none.
void NewProjectModel::prepareOnOpen() {
    refreshProfiles();
    const std::optional<Uuid> preferred = router_.preferredProfile();
    profileID_.reset();
    if (preferred)
        for (const Profile& p : built_)
            if (p.id == *preferred) profileID_ = p.id;
    if (!profileID_ && !built_.empty()) profileID_ = built_.front().id;

    // A dropped item is taken once and cleared on the router, so the next opening does not act on
    // it again.
    if (const auto item = router_.droppedItem()) {
        const fs::path dropped = *item;
        router_.setDroppedItem(std::nullopt);
        // The suffix is lowercased first, so "X.LRCAT" also counts as a catalog.
        if (QFileInfo(QString::fromStdString(dropped.string())).suffix().toLower() == QLatin1String("lrcat")) {
            // A refused catalog leaves the sheet in its folder source, as if nothing was dropped.
            if (CatalogWriter::isUsableSource(dropped)) {
                fromCatalog_ = true;
                chooseCatalog(dropped);
            } else {
                chooseOwnCatalog(dropped);
            }
        } else {
            // Any other dropped item is treated as a folder. Its RAW count decides whether it can
            // be used.
            fromCatalog_ = false;
            chooseFolder(dropped);
        }
    }
    emit changed();
}

void NewProjectModel::chooseFolder(const fs::path& folder) {
    // The count is reset, so the sheet shows a spinner until the new folder's count arrives. A
    // name the user already typed is kept.
    folder_ = folder;
    rawCount_.reset();
    if (name_.isEmpty()) name_ = fileName(folder);
    emit changed();
    countRawFiles(folder);
}

void NewProjectModel::countRawFiles(const fs::path& folder) {
    auto count = services_.countRaw;
    // The count function is copied into the work lambda, so the worker never touches `services_`
    // or other members.
    offload<std::size_t>([count, folder] { return count(folder); },
                         [this, folder](std::size_t n) {
                             // A count for a folder that is no longer the chosen one is dropped.
                             if (folder_ != folder) return;
                             rawCount_ = n;
                             emit changed();
                         });
}

void NewProjectModel::chooseCatalog(const fs::path& catalog) {
    // Works like chooseFolder. The catalog's stem becomes the default name, so "Wedding.lrcat"
    // gives "Wedding".
    catalog_ = catalog;
    counts_.reset();
    unreadable_ = false;
    if (name_.isEmpty()) name_ = QString::fromStdString(catalog.stem().string());
    emit changed();
    loadCatalogCounts(catalog);
}

std::pair<QString, QString> NewProjectModel::ownCatalogRefusal() {
    return {kit::localized("Catalogul nu poate fi folosit"),
            kit::localized("Acesta este un catalog al aplicației (o copie pentru învățare sau o copie de "
                           "siguranță). Alege catalogul tău Lightroom.")};
}

// For a catalog CatalogWriter refuses, emits refused() with the fixed title and message and
// returns false, leaving the current source as it is.
bool NewProjectModel::chooseOwnCatalog(const fs::path& catalog) {
    if (!CatalogWriter::isUsableSource(catalog)) {
        const auto [title, message] = ownCatalogRefusal();
        emit refused(title, message);
        return false;
    }
    chooseCatalog(catalog);
    return true;
}

void NewProjectModel::loadCatalogCounts(const fs::path& catalog) {
    using Counts = std::optional<Project::CatalogCounts>;
    auto read = services_.catalogCounts;
    offload<Counts>([read, catalog] { return read(catalog); },
                    [this, catalog](Counts counts) {
                        // A result for a catalog that is no longer chosen is dropped.
                        if (catalog_ != catalog) return;
                        unreadable_ = !counts.has_value();
                        // A failed read still sets `counts_`, to default values, so
                        // catalogWarning() gets past its first check and shows the unreadable
                        // message.
                        counts_ = counts.value_or(Project::CatalogCounts{});
                        emit changed();
                    });
}

// Only the first dropped path is looked at, and it must be an existing directory. A filesystem
// error counts as a refusal.
bool NewProjectModel::acceptDroppedFolder(const QStringList& paths) {
    if (paths.isEmpty()) return false;
    std::error_code ec;
    const fs::path first = paths.first().toStdString();
    if (!fs::is_directory(first, ec) || ec) return false;
    chooseFolder(first);
    return true;
}

// Goes back to the list of found catalogs. `fromCatalog_` is left as it is.
void NewProjectModel::clearCatalog() {
    catalog_.reset();
    counts_.reset();
    unreadable_ = false;
    emit changed();
}

void NewProjectModel::scanCatalogsIfNeeded() {
    // Runs at most one scan at a time. A scan that found nothing leaves `found_` empty, so a later
    // call scans again.
    if (!found_.empty() || scanning_) return;
    scanning_ = true;
    using Found = std::vector<FoundCatalog>;
    auto scan = services_.scan;
    offload<Found>([scan] { return scan(); },
                   [this](Found found) {
                       scanning_ = false;
                       found_ = std::move(found);
                       emit changed();
                   });
}

// The sheet is dismissed first. The quick-edit sheet opens only after `quickEditDelayMs` on the
// main executor.
void NewProjectModel::switchToCatalogStart() {
    dismiss();
    // The sheet is gone by then: the router and the model are reached through guards of their own.
    QPointer<model::Router> router(&router_);
    QPointer<model::AppModel> app(&app_);
    app_.mainExecutor().postAfter(std::chrono::milliseconds(quickEditDelayMs), [router, app] {
        if (router && app) router->openQuickEdit(*app);
    });
}

void NewProjectModel::createProject() {
    // `creating_` blocks a second start and, through canCreate(), disables the Create button until
    // the result arrives.
    if (creating_ || closed_) return;
    const std::optional<Profile> profile = chosenProfile();
    if (!profile) return;
    // Only spaces and tabs at the ends are trimmed before the name is used.
    const std::string name = kit::trimSpacesAndTabs(name_).toStdString();
    std::function<Project()> make;
    if (fromCatalog_) {
        if (!catalog_) return;
        auto create = services_.createFromCatalog;
        // Everything the worker needs is copied into the lambda, so it reads no member of the
        // model while it runs.
        make = [create, name, catalog = *catalog_, only = onlyUnedited_, id = profile->id] {
            return create(name, catalog, only, id);
        };
    } else {
        if (!folder_) return;
        auto create = services_.createFromFolder;
        make = [create, name, folder = *folder_, id = profile->id] { return create(name, folder, id); };
    }
    creating_ = true;
    emit changed();

    struct Made {
        std::optional<Project> project;
        std::string error;
    };
    QPointer<model::AppModel> app(&app_);
    auto cover = services_.makeCover;
    offload<Made>(
        [make] {
            try {
                return Made{make(), {}};
            } catch (...) {
                return Made{std::nullopt, errorText(std::current_exception())};
            }
        },
        [this, app, cover](Made made) {
            creating_ = false;
            // On failure, changed() re-enables the Create button, and the error goes to the app
            // model if it still exists.
            if (!made.project) {
                emit changed();
                if (app) app->setError(made.error);
                return;
            }
            // A cover is made either by the injected service or by CoverLoader with a callback
            // that ignores its result. The app model is then reloaded so the new project is
            // listed.
            if (cover) cover(*made.project);
            else CoverLoader::of(app_).request(*made.project, &app_, [](std::optional<QImage>) {});
            app_.reload();
            // The callback is copied before dismiss(), so the call does not depend on this model's
            // members afterwards.
            Created created = created_;
            dismiss();
            if (created) created(*made.project);
        });
}

void NewProjectModel::dismiss() {
    // A second call does nothing, so cancel, the corner button and Escape may all arrive without
    // harm.
    if (closed_) return;
    closed_ = true;
    router_.setShowNewProject(false);
}

}  // namespace orvane::projects
