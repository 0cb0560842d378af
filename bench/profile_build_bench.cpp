// Building a profile from a generated photographer's raws: where the time goes (feature extraction,
// evaluation, training), and the extraction's throughput against the bare LibRaw decode of the same
// files with the same number of workers, measured in the same run and process state. The generated
// raws are small, so the floor is a few milliseconds a photo and most of the extraction is the face
// search the face features need: the per-photo times (decoding, face search, the rest) say more than
// the ratio. Every figure is the median of rounds; each round removes the feature caches first, so
// every round extracts every photo. Each round times the floor around the build, half its passes
// before and half after, and the ratio is the median of those pairs' ratios: one pass of the floor
// takes a second where the extraction takes many, so the floor is decoded as many times as make it
// about as long (from the second round on; the first has two passes), and its time is that of one
// pass. The ratio is taken in processor time, which a neighbour taking turns on the processors does
// not lengthen, summed over the workers (both sides keep every worker busy); the throughput's ratio
// in wall time is printed beside it.
//
// Usage: profile_build_bench [photos] [width] [workers] [rounds] — defaults 200 photos of 1024 x 680
// pixels in five events, as many workers as processors this process may use, 3 rounds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "bench/bench_timing.h"
#include "core/base/numbers.h"
#include "core/base/processors.h"
#include "core/base/work_pool.h"
#include "core/photo/raw_image.h"
#include "core/style/profile_builder.h"
#include "core/vision/thread_nets.h"
#include "testing/libraw_floor.h"
#include "testing/photographer.h"
#include "testing/temp_dir.h"

namespace {
using Clock = std::chrono::steady_clock;
using orvane::bench::median;
using orvane::Numbers::fixed;

double since(Clock::time_point start, Clock::time_point end) { return std::chrono::duration<double>(end - start).count(); }

// Nanoseconds spent inside a reader, summed over the workers.
template <class F>
auto counted(std::atomic<long long>& total, F&& f) {
    const auto t = Clock::now();
    auto result = f();
    total += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count();
    return result;
}
}  // namespace

int main(int argc, char** argv) {
    orvane::keepFreedMemoryForReuse();  // as the application starts
    orvane::ThreadNets::keepOpenCvOnCallingThreads();  // as the application starts
    const int photos = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    const int width = argc > 2 ? std::max(64, std::atoi(argv[2])) : 1024;
    const int workers = argc > 3 ? std::max(1, std::atoi(argv[3])) : orvane::usableProcessors();
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    orvane::testing::TempDir dir;
    orvane::testing::ScopedEnv data("ORVANE_DATA_DIR", (dir / "data").string());
    try {
        auto photographer = orvane::testing::Photographer::standard();
        photographer.events.resize(5);
        photographer.photosPerEvent = photos / 5;
        photographer.width = width & ~1;
        photographer.height = (width * 2 / 3) & ~1;
        const auto start = Clock::now();
        const auto events = orvane::testing::generatePhotographer(dir / "shoot", photographer);
        std::vector<orvane::TrainingCatalog> catalogs;
        std::vector<std::filesystem::path> files;
        for (const auto& e : events) {
            catalogs.push_back(e.catalog);
            files.insert(files.end(), e.raws.begin(), e.raws.end());
        }
        const double n = static_cast<double>(files.size());
        std::printf("generated %zu raws of %d x %d in %s s; %d workers (%d usable processors), %d rounds\n", files.size(),
                    photographer.width, photographer.height, fixed(since(start, Clock::now()), 1).c_str(), workers,
                    orvane::usableProcessors(), rounds);

        // The floor: open, unpack, half-size process and memory image of each file, nothing of ours around it.
        auto floorRun = [&] {
            orvane::parallelFor(orvane::WorkPool::high(), files.size(), workers,
                                [&](std::size_t i) { orvane::testing::bareLibRawDecode(files[i]); });
        };
        const double floorOnce = orvane::bench::timing(floorRun).wall;  // also warms the page cache
        // Floor passes: `passes` of them, the first half timed before the build and the rest after.
        int passes = 2;
        orvane::bench::Timing floorTime;
        const auto floorPasses = [&](bool before) {
            const int count = before ? passes / 2 : passes - passes / 2;
            const auto t = orvane::bench::timing([&] {
                for (int i = 0; i < count; ++i) floorRun();
            });
            floorTime.wall += t.wall;
            floorTime.processor += t.processor;
        };

        std::vector<double> extractions, evaluations, trainings, decodes, faceSearches;
        orvane::bench::Pairs pairs, processorPairs;
        long long samples = 0;
        for (int round = 0; round < rounds; ++round) {
            floorTime = {};
            floorPasses(true);
            for (const auto& catalog : catalogs) {
                for (bool preview : {false, true})
                    for (bool fast : {false, true})
                        std::filesystem::remove(orvane::ProfileBuilder::cacheFile(catalog, preview, fast));
            }
            orvane::Profile profile;
            profile.id = orvane::Uuid::random();
            profile.name = "Bench " + std::to_string(round);
            profile.presetName = "Neutru";
            std::mutex mutex;
            Clock::time_point extracted{}, trained{};
            double extractedProcessor = 0;
            // The real readers, with the time spent decoding and searching faces summed over the workers.
            auto readers = orvane::ProfileBuilder::Readers::standard();
            const auto standard = readers;
            std::atomic<long long> decodeNs{0}, faceNs{0};
            readers.loadRaw = [&](const std::filesystem::path& f, bool fullLuma) {
                return counted(decodeNs, [&] { return standard.loadRaw(f, fullLuma); });
            };
            readers.skin = [&](const orvane::RawImage& image) {
                return counted(faceNs, [&] { return standard.skin(image); });
            };
            const double buildProcessor = orvane::bench::processorSeconds();
            const auto buildStart = Clock::now();
            const auto built = orvane::ProfileBuilder::build(profile, catalogs, workers, nullptr,
                                                             [&](const orvane::ProfileBuilder::Phase& p) {
                                                                 using Kind = orvane::ProfileBuilder::Phase::Kind;
                                                                 std::lock_guard lock(mutex);
                                                                 if (p.kind != Kind::features &&
                                                                     extracted == Clock::time_point{}) {
                                                                     extracted = Clock::now();
                                                                     extractedProcessor =
                                                                         orvane::bench::processorSeconds();
                                                                 }
                                                                 if (p.kind == Kind::training) trained = Clock::now();
                                                             },
                                                             readers);
            const auto buildEnd = Clock::now();
            extractions.push_back(since(buildStart, extracted));
            evaluations.push_back(since(extracted, trained));
            trainings.push_back(since(trained, buildEnd));
            decodes.push_back(static_cast<double>(decodeNs.load()) / 1e9);
            faceSearches.push_back(static_cast<double>(faceNs.load()) / 1e9);
            floorPasses(false);
            pairs.add(floorTime.wall / passes, extractions.back());
            processorPairs.add(floorTime.processor / passes, extractedProcessor - buildProcessor);
            passes = std::clamp(static_cast<int>(std::lround(extractions.back() / floorOnce)), 2, 40);
            samples = static_cast<long long>(built.samples);
            if (round + 1 == rounds && built.evaluation && built.evaluation->baselineExposureMAE &&
                built.evaluation->baselineTemperatureMAE) {
                const auto& e = *built.evaluation;
                std::printf("evaluation: exposure MAE %s EV (median %s), temperature MAE %s K (median %s)\n",
                            fixed(e.exposureMAE, 3).c_str(), fixed(*e.baselineExposureMAE, 3).c_str(),
                            fixed(e.temperatureMAE, 0).c_str(), fixed(*e.baselineTemperatureMAE, 0).c_str());
            }
        }

        const double floor = pairs.referenceSeconds(), extraction = pairs.measuredSeconds();
        auto perPhoto = [&](double summed) { return fixed(summed / n * 1000, 1); };
        std::printf("build: extraction %s s, evaluation %s s, training %s s (%lld samples)\n", fixed(extraction, 2).c_str(),
                    fixed(median(evaluations), 2).c_str(), fixed(median(trainings), 2).c_str(), samples);
        std::printf("extraction %s photos/s, bare decode floor %s photos/s, ratio %s in processor time, %s in wall time "
                    "(medians of %d pairs)\n",
                    fixed(n / extraction, 1).c_str(), fixed(n / floor, 1).c_str(), fixed(processorPairs.ratio(), 3).c_str(),
                    fixed(pairs.ratio(), 3).c_str(), rounds);
        std::printf("per photo and worker: extraction %s ms, of which decoding %s ms and the face search %s ms; "
                    "bare decode %s ms\n",
                    perPhoto(extraction * workers).c_str(), perPhoto(median(decodes)).c_str(),
                    perPhoto(median(faceSearches)).c_str(), perPhoto(floor * workers).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
