/*
 * Turns a profile's evaluation errors into whole-percent gains over a baseline, and turns those
 * gains into the captions and tooltips that the evaluation card shows. scoreEvaluation is the
 * core: it compares each error with its baseline, clamps the result to 0–99 through gainPercent,
 * and averages everything into one overall score and a ring fraction. The text helpers only format
 * numbers that scoreEvaluation or the evaluation already holds. buildFraction maps the builder's
 * phase onto a single 0–1 progress value for the build ring.
 */
#include "app/profiles/profile_evaluation.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/kit/localization.h"
#include "core/base/numbers.h"

namespace orvane::profiles {

namespace {
int meanOf(const std::vector<int>& values) {
    // An empty list averages to 0 rather than dividing by zero.
    if (values.empty()) return 0;
    // Integer division truncates, so {40, 21} averages to 30, not 30.5.
    return std::accumulate(values.begin(), values.end(), 0) / int(values.size());
}
QString number(long long value) { return QString::number(value); }
}  // namespace

int gainPercent(double gain) {
    // Positive infinity counts as the best gain (99). Negative infinity and NaN both count as 0,
    // because NaN > 0 is false.
    if (!std::isfinite(gain)) return gain > 0 ? 99 : 0;
    // A gain of 0.456 rounds to 46. Negative gains, where the profile does worse than the
    // baseline, floor at 0, and the cap is 99, never 100.
    return int(std::clamp(std::round(gain * 100.0), 0.0, 99.0));
}

EvaluationScore scoreEvaluation(const Evaluation& e, const std::vector<std::string>& predictedExtras) {
    EvaluationScore s;
    // With two rows or fewer, the default score is returned untouched, with no form set here.
    if (e.rows.size() <= 2) return s;
    // Without a positive baseline for both exposure and temperature, no ratio can be taken, so the
    // score is marked as not measured.
    if (!e.baselineExposureMAE || !e.baselineTemperatureMAE || *e.baselineExposureMAE <= 0 ||
        *e.baselineTemperatureMAE <= 0) {
        s.form = EvaluationScore::Form::notMeasured;
        return s;
    }
    s.form = EvaluationScore::Form::scored;
    // With an MAE of 0.3 against a baseline of 0.5, the gain is 1 − 0.6 = 0.4, which becomes 40.
    s.exposureGain = gainPercent(1.0 - e.exposureMAE / *e.baselineExposureMAE);
    s.colourGain = gainPercent(1.0 - e.temperatureMAE / *e.baselineTemperatureMAE);
    for (const std::string& key : predictedExtras) {
        // Keys for which the evaluation has no gain are skipped, so keyGains can be shorter than
        // predictedExtras.
        if (const auto g = e.gain(key)) s.keyGains.push_back(gainPercent(*g));
    }
    std::vector<int> all{s.exposureGain, s.colourGain};
    all.insert(all.end(), s.keyGains.begin(), s.keyGains.end());
    s.overall = meanOf(all);
    // Three or more entries means at least one key gain exists, so tones stays empty when no extra
    // key was scored.
    if (all.size() >= 3) s.tones = meanOf(s.keyGains);
    // Scores of 3 or less still draw a 3% sliver of ring. For example, exposure 40, colour 20 and
    // a single key at 30 give overall 30, tones 30 and a fraction of 0.30.
    s.ringFraction = s.overall <= 3 ? 0.03 : s.overall / 100.0;
    return s;
}

bool showsEvaluation(const Profile& profile) { return profile.evaluation.has_value() && !profile.isInstant(); }

QString scoreCaption(int overall) {
    // Scores below 25 get the first caption, and 25 or more the second.
    return overall < 25 ? kit::localized("Mai adaugă evenimente pentru rezultate mai bune")
                        : kit::localized("mai aproape de editarea ta decât un preset fix");
}

QString figureLabel(int value) {
    // Values under 10 show a fixed phrase instead of a percentage.
    if (value < 10) return kit::localized("ca fără AI");
    return kit::localized("%1% mai bun").arg(number(value));
}

QString brightnessTip(int gain, double exposureMAE) {
    return kit::localized(
               "Luminozitate: expunerea interpretată e cu %1% mai aproape de editarea ta decât fără AI "
               "(aceeași valoare pe toate fotografiile). Eroare medie: %2 trepte de lumină.")
        .arg(number(gain), QString::fromStdString(Numbers::fixed(exposureMAE, 2)));
}

QString colourTip(int gain, double temperatureMAE) {
    // The error is rounded to whole kelvin, and a non-finite error shows as 0 K.
    const long long kelvin = std::isfinite(temperatureMAE) ? std::llround(temperatureMAE) : 0;
    return kit::localized(
               "Culoare: balansul de alb interpretat e cu %1% mai aproape de editarea ta decât fără AI. "
               "Eroare medie: %2 K.")
        .arg(number(gain), number(kelvin));
}

QString tonesTip(int gain, const std::vector<std::string>& keys) {
    QStringList names;
    for (const auto& k : keys) names << QString::fromStdString(k);
    return kit::localized("Tonuri (%1): cu %2% mai aproape de editarea ta decât fără AI.")
        .arg(names.join(QStringLiteral(", ")), number(gain));
}

// Features fill 0–0.8 of the ring, evaluation 0.8–0.95, and training sits at 0.97.
double buildFraction(const ProfileBuilder::Phase& phase) {
    using Kind = ProfileBuilder::Phase::Kind;
    switch (phase.kind) {
        case Kind::features:
            // A features phase with no total counts as complete.
            if (phase.second <= 0) return 1.0;
            // For example, 3 of 10 features gives 0.24.
            return 0.8 * double(phase.first) / double(phase.second);
        case Kind::evaluation: {
            // A total of 0 or 1 is treated as 1, so 2 of 4 gives 0.875 while a lone step never
            // divides by zero.
            const int of = phase.second <= 1 ? 1 : phase.second;
            return 0.8 + 0.15 * double(phase.first) / double(of);
        }
        case Kind::training: return 0.97;
    }
    // Reached only by a kind value outside the three cases.
    return 0;
}

}  // namespace orvane::profiles
