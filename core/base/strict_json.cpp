/*
 * Implements the out-of-line parts of the strict JSON layer: rendering of document paths for error
 * messages, the error and type-mismatch helpers, compact strict dump and parse, the numeric,
 * identifier and date codecs, and hashing of the scalar types that need more than a cast.
 */
#include "core/base/strict_json.h"

#include <charconv>
#include <cstring>

#include "core/base/numbers.h"
#include "core/base/ui_text.h"

namespace orvane::json {

// Walks the parent links up to the root, then emits from the root down: keys joined by dots,
// indices in brackets, empty keys skipped. Root, child("items"), at(2), child("name") renders
// items[2].name; a bare root renders the root placeholder.
std::string Path::render() const {
    std::vector<const Path*> chain;
    for (const Path* p = this; p; p = p->parent) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path* p = *it;
        if (p->isIndex) {
            out += "[" + std::to_string(p->index) + "]";
        } else if (!p->key.empty()) {
            if (!out.empty()) out += ".";
            out += p->key;
        }
    }
    return out.empty() ? ORVANE_TEXT("(rădăcină)") : out;
}

// The path is rendered here because Path holds string_views and parent pointers that do not
// outlive the decoding call.
DecodeError::DecodeError(const Path& path, const std::string& problem)
    : std::runtime_error(fillText(ORVANE_TEXT("JSON invalid la „%1”: %2"), {path.render(), problem})),
      where_(path.render()) {}

// All three number kinds share one name, so messages do not tell integers from floats.
static const char* kindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return ORVANE_TEXT("obiect");
        case Json::value_t::array: return ORVANE_TEXT("listă");
        case Json::value_t::string: return "text";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return ORVANE_TEXT("număr");
        default: return ORVANE_TEXT("altceva");
    }
}

void typeMismatch(const Json& j, const Path& path, const char* expected) {
    throw DecodeError(path, fillText(ORVANE_TEXT("se aștepta %1, s-a găsit %2"), {expected, kindName(j)}));
}

void missingKey(const Path& path) { throw DecodeError(path, ORVANE_TEXT("cheie obligatorie lipsă")); }

void requireObject(const Json& j, const Path& path) {
    if (!j.is_object()) typeMismatch(j, path, ORVANE_TEXT("obiect"));
}

std::string dump(const Json& j) {
    // nlohmann's default object type is an ordered std::map, so keys come out sorted.
    try {
        // Indent -1 gives the compact form; the strict handler makes invalid UTF-8 throw instead
        // of being replaced.
        return j.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& e) {
        // Text that is not valid UTF-8 cannot be stored as JSON.
        throw EncodeError(fillText(ORVANE_TEXT("text care nu este UTF-8 valid într-o înregistrare (%1)"), {e.what()}));
    }
}

Json parse(std::string_view text) {
    try {
        // The iterator overload reads exactly the view's range, which need not end in a null byte.
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // Syntax errors and numbers out of range alike.
        throw DecodeError(Path{}, fillText(ORVANE_TEXT("text JSON greșit (%1)"), {e.what()}));
    }
}

Json Codec<double>::encode(double v) {
    if (!std::isfinite(v)) throw EncodeError(ORVANE_TEXT("număr nefinit (NaN sau infinit) într-o înregistrare"));
    return v;
}

// Integers are accepted as doubles; an unsigned value above 2^53 may round.
double Codec<double>::decode(const Json& j, const Path& p) {
    switch (j.type()) {
        case Json::value_t::number_float: return j.get<double>();
        case Json::value_t::number_integer: return static_cast<double>(j.get<std::int64_t>());
        case Json::value_t::number_unsigned: return static_cast<double>(j.get<std::uint64_t>());
        default: typeMismatch(j, p, ORVANE_TEXT("număr"));
    }
}

Json Codec<float>::encode(float v) {
    if (!std::isfinite(v)) throw EncodeError(ORVANE_TEXT("număr nefinit (NaN sau infinit) într-o înregistrare"));
    // The float's shortest text read as a double dumps as that same short text and reads back exactly.
    char buf[32];
    // For 0.1f the text is "0.1", which reads as the double 0.1; casting 0.1f to double would give
    // 0.10000000149011612 and dump that.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return *Numbers::parseDouble(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

float Codec<float>::decode(const Json& j, const Path& p) {
    return static_cast<float>(Codec<double>::decode(j, p));
}

// Unsigned values above the int64 maximum are rejected rather than wrapped.
std::int64_t Codec<std::int64_t>::decode(const Json& j, const Path& p) {
    switch (j.type()) {
        case Json::value_t::number_integer: return j.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw DecodeError(p, ORVANE_TEXT("număr întreg în afara domeniului"));
            return static_cast<std::int64_t>(u);
        }
        case Json::value_t::number_float: {
            // "2.0" is a whole number written with a fraction part; "2.5" is not an integer.
            double d = j.get<double>();
            if (!std::isfinite(d) || std::floor(d) != d)
                throw DecodeError(p, ORVANE_TEXT("se aștepta un număr întreg"));
            // -2^63 is exactly representable and allowed; 2^63 is the first double past the int64
            // maximum, so the upper bound is exclusive and the cast stays defined.
            if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
                throw DecodeError(p, ORVANE_TEXT("număr întreg în afara domeniului"));
            return static_cast<std::int64_t>(d);
        }
        default: typeMismatch(j, p, ORVANE_TEXT("număr întreg"));
    }
}

// Reads through the int64 codec, so 3.0 is accepted, then rejects values outside int's range.
int Codec<int>::decode(const Json& j, const Path& p) {
    std::int64_t v = Codec<std::int64_t>::decode(j, p);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DecodeError(p, ORVANE_TEXT("număr întreg în afara domeniului"));
    return static_cast<int>(v);
}

Uuid Codec<Uuid>::decode(const Json& j, const Path& p) {
    if (!j.is_string()) typeMismatch(j, p, ORVANE_TEXT("identificator"));
    auto u = Uuid::parse(j.get_ref<const std::string&>());
    // A string that Uuid::parse rejects fails with its own message rather than a type mismatch.
    if (!u) throw DecodeError(p, ORVANE_TEXT("identificator UUID greșit"));
    return *u;
}

Date Codec<Date>::decode(const Json& j, const Path& p) {
    if (!j.is_string()) typeMismatch(j, p, ORVANE_TEXT("dată"));
    auto d = IsoDate::parse(j.get_ref<const std::string&>());
    if (!d) throw DecodeError(p, ORVANE_TEXT("dată ISO-8601 greșită (se aștepta AAAA-LL-ZZTHH:MM:SSZ)"));
    return *d;
}

}  // namespace orvane::json

namespace orvane {

void hashAppend(Hasher& h, double v) {
    // -0 == 0 is true, so assigning 0 clears the sign bit.
    if (v == 0) v = 0;  // +0 and -0 are equal, so they must hash alike
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h.mix(bits);
}

// Widening first makes a float hash like the double of the same value.
void hashAppend(Hasher& h, float v) { hashAppend(h, static_cast<double>(v)); }

void hashAppend(Hasher& h, const std::string& v) {
    h.mix(std::hash<std::string>{}(v));
}

void hashAppend(Hasher& h, const Uuid& v) { h.mix(std::hash<Uuid>{}(v)); }

// Mixes the raw tick count, so two dates hash alike only at the same tick.
void hashAppend(Hasher& h, const Date& v) {
    h.mix(static_cast<std::uint64_t>(v.time_since_epoch().count()));
}

}  // namespace orvane
