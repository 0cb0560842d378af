// Times the straighten estimate of one photo against the bare LibRaw decode of the same file (the
// floor no analysis can go below, since every analysis needs the decoded image), on one thread, and
// prints the ratio: the median of back-to-back pairs, the order turning each round, in processor time
// (and in wall time). The photo must be one the estimate answers on, else its time would be that of
// giving up: without one the run fails (exit status 1).
//
// Usage: straighten_bench [raw file | --generated] [rounds]. Without a file: a real photo of
// python3-skimage (see scripts/setup.sh), turned by a known angle, written as a raw file of about 4
// megapixels; else (or with --generated) a drawn facade written as one of 20 megapixels, like a
// camera's. The decoded size is printed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bench/bench_timing.h"
#include "core/base/numbers.h"
#include "core/base/processors.h"
#include "core/photo/raw_image.h"
#include "core/vision/straighten.h"
#include "core/vision/straighten_scenes.h"
#include "core/vision/thread_nets.h"
#include "testing/libraw_floor.h"
#include "testing/photo_dng.h"
#include "testing/temp_dir.h"

extern "C" void omp_set_num_threads(int) __attribute__((weak));

namespace {

using orvane::Numbers::fixed;

// A photo written as a raw file, and what it shows.
struct Candidate {
    std::string name;
    std::filesystem::path file;
};

// The photo named on the command line, else the real photos and turns the estimate is known to answer
// on (it abstains on most real photos: its halves must agree), else a drawn facade: each written only
// when the one before gave no answer.
std::optional<Candidate> answeringPhoto(int argc, char** argv, const orvane::testing::TempDir& dir) {
    auto answers = [](const std::filesystem::path& file) {
        return orvane::Straighten::detect(orvane::loadRaw(file, false)).has_value();
    };
    const bool generated = argc > 1 && std::string(argv[1]) == "--generated";
    if (argc > 1 && !generated) {
        if (answers(argv[1])) return Candidate{argv[1], argv[1]};
        return std::nullopt;
    }
    const auto file = dir / "photo.dng";
    if (!generated) {
        for (const auto& [name, turn] : {std::pair{"rocket.jpg", -3.0}, std::pair{"camera.png", 2.0}}) {
            const auto photo = orvane::testing::debianPhoto(name);
            if (!photo) continue;
            orvane::testing::writePhotoDng(file, orvane::testing::turnedPhoto(cv::imread(photo->string(), cv::IMREAD_COLOR), turn), 8);
            if (answers(file)) return Candidate{std::string(name) + " turned " + fixed(turn, 1) + " degrees", file};
        }
    }
    const auto gray = orvane::scenes::draw(orvane::scenes::building(690, 460), 690, 460, 2);
    orvane::testing::writePhotoDng(file, orvane::scenes::bgrOf(gray, 690, 460), 8);
    if (answers(file)) return Candidate{"drawn facade turned 2 degrees", file};
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::keepFreedMemoryForReuse();  // as the application starts
    // One thread, as the job's workers run.
    if (omp_set_num_threads) omp_set_num_threads(1);
    orvane::ThreadNets::keepOpenCvOnCallingThreads();  // as the application starts: one thread per photo
    const orvane::testing::TempDir dir;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    try {
        const auto chosen = answeringPhoto(argc, argv, dir);
        if (!chosen) {
            std::printf("the straighten estimate answers none on the photo: no time to take\n");
            return 1;
        }
        const auto& file = chosen->file;
        orvane::testing::bareLibRawDecode(file);  // warm the page cache
        const orvane::RawImage image = orvane::loadRaw(file, false);
        std::optional<orvane::StraightenResult> result;
        const auto pairs = orvane::bench::pairedRounds(rounds, [&] { orvane::testing::bareLibRawDecode(file); },
                                                       {[&] { (void)orvane::loadRaw(file, false); },
                                                        [&] { result = orvane::Straighten::detect(image); }});
        const auto& decode = pairs[0].processor;
        const auto& straighten = pairs[1].processor;
        std::printf("photo: %s (%s)\n", chosen->name.c_str(), file.c_str());
        std::printf("decoded: %d x %d, rounds: %d (medians of processor time; ratios: the median of back-to-back "
                    "pairs)\n",
                    image.w, image.h, rounds);
        std::printf("bare LibRaw (floor):     %s ms\n", fixed(decode.referenceSeconds() * 1000, 1).c_str());
        std::printf("loadRaw:                 %s ms (%s of the floor)\n", fixed(decode.measuredSeconds() * 1000, 1).c_str(),
                    fixed(decode.ratio(), 3).c_str());
        std::printf("Straighten::detect:      %s ms\n", fixed(straighten.measuredSeconds() * 1000, 1).c_str());
        std::printf("straighten / floor:      %s (wall time %s)\n", fixed(straighten.ratio(), 3).c_str(),
                    fixed(pairs[1].wall.ratio(), 3).c_str());
        if (!result) {
            std::printf("result: none\n");
            return 1;
        }
        std::printf("result: %s degrees, confidence %s\n", fixed(result->angle, 2).c_str(),
                    fixed(result->confidence, 2).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
