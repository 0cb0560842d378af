/*
 * Turns samples into a table of named double columns, converts chosen columns into a row-major
 * float matrix, and trains one boosted regressor per target column with the fixed parameters of
 * params(). build() runs that training for "exp", "mired" and each requested further setting
 * inside a fresh temporary folder, compiles every trained model there, and then publishes the
 * folder as the profile's model generation. Publication runs directly or through the caller's
 * `commit`. Whatever happens, the temporary folder is removed on the way out.
 */
#include "core/style/model_training.h"

#include <cmath>
#include <limits>

#include "core/base/atomic_file.h"
#include "core/base/numbers.h"
#include "core/base/ui_text.h"
#include "core/base/uuid.h"
#include "core/style/compiled_model.h"
#include "core/style/model.h"
#include "core/style/model_error.h"
#include "core/style/model_storage.h"
#include "core/style/predictor.h"

namespace orvane::Model {
namespace fs = std::filesystem;

namespace {

// Narrowing a double to float can overflow: 1e39 becomes infinity, which is then stored as NaN, so
// the value counts as missing rather than as a huge one.
float toFeature(double v) {
    float f = static_cast<float>(v);
    return std::isfinite(f) ? f : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

// A function-local static is built once, on the first call, and every later call returns that same
// default-valued object.
const Params& params() {
    static const Params p{};
    return p;
}

// Searches the names in order, so with a repeated name the first column of that name is returned.
const std::vector<double>* Frame::column(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return &columns[i];
    }
    return nullptr;
}

// Columns are added in a fixed order: the Model::columns() features, then exposure, then mired
// (converted from the sample's kelvin), then one column per Model::extraKeys() entry. Every column
// has exactly samples.size() values.
Frame frame(const std::vector<Sample>& samples) {
    Frame f;
    f.rows = samples.size();
    auto add = [&](std::string name, auto value) {
        std::vector<double> col;
        col.reserve(samples.size());
        for (const auto& s : samples) col.push_back(value(s));
        f.names.push_back(std::move(name));
        f.columns.push_back(std::move(col));
    };
    const auto& cols = columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // A short vector must not end the program: its missing features are missing values.
        add(cols[i], [i](const Sample& s) { return i < s.x.size() ? s.x[i] : std::numeric_limits<double>::quiet_NaN(); });
    }
    add(std::string(exposureName), [](const Sample& s) { return s.exposure; });
    add(std::string(miredName), [](const Sample& s) { return kelvinToMired(s.temperature); });
    for (const auto& key : extraKeys()) {
        add(extraName(key), [&key](const Sample& s) {
            // Unlike a missing feature, which becomes NaN, an absent extras map or key trains as
            // 0.0. This is why ProfileBuilder::learnableExtras only picks keys that every sample
            // has.
            if (!s.extras) return 0.0;
            auto it = s.extras->find(key);
            return it == s.extras->end() ? 0.0 : it->second;
        });
    }
    return f;
}

std::vector<float> featureMatrix(const Frame& frame) { return featureMatrix(frame, columns()); }

// Cell (r, c) sits at r * cols.size() + c; with 3 columns, row 2, column 1 is element 7. A name
// the frame lacks leaves its whole column NaN, and a short column leaves its tail NaN.
std::vector<float> featureMatrix(const Frame& frame, const std::vector<std::string>& cols) {
    std::vector<float> m(frame.rows * cols.size(), std::numeric_limits<float>::quiet_NaN());
    for (std::size_t c = 0; c < cols.size(); ++c) {
        const auto* col = frame.column(cols[c]);
        if (!col) continue;
        for (std::size_t r = 0; r < frame.rows && r < col->size(); ++r) m[r * cols.size() + c] = toFeature((*col)[r]);
    }
    return m;
}

Booster train(const Frame& frame, const std::string& target, const std::function<void()>& beforeRound) {
    return train(frame, target, columns(), beforeRound);
}

Booster train(const Frame& frame, const std::string& target, const std::vector<std::string>& cols,
              const std::function<void()>& beforeRound) {
    // The target and every feature name are checked before any matrix is built, so a bad name
    // throws before any work is done.
    const auto* labels = frame.column(target);
    if (!labels) {
        throw ModelError(ModelError::Code::train,
                         fillText(ORVANE_TEXT("Coloana țintă „%1” nu există în datele de antrenare."), {target}));
    }
    for (const auto& name : cols) {
        if (!frame.column(name)) {
            throw ModelError(ModelError::Code::train,
                             fillText(ORVANE_TEXT("Coloana „%1” nu există în datele de antrenare."), {name}));
        }
    }
    auto all = featureMatrix(frame, cols);
    // A label that is not finite (a temperature of 0 K gives an infinite mired value) would poison
    // every tree: such rows sit out this target only.
    std::vector<float> matrix;
    std::vector<float> y;
    double sum = 0;
    // Rows keep their frame order. Each kept row copies its slice [r·width, (r+1)·width) of the
    // full matrix, so features and labels stay aligned after rows are skipped.
    for (std::size_t r = 0; r < frame.rows; ++r) {
        float label = static_cast<float>((*labels)[r]);
        if (!std::isfinite(label)) continue;
        matrix.insert(matrix.end(), all.begin() + r * cols.size(), all.begin() + (r + 1) * cols.size());
        y.push_back(label);
        sum += label;
    }
    if (y.empty()) {
        throw ModelError(ModelError::Code::train,
                         fillText(ORVANE_TEXT("Nu există valori valide pentru ținta „%1”."), {target}));
    }
    const Params& p = params();
    // XGBoost 1.7 does not estimate the starting score; start from the target's mean.
    double baseScore = sum / static_cast<double>(y.size());
    std::vector<std::pair<std::string, std::string>> xp = {
        {"booster", "gbtree"},
        {"objective", "reg:squarederror"},
        // Histogram splits: the same quality as exact ones at a tenth of the time for thousands of
        // photos; with one thread the result is the same on every run.
        {"tree_method", "hist"},
        {"nthread", "1"},
        {"max_depth", std::to_string(p.maxDepth)},
        {"eta", Numbers::shortest(p.stepSize)},
        {"gamma", Numbers::shortest(p.minLossReduction)},
        {"min_child_weight", Numbers::shortest(p.minChildWeight)},
        {"subsample", Numbers::shortest(p.rowSubsample)},
        {"colsample_bytree", Numbers::shortest(p.columnSubsample)},
        {"seed", std::to_string(p.randomSeed)},
        {"base_score", Numbers::shortest(static_cast<float>(baseScore))},
    };
    // The row count passed is the number of kept labels, not frame.rows, because skipped rows are
    // absent from `matrix`.
    return Booster::train(matrix, y.size(), cols.size(), y, xp, p.maxIterations, cols, beforeRound);
}

void build(const std::vector<Sample>& samples, const fs::path& profileDir, const std::vector<std::string>& extras,
           const Commit& commit, const std::function<void()>& beforeRound) {
    // A random UUID in the name keeps concurrent builds from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("OVS-models-" + Uuid::random().text());
    fs::create_directories(dir);
    // The destructor runs on a normal return and when an exception leaves. Removal errors go into
    // `ec`, so a failed cleanup never replaces the error already being thrown.
    struct RemoveAtEnd {
        const fs::path& dir;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } removeAtEnd{dir};

    std::vector<std::string> targets = {std::string(exposureName), std::string(miredName)};
    for (const auto& key : extras) targets.push_back(extraName(key));

    for (const auto& target : targets) {
        // The frame is built again from the same samples for every target.
        Frame f = frame(samples);
        Booster b = train(f, target, beforeRound);
        const fs::path source = dir / sourceName(target);
        writeFileAtomically(source, b.ubj());
        // The compiled model records the full Model::columns() list as its inputs, matching the
        // default column set that train() used above.
        CompiledModel::compile(source, CompiledModelInfo{columns(), target, std::nullopt}, dir / compiledName(target));
    }
    // Publishing hands ModelStorage a callback that opens the new generation the way Predictor
    // does at run time.
    auto publish = [&] {
        ModelStorage::publish(dir, profileDir, [](const fs::path& generation) {
            Predictor::openModelDirectory(generation);
        });
    };
    // When `commit` is given it decides whether `publish` runs. If it never calls it, nothing
    // reaches the profile folder and build still returns normally.
    if (commit) {
        commit(publish);
    } else {
        publish();
    }
}

}  // namespace orvane::Model
