// The real detectors (face boxes, landmarks, person segmentation) on Debian's photos and on
// composites made of them here: nobody on photos without people, small faces and small couples found,
// teeth inside the lips. The photos are read where their packages put them (scripts/setup.sh installs
// or unpacks them); a missing one skips the test, it never passes it silently.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/vision/face_boxes.h"
#include "core/vision/landmark_models.h"
#include "core/vision/person_extent.h"
#include "core/vision/person_layout.h"
#include "core/vision/person_segmentation.h"
#include "core/vision/photo_faces.h"
#include "core/vision/safe_zone.h"
#include "core/vision/subject_detector.h"
#include "core/vision/teeth_detector.h"
#include "testing/people_photos.h"
#include "testing/photo_dng.h"

namespace orvane {
namespace {

#ifdef ORVANE_PERSON_MODEL
const char* const kPersonModel = ORVANE_PERSON_MODEL;
#else
const char* const kPersonModel = "";
#endif

// Skips unless both networks and the landmark model are there.
#define REQUIRE_MODELS()                                                                                         \
    do {                                                                                                         \
        if (auto reason = LandmarkModels::unavailableReason()) GTEST_SKIP() << *reason;                          \
        std::error_code ec;                                                                                      \
        if (!std::filesystem::is_regular_file(FaceBoxes::modelFile(), ec))                                       \
            GTEST_SKIP() << "the face-detection network is not built (run scripts/setup.sh, then build)";        \
        if (!PersonSegmentation(kPersonModel).loaded())                                                          \
            GTEST_SKIP() << "the person-segmentation network is not built (run scripts/setup.sh, then build)";   \
    } while (0)

cv::Mat read(const std::filesystem::path& file) { return cv::imread(file.string(), cv::IMREAD_COLOR); }

// A small example photo as the pipeline would see it from a raw file four times its size.
RawImage asDecoded(const cv::Mat& bgr) {
    cv::Mat big;
    cv::resize(bgr, big, cv::Size(), 2, 2, cv::INTER_LINEAR);
    return testing::decodedPhoto(big, false);
}

struct People {
    std::vector<DetectedBox> faces;
    std::optional<PersonLayout> layout;
    std::optional<SkinRegion> subject;
    std::optional<PersonDetection> detection;
    cv::Size working;
};

People peopleOf(const RawImage& raw, PersonSegmentation& detector) {
    People p;
    p.faces = PhotoFaces::boxes(raw);
    p.layout = SmartCrop::analyze(raw, detector, p.faces);
    p.subject = SubjectDetector::region(raw, detector, p.faces);
    if (auto image = PersonExtent::uprightImage(raw, PersonExtent::workingSide)) {
        p.working = image->size();
        p.detection = detector.detect(*image, p.faces);
    }
    return p;
}

TEST(PeopleOnRealPhotos, nobodyOnPhotosWithoutPeople) {
    REQUIRE_MODELS();
    // Seven of these once got people from the segmentation alone or the pedestrian detector.
    const char* const names[] = {"rocket.jpg", "coffee.png", "chelsea.png", "motorcycle_left.png", "retina.jpg",
                                 "hubble_deep_field.jpg", "brick.png", "gravel.png", "coins.png"};
    std::vector<std::pair<std::string, cv::Mat>> photos;
    for (const char* name : names) {
        const auto file = testing::debianPhoto(name);
        if (!file) GTEST_SKIP() << "python3-skimage's " << name << " is not on this machine (scripts/setup.sh unpacks it)";
        photos.emplace_back(name, read(*file));
    }
    photos.emplace_back("a drawn scene", testing::sceneWithoutPeople(900, 600));
    PersonSegmentation detector(kPersonModel);
    for (const auto& [name, bgr] : photos) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bgr.empty());
        const auto p = peopleOf(asDecoded(bgr), detector);
        EXPECT_TRUE(p.faces.empty());
        const std::size_t persons = p.layout ? p.layout->people.size() : 0;
        const std::size_t bodies = p.layout && p.layout->bodies ? p.layout->bodies->size() : 0;
        EXPECT_EQ(persons, 0u);
        EXPECT_EQ(bodies, 0u);
        EXPECT_FALSE(p.subject) << "no subject region";
        // Looked at and found empty: a current layout of nobody, not the absent one of a failure.
        ASSERT_TRUE(p.layout) << "no face and no person: a layout that says so";
        EXPECT_TRUE(p.layout->isCurrent());
        EXPECT_TRUE(p.layout->faces->empty());
        // No safe zone: a straighten of 2 degrees keeps its whole angle.
        EXPECT_FALSE(SafeZone::required(p.layout ? &*p.layout : nullptr));
    }
}

TEST(PeopleOnRealPhotos, noFaceOnACatOrAPrintOfSmileys) {
    REQUIRE_MODELS();
    const auto cat = testing::debianPhoto("chelsea.png");
    if (!cat) GTEST_SKIP() << "python3-imageio's chelsea.png is not installed";
    for (const cv::Mat& bgr : {read(*cat), testing::smileyPrint({1200, 800}), testing::smileyPrint({3000, 2000})}) {
        const auto faces = PhotoFaces::of(testing::decodedPhoto(bgr, true));
        EXPECT_TRUE(faces->empty()) << bgr.size();
    }
}

TEST(PeopleOnRealPhotos, smallFacesAreFoundAcrossTheFrame) {
    REQUIRE_MODELS();
    const auto faces = testing::realFaces();
    if (faces.size() < 6)
        GTEST_SKIP() << "only " << faces.size() << " of the six face photos are installed (scripts/setup.sh)";
    struct Case {
        double fraction;
        std::size_t atLeast;
    };
    // Measured: 6 of 6 from 2 % of the width on (the basketball player, small and soft in his own
    // photo, is the face nearest the detector's limit).
    const Case cases[] = {{0.02, 5}, {0.025, 6}, {0.03, 6}, {0.04, 6}, {0.06, 6}, {0.08, 6}};
    for (const auto& c : cases) {
        for (const cv::Size size : {cv::Size(3000, 2000), cv::Size(2000, 3000)}) {
            SCOPED_TRACE(std::to_string(c.fraction) + " of " + std::to_string(size.width) + " x " + std::to_string(size.height));
            const auto composite = testing::faceComposite(faces, size, c.fraction);
            const auto found = PhotoFaces::of(testing::decodedPhoto(composite.bgr, true));
            std::size_t hits = 0;
            for (const auto& truth : composite.faces) {
                hits += std::any_of(found->begin(), found->end(), [&](const TeethDetector::Face& f) {
                    const double cx = (f.box.left + f.box.right) / 2, cy = (f.box.top + f.box.bottom) / 2;
                    return cx > truth.left && cx < truth.right && cy > truth.top && cy < truth.bottom;
                });
            }
            EXPECT_GE(hits, c.atLeast);
            EXPECT_EQ(found->size(), hits) << "a face where none was put";
        }
    }
}

TEST(PeopleOnRealPhotos, smallCouplesAreFoundWholeAndApart) {
    REQUIRE_MODELS();
    const auto people = testing::realPeople(kPersonModel);
    if (people.size() < 2) GTEST_SKIP() << "opencv-doc's basketball1.png and messi5.jpg are not installed (scripts/setup.sh)";
    PersonSegmentation detector(kPersonModel);
    for (double fraction : {0.15, 0.2, 0.25, 0.3, 0.4}) {
        for (const cv::Size size : {cv::Size(3000, 2000), cv::Size(2000, 3000)}) {
            SCOPED_TRACE(std::to_string(fraction) + " of " + std::to_string(size.width) + " x " + std::to_string(size.height));
            const auto composite = testing::peopleComposite(people, size, fraction);
            const auto p = peopleOf(testing::decodedPhoto(composite.bgr, false), detector);
            ASSERT_TRUE(p.detection && p.detection->instances);
            cv::Mat truth(size, CV_8U, cv::Scalar(0)), found(p.working, CV_8U, cv::Scalar(0));
            for (const auto& m : composite.people) truth |= m;
            for (const auto& m : *p.detection->instances) found |= m;
            cv::resize(found, found, size, 0, 0, cv::INTER_NEAREST);
            const double covered = double(cv::countNonZero(truth & found)) / cv::countNonZero(truth);
            // Both faces show in every composite: both are found, and each makes a person.
            EXPECT_EQ(p.faces.size(), 2u);
            EXPECT_GE(covered, 0.8);
            EXPECT_EQ(p.detection->instances->size(), 2u) << "both faces show: two persons";
            ASSERT_TRUE(p.layout);
            EXPECT_EQ(p.layout->people.size(), p.detection->instances->size());
        }
    }
}

TEST(PeopleOnRealPhotos, teethDabsLieInsideTheLipsAndAClosedMouthHasNone) {
    if (auto reason = LandmarkModels::unavailableReason()) GTEST_SKIP() << *reason;
    const auto astronaut = testing::astronautPortrait();
    const auto hopper = testing::debianPhoto("grace_hopper.jpg");
    if (!astronaut || !hopper) GTEST_SKIP() << "astronaut.png or grace_hopper.jpg is not installed (scripts/setup.sh)";
    cv::Mat portrait;
    cv::resize(*astronaut, portrait, cv::Size(1600, 2000), 0, 0, cv::INTER_CUBIC);
    const RawImage raw = testing::decodedPhoto(portrait, true);
    const auto faces = PhotoFaces::of(raw);
    ASSERT_EQ(faces->size(), 1u);
    const auto found = TeethDetector::analyze(raw, true, false);
    ASSERT_EQ(found.teeth.size(), 1u) << "she smiles with her teeth showing";
    // The outer lip outline, a little grown for the dab's own width.
    const Outline lips = Outlines::scaled(faces->front().outer, 1.1, 1.2);
    for (const auto* list : {&found.teeth[0].dabs, &found.teeth[0].coarse}) {
        for (const auto& d : *list) EXPECT_TRUE(Outlines::contains(lips, d[0], d[1])) << d[0] << ", " << d[1];
    }

    cv::Mat closed = read(*hopper), big;
    cv::resize(closed, big, cv::Size(), 3, 3, cv::INTER_CUBIC);
    const RawImage closedRaw = testing::decodedPhoto(big, true);
    ASSERT_EQ(PhotoFaces::of(closedRaw)->size(), 1u);
    EXPECT_TRUE(TeethDetector::analyze(closedRaw, true, false).teeth.empty()) << "a closed mouth shows no teeth";
}

// Named for the ThreadSanitizer pass of scripts/test.sh: the real networks on several workers at once,
// each answering as it does alone.
TEST(DetectorThreads, realDetectorsAnswerAlikeOnSeveralWorkers) {
    REQUIRE_MODELS();
    const auto astronaut = testing::astronautPhoto();
    if (!astronaut) GTEST_SKIP() << "astronaut.png is not installed";
    // As the pipeline's workers run: parallelism is ours, not OpenCV's own pool (whose synchronisation
    // the sanitizer cannot see).
    const int openCvThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    struct Restore {
        int threads;
        ~Restore() { cv::setNumThreads(threads); }
    } restore{openCvThreads};
    std::vector<RawImage> photos = {asDecoded(*astronaut), asDecoded(testing::sceneWithoutPeople(600, 400))};
    cv::Mat flipped;
    cv::flip(*astronaut, flipped, 1);
    photos.push_back(asDecoded(flipped));
    struct Answer {
        std::size_t faces = 0, people = 0;
        bool subject = false;
        bool operator==(const Answer&) const = default;
    };
    auto answer = [&](const RawImage& raw) {
        PersonSegmentation detector(kPersonModel);
        const auto p = peopleOf(raw, detector);
        return Answer{p.faces.size(), p.layout ? p.layout->people.size() : 0, p.subject.has_value()};
    };
    std::vector<Answer> alone;
    for (const auto& raw : photos) alone.push_back(answer(raw));
    constexpr int kWorkers = 4;
    std::vector<std::vector<Answer>> together(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (std::size_t i = 0; i < photos.size(); ++i) together[w].push_back(answer(photos[(i + w) % photos.size()]));
        });
    for (auto& t : workers) t.join();
    for (int w = 0; w < kWorkers; ++w)
        for (std::size_t i = 0; i < photos.size(); ++i) EXPECT_EQ(together[w][i], alone[(i + w) % photos.size()]) << w << ", " << i;
    EXPECT_EQ(alone[0].faces, 1u);
    EXPECT_EQ(alone[1].faces, 0u);
}

}  // namespace
}  // namespace orvane
