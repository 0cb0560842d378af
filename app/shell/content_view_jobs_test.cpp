// The main window's content and the model's jobs: a project's page, the projects list and the rail
// show the job the model holds for a project now, through deletions and profile switches, and no
// page can bring back a job the model has let go.
#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/kit/kit_settings.h"
#include "app/projects/processing_view.h"
#include "app/projects/processing_world.h"
#include "app/projects/project_page_header.h"
#include "app/projects/project_row.h"
#include "app/projects/projects_list.h"
#include "app/projects/reedit_page.h"
#include "app/rail/rail.h"
#include "app/shell/content_view.h"
#include "app/shell/shell_fixtures.h"
#include "app/testing/scripted_dialogs.h"
#include "core/base/numbers.h"
#include "core/store/store.h"
#include "core/xmp/develop_preset.h"
#include "testing/concurrency.h"
#include "testing/dng_writer.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::testing;
using model::Route;
namespace fs = std::filesystem;

namespace {

// The content on screen over the data directory the test fills; errors are noted, not shown.
struct Window : shell::testing::App {
    // Held by pointer so the destructor can drop the view before it cancels the jobs.
    std::unique_ptr<shell::ContentView> content;
    // The informative text of every alert the view runs, in order; each test ends by expecting it
    // empty.
    std::vector<QString> errors;

    // Each window starts from an empty data directory, and the kit's settings are read from this
    // fixture's defaults.
    Window() {
        freshDataDir();
        kit::KitSettings::instance().rebind(defaults);
    }
    // The reload comes first so projects saved to disk before show are listed; every alert is then
    // answered with its first button without being shown.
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
    // The view goes first, then every job is cancelled and the teardown waits up to 20 s; the
    // wait's result is ignored so a slow teardown does not fail the test.
    ~Window() {
        content.reset();
        // Runs end and debounced saves land here, not in the next test's data directory.
        for (const auto& [id, job] : model->jobs()) job->cancel();
        (void)QTest::qWaitFor([&] { return settled(); }, 20000);
    }
    // True when no job is running, analysing, holding an extra status or saving, and none has a
    // save revision it has not yet written.
    bool settled() const {
        return std::none_of(model->jobs().begin(), model->jobs().end(), [](const auto& entry) {
            const Job& j = *entry.second;
            return Job::isRunInProgress(j.state()) || j.isAnalysing() || j.extraStatus() || j.isSaving() ||
                   j.savedRevision() < j.saveRevision();
        });
    }
    // Returns a pointer into the model's list, which is only valid until the next reload.
    const Project* listed(const Uuid& id) const {
        for (const Project& p : model->projects())
            if (p.id == id) return &p;
        return nullptr;
    }
    rail::RailModel& rail() const { return static_cast<rail::Rail*>(content->rail())->model(); }
};

// The id counts as shown when it is among the recent entries or the activity cards.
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
    // Each photo of the first job goes through the gate, so that job stays in progress until the
    // gate is opened below.
    auto gate = std::make_shared<Gate>();
    auto first = Job::make(w.main, running, 1, true, Job::FileProcess([gate](const fs::path& f) {
                               gate->pass();
                               return resultFor(f);
                           }));
    w.model->registerJob(first);
    w.model->startJob(first);
    // With the first job active, this one waits in the queue, as the next line asserts.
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
    // The deletion's confirmation alert gets its first button.
    dialogs.alertAnswers = {kit::CenteredAlert::firstButton};
    QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
    // The deletion is awaited for up to 10 s rather than checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.listed(queued.id); }, 10000));
    EXPECT_FALSE(fs::exists(queued.dir()));
    EXPECT_EQ(w.model->jobs().count(queued.id), 0u) << "the list's refresh made no job for it";
    EXPECT_TRUE(w.model->queued().empty());
    // Lets the rail apply the model's change before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(railShows(w.rail(), queued.id)) << "its rail card went with it";

    // The running project ends; the queue's next turn finds nothing of the deleted one.
    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->state() == Job::State::finished && w.settled(); }, 20000));
    // A short pause so any turn the queue takes after the finish has run before the checks.
    QTest::qWait(50);
    EXPECT_FALSE(w.model->hasActiveJob());
    EXPECT_EQ(w.model->jobs().count(queued.id), 0u);
    // Read again from disk, so a job that wrote the deleted project back would show up here.
    w.model->reload();
    EXPECT_FALSE(w.listed(queued.id)) << "written back by a job that ran after the deletion";
    EXPECT_FALSE(fs::exists(queued.dir()));
    EXPECT_TRUE(w.listed(running.id));
    EXPECT_TRUE(w.errors.empty());
}

namespace {

// Each project page as the shell puts it on screen: the job it shows and its status pill at that moment.
class PageLog final : public QObject {
public:
    // One page as it was when attached: the job its model holds and its pill text at that moment.
    struct Entry {
        std::shared_ptr<Job> job;
        QString pill;
    };
    std::vector<Entry> pages;

protected:
    // Only project pages are recorded; returning false lets the parent still handle every event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* page = qobject_cast<projects::ProjectPage*>(static_cast<QChildEvent*>(event)->child()))
                pages.push_back({page->pageModel().job(), page->processing()->pillText()});
        }
        return false;
    }
};

// The develop exposure a sidecar holds, read as the application reads sidecars ("+0.30").
std::optional<double> sidecarExposure(const fs::path& sidecar) {
    const DevelopPreset read = DevelopPreset::load(sidecar);
    for (const auto& [key, value] : read.attributes())
        if (key == "Exposure2012") return Numbers::parseDouble(std::string_view(value).substr(value.starts_with('+')));
    // A sidecar without the key reads as no exposure.
    return std::nullopt;
}

}  // namespace

TEST(ContentViewJobs, anotherProfileOnTheReeditPageEndsOnTheModelsJobWithTheSidecarsDeliveredAgain) {
    Window w;
    w.defaults->set("workers", 1);
    TempDir dir;
    Profile warm = builtProfile("Nunți calde");
    Profile bright = builtProfile("Portrete");
    // The two profiles tell their results apart: 0.1 EV and 0.9 EV for every photo, untuned.
    writeModelFolder(bright.dir(), 0.9f, 190.0f, {{"Vibrance", 5.0f}});
    for (Profile* p : {&warm, &bright}) {
        p->tuning.reset();
        p->save();
    }
    // The host records what delivery opens; the confirmation answers yes to every question and
    // notes its title.
    auto host = std::make_shared<projects::testing::RecordingHost>();
    std::vector<std::string> questions;
    model::AppModel::DeliveryServices delivery;
    delivery.host = host;
    delivery.confirm = [&](const std::string& title, const std::string&, const std::string&) {
        questions.push_back(title);
        return true;
    };
    w.model->setDeliveryServices(std::move(delivery));
    for (const Profile& p : {warm, bright})
        fs::copy_file(w.model->neutralPresetURL(), p.preset(), fs::copy_options::overwrite_existing);
    const fs::path folder = dir / "Nunta";
    DngSpec spec;
    spec.preview = DngPreview{};
    // Three DNGs with previews: IMG_3000.dng, IMG_3001.dng and IMG_3002.dng.
    for (int i = 0; i < 3; ++i) writeDng(folder / ("IMG_" + std::to_string(3000 + i) + ".dng"), spec);
    // Created on disk before show, so the reload in show lists it.
    const Project created = Project::create("Nuntă Ioana", folder, warm.id);
    w.show();

    // Processed and delivered as sidecars with the first profile.
    const std::shared_ptr<Job> old = w.model->makeJob(*w.listed(created.id));
    w.model->startJob(old);
    ASSERT_TRUE(QTest::qWaitFor([&] { return old->state() == Job::State::finished && w.settled(); }, 60000));
    bool delivered = false;
    // Clearing the extra status in the completion lets settled become true.
    w.model->exportToLightroom(old, false, [&](std::optional<model::LightroomExportResult> r) {
        delivered = r.has_value();
        old->setExtraStatus(std::nullopt);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered && w.settled(); }, 30000)) << w.model->error().value_or("");
    std::map<fs::path, double> before;
    for (const PhotoItem& photo : old->project().photos) {
        // Each photo's sidecar sits beside it: IMG_3000.dng has IMG_3000.xmp.
        const fs::path sidecar = fs::path(photo.path).replace_extension(".xmp");
        const auto exposure = sidecarExposure(sidecar);
        ASSERT_TRUE(exposure) << sidecar;
        before[sidecar] = *exposure;
    }
    ASSERT_EQ(before.size(), 3u);

    // The re-edit page: the other profile from its menu, then the apply.
    w.router->setRoute(Route::reedit(created.id));
    auto* reedit = qobject_cast<projects::ReeditPage*>(w.content->page());
    ASSERT_NE(reedit, nullptr);
    QAbstractButton* profileMenu = reedit->control("profileMenu");
    ASSERT_NE(profileMenu, nullptr);
    bool chosen = false;
    // The click below blocks while the menu is open; this zero-delay timer fires inside that loop,
    // picks "Portrete" and confirms it with Return. chosen stays false when no popup is up.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == "Portrete") menu->setActiveAction(a);
        chosen = menu->activeAction() != nullptr;
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(profileMenu, Qt::LeftButton, {}, profileMenu->rect().center());
    ASSERT_TRUE(chosen);
    ASSERT_EQ(reedit->model().chosenProfile(), bright.id);
    // Installed after the choice and before the apply, so only the pages built for the apply are
    // logged.
    PageLog log;
    w.content->page()->parentWidget()->installEventFilter(&log);
    QAbstractButton* apply = reedit->control("apply");
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());

    // The model makes the project's next job; the page follows it while it runs, and once it has
    // finished the sidecars are delivered again.
    const auto modelJob = [&]() -> std::shared_ptr<Job> {
        const auto found = w.model->jobs().find(created.id);
        return found == w.model->jobs().end() ? nullptr : found->second;
    };
    // Waits until a job other than the old one has finished, the router has no export pending, the
    // host has opened the delivery and every job has settled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto job = modelJob();
            return job && job != old && job->state() == Job::State::finished && !w.router->pendingExport() &&
                   !host->opened.empty() && w.settled();
        },
        60000))
        << w.model->error().value_or("");
    const std::shared_ptr<Job> rerun = modelJob();
    ASSERT_FALSE(log.pages.empty());
    // The last page built shows the rerun, and its pill at that moment says it was built while the
    // rerun was processing.
    EXPECT_EQ(log.pages.back().job, rerun);
    EXPECT_EQ(log.pages.back().pill, QString::fromUtf8("Se procesează"));
    auto* page = qobject_cast<projects::ProjectPage*>(w.content->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageModel().job(), rerun);
    EXPECT_EQ(page->processing()->model().job(), rerun);
    EXPECT_TRUE(page->processing()->model().isFinished());
    EXPECT_NE(page->processing()->control("export"), nullptr) << "the finished result shows";
    // The one question asked is the overwrite of the three existing sidecars, and it was answered
    // yes.
    EXPECT_EQ(questions, std::vector<std::string>{"3 XMP-uri există deja"});
    EXPECT_EQ(rerun->project().profileID, bright.id);
    EXPECT_EQ(Store::load<Project>(created.dir() / "project.json").profileID, bright.id);
    for (const auto& [sidecar, exposure] : before)
        EXPECT_NEAR(sidecarExposure(sidecar).value_or(-9), exposure + 0.8, 0.011) << sidecar;

    // Nothing on the page starts a job, and the job the model let go cannot be started again.
    for (const char* control : {"start", "resume"}) EXPECT_EQ(page->processing()->control(control), nullptr) << control;
    // The model no longer holds the old job, so starting it leaves it idle and makes nothing
    // active.
    w.model->startJob(old);
    QCoreApplication::processEvents();
    EXPECT_EQ(old->state(), Job::State::idle);
    EXPECT_FALSE(w.model->hasActiveJob());
    // The message is built only when the expectation fails, so front() is read only when errors
    // holds an entry.
    EXPECT_TRUE(w.errors.empty()) << w.errors.front().toStdString();
}
