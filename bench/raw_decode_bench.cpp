// Decodes one raw file through loadRaw and through bare LibRaw calls (open, unpack, half-size process,
// memory image: the floor every bench measures, testing/libraw_floor.h) in the same run and process
// state (the application's allocator setting, one thread, both sides limiting OpenMP to the calling
// thread the same way), and prints loadRaw's time over the bare time: the median of back-to-back
// pairs, the order turning each round, in processor time (and in wall time). loadRaw's own work (the
// subsampled linear plane, the luma plane, metadata and white balance) should add at most 15 %. It also
// prints the feature vector's cost as a share of the decode it follows.
//
// Usage: raw_decode_bench [raw file | --generated] [rounds]. Without a file: Debian's IMG_5952.CR2
// (rawtran-doc) when installed, else (or with --generated) a generated 24-megapixel DNG.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "bench/bench_timing.h"
#include "core/base/numbers.h"
#include "core/base/processors.h"
#include "core/photo/features.h"
#include "core/photo/raw_image.h"
#include "core/vision/thread_nets.h"
#include "testing/debian_raw.h"
#include "testing/dng_writer.h"
#include "testing/libraw_floor.h"
#include "testing/temp_dir.h"

int main(int argc, char** argv) {
    using orvane::Numbers::fixed;
    orvane::keepFreedMemoryForReuse();  // as the application starts
    orvane::ThreadNets::keepOpenCvOnCallingThreads();  // as the application starts: one thread per photo

    orvane::testing::TempDir dir;
    std::filesystem::path file;
    std::optional<std::filesystem::path> debian;
    bool generated = argc > 1 && std::string(argv[1]) == "--generated";
    if (argc > 1 && !generated) {
        file = argv[1];
    } else if (!generated && (debian = orvane::testing::debianCameraRaw(dir))) {
        file = *debian;
    } else {
        orvane::testing::DngSpec spec;
        spec.width = 6000;
        spec.height = 4000;
        file = dir / "generated-24mp.dng";
        orvane::testing::writeDng(file, spec);
    }
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    try {
        const auto pairs = orvane::bench::pairedRounds(rounds, [&] { orvane::testing::bareLibRawDecode(file); },
                                                       {[&] { (void)orvane::loadRaw(file, true); },
                                                        [&] { (void)orvane::loadRaw(file, false); }});
        // The features against the decode they follow, on an image decoded beforehand.
        const orvane::RawImage decoded = orvane::loadRaw(file, false);
        const auto features = orvane::bench::pairedRounds(rounds, [&] { (void)orvane::loadRaw(file, false); },
                                                          [&] { (void)orvane::Features::vector(decoded); })
                                  .processor;
        const auto& luma = pairs[0].processor;
        const auto& noLuma = pairs[1].processor;
        std::printf("file: %s\n", file.c_str());
        std::printf("rounds: %d (medians of processor time; ratios: the median of back-to-back pairs)\n", rounds);
        std::printf("bare LibRaw:            %s ms\n", fixed(luma.referenceSeconds() * 1000, 1).c_str());
        std::printf("loadRaw, luma plane:    %s ms\n", fixed(luma.measuredSeconds() * 1000, 1).c_str());
        std::printf("loadRaw, no luma plane: %s ms\n", fixed(noLuma.measuredSeconds() * 1000, 1).c_str());
        std::printf("loadRaw / bare LibRaw:  %s (luma plane), %s (no luma plane); in wall time %s, %s\n",
                    fixed(luma.ratio(), 3).c_str(), fixed(noLuma.ratio(), 3).c_str(), fixed(pairs[0].wall.ratio(), 3).c_str(),
                    fixed(pairs[1].wall.ratio(), 3).c_str());
        std::printf("Features::vector:       %s ms, %s of the loadRaw decode\n",
                    fixed(features.measuredSeconds() * 1000, 1).c_str(), fixed(features.ratio(), 3).c_str());
        if (luma.ratio() > 1.15) {
            std::printf("over budget: loadRaw adds more than 15 %%\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
