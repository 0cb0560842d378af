// The application's questions in the real main window, answered with real keys and the window
// manager's close button: every confirmation and name prompt declined by Escape or by closing its alert
// changes nothing; leaving a profile screen with unsaved tuning asks first, whatever the road; errors
// arriving together are shown one after another over the window.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/home/home_model.h"
#include "app/kit/centered_alert.h"
#include "app/kit/kit_settings.h"
#include "app/kit/page_header.h"
#include "app/kit/slider.h"
#include "app/kit/symbol_button.h"
#include "app/library/library_view.h"
#include "app/model/profile_build_status.h"
#include "app/model/qt_main_executor.h"
#include "app/profiles/profile_card.h"
#include "app/profiles/profile_detail_view.h"
#include "app/profiles/profile_tuning_view.h"
#include "app/profiles/profiles_list.h"
#include "app/projects/project_page_header.h"
#include "app/projects/project_row.h"
#include "app/projects/projects_list.h"
#include "app/projects/reedit_page.h"
#include "app/projects/version_history_list.h"
#include "app/rail/rail.h"
#include "app/settings/settings_page.h"
#include "app/shell/content_view.h"
#include "app/shell/main_window.h"
#include "app/shell/quit_controller.h"
#include "app/testing/interface_language.h"
#include "app/testing/no_keep_awake.h"
#include "core/catalog/catalog_backups.h"
#include "core/store/store.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using model::Route;
using Alert = kit::CenteredAlert;
namespace fs = std::filesystem;

namespace {

// How a user ends an alert without choosing: Escape, or the window manager's close button (a close
// request on the alert's window, delivered as the platform delivers one).
enum class Ending { escape, closeButton };

const char* endingName(Ending e) { return e == Ending::escape ? "Escape" : "closeButton"; }

// Ends every alert that comes up with `ending` (after typing `typed` into a prompt's field), or with
// `choice` pressed, and records what each alert asked.
class AlertAnswerer final : public QObject {
public:
    struct Seen {
        QString title;
        QString informative;
        QStringList choices;
        QPoint at;
        QPoint alone;  // where it sits over `window` by itself
    };
    QPointer<QWidget> window;
    std::optional<Ending> ending;
    std::optional<QString> choice;
    QString typed;
    std::vector<Seen> seen;
    int mostAtOnce = 0;

    AlertAnswerer() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &AlertAnswerer::look);
        timer_.start();
    }

private:
    void look() {
        int up = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Alert*>(w) && w->isVisible()) ++up;
        mostAtOnce = std::max(mostAtOnce, up);
        auto* alert = qobject_cast<Alert*>(QApplication::activeModalWidget());
        if (!alert || !alert->isVisible() || !alert->windowHandle()) return;
        // A user's keys reach the alert once it is the active window; before that they are the window
        // behind's (its Return and Escape shortcuts).
        if (QApplication::activeWindow() != alert) return;
        Seen s{alert->text(), alert->informativeText(), {}, alert->pos(), {}};
        if (window)
            s.alone = kit::centeredAlertOrigin(window->frameGeometry(), alert->frameGeometry().size(),
                                               window->screen()->availableGeometry());
        for (QAbstractButton* b : alert->choices()) s.choices << b->text();
        seen.push_back(s);
        if (auto* field = alert->findChild<QLineEdit*>(); field && !typed.isEmpty()) {
            field->selectAll();
            QTest::keyClicks(field, typed);
        }
        if (choice) {
            for (QAbstractButton* b : alert->choices())
                if (b->text() == *choice) QTest::mouseClick(b, Qt::LeftButton);
        } else if (ending == Ending::escape) {
            QTest::keyClick(alert->windowHandle(), Qt::Key_Escape);
        } else if (ending == Ending::closeButton) {
            alert->windowHandle()->close();
        } else {
            QTest::keyClick(alert->windowHandle(), Qt::Key_Return);
        }
        if (alert->isVisible()) {
            ADD_FAILURE() << "the alert \"" << s.title.toStdString() << "\" stayed open";
            alert->done(0);
        }
    }
    QTimer timer_;
};

// Picks `entry` in the next menu that pops up.
void chooseInNextMenu(const QString& entry) {
    auto poll = std::make_shared<QTimer>();
    poll->setInterval(5);
    QObject::connect(poll.get(), &QTimer::timeout, [poll, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll->stop();
        for (QAction* a : menu->actions())
            if (a->text() == entry) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    });
    poll->start();
}

// A data folder with one project (processed in part, analysed, with a named saved version), one built
// profile with a stored tuning, one catalog in the library and one catalog backup, shown in the real
// main window.
struct World {
    orvane::testing::TempDir home;
    std::optional<orvane::testing::ScopedEnv> dataHome;
    std::shared_ptr<Defaults> defaults = std::make_shared<FileDefaults>();
    std::unique_ptr<model::AppModel> app;
    std::unique_ptr<model::Router> router;
    std::unique_ptr<shell::QuitController> quit;
    std::unique_ptr<shell::MainWindow> window;
    Project project;
    Profile profile;
    TrainingCatalog catalog;
    fs::path backup;
    // Whether a later launch could bring a closed window back (closing it then does not quit).
    bool reopenable = true;

    World() {
        orvane::testing::freshDataDir();
        dataHome.emplace("XDG_DATA_HOME", (home / "share").string());  // the Trash
        setUserDefaults(defaults);
        kit::KitSettings::instance().rebind(defaults);
        defaults->set("workers", 3);

        profile = orvane::testing::builtProfile("Stil cald");
        project = orvane::testing::projectWith(1, 2, 0, "Nuntă Ana și Mihai");
        project.profileID = profile.id;
        project.layoutAnalyzedAt = Date(std::chrono::hours(24 * 400));
        EditVersion delivered = project.currentVersion();
        delivered.name = "Prima livrare";
        project.history = std::vector<EditVersion>{delivered, project.currentVersion()};
        project.save();
        catalog.id = Uuid::random();
        catalog.name = "Nuntă 2025";
        catalog.source = (home / "Nunta.lrcat").string();
        catalog.usable = 600;
        Store::save(catalog, catalog.file());
        backup = CatalogWriter::backupDirectory() / ("Nunta-" + CatalogWriter::backupStamp(std::chrono::system_clock::now()) + ".zip");
        fs::create_directories(backup.parent_path());
        std::ofstream(backup) << "PK";

        app = std::make_unique<model::AppModel>(std::make_shared<model::QtMainExecutor>(), defaults,
                                                std::make_unique<orvane::testing::NoKeepAwake>());
        app->reload();
        router = std::make_unique<model::Router>(defaults);
        quit = std::make_unique<shell::QuitController>([] {});
        home::HomeModel::setWelcomeOfferedForTesting(true);
        window = std::make_unique<shell::MainWindow>(*app, *router, *quit, [this] { return reopenable; });
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~World() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The scene a case starts from; the user's own steps come after.
    void go(const Route& route) {
        router->setRoute(route);
        QApplication::processEvents();
    }
    QWidget* page() const { return window->content()->page(); }
    // A window tall enough for every card of a long page to be laid out at its full height.
    void showWholePage() {
        window->resize(window->width(), 2400);
        QApplication::processEvents();
    }
    template <class W>
    W* pageOf() const {
        if (auto* w = qobject_cast<W*>(page())) return w;
        return page()->findChild<W*>();
    }
    rail::Rail* rail() const { return static_cast<rail::Rail*>(window->content()->rail()); }
    const Project* storedProject() const {
        for (const Project& p : app->projects())
            if (p.id == project.id) return &p;
        return nullptr;
    }
    const Profile* storedProfile() const {
        for (const Profile& p : app->profiles())
            if (p.id == profile.id) return &p;
        return nullptr;
    }
};

// A click as the user makes it: the page scrolled until `w` shows, then a press and release on it;
// what the click shows has appeared when it returns.
void click(QWidget* w) {
    QApplication::processEvents();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(w->isEnabled());
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

void hover(QWidget* w) {
    QTest::mouseMove(w, w->rect().center());
    QApplication::processEvents();
}

// What a confirmed answer would have changed, said in a few words; nothing when all is as it was.
using Change = std::optional<std::string>;

// One question of the application: where it is asked, the user's steps up to it, its title, and what
// a confirmed answer would change.
struct Question {
    const char* name;
    Route where;
    std::function<void(World&)> ask;
    std::function<QString(const World&)> title;
    std::function<Change(const World&)> change;
    bool prompt = false;  // a name field the user types into before declining
};

QString inQuotes(const char* before, const std::string& name, const char* after = "”?") {
    return QString::fromUtf8(before) + QString::fromStdString(name) + QString::fromUtf8(after);
}

// The project as it is now: its job's copy while it has one (edits reach the list at the next reload).
std::optional<Project> currentProject(const World& w) {
    if (const auto job = w.app->jobs().find(w.project.id); job != w.app->jobs().end()) return job->second->project();
    if (const Project* p = w.storedProject()) return *p;
    return std::nullopt;
}

Change projectChange(const World& w) {
    const std::optional<Project> p = currentProject(w);
    if (!p || !fs::exists(w.project.dir())) return "the project was deleted";
    if (p->name != w.project.name) return "the project was renamed " + p->name;
    if (!p->layoutAnalyzedAt) return "the project's analyses were reset";
    if (!p->history || p->history->front().name != w.project.history->front().name) return "the version was renamed";
    return std::nullopt;
}

Change profileChange(const World& w) {
    const Profile* p = w.storedProfile();
    if (!p || !fs::exists(w.profile.dir())) return "the profile was deleted";
    if (p->name != w.profile.name) return "the profile was renamed " + p->name;
    return std::nullopt;
}

// On the re-edit page: the history opened, "Redenumește" chosen in the first version's menu.
void renameTheFirstVersion(World& w) {
    auto* page = w.pageOf<projects::ReeditPage>();
    ASSERT_NE(page, nullptr);
    click(page->control("history"));
    projects::VersionHistoryList* list = page->historyList();
    ASSERT_NE(list, nullptr);
    chooseInNextMenu(QString::fromUtf8("Redenumește"));
    // A right click through the window system, which turns it into the row's context menu.
    QWidget* popover = list->window();
    QTest::mouseClick(popover->windowHandle(), Qt::RightButton, {}, list->row(0)->mapTo(popover, QPoint(20, 10)));
}

// Every question the application asks through its dialog service (grep `dialogs()` for the callers).
std::vector<Question> questions() {
    const auto projectTitle = [](const World& w) { return inQuotes("Ștergi proiectul „", w.project.name); };
    const auto profileTitle = [](const World& w) { return inQuotes("Ștergi profilul „", w.profile.name); };
    const auto projectMenu = [](const char* entry) {
        return [entry](World& w) {
            chooseInNextMenu(QString::fromUtf8(entry));
            click(w.pageOf<projects::ProjectPage>()->actionsButton());
        };
    };
    const auto profilesList = [](World& w) { return w.pageOf<profiles::ProfilesListView>(); };
    const auto selectTheCard = [profilesList](World& w) {
        click(profilesList(w)->control("select"));
        click(profilesList(w)->cards().front());
    };
    return {
        {"rail: a recent project's delete button", Route::home(),
         [](World& w) {
             rail::RecentRow* row = w.rail()->recent()->row(w.project.id);
             ASSERT_NE(row, nullptr);
             hover(row);
             click(row->deleteButton());
         },
         projectTitle, projectChange},
        {"projects list: a row's trash", Route::projects(),
         [](World& w) {
             projects::ProjectRow* row = w.pageOf<projects::ProjectsListView>()->row(w.project.id);
             ASSERT_NE(row, nullptr);
             hover(row);
             click(row->control("trash"));
         },
         projectTitle, projectChange},
        {"projects list: the selection's trash", Route::projects(),
         [](World& w) {
             auto* list = w.pageOf<projects::ProjectsListView>();
             click(list->control("select"));
             click(list->row(w.project.id));
             click(list->control("trash"));
         },
         projectTitle, projectChange},
        {"project page: delete", Route::project({}), projectMenu("Șterge"), projectTitle, projectChange},
        {"project page: re-analyse", Route::project({}), projectMenu("Reanalizează fotografiile"),
         [](const World&) { return QString::fromUtf8("Reanalizezi fotografiile proiectului?"); }, projectChange},
        {"project page: rename", Route::project({}), projectMenu("Redenumește"),
         [](const World&) { return QString::fromUtf8("Redenumește proiectul"); }, projectChange, true},
        {"re-edit page: rename a saved version", Route::reedit({}), renameTheFirstVersion,
         [](const World&) { return QString::fromUtf8("Redenumește"); }, projectChange, true},
        {"profile screen: delete", Route::profile({}),
         [](World& w) {
             click(w.pageOf<profiles::ProfileDetailPage>()->actionButton(profiles::ProfileDetailPage::Action::remove,
                                                                          false));
         },
         profileTitle, profileChange},
        {"profile screen: rename", Route::profile({}),
         [](World& w) {
             click(w.pageOf<profiles::ProfileDetailPage>()->actionButton(profiles::ProfileDetailPage::Action::rename,
                                                                          false));
         },
         [](const World&) { return QString::fromUtf8("Redenumește profilul"); }, profileChange, true},
        {"profiles list: a card's delete button", Route::profiles(),
         [profilesList](World& w) {
             ASSERT_EQ(profilesList(w)->cards().size(), 1u);
             click(profilesList(w)->cards().front()->deleteButton());
         },
         profileTitle, profileChange},
        {"profiles list: the selection's trash", Route::profiles(),
         [profilesList, selectTheCard](World& w) {
             selectTheCard(w);
             click(profilesList(w)->control("trash"));
         },
         profileTitle, profileChange},
        {"profiles list: the selection's rename", Route::profiles(),
         [profilesList, selectTheCard](World& w) {
             selectTheCard(w);
             click(profilesList(w)->control("rename"));
         },
         [](const World&) { return QString::fromUtf8("Redenumește profilul"); }, profileChange, true},
        {"library: remove a catalog", Route::library(),
         [](World& w) {
             auto* view = w.pageOf<library::LibraryView>();
             ASSERT_NE(view, nullptr);
             QWidget* row = nullptr;
             for (QWidget* e : view->findChildren<QWidget*>("entry"))
                 if (e->isVisibleTo(view) && e->property("catalogID").toString() == QString::fromStdString(w.catalog.id.text()))
                     row = e->findChild<QWidget*>("catalogRow");
             click(row);
             click(view->findChild<QWidget*>("remove"));
         },
         [](const World& w) { return inQuotes("Elimini „", w.catalog.name, "” din Bibliotecă?"); },
         [](const World& w) -> Change {
             if (w.app->catalogs().size() != 1 || !fs::exists(w.catalog.dir())) return "the catalog was removed";
             return std::nullopt;
         }},
        {"settings: delete the backups", Route::settings(),
         [](World& w) {
             w.showWholePage();
             click(w.pageOf<settings::SettingsPage>()->deleteBackupsButton());
         },
         [](const World&) { return QString::fromUtf8("Ștergi copiile de siguranță?"); },
         [](const World& w) -> Change {
             if (!fs::exists(w.backup)) return "the backups were deleted";
             return std::nullopt;
         }},
        {"settings: reset", Route::settings(),
         [](World& w) {
             w.showWholePage();
             click(w.pageOf<settings::SettingsPage>()->button(QString::fromUtf8("Resetează setările")));
         },
         [](const World&) { return QString::fromUtf8("Resetezi setările?"); },
         [](const World& w) -> Change {
             if (w.defaults->intValue("workers") != std::optional<std::int64_t>(3)) return "the settings were reset";
             return std::nullopt;
         }},
    };
}

struct Declining : ::testing::TestWithParam<std::tuple<std::size_t, Ending>> {};

TEST_P(Declining, changesNothing) {
    const Question q = questions()[std::get<0>(GetParam())];
    World w;
    Route where = q.where;
    if (where.kind == Route::Kind::project || where.kind == Route::Kind::reedit) where.id = w.project.id;
    if (where.kind == Route::Kind::profile) where.id = w.profile.id;
    w.go(where);
    AlertAnswerer answerer;
    answerer.ending = std::get<1>(GetParam());
    if (q.prompt) answerer.typed = QString::fromUtf8("Alt nume");
    q.ask(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.seen.empty(); }, 5000)) << "no question was asked";
    EXPECT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen.front().title, q.title(w));
    // A confirmed answer's work may finish later (a deletion waits for the project's job to settle):
    // the change is given a second to show.
    Change change;
    static_cast<void>(QTest::qWaitFor([&] { return (change = q.change(w)).has_value(); }, 1000));
    EXPECT_EQ(change, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, Declining,
                         ::testing::Combine(::testing::Range<std::size_t>(0, questions().size()),
                                            ::testing::Values(Ending::escape, Ending::closeButton)),
                         [](const ::testing::TestParamInfo<Declining::ParamType>& info) {
                             std::string name = questions()[std::get<0>(info.param)].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + endingName(std::get<1>(info.param));
                         });

// The version prompt answered "Salvează" (Return) names the version. The list it was asked from goes
// with its pop-up while the prompt is open; the name still arrives.
TEST(RenamingAVersion, thePromptsAnswerReachesTheVersionThoughItsListClosed) {
    World w;
    w.go(Route::reedit(w.project.id));
    AlertAnswerer answerer;  // Return
    answerer.typed = QString::fromUtf8("Albumul final");
    renameTheFirstVersion(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.seen.empty(); }, 5000));
    const std::optional<Project> p = currentProject(w);
    ASSERT_TRUE(p && p->history);
    EXPECT_EQ(p->history->front().name, std::optional<std::string>("Albumul final"));
}

// Unsaved tuning on a profile screen: hover the exposure slider and step it, as the user does.
void tune(World& w) {
    auto* page = w.pageOf<profiles::ProfileDetailPage>();
    ASSERT_NE(page, nullptr);
    profiles::ProfileTuningEditor* editor = page->tuningEditor();
    hover(editor->exposureRow()->slider());
    QTest::keyClick(w.window->windowHandle(), Qt::Key_Right);
    ASSERT_TRUE(editor->model().isUnsaved());
}

double storedExposure(const World& w) {
    const Profile* p = w.storedProfile();
    return p && p->tuning ? p->tuning->exposure : 0;
}

// The roads away from a profile screen: the rail, its back link, another profile (the rail's card of
// that profile's build).
struct Road {
    const char* name;
    std::function<void(World&)> take;
    std::function<Route(const World&)> arrives;
};

std::vector<Road> roads() {
    return {
        {"the rail's home row", [](World& w) { click(w.rail()->row(rail::NavItem::home)); },
         [](const World&) { return Route::home(); }},
        {"the back link", [](World& w) { click(w.pageOf<profiles::ProfileDetailPage>()->header()->backButton()); },
         [](const World&) { return Route::profiles(); }},
        {"another profile's build card",
         [](World& w) {
             ASSERT_EQ(w.rail()->activity()->cards().size(), 1u);
             click(w.rail()->activity()->cards().front());
         },
         [](const World& w) { return Route::profile(w.app->profileBuild()->profileID); }},
    };
}

// A build of another profile under way: the rail offers its card.
void buildAnotherProfile(World& w) {
    const Profile other = orvane::testing::builtProfile("Portrete");
    w.app->reload();
    model::ProfileBuildStatus build;
    build.profileID = other.id;
    build.name = other.name;
    build.phase = ProfileBuilder::Phase::evaluation(1, 4);
    build.started = w.app->mainExecutor().now();
    w.app->setProfileBuild(build);
    QApplication::processEvents();
}

// Leaving with unsaved tuning asks, whatever the road: Escape and the close button keep the screen
// with its tuning; Return saves the tuning and goes.
TEST(LeavingAProfile, withUnsavedTuningAsksOnEveryRoadAndEscapeKeepsEditing) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        World w;
        buildAnotherProfile(w);
        const Route screen = Route::profile(w.profile.id);
        w.go(screen);
        QWidget* page = w.page();
        tune(w);
        const double before = storedExposure(w);
        const double tuned = w.pageOf<profiles::ProfileDetailPage>()->tuningEditor()->model().working().exposure;

        AlertAnswerer answerer;
        for (Ending ending : {Ending::escape, Ending::closeButton}) {
            answerer.ending = ending;
            road.take(w);
            QTest::qWait(20);
            EXPECT_DOUBLE_EQ(storedExposure(w), before);
            EXPECT_EQ(w.router->route(), screen) << endingName(ending);
            ASSERT_EQ(w.page(), page) << "the same screen, with its editor";
            EXPECT_TRUE(w.pageOf<profiles::ProfileDetailPage>()->tuningEditor()->model().isUnsaved());
        }
        ASSERT_EQ(answerer.seen.size(), 2u);
        EXPECT_EQ(answerer.seen[0].title, QString::fromUtf8("Salvezi ajustarea profilului „Stil cald”?"));
        EXPECT_EQ(answerer.seen[0].choices, (QStringList{"Salvează", "Nu salva", QString::fromUtf8("Continuă editarea")}));

        answerer.ending.reset();  // Return: the default, "Salvează"
        road.take(w);
        QTest::qWait(20);
        EXPECT_EQ(answerer.seen.size(), 3u);
        EXPECT_EQ(w.router->route(), road.arrives(w));
        EXPECT_DOUBLE_EQ(storedExposure(w), tuned);
    }
}

// Quitting is a road away too: the quit command and closing the window for good ask first. Escape
// keeps the application open with the screen and its tuning; "Salvează" (Return) saves and quits.
TEST(LeavingAProfile, quittingWithUnsavedTuningAsksFirst) {
    struct Way {
        const char* name;
        std::function<void(World&)> take;
    };
    const std::vector<Way> ways = {
        {"the quit command", [](World& w) { QTest::keySequence(w.window->windowHandle(), w.window->quitAction()->shortcut()); }},
        {"closing the window", [](World& w) { w.window->windowHandle()->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        World w;
        w.reopenable = false;
        w.go(Route::profile(w.profile.id));
        tune(w);
        const double before = storedExposure(w);
        const double tuned = w.pageOf<profiles::ProfileDetailPage>()->tuningEditor()->model().working().exposure;

        AlertAnswerer answerer;
        answerer.ending = Ending::escape;
        way.take(w);
        QTest::qWait(20);
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, QString::fromUtf8("Salvezi ajustarea profilului „Stil cald”?"));
        EXPECT_FALSE(w.quit->terminating());
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_TRUE(w.pageOf<profiles::ProfileDetailPage>()->tuningEditor()->model().isUnsaved());
        EXPECT_DOUBLE_EQ(storedExposure(w), before);

        // A window manager gives the focus back to the window under a closed alert; this platform
        // leaves no window active.
        if (!QApplication::activeWindow()) w.window->activateWindow();
        answerer.ending.reset();
        way.take(w);
        QTest::qWait(20);
        EXPECT_EQ(answerer.seen.size(), 2u);
        EXPECT_TRUE(w.quit->terminating());
        EXPECT_DOUBLE_EQ(storedExposure(w), tuned);
    }
}

// "Nu salva" leaves the stored tuning as it was; a screen with nothing unsaved is left without a word.
TEST(LeavingAProfile, discardingKeepsTheStoredTuningAndNothingUnsavedAsksNothing) {
    World w;
    w.go(Route::profile(w.profile.id));
    const double before = storedExposure(w);
    AlertAnswerer answerer;
    click(w.rail()->row(rail::NavItem::settings));
    EXPECT_EQ(w.router->route(), Route::settings());
    EXPECT_TRUE(answerer.seen.empty());

    w.go(Route::profile(w.profile.id));
    tune(w);
    answerer.choice = QString::fromUtf8("Nu salva");
    click(w.rail()->row(rail::NavItem::settings));
    EXPECT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(w.router->route(), Route::settings());
    EXPECT_DOUBLE_EQ(storedExposure(w), before);
    w.go(Route::profile(w.profile.id));
    ASSERT_NE(w.pageOf<profiles::ProfileDetailPage>(), nullptr);
    EXPECT_DOUBLE_EQ(w.pageOf<profiles::ProfileDetailPage>()->tuningEditor()->model().working().exposure, before);
}

// In the English interface the question, the profile's name inside it, and its choices read in English;
// "Don't save" still discards.
TEST(LeavingAProfile, theQuestionReadsInTheInterfacesLanguage) {
    const orvane::testing::InterfaceLanguageScope english(kit::InterfaceLanguage::english);
    World w;
    w.go(Route::profile(w.profile.id));
    const double before = storedExposure(w);
    tune(w);
    AlertAnswerer answerer;
    answerer.choice = QString::fromUtf8("Don't save");
    click(w.rail()->row(rail::NavItem::settings));
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, QString::fromUtf8("Save the tuning of the profile “Stil cald”?"));
    EXPECT_EQ(answerer.seen[0].informative, "The tuning's unsaved changes are lost unless you save them.");
    EXPECT_EQ(answerer.seen[0].choices, (QStringList{"Save", "Don't save", "Keep editing"}));
    EXPECT_EQ(w.router->route(), Route::settings());
    EXPECT_DOUBLE_EQ(storedExposure(w), before);
}

// Errors reported together (the saves of one quit failing, say) come one alert at a time, each over
// the main window where it would sit alone, in the order they came.
TEST(Errors, reportedTogetherAreShownOneAfterAnotherOverTheWindow) {
    World w;
    AlertAnswerer answerer;  // Return: "Închide"
    answerer.window = w.window.get();
    const std::vector<std::string> errors = {"Proiectul „Nuntă” nu a putut fi salvat: discul este plin.",
                                             "Proiectul „Botez” nu a putut fi salvat: discul este plin.",
                                             "Proiectul „Cununie” nu a putut fi salvat."};
    for (const std::string& e : errors) w.app->setError(e);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.seen.size() == errors.size(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(answerer.seen.size(), errors.size());
    EXPECT_EQ(answerer.mostAtOnce, 1);
    for (std::size_t i = 0; i < answerer.seen.size(); ++i) {
        EXPECT_EQ(answerer.seen[i].title, "Eroare");
        EXPECT_EQ(answerer.seen[i].informative, QString::fromStdString(errors[i]));
        EXPECT_EQ(answerer.seen[i].at, answerer.seen[i].alone) << i;
    }
}

}  // namespace
