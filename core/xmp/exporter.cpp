/*
 * Turns a project's finished photos into develop settings and delivers them either as XMP sidecars
 * or as edits applied to a catalog. finalValues builds each photo's values from its predicted
 * exposure and temperature, project-wide adjustments, fixed values, profile tuning and per-face
 * deltas; it reads the camera's as-shot tint from the file when the project has none. Both write
 * paths skip photos that `exported` rejects, and wrap each photo's work in forPhoto so that a
 * failure surfaces as an ExportError naming that file. conflicts uses the same folder rule as
 * write to list the sidecars write would overwrite.
 */
#include "core/xmp/exporter.h"

#include <algorithm>
#include <limits>

#include "core/base/error_text.h"
#include "core/base/ui_text.h"
#include "core/masks/teeth_mask.h"
#include "core/photo/as_shot_wb.h"
#include "core/xmp/xmp_writer.h"

namespace orvane {

namespace fs = std::filesystem;

// The error raised when the project holds no tint and none could be read from the file; it carries
// no cause.
ExportError ExportError::noTint(const std::string& file) {
    return ExportError(
        Kind::noTint, file, nullptr,
        fillText(ORVANE_TEXT("Nu pot calcula Tint-ul din cameră pentru %1; exportul s-a oprit."), {file}));
}

ExportError ExportError::failed(const std::string& file, std::exception_ptr cause) {
    // A system error reads as its cause; its own text goes to the log.
    const std::string text = errorText(cause);
    // errorText reads the cause before it is moved into the error, so the message and the stored
    // exception describe the same failure.
    return ExportError(Kind::failed, file, std::move(cause),
                       fillText(ORVANE_TEXT("Exportul s-a oprit la %1: %2"), {file, text}));
}

// Returns a copy carrying the counts reached so far and leaves this error unchanged. write uses it
// so the caller learns how far the export got before it stopped.
ExportError ExportError::counting(const Exporter::SidecarCounts& before) const {
    ExportError copy = *this;
    copy.before_ = before;
    return copy;
}

namespace Exporter {
namespace {

// A folder path in one spelling: "." and ".." resolved lexically, no trailing separator.
fs::path standardised(const fs::path& folder) {
    fs::path p = folder.lexically_normal();
    // "/a/b/" normalises to a path whose filename is empty; dropping it makes "/a/b/" equal
    // "/a/b". A root such as "/" is kept as it is.
    if (!p.empty() && p.filename().empty() && p != p.root_path()) p = p.parent_path();
    return p;
}

// Only done photos with a prediction are exported; a project file that holds a done photo without one
// has been edited by hand, and no value for it could be right.
bool exported(const PhotoItem& photo) {
    return photo.status == PhotoItem::Status::done && photo.exposure && photo.temperature;
}

std::string fileName(const PhotoItem& photo) { return fs::path(photo.path).filename().string(); }

// Runs one photo's step; any failure but our own becomes ExportError::failed naming the photo.
template <class Step>
auto forPhoto(const PhotoItem& photo, Step&& step) -> decltype(step()) {
    // An ExportError is rethrown untouched, so noTint keeps its kind and is never wrapped a second
    // time as failed.
    try {
        return step();
    } catch (const ExportError&) {
        throw;
    } catch (...) {
        throw ExportError::failed(fileName(photo), std::current_exception());
    }
}

}  // namespace

// Exporting into the project folder itself puts each sidecar next to its photo. Otherwise the
// photo's sub-folder below the project folder is recreated under the destination. Example: with
// project "/p" and destination "/out", a photo in "/p/day1" gives "/out/day1". A photo in "/p"
// itself (relative path ".") or outside it, such as "/q" (relative path "../q"), goes straight
// into "/out".
fs::path sidecarFolder(const Project& project, const PhotoItem& photo, const fs::path& destination) {
    const fs::path photoFolder = standardised(fs::path(photo.path).parent_path());
    const fs::path projectFolder = standardised(project.folder);
    const fs::path target = standardised(destination);
    if (target == projectFolder) return photoFolder;
    // By components, so that "/a/bc" never counts as lying in "/a/b".
    const fs::path rest = photoFolder.lexically_relative(projectFolder);
    if (rest.empty() || rest == "." || *rest.begin() == "..") return target;
    return target / rest;
}

// Uses the same exported filter and sidecarFolder as write. An error from exists is reported as
// false, so such a sidecar is not listed.
std::vector<fs::path> conflicts(const Project& project, const fs::path& destination) {
    std::vector<fs::path> out;
    for (const auto& photo : project.photos) {
        if (!exported(photo)) continue;
        const fs::path sidecar = XMPWriter::xmpURL(photo.path, sidecarFolder(project, photo, destination));
        std::error_code ec;
        if (fs::exists(sidecar, ec)) out.push_back(sidecar);
    }
    return out;
}

// inCatalog only reaches cropAttributes; write passes false and writeToCatalog passes true.
FinalValues finalValues(const Project& project, const PhotoItem& photo, const DevelopPreset& preset,
                        const std::map<std::string, double>& faceDeltas, bool inCatalog) {
    FinalValues v;
    v.file = sourceURL(photo);

    double tintBase = 0;
    // A tint stored in the project is preferred, so the raw file is read only when it is missing.
    // If that read yields nothing, the whole export stops with noTint.
    if (photo.asShotTint) {
        tintBase = *photo.asShotTint;
    } else {
        const auto wb = readAsShot(v.file);
        if (!wb) throw ExportError::noTint(fileName(photo));
        tintBase = wb->tint;
    }

    const auto tuning = project.profileTuning.value_or(ProfileTuning{});
    const auto basic = project.adjustments();
    const auto delta = faceDeltas.find(photo.path);
    // A fixed exposure replaces the whole sum, but a face delta is still added after it. Example:
    // prediction 0.4, global 0.2 and tuning -0.1 give 0.5; a delta of 0.3 makes it 0.8.
    v.exposure = project.fixedExposure ? *project.fixedExposure
                                       : *photo.exposure + project.globalExposure.value_or(0) + tuning.exposure;
    if (delta != faceDeltas.end()) v.exposure += delta->second;
    // Temperature follows the same rule without a face delta.
    v.temperature = project.fixedTemperature ? *project.fixedTemperature
                                             : *photo.temperature + basic.temperature + tuning.basic.temperature;
    // Example: an as-shot tint of 140 with +20 from the adjustments becomes 150.
    v.tint = std::clamp(tintBase + basic.tint + tuning.basic.tint, -150.0, 150.0);

    v.overrides = project.overrides(photo);
    v.extra = cropAttributes(photo, project, v.file, preset, inCatalog);
    v.masks = teethSpec(project, photo);
    if (project.untouchedKeys) v.skipping.insert(project.untouchedKeys->begin(), project.untouchedKeys->end());
    return v;
}

// Writes one merged sidecar per exported photo, creating folders as needed, and counts how each
// was handled; the first failure ends the run.
SidecarCounts write(const Project& project, const DevelopPreset& preset, const fs::path& destination) {
    SidecarCounts counts;
    const auto deltas = project.faceDeltas();
    for (const auto& photo : project.photos) {
        if (!exported(photo)) continue;
        XMPWriter::Outcome outcome;
        try {
            // outcome is only assigned when the step succeeds, so a failing photo never reaches
            // the switch below.
            outcome = forPhoto(photo, [&] {
                const auto v = finalValues(project, photo, preset, deltas, false);
                const fs::path folder = sidecarFolder(project, photo, destination);
                fs::create_directories(folder);
                // Named after the raw path even when only its smart preview is left, so the sidecar is the
                // one `conflicts` announced and the one Lightroom looks for once the raw file is back.
                return XMPWriter::writeMerged(preset, photo.path, folder, v.exposure, v.temperature, v.tint,
                                              v.overrides, v.extra, v.masks ? &*v.masks : nullptr, v.skipping);
            });
        } catch (const ExportError& e) {
            // The counts thrown with the error cover only the photos before the failing one.
            throw e.counting(counts);
        }
        switch (outcome.kind) {
        case XMPWriter::Outcome::Kind::written:
            ++counts.written;
            break;
        case XMPWriter::Outcome::Kind::merged:
            ++counts.merged;
            // A merge that reports a url also counts as a backup.
            if (outcome.url) ++counts.backups;
            break;
        case XMPWriter::Outcome::Kind::replacedWithBackup:
            break;  // writeMerged never replaces a sidecar
        }
    }
    return counts;
}

// Builds one catalog edit per exported photo, then hands them all to CatalogWriter::apply together
// with the current time and the set of flagged paths.
CatalogWriter::Outcome writeToCatalog(const Project& project, const DevelopPreset& preset, const fs::path& catalog,
                                      bool ignoreStaleLock, const CatalogWriter::Progress& progress) {
    std::set<std::string> flagged;
    // Passing the largest size_t places no limit on the count, so every photo bigCorrectionPhotos
    // returns for 1.0 is flagged.
    for (const auto& photo : project.bigCorrectionPhotos(std::numeric_limits<std::size_t>::max(), 1.0))
        flagged.insert(photo.path);

    CatalogWriter::Curves curves;
    for (const auto& [name, points] : preset.toneCurves()) {
        auto& curve = curves[name];
        // Curve points are truncated to int, so 127.9 becomes 127. The same converted curves are
        // copied into every edit.
        for (const auto& [in, out] : points) curve.emplace_back(static_cast<int>(in), static_cast<int>(out));
    }

    const auto deltas = project.faceDeltas();
    std::size_t total = 0;
    // Counted first so the vector is reserved once and the progress fraction has a denominator;
    // each bool adds 0 or 1.
    for (const auto& photo : project.photos) total += exported(photo);
    std::vector<CatalogWriter::Edit> edits;
    edits.reserve(total);
    for (const auto& photo : project.photos) {
        if (!exported(photo)) continue;
        const std::size_t i = edits.size();
        // Reports progress every 25 photos, from 0.05 up to just under 0.35. Example: the edit at
        // index 50 of 100 reports 0.05 + 0.3 × 0.5 = 0.2.
        if (i % 25 == 0 && progress)
            progress(ORVANE_TEXT("Se pregătesc setările fotografiilor…"),
                     0.05 + 0.3 * static_cast<double>(i) / static_cast<double>(total));
        edits.push_back(forPhoto(photo, [&] {
            auto v = finalValues(project, photo, preset, deltas, true);
            CatalogWriter::Edit edit;
            edit.path = photo.path;
            edit.attributes =
                preset.resolvedAttributes(v.exposure, v.temperature, v.tint, v.overrides, v.extra, v.skipping);
            edit.curves = curves;
            // The mask spec is moved because v is not used again.
            edit.masks = std::move(v.masks);
            return edit;
        }));
    }
    return CatalogWriter::apply(edits, catalog, std::chrono::system_clock::now(), ignoreStaleLock, flagged, progress);
}

}  // namespace Exporter
}  // namespace orvane
