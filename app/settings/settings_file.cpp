/*
 * Checks, exports, imports and resets the application's settings as a JSON document kept in a
 * Defaults store. Only keys listed by DefaultsKeys::settings() are written out or read back, and
 * refusalReason decides per key whether an incoming value is kept. An empty reason means the value
 * is accepted. The language choice is always stored under two keys together through
 * setAppLanguage.
 */
#include "app/settings/settings_file.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

#include "core/base/ui_text.h"
#include "core/update/update_safety.h"

namespace orvane::settings {

namespace {

// Whole numbers only: 3.5 workers or backups mean nothing to their readers.
std::optional<std::int64_t> wholeNumber(const Json& v) {
    if (v.is_number_integer()) {
        // An unsigned value above INT64_MAX would wrap if read as int64_t, so it is refused before
        // the conversion.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return v.get<std::int64_t>();
    }
    return std::nullopt;
}

std::string inRange(const Json& v, std::int64_t lower, std::int64_t upper) {
    const auto n = wholeNumber(v);
    // Example: workers = 65 with bounds 0..64 gives the refusal text; workers = 8 gives an empty
    // string.
    if (!n || *n < lower || *n > upper)
        return "se aștepta un număr întreg între " + std::to_string(lower) + " și " + std::to_string(upper);
    return {};
}

std::string finiteIn(const Json& v, double lower, double upper, bool lowerIncluded, const char* expected) {
    const double d = v.get<double>();
    // An excluded lower bound turns the range into an open interval: for crop width, 0 is refused
    // and 0.5 is accepted, while infinities and NaN are refused for every caller.
    if (!std::isfinite(d) || d > upper || d < lower || (!lowerIncluded && d == lower)) return expected;
    return {};
}

std::string trimmedSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Only spaces and tabs are trimmed, not newlines. Example: "  x\t" gives first = 2 and last =
    // 3, so one character, "x", is kept.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void setAppLanguage(Defaults& defaults, const std::string& code) {
    defaults.set("language", code);
    // The code is also stored as a one-element array under the second key, so both keys always
    // carry the same language.
    defaults.set("AppleLanguages", Json::array({code}));
}

std::string exportSettings(const Defaults& defaults) {
    Json out = Json::object();
    // Keys the store has no value for are left out of the file rather than written as null.
    for (const auto& entry : DefaultsKeys::settings())
        if (auto v = defaults.value(entry.key)) out[entry.key] = *v;
    // nlohmann keeps object members sorted by key; a non-finite number would be written as null.
    for (const auto& [key, value] : out.items())
        if (value.is_number_float() && !std::isfinite(value.get<double>()))
            throw json::EncodeError(fillText(ORVANE_TEXT("valoare nefinită pentru setarea „%1”"), {key}));
    // Two-space indentation with a closing newline.
    return out.dump(2) + "\n";
}

std::string refusalReason(const std::string& key, const Json& value) {
    // Which checks apply depends on the value's JSON type. A value of another type, such as a
    // bool, or a number under a key not named here, passes unless it is a non-finite float.
    if (value.is_number()) {
        if (key == "workers") return inRange(value, 0, 64);
        if (key == "backupKeep") return inRange(value, 1, 10);
        // (1 << 33) - 1 is 8589934591, the largest space limit in GB that is accepted.
        if (key == "backupLimitGB") return inRange(value, 0, (std::int64_t{1} << 33) - 1);
        if (key == "option.teeth.amount" || key == "option.facelevel.amount" || key == "option.skin.texture" ||
            key == "option.skin.clarity" || key == "option.skin.sharpness")
            return finiteIn(value, 0, 100, true, "se aștepta un număr între 0 și 100");
        if (key == "option.crop.w" || key == "option.crop.h")
            return finiteIn(value, 0, HUGE_VAL, false, "se aștepta un număr mai mare ca 0");
        if (key.starts_with("backdropIntensity.") || key.starts_with("cardTransparency."))
            return finiteIn(value, 0, 1, true, "se aștepta un număr între 0 și 1");
        if (value.is_number_float() && !std::isfinite(value.get<double>())) return "număr nefinit";
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (key == "updateFeed") {
            const std::string address = trimmedSpaces(text);
            // A blank feed address is accepted, because it holds no address to check.
            if (address.empty()) return {};
            try {
                UpdateSafety::requireHTTPS(address);
            } catch (const std::exception&) {
                return "adresa nu folosește HTTPS";
            }
        }
        if (key == "lightroomPath" && !text.empty()) {
            const std::filesystem::path path(text);
            std::error_code ec;
            // The error_code form keeps an unreadable path from throwing; such a path counts as no
            // regular file and is refused.
            if (!path.is_absolute() || !std::filesystem::is_regular_file(path, ec))
                return "nu e calea unui program existent";
        }
    }
    return {};
}

ImportOutcome importSettings(Defaults& defaults, const std::string& text) {
    ImportOutcome outcome;
    Json object;
    try {
        object = json::parse(text);
    } catch (const std::exception&) {
        // Text that is not JSON leaves readable false, and nothing is written to the store.
        return outcome;
    }
    if (!object.is_object()) return outcome;
    outcome.readable = true;
    for (const auto& entry : DefaultsKeys::settings()) {
        auto it = object.find(entry.key);
        // Absent and null keys are skipped, so the stored value stays as it was instead of being
        // removed.
        if (it == object.end() || it->is_null()) continue;
        if (!refusalReason(entry.key, *it).empty()) {
            outcome.refused.push_back(entry.key);
            continue;
        }
        defaults.set(entry.key, *it);
        outcome.applied.push_back(entry.key);
    }
    auto language = object.find("language");
    // A string language is also passed through setAppLanguage after the loop, so its second key
    // matches what was imported.
    if (language != object.end() && language->is_string()) setAppLanguage(defaults, language->get<std::string>());
    return outcome;
}

void resetSettings(Defaults& defaults) {
    for (const auto& entry : DefaultsKeys::settings()) defaults.remove(entry.key);
    // Keys outside the settings list that a reset must still clear come from resetExtras.
    for (const auto& key : DefaultsKeys::resetExtras()) defaults.remove(key);
}

}  // namespace orvane::settings
