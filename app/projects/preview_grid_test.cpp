/*
 * Tests for the preview grid's model, the grid widget and the big-corrections sheet, driven by a
 * ProcessingWorld whose main scheduler only moves when a test advances it or runs what is ready.
 * Background work from the previews services is not run on its own: QueuedPreviews holds each task
 * so a test can run it at a chosen moment and in a chosen order. The usual step is to run one
 * queued task with q.run and then w.main->runReady() so the result it posted back reaches the
 * model on the main side. One test swaps in the standard services and a written DNG to check the
 * real reduction path.
 */
#include "app/projects/preview_grid.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

#include "app/kit/sheet_host.h"
#include "app/projects/large_corrections_sheet.h"
#include "app/projects/processing_world.h"
#include "testing/dng_writer.h"
#include "testing/job_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
using namespace orvane::projects;
using namespace std::chrono_literals;
using orvane::testing::projectWith;

namespace {

// Previews whose background work waits in a queue; a base is a grey image of the asked side, and a
// render tells its exposure by its pixel value.
struct QueuedPreviews {
    // Queued background tasks in the order they were handed over; tests pick them by index, so a
    // later task can be finished before an earlier one.
    std::vector<std::function<void()>> work;
    // Paths whose base comes back empty, so the grid has a file it cannot read.
    std::set<std::string> unreadable;
    PreviewServices services() {
        PreviewServices s;
        s.background = [this](PreviewServices::Work w) { work.push_back(std::move(w)); };
        // The base is side/2 rows by side columns, so its width always equals the asked side,
        // which the first test checks against maxSide.
        s.base = [this](const std::filesystem::path& file, int side) -> std::optional<cv::Mat> {
            if (unreadable.count(file.string())) return std::nullopt;
            return cv::Mat(side / 2, side, CV_8UC3, cv::Scalar(100, 100, 100));
        };
        s.asShotKelvin = [](const std::filesystem::path&) { return std::optional<double>(5000); };
        // The render ignores the image's pixels and fills it with 100 + ev × 50 in every channel:
        // ev 0.5 gives 125, ev 1.5 gives 175.
        s.render = [](const cv::Mat& image, double ev, std::optional<double>, std::optional<double>) {
            return std::optional<cv::Mat>(cv::Mat(image.size(), CV_8UC3, cv::Scalar::all(100 + ev * 50)));
        };
        return s;
    }
    // The task is moved out and erased before it runs, so anything it queues lands in the
    // shortened vector and later indices shift down by one.
    void run(std::size_t index) {
        auto w = std::move(work.at(index));
        work.erase(work.begin() + std::ptrdiff_t(index));
        w();
    }
};

// Reads the red channel of the top-left pixel; the fake fills every channel alike, so this is the
// render's grey level.
int grey(const QImage& image) { return qRed(image.pixel(0, 0)); }

}  // namespace

// Ten photos, the first two portrait (aspect 0.66) and the rest landscape (1.5); the model keeps
// six.
TEST(PreviewGrid, showsAtMostSixPhotosOfTheProjectAndRendersOnceTheBasesAreIn) {
    projects::testing::ProcessingWorld w;
    Project p = projectWith(0, 10);
    for (std::size_t i = 0; i < p.photos.size(); ++i) p.photos[i].aspect = i < 2 ? 0.66 : 1.5;
    auto job = w.add(p);
    QueuedPreviews q;
    PreviewGridModel m(job, std::nullopt, w.main, q.services());
    m.load();
    ASSERT_EQ(m.items().size(), 6u) << "2 portraits, 3 landscapes and one more landscape";
    EXPECT_FALSE(m.loadedOnce());
    ASSERT_EQ(q.work.size(), 1u) << "one background load for all photos";
    // Runs the single load; runReady then delivers its result, which queues the first render
    // straight away.
    q.run(0);
    w.main->runReady();
    EXPECT_TRUE(m.loadedOnce());
    ASSERT_EQ(q.work.size(), 1u) << "the first render follows the load at once";
    EXPECT_TRUE(m.picture(m.items()[0].path, false).isNull());
    EXPECT_EQ(m.picture(m.items()[0].path, true).width(), PreviewGridModel::maxSide);
    q.run(0);
    w.main->runReady();
    // 100 + 0.5 × 50 = 125, the 0.5 the project predicts with no global change.
    EXPECT_EQ(grey(m.picture(m.items()[0].path, false)), 125) << "exposure 0.5";
}

// Changes land at 0, 40 and 80 ms; a render starts only 120 ms after the last one, so at 180 ms
// nothing has started and at 200 ms one has, with 0.5 + 1.0 = 1.5.
TEST(PreviewGrid, aBurstOfChangesRendersOnceAfterTheLastWithItsValue) {
    projects::testing::ProcessingWorld w;
    auto job = w.add(projectWith(0, 2));
    QueuedPreviews q;
    PreviewGridModel m(job, job->project().photos, w.main, q.services());
    m.load();
    q.run(0);
    w.main->runReady();
    q.run(0);
    w.main->runReady();
    ASSERT_EQ(m.renderStarts().size(), 1u);
    const Date begin = w.main->now();
    job->setGlobalExposure(0.2);
    w.main->advance(40ms);
    job->setGlobalExposure(0.4);
    w.main->advance(40ms);
    job->setGlobalExposure(1.0);
    w.main->advance(100ms);
    EXPECT_EQ(m.renderStarts().size(), 1u) << "not yet 0.12 s after the last change";
    w.main->advance(20ms);
    ASSERT_EQ(m.renderStarts().size(), 2u);
    EXPECT_EQ(m.renderStarts().back().at - begin, 200ms) << "0.12 s after the third change at 0.08 s";
    EXPECT_DOUBLE_EQ(m.renderStarts().back().exposures.begin()->second, 1.5) << "0.5 predicted + 1.0 global";
    // A further second with no change must start no more renders.
    w.main->advance(1s);
    EXPECT_EQ(m.renderStarts().size(), 2u);
}

// Render 1 sits at index 0 and render 2 at index 1; running them newest first leaves the late
// render 1 to be dropped by its older generation.
TEST(PreviewGrid, aLateOlderRenderNeverReplacesANewerOne) {
    projects::testing::ProcessingWorld w;
    auto job = w.add(projectWith(0, 1));
    QueuedPreviews q;
    PreviewGridModel m(job, job->project().photos, w.main, q.services());
    m.load();
    q.run(0);
    w.main->runReady();
    ASSERT_EQ(q.work.size(), 1u);  // render 1 (exposure 0.5)
    job->setGlobalExposure(1.0);
    w.main->advance(120ms);
    ASSERT_EQ(q.work.size(), 2u);  // render 2 (exposure 1.5)
    const std::string path = m.items()[0].path;
    q.run(1);
    w.main->runReady();
    EXPECT_EQ(grey(m.picture(path, false)), 175);
    q.run(0);
    w.main->runReady();
    EXPECT_EQ(grey(m.picture(path, false)), 175) << "the older render finished late and was dropped";
    EXPECT_EQ(m.appliedGeneration(), 2u);
}

// Photo 0's file is unreadable and photo 1 has no computed exposure, so both end on the symbol,
// for different reasons.
TEST(PreviewGrid, originalFlipsAtOnceAndMissingFilesShowTheSymbol) {
    projects::testing::ProcessingWorld w;
    Project p = projectWith(0, 2);
    p.photos[1].exposure.reset();
    auto job = w.add(p);
    QueuedPreviews q;
    q.unreadable.insert(p.photos[0].path);
    PreviewGrid grid(job, job->project().photos, false, 150, w.main, q.services());
    grid.resize(500, 300);
    // The widget was built with 150 as its size argument; the test expects 500 px to hold three
    // columns.
    EXPECT_EQ(grid.columns(500), 3);
    grid.show();
    EXPECT_EQ(grid.content(0), PreviewGrid::CellContent::progress);
    q.run(0);
    w.main->runReady();
    q.run(0);
    w.main->runReady();
    EXPECT_EQ(grid.content(0), PreviewGrid::CellContent::symbol) << "unreadable file";
    EXPECT_EQ(grid.content(1), PreviewGrid::CellContent::symbol) << "no computed exposure: not rendered";
    // Showing originals swaps to the already loaded bases: photo 1's base exists, photo 0 never
    // had one.
    grid.setShowOriginal(true);
    EXPECT_EQ(grid.content(1), PreviewGrid::CellContent::picture) << "its base still shows";
    EXPECT_EQ(grid.content(0), PreviewGrid::CellContent::symbol);
    EXPECT_TRUE(q.work.empty()) << "flipping reads and renders nothing";
}

// A real DNG with a 1600 × 1066 preview goes through the standard services; the wrapped base
// records which threads call it, under a mutex since it runs off the main thread.
TEST(PreviewGrid, realBasesAreReducedOffTheInterfaceThread) {
    projects::testing::ProcessingWorld w;
    orvane::testing::TempDir dir;
    orvane::testing::DngSpec spec;
    spec.preview = orvane::testing::DngPreview{};
    spec.preview->width = 1600;
    spec.preview->height = 1066;
    Project p = projectWith(0, 1);
    p.photos[0].path = (dir / "IMG_1.dng").string();
    orvane::testing::writeDng(p.photos[0].path, spec);
    auto job = w.add(p);
    PreviewServices s = PreviewServices::standard();
    std::set<std::thread::id> threads;
    std::mutex mutex;
    auto base = s.base;
    s.base = [&, base](const std::filesystem::path& f, int side) {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        return base(f, side);
    };
    PreviewGridModel m(job, std::nullopt, w.main, s);
    m.load();
    w.runUntil([&] { return m.appliedGeneration() == 1; });
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    const QImage original = m.picture(p.photos[0].path, true);
    // The test expects the original's longer side to come out at 720.
    EXPECT_EQ(std::max(original.width(), original.height()), 720);
    EXPECT_FALSE(m.picture(p.photos[0].path, false).isNull());
}

// Sixteen photos reach one stop; ranked by size they run 3, 2.9, −2.5, 2.4, 2.2, 2, 1.8, −1.7,
// 1.5, −1.3, 1.2, −1.1, so 1.05, 1.01 and ±1.0 fall past the twelfth. Photo 19 has no exposure at
// all.
TEST(BigCorrectionsSheet, listsTheTwelveLargestCorrectionsFromOneStop) {
    projects::testing::ProcessingWorld w;
    Project p = projectWith(0, 20);
    const double evs[] = {0.99, -1.0, 1.0, 3, -2.5, 1.2, -1.1, 2, 1.5, -1.7, 2.2, 2.4, 1.01, -1.3, 1.05, 0.2, -0.99, 1.8, 2.9, 0};
    for (std::size_t i = 0; i < 20; ++i) p.photos[i].exposure = evs[i];
    p.photos[19].exposure.reset();
    auto job = w.add(p);
    QueuedPreviews q;
    int closed = 0;
    BigCorrectionsSheet sheet(job, *w.router, w.main, [&] { ++closed; }, q.services());
    sheet.show();
    const auto& items = sheet.grid()->model().items();
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items.front().exposure, 3.0);
    for (const auto& item : items) EXPECT_GE(std::abs(*item.exposure), 1.05);

    // Escape closes to home, Return closes into re-editing this project; each calls the closed
    // callback once.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(w.router->route(), model::Route::home());
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(w.router->route(), model::Route::reedit(p.id));
}

TEST(BigCorrectionsSheet, twelvePhotosGrowItToItsTallestUnlessTheWindowIsLower) {
    projects::testing::ProcessingWorld w;
    Project p = projectWith(0, 12);
    for (auto& photo : p.photos) photo.exposure = 2.0;
    auto job = w.add(p);
    QueuedPreviews q;
    // A tall and a low window: the sheet must stay inside the host less its edge margins either
    // way.
    for (const int height : {837, 560}) {
        QWidget window;
        window.resize(1247, height);
        auto* host = new kit::SheetHost(&window);
        window.show();
        auto* sheet = new BigCorrectionsSheet(job, *w.router, w.main, [] {}, q.services());
        host->present(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->grid()->model().items().size() == 12; }));
        // Lets posted layout and resize events apply before the geometry is read.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents();
        const QRect room = host->rect().adjusted(0, kit::SheetHost::edgeMargin, 0, -kit::SheetHost::edgeMargin);
        EXPECT_TRUE(room.contains(sheet->geometry())) << height;
        if (height == 837) {
            EXPECT_GT(sheet->scrollArea()->height(), 260);
            EXPECT_LE(sheet->scrollArea()->height(), 440);
            EXPECT_FALSE(sheet->scrollArea()->verticalScrollBar()->isVisible()) << "the twelve photos show whole";
        } else {
            EXPECT_TRUE(sheet->scrollArea()->verticalScrollBar()->isVisible()) << "a low window: the photos scroll";
        }
        EXPECT_GE(sheet->scrollArea()->height(), kit::SheetScrollArea::leastHeight);
    }
}

// 0.99 is under one stop, while −1.0 and 1.0 count, so two are listed; the sheet loads nothing
// until it is shown.
TEST(BigCorrectionsSheet, exactlyOneStopIsListedAndNothingBelowIt) {
    projects::testing::ProcessingWorld w;
    Project p = projectWith(0, 3);
    p.photos[0].exposure = 0.99;
    p.photos[1].exposure = -1.0;
    p.photos[2].exposure = 1.0;
    auto job = w.add(p);
    QueuedPreviews q;
    BigCorrectionsSheet sheet(job, *w.router, w.main, [] {}, q.services());
    const auto& items = sheet.grid()->model().items();
    EXPECT_TRUE(items.empty()) << "not loaded before it shows";
    sheet.show();
    ASSERT_EQ(sheet.grid()->model().items().size(), 2u);
    // A project left at its defaults has 0.5 EV on every photo, so its sheet lists nothing.
    auto none = w.add(projectWith(0, 3));
    BigCorrectionsSheet empty(none, *w.router, w.main, [] {}, q.services());
    empty.show();
    EXPECT_TRUE(empty.grid()->model().items().empty()) << "0.5 EV everywhere";
    QTest::mouseClick(empty.closeButton(), Qt::LeftButton);
}
