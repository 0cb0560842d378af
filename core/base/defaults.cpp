/*
 * Describes the known settings keys with their types, defaults and descriptions, and keeps the
 * user's settings as JSON values in a file. The typed readers of Defaults call value() and give
 * nullopt unless the stored JSON has the wanted type. FileDefaults loads the whole file at
 * construction and keeps it in a map guarded by one mutex. It rewrites the whole file after every
 * change, then calls the observers of the changed key outside the lock. userDefaults() hands out
 * one shared instance, created on first use unless setUserDefaults() installed another.
 */
#include "core/base/defaults.h"

#include <cmath>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/ui_text.h"
#include "core/base/user_folders.h"

namespace orvane {

namespace DefaultsKeys {

// Built once on first call as a function-local static and returned by reference, so the pointers
// find() returns into it stay valid for the rest of the program. Each entry gives a key, its JSON
// type, its default and a description.
const std::vector<DefaultsKey>& settings() {
    using T = DefaultsType;
    static const std::vector<DefaultsKey> keys = {
        {"appearance", T::text, "auto", "light or dark appearance: auto, light, dark"},
        {"style", T::text, "glass", "visual style of cards: glass, flat"},
        {"accentIndex", T::integer, 3, "accent colour, palette entry 0 to 6"},
        {"language", T::text, "ro", "interface language: ro, en"},
        {"openOptionsOnStart", T::boolean, true, "show the editing options before a run starts"},
        {"reopenLightroom", T::boolean, true, "reopen Lightroom Classic after a catalog write"},
        {"backupKeep", T::integer, 3, "catalog backups kept per catalog (1 to 10)"},
        {"backupLimitGB", T::integer, nullptr, "size limit of the catalog backup folder in GiB; 0 or less: none"},
        {"includeSubfolders", T::boolean, true, "include subfolders when collecting raw files"},
        {"lightroomPath", T::text, "", "Lightroom Classic program to open; empty: find it"},
        {"autoUpdateCheck", T::boolean, true, "quiet update check when the main window opens"},
        {"notifyDone", T::boolean, true, "notify when an editing job finishes"},
        {"showBeta", T::boolean, false, "show the features marked beta"},
        {"updateFeed", T::text, "", "override of the update feed address; empty: the default feed"},
        {"backdropIntensity.light", T::number, 1.0, "background gradient strength, light appearance"},
        {"backdropIntensity.dark", T::number, 0.0, "background gradient strength, dark appearance"},
        {"cardTransparency.light", T::number, 1.0, "card transparency, light appearance"},
        {"cardTransparency.dark", T::number, 1.0, "card transparency, dark appearance"},
        {"prioritizeEditing", T::boolean, false, "photo work uses the fast worker count and the high-priority queue"},
        {"workers", T::integer, 0, "photos processed in parallel; 0: automatic"},
        {"keepAwake", T::boolean, true, "keep the computer awake while work runs"},
        {"rememberOptions", T::boolean, false, "new edits start with the last chosen options"},
        {"option.straighten", T::boolean, false, "editing option: straighten"},
        {"option.profile", T::boolean, false, "editing option: lens profile correction"},
        {"option.noise", T::boolean, false, "editing option: noise reduction"},
        {"option.teeth", T::boolean, false, "editing option: teeth whitening"},
        {"option.teeth.amount", T::number, 42, "teeth whitening amount"},
        {"option.skin", T::boolean, false, "editing option: skin smoothing"},
        {"option.facelevel", T::boolean, false, "editing option: face levelling"},
        {"option.facelevel.amount", T::number, 70, "face levelling amount"},
        {"option.smart", T::boolean, false, "editing option: smart reframe"},
        {"option.skin.texture", T::number, 10, "skin smoothing: texture"},
        {"option.skin.clarity", T::number, 10, "skin smoothing: clarity"},
        {"option.skin.sharpness", T::number, 10, "skin smoothing: sharpness"},
        {"option.crop.mode", T::text, "none", "crop mode of new projects"},
        {"option.crop.ratio", T::text, "3:2", "crop ratio, width:height"},
        {"option.crop.w", T::number, 3.0, "custom crop width"},
        {"option.crop.h", T::number, 2.0, "custom crop height"},
    };
    return keys;
}

// A fixed list of key names; the first three also appear in settings(), the last two only here.
const std::vector<std::string>& resetExtras() {
    static const std::vector<std::string> keys = {"workers", "keepAwake", "rememberOptions", "window.sizedV1",
                                                  "defaultsClassicAuto"};
    return keys;
}

namespace {
// Linear search by exact, case-sensitive key; returns the first match, or nullptr when the key is
// not listed.
const DefaultsKey* findIn(const std::vector<DefaultsKey>& keys, const std::string& key) {
    for (const auto& k : keys)
        if (key == k.key) return &k;
    return nullptr;
}
}  // namespace

const DefaultsKey* find(const std::string& key) { return findIn(settings(), key); }

// Built once like settings(); its keys are found with findInterfaceState(), never with find().
const std::vector<DefaultsKey>& interfaceState() {
    static const std::vector<DefaultsKey> keys = {
        {catalogSort, DefaultsType::text, "recent", "order of every catalog list: recent (newest first) or name"},
        {libraryProfile, DefaultsType::text, "", "the profile that imported catalogs join and the library improves"},
        {skippedUpdateVersion, DefaultsType::text, nullptr, "release key (version.build) the user chose to skip"},
    };
    return keys;
}

const DefaultsKey* findInterfaceState(const std::string& key) { return findIn(interfaceState(), key); }

}  // namespace DefaultsKeys

// Only a stored JSON boolean counts; a number or a text such as "true" reads as absent.
std::optional<bool> Defaults::boolValue(const std::string& key) const {
    auto v = value(key);
    if (v && v->is_boolean()) return v->get<bool>();
    return std::nullopt;
}

// Goes through the strict int64 codec, so 2.0 reads as 2, while 2.5 or a number beyond the int64
// range reads as absent instead of throwing.
std::optional<std::int64_t> Defaults::intValue(const std::string& key) const {
    auto v = value(key);
    if (!v || !v->is_number()) return std::nullopt;
    try {
        return json::decode<std::int64_t>(*v);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// Any JSON number, integer or float, reads as a double; a large 64-bit integer may lose precision.
std::optional<double> Defaults::numberValue(const std::string& key) const {
    auto v = value(key);
    if (v && v->is_number()) return v->get<double>();
    return std::nullopt;
}

std::optional<std::string> Defaults::textValue(const std::string& key) const {
    auto v = value(key);
    if (v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

// A missing file, or one whose existence cannot be checked, leaves the settings empty and marks
// nothing. A file that fails to parse, or whose top level is not an object, throws before the copy
// loop, so the settings start empty and the flag makes the first save copy that file aside.
FileDefaults::FileDefaults(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    try {
        Json j = json::parse(readWholeFile(file_));
        if (!j.is_object()) throw json::DecodeError(json::Path{}, "se aștepta un obiect");
        for (auto it = j.begin(); it != j.end(); ++it) values_[it.key()] = it.value();
    } catch (const std::exception&) {
        // An unreadable settings file is kept aside at the first save, never silently overwritten.
        unreadableFileKept_ = true;
    }
}

std::filesystem::path FileDefaults::standardPath() { return UserFolders::config() / "Vendrel" / "defaults.json"; }

std::optional<Json> FileDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Non-finite floats are refused before the lock is taken, since JSON cannot hold them. nlohmann
// compares 1 and 1.0 as equal, so the type check makes a change from integer to float still count;
// an identical value returns without saving or notifying.
void FileDefaults::set(const std::string& key, const Json& value) {
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw json::EncodeError(fillText(ORVANE_TEXT("valoare nefinită pentru setarea „%1”"), {key}));
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it != values_.end() && it->second == value && it->second.type() == value.type()) return;
        values_[key] = value;
        // Saving with the lock held keeps concurrent writers from interleaving; a save failure is
        // only recorded, and the new value stays in memory.
        persistLocked();
    }
    // Called after the lock is released, because notify() takes the same non-recursive mutex.
    notify(key);
}

void FileDefaults::remove(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        // Removing a key that is not stored neither saves nor notifies.
        if (values_.erase(key) == 0) return;
        persistLocked();
    }
    notify(key);
}

Defaults::ObserverId FileDefaults::observe(const std::string& key, Observer observer) {
    std::lock_guard lock(mutex_);
    ObserverId id = nextId_++;
    observers_.push_back({id, key, std::move(observer)});
    return id;
}

// An unknown id is ignored; an observer already copied by a running notify() may still be called
// once.
void FileDefaults::unobserve(ObserverId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const Entry& e) { return e.id == id; });
}

std::optional<std::string> FileDefaults::lastSaveError() const {
    std::lock_guard lock(mutex_);
    return lastSaveError_;
}

// Must be called with mutex_ held. It never throws: any exception from creating the folder,
// copying aside or writing is stored in lastSaveError_. If the copy aside fails, the flag stays
// set and the file is not overwritten on that attempt.
void FileDefaults::persistLocked() {
    if (file_.empty()) return;
    try {
        std::filesystem::create_directories(file_.parent_path());
        if (unreadableFileKept_) {
            auto aside = file_;
            aside += ".unreadable";
            std::filesystem::copy_file(file_, aside, std::filesystem::copy_options::overwrite_existing);
            unreadableFileKept_ = false;
        }
        Json o = Json::object();
        for (const auto& [k, v] : values_) o[k] = v;
        writeFileAtomically(file_, json::dump(o));
        lastSaveError_.reset();
    } catch (const std::exception& e) {
        lastSaveError_ = e.what();
    }
}

// Copies the matching observers under the lock and calls them after releasing it, so an observer
// may call set, observe or unobserve without deadlocking.
void FileDefaults::notify(const std::string& key) {
    std::vector<Observer> toCall;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : observers_)
            if (e.key == key) toCall.push_back(e.observer);
    }
    for (auto& f : toCall) f(key);
}

namespace {
std::mutex& globalMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Defaults>& globalDefaults() {
    static std::shared_ptr<Defaults> d;
    return d;
}
}  // namespace

// Creates the file-backed instance on the first call; a null installed by setUserDefaults() makes
// the next call create a new one.
std::shared_ptr<Defaults> userDefaults() {
    std::lock_guard lock(globalMutex());
    auto& d = globalDefaults();
    if (!d) d = std::make_shared<FileDefaults>(FileDefaults::standardPath());
    return d;
}

// Replaces the shared instance; callers already holding the previous one keep it alive through
// their shared_ptr.
void setUserDefaults(std::shared_ptr<Defaults> defaults) {
    std::lock_guard lock(globalMutex());
    globalDefaults() = std::move(defaults);
}

}  // namespace orvane
