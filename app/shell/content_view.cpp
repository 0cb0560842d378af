/*
 * Hosts the window's content: the rail and one page side by side inside a body widget, with the
 * sheet host and the tip host above them. pageKeyFor reduces the router's route to a PageKey, and
 * updatePage rebuilds the page only when that key changes or a rebuild is forced, as after an
 * accent change or when a project's job is replaced. Sheets mirror flags on the router and model:
 * syncSheet presents or dismisses one per flag and keeps it in open_, while closing a sheet clears
 * its flag. Dropped folders and catalog files open the new-project sheet, and model errors queue
 * up to be shown one alert at a time.
 */
#include "app/shell/content_view.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/glass.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/palette.h"
#include "app/kit/sheet_background.h"
#include "app/kit/sheet_host.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/guide/feedback_sheet.h"
#include "app/guide/guide_sheet.h"
#include "app/home/home_view.h"
#include "app/home/welcome_sheet.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/library/learn_sheet.h"
#include "app/library/library_view.h"
#include "app/model/updater.h"
#include "app/profiles/new_profile_sheet.h"
#include "app/profiles/profiles_hub.h"
#include "app/profiles/profiles_list.h"
#include "app/profiles/profile_detail_view.h"
#include "app/profiles/profile_ready_sheet.h"
#include "app/projects/new_project_sheet.h"
#include "app/projects/processing_view.h"
#include "app/projects/quick_edit_sheet.h"
#include "app/projects/reedit_page.h"
#include "app/projects/project_page_header.h"
#include "app/projects/projects_list.h"
#include "app/rail/rail.h"
#include "app/settings/settings_page.h"

namespace orvane::shell {

using model::Route;
using Kind = Route::Kind;

namespace {

// Linear search by id; the pointer points into the model's list and is only good until that list
// changes.
const Project* findProject(const model::AppModel& model, const Uuid& id) {
    const auto& list = model.projects();
    auto it = std::find_if(list.begin(), list.end(), [&](const Project& p) { return p.id == id; });
    return it == list.end() ? nullptr : &*it;
}

const Profile* findProfile(const model::AppModel& model, const Uuid& id) {
    const auto& list = model.profiles();
    auto it = std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.id == id; });
    return it == list.end() ? nullptr : &*it;
}

// Titles come from the key, not the route; a project or profile not found gives an empty title.
// The project kinds dereference key.id, which pageKeyFor only gives them together with an id.
QString pageTitle(const PageKey& key, const model::AppModel& model) {
    switch (key.kind) {
        case Kind::home: return QString::fromUtf8("Acasă");
        case Kind::settings: return QString::fromUtf8("Setări");
        case Kind::projects: return QString::fromUtf8("Proiecte");
        case Kind::profiles: return QString::fromUtf8("Profiluri AI");
        case Kind::library: return QString::fromUtf8("Biblioteca de cataloage");
        case Kind::project:
        case Kind::reedit:
            if (const Project* p = findProject(model, *key.id)) return QString::fromStdString(p->name);
            break;
        case Kind::profile:
            if (!key.id) return QString::fromUtf8("Profiluri AI");
            if (const Profile* p = findProfile(model, *key.id)) return QString::fromStdString(p->name);
            break;
    }
    return {};
}

}  // namespace

// The leading number groups routes, 0 for home and settings, 1 for projects, 2 for profiles and
// the library, and equal keys let updatePage keep the current page. A project route whose id is
// gone from the model, for example, becomes {1, projects, none}, so the list takes its place.
PageKey pageKeyFor(const Route& route, const model::AppModel& model) {
    switch (route.kind) {
        case Kind::home: return {0, Kind::home, std::nullopt};
        case Kind::settings: return {0, Kind::settings, std::nullopt};
        case Kind::projects: return {1, Kind::projects, std::nullopt};
        case Kind::project:
        case Kind::reedit:
            if (route.id && findProject(model, *route.id)) return {1, route.kind, route.id};
            return {1, Kind::projects, std::nullopt};
        case Kind::profiles: return {2, Kind::profiles, std::nullopt};
        case Kind::profile:
            // A profile that is not there: the plain list, without the hub's tabs.
            if (route.id && findProfile(model, *route.id)) return {2, Kind::profile, route.id};
            return {2, Kind::profile, std::nullopt};
        // One hub for both routes: it follows a change between them with its tabs.
        case Kind::library: return {2, Kind::profiles, std::nullopt};
    }
    return {};
}

ContentView::ContentView(model::AppModel& model, model::Router& router, QWidget* parent)
    : kit::AppBackdrop(parent), model_(model), router_(router) {
    setAcceptDrops(true);
    // Titles, names and messages of every page and sheet can be selected and copied.
    kit::setTextSelection(this, true);
    accentIndex_ = kit::selectedAccentIndex();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sheet host exists before rebuild, which raises it above each new body.
    sheets_ = new kit::SheetHost(this);
    connect(sheets_, &kit::SheetHost::closeRequested, this, [this](QWidget* shown) {
        // Finds the slot holding the shown sheet; closeSheet then clears its flag, and the flag's
        // signal comes back through syncSheet to dismiss it.
        for (std::size_t i = 0; i < open_.size(); ++i)
            if (open_[i] == shown) closeSheet(Sheet(i));
        // The pages' catalog import closes as its own close button does (not while it imports).
        if (auto* import = qobject_cast<library::ImportCatalogsSheet*>(shown)) import->model().dismiss();
    });
    rebuild();
    // The page's tips are drawn over the whole window, above the rail and the page; the rail's own are
    // drawn in place.
    tips_ = new kit::TipHost(this);

    // Route and list changes rebuild the page only when its key changes, so a move between the
    // profiles and library routes keeps the hub.
    connect(&router_, &model::Router::routeChanged, this, [this] { updatePage(false); });
    connect(&model_, &model::AppModel::projectsChanged, this, [this] { updatePage(false); });
    connect(&model_, &model::AppModel::profilesChanged, this, [this] { updatePage(false); });
    // After the model's step has ended: a profile change drops the job, rereads the lists and makes
    // the next job in one step, and the page is built on the job it ends with.
    connect(&model_, &model::AppModel::activeJobsChanged, this, &ContentView::followJob, Qt::QueuedConnection);
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this](const QString& key) {
        if (key != QLatin1String("accentIndex")) return;
        const int accent = kit::selectedAccentIndex();
        // Only a different accent rebuilds; writes of the same index leave the rail and page as
        // they are.
        if (accent == accentIndex_) return;
        accentIndex_ = accent;
        rebuild();
    });

    connect(&router_, &model::Router::showNewProjectChanged, this, [this] { syncSheet(Sheet::newProject); });
    connect(&router_, &model::Router::showNewProfileChanged, this, [this] { syncSheet(Sheet::newProfile); });
    connect(&router_, &model::Router::showQuickEditChanged, this, [this] { syncSheet(Sheet::quickEdit); });
    connect(&model_, &model::AppModel::profileReadyChanged, this, [this] { syncSheet(Sheet::profileReady); });
    connect(&router_, &model::Router::showWelcomeChanged, this, [this] { syncSheet(Sheet::welcome); });
    connect(&router_, &model::Router::showGuideChanged, this, [this] { syncSheet(Sheet::guide); });
    connect(&router_, &model::Router::showFeedbackChanged, this, [this] { syncSheet(Sheet::feedback); });
    // Flags already set before the view existed get their sheets here, since only changes reach
    // the connections above.
    for (Sheet s : {Sheet::newProject, Sheet::newProfile, Sheet::quickEdit, Sheet::profileReady, Sheet::welcome,
                    Sheet::guide, Sheet::feedback})
        syncSheet(s);

    // Only changes count: an error present before the view existed is not shown.
    connect(&model_, &model::AppModel::errorChanged, this, &ContentView::onError);
}

void ContentView::rebuild() {
    // Everything inside the accent's identity starts afresh: rail and page with new state.
    if (body_) {
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new rail::Rail(model_, router_, model::Updater::current());
    row->addWidget(rail_);
    // Cleared first so that updatePage does not try to remove the old page, which sits in the old
    // body's row, from the new one.
    page_ = nullptr;
    layout()->addWidget(body_);
    updatePage(true);
    // The new body is added after the sheet host, so the host is raised to stay on top.
    sheets_->raise();
}

void ContentView::updatePage(bool force) {
    const PageKey key = pageKeyFor(router_.route(), model_);
    // An unchanged key keeps the page and its state; force skips that check.
    if (!force && page_ && key == pageKey_) return;
    pageKey_ = key;
    // The cast relies on rebuild giving body_ a horizontal row.
    auto* row = static_cast<QHBoxLayout*>(body_->layout());
    if (page_) {
        row->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
    }
    page_ = makePage(key);
    kit::setTipsHosted(page_, true);
    // Stretch 1 gives the page all the width the rail leaves.
    row->addWidget(page_, 1);
}

void ContentView::followJob() {
    // Acts only on project and re-edit pages. The page's job is held weakly, so if the model has
    // dropped or replaced the job for this project, lock() no longer matches and the page is
    // rebuilt on a fresh one; the same job keeps the page.
    if (!page_ || !pageKey_.id || (pageKey_.kind != Kind::project && pageKey_.kind != Kind::reedit)) return;
    const auto& jobs = model_.jobs();
    const auto found = jobs.find(*pageKey_.id);
    if (found != jobs.end() && found->second == pageJob_.lock()) return;
    updatePage(true);
}

QWidget* ContentView::makePage(const PageKey& key) {
    const QString title = pageTitle(key, model_);
    QWidget* page = nullptr;
    // Cleared first so that a page with no job leaves no earlier job behind for followJob to
    // compare.
    pageJob_.reset();
    if (key.kind == Kind::home) {
        page = new home::HomeView(model_, router_);
    } else if (key.kind == Kind::profiles) {
        // Profiles and library share one key, so the tab is taken from the current route.
        const auto tab = router_.route().kind == Kind::library ? profiles::HubTab::library : profiles::HubTab::profiles;
        page = new profiles::ProfilesHubView(model_, router_, tab, [this] { return libraryPage(); });
    } else if (key.kind == Kind::profile) {
        const Profile* profile = key.id ? findProfile(model_, *key.id) : nullptr;
        if (profile) {
            // The screen presents the catalog import itself and takes its profile again when it closes.
            profiles::ProfileDetailServices services = profiles::ProfileDetailServices::standard();
            services.openImport = [this](std::function<void()> closed) { presentCatalogImport(std::move(closed)); };
            page = new profiles::ProfileDetailPage(model_, router_, *profile, std::move(services));
        } else {
            page = new profiles::ProfilesListView(model_, router_);
        }
    } else if (key.kind == Kind::settings) {
        page = new settings::SettingsPage(model_, router_, model::Updater::current());
    } else if (const Project* edited = key.kind == Kind::reedit && key.id ? findProject(model_, *key.id) : nullptr) {
        // A re-edit or project page makes its job from the model and keeps only a weak reference
        // to it, which followJob compares against.
        const std::shared_ptr<Job> job = model_.makeJob(*edited);
        pageJob_ = job;
        page = new projects::ReeditPage(model_, router_, job);
    } else if (const Project* project = key.kind == Kind::project && key.id ? findProject(model_, *key.id) : nullptr) {
        // The project's header above its processing screen.
        projects::ProcessingViewServices services;
        services.learnSheet = [](model::AppModel& app, const Project& p, std::optional<std::filesystem::path> catalog,
                                 std::optional<std::set<std::string>> paths, std::function<void(int)> completion,
                                 std::function<void()> close) -> QWidget* {
            auto* sheet = new library::LearnSheet(app, p, std::move(catalog), std::move(paths), std::move(completion));
            QObject::connect(sheet, &library::LearnSheet::dismissRequested, sheet, std::move(close), Qt::QueuedConnection);
            return sheet;
        };
        const std::shared_ptr<Job> job = model_.makeJob(*project);
        pageJob_ = job;
        page = new projects::ProjectPage(model_, router_, job, std::move(services));
    } else {
        // Also the fallback for any key that matched nothing above, such as a project page whose
        // project vanished before this call.
        page = new projects::ProjectsListView(model_, router_);
    }
    page->setProperty("pageTitle", title);
    return page;
}

void ContentView::presentCatalogImport(std::function<void()> closed) {
    auto* sheet = new library::ImportCatalogsSheet(model_, router_);
    // The guard lets the dismiss step be skipped once the host is gone; closed still runs, so the
    // profile screen takes its profile again either way.
    QPointer<kit::SheetHost> host(sheets_);
    connect(sheet, &library::ImportCatalogsSheet::dismissRequested, sheet, [host, sheet, closed = std::move(closed)] {
        if (host) host->dismiss(sheet);
        if (closed) closed();
    });
    sheets_->present(sheet);
}

QWidget* ContentView::libraryPage() {
    auto* page = new library::LibraryView(model_, router_, sheets_);
    // The library page gets its title from a library key in the profiles group, the same number
    // pageKeyFor gives its route.
    page->setProperty("pageTitle", pageTitle({2, Kind::library, std::nullopt}, model_));
    return page;
}

bool ContentView::wants(Sheet sheet) const {
    switch (sheet) {
        case Sheet::newProject: return router_.showNewProject();
        case Sheet::newProfile: return router_.showNewProfile();
        case Sheet::quickEdit: return router_.showQuickEdit();
        // This sheet is wanted while the model holds a ready profile; every other sheet follows a
        // router flag.
        case Sheet::profileReady: return model_.profileReady().has_value();
        case Sheet::welcome: return router_.showWelcome();
        case Sheet::guide: return router_.showGuide();
        case Sheet::feedback: return router_.showFeedback();
    }
    return false;
}

void ContentView::syncSheet(Sheet sheet) {
    // slot is a guarded pointer, so a sheet deleted elsewhere reads as empty and is built again
    // while still wanted. Repeated calls in the same state do nothing, so a flag signalled twice
    // opens one sheet.
    QPointer<QWidget>& slot = open_[std::size_t(sheet)];
    const bool wanted = wants(sheet);
    if (wanted && !slot) {
        slot = makeSheet(sheet);
        sheets_->present(slot);
    } else if (!wanted && slot) {
        sheets_->dismiss(slot);
        slot = nullptr;
    }
}

void ContentView::closeSheet(Sheet sheet) {
    // Only clears the flag; the change signal then runs syncSheet, which dismisses the sheet.
    switch (sheet) {
        case Sheet::newProject: router_.setShowNewProject(false); break;
        case Sheet::newProfile: router_.setShowNewProfile(false); break;
        case Sheet::quickEdit: router_.setShowQuickEdit(false); break;
        case Sheet::profileReady: model_.setProfileReady(std::nullopt); break;
        case Sheet::welcome: router_.setShowWelcome(false); break;
        case Sheet::guide: router_.setShowGuide(false); break;
        case Sheet::feedback: router_.setShowFeedback(false); break;
    }
}

QWidget* ContentView::makeSheet(Sheet sheet) {
    // Built for each call and captured by sheets that close themselves, so they take the same path
    // as the host's close request.
    auto close = [this, sheet] { closeSheet(sheet); };
    switch (sheet) {
        case Sheet::newProject:
            // The sheet takes a dropped item from the router when it opens.
            return new projects::NewProjectSheet(model_, router_, [this](const Project& p) { openCreatedProject(p); });
        case Sheet::newProfile: return new profiles::NewProfileSheet(model_, router_);
        case Sheet::quickEdit: return new projects::QuickEditSheet(model_, router_);
        case Sheet::welcome: return new home::WelcomeSheet(home::welcomeSteps(), close);
        case Sheet::guide:
            // The rail follows the chosen step once the guide has closed.
            return new guide::GuideSheet([this](guide::GuideDestination d) { router_.setGuideDestination(d); }, close);
        case Sheet::feedback:
            return new guide::FeedbackSheet(guide::FeedbackConfig::built(), guide::FeedbackServices::standard(),
                                            model_.sharedMainExecutor(), close);
        case Sheet::profileReady: {
            // A copy, because the model's value is cleared when the sheet closes and the start
            // callback still needs the profile; wants guarantees a value here.
            const Profile profile = *model_.profileReady();
            return new profiles::ProfileReadySheet(profile, [this, profile] { startWithReadyProfile(profile); }, close);
        }
    }
    return nullptr;
}

void ContentView::startWithReadyProfile(const Profile& profile) {
    router_.setPreferredProfile(profile.id);
    // The quick-edit sheet opens once the ready sheet has gone.
    QPointer<model::Router> router(&router_);
    // The quick-edit sheet waits 400 ms; the router as timer context and the guard both keep the
    // call from reaching a destroyed router.
    QTimer::singleShot(400, &router_, [router] {
        if (router) router->setShowQuickEdit(true);
    });
}

void ContentView::openCreatedProject(const Project& project) { router_.setRoute(Route::project(project.id)); }

bool ContentView::answerDefaultKey(const QKeyEvent* event) {
    // Return or Enter starts the home page's default action only when that page is visible and no
    // sheet is up; returning false leaves the key to the base class.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    auto* home = qobject_cast<home::HomeView*>(page_);
    if (!home || !home->isVisible() || sheets_->current()) return false;
    // A field's Return ends its editing (a rename in the rail), nothing more.
    const QWidget* focused = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QAbstractSpinBox*>(focused) ||
        qobject_cast<const QTextEdit*>(focused) || qobject_cast<const QPlainTextEdit*>(focused))
        return false;
    home->model().start();
    return true;
}

void ContentView::keyPressEvent(QKeyEvent* event) {
    if (answerDefaultKey(event)) return;
    kit::AppBackdrop::keyPressEvent(event);
}

bool ContentView::takesDrop(const QList<QUrl>& urls) {
    // Only the first URL counts, and it must be local. A directory is taken; otherwise the suffix
    // must be "lrcat" in any case, so "/x/Cat.LRCAT" passes and "/x/cat.zip" does not. The
    // error_code form keeps a missing path from throwing.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return false;
    const QString path = urls.first().toLocalFile();
    std::error_code ec;
    if (std::filesystem::is_directory(path.toStdString(), ec)) return true;
    return QFileInfo(path).suffix().toLower() == QLatin1String("lrcat");
}

bool ContentView::handleDrop(const QList<QUrl>& urls) {
    if (!takesDrop(urls)) return false;
    // The item is stored before the flag, so the sheet built when the flag turns on finds it.
    router_.setDroppedItem(std::filesystem::path(urls.first().toLocalFile().toStdString()));
    router_.setShowNewProject(true);
    return true;
}

namespace {
// Tells the drag source what will happen: the proposed action when the rule takes the item, nothing
// otherwise, so a source that deletes after a move never deletes a refused file.
void answerDrag(QDropEvent* event, bool taken) {
    if (taken) {
        event->acceptProposedAction();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}
}  // namespace

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    // Enter and move apply the same rule, so a refused item stays refused while it moves over the
    // view.
    answerDrag(event, event->mimeData()->hasUrls() && takesDrop(event->mimeData()->urls()));
}

void ContentView::dragMoveEvent(QDragMoveEvent* event) {
    answerDrag(event, event->mimeData()->hasUrls() && takesDrop(event->mimeData()->urls()));
}

void ContentView::dropEvent(QDropEvent* event) {
    answerDrag(event, event->mimeData()->hasUrls() && handleDrop(event->mimeData()->urls()));
}

void ContentView::onError() {
    const std::optional<std::string> error = model_.error();
    // Clearing the error emits errorChanged again, and that second call returns here with nothing
    // to show.
    if (!error) return;
    // Cleared at once, so the same text reported again is a change and shows again.
    model_.setError(std::nullopt);
    waitingErrors_.push_back(QString::fromStdString(*error));
    // Errors arriving while one is shown wait their turn: one alert at a time, each over the window.
    if (!showingErrors_ && waitingErrors_.size() == 1) QTimer::singleShot(0, this, [this] { showWaitingErrors(); });
}

void ContentView::showWaitingErrors() {
    // A call made while an alert is up returns at once; the running loop picks up anything queued
    // meanwhile.
    if (showingErrors_) return;
    showingErrors_ = true;
    QPointer<ContentView> self(this);
    // self is checked on each turn because the view can be destroyed while an alert is up; then
    // neither the queue nor the flag is touched.
    while (self && !waitingErrors_.empty()) {
        const QString text = waitingErrors_.front();
        waitingErrors_.pop_front();
        presentError(text);
    }
    if (self) showingErrors_ = false;
}

void ContentView::presentError(const QString& text) {
    kit::CenteredAlert alert(QString::fromUtf8("Eroare"), text, window());
    alert.addChoice(QString::fromUtf8("Închide"));
    alert.addChoice(QString::fromUtf8("Copiază"));
    // alertRunner_, when set, runs the alert in place of runCentered.
    const int answer = alertRunner_ ? alertRunner_(alert) : alert.runCentered();
    // Choices count from firstButton in the order they were added, so firstButton + 1 is the
    // second choice, copy; closing leaves the clipboard alone.
    if (answer == kit::CenteredAlert::firstButton + 1) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    }
}

}  // namespace orvane::shell
