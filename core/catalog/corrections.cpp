/*
 * Decides whether a user's change to a photo counts as a correction, summarises a batch of such
 * corrections, and phrases the summary for the user. changed applies fixed thresholds; summarize
 * counts the changed photos and averages their absolute exposure and temperature deltas; save
 * writes the photos and the summary as JSON under the project's folder and turns any
 * std::exception into false.
 */
#include "core/catalog/corrections.h"

#include <cmath>

#include "core/base/numbers.h"
#include "core/base/ui_text.h"
#include "core/store/store.h"

namespace orvane {

bool PhotoCorrection::changed() const {
    // For example, an exposure delta of -0.04 EV and a temperature delta of 30 K, with no extras,
    // do not count as a change.
    if (std::fabs(exposureDelta()) >= 0.05 || std::fabs(temperatureDelta()) >= 50) return true;
    if (extras)
        for (const auto& [key, delta] : *extras)
            if (std::fabs(delta) >= 3) return true;
    return false;
}

std::string CorrectionSummary::text() const {
    if (photos == 0) return "";
    // Every photo was seen, but none was changed.
    if (changed == 0)
        return fillText(ORVANE_TEXT("Nu ai corectat nicio fotografie: AI-ul a nimerit toate cele %1."),
                        {std::to_string(photos)});
    return fillText(ORVANE_TEXT("Ai corectat %1 din %2 fotografii (în medie %3 EV și %4 K)."),
                    {std::to_string(changed), std::to_string(photos), Numbers::fixed(meanExposure, 2),
                     std::to_string(std::llround(meanTemperature))});
}

namespace Corrections {

CorrectionSummary summarize(const std::vector<PhotoCorrection>& photos) {
    CorrectionSummary s;
    s.photos = static_cast<std::int64_t>(photos.size());
    double sumE = 0, sumT = 0;
    for (const auto& p : photos) {
        if (!p.changed()) continue;
        ++s.changed;
        // Absolute values, so a +0.3 and a -0.3 average to 0.3 rather than cancel out.
        sumE += std::fabs(p.exposureDelta());
        sumT += std::fabs(p.temperatureDelta());
    }
    // When no photo changed, the means keep their defaults instead of dividing by zero.
    if (s.changed > 0) {
        s.meanExposure = sumE / static_cast<double>(s.changed);
        s.meanTemperature = sumT / static_cast<double>(s.changed);
    }
    return s;
}

namespace {
struct CorrectionsFile {
    std::vector<PhotoCorrection> photos;
    CorrectionSummary summary;
    template <class S, class V>
    static void describe(S& s, V& v) {
        v.req("photos", s.photos);
        v.req("summary", s.summary);
    }
};
}  // namespace

bool save(const std::vector<PhotoCorrection>& photos, const CorrectionSummary& summary, const Project& project) {
    try {
        // Stored as corrections.json in the project's own folder, named by its id.
        Store::save(CorrectionsFile{photos, summary}, Store::projects() / project.id.text() / "corrections.json");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Corrections
}  // namespace orvane
