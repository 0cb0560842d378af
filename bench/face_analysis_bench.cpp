// Per photo: faces, landmarks, teeth and skin on a 24-megapixel DNG made from a real photo (the
// astronaut portrait of Debian's python3-imageio), against the bare LibRaw decode of the same file in
// the same run, on one thread. The floor and the analyses are timed back to back, the order turning each
// round; prints each median and the ratio of the face analysis to the decode floor, the median of those
// pairs, in processor time (and in wall time).
//
// Usage: face_analysis_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/base/numbers.h"
#include "core/base/processors.h"
#include "core/photo/raw_image.h"
#include "core/vision/landmark_models.h"
#include "core/vision/teeth_detector.h"
#include "core/vision/thread_nets.h"
#include "testing/libraw_floor.h"
#include "testing/photo_dng.h"
#include "testing/temp_dir.h"
#include "bench/bench_timing.h"

extern "C" void omp_set_num_threads(int) __attribute__((weak));

int main(int argc, char** argv) {
    orvane::keepFreedMemoryForReuse();  // as the application starts
    using orvane::Numbers::fixed;
    namespace TD = orvane::TeethDetector;
    // One thread per photo, as the job's workers run.
    if (omp_set_num_threads) omp_set_num_threads(1);
    orvane::ThreadNets::keepOpenCvOnCallingThreads();  // as the application starts: one thread per photo
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;

    if (auto reason = orvane::LandmarkModels::unavailableReason()) {
        std::fprintf(stderr, "%s\n", reason->c_str());
        return 2;
    }
    auto portrait = orvane::testing::astronautPortrait();
    if (!portrait) {
        std::fprintf(stderr, "astronaut.png is missing (install python3-imageio: scripts/setup.sh)\n");
        return 2;
    }
    orvane::testing::TempDir dir;
    const auto file = dir / "astronaut-24mp.dng";
    orvane::testing::writeDng(file, orvane::testing::photoDng(*portrait, 4000, 6000));

    try {
        const orvane::RawImage raw = orvane::loadRaw(file, true);
        // Warm the page cache, the model loads and both code paths once; a second decode counts the fresh
        // pages every decode faults in: its largest buffers are above what the allocator keeps for reuse.
        orvane::testing::bareLibRawDecode(file);
        const long faultsBefore = orvane::bench::minorFaults();
        orvane::testing::bareLibRawDecode(file);
        const long decodeFaults = orvane::bench::minorFaults() - faultsBefore;
        // The landmarker's own road: every round searches anew (the photo's shared search would answer
        // from its memory after the first).
        const auto& landmarker = orvane::LandmarkModels::landmarker();
        auto warm = TD::analyze(raw, true, true, landmarker);
        const auto pairs = orvane::bench::pairedRounds(
            rounds, [&] { orvane::testing::bareLibRawDecode(file); },
            {[&] { (void)TD::analyze(raw, false, false, landmarker); },
             [&] { warm = TD::analyze(raw, true, true, landmarker); }});
        const auto& faces = pairs[0].processor;
        const auto& all = pairs[1].processor;
        std::printf("file: %s (%dx%d stored, analysis plane %dx%d)\n", file.c_str(), 4000, 6000, raw.lumaW, raw.lumaH);
        std::printf("rounds: %d (medians of processor time; ratios: the median of back-to-back pairs)\n", rounds);
        std::printf("bare LibRaw decode:               %s ms (%ld pages faulted in afresh a decode)\n",
                    fixed(faces.referenceSeconds() * 1000, 1).c_str(), decodeFaults);
        std::printf("faces + landmarks:                %s ms\n", fixed(faces.measuredSeconds() * 1000, 1).c_str());
        std::printf("faces + landmarks + teeth + skin: %s ms (%zu teeth, %zu skin regions)\n",
                    fixed(all.measuredSeconds() * 1000, 1).c_str(), warm.teeth.size(), warm.skin.size());
        std::printf("faces + landmarks / LibRaw floor: %s (wall time %s)\n", fixed(faces.ratio(), 3).c_str(),
                    fixed(pairs[0].wall.ratio(), 3).c_str());
        std::printf("face analysis / LibRaw floor:     %s (wall time %s)\n", fixed(all.ratio(), 3).c_str(),
                    fixed(pairs[1].wall.ratio(), 3).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
