// The rail's widgets, offscreen, driven by real clicks, double clicks, context menus and keys.
#include "app/rail/rail.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/kit_settings.h"
#include "app/kit/kit_test_fixture.h"
#include "app/kit/tooltips.h"
#include "app/model/qt_main_executor.h"
#include "app/testing/fake_updater.h"
#include "app/testing/layout_checks.h"
#include "app/testing/scripted_dialogs.h"
#include "app/testing/sheet_testing.h"
#include "testing/concurrency.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::rail;
using namespace orvane::testing;
using model::Route;
using namespace std::chrono_literals;

namespace {

using orvane::testing::withMenu;

// Test harness that builds one rail on screen: a fresh data directory, file-backed defaults bound
// to both the user defaults and the kit settings, the requested built profiles and saved projects,
// then the model, router and a 238×837 window holding the rail. It also keeps every gate handed to
// a job, so teardown can release them.
struct Screen {
    // One Qt main executor is shared by the model and by every job made here; its now() also dates
    // profile builds.
    std::shared_ptr<model::QtMainExecutor> main = std::make_shared<model::QtMainExecutor>();
    std::shared_ptr<Defaults> defaults = std::make_shared<FileDefaults>();
    std::unique_ptr<model::AppModel> model;
    std::unique_ptr<model::Router> router;
    FakeUpdater updater;
    std::unique_ptr<QWidget> window;
    Rail* rail = nullptr;
    // Each gated job calls pass() on its gate for every file; the destructor opens all of them
    // after cancelling, before it waits for the runs to stop.
    std::vector<std::shared_ptr<Gate>> gates;

    // Order matters: the data directory and defaults are set up first, and profiles and projects
    // are written before the model is built, so the model finds them when it loads. Profiles are
    // named "Profil 0", "Profil 1" and so on.
    explicit Screen(int builtProfiles = 1, std::vector<Project> projects = {}) {
        freshDataDir();
        setUserDefaults(defaults);
        kit::KitSettings::instance().rebind(defaults);
        for (int i = 0; i < builtProfiles; ++i) builtProfile("Profil " + std::to_string(i));
        for (const Project& p : projects) p.save();
        model = std::make_unique<model::AppModel>(main, defaults, nullptr);
        router = std::make_unique<model::Router>(defaults);
        window = std::make_unique<QWidget>();
        // The window has no layout, so the rail is given the window's full size by hand.
        window->resize(238, 837);
        rail = new Rail(*model, *router, &updater, window.get());
        rail->setGeometry(0, 0, 238, 837);
        window->show();
        // Waiting for exposure lets later clicks, focus checks and visibility checks act on a
        // shown window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window, and with it the rail parented to it, goes first, before the jobs the rail shows
    // are cancelled and waited on.
    ~Screen() {
        window.reset();
        // Runs end here, so no job (holding the Qt main executor) outlives the application object.
        for (const auto& [id, job] : model->jobs()) job->cancel();
        // Cancelled jobs whose workers are held at a gate can only finish once the gate is open.
        for (auto& g : gates) g->open();
        (void)QTest::qWaitFor([&] {
            return std::none_of(model->jobs().begin(), model->jobs().end(),
                                [](const auto& e) { return Job::isRunInProgress(e.second->state()); });
        }, 10000);
    }
    // Looks the project up by name in the model's current list and takes the first match. It
    // throws when there is none, which is how the tests check a rename with EXPECT_NO_THROW.
    const Project& project(const std::string& name) const {
        for (const Project& p : model->projects())
            if (p.name == name) return p;
        throw std::runtime_error("no project " + name);
    }
    // The recent list's row for the named project, looked up by id each time, so a rebuilt row is
    // found again.
    RecentRow* row(const std::string& name) const { return rail->recent()->row(project(name).id); }
    // Makes a job for the project whose file step passes its own gate before returning the fixture
    // result, then registers and starts it through the model. workers defaults to 1.
    std::shared_ptr<Job> running(const Project& p, int workers = 1) {
        auto g = std::make_shared<Gate>();
        gates.push_back(g);
        auto j = Job::make(main, p, workers, false, Job::FileProcess([g](const std::filesystem::path& f) {
                               g->pass();
                               return resultFor(f);
                           }));
        model->registerJob(j);
        model->startJob(j);
        // Gives the event loop a turn, so what the start posts is handled before the caller checks
        // state.
        QTest::qWait(1);
        return j;
    }
    // Another profile in its evaluation, built for a minute and a half.
    void building(const std::string& name) {
        model::ProfileBuildStatus build;
        build.profileID = Uuid::random();
        build.name = name;
        build.phase = ProfileBuilder::Phase::evaluation(2, 5);
        build.started = main->now() - std::chrono::seconds(96);
        model->setProfileBuild(build);
    }
    // Sends a synthetic enter event at local (5,5), mapped into window and global coordinates.
    // sendEvent delivers it synchronously, so the widget's hover reaction has run when this
    // returns.
    void hover(QWidget* w) {
        QEnterEvent enter(QPointF(5, 5), w->mapTo(window.get(), QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(w, &enter);
    }
};

// Returns the first action whose text matches exactly, or nullptr when no title matches.
QAction* action(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

// With no built profile and no projects, only three navigation rows show, and the recent list,
// activity section and update card are hidden. After one profile is built and the model reloads,
// the profiles and projects rows appear and the profiles count reads "1".
TEST(RailWidget, rowsFollowTheModelAndAClickOnTheHeaderGoesHome) {
    Screen s(0);
    auto titles = [&] {
        QStringList out;
        for (RailRow* r : s.rail->rows()) out << r->entry().title;
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"Acasă", "Setări", "Ajutor"}));
    EXPECT_FALSE(s.rail->recent()->isVisible());
    EXPECT_FALSE(s.rail->activity()->isVisible()) << "nothing runs: the section takes no space";
    EXPECT_FALSE(s.rail->updateCard()->isVisible());

    builtProfile("Nou");
    s.model->reload();
    EXPECT_EQ(titles(), (QStringList{"Acasă", "Profiluri AI", "Proiecte", "Setări", "Ajutor"}));
    EXPECT_EQ(s.rail->row(NavItem::profiles)->entry().count, "1");

    // A click on a row routes to it and marks it selected.
    QTest::mouseClick(s.rail->row(NavItem::settings), Qt::LeftButton);
    EXPECT_EQ(s.router->route(), Route::settings());
    EXPECT_TRUE(s.rail->row(NavItem::settings)->entry().selected);
    EXPECT_FALSE(s.rail->model().onPhoto());
    // The library route has no row of its own, so no row stays selected.
    s.router->setRoute(Route::library());
    for (RailRow* r : s.rail->rows()) EXPECT_FALSE(r->entry().selected) << r->entry().title.toStdString();
    QTest::mouseClick(s.rail->header(), Qt::LeftButton);
    EXPECT_EQ(s.router->route(), Route::home());
}

// The minimum width must cover the title's full advance in the 15 pt DemiBold UI font plus the
// fixed spacing, 2+3+12+22+12 = 51 pixels beyond the text.
TEST(RailWidget, aRowsTitleIsNeverCutShort) {
    RailRow row({NavItem::profiles, "Profiluri AI cu un titlu foarte lung", "slider.horizontal.3", "0", false});
    const int needed = QFontMetrics(kit::uiFont(15, QFont::DemiBold)).horizontalAdvance(row.entry().title);
    EXPECT_GE(row.minimumSizeHint().width(), needed + 2 + 3 + 12 + 22 + 12);
}

// The first click on a row only opens its project. A second click on the row already open starts a
// rename, with the field holding the current name. Typing over the selection and pressing Return
// saves once, even though a focus loss follows, and the surrounding spaces are trimmed, so "
// Nunta Ioana  " is stored as "Nunta Ioana".
TEST(RailWidget, clickThenClickAgainRenamesWithReturnAndSpacesAreDropped) {
    Screen s(1, {projectWith(1, 0, 0, "Nuntă"), projectWith(1, 0, 0, "Botez")});
    int requests = 0;
    // Counts renameRequested emissions, so a double save would show as 2.
    QObject::connect(&s.rail->model(), &RailModel::renameRequested, [&] { ++requests; });
    QTest::mouseClick(s.row("Nuntă"), Qt::LeftButton);
    EXPECT_EQ(s.router->route(), Route::project(s.project("Nuntă").id));
    EXPECT_EQ(s.row("Nuntă")->editor(), nullptr) << "the first click only opens";
    QTest::mouseClick(s.row("Nuntă"), Qt::LeftButton);
    QLineEdit* field = s.row("Nuntă")->editor();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->text(), "Nuntă");
    field->selectAll();
    QTest::keyClicks(field, "  Nunta Ioana  ");
    QTest::keyClick(field, Qt::Key_Return);  // and the focus loss that follows
    // A few milliseconds let the focus-out and the queued rename reach the model before the
    // checks.
    QTest::qWait(5);
    EXPECT_EQ(requests, 1);
    EXPECT_NO_THROW(s.project("Nunta Ioana"));
    EXPECT_FALSE(s.rail->model().renaming());
}

// A double click starts a rename directly. Escape discards the typed " X", so there is no request
// and the name is unchanged. The next rename starts again from the stored name, a click inside the
// field keeps editing, and moving focus elsewhere saves exactly once. The inner space is kept,
// giving "Nuntă mare".
TEST(RailWidget, escapeNeverSavesAndFocusLossSavesOnce) {
    Screen s(1, {projectWith(1, 0, 0, "Nuntă"), projectWith(1, 0, 0, "Botez")});
    int requests = 0;
    QObject::connect(&s.rail->model(), &RailModel::renameRequested, [&] { ++requests; });

    QTest::mouseDClick(s.row("Nuntă"), Qt::LeftButton);
    QLineEdit* field = s.row("Nuntă")->editor();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, " X");
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::qWait(5);
    EXPECT_EQ(requests, 0);
    EXPECT_NO_THROW(s.project("Nuntă"));

    QTest::mouseDClick(s.row("Nuntă"), Qt::LeftButton);
    field = s.row("Nuntă")->editor();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->text(), "Nuntă") << "a new rename starts from the name";
    QTest::keyClicks(field, " mare");
    QTest::mouseClick(field, Qt::LeftButton);  // a press inside the field keeps editing
    QTest::qWait(5);
    // renaming() still names the project being edited, which shows the press inside the field did
    // not end the edit.
    EXPECT_EQ(s.rail->model().renaming(), s.project("Nuntă").id);
    s.rail->header()->setFocus();  // the field loses focus
    QTest::qWait(5);
    EXPECT_EQ(requests, 1);
    EXPECT_NO_THROW(s.project("Nuntă mare"));
}

// A rename still open when another row is clicked is saved first, and then the clicked project
// opens.
TEST(RailWidget, aClickOnAnotherRowCommitsTheRenameAndOpensThatProject) {
    Screen s(1, {projectWith(1, 0, 0, "Nuntă"), projectWith(1, 0, 0, "Botez")});
    QTest::mouseDClick(s.row("Nuntă"), Qt::LeftButton);
    QLineEdit* field = s.row("Nuntă")->editor();
    ASSERT_NE(field, nullptr);
    // setText does not emit textEdited, so the signal is emitted by hand to stand in for typing.
    field->setText("Nuntă 2");
    emit field->textEdited("Nuntă 2");
    const Uuid botez = s.project("Botez").id;
    QTest::mouseClick(s.rail->recent()->row(botez), Qt::LeftButton);
    QTest::qWait(5);
    EXPECT_NO_THROW(s.project("Nuntă 2"));
    EXPECT_EQ(s.router->route(), Route::project(botez));
}

// The context menu lists open, rename, a separator and delete. Rename opens the editor, and keypad
// Enter saves like Return. While the project's job runs, only open stays enabled. Double clicks
// and second clicks start no rename, and hovering shows no delete button.
TEST(RailWidget, theContextMenuRenamesOpensAndIsLimitedWhileTheJobRuns) {
    Screen s(1, {projectWith(3, 0, 0, "Nuntă"), projectWith(1, 0, 0, "Botez")});
    withMenu(s.row("Botez"), [&](QMenu& menu) {
        QStringList titles;
        // Separators are recorded as "—" so the expected list can show where they fall.
        for (QAction* a : menu.actions()) titles << (a->isSeparator() ? QStringLiteral("—") : a->text());
        EXPECT_EQ(titles, (QStringList{"Deschide", "Redenumește", "—", "Șterge proiectul"}));
        action(menu, "Redenumește")->trigger();
    });
    QApplication::setActiveWindow(s.window.get());  // offscreen, the closed menu does not give it back
    QLineEdit* field = s.row("Botez")->editor();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, "!");
    QTest::keyClick(field, Qt::Key_Enter);
    QTest::qWait(5);
    EXPECT_NO_THROW(s.project("Botez!"));

    // The job holds at its gate, so it is still in progress for every check that follows.
    auto job = s.running(s.project("Nuntă"));
    ASSERT_TRUE(Job::isRunInProgress(job->state()));
    withMenu(s.row("Nuntă"), [&](QMenu& menu) {
        EXPECT_TRUE(action(menu, "Deschide")->isEnabled());
        EXPECT_FALSE(action(menu, "Redenumește")->isEnabled());
        EXPECT_FALSE(action(menu, "Șterge proiectul")->isEnabled());
        action(menu, "Deschide")->trigger();
    });
    EXPECT_EQ(s.router->route(), Route::project(s.project("Nuntă").id));
    QTest::mouseDClick(s.row("Nuntă"), Qt::LeftButton);
    QTest::mouseClick(s.row("Nuntă"), Qt::LeftButton);
    EXPECT_EQ(s.row("Nuntă")->editor(), nullptr) << "no rename while it runs";
    s.hover(s.row("Nuntă"));
    EXPECT_FALSE(s.row("Nuntă")->deleteButton()->isVisible()) << "no delete button while it runs";
}

// The hover-only delete button carries a quick tip. Each press asks through a scripted dialog with
// the project's name in the message. The first answer keeps both projects; once the first button
// is scripted as the answer, the delete goes ahead.
TEST(RailWidget, theHoverDeleteButtonAsksFirstAndDeletes) {
    TempDir home;
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
    // Records every dialog asked, in order, and answers from the scripted lists.
    ScriptedDialogs dialogs;
    Screen s(1, {projectWith(1, 0, 0, "Nuntă"), projectWith(1, 0, 0, "Botez")});
    RecentRow* row = s.row("Nuntă");
    EXPECT_FALSE(row->deleteButton()->isVisible());
    s.hover(row);
    ASSERT_TRUE(row->deleteButton()->isVisible());
    ASSERT_NE(kit::QuickTip::on(row->deleteButton()), nullptr);
    EXPECT_EQ(kit::QuickTip::on(row->deleteButton())->shownText(), "Șterge proiectul");

    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);  // answered "Anulează"
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].message, "Ștergi proiectul „Nuntă”?");
    QTest::qWait(5);
    EXPECT_EQ(s.model->projects().size(), 2u);

    dialogs.alertAnswers = {kit::CenteredAlert::firstButton};
    QTest::mouseClick(s.row("Nuntă")->deleteButton(), Qt::LeftButton);
    // The delete finishes asynchronously, so the test waits for the project count instead of a
    // fixed time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.model->projects().size() == 1; }));
    EXPECT_EQ(s.rail->recent()->rows().size(), 1u);
}

// Without a built profile, the plus button is disabled but keeps its tip, and a click does not
// show the quick edit. With one built profile, the same click shows it.
TEST(RailWidget, thePlusButtonNeedsABuiltProfile) {
    Screen none(0, {projectWith(1)});
    EXPECT_FALSE(none.rail->recent()->addButton()->isEnabled());
    ASSERT_NE(kit::QuickTip::on(none.rail->recent()->addButton()), nullptr);
    EXPECT_EQ(kit::QuickTip::on(none.rail->recent()->addButton())->shownText(), "Proiect nou");
    QTest::mouseClick(none.rail->recent()->addButton(), Qt::LeftButton);
    EXPECT_FALSE(none.router->showQuickEdit());
    // The first screen's window is closed before the second screen is built, so only one rail is
    // on screen.
    none.window.reset();

    Screen built(1, {projectWith(1)});
    QTest::mouseClick(built.rail->recent()->addButton(), Qt::LeftButton);
    EXPECT_TRUE(built.router->showQuickEdit());
}

// The update card follows the fake updater through its states. An announcement shows the card, a
// dot and a version tip on the settings row. A download disables both buttons and shows its
// status. A failure re-enables them with a wrapped status. A skip hides the card and the dot, and
// the settings tip goes back to its usual text.
TEST(RailWidget, theUpdateCardFollowsTheUpdaterThroughEveryState) {
    Screen s(0);
    RailRow* settings = s.rail->row(NavItem::settings);
    EXPECT_FALSE(settings->hasDot());
    s.updater.announce("1.5.0");
    UpdateCard* card = s.rail->updateCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_TRUE(settings->hasDot());
    EXPECT_EQ(kit::QuickTip::on(settings)->shownText(), "Versiune nouă disponibilă: 1.5.0");
    EXPECT_EQ(card->versionLabel()->text(), "Versiunea 1.5.0");
    EXPECT_EQ(card->updateButton()->text(), "Actualizează");
    EXPECT_FALSE(card->statusLabel()->isVisible());

    QTest::mouseClick(card->updateButton(), Qt::LeftButton);
    EXPECT_EQ(s.updater.downloads, 1);
    EXPECT_EQ(card->updateButton()->text(), "Se descarcă…");
    EXPECT_FALSE(card->updateButton()->isEnabled());
    EXPECT_FALSE(card->skipButton()->isEnabled());
    EXPECT_EQ(card->statusLabel()->text(), "Se descarcă versiunea 1.5.0…");
    // The skip button is disabled during the download, so this click must not count as a skip.
    QTest::mouseClick(card->skipButton(), Qt::LeftButton);
    EXPECT_EQ(s.updater.skips, 0);

    // A long failure text wraps and makes the card taller.
    const int before = card->sizeHint().height();
    // The updater becomes idle again, so the buttons come back with the failure text.
    s.updater.setBusy(false);
    s.updater.setStatus("Nu am putut verifica actualizările: serverul de actualizări nu a răspuns în timpul "
                        "alocat, încearcă din nou mai târziu");
    EXPECT_TRUE(card->updateButton()->isEnabled());
    EXPECT_TRUE(card->statusLabel()->wordWrap());
    EXPECT_GT(card->sizeHint().height(), before);

    QTest::mouseClick(card->skipButton(), Qt::LeftButton);
    EXPECT_EQ(s.updater.skips, 1);
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(settings->hasDot());
    EXPECT_TRUE(kit::QuickTip::on(settings)->shownText().startsWith("Setări · "));
}

// A click on the help row opens a menu with three entries. Choosing the first closes the menu at
// once, and the welcome sheet is only requested afterwards, within two seconds.
TEST(RailWidget, theHelpMenuClosesAndItsSheetOpensAMomentLater) {
    Screen s(0);
    QTest::mouseClick(s.rail->row(NavItem::help), Qt::LeftButton);
    ASSERT_TRUE(s.rail->helpMenu()->isVisible());
    QStringList titles;
    for (QAbstractButton* e : s.rail->helpMenu()->entries()) titles << e->text();
    EXPECT_EQ(titles, (QStringList{"Prezentare rapidă", "Ghid de utilizare", "Spune-ne ce să îmbunătățim"}));
    QTest::mouseClick(s.rail->helpMenu()->entries()[0], Qt::LeftButton);
    EXPECT_FALSE(s.rail->helpMenu()->isVisible());
    EXPECT_FALSE(s.router->showWelcome()) << "not before the menu has gone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.router->showWelcome(); }, 2000));
}

// Twenty projects with two files each: the first runs and stops at its gate, and the other
// nineteen are queued behind it. That gives twenty cards, with the scroll area held at
// activityMaxHeight while the rest scrolls.
TEST(RailWidget, theActivityScrollStopsGrowingAt230) {
    std::vector<Project> many;
    // Names run from "Proiect 10" to "Proiect 29".
    for (int i = 0; i < 20; ++i) many.push_back(projectWith(2, 0, 0, "Proiect " + std::to_string(10 + i)));
    Screen s(1, many);
    s.running(s.project("Proiect 10"));
    for (int i = 1; i < 20; ++i) {
        // These jobs are not gated, but they wait in the queue behind the held one.
        auto j = Job::make(s.main, s.project("Proiect " + std::to_string(10 + i)), 1, false, Job::FileProcess(resultFor));
        s.model->registerJob(j);
        s.model->startJob(j);  // queued
    }
    ActivitySection* section = s.rail->activity();
    // The scroll range follows the layout, which settles on posted events: wait for it, not for a time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return section->scroll()->verticalScrollBar()->maximum() > 0; }, 10000))
        << "the rest scrolls";
    ASSERT_TRUE(section->isVisible());
    EXPECT_EQ(section->cards().size(), 20u);
    // The scroll area's height is capped, not its content: with twenty cards, the range above
    // shows there is more to scroll.
    EXPECT_EQ(section->scroll()->height(), activityMaxHeight);

    // The open project's card goes; a click on a card opens its project.
    QTest::mouseClick(section->cards()[0], Qt::LeftButton);
    EXPECT_EQ(s.router->route(), Route::project(s.project("Proiect 10").id));
    // Opening "Proiect 10" removes its card, 20 → 19, and the next project's card moves to the
    // front.
    EXPECT_EQ(section->cards().size(), 19u);
    EXPECT_EQ(section->cards()[0]->data().subtitle, "Proiect 11");
}

// The rail's tips show after their delay on a virtual clock and are drawn in place beside the rail;
// leaving before the delay shows nothing, and a name being renamed has no tip.
TEST(RailWidget, tipsShowAfterTheirDelayInPlace) {
    // Hover delays run on this manual clock, so time passes only through clock.advance.
    ManualExecutor clock;
    kit::testing::VirtualHover virtualHover(clock);
    Screen s(1, {projectWith(1, 0, 0, "Nuntă la Sinaia"), projectWith(1, 0, 0, "Botez")});
    s.running(s.project("Nuntă la Sinaia"));
    QApplication::processEvents();  // the job's start redraws the rows on the next turn: take them after
    ASSERT_EQ(s.rail->activity()->cards().size(), 1u);
    ActivityCard* card = s.rail->activity()->cards()[0];
    QWidget* away = s.rail->row(NavItem::home);  // an entry without a tip
    // Moves the real test pointer onto the widget's centre and lets the resulting events run.
    auto point = [](QWidget* w) {
        QTest::mouseMove(w, w->rect().center());
        QApplication::processEvents();
    };
    // Returns an empty string when there is no tip or no bubble is showing.
    auto text = [](const kit::QuickTip* tip) { return tip && tip->bubble() ? tip->bubble()->text() : QString(); };

    struct Case {
        const char* name;
        QWidget* view;
        std::chrono::milliseconds delay;
        std::function<QString()> expected;
    };
    // Each case gives a tipped widget, its delay (1000 ms for the help and settings rows, 200 ms
    // for the rest) and the text it should show. The expected text is computed at check time.
    const Case cases[] = {
        {"help row", s.rail->row(NavItem::help), 1000ms, [] { return QString("Ghid și feedback"); }},
        {"settings row", s.rail->row(NavItem::settings), 1000ms, [&] { return s.rail->model().settingsTip(); }},
        {"recent project", s.row("Botez"), 200ms, [] { return QString("Botez"); }},
        {"new project button", s.rail->recent()->addButton(), 200ms, [] { return QString("Proiect nou"); }},
        {"activity card", card, 200ms, [&] { return card->data().subtitle + " · " + card->data().detail; }},
    };
    // Per case: hover for the delay minus 10 ms, leave, then let 2000 ms pass, and nothing may
    // show. Then hover again, and at delay−10 ms nothing shows, while 10 ms later the tip is shown
    // in place. For a recent project that is 190 ms hidden and then shown at 200 ms. Leaving drops
    // the bubble.
    for (const Case& c : cases) {
        const kit::QuickTip* tip = kit::QuickTip::on(c.view);
        ASSERT_NE(tip, nullptr) << c.name;
        point(c.view);
        clock.advance(c.delay - 10ms);
        EXPECT_EQ(tip->state(), kit::HoverDelay::State::waiting) << c.name;
        point(away);  // left before the delay: nothing shows, ever
        clock.advance(2000ms);
        EXPECT_FALSE(tip->isShown()) << c.name;

        point(c.view);  // a fresh, full wait
        clock.advance(c.delay - 10ms);
        EXPECT_FALSE(tip->isShown()) << c.name;
        clock.advance(10ms);
        ASSERT_TRUE(tip->isShown()) << c.name;
        // isHosted is false when the tip is drawn beside the rail rather than by a host window.
        EXPECT_FALSE(tip->isHosted()) << c.name << ": the rail draws its tips in place";
        EXPECT_EQ(text(tip), c.expected()) << c.name;
        point(away);
        EXPECT_EQ(tip->bubble(), nullptr) << c.name;
    }

    // The delete button of the hovered row explains itself after a second.
    RecentRow* row = s.row("Botez");
    // The delete button shows only while its row is hovered, so the row is pointed at first.
    point(row);
    ASSERT_TRUE(row->deleteButton()->isVisible());
    point(row->deleteButton());
    clock.advance(1000ms);
    EXPECT_EQ(text(kit::QuickTip::on(row->deleteButton())), "Șterge proiectul");
    point(away);

    // A name being renamed has no tip; it comes back with the name.
    QTest::mouseDClick(row, Qt::LeftButton);
    ASSERT_NE(row->editor(), nullptr);
    EXPECT_EQ(kit::QuickTip::on(row), nullptr);
    QTest::keyClick(row->editor(), Qt::Key_Escape);
    ASSERT_EQ(s.row("Botez")->editor(), nullptr);
    ASSERT_NE(kit::QuickTip::on(s.row("Botez")), nullptr);
    EXPECT_EQ(kit::QuickTip::on(s.row("Botez"))->options().text, "Botez");
}

// The activity refresh runs only while the window is shown: hiding the window stops it, and
// showing it starts it again.
TEST(RailWidget, theActivityRefreshStopsWhileTheWindowIsHidden) {
    Screen s(0);
    EXPECT_TRUE(s.rail->model().activityRefreshing());
    s.window->hide();
    EXPECT_FALSE(s.rail->model().activityRefreshing());
    s.window->show();
    EXPECT_TRUE(s.rail->model().activityRefreshing());
}

// The whole rail with two running jobs, a queued one and a profile build, in both appearances: written
// into docs/ when ORVANE_WRITE_SCREENSHOTS is set, else only rendered.
TEST(RailWidget, inTheLowestWindowNothingOfTheRailLiesOverAnythingElse) {
    // Six recent projects, one of them running, and a profile being built, in a rail as high as the
    // window at its least: the recent list ends above the cards. With an update notice as well there is
    // no room left for the list, which the rail then leaves out.
    for (const bool update : {false, true}) {
        // Each project has 20, 10 and 0 as fixture counts. With one running job and one profile
        // build, the activity section holds two cards.
        std::vector<Project> projects;
        for (const char* name : {"Nuntă Ana și Mihai", "Cununie Ioana", "Aniversare 50", "Botez Luca", "Portrete studio",
                                 "Sesiune de logodnă la malul mării"})
            projects.push_back(projectWith(20, 10, 0, name));
        Screen s(1, projects);
        s.running(s.project("Cununie Ioana"));
        s.building("Nunți 2026");
        if (update) s.updater.announce("0.2.0");
        // 640 pixels high, against the 837 the screen starts with.
        s.window->resize(238, 640);
        s.rail->setGeometry(0, 0, 238, 640);
        ASSERT_EQ(s.rail->activity()->cards().size(), 2u);
        (void)QTest::qWaitFor([&] { return orvane::testing::layoutFaults(s.rail).empty(); });
        const auto faults = orvane::testing::layoutFaults(s.rail);
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << "update " << update << all;
        const QWidget* recent = s.rail->recent();
        // The recent list shows only when no update notice takes its room.
        EXPECT_EQ(recent->isVisible(), !update);
        const QWidget* card = s.rail->activity()->cards().front();
        if (recent->isVisible()) {
            // Both edges are mapped into rail coordinates: the list's bottom must lie at or above
            // the first card's top.
            EXPECT_LE(recent->mapTo(s.rail, QPoint(0, recent->height())).y(), card->mapTo(s.rail, QPoint(0, 0)).y());
        }
        // A window tall enough has room for the list again.
        s.window->resize(238, 837);
        // Back at 837 pixels high, the list must reappear in both cases.
        s.rail->setGeometry(0, 0, 238, 837);
        EXPECT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); })) << "update " << update;
    }
}

// Builds a full rail and renders it in both looks: one exported project, two jobs running at once,
// one queued, a profile build, an update notice and an open project. Four cards are expected: two
// running, one queued and the build.
TEST(RailScreenshot, wholeRailLightAndDark) {
    Project exported = projectWith(0, 40, 0, "Botez Luca");
    exported.exportedAt = ManualExecutor::defaultStart();
    Screen s(1, {exported, projectWith(60, 20, 0, "Nuntă Ana și Mihai"), projectWith(80, 12, 0, "Cununie Ioana"),
                 projectWith(30, 0, 0, "Aniversare 50"), projectWith(0, 24, 0, "Portrete studio")});
    // Two jobs run side by side (the application runs one at a time; started here by hand).
    std::vector<std::shared_ptr<Job>> jobs;
    for (const char* name : {"Nuntă Ana și Mihai", "Cununie Ioana", "Aniversare 50"}) {
        auto g = std::make_shared<Gate>();
        s.gates.push_back(g);
        auto j = Job::make(s.main, s.project(name), 1, false, Job::FileProcess([g](const std::filesystem::path& f) {
                               g->pass();
                               return resultFor(f);
                           }));
        s.model->registerJob(j);
        jobs.push_back(j);
    }
    // start() is called on the jobs directly, not through the model's startJob, so both run
    // together. The third is only marked as queued.
    jobs[0]->start();
    jobs[1]->start();
    s.model->setQueued({jobs[2]->project().id});
    s.building("Nunți 2026");
    s.updater.announce("0.2.0");
    s.router->setRoute(Route::project(s.project("Portrete studio").id));
    // A current version is set for the render and cleared again at the end.
    QCoreApplication::setApplicationVersion("0.1.0");
    s.window->resize(238, 1080);
    s.rail->setGeometry(0, 0, 238, 1080);
    QTest::qWait(20);
    EXPECT_EQ(s.rail->activity()->cards().size(), 4u);

    for (const bool darkLook : {false, true}) {
        kit::Appearance::instance().setOverride(darkLook);
        // render with DrawChildren alone draws no window background, so the image is first filled
        // with a background colour for each look.
        QImage image(s.window->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(darkLook ? QColor(26, 26, 30) : QColor(237, 239, 247));
        s.window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_FALSE(image.isNull());
        // Files are written under docs/ in the source tree only when the variable is set;
        // otherwise the image is rendered and only checked for being non-null.
        if (qEnvironmentVariableIsSet("ORVANE_WRITE_SCREENSHOTS")) {
            const QString file = QString(ORVANE_SOURCE_DIR) + "/docs/rail-" + (darkLook ? "dark" : "light") + ".png";
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
    }
    // The appearance override and the version are reset, so later tests see neither.
    kit::Appearance::instance().setOverride(std::nullopt);
    QCoreApplication::setApplicationVersion({});
}
