// Decodes one raw file through loadRaw and through bare LibRaw calls (open, unpack, half-size process,
// memory image: the floor every bench measures, testing/libraw_floor.h) in the same run and process
// state (the application's allocator setting, both sides limiting OpenMP to the calling thread the same
// way), and prints loadRaw's time over the bare time: the median of back-to-back pairs, the order
// turning each round. loadRaw's own work (the subsampled linear plane, the luma plane, metadata and
// white balance) should add at most 15 %. It also prints the feature vector's cost as a share of the
// decode it follows.
//
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "core/base/numbers.h"
#include "core/base/processors.h"
#include "core/photo/features.h"
#include "core/photo/raw_image.h"
#include "testing/debian_raw.h"
#include "testing/dng_writer.h"
#include "testing/libraw_floor.h"
#include "testing/temp_dir.h"

namespace {

using orvane::bench::median;

}  // namespace

int main(int argc, char** argv) {
    using orvane::Numbers::fixed;
    orvane::keepFreedMemoryForReuse();  // as the application starts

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
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    try {
        const auto floor = [&] { orvane::testing::bareLibRawDecode(file); };
        // Warm the page cache and both code paths once.
        floor();
        (void)orvane::loadRaw(file, true);

        // The features follow the decode that feeds them, timed apart in the same call.
        std::vector<double> noLuma, features;
        const auto pairs = orvane::bench::pairedRounds(
            rounds, floor,
            {[&] { (void)orvane::loadRaw(file, true); },
             [&] {
                 orvane::RawImage image;
                 orvane::bench::timePart(noLuma, [&] { image = orvane::loadRaw(file, false); });
                 orvane::bench::timePart(features, [&] { (void)orvane::Features::vector(image); });
             }});
        std::vector<double> noLumaRatios, featureShares;
        for (std::size_t i = 0; i < features.size(); ++i) {
            noLumaRatios.push_back(noLuma[i] / pairs[1].reference[i]);
            featureShares.push_back(features[i] / noLuma[i]);
        }
        const double b = pairs[0].referenceSeconds(), o = pairs[0].ratio(), n = median(noLumaRatios);
        std::printf("file: %s\n", file.c_str());
        std::printf("rounds: %d (medians; ratios: the median of back-to-back pairs)\n", rounds);
        std::printf("bare LibRaw:            %s ms\n", fixed(b * 1000, 1).c_str());
        std::printf("loadRaw, luma plane:    %s ms\n", fixed(pairs[0].measuredSeconds() * 1000, 1).c_str());
        std::printf("loadRaw, no luma plane: %s ms\n", fixed(median(noLuma) * 1000, 1).c_str());
        std::printf("loadRaw / bare LibRaw:  %s (luma plane), %s (no luma plane)\n", fixed(o, 3).c_str(),
                    fixed(n, 3).c_str());
        std::printf("Features::vector:       %s ms, %s of the loadRaw decode\n", fixed(median(features) * 1000, 1).c_str(),
                    fixed(median(featureShares), 3).c_str());
        if (o > 1.15) {
            std::printf("over budget: loadRaw adds more than 15 %%\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
