/*
 * Implements the catalog records declared in the header. SettingValues is a small ordered map
 * stored as a vector of pairs, with linear lookup. Its equality and hash are made independent of
 * insertion order. CatalogPhoto derives a cross-catalog identity by lower-casing the file name
 * with ICU. The CatalogError factories log the raw message first, then build the user sentence
 * from the cause.
 */
#include "core/catalog/catalog_records.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "core/base/path_text.h"
#include "core/store/store.h"

namespace orvane {

// ---- SettingValues ----

SettingValues::SettingValues(std::initializer_list<Entry> entries) {
    // Repeated keys keep their first position and take the last value.
    for (const auto& [key, value] : entries) set(key, value);
}

// A linear scan keeps keys unique and keeps first-insertion order.
void SettingValues::set(std::string_view key, double value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(std::string(key), value);
}

std::optional<double> SettingValues::get(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return entry.second;
    }
    return std::nullopt;
}

// Keys are unique, so equal sizes plus every key of ours being present in theirs with an equal
// value means both hold the same set of entries, in any order.
bool SettingValues::operator==(const SettingValues& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (const auto& [key, value] : entries_) {
        const auto theirs = other.get(key);
        if (!theirs || !(*theirs == value)) return false;
    }
    return true;
}

Json SettingValues::toJson(const SettingValues& v) {
    Json o = Json::object();
    for (const auto& [key, value] : v.entries_) o[key] = json::encode(value);
    return o;
}

SettingValues SettingValues::fromJson(const Json& j, const json::Path& path) {
    if (!j.is_object()) json::typeMismatch(j, path, "map");
    SettingValues out;
    out.reserve(j.size());
    // Each value is decoded under a child path named by its key, so a bad value reports where it
    // sits.
    for (auto it = j.begin(); it != j.end(); ++it) out.set(it.key(), json::decode<double>(it.value(), path.child(it.key())));
    return out;
}

void hashAppend(Hasher& h, const SettingValues& v) {
    // Sorted first, so equal maps hash alike whatever order they were filled in.
    std::vector<const SettingValues::Entry*> sorted;
    sorted.reserve(v.size());
    for (const auto& e : v) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    // The entry count is mixed in first, then each key and value in sorted-key order.
    h.mix(sorted.size());
    for (const auto* e : sorted) {
        hashAppend(h, e->first);
        hashAppend(h, e->second);
    }
}

// ---- CatalogPhoto ----

namespace {

// Uses ICU's root locale, so the result does not depend on the user's locale. For example,
// "IMG_0001.CR3" becomes "img_0001.cr3".
std::string lowerCased(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

std::string CatalogPhoto::identity() const {
    if (!captureTime || captureTime->empty()) return path;
    // For example, a path ending "IMG_0001.CR3" with time "2024-06-01T10:00:05" gives
    // "img_0001.cr3|2024-06-01T10:00:05".
    return lowerCased(PathText::lastComponent(path)) + "|" + *captureTime;
}

bool CatalogPhoto::usable() const {
    // An absent blackAndWhite also passes, because only an engaged true is excluded.
    return exposure.has_value() && temperature.has_value() && edited && blackAndWhite != true;
}

// ---- TrainingCatalog ----

std::filesystem::path TrainingCatalog::dir() const { return Store::catalogs() / id.text(); }
std::filesystem::path TrainingCatalog::lrcat() const { return dir() / "catalog.lrcat"; }
std::filesystem::path TrainingCatalog::file() const { return dir() / "catalog.json"; }

std::int64_t TrainingCatalog::trainable(const std::optional<std::string>& engine) const {
    // For example, usable 40 with previews 55 gives 55. Previews 30 gives 40, and absent previews
    // give 40.
    if (engine && *engine == "preview") return std::max(usable, previews.value_or(usable));
    return usable;
}

// ---- CatalogStats ----

void hashAppend(Hasher& h, const CatalogStats& v) {
    hashAppend(h, v.photos);
    hashAppend(h, v.edited);
    hashAppend(h, v.valid);
    hashAppend(h, v.previews);
}

// ---- CatalogError ----

CatalogError CatalogError::checksum(std::string fileName) {
    std::string message = "Copia nu corespunde originalului (SHA-256): " + fileName;
    // The file name serves as both the detail and the end of the message, and the cause is always
    // `other`.
    return CatalogError(Kind::checksum, FailureCause::other, std::move(fileName), message);
}

std::string catalogFailureText(std::string_view context, FailureCause cause) {
    // `other` gets the sentence about a file without the catalog's structure; every other cause
    // uses the shared cause phrase.
    if (cause == FailureCause::other) return std::string(context) + ": nu are forma unui catalog Lightroom Classic.";
    return withCause(context, cause);
}

CatalogError CatalogError::sqlite(std::string message, FailureCause cause) {
    // The raw SQLite message goes to the log and is kept as detail(); the user sees only the cause
    // sentence.
    logFailure("catalog: " + message);
    const std::string text = catalogFailureText("Catalogul nu se poate citi", cause);
    return CatalogError(Kind::sqlite, cause, std::move(message), text);
}

CatalogError CatalogError::copy(std::string message, FailureCause cause) {
    // Logged with its own prefix, so copy failures can be told apart from read failures in the
    // log.
    logFailure("catalog copy: " + message);
    const std::string text = withCause("Copia catalogului nu a putut fi făcută", cause);
    return CatalogError(Kind::copy, cause, std::move(message), text);
}

}  // namespace orvane
