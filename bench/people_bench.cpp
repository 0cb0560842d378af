// Times the people analyses of one photo on the pipeline's road against the bare LibRaw decode of the
// same file: the photo's face search (the people grow from its faces), the person layout with its
// segmentation, then the subject region, which reuses the network's answer, each asking for the faces
// as the pipeline's analyses do. The decode is the one the pipeline makes when the layout and subject
// are asked for. The floor and the people road are timed back to back on one thread, the order turning
// each round, the floor (a tenth of the road) decoded as many times in a row as make it about as long
// (bench_timing.h), and the ratio is the median of those pairs, in processor time (and in wall time);
// every time printed is processor time, a call's. The photos are Debian's real ones with people, made into
// camera raw files; a raw file given on the command line is timed instead. A photo on which no person
// is found fails the run (exit status 1): its time would be that of giving up.
//
// Usage: people_bench [raw file] [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bench/bench_timing.h"
#include "core/base/numbers.h"
#include "core/base/processors.h"
#include "core/photo/raw_image.h"
#include "core/style/model_vault.h"
#include "core/vision/landmark_models.h"
#include "core/vision/person_layout.h"
#include "core/vision/person_segmentation.h"
#include "core/vision/photo_faces.h"
#include "core/vision/subject_detector.h"
#include "core/vision/thread_nets.h"
#include "testing/libraw_floor.h"
#include "testing/photo_dng.h"
#include "testing/temp_dir.h"

extern "C" void omp_set_num_threads(int) __attribute__((weak));

using orvane::bench::median;

int main(int argc, char** argv) {
    orvane::keepFreedMemoryForReuse();  // as the application starts
    using orvane::Numbers::fixed;
    // One thread, as the job's workers run.
    if (omp_set_num_threads) omp_set_num_threads(1);
    orvane::ThreadNets::keepOpenCvOnCallingThreads();  // as the application starts: one thread per photo

    const auto model = orvane::ModelVault::resourceDirectory() / orvane::PersonSegmentation::modelFileName;
    if (!orvane::PersonSegmentation(model).loaded()) {
        std::fprintf(stderr, "no person-segmentation network at %s (run scripts/setup.sh, then build)\n", model.c_str());
        return 2;
    }
    if (auto reason = orvane::LandmarkModels::unavailableReason()) {
        std::fprintf(stderr, "no face search: %s\n", reason->c_str());
        return 2;
    }
    orvane::testing::TempDir dir;
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    if (argc > 1) {
        files.emplace_back(argv[1], argv[1]);
    } else {
        for (auto [name, photo] : {std::pair{"astronaut", orvane::testing::debianPhoto("astronaut.png")},
                                   std::pair{"footballer", orvane::testing::debianPhoto("messi5.jpg")}}) {
            if (!photo) continue;
            // Large enough that the half-size decode gives a working image near its full size.
            const auto file = dir / (std::string(name) + ".dng");
            const cv::Mat bgr = cv::imread(photo->string(), cv::IMREAD_COLOR);
            orvane::testing::writeDng(file, orvane::testing::photoDng(bgr, bgr.cols * 4, bgr.rows * 4));
            files.emplace_back(name, file);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no photo with people installed (python3-imageio, opencv-doc)\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;

    bool everyPhotoHasPeople = true;
    try {
        for (const auto& [name, file] : files) {
            // Without teeth or skin asked for, the pipeline decodes without the full-size luma plane.
            const orvane::RawImage raw = orvane::loadRaw(file, false);
            std::vector<double> faceSearch, layout, subject;
            std::size_t people = 0, faces = 0;
            const auto road = [&] {
                // A new photo to both memories: the worker's face search and the detector's last answer.
                orvane::PhotoFaces::forgetLast();
                orvane::PersonSegmentation detector(model);
                using orvane::bench::timePart;
                timePart(faceSearch, [&] { faces = orvane::PhotoFaces::boxes(raw).size(); });
                timePart(layout, [&] {
                    const auto l = orvane::SmartCrop::analyze(raw, detector, orvane::PhotoFaces::boxes(raw));
                    people = l ? l->people.size() : 0;
                });
                timePart(subject,
                         [&] { (void)orvane::SubjectDetector::region(raw, detector, orvane::PhotoFaces::boxes(raw)); });
            };
            const auto pairs =
                orvane::bench::pairedRounds(rounds, [&] { orvane::testing::bareLibRawDecode(file); }, road);
            const auto& floor = pairs.processor;
            // A pair's timing of the road may hold several calls (bench::balancedCalls): each pair's face
            // searches, averaged, against its floor.
            std::vector<double> searchShares;
            const std::size_t calls = faceSearch.size() / floor.reference.size();
            for (std::size_t i = 0; i < floor.reference.size(); ++i) {
                double search = 0;
                for (std::size_t c = 0; c < calls; ++c) search += faceSearch[i * calls + c];
                searchShares.push_back(search / static_cast<double>(calls) / floor.reference[i]);
            }
            std::printf("%s: %s (%d × %d decoded; %zu faces, %zu people)\n", name.c_str(), file.c_str(), raw.w, raw.h,
                        faces, people);
            std::printf("  bare LibRaw:           %s ms\n", fixed(floor.referenceSeconds() * 1000, 1).c_str());
            std::printf("  face search:           %s ms (%s of the floor)\n", fixed(median(faceSearch) * 1000, 1).c_str(),
                        fixed(median(searchShares), 3).c_str());
            std::printf("  layout (network):      %s ms\n", fixed(median(layout) * 1000, 1).c_str());
            std::printf("  subject (reused):      %s ms\n", fixed(median(subject) * 1000, 1).c_str());
            std::printf("  people / bare LibRaw:  %s (wall time %s; medians of %d back-to-back pairs)\n",
                        fixed(floor.ratio(), 3).c_str(), fixed(pairs.wall.ratio(), 3).c_str(), rounds);
            if (people == 0) {
                std::printf("  no person found: the time above is that of giving up\n");
                everyPhotoHasPeople = false;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return everyPhotoHasPeople ? 0 : 1;
}
