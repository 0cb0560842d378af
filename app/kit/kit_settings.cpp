/*
 * Holds the process-wide settings object that widgets read their style, accent, transparency,
 * backdrop and appearance values from, backed by a replaceable Defaults store. rebind drops the
 * observers on the previous store, observes each watched key on the new one, then announces every
 * watched key as changed so listeners re-read from the new store. Each observer callback emits
 * changed on the object's own thread, queuing the emission when the store is written from another
 * thread. Numeric reads fall back to the registry's default for the key, then to 0.
 */
#include "app/kit/kit_settings.h"

#include <QThread>

namespace orvane::kit {

namespace {
// The keys whose change restyles a painted surface or re-sorts a catalog list. "language" is not one:
// the interface's language is fixed at start-up.
const char* const watchedKeys[] = {"appearance",
                                   "catalogSort",
                                   "style",
                                   "accentIndex",
                                   "cardTransparency.light",
                                   "cardTransparency.dark",
                                   "backdropIntensity.light",
                                   "backdropIntensity.dark"};

// A key with no registry entry, or whose absent value is not a number, yields 0.0.
double registryDefault(const std::string& key) {
    const DefaultsKey* entry = DefaultsKeys::find(key);
    return entry && entry->whenAbsent.is_number() ? entry->whenAbsent.get<double>() : 0.0;
}
}  // namespace

KitSettings& KitSettings::instance() {
    static KitSettings* settings = new KitSettings;  // lives as long as the process
    return *settings;
}

// Starts bound to userDefaults(); rebind puts a FileDefaults in its place when that is null.
KitSettings::KitSettings() { rebind(userDefaults()); }

KitSettings::~KitSettings() { unobserveAll(); }

// Must run before defaults_ is replaced, so each observer id goes back to the store that issued
// it.
void KitSettings::unobserveAll() {
    if (defaults_)
        for (auto id : observers_) defaults_->unobserve(id);
    observers_.clear();
}

void KitSettings::rebind(std::shared_ptr<Defaults> defaults) {
    unobserveAll();
    // After this defaults_ is never null, which is why the readers below dereference it without a
    // check.
    defaults_ = defaults ? std::move(defaults) : std::make_shared<FileDefaults>();
    for (const char* key : watchedKeys) {
        observers_.push_back(defaults_->observe(key, [this](const std::string& k) {
            const QString name = QString::fromStdString(k);
            // A write from a worker thread reaches the widgets on the interface thread.
            if (QThread::currentThread() == thread())
                emit changed(name);
            else
                QMetaObject::invokeMethod(this, [this, name] { emit changed(name); }, Qt::QueuedConnection);
        }));
    }
    // Emitted even when values are equal, so every listener repaints or re-sorts after a swap of
    // stores.
    for (const char* key : watchedKeys) emit changed(QString::fromLatin1(key));
}

// Only the exact text "flat" counts; an absent or different value is not flat.
bool KitSettings::isFlat() const { return defaults_->textValue("style") == std::optional<std::string>("flat"); }

double KitSettings::number(const std::string& key) const {
    // A stored number wins; without one the registry default is used, and with no registry number
    // the result is 0.0.
    return defaults_->numberValue(key).value_or(registryDefault(key));
}

double KitSettings::cardTransparency(bool dark) const {
    return number(dark ? "cardTransparency.dark" : "cardTransparency.light");
}

double KitSettings::backdropIntensity(bool dark) const {
    return number(dark ? "backdropIntensity.dark" : "backdropIntensity.light");
}

// An absent appearance reads as "auto".
std::string KitSettings::appearance() const { return defaults_->textValue("appearance").value_or("auto"); }

}  // namespace orvane::kit
