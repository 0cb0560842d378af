/*
 * Holds a profile's editable tuning. That covers temperature, tint, exposure and integer overrides
 * of keys read from a develop preset file. It also keeps undo and redo stacks of recorded states
 * and a saved copy. The setters change the current state t_ and emit changed. Only record, through
 * commit, undo or reset, adds to history, with last_ as the most recent recorded state. save
 * copies t_ into saved_ and hands it to the save callback.
 */
#include "app/profiles/profile_tuning_model.h"

#include <cmath>

#include "app/kit/localization.h"
#include "core/base/numbers.h"
#include "core/xmp/develop_preset.h"

namespace orvane::profiles {

namespace {
// A zero that reads as such, whatever its sign or the rounding noise of the slider's step.
double tidy(double value, int decimals) {
    // Rounds to the given number of decimals. Any result that equals zero, including −0.0, becomes
    // +0.0, so "%+.2f" on −0.004 prints "+0.00" instead of "-0.00".
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0 ? 0.0 : rounded;
}
}  // namespace

ProfileTuningModel::ProfileTuningModel(std::filesystem::path preset, ProfileTuning initial, Saved onSave,
                                       QObject* parent)
    : QObject(parent), presetFile_(std::move(preset)), onSave_(std::move(onSave)), t_(initial), saved_(initial),
      last_(initial) {}

// If loading fails with any std::exception, there is no preset, so every key's preset value reads
// as 0. Listeners are told either way.
void ProfileTuningModel::loadPreset() {
    try {
        preset_ = DevelopPreset::load(presetFile_).attributes();
    } catch (const std::exception&) {
        preset_.reset();
    }
    emit changed();
}

std::int64_t ProfileTuningModel::presetValueIn(const Attributes& attributes, const std::string& key) {
    // Only the first attribute with a matching name is read. A missing key yields 0.
    for (const auto& [name, text] : attributes) {
        if (name != key) continue;
        std::string_view digits = text;
        // A plus sign may lead; a second sign after it may not.
        if (digits.starts_with('+')) {
            digits.remove_prefix(1);
            // "+25" reads as 25, while "+-3" and "++3" read as 0.
            if (digits.starts_with('-') || digits.starts_with('+')) return 0;
        }
        // Text that does not parse also reads as 0.
        return Numbers::parseInt(digits).value_or(0);
    }
    return 0;
}

std::int64_t ProfileTuningModel::presetValue(const std::string& key) const {
    return preset_ ? presetValueIn(*preset_, key) : 0;
}

std::int64_t ProfileTuningModel::currentValue(const std::string& key) const {
    const auto it = t_.overrides.find(key);
    // An override wins. Otherwise the value comes from the preset.
    return it != t_.overrides.end() ? it->second : presetValue(key);
}

bool ProfileTuningModel::hasOverride(const std::string& key) const { return t_.overrides.count(key) > 0; }

void ProfileTuningModel::setTemperature(double value) {
    // Setting the same value again emits nothing. The setters change the current state without
    // recording it.
    if (t_.basic.temperature == value) return;
    t_.basic.temperature = value;
    emit changed();
}

void ProfileTuningModel::setTint(double value) {
    if (t_.basic.tint == value) return;
    t_.basic.tint = value;
    emit changed();
}

void ProfileTuningModel::setExposure(double value) {
    if (t_.exposure == value) return;
    t_.exposure = value;
    emit changed();
}

void ProfileTuningModel::setPresetKey(const std::string& key, double value) {
    if (!std::isfinite(value)) return;
    const auto rounded = std::int64_t(std::llround(value));
    const ProfileTuning before = t_;
    // A value that rounds back to the preset's own value removes the override instead of storing
    // it. With a preset value of 20, an input of 19.6 rounds to 20 and clears the key.
    if (rounded == presetValue(key)) {
        t_.overrides.erase(key);
    } else {
        t_.overrides[key] = rounded;
    }
    // Emits only when the overrides actually changed.
    if (!(t_ == before)) emit changed();
}

void ProfileTuningModel::record() {
    if (t_ == last_) return;
    // The state recorded before this one goes onto the undo stack. Past undoLimit, the oldest
    // entry is dropped.
    undo_.push_back(last_);
    if (undo_.size() > undoLimit) undo_.erase(undo_.begin());
    // A new change makes the redo history invalid.
    redo_.clear();
    last_ = t_;
}

void ProfileTuningModel::commit() {
    record();
    emit changed();
}

void ProfileTuningModel::undo() {
    if (undo_.empty()) return;
    // A change not yet recorded goes onto the stack first, so undo steps back from it to the state
    // recorded last and the stack stays in order.
    record();
    // After record, last_ is the current state, so it goes onto redo and the state before it
    // becomes current.
    const ProfileTuning earlier = undo_.back();
    undo_.pop_back();
    redo_.push_back(last_);
    t_ = earlier;
    last_ = earlier;
    emit changed();
}

void ProfileTuningModel::redo() {
    if (redo_.empty()) return;
    const ProfileTuning later = redo_.back();
    redo_.pop_back();
    // The state being left goes back onto the undo stack.
    undo_.push_back(last_);
    t_ = later;
    last_ = later;
    emit changed();
}

void ProfileTuningModel::reset() {
    t_ = ProfileTuning();
    // Reset goes through commit, so it can be undone like any other change.
    commit();
}

void ProfileTuningModel::save() {
    saved_ = t_;
    // saved_ is updated and listeners are told before the save callback runs.
    emit changed();
    if (onSave_) onSave_(t_);
}

QString ProfileTuningModel::temperatureLabel(double value) {
    return QString::asprintf("%+.0f K", tidy(value, 0));
}

QString ProfileTuningModel::tintLabel(double value) { return QString::asprintf("%+.0f", tidy(value, 0)); }

QString ProfileTuningModel::exposureLabel(double value) { return QString::asprintf("%+.2f EV", tidy(value, 2)); }

QString ProfileTuningModel::presetLabel(std::int64_t value) {
    return QString::fromStdString(Numbers::signedInteger(value));
}

std::optional<QString> ProfileTuningModel::presetHint(const std::string& key) const {
    // The hint appears only while the key is overridden, and it shows the preset value that the
    // override hides.
    if (!hasOverride(key)) return std::nullopt;
    return kit::localized("preset: %1").arg(presetLabel(presetValue(key)));
}

}  // namespace orvane::profiles
