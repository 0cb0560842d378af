#pragma once
// A number of seconds in words, in the user's language: at most two units, whole seconds.
#include <cstdint>
#include <string>

namespace orvane::model {

// In the interface's language: English when the default locale (set at start-up with the interface's
// language) is English, else Romanian. A negative duration or NaN reads as 0 seconds, and a huge one
// (infinity too) is clamped before rounding.
std::string durationText(double seconds);
std::string durationText(double seconds, bool english);

// "1 oră", "19 ore", "20 de ore": the number and the noun with the Romanian "de" rule.
std::string romanianCountPhrase(std::int64_t n, const std::string& singular, const std::string& plural);

}  // namespace orvane::model
