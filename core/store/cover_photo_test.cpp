// The project cover: which photo is chosen, how it is cut, and that it is made only once.
#include "core/store/cover_photo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/vision/landmark_models.h"
#include "testing/photo_dng.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A square box of side height centred on (cx, cy), in the image fractions that scoreFaces and crop
// use, with the given quality.
FaceCapture face(double cx, double cy, double height, std::optional<double> quality) {
    return {NormRect{cx - height / 2, cy - height / 2, cx + height / 2, cy + height / 2}, quality};
}

// Photos as plain image files, each one flat colour whose blue value (20 x its number) names it, so a fake detector can
// answer per photo; it counts its calls.
struct CoverFixture {
    testing::TempDir dir;
    // The folder is made here because ensure writes only into an existing project folder.
    Project project = [] {
        (void)testing::freshDataDir();
        Project p;
        p.id = Uuid::random();
        fs::create_directories(p.dir());
        return p;
    }();
    std::map<int, std::vector<FaceCapture>> faces;  // by photo number
    // Photo numbers in the order the detector was asked, used to check which photos best()
    // examined.
    std::vector<int> asked;

    void add(int number, cv::Size size, std::vector<FaceCapture> found = {}) {
        const fs::path file = dir / ("photo" + std::to_string(number) + ".png");
        // OpenCV colours are blue, green, red, so channel 0 holds number * 20: photo 4 is blue 80
        // and photo 9 is blue 180.
        cv::imwrite(file.string(), cv::Mat(size, CV_8UC3, cv::Scalar(number * 20, 100, 100)));
        project.photos.emplace_back(file.string());
        faces[number] = std::move(found);
    }
    FaceQualityDetector detector() {
        return [this](const cv::Mat& image) -> std::optional<std::vector<FaceCapture>> {
            // Adding 10 before dividing rounds to the nearest multiple of 20, so a blue of 78
            // after decoding still reads as photo 4.
            const int number = (image.at<cv::Vec3b>(0, 0)[0] + 10) / 20;
            asked.push_back(number);
            if (number == 9) return std::nullopt;  // a failing request
            // A number never added makes at() throw, and best() catches that and skips the photo
            // like any other detector exception.
            return faces.at(number);
        };
    }
};

TEST(CoverPhoto, examinesAtMostSixtyPhotosEvenlySpread) {
    // Trace of k * 150 / 60: k = 1 gives 2, k = 3 gives 7, k = 4 gives 10 and k = 59 gives 147.
    const auto picked = CoverPhoto::candidates(150);
    ASSERT_EQ(picked.size(), 60u);
    EXPECT_EQ(std::vector<std::size_t>(picked.begin(), picked.begin() + 5), (std::vector<std::size_t>{0, 2, 5, 7, 10}));
    EXPECT_EQ(picked.back(), 147u);
    // With 60 photos or fewer, every position is examined.
    EXPECT_EQ(CoverPhoto::candidates(3), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(CoverPhoto::candidates(0).empty());
}

TEST(CoverPhoto, cropsToSixteenByTenAroundTheFaces) {
    struct Case {
        const char* name;
        cv::Size size;
        double x, y;
        cv::Rect expected;  // within the source image
    };
    // Expected rectangles traced through crop. 600 x 400 is narrower than 1.6 : 1, so the height
    // is 375 and top = 160 - 150 = 10; this clamps to 0 at y = 0.05 and to 400 - 375 = 25 at y =
    // 0.98. 640 x 360 is wider, so the width is 576 and left = 320 - 288 = 32; this clamps to 0
    // and to 640 - 576 = 64.
    const std::vector<Case> cases = {
        {"3:2 is cut in height, the face 40 % down", {600, 400}, 0.5, 0.4, {0, 10, 600, 375}},
        {"faces near the top: from the top edge", {600, 400}, 0.5, 0.05, {0, 0, 600, 375}},
        {"faces near the bottom: to the bottom edge", {600, 400}, 0.5, 0.98, {0, 25, 600, 375}},
        {"16:9 is cut in width around the face", {640, 360}, 0.5, 0.5, {32, 0, 576, 360}},
        {"faces at the left edge", {640, 360}, 0.02, 0.5, {0, 0, 576, 360}},
        {"faces at the right edge", {640, 360}, 0.99, 0.5, {64, 0, 576, 360}},
    };
    for (const auto& c : cases) {
        // Every pixel tells its own position, so the cut can be located.
        cv::Mat image(c.size, CV_8UC3);
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x) image.at<cv::Vec3b>(y, x) = {uchar(x % 256), uchar(x / 256), uchar(y % 256)};
        const auto cut = CoverPhoto::crop(image, c.x, c.y);
        ASSERT_TRUE(cut) << c.name;
        EXPECT_EQ(cut->size(), c.expected.size()) << c.name;
        // A maximum absolute difference of 0 means every channel of every pixel equals the
        // expected region of the source.
        EXPECT_EQ(cv::norm(*cut, image(c.expected), cv::NORM_INF), 0) << c.name;
    }
}

TEST(CoverPhoto, theBestFacesWinAndTheCoverIsMadeOnce) {
    CoverFixture f;
    f.add(1, {640, 400}, {face(0.5, 0.5, 0.2, 0.9)});                                // one face: 0.4 + 0.45 + 0.9
    f.add(2, {400, 640}, {face(0.4, 0.5, 0.3, 0.9), face(0.6, 0.5, 0.3, 0.9)});     // portrait: never looked at
    f.add(3, {640, 400}, {face(0.4, 0.5, 0.3, 0.99), face(0.6, 0.5, 0.3, 0.2)});    // one poor face rules it out
    f.add(4, {640, 400}, {face(0.4, 0.5, 0.22, 0.6), face(0.55, 0.5, 0.22, 0.6)});  // a close pair: 0.3 + 0.5 + 1 + 0.6
    f.add(5, {640, 400}, {face(0.4, 0.5, 0.22, 0.6), face(0.55, 0.5, 0.22, 0.6)});  // as good, but later
    f.add(6, {640, 400}, {});                                                        // no face
    f.add(9, {640, 400});                                                            // the request fails

    const auto cover = CoverPhoto::ensure(f.project, f.detector());
    ASSERT_TRUE(cover);
    EXPECT_EQ(*cover, CoverPhoto::url(f.project));
    // Photo 2 is absent because portrait images never reach the detector, while photo 9 is asked
    // and fails.
    EXPECT_EQ(f.asked, (std::vector<int>{1, 3, 4, 5, 6, 9}));
    const cv::Mat written = cv::imread(cover->string());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.size(), cv::Size(640, 400));  // 1.6 : 1 already
    // Photo 4 (2.4) beats photo 1 (about 1.75), and photo 5 ties with it but cannot replace it.
    // The tolerance allows for JPEG loss.
    EXPECT_NEAR(written.at<cv::Vec3b>(0, 0)[0], 80, 4) << "photo 4 was chosen";

    f.asked.clear();
    EXPECT_EQ(CoverPhoto::ensure(f.project, f.detector()), cover);
    EXPECT_TRUE(f.asked.empty()) << "an existing cover is only reported";
    // The marker is written only when no cover could be made.
    EXPECT_FALSE(fs::exists(f.project.dir() / CoverPhoto::kNoCoverFile));
}

TEST(CoverPhoto, withoutAQualifyingPhotoAMarkerStopsTheSearch) {
    CoverFixture f;
    EXPECT_FALSE(CoverPhoto::ensure(f.project, f.detector()));
    EXPECT_FALSE(fs::exists(f.project.dir() / CoverPhoto::kNoCoverFile)) << "no photos: tried again later";

    f.add(1, {400, 640}, {face(0.5, 0.5, 0.3, 0.9)});
    f.add(2, {500, 500}, {face(0.5, 0.5, 0.3, 0.9)});  // square is not landscape
    // Both photos are skipped before detection, so nothing qualifies and the marker is written.
    EXPECT_FALSE(CoverPhoto::ensure(f.project, f.detector()));
    const fs::path marker = f.project.dir() / CoverPhoto::kNoCoverFile;
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(CoverPhoto::url(f.project)));

    f.add(3, {640, 400}, {face(0.5, 0.5, 0.3, 0.9)});
    EXPECT_FALSE(CoverPhoto::ensure(f.project, f.detector())) << "the marker stands while it exists";
    fs::remove(marker);
    EXPECT_TRUE(CoverPhoto::ensure(f.project, f.detector())) << "without it the search runs again";
}

TEST(CoverPhoto, aFailedWriteLeavesNoCover) {
    CoverFixture f;
    f.add(1, {640, 400}, {face(0.5, 0.5, 0.3, 0.9)});
    // The project's folder is a file: neither the cover nor the marker can be written.
    fs::remove(f.project.dir());
    std::ofstream(f.project.dir()) << "in the way";
    // The cover write fails, and the marker's stream cannot open either, so the call reports
    // nothing.
    EXPECT_FALSE(CoverPhoto::ensure(f.project, f.detector()));
    fs::remove(f.project.dir());
    fs::create_directories(f.project.dir());
    EXPECT_TRUE(CoverPhoto::ensure(f.project, f.detector())) << "nothing recorded the failure";
}

TEST(CoverPhoto, aProjectWhoseFolderIsGoneGetsNoCoverAndNoFolder) {
    // Deleted while its cover was searched for: found or not, nothing brings its folder back.
    for (bool qualifies : {true, false}) {
        SCOPED_TRACE(qualifies ? "a cover is found" : "no photo qualifies");
        CoverFixture f;
        // Quality 0.1 fails the 0.25 minimum, so one pass reaches the marker and the other reaches
        // the cover write.
        f.add(1, {640, 400}, {face(0.5, 0.5, 0.3, qualifies ? 0.9 : 0.1)});
        fs::remove(f.project.dir());
        EXPECT_FALSE(CoverPhoto::ensure(f.project, f.detector()));
        // Checks that neither the cover write nor the marker stream recreates the deleted folder.
        EXPECT_FALSE(fs::exists(f.project.dir()));
    }
}

TEST(CoverPhoto, aGeneratedProjectGetsACoverFromItsFaces) {
    const auto astronaut = testing::astronautPhoto();
    if (!astronaut) GTEST_SKIP() << "astronaut.png (python3-imageio) is not installed";
    if (auto reason = LandmarkModels::unavailableReason()) GTEST_SKIP() << *reason;
    testing::TempDir dir;
    (void)testing::freshDataDir();
    // The square portrait set in a wider frame, a scene without people beside it.
    cv::Mat wide;
    // Padding 128 columns on each side turns the square portrait into a landscape image, since
    // best() skips images whose rows reach their columns.
    cv::copyMakeBorder(*astronaut, wide, 0, 0, 128, 128, cv::BORDER_REPLICATE);
    testing::writeDng(dir / "scene.dng", testing::photoDng(testing::sceneWithoutPeople(750, 500), 1500, 1000));
    testing::writeDng(dir / "astronaut.dng", testing::photoDng(wide, 1536, 1024));
    Project p;
    p.id = Uuid::random();
    p.photos = {PhotoItem((dir / "scene.dng").string()), PhotoItem((dir / "astronaut.dng").string())};
    fs::create_directories(p.dir());
    // The default detector is used, so this runs the real face models that the skip above checks
    // for.
    const auto cover = CoverPhoto::ensure(p);
    ASSERT_TRUE(cover);
    const cv::Mat image = cv::imread(cover->string());
    ASSERT_FALSE(image.empty());
    // Whole-pixel rounding in crop leaves the ratio near 1.6 but not exactly at it.
    EXPECT_NEAR(double(image.cols) / image.rows, 1.6, 0.01);
}

}  // namespace
}  // namespace orvane
