// How smoothly the interface runs while the processing screen follows a job of 300 generated DNGs on
// as many workers as processors this process may use, as the automatic setting does on the machine
// (a fixed count above that would queue the interface thread behind photos, the scheduler's doing
// and not the screen's): a 1 ms timer on the interface thread records how late each of its ticks
// comes; the longest stall and the 99th percentile are printed, with the same job run without the
// screen as the reference measured in this run. The two conditions alternate over rounds (which goes
// first turns each round), and the medians of the rounds with the screen are judged against the
// targets (99th percentile at most 16 ms, longest stall at most 100 ms): a missed target ends the
// run with exit status 1. The screen's cost is the ratio of the two runs in processor time (summed
// over every thread, which a neighbour taking turns on the processors does not lengthen; the wall
// time's ratio beside it) and what it adds to the stalls in milliseconds: without the screen they are
// a fraction of a millisecond, the timer's own noise, so a ratio to them would say nothing.
// Everything the run writes lives in one temporary folder, removed at the end.
//
// Usage: processing_screen_bench [rounds] — default 9
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/motion.h"
#include "app/model/app_model.h"
#include "app/model/qt_main_executor.h"
#include "app/model/router.h"
#include "app/options/option_settings.h"
#include "app/projects/processing_view.h"
#include "bench/bench_timing.h"
#include "core/base/processors.h"
#include "core/vision/thread_nets.h"
#include "testing/dng_writer.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"

using namespace orvane;
namespace fs = std::filesystem;

namespace {

constexpr int photoCount = 300;

class NoKeepAwake final : public platform::KeepAwake {
public:
    std::unique_ptr<Token> begin(const std::string&) override { return nullptr; }
};

struct Stalls {
    double longestMs = 0;
    double p99Ms = 0;
    std::size_t ticks = 0;
    double seconds = 0;
    double processorSeconds = 0;
};

// Runs the job of a fresh copy of the project to its end, with or without the screen on show.
Stalls run(const fs::path& folder, const Profile& profile, bool withScreen, int workers) {
    auto defaults = std::make_shared<FileDefaults>();
    defaults->set("workers", workers);
    defaults->set(options::keys::openOptionsOnStart, false);
    setUserDefaults(defaults);
    auto main = std::make_shared<model::QtMainExecutor>();
    model::AppModel app(main, defaults, std::make_unique<NoKeepAwake>());
    model::Router router(defaults);
    const Project project = Project::create(withScreen ? "Cu ecran" : "Fără ecran", folder, profile.id);
    app.reload();
    auto job = app.makeJob(project);

    std::unique_ptr<projects::ProcessingView> view;
    if (withScreen) {
        view = std::make_unique<projects::ProcessingView>(app, router, job);
        view->resize(900, 960);
        view->show();
        QApplication::processEvents();
    }

    std::vector<double> late;
    const double processorStart = bench::processorSeconds();
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(std::max(0.0, (now - last) / 1e6 - 1.0));
        last = now;
    });
    tick.start();
    // Both runs start with the same stored options, the reference without the screen's action.
    if (view) {
        view->model().startEditing();
    } else {
        options::applyOptionSettings(*defaults, *job);
        app.startJob(job);
    }
    while (job->state() != Job::State::finished || job->extraStatus() || job->isSaving())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick.stop();
    Stalls s;
    s.seconds = clock.nsecsElapsed() / 1e9;
    s.processorSeconds = bench::processorSeconds() - processorStart;
    s.ticks = late.size();
    std::sort(late.begin(), late.end());
    if (!late.empty()) {
        s.longestMs = late.back();
        s.p99Ms = late[std::min(late.size() - 1, std::size_t(late.size() * 0.99))];
    }
    view.reset();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();  // as the application starts, before any thread
    ThreadNets::keepOpenCvOnCallingThreads();  // as the application starts
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int workers = usableProcessors();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::TempDir dir;
    // The projects and their records go into the run's own folder, decided before anything asks for
    // it; so does Qt's runtime folder, which it would otherwise make in the system's temporary folder.
    const testing::ScopedEnv data("ORVANE_DATA_DIR", (dir / "data").string());
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").string());
    QApplication qt(argc, argv);
    kit::setAnimationsEnabled(false);
    Profile profile = testing::builtProfile("Nunți");
    const fs::path folder = dir / "Nunta";
    testing::DngSpec spec;
    spec.width = 640;
    spec.height = 428;
    spec.preview = testing::DngPreview{};
    spec.preview->width = 640;
    spec.preview->height = 428;
    for (int i = 0; i < photoCount; ++i) testing::writeDng(folder / ("IMG_" + std::to_string(1000 + i) + ".dng"), spec);

    // A first run warms the file cache and the model loading, so the measured runs compare.
    (void)run(folder, profile, false, workers);
    std::printf("processing screen over %d generated DNGs on %d workers, %d rounds\n", photoCount, workers, rounds);
    std::printf("%-6s %-16s %10s %14s %12s %10s %8s\n", "round", "", "run (s)", "processor (s)", "longest (ms)",
                "p99 (ms)", "ticks");
    std::vector<double> runRatios, processorRatios, longestAdded, p99Added, longest, p99, longestWithout, p99Without;
    for (int round = 0; round < rounds; ++round) {
        Stalls without, with;
        if (round % 2 == 0) {
            without = run(folder, profile, false, workers);
            with = run(folder, profile, true, workers);
        } else {
            with = run(folder, profile, true, workers);
            without = run(folder, profile, false, workers);
        }
        for (const auto& [name, s] : {std::pair{"without screen", without}, std::pair{"with screen", with}})
            std::printf("%-6d %-16s %10.2f %14.2f %12.2f %10.2f %8zu\n", round + 1, name, s.seconds, s.processorSeconds,
                        s.longestMs, s.p99Ms, s.ticks);
        runRatios.push_back(with.seconds / without.seconds);
        processorRatios.push_back(with.processorSeconds / without.processorSeconds);
        longestAdded.push_back(with.longestMs - without.longestMs);
        p99Added.push_back(with.p99Ms - without.p99Ms);
        longest.push_back(with.longestMs);
        p99.push_back(with.p99Ms);
        longestWithout.push_back(without.longestMs);
        p99Without.push_back(without.p99Ms);
    }
    using bench::median;
    std::printf("run with/without (median of the rounds' pairs): %.3f in processor time, %.2f in wall time\n",
                median(processorRatios), median(runRatios));
    std::printf("stalls without the screen, median of the rounds: p99 %.2f ms, longest %.2f ms; the screen adds (median of "
                "the rounds' differences) %.2f ms to the p99, %.2f ms to the longest\n",
                median(p99Without), median(longestWithout), median(p99Added), median(longestAdded));
    const bool p99Met = median(p99) <= 16, longestMet = median(longest) <= 100;
    std::printf("with the screen, median of the rounds: p99 %.2f ms (target 16 ms: %s), longest %.2f ms (target 100 ms: "
                "%s)\n",
                median(p99), p99Met ? "met" : "MISSED", median(longest), longestMet ? "met" : "MISSED");
    return p99Met && longestMet ? 0 : 1;
}
