/*
 * Picks a project's cover. candidates() spreads up to 60 photo positions evenly. best() loads each
 * landscape preview, asks the detector for faces, scores them with scoreFaces and keeps the
 * highest, and crop() cuts that image to 1.6 : 1 around the faces' centre. ensure() drives the
 * whole path: an existing cover is returned as it is; otherwise the chosen crop is written as a
 * JPEG through write(). When nothing qualifies or the write fails, an empty marker file is
 * attempted so later calls skip the search.
 */
#include "core/store/cover_photo.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

#include <opencv2/imgcodecs.hpp>

#include "core/base/atomic_file.h"
#include "core/vision/photo_preview.h"

namespace orvane::CoverPhoto {

namespace fs = std::filesystem;

namespace {

// Caps how many photos best() decodes and sends to the detector, however large the project is.
constexpr std::size_t kMaxCandidates = 60;
constexpr int kPreviewSide = 640;
constexpr double kAspect = 1.6;

// The error_code overload keeps a failing filesystem query from throwing, and any error reads as
// absent.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

struct Scored {
    double score = 0;
    double x = 0, y = 0;  // the faces' centre, from the top-left
};

// Nothing when the faces do not qualify.
std::optional<Scored> scoreFaces(const std::vector<FaceCapture>& faces) {
    if (faces.empty()) return std::nullopt;
    const std::size_t n = faces.size();
    double minQuality = 1, sumQuality = 0, sumHeight = 0, sumX = 0, sumY = 0;
    for (const auto& f : faces) {
        const double q = f.quality.value_or(0);
        minQuality = std::min(minQuality, q);
        sumQuality += q;
        sumHeight += f.box.height();
        sumX += 0.5 * (f.box.left + f.box.right);
        sumY += 0.5 * (f.box.top + f.box.bottom);
    }
    // Every face needs a quality above 0.25. A face without a quality counts as 0, so one unrated
    // face rules the photo out.
    if (!(minQuality > 0.25)) return std::nullopt;
    // Two faces weigh most (1.0), one or three faces 0.4, and four or more 0.1.
    const double countWeight = n == 2 ? 1.0 : (n <= 3 ? 0.4 : 0.1);
    // Mean face height relative to 0.22. sizeScore rises linearly to its 0.5 cap at that height; a
    // mean height of 0.11 gives s = 0.5 and sizeScore 0.25.
    const double s = (sumHeight / double(n)) / 0.22;
    const double sizeScore = s < 1 ? 0.5 * s : 0.5;
    double pairBonus = 0;
    if (n == 2) {
        const auto& a = faces[0].box;
        const auto& b = faces[1].box;
        const double d = std::hypot(0.5 * (a.left + a.right - b.left - b.right), 0.5 * (a.top + a.bottom - b.top - b.bottom));
        const double w = (a.width() + b.width()) * 0.5;
        // Two faces whose centres lie closer than 3.5 mean face widths earn 0.3.
        if (d < w * 3.5) pairBonus = 0.3;
    }
    Scored out;
    // A close pair of 0.22-high faces of quality 0.6 scores 0.3 + 0.5 + 1.0 + 0.6 = 2.4. One
    // 0.2-high face of quality 0.9 scores about 0.45 + 0.4 + 0.9 = 1.75.
    out.score = pairBonus + (sizeScore + (countWeight + sumQuality / double(n)));
    out.x = sumX / double(n);
    out.y = sumY / double(n);
    return out;
}

}  // namespace

fs::path url(const Project& project) { return project.dir() / kCoverFile; }

std::vector<std::size_t> candidates(std::size_t n) {
    const std::size_t m = std::min(n, kMaxCandidates);
    std::vector<std::size_t> out;
    // Integer k * n / m spreads m positions from 0 upward: n = 150 gives 0, 2, 5, 7, …, 147. For n
    // of 60 or less this is every position, and n = 0 runs no division.
    for (std::size_t k = 0; k < m; ++k) out.push_back(k * n / m);
    return out;
}

std::optional<cv::Mat> best(const Project& project, const FaceQualityDetector& faces) {
    std::optional<cv::Mat> bestImage;
    Scored bestScore;
    for (std::size_t i : candidates(project.photos.size())) {
        const PhotoItem& photo = project.photos[i];
        fs::path file = photo.path;
        // The smart preview stands in only while the raw file is missing.
        if (photo.previewPath && !present(file)) file = *photo.previewPath;
        auto image = PhotoPreview::base(file, kPreviewSide);
        // Portrait and square images (rows >= cols) are skipped before the detector runs.
        if (!image || image->rows >= image->cols) continue;
        std::optional<std::vector<FaceCapture>> found;
        try {
            // A detector that tests false yields no faces, and one that throws skips just this
            // photo.
            found = faces ? faces(*image) : std::nullopt;
        } catch (const std::exception&) {
            continue;
        }
        if (!found) continue;
        const auto scored = scoreFaces(*found);
        if (!scored || !(scored->score > 0)) continue;
        // Only a strictly higher score replaces the best, so among equal scores the earliest
        // examined photo wins.
        if (!bestImage || scored->score > bestScore.score) {
            bestImage = std::move(*image);
            bestScore = *scored;
        }
    }
    if (!bestImage) return std::nullopt;
    // The centre stays in the fractions that scoreFaces averaged, and crop scales it by the image
    // size.
    return crop(*bestImage, bestScore.x, bestScore.y);
}

std::optional<cv::Mat> crop(const cv::Mat& image, double x, double y) {
    const double W = image.cols, H = image.rows;
    if (W < 1 || H < 1) return std::nullopt;
    double left = 0, top = 0, width = W, height = H;
    // Images at least 1.6 : 1 keep their full height and are narrowed with the faces centred.
    // Narrower ones keep their full width and are shortened with the faces 40 % down: 600 x 400 at
    // y = 0.4 gives height 375 and top 160 - 150 = 10.
    if (W / H >= kAspect) {
        width = kAspect * H;
        // Clamping to [0, W - width] keeps the frame inside the image, sliding it against the edge
        // the faces are near.
        left = std::min(std::max(x * W - 0.5 * width, 0.0), W - width);
    } else {
        height = W / kAspect;
        top = std::min(std::max(y * H - 0.4 * height, 0.0), H - height);
    }
    // Outwards to whole pixels, kept inside the image.
    const int x0 = std::max(0, int(std::floor(left))), y0 = std::max(0, int(std::floor(top)));
    const int x1 = std::min(image.cols, int(std::ceil(left + width))), y1 = std::min(image.rows, int(std::ceil(top + height)));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    // clone copies the region, so the result does not share pixels with the caller's image.
    return image(cv::Rect(x0, y0, x1 - x0, y1 - y0)).clone();
}

bool write(const cv::Mat& image, const fs::path& to) {
    std::vector<uchar> bytes;
    try {
        // An empty image or a failed encode reports false without touching the destination.
        if (image.empty() || !cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, 85})) return false;
        // Atomic: an interrupted write never leaves a broken cover that would be shown forever.
        writeFileAtomically(to, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::optional<fs::path> ensure(const Project& project, const FaceQualityDetector& faces) {
    const fs::path cover = url(project);
    // An existing cover is returned without decoding or detecting anything.
    if (present(cover)) return cover;
    // No photos leaves no marker, so a project that gets photos later is searched again.
    if (project.photos.empty()) return std::nullopt;
    const fs::path marker = project.dir() / kNoCoverFile;
    if (present(marker)) return std::nullopt;
    // A failed write falls through to the marker, just like a search that found nothing.
    if (auto image = best(project, faces); image && write(*image, cover)) return cover;
    // Failing to leave the marker only means the search runs again next time. Neither file makes the
    // project's folder: a project deleted while its cover was searched for stays deleted.
    std::ofstream(marker, std::ios::binary | std::ios::trunc);
    return std::nullopt;
}

}  // namespace orvane::CoverPhoto
