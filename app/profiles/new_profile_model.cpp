/*
 * Drives the new-profile sheet through three modes: choosing, a professional profile trained from
 * imported catalogs, and an instant profile made from a preset. On appear it takes any values the
 * router hands over and counts catalogs found on disk in the background. It then settles the style
 * source: automatic from catalogs, the neutral preset, or a preset file the user loaded. Slow work
 * goes through offload, which runs it on the background service and posts the result back through
 * the application object. Each completion checks that the sheet still exists and is not closed,
 * and removes whatever it made if it is.
 */
#include "app/profiles/new_profile_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/kit/catalog_sort.h"
#include "app/kit/localization.h"
#include "app/kit/text.h"
#include "app/model/app_model.h"
#include "app/model/router.h"
#include "core/base/error_text.h"
#include "core/base/work_pool.h"
#include "core/catalog/catalog_import.h"
#include "core/catalog/catalog_writer.h"
#include "core/style/style_preset.h"
#include "core/xmp/profile_presets.h"

namespace orvane::profiles {

namespace fs = std::filesystem;

namespace {

// Marked for translation only; each is passed through kit::localized where it is shown.
const char* const invalidPresetText = QT_TRID_NOOP("Fișierul ales nu este un preset Lightroom valid.");
const char* const notAPresetDropText = QT_TRID_NOOP("Trage un fișier preset Lightroom (.xmp).");
const char* const trainingBusyText = QT_TRID_NOOP("Un profil se antrenează acum. Încearcă după ce se termină.");

std::string automaticStyleName() { return kit::localized("Stilul meu").toStdString(); }

// A temporary preset or a profile made for a sheet that is gone: nothing of it may stay behind.
void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

}  // namespace

// Binds each service to its real implementation; the model reaches them only through these
// members, so tests can replace them.
NewProfileServices NewProfileServices::standard() {
    NewProfileServices s;
    s.scan = [] { return CatalogFinder::scan(); };
    s.analyze = [](const Path& catalog) { return Catalog::analyze(catalog); };
    s.buildFromCatalogs = [](const std::vector<TrainingCatalog>& catalogs, const std::string& name) {
        return StylePreset::build(catalogs, name);
    };
    s.buildFromFiles = [](const std::vector<Path>& files, const std::string& name) {
        return StylePreset::buildFromCatalogFiles(files, name);
    };
    s.presetName = [](const Path& preset) { return ProfilePresets::name(preset); };
    s.createProfile = [](const std::string& name, const Path& preset, const std::optional<std::string>& presetName) {
        return ProfilePresets::create(name, preset, presetName);
    };
    s.saveProfile = [](const Profile& profile) { profile.save(); };
    s.createInstant = [](const std::string& name, const Path& preset) {
        return model::AppModel::makeInstantProfile(name, preset);
    };
    s.background = [](Work work) { WorkPool::high().submit(std::move(work)); };
    return s;
}

NewProfileModel::NewProfileModel(model::AppModel& app, model::Router& router, NewProfileServices services,
                                 QObject* parent)
    : QObject(parent), app_(app), router_(router), services_(std::move(services)) {
    // An import while the sheet is open switches the professional step's face; a training that starts
    // or ends changes whether a professional profile can be made now.
    connect(&app_, &model::AppModel::catalogsChanged, this, [this] {
        if (mode_ == Mode::pro) countSmartPreviews();
        emit changed();
    });
    connect(&app_, &model::AppModel::profileBuildChanged, this, &NewProfileModel::changed);
}

// A sheet destroyed without dismiss() still clears an unspent hand-over. closed_ keeps this from
// running after dismiss() already did it.
NewProfileModel::~NewProfileModel() {
    if (!closed_) {
        closed_ = true;
        clearHandOver();
    }
}

// Runs work via services_.background, then hands its result to done through the application
// object's queue, so done runs on that object's thread.
template <class R>
void NewProfileModel::offload(std::function<R()> work, std::function<void(R)> done) {
    QPointer<NewProfileModel> self(this);
    services_.background([self, work = std::move(work), done = std::move(done)] {
        // Holding the result in a shared_ptr lets the posted functor be copied while done still
        // receives R by move.
        auto result = std::make_shared<R>(work());
        // Posted to the application object, which outlives the sheet; `done` asks for the sheet itself.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, done, result] { done(std::move(*result)); }, Qt::QueuedConnection);
    });
}

// ---- derived ----

bool NewProfileModel::nameIsValid() const { return !kit::trimSpacesAndTabs(name_).isEmpty(); }

// A catalog missing raws switches training to previews when the sheet appears.
bool NewProfileModel::anyCatalogMissingRaws() const {
    const auto& catalogs = app_.catalogs();
    return std::any_of(catalogs.begin(), catalogs.end(), [](const TrainingCatalog& c) { return c.rawMissing > 0; });
}

bool NewProfileModel::hasCatalogs() const { return !app_.catalogs().empty(); }

// Pro mode is taller when there are catalogs to list: 760 against 480.
QSize NewProfileModel::sheetSize() const {
    switch (mode_) {
        case Mode::choose: return {720, 470};
        case Mode::instant: return {560, 500};
        case Mode::pro: return {560, hasCatalogs() ? 760 : 480};
    }
    return {};
}

QString NewProfileModel::subtitle() const {
    switch (mode_) {
        case Mode::choose: return kit::localized("Alege cum vrei să construiești profilul");
        case Mode::pro: return kit::localized("Aplicația învață stilul tău din cataloagele importate");
        case Mode::instant: return kit::localized("Pornește imediat dintr-un preset Lightroom");
    }
    return {};
}

// With previews off only usable photos count. With them on, the larger of the preview count and
// usable counts: usable 120 with 300 previews gives 300, and before the count arrives it gives
// 120.
std::int64_t NewProfileModel::trainableCount(const TrainingCatalog& catalog) const {
    if (!fromPreviews_) return catalog.usable;
    const auto it = previewCounts_.find(catalog.id);
    return std::max(it == previewCounts_.end() ? std::int64_t(0) : it->second, catalog.usable);
}

std::int64_t NewProfileModel::chosenPhotoCount() const {
    std::int64_t total = 0;
    for (const TrainingCatalog& c : app_.catalogs())
        if (chosen_.count(c.id)) total += trainableCount(c);
    return total;
}

std::vector<TrainingCatalog> NewProfileModel::listedCatalogs() const {
    return kit::sortTrainingCatalogs(app_.catalogs(), kit::catalogSortSetting(app_.defaults()));
}

// 52 per row plus 4, at least one row, capped at 320: no catalogs gives 56, three give 160, seven
// would give 368 and get 320.
int NewProfileModel::catalogListHeight() const {
    const int n = std::max<int>(int(app_.catalogs().size()), 1);
    return std::min(n * 52 + 4, 320);
}

bool NewProfileModel::showsSortPicker() const { return app_.catalogs().size() >= 2; }

QString NewProfileModel::countLineText() const {
    if (!countLineWarns()) return kit::localized(" fotografii de antrenare");
    return kit::localized(" fotografii. Pentru rezultate bune: minim 500, din cel puțin 3 evenimente diferite.");
}

// Warns while the chosen total is below goodPhotoCount, switching countLineText to the longer
// advice.
bool NewProfileModel::countLineWarns() const { return chosenPhotoCount() < goodPhotoCount; }

bool NewProfileModel::otherTrainingRuns() const { return app_.profileBuild().has_value(); }

// Unlike the create checks, continuing does not wait on creating_.
bool NewProfileModel::canContinue() const { return !closed_ && nameIsValid() && hasStyleSource(); }

// Also refused while any profile is training, since this profile would start its own training at
// once.
bool NewProfileModel::canCreatePro() const {
    return !closed_ && !creating_ && nameIsValid() && !chosen_.empty() && hasStyleSource() && !otherTrainingRuns();
}

bool NewProfileModel::canCreateInstant() const { return !closed_ && !creating_ && nameIsValid() && hasStyleSource(); }

QString NewProfileModel::styleSymbol() const {
    return autoPreset_ ? QStringLiteral("wand.and.stars") : QStringLiteral("doc.text");
}

QString NewProfileModel::styleCaption() const {
    if (customPreset_) return kit::localized("Presetul tău: %1").arg(presetTitle_);
    if (autoPreset_) return kit::localized("Se creează automat din editările tale din Lightroom.");
    return kit::localized(
        "Neutru: aplicația corectează doar expunerea și culoarea. Cu cataloage Lightroom, stilul se creează din "
        "editările tale.");
}

// ---- state changes ----

void NewProfileModel::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void NewProfileModel::setDropTargeted(bool targeted) {
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    emit changed();
}

void NewProfileModel::setFromPreviews(bool on) {
    if (on == fromPreviews_) return;
    fromPreviews_ = on;
    emit changed();
    if (mode_ == Mode::pro) countSmartPreviews();
}

void NewProfileModel::setMode(Mode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    emit modeChanged();
    emit changed();
}

// The disk scan starts first. Every imported catalog starts chosen, and consuming a pending preset
// or automatic style marks handOverUsed_, so closing without creating clears it from the router.
void NewProfileModel::prepareOnAppear() {
    scanning_ = true;
    auto scan = services_.scan;
    offload<std::vector<FoundCatalog>>([scan] { return scan(); },
                                       [self = QPointer<NewProfileModel>(this)](std::vector<FoundCatalog> found) {
                                           if (self && !self->closed_) self->scanEnded(std::move(found));
                                       });

    chosen_.clear();
    for (const TrainingCatalog& c : app_.catalogs()) chosen_.insert(c.id);

    if (router_.pendingAutoPreset()) {
        autoPreset_ = true;
        handOverUsed_ = true;
    }
    if (const auto& preset = router_.pendingPreset()) {
        presetURL_ = *preset;
        presetTitle_ = QString::fromStdString(router_.pendingPresetTitle());
        handOverUsed_ = true;
    }
    // The name typed before importing comes back with the automatic style too, which hands over no preset.
    if (!router_.pendingProfileName().empty()) name_ = QString::fromStdString(router_.pendingProfileName());
    if (anyCatalogMissingRaws()) fromPreviews_ = true;
    // The auto-pro request is one-shot: it is cleared before choosePro so a later appearance
    // starts in choose mode.
    if (router_.newProfileAutoPro() && hasCatalogs()) {
        router_.setNewProfileAutoPro(false);
        choosePro();
    }
    emit changed();
}

// Keeps only found catalogs usable as sources, newest first, with stable_sort keeping scan order
// on equal times. At most maxFoundCatalogs are kept.
void NewProfileModel::scanEnded(std::vector<FoundCatalog> found) {
    scanning_ = false;
    std::vector<FoundCatalog> usable;
    for (FoundCatalog& c : found)
        if (CatalogWriter::isUsableSource(c.url)) usable.push_back(std::move(c));
    std::stable_sort(usable.begin(), usable.end(),
                     [](const FoundCatalog& a, const FoundCatalog& b) { return a.modified > b.modified; });
    if (usable.size() > std::size_t(maxFoundCatalogs)) usable.resize(maxFoundCatalogs);
    foundCatalogs_.clear();
    for (const FoundCatalog& c : usable) foundCatalogs_.push_back(c.url);
    // A preset file the user loaded meanwhile stays; otherwise the style follows what was found.
    if (!customPreset_) useAutomaticStyle();
    emit changed();
    // An instant profile asked for while scanning resumes here, now that the found catalogs are
    // known.
    if (instantWaitsForScan_) {
        instantWaitsForScan_ = false;
        buildAutomaticThenCreateInstant();
    }
}

// The default name only fills an empty field, and a missing style source falls back to the
// automatic one.
void NewProfileModel::choosePro() {
    if (name_.isEmpty()) name_ = kit::localized("Profil profesional");
    if (!hasStyleSource()) autoPreset_ = true;
    setMode(Mode::pro);
    countSmartPreviews();
    emit changed();
}

void NewProfileModel::chooseInstant() {
    if (name_.isEmpty()) name_ = kit::localized("Profil instant");
    useAutomaticStyle();
    setMode(Mode::instant);
    emit changed();
}

void NewProfileModel::goBack() { setMode(Mode::choose); }

// With no imported and no found catalogs there is nothing to learn from, so the neutral preset is
// used. customPreset_ is left as it is; returnToAutomatic clears it first.
void NewProfileModel::useAutomaticStyle() {
    if (app_.catalogs().empty() && foundCatalogs_.empty()) {
        useNeutralStyle();
        return;
    }
    autoPreset_ = true;
    presetURL_.reset();
    presetTitle_.clear();
    emit changed();
}

// neutralPresetURL may throw; the error is shown and the style fields stay as they were.
void NewProfileModel::useNeutralStyle() {
    try {
        const fs::path neutral = app_.neutralPresetURL();
        presetURL_ = neutral;
        autoPreset_ = false;
        customPreset_ = false;
        presetTitle_ = kit::localized("Neutru (doar expunere și culoare)");
        emit changed();
    } catch (...) {
        app_.setError(errorText(std::current_exception()));
    }
}

// A file whose name cannot be read is taken as no valid preset; the current style is then left
// unchanged.
bool NewProfileModel::loadPresetFile(const fs::path& file) {
    std::string title;
    try {
        title = services_.presetName(file);
    } catch (...) {
        app_.setError(std::string(kit::localized(invalidPresetText).toStdString()));
        return false;
    }
    presetURL_ = file;
    autoPreset_ = false;
    customPreset_ = true;
    presetTitle_ = QString::fromStdString(title);
    emit changed();
    return true;
}

// Only the first path with an .xmp suffix, in any letter case, is loaded; the rest are ignored.
bool NewProfileModel::dropPresetFiles(const QStringList& paths) {
    for (const QString& path : paths)
        if (QFileInfo(path).suffix().toLower() == QLatin1String("xmp")) return loadPresetFile(path.toStdString());
    app_.setError(kit::localized(notAPresetDropText).toStdString());
    return false;
}

void NewProfileModel::returnToAutomatic() {
    customPreset_ = false;
    useAutomaticStyle();
    emit changed();
}

// An id not among the imported catalogs is ignored. Unchoosing is always allowed, but a catalog is
// chosen only if it has at least one trainable photo.
void NewProfileModel::toggleCatalog(const Uuid& id) {
    const auto& catalogs = app_.catalogs();
    const auto it = std::find_if(catalogs.begin(), catalogs.end(), [&](const TrainingCatalog& c) { return c.id == id; });
    if (it == catalogs.end()) return;
    if (chosen_.erase(id) == 0) {
        if (trainableCount(*it) < 1) return;
        chosen_.insert(id);
    }
    emit changed();
}

// counting_ rises once per started count and falls once per arrival, so overlapping counts keep it
// above zero until all have returned. The catalogs are copied now for the background work.
void NewProfileModel::countSmartPreviews() {
    if (!fromPreviews_ || app_.catalogs().empty()) return;
    using Counts = std::map<Uuid, std::int64_t>;
    ++counting_;
    emit changed();
    auto analyze = services_.analyze;
    offload<Counts>(
        [analyze, catalogs = app_.catalogs()] {
            Counts counts;
            for (const TrainingCatalog& c : catalogs) {
                const auto stats = analyze(fs::path(c.source));
                // A catalog that cannot be analyzed counts as having no previews.
                counts[c.id] = stats ? stats->previews : 0;
            }
            return counts;
        },
        [self = QPointer<NewProfileModel>(this)](Counts counts) {
            if (!self || self->closed_) return;
            // A count is never stopped: a late one still stores what it found and prunes the choice.
            --self->counting_;
            self->previewCounts_ = std::move(counts);
            std::set<Uuid> kept;
            for (const TrainingCatalog& c : self->app_.catalogs())
                if (self->chosen_.count(c.id) && self->trainableCount(c) > 0) kept.insert(c.id);
            self->chosen_ = std::move(kept);
            emit self->changed();
        });
}

std::vector<TrainingCatalog> NewProfileModel::chosenCatalogs() const {
    std::vector<TrainingCatalog> out;
    for (const TrainingCatalog& c : app_.catalogs())
        if (chosen_.count(c.id)) out.push_back(c);
    return out;
}

void NewProfileModel::creationFailed(const std::string& message) {
    creating_ = false;
    emit changed();
    app_.setError(message);
}

struct NewProfileModel::Made {
    std::optional<Profile> profile;
    std::string error;
};

// True only when the sheet is still open and a profile was made; a closed sheet's profile
// directory is removed, and a failure is reported.
bool NewProfileModel::arrived(const QPointer<NewProfileModel>& self, const Made& made) {
    if (!self || self->closed_) {
        // The sheet closed while the profile was being made: it is not kept.
        if (made.profile) removeQuietly(made.profile->dir());
        return false;
    }
    if (!made.profile) {
        self->creationFailed(made.error);
        return false;
    }
    return true;
}

// ---- the professional profile ----

void NewProfileModel::createProfile() {
    if (!canCreatePro()) return;
    // A non-automatic style needs a preset path, which the work dereferences.
    if (!autoPreset_ && !presetURL_) return;
    const std::string name = kit::trimSpacesAndTabs(name_).toStdString();
    const bool automatic = autoPreset_;
    const std::optional<fs::path> chosenPreset = presetURL_;
    const std::vector<TrainingCatalog> catalogs = chosenCatalogs();
    std::vector<Uuid> ids;
    for (const TrainingCatalog& c : catalogs) ids.push_back(c.id);
    // Training from previews is recorded as the "preview" engine, otherwise "fast".
    const std::string engine = fromPreviews_ ? "preview" : "fast";
    const std::string styleName = automaticStyleName();
    creating_ = true;
    emit changed();

    offload<Made>(
        [s = services_, name, automatic, chosenPreset, catalogs, ids, engine, styleName] {
            Made made;
            std::optional<fs::path> temporary;
            try {
                fs::path preset;
                if (automatic) {
                    preset = s.buildFromCatalogs(catalogs, styleName);
                    temporary = preset;
                } else {
                    preset = *chosenPreset;
                }
                Profile profile =
                    s.createProfile(name, preset, automatic ? std::optional<std::string>(styleName) : std::nullopt);
                profile.catalogIDs = ids;
                profile.engine = engine;
                try {
                    s.saveProfile(profile);
                } catch (...) {
                    // A profile without its catalogs would never train: none is left rather than half of one.
                    removeQuietly(profile.dir());
                    throw;
                }
                made.profile = std::move(profile);
            } catch (...) {
                made.error = errorText(std::current_exception());
            }
            // The profile has its own copy by now (or there is no profile).
            if (temporary) removeQuietly(*temporary);
            return made;
        },
        [self = QPointer<NewProfileModel>(this)](Made made) {
            if (!arrived(self, made)) return;
            model::AppModel& app = self->app_;
            model::Router& router = self->router_;
            // Checked again on arrival because another training can start while this profile is
            // being made.
            if (app.profileBuild()) {
                // Another training began meanwhile: this profile could not start its own.
                removeQuietly(made.profile->dir());
                return self->creationFailed(kit::localized(trainingBusyText).toStdString());
            }
            // Copied before dismiss(), since the sheet may be gone after it; app and router are
            // held as references for the same reason.
            const std::set<Uuid> chosen = self->chosen_;
            app.reload();
            self->creating_ = false;
            self->handOverSpent_ = true;
            self->dismiss();  // may delete the sheet: only locals below
            router.setPendingPreset(std::nullopt);
            router.setPendingProfileName("");
            router.setPendingAutoPreset(false);
            router.setRoute(model::Route::profile(made.profile->id));
            // Catalogs are taken from the reloaded list, filtered by the ids chosen before
            // dismiss().
            std::vector<TrainingCatalog> training;
            for (const TrainingCatalog& c : app.catalogs())
                if (chosen.count(c.id)) training.push_back(c);
            app.learnFromCatalogs(*made.profile, training);
        });
}

// Hands name and style to the router for after the import. handOverSpent_ keeps dismiss() from
// clearing what was just handed over.
void NewProfileModel::continueToLibrary() {
    if (!canContinue()) return;
    router_.setPendingPreset(presetURL_);
    router_.setPendingPresetTitle(presetTitle_.toStdString());
    router_.setPendingAutoPreset(autoPreset_);
    router_.setPendingProfileName(kit::trimSpacesAndTabs(name_).toStdString());
    handOverSpent_ = true;
    model::Router& router = router_;
    dismiss();  // may delete the sheet
    router.setImportRequested(true);
    router.setRoute(model::Route::library());
}

// ---- the instant profile ----

void NewProfileModel::createInstantProfile() {
    if (!canCreateInstant()) return;
    creating_ = true;
    emit changed();
    // A preset already settled is used as it is and is not removed afterwards.
    if (!autoPreset_) return createInstantWith(*presetURL_, false);
    // The automatic style needs the scan's answer first.
    if (scanning_) {
        instantWaitsForScan_ = true;
        return;
    }
    buildAutomaticThenCreateInstant();
}

// Builds the automatic style in the background, then makes the instant profile from it. Too few
// edits to build from, signalled by StylePreset::BuildError, fall back to the neutral preset
// instead of failing.
void NewProfileModel::buildAutomaticThenCreateInstant() {
    struct Built {
        std::optional<fs::path> preset;
        bool tooFew = false;
        std::string error;
    };
    std::function<fs::path()> build;
    const std::string styleName = automaticStyleName();
    if (!app_.catalogs().empty()) {
        // Imported catalogs win; what was found on disk is not read then.
        build = [b = services_.buildFromCatalogs, catalogs = app_.catalogs(), styleName] { return b(catalogs, styleName); };
    } else if (!foundCatalogs_.empty()) {
        build = [b = services_.buildFromFiles, files = foundCatalogs_, styleName] { return b(files, styleName); };
    }
    auto neutral = [this] {
        try {
            createInstantWith(app_.neutralPresetURL(), false);
        } catch (...) {
            creationFailed(errorText(std::current_exception()));
        }
    };
    // Neither imported nor found catalogs: the neutral preset is used without any background work.
    if (!build) return neutral();
    offload<Built>(
        [build] {
            Built built;
            try {
                built.preset = build();
            } catch (const StylePreset::BuildError&) {
                built.tooFew = true;
            } catch (...) {
                built.error = errorText(std::current_exception());
            }
            return built;
        },
        [self = QPointer<NewProfileModel>(this), neutral](Built built) {
            // A closed sheet discards the built preset, since no profile will copy it.
            if (!self || self->closed_) {
                if (built.preset) removeQuietly(*built.preset);
                return;
            }
            if (built.tooFew) return neutral();
            if (!built.preset) return self->creationFailed(built.error);
            self->createInstantWith(*built.preset, true);
        });
}

// temporary marks a built preset, removed after the attempt whether or not a profile was made.
void NewProfileModel::createInstantWith(const fs::path& preset, bool temporary) {
    const std::string name = kit::trimSpacesAndTabs(name_).toStdString();
    offload<Made>(
        [create = services_.createInstant, name, preset, temporary] {
            Made made;
            try {
                made.profile = create(name, preset);
            } catch (...) {
                made.error = errorText(std::current_exception());
            }
            if (temporary) removeQuietly(preset);
            return made;
        },
        [self = QPointer<NewProfileModel>(this)](Made made) {
            if (!arrived(self, made)) return;
            model::AppModel& app = self->app_;
            model::Router& router = self->router_;
            app.reload();
            self->creating_ = false;
            self->dismiss();  // may delete the sheet: only locals below
            router.setRoute(model::Route::profile(made.profile->id));
            // The profile is marked ready after readyDelayMs; the QPointer skips this if the
            // application model is gone by then.
            app.mainExecutor().postAfter(std::chrono::milliseconds(readyDelayMs),
                                         [app = QPointer<model::AppModel>(&app), profile = *made.profile] {
                                             if (app) app->setProfileReady(profile);
                                         });
        });
}

// ---- closing ----

void NewProfileModel::clearHandOver() {
    if (!handOverUsed_ || handOverSpent_) return;
    // The sheet that took the hand-over closed without creating: a later sheet starts afresh.
    router_.setPendingPreset(std::nullopt);
    router_.setPendingAutoPreset(false);
    router_.setPendingProfileName("");
}

// Idempotent through closed_. Hiding the sheet comes last because it may delete this object.
void NewProfileModel::dismiss() {
    if (closed_) return;
    closed_ = true;
    clearHandOver();
    emit changed();
    router_.setShowNewProfile(false);
}

}  // namespace orvane::profiles
