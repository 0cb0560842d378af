// The main window's content and the model's jobs: a project's page, the projects list and the rail
// show the job the model holds for a project now, through deletions and profile switches, and no
// page can bring back a job the model has let go.
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kit/kit_settings.h"
#include "app/projects/project_row.h"
#include "app/projects/projects_list.h"
#include "app/rail/rail.h"
#include "app/shell/content_view.h"
#include "app/shell/shell_fixtures.h"
#include "app/testing/scripted_dialogs.h"
#include "testing/concurrency.h"
#include "testing/job_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::testing;
using model::Route;
namespace fs = std::filesystem;

namespace {

// The content on screen over the data directory the test fills; errors are noted, not shown.
struct Window : shell::testing::App {
    std::unique_ptr<shell::ContentView> content;
    std::vector<QString> errors;

    Window() {
        freshDataDir();
        kit::KitSettings::instance().rebind(defaults);
    }
    void show() {
        model->reload();
        content = std::make_unique<shell::ContentView>(*model, *router);
        content->setAlertRunner([this](kit::CenteredAlert& alert) {
            errors.push_back(alert.informativeText());
            return kit::CenteredAlert::firstButton;
        });
        content->resize(1247, 837);
        content->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(content.get()));
    }
    ~Window() {
        content.reset();
        // Runs end and debounced saves land here, not in the next test's data directory.
        for (const auto& [id, job] : model->jobs()) job->cancel();
        (void)QTest::qWaitFor([&] { return settled(); }, 20000);
    }
    bool settled() const {
        return std::none_of(model->jobs().begin(), model->jobs().end(), [](const auto& entry) {
            const Job& j = *entry.second;
            return Job::isRunInProgress(j.state()) || j.isAnalysing() || j.extraStatus() || j.isSaving() ||
                   j.savedRevision() < j.saveRevision();
        });
    }
    const Project* listed(const Uuid& id) const {
        for (const Project& p : model->projects())
            if (p.id == id) return &p;
        return nullptr;
    }
    rail::RailModel& rail() const { return static_cast<rail::Rail*>(content->rail())->model(); }
};

bool railShows(const rail::RailModel& rail, const Uuid& id) {
    const auto recent = rail.recentEntries();
    const auto cards = rail.activityCards();
    return std::any_of(recent.begin(), recent.end(), [&](const rail::RecentEntry& e) { return e.id == id; }) ||
           std::any_of(cards.begin(), cards.end(), [&](const rail::ActivityCardData& c) { return c.id == id; });
}

}  // namespace

TEST(ContentViewJobs, aQueuedProjectDeletedFromTheListStaysDeletedWhenTheQueueMovesOn) {
    TempDir home;
    ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());  // the Trash
    Window w;
    Project running = projectWith(3, 0, 0, "Nuntă lungă");
    Project queued = projectWith(2, 0, 0, "Botez");
    running.save();
    queued.save();
    w.show();
    auto gate = std::make_shared<Gate>();
    auto first = Job::make(w.main, running, 1, true, Job::FileProcess([gate](const fs::path& f) {
                               gate->pass();
                               return resultFor(f);
                           }));
    w.model->registerJob(first);
    w.model->startJob(first);
    w.model->startJob(w.model->makeJob(*w.listed(queued.id)));
    ASSERT_EQ(w.model->queued(), model::UuidList{queued.id});

    w.router->setRoute(Route::projects());
    auto* list = qobject_cast<projects::ProjectsListView*>(w.content->page());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(railShows(w.rail(), queued.id));
    projects::ProjectRow* row = list->row(queued.id);
    ASSERT_NE(row, nullptr);
    QAbstractButton* trash = row->control("trash");
    ASSERT_NE(trash, nullptr);
    ASSERT_TRUE(trash->isEnabled()) << "a queued job does not write the project";
    ScriptedDialogs dialogs;
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton};
    QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.listed(queued.id); }, 10000));
    EXPECT_FALSE(fs::exists(queued.dir()));
    EXPECT_EQ(w.model->jobs().count(queued.id), 0u) << "the list's refresh made no job for it";
    EXPECT_TRUE(w.model->queued().empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(railShows(w.rail(), queued.id)) << "its rail card went with it";

    // The running project ends; the queue's next turn finds nothing of the deleted one.
    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->state() == Job::State::finished && w.settled(); }, 20000));
    QTest::qWait(50);
    EXPECT_FALSE(w.model->hasActiveJob());
    EXPECT_EQ(w.model->jobs().count(queued.id), 0u);
    w.model->reload();
    EXPECT_FALSE(w.listed(queued.id)) << "written back by a job that ran after the deletion";
    EXPECT_FALSE(fs::exists(queued.dir()));
    EXPECT_TRUE(w.listed(running.id));
    EXPECT_TRUE(w.errors.empty());
}
