/*
 * Reads, writes and describes the editing options kept in Defaults. The typed readers turn missing
 * or non-finite stored values into fallbacks. classify maps the five level flags to a level.
 * resetOptionsUnlessRemembered, applyOptionLevel and storeOptions write flags and amounts back.
 * applyOptionSettings hands every read value to an OptionsTarget. The teeth and face-level amounts
 * read as zero unless both showBeta and their own flag are set, and smart reframe is gated by
 * showBeta in the same way.
 */
#include "app/options/option_settings.h"

#include <algorithm>
#include <cmath>

#include "app/kit/localization.h"

namespace orvane::options {

// The list is built once, on the first call, and returned by reference, so callers may keep the
// reference.
const std::vector<std::string>& allOptionKeys() {
    static const std::vector<std::string> all = {
        keys::straighten,  keys::profile,       keys::noise,       keys::skin,          keys::subject,
        keys::teeth,       keys::teethAmount,   keys::faceLevel,   keys::faceLevelAmount, keys::smart,
        keys::skinTexture, keys::skinClarity,   keys::skinSharpness, keys::cropMode,    keys::cropRatio,
        keys::cropW,       keys::cropH,         keys::showBeta,    keys::rememberOptions};
    return all;
}

std::string_view toText(Level level) {
    switch (level) {
        case Level::none: return "none";
        case Level::recommended: return "recommended";
        case Level::complete: return "complete";
        case Level::custom: return "custom";
    }
    return "custom";
}

// Only the exact text produced by toText matches, so any other spelling or case gives nullopt.
std::optional<Level> levelFromText(std::string_view text) {
    for (Level l : {Level::none, Level::recommended, Level::complete, Level::custom})
        if (toText(l) == text) return l;
    return std::nullopt;
}

// Profile and noise together form the base, and straighten, skin and subject are the extras.
// Example: profile and noise on with only skin among the extras: others is true but not all three
// are on, so the result is custom. Only noise on: the second check gives custom.
Level classify(const LevelOptions& o) {
    const bool others = o.straighten || o.skin || o.subject;
    if (!o.profile && !o.noise && !others) return Level::none;
    if (!o.profile || !o.noise) return Level::custom;
    if (!others) return Level::recommended;
    if (o.straighten && o.skin && o.subject) return Level::complete;
    return Level::custom;
}

// A missing value reads as false.
bool boolOption(const Defaults& d, const std::string& key) { return d.boolValue(key).value_or(false); }

namespace {

// A stored number usable as a double: finite, else absent.
std::optional<double> finiteNumber(const Defaults& d, const std::string& key) {
    const auto v = d.numberValue(key);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Example: 1e20 is clamped to 9e18 before rounding, and 2.5 rounds to 3 because std::round rounds
// halves away from zero.
std::int64_t roundClamped(double v) {
    // Inside the range of a 64-bit integer, so the conversion is defined.
    constexpr double limit = 9.0e18;
    return static_cast<std::int64_t>(std::round(std::clamp(v, -limit, limit)));
}

// Zero means off. When both flags are on, the amount is kept within 1 to 100. Example: a stored
// 250 gives 100, and a stored 0 gives 1. A missing amount uses the base, rounded.
std::int64_t gatedAmount(const Defaults& d, const char* onKey, const char* amountKey, double base) {
    if (!boolOption(d, keys::showBeta) || !boolOption(d, onKey)) return 0;
    return std::clamp<std::int64_t>(intOption(d, amountKey, base), 1, 100);
}

}  // namespace

// A missing or non-finite number uses the fallback, which is rounded and clamped the same way as a
// stored number.
std::int64_t intOption(const Defaults& d, const std::string& key, double fallback) {
    return roundClamped(finiteNumber(d, key).value_or(fallback));
}

bool straightenOption(const Defaults& d) { return boolOption(d, keys::straighten); }
bool profileCorrectionOption(const Defaults& d) { return boolOption(d, keys::profile); }
bool noiseReductionOption(const Defaults& d) { return boolOption(d, keys::noise); }

CropSettings cropOption(const Defaults& d) {
    CropSettings c;
    // A missing mode, or text that fromText rejects, gives none. The ratio and the custom size
    // fall back to their defaults one by one, so one bad field leaves the others as stored.
    if (const auto mode = d.textValue(keys::cropMode); !mode || !fromText(*mode, c.mode)) c.mode = CropSettings::Mode::none;
    c.ratio = d.textValue(keys::cropRatio).value_or(cropRatioDefault);
    c.customW = finiteNumber(d, keys::cropW).value_or(cropWDefault);
    c.customH = finiteNumber(d, keys::cropH).value_or(cropHDefault);
    return c;
}

std::int64_t teethAmountOption(const Defaults& d) {
    return gatedAmount(d, keys::teeth, keys::teethAmount, teethAmountBase);
}
std::int64_t faceLevelAmountOption(const Defaults& d) {
    return gatedAmount(d, keys::faceLevel, keys::faceLevelAmount, faceLevelAmountBase);
}
// Skin and subject mask have no stored amount: they read as 100 when on and 0 when off.
std::int64_t skinAmountOption(const Defaults& d) { return boolOption(d, keys::skin) ? 100 : 0; }
std::int64_t subjectMaskAmountOption(const Defaults& d) { return boolOption(d, keys::subject) ? 100 : 0; }
bool smartReframeOption(const Defaults& d) { return boolOption(d, keys::showBeta) && boolOption(d, keys::smart); }

SkinParams skinParamsOption(const Defaults& d) {
    return SkinParams{intOption(d, keys::skinTexture, skinParamBase), intOption(d, keys::skinClarity, skinParamBase),
                      intOption(d, keys::skinSharpness, skinParamBase)};
}

LevelOptions levelOptions(const Defaults& d) {
    return LevelOptions{boolOption(d, keys::profile), boolOption(d, keys::noise), boolOption(d, keys::straighten),
                        boolOption(d, keys::skin), boolOption(d, keys::subject)};
}

Level currentOptionLevel(const Defaults& d) { return classify(levelOptions(d)); }

// All phrases but the last are joined with commas, then the localized pattern adds the last one.
// Example: ["a","b","c"] gives list "a, b" and, in the source text, "a, b și c". A single phrase
// is returned as it is.
std::string joinPhrases(const std::vector<std::string>& phrases) {
    if (phrases.empty()) return {};
    std::string list;
    for (std::size_t i = 0; i + 1 < phrases.size(); ++i) list += (i ? ", " : "") + phrases[i];
    if (phrases.size() == 1) return phrases.front();
    return kit::localized("%1 și %2")
        .arg(QString::fromStdString(list), QString::fromStdString(phrases.back()))
        .toStdString();
}

std::string optionsSummary(const Defaults& d) {
    // QT_TRID_NOOP only marks the texts for extraction; kit::localized translates them in the
    // loop. The table order sets the phrase order.
    static const std::pair<const char*, const char*> table[] = {{keys::profile, QT_TRID_NOOP("corecția obiectivului")},
                                                                {keys::noise, QT_TRID_NOOP("reducerea zgomotului")},
                                                                {keys::straighten, QT_TRID_NOOP("îndreptarea")},
                                                                {keys::skin, QT_TRID_NOOP("netezirea pielii")},
                                                                {keys::subject, QT_TRID_NOOP("masca subiectului")}};
    std::vector<std::string> phrases;
    for (const auto& [key, phrase] : table)
        if (boolOption(d, key)) phrases.push_back(kit::localized(phrase).toStdString());
    if (phrases.empty()) return kit::localized("Doar editarea de bază: expunere și temperatură").toStdString();
    return kit::localized("Pe lângă editarea de bază, include %1")
        .arg(QString::fromStdString(joinPhrases(phrases)))
        .toStdString();
}

// Nothing is written while rememberOptions is true. Otherwise profile and noise are set on, every
// other flag off, crop mode none, and the amounts and skin parameters back to their bases. Crop
// ratio and custom size are left untouched.
void resetOptionsUnlessRemembered(Defaults& d) {
    if (d.boolValue(keys::rememberOptions).value_or(false)) return;
    d.set(keys::straighten, false);
    d.set(keys::profile, true);
    d.set(keys::noise, true);
    d.set(keys::teeth, false);
    d.set(keys::skin, false);
    d.set(keys::faceLevel, false);
    d.set(keys::subject, false);
    d.set(keys::smart, false);
    d.set(keys::showBeta, false);
    d.set(keys::cropMode, "none");
    d.set(keys::skinTexture, skinParamBase);
    d.set(keys::skinClarity, skinParamBase);
    d.set(keys::skinSharpness, skinParamBase);
    d.set(keys::teethAmount, teethAmountBase);
    d.set(keys::faceLevelAmount, faceLevelAmountBase);
}

// Custom writes nothing, which keeps the user's own mix. none turns all five flags off,
// recommended turns on only profile and noise, and complete turns all five on. Teeth, face level
// and the beta keys are not touched.
void applyOptionLevel(Defaults& d, Level level) {
    if (level == Level::custom) return;
    const bool all = level == Level::complete;
    const bool base = level != Level::none;
    d.set(keys::profile, base);
    d.set(keys::noise, base);
    d.set(keys::straighten, all);
    d.set(keys::skin, all);
    d.set(keys::subject, all);
}

// Copies a project's settings into the defaults. A missing optional reads as off or as a
// default-constructed value. An amount counts as on only when it is at least 1. Its amount key
// keeps the project's value only in that case and is otherwise reset to the base.
void storeOptions(Defaults& d, const Project& p) {
    const auto positive = [](const std::optional<std::int64_t>& v, std::int64_t from) { return v && *v >= from; };
    d.set(keys::straighten, p.straightenRequested.value_or(false));
    d.set(keys::profile, p.profileCorrection.value_or(false));
    d.set(keys::noise, p.noiseReduction.value_or(false));
    d.set(keys::teeth, positive(p.teethAmount, 1));
    d.set(keys::skin, positive(p.skinAmount, 1));
    const SkinParams skin = p.skinParams.value_or(SkinParams{});
    d.set(keys::skinTexture, static_cast<double>(skin.texture));
    d.set(keys::skinClarity, static_cast<double>(skin.clarity));
    d.set(keys::skinSharpness, static_cast<double>(skin.sharpness));
    d.set(keys::faceLevel, positive(p.faceLevelAmount, 1));
    d.set(keys::faceLevelAmount,
          positive(p.faceLevelAmount, 1) ? static_cast<double>(*p.faceLevelAmount) : faceLevelAmountBase);
    d.set(keys::subject, positive(p.subjectMaskAmount, 1));
    d.set(keys::smart, p.smartReframe.value_or(false));
    d.set(keys::teethAmount, positive(p.teethAmount, 1) ? static_cast<double>(*p.teethAmount) : teethAmountBase);
    const CropSettings crop = p.crop.value_or(CropSettings{});
    d.set(keys::cropMode, std::string(toText(crop.mode)));
    d.set(keys::cropRatio, crop.ratio);
    d.set(keys::cropW, crop.customW);
    d.set(keys::cropH, crop.customH);
}

// Every setter is called, so the target receives the full set of options read through the same
// fallbacks and gates as the readers above.
void applyOptionSettings(const Defaults& d, OptionsTarget& target) {
    target.setStraightenRequested(straightenOption(d));
    target.setProfileCorrection(profileCorrectionOption(d));
    target.setNoiseReduction(noiseReductionOption(d));
    target.setCrop(cropOption(d));
    target.setTeethAmount(teethAmountOption(d));
    target.setSkinAmount(skinAmountOption(d));
    target.setFaceLevelAmount(faceLevelAmountOption(d));
    target.setSubjectMaskAmount(subjectMaskAmountOption(d));
    target.setSkinParams(skinParamsOption(d));
    target.setSmartReframe(smartReframeOption(d));
}

}  // namespace orvane::options
