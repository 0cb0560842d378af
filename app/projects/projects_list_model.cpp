/*
 * Turns the application model's projects into what the projects list shows, and keeps the list's
 * own state. Free functions classify a project from its fields and pick its list date. They filter
 * the projects, order them by that date, group them into sections, and build a row's texts and
 * progress. visibleProjects and projectSections are meant to be chained, the second taking the
 * first's output. ProjectsListModel reads projects from the AppModel, sends navigation to the
 * Router, and holds query, hover, selection and rename state, emitting changed or hoverChanged
 * when that state moves (setRenameText excepted); deletion and rename go through the AppModel,
 * deletion only after a kit::dialogs confirmation.
 */
#include "app/projects/projects_list_model.h"

#include <QFileInfo>

#include <algorithm>

#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/model/app_model.h"
#include "app/model/router.h"

namespace orvane::projects {

using model::Route;

// Each case returns its localized title; the empty return after the switch is reached only for a
// value outside the four enumerators.
QString filterTitle(ProjectFilter filter) {
    switch (filter) {
        case ProjectFilter::all: return kit::localized("Toate");
        case ProjectFilter::active: return kit::localized("În lucru");
        case ProjectFilter::finished: return kit::localized("Terminate");
        case ProjectFilter::exported: return kit::localized("Exportate");
    }
    return {};
}

// Uses plain QString equality against each case's localized title, so the match is exact in case
// and spacing: "în lucru" or "Terminate " with a trailing space give nothing.
std::optional<ProjectFilter> filterFromTitle(const QString& title) {
    for (ProjectFilter f : {ProjectFilter::all, ProjectFilter::active, ProjectFilter::finished, ProjectFilter::exported})
        if (filterTitle(f) == title) return f;
    return std::nullopt;
}

// The export stamp outranks everything, so an exported project with photos pending again stays
// exported. Finished needs both nothing pending and at least one photo: a project whose photos all
// failed is finished, while one with no photos stays active.
ProjectFilter projectCategory(const Project& project) {
    if (project.exportedAt) return ProjectFilter::exported;
    if (project.pending() == 0 && !project.photos.empty()) return ProjectFilter::finished;
    return ProjectFilter::active;
}

// Falls back from export to finish to start date, so an earlier export date wins over a later
// finish date.
std::optional<Date> listDate(const Project& project) {
    if (project.exportedAt) return project.exportedAt;
    if (project.finishedAt) return project.finishedAt;
    return project.startedAt;
}

// A strict ordering for the sort. Two undated projects compare false both ways and count as equal;
// an undated a is never newer; a dated a is newer than any undated b. Example: a started 01-05 and
// b undated gives true, and swapping them gives false.
bool isNewer(const Project& a, const Project& b) {
    const auto da = listDate(a), db = listDate(b);
    if (!da) return false;
    return !db || *da > *db;
}

// Wraps each element's address so both overloads share one path; the returned pointers point into
// `all` and stay valid only while that vector is neither changed nor destroyed.
std::vector<const Project*> visibleProjects(const std::vector<Project>& all, ProjectFilter filter,
                                            const QString& query) {
    std::vector<const Project*> each;
    for (const Project& p : all) each.push_back(&p);
    return visibleProjects(each, filter, query);
}

// Filters first, then orders. A project is dropped when the filter is not all and its category
// differs, or when the query is non-empty and occurs in neither its name nor its folder.
std::vector<const Project*> visibleProjects(const std::vector<const Project*>& all, ProjectFilter filter,
                                            const QString& query) {
    std::vector<const Project*> out;
    for (const Project* each : all) {
        const Project& p = *each;
        if (filter != ProjectFilter::all && projectCategory(p) != filter) continue;
        // The text as typed, spaces included; folding by case alone.
        if (!query.isEmpty() && !QString::fromStdString(p.name).contains(query, Qt::CaseInsensitive) &&
            !QString::fromStdString(p.folder).contains(query, Qt::CaseInsensitive))
            continue;
        out.push_back(&p);
    }
    // stable_sort with isNewer puts the newest first and keeps input order among equal dates and
    // among undated projects, which end up last. Example: dates 01-10, 01-05, 01-05 and none keep
    // that order, the two 01-05 ones as they came.
    std::stable_sort(out.begin(), out.end(), [](const Project* a, const Project* b) { return isNewer(*a, *b); });
    return out;
}

// Scans `visible` once per category in the fixed order active, finished, exported, so each section
// keeps its input's date order; the category is recomputed for each project, and `all` never
// becomes a section.
std::vector<ProjectSection> projectSections(const std::vector<const Project*>& visible) {
    std::vector<ProjectSection> out;
    for (ProjectFilter category : {ProjectFilter::active, ProjectFilter::finished, ProjectFilter::exported}) {
        ProjectSection section{category, {}};
        for (const Project* p : visible)
            if (projectCategory(*p) == category) section.projects.push_back(p);
        // A category with no project gets no section at all.
        if (!section.projects.empty()) out.push_back(std::move(section));
    }
    return out;
}

// Active and all both fall through to the default look after the switch.
SectionLook sectionLook(ProjectFilter section) {
    switch (section) {
        case ProjectFilter::finished: return {QStringLiteral("checkmark"), kit::infoColor};
        case ProjectFilter::exported: return {QStringLiteral("arrow.up.doc.fill"), kit::okColor};
        case ProjectFilter::active:
        case ProjectFilter::all: break;
    }
    return {QStringLiteral("photo.on.rectangle.angled"), kit::warnColor};
}

QString listDateText(Date date) { return kit::abbreviatedDateText(date); }

// Collects count, list date and folder name, then drops empty parts so a missing piece leaves no
// doubled separator. Example: 10 photos, no date, folder "/media/Foto/Nunta Ana/" gives "10
// fotografii · Nunta Ana".
QString projectSubtitle(const Project& project) {
    QStringList parts;
    parts << kit::localizedCount("%lld fotografii", {(long long)project.photos.size()});
    if (const auto date = listDate(project)) parts << listDateText(*date);
    // The folder's last component, as the file manager names it (a trailing slash does not hide it).
    QString folder = QString::fromStdString(project.folder);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // The size check keeps a lone "/" from being chopped to nothing; its fileName is empty, as is
    // an empty folder's, and removeAll drops it.
    parts << QFileInfo(folder).fileName();
    parts.removeAll(QString());
    return parts.join(QString::fromUtf8(" · "));
}

// The text shows only done over total, while progressFraction also counts failed photos: 6
// pending, 3 done and 1 failed read "3/10" on a bar at 0.4. Outside the active section, or before
// any photo is done or failed, there is no text.
std::optional<QString> progressText(const Project& project, ProjectFilter section) {
    if (section != ProjectFilter::active || project.done() + project.failed() == 0) return std::nullopt;
    return kit::localizedCount("%lld/%lld", {(long long)project.done(), (long long)project.photos.size()});
}

// Dividing by 1 when there are no photos keeps the result at 0 rather than dividing by zero.
double progressFraction(const Project& project) {
    const double total = project.photos.empty() ? 1.0 : double(project.photos.size());
    return double(project.done() + project.failed()) / total;
}

// The whole decision rests on AppModel::refusesProjectChange.
bool projectBusy(const Job& job) { return model::AppModel::refusesProjectChange(job); }

// --- the list ---

ProjectsListModel::ProjectsListModel(model::AppModel& app, model::Router& router, QObject* parent)
    : QObject(parent), app_(app), router_(router) {}

// Identical text returns without emitting, so repeated input does not make the view reread the
// list.
void ProjectsListModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    emit changed();
}

// Reads the model's full list, so it stays true when the query hides every project.
bool ProjectsListModel::hasProjects() const { return !app_.projects().empty(); }

std::vector<const Project*> ProjectsListModel::visible() const {
    // Each project as it stands now: a run's end or an export moves it to its section before the list is
    // reread.
    return visibleProjects(app_.currentProjects(), filter_, query_);
}

// Recomputes visible() on every call; nothing is cached between calls.
std::vector<ProjectSection> ProjectsListModel::sections() const { return projectSections(visible()); }

// Looks the id up in the model's list but returns its current state through app_.current, the same
// state visible() builds from; nullptr when no project has that id.
const Project* ProjectsListModel::project(const Uuid& id) const {
    const auto& list = app_.projects();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Project& p) { return p.id == id; });
    return it == list.end() ? nullptr : &app_.current(*it);
}

// True when at least one profile reports isBuilt; false when there are no profiles.
bool ProjectsListModel::canCreateProject() const {
    const auto& profiles = app_.profiles();
    return std::any_of(profiles.begin(), profiles.end(), [](const Profile& p) { return p.isBuilt(); });
}

void ProjectsListModel::newProject() { router_.openQuickEdit(app_); }

bool ProjectsListModel::isBusy(const Project& project) const { return projectBusy(*app_.makeJob(project)); }

void ProjectsListModel::enterRow(const Uuid& id) {
    // Entering the already hovered row emits nothing.
    if (hovered_ == id) return;
    hovered_ = id;
    emit hoverChanged();
}

void ProjectsListModel::leaveRow(const Uuid& id) {
    if (hovered_ != id) return;  // another row took it meanwhile
    hovered_.reset();
    emit hoverChanged();
}

void ProjectsListModel::startSelecting() {
    if (selecting_) return;
    selecting_ = true;  // an earlier selection stays
    emit changed();
}

void ProjectsListModel::endSelecting() {
    // Leaving selection mode always drops the selection, so the next startSelecting begins empty.
    selecting_ = false;
    selected_.clear();
    emit changed();
}

void ProjectsListModel::toggleSelection(const Uuid& id) {
    // erase returns how many it removed; zero means the id was absent, so it is inserted instead.
    if (!selected_.erase(id)) selected_.insert(id);
    emit changed();
}

// Compares sizes with the model's whole list, not the visible rows; with no projects, an empty
// selection already counts as all selected.
bool ProjectsListModel::allSelected() const { return selected_.size() == app_.projects().size(); }

// Both branches clear first; the else refills with every project's id, including those the query
// hides.
void ProjectsListModel::toggleAll() {
    if (allSelected()) {
        selected_.clear();
    } else {
        selected_.clear();
        for (const Project& p : app_.projects()) selected_.insert(p.id);
    }
    emit changed();
}

QString ProjectsListModel::selectAllTitle() const {
    return allSelected() ? kit::localized("Deselectează tot") : kit::localized("Selectează tot");
}

QString ProjectsListModel::selectionText() const {
    if (selected_.empty()) return kit::localized("Alege proiecte");
    return kit::localizedCount("%lld selectate", {(long long)selected_.size()});
}

// Needs exactly one selected id that the model still holds; otherwise it returns and selection
// mode stays as it was. Selection ends before the rename begins.
void ProjectsListModel::renameSelected() {
    if (selected_.size() != 1) return;
    const Project* target = nullptr;
    for (const Project& p : app_.projects())
        if (selected_.count(p.id)) {
            target = &p;
            break;
        }
    if (!target) return;
    selecting_ = false;
    selected_.clear();
    beginRename(*target);
}

// Splits the selection into busy projects, which are only counted, and the rest, copied by value
// so the deletion loop does not walk the model's own vector.
void ProjectsListModel::deleteSelected() {
    std::vector<Project> deletable;
    long long busy = 0;
    for (const Project& p : app_.projects()) {
        if (!selected_.count(p.id)) continue;
        if (isBusy(p)) ++busy;
        else deletable.push_back(p);
    }
    // With nothing deletable (nothing selected, or only busy projects) it returns before any
    // dialog, leaving selection mode and the selection untouched.
    if (deletable.empty()) return;
    // One project is named, several are counted. Example: three selected with one running gives
    // "Ștergi 2 proiecte?", and the message adds that 1 stays.
    const QString title =
        deletable.size() == 1
            ? kit::localized("Ștergi proiectul „%1”?").arg(QString::fromStdString(deletable.front().name))
            : kit::localizedCount("Ștergi %lld proiecte?", {(long long)deletable.size()});
    QString message = kit::localized("Valorile calculate se mută în Coș. RAW-urile și XMP-urile exportate nu sunt atinse.");
    if (busy > 0) message += QLatin1Char('\n') + kit::localizedCount("%lld proiecte în lucru nu se șterg.", {busy});
    // A refusal returns here with the selection intact; only a confirmed delete ends selection
    // mode.
    if (!kit::dialogs().confirm(title, message, kit::localized("Șterge"))) return;
    for (const Project& p : deletable) app_.deleteProject(p);
    selecting_ = false;
    selected_.clear();
    emit changed();
}

void ProjectsListModel::setRenameText(const QString& text) { renameText_ = text; }

// Starting a rename replaces any earlier rename id and text; the field begins from the stored
// name.
void ProjectsListModel::beginRename(const Project& project) {
    renameText_ = QString::fromStdString(project.name);
    renaming_ = project.id;
    emit changed();
    emit renameStarted();
}

void ProjectsListModel::commitRename(const Project& project) {
    // A commit for any project other than the one being renamed is ignored.
    if (!renaming_ || *renaming_ != project.id) return;
    const Project target = project;  // the rename reloads the list it may come from
    renaming_.reset();
    // The rename state ends before the text is checked, so an empty or unchanged name still closes
    // the field without calling the model.
    emit changed();
    // Trimmed text is compared with the stored name: "  Nuntă  " on "Nuntă" calls nothing, and "
    // " or "" keeps the old name.
    const QString name = renameText_.trimmed();
    if (!name.isEmpty() && name.toStdString() != target.name) app_.renameProject(target, name.toStdString());
}

void ProjectsListModel::commitPendingRename() {
    // Goes through project(), so a rename whose project is no longer in the model is not
    // committed.
    if (!renaming_) return;
    if (const Project* p = project(*renaming_)) commitRename(*p);
}

// Unlike cancelRename, renameText_ is left as typed.
void ProjectsListModel::dismissRename() {
    if (!renaming_) return;
    renaming_.reset();
    emit changed();
}

void ProjectsListModel::cancelRename(const Project& project) {
    // Restores the text from the given project and clears the rename id whatever it held.
    renameText_ = QString::fromStdString(project.name);
    renaming_.reset();
    emit changed();
}

void ProjectsListModel::openProject(const Uuid& id) { router_.setRoute(Route::project(id)); }

// Records the pending export on the router first, then opens the project route with the same id.
void ProjectsListModel::requestExport(const Uuid& id) {
    router_.setPendingExport(id);
    router_.setRoute(Route::project(id));
}

void ProjectsListModel::openReedit(const Uuid& id) { router_.setRoute(Route::reedit(id)); }

void ProjectsListModel::confirmDelete(const Project& project) {
    // Copied before the dialog, as in commitRename, so the deletion does not rest on the reference
    // passed in.
    const Project target = project;
    if (!kit::dialogs().confirm(
            kit::localized("Ștergi proiectul „%1”?").arg(QString::fromStdString(target.name)),
            kit::localized("Valorile calculate se mută în Coș. RAW-urile și XMP-urile exportate nu sunt atinse."),
            kit::localized("Șterge")))
        return;
    app_.deleteProject(target);
}

}  // namespace orvane::projects
