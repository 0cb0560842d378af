/*
 * Loads a model generation's compiled models: exposure and mired are required, and further-setting
 * models are optional. Each model must report the output name it was loaded under. Feature vectors
 * become one float row, shared by every model, keeping only the columns the exposure model lists
 * as inputs. predict() gives exposure plus a kelvin temperature, taken either from the mired model
 * or from the as-shot value. predictExtras() gives clamped values for whichever further-setting
 * models loaded.
 */
#include "core/style/predictor.h"

#include <cmath>
#include <limits>

#include "core/base/ui_text.h"
#include "core/style/model.h"
#include "core/style/model_error.h"
#include "core/style/model_storage.h"

namespace orvane {
namespace fs = std::filesystem;

namespace {

// A model loaded for a given name must answer under that name.
CompiledModel loadNamed(const fs::path& dir, std::string_view name) {
    const fs::path folder = dir / Model::compiledName(name);
    CompiledModel m = CompiledModel::load(folder);
    if (m.info().output != name) {
        throw ModelError(ModelError::Code::load, fillText(ORVANE_TEXT("Modelul „%1” nu are ieșirea „%2”."),
                                                          {folder.filename().string(), name}));
    }
    return m;
}

}  // namespace

// The input set comes from the exposure model alone. supplied_[i] is true when Model::columns()[i]
// is one of its inputs, and the mired and extra models receive that same masked row.
Predictor::Predictor(CompiledModel exp, CompiledModel mired, std::map<std::string, CompiledModel> extra)
    : exp_(std::make_unique<CompiledModel>(std::move(exp))),
      mired_(std::make_unique<CompiledModel>(std::move(mired))),
      extra_(std::move(extra)) {
    const auto& columns = Model::columns();
    inputs_.insert(exp_->info().inputs.begin(), exp_->info().inputs.end());
    supplied_.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) supplied_[i] = inputs_.contains(columns[i]);
}

Predictor Predictor::openProfile(const fs::path& profileDir) {
    return openModelDirectory(ModelStorage::directory(profileDir));
}

Predictor Predictor::openModelDirectory(const fs::path& modelDir) {
    // Exposure and mired models must load; any failure in loadNamed throws out of this call.
    CompiledModel exp = loadNamed(modelDir, Model::exposureName);
    CompiledModel mired = loadNamed(modelDir, Model::miredName);
    return Predictor(std::move(exp), std::move(mired), loadExtras(modelDir));
}

std::map<std::string, CompiledModel> Predictor::loadExtras(const fs::path& modelDir) {
    std::map<std::string, CompiledModel> out;
    for (const auto& key : Model::extraKeys()) {
        std::error_code ec;
        // A missing file, or an error while checking for it, counts as absent, and that setting is
        // silently skipped.
        if (!fs::exists(modelDir / Model::compiledName(Model::extraName(key)), ec)) continue;
        try {
            out.emplace(key, loadNamed(modelDir, Model::extraName(key)));
        } catch (const std::exception&) {
            // A damaged further-setting model only costs that setting.
        }
    }
    return out;
}

// Only the first min(features, columns) values are read: 70 features against 68 columns uses 68,
// and 60 leaves the last 8 NaN.
std::vector<float> Predictor::input(const std::vector<double>& features) const {
    std::vector<float> row(supplied_.size(), std::numeric_limits<float>::quiet_NaN());
    const std::size_t n = std::min(features.size(), row.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!supplied_[i]) continue;
        float v = static_cast<float>(features[i]);
        if (std::isfinite(v)) row[i] = v;  // anything else is a missing value
    }
    return row;
}

Prediction Predictor::predict(const std::vector<double>& features, std::optional<double> asShotKelvin) const {
    const auto row = input(features);
    const double exposure = exp_->predict(row);
    if (!std::isfinite(exposure)) {
        throw ModelError(ModelError::Code::invalidPrediction, ORVANE_TEXT("Modelul a prezis o expunere nevalidă."));
    }
    // The as-shot path skips the mired model entirely. It applies only when the mired model is
    // flagged to follow as-shot and the given value is finite and positive; 5500 K returns 5500 K,
    // while 0 or NaN falls back to the model.
    if (followsAsShot() && asShotKelvin && std::isfinite(*asShotKelvin) && *asShotKelvin > 0)
        return Prediction{exposure, *asShotKelvin};
    const double mired = mired_->predict(row);
    if (!std::isfinite(mired) || mired <= 0) {
        throw ModelError(ModelError::Code::invalidPrediction, ORVANE_TEXT("Modelul a prezis o temperatură nevalidă."));
    }
    return Prediction{exposure, Model::miredToKelvin(mired)};
}

std::map<std::string, double> Predictor::predictExtras(const std::vector<double>& features) const {
    std::map<std::string, double> out;
    if (extra_.empty()) return out;
    const auto row = input(features);
    // A model that throws leaves its key out of the result rather than failing the whole call.
    // Answers are clamped to [-100, 100].
    for (const auto& [key, model] : extra_) {
        try {
            // fmin/fmax return the other operand for a NaN, so NaN becomes 100.
            out[key] = std::fmax(std::fmin(model.predict(row), 100.0), -100.0);
        } catch (const std::exception&) {
        }
    }
    return out;
}

bool Predictor::usesFaces() const { return inputs_.contains(Model::firstFaceColumn()); }

// The flag is read from the mired model's info, and absent means false.
bool Predictor::followsAsShot() const { return mired_->info().followsAsShot.value_or(false); }

std::vector<std::string> Predictor::predictedExtras() const {
    std::vector<std::string> keys;
    for (const auto& [key, model] : extra_) keys.push_back(key);  // std::map: already ascending
    return keys;
}

}  // namespace orvane
