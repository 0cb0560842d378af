/*
 * Backs a profile's detail screen by holding an editable copy of the profile, its last saved name
 * and the set of selected catalog ids. User actions become saves, dialogs, routes and builds on
 * the app model. It re-emits changed on the model's build, profile and catalog signals and on the
 * router's preference signal, so views reread derived values such as info rows, visible catalogs
 * and build time. After any build ends, or an import closes, the copy is replaced by the model's
 * stored profile. Writes go through saveProfile, which reports failures as the model's error and
 * reloads on success.
 */
#include "app/profiles/profile_detail_model.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QPointer>

#include <algorithm>

#include "app/kit/catalog_sort.h"
#include "app/kit/centered_alert.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/model/app_model.h"
#include "app/model/router.h"
#include "app/profiles/profiles_list_model.h"
#include "core/base/atomic_file.h"
#include "core/base/error_text.h"
#include "core/xmp/develop_preset.h"

namespace orvane::profiles {

namespace fs = std::filesystem;

namespace {
// Only spaces and tabs are trimmed; an all-blank name becomes empty, which callers treat as no
// name, and "  Botez " gives "Botez".
std::string trimmedOfBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::set<Uuid> idSet(const std::vector<Uuid>& ids) { return {ids.begin(), ids.end()}; }

// Any error, including a path that does not exist, counts as different paths.
bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}
}  // namespace

ProfileDetailServices ProfileDetailServices::standard() {
    ProfileDetailServices s;
    // The writer is a function field, so another one can be given in its place.
    s.writePreset = [](const fs::path& target, std::string_view bytes) { writeFileAtomically(target, bytes); };
    return s;
}

QString profileDateText(const Date& date) {
    // The date's time since the epoch is cut to whole milliseconds for QDateTime, then formatted
    // in the interface locale with hours and minutes; English puts the month first.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QString format =
        kit::englishInterface() ? QStringLiteral("MMM d, yyyy, HH:mm") : QStringLiteral("d MMM yyyy, HH:mm");
    return kit::interfaceLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), format);
}

ProfileDetailModel::ProfileDetailModel(model::AppModel& app, model::Router& router, Profile profile,
                                       ProfileDetailServices services, QObject* parent)
    : QObject(parent), app_(app), router_(router), services_(std::move(services)) {
    // setProfile runs first so profile_ and built_ are set before the saved name and selection are
    // copied from it.
    setProfile(std::move(profile));
    savedName_ = profile_.name;
    selected_ = idSet(profile_.catalogIDs);
    // Both flags start from the current build, so the first signal compares against real state
    // rather than member defaults.
    hadBuild_ = app_.profileBuild().has_value();
    wasTraining_ = isTraining();
    connect(&app_, &model::AppModel::profileBuildChanged, this, [this] {
        const bool has = app_.profileBuild().has_value();
        const bool training = isTraining();
        // An end is the build going from present to absent, whichever profile it was for.
        const bool ended = hadBuild_ && !has;
        const bool flipped = has != hadBuild_ || training != wasTraining_;
        hadBuild_ = has;
        wasTraining_ = training;
        // The end of any build: the stored profile may have new results. The model rereads its lists
        // right after it clears the build, so the copy is taken once that step is over.
        if (ended) {
            // Posting defers the refresh past the model's own reread; the QPointer drops the call
            // if this model was destroyed in between.
            app_.mainExecutor().post([self = QPointer<ProfileDetailModel>(this)] {
                if (self) self->refreshProfile();
            });
        }
        // changed fires only when a build starts or stops or this profile's training flag flips,
        // while buildProgressed fires on every build signal so progress views update.
        if (flipped) {
            emit changed();
        }
        emit buildProgressed();
    });
    connect(&app_, &model::AppModel::profilesChanged, this, &ProfileDetailModel::changed);
    connect(&app_, &model::AppModel::catalogsChanged, this, &ProfileDetailModel::changed);
    connect(&router_, &model::Router::preferredProfileChanged, this, &ProfileDetailModel::changed);
}

void ProfileDetailModel::setProfile(Profile profile) {
    profile_ = std::move(profile);
    built_ = profile_.isBuilt();
}

bool ProfileDetailModel::isTraining() const {
    const auto& build = app_.profileBuild();
    return build && build->profileID == profile_.id;
}

bool ProfileDetailModel::buildRuns() const { return app_.profileBuild().has_value(); }

// Uses the model's usable id for the router's preference, so a preferred but unusable profile is
// not marked.
bool ProfileDetailModel::isDefault() const { return app_.usableProfileID(router_.preferredProfile()) == profile_.id; }

bool ProfileDetailModel::nameChanged() const {
    const std::string trimmed = trimmedOfBlanks(profile_.name);
    // A blank or unchanged edit counts as no change; the trimmed text is compared with the saved
    // name.
    return !trimmed.empty() && trimmed != savedName_;
}

std::vector<TrainingCatalog> ProfileDetailModel::visibleCatalogs() const {
    std::vector<TrainingCatalog> kept;
    for (const TrainingCatalog& c : app_.catalogs()) {
        // A catalog with missing raw files stays visible only when the profile uses previews or it
        // is already selected, so a selection is never hidden.
        if (c.rawMissing == 0 || profile_.usesPreviews() || selected_.count(c.id)) kept.push_back(c);
    }
    // Sorted by the catalog sort stored in the defaults, unlike selectedCatalogs, which keeps
    // library order.
    return kit::sortTrainingCatalogs(std::move(kept), kit::catalogSortSetting(app_.defaults()));
}

std::vector<TrainingCatalog> ProfileDetailModel::selectedCatalogs() const {
    std::vector<TrainingCatalog> out;
    for (const TrainingCatalog& c : app_.catalogs()) {
        if (selected_.count(c.id)) out.push_back(c);
    }
    return out;
}

std::int64_t ProfileDetailModel::selectionSize() const {
    std::int64_t total = 0;
    // Selected ids no longer in the library add nothing, since only the library's catalogs are
    // walked.
    for (const TrainingCatalog& c : selectedCatalogs()) total += c.trainable(&profile_);
    return total;
}

QString ProfileDetailModel::buildButtonText() const {
    return built_ ? kit::localized("Actualizează") : kit::localized("Construiește");
}

std::vector<ProfileDetailModel::InfoRow> ProfileDetailModel::infoRows() const {
    std::vector<InfoRow> rows;
    rows.push_back({QStringLiteral("doc.text"), kit::localized("Preset Lightroom"),
                    kit::localizedMessage(QString::fromStdString(profile_.presetName)), false});
    if (built_) {
        const bool instant = profile_.isInstant();
        // The date cell is empty when the profile counts as built but has no build date.
        rows.push_back({QStringLiteral("checkmark.seal.fill"),
                        instant ? kit::localized("Creat") : kit::localized("Antrenat"),
                        profile_.built ? profileDateText(*profile_.built) : QString(), false});
        rows.push_back({instant ? QStringLiteral("bolt.fill") : QStringLiteral("photo.stack"),
                        instant ? kit::localized("Model") : kit::localized("Fotografii"),
                        instant ? kit::localized("de bază") : QString::number(profile_.samples), false});
    } else {
        // The last field is set to true only on this unbuilt row.
        rows.push_back({QStringLiteral("exclamationmark.triangle.fill"), kit::localized("Stare"),
                        kit::localized("Neconstruit"), true});
    }
    return rows;
}

double ProfileDetailModel::buildSeconds() const {
    const auto& build = app_.profileBuild();
    // Zero when no build runs or the running one is another profile's; elapsed time comes from the
    // main executor's clock.
    if (!build || build->profileID != profile_.id) return 0;
    return std::chrono::duration<double>(app_.mainExecutor().now() - build->started).count();
}

void ProfileDetailModel::setName(const QString& name) {
    const std::string text = name.toStdString();
    // An equal name returns early, so changed does not fire for text that is already held.
    if (text == profile_.name) return;
    profile_.name = text;
    emit changed();
}

bool ProfileDetailModel::saveProfile() {
    try {
        // On failure the message goes to the model's error and false is returned; on success the
        // model reloads so lists pick up the saved profile.
        profile_.save();
    } catch (...) {
        app_.setError(orvane::errorText(std::current_exception()));
        return false;
    }
    app_.reload();
    return true;
}

void ProfileDetailModel::makeDefault() {
    router_.setPreferredProfile(profile_.id);
    emit changed();
}

void ProfileDetailModel::rename() {
    const auto answer = kit::dialogs().askForName(QString::fromStdString(profile_.name),
                                                  kit::localized("Redenumește profilul"),
                                                  kit::localized("Numele este doar o etichetă; presetul și modelul nu se modifică."));
    if (!answer) return;
    profile_.name = answer->toStdString();
    // The saved name is updated before saving, so even a failed save leaves the new name as the
    // one reverts return to.
    savedName_ = profile_.name;
    saveProfile();
    emit nameReset();
    emit changed();
}

void ProfileDetailModel::exportPackage() {
    // Only a built profile that is not training can be exported.
    if (isTraining() || !built_) return;
    const QString extension = QString::fromUtf8(Profile::packageExtension.data(), qsizetype(Profile::packageExtension.size()));
    const auto file = kit::dialogs().chooseSaveFile(kit::localized("Exportă profilul într-un singur fișier"),
                                                    ProfilesListModel::suggestedExportName(profile_.name), extension);
    // A cancelled or empty choice exports nothing.
    if (!file || file->isEmpty()) return;
    try {
        profile_.exportPackage(fs::path(file->toStdString()));
    } catch (...) {
        app_.setError(orvane::errorText(std::current_exception()));
    }
}

void ProfileDetailModel::duplicate() {
    try {
        profile_.duplicate();
    } catch (...) {
        app_.setError(orvane::errorText(std::current_exception()));
        return;
    }
    app_.reload();
}

void ProfileDetailModel::confirmDelete() {
    // Deleting is refused while this profile trains.
    if (isTraining()) return;
    const QString title = kit::localized("Ștergi profilul „%1”?").arg(QString::fromStdString(profile_.name));
    if (!kit::dialogs().confirm(title,
                                kit::localized("Profilul (presetul copiat și modelul) se mută în Coș. Proiectele care îl "
                                               "folosesc nu mai pot procesa fotografii noi."),
                                kit::localized("Șterge")))
        return;
    try {
        profile_.remove();
    } catch (...) {
        app_.setError(orvane::errorText(std::current_exception()));
        return;
    }
    app_.reload();
}

void ProfileDetailModel::choosePreset() {
    if (isTraining()) return;
    const QStringList files = kit::dialogs().chooseFiles(kit::localized("Alege presetul Lightroom (.xmp)"),
                                                         {QStringLiteral("xmp")}, false);
    if (files.isEmpty()) return;
    // Only the first chosen file is used.
    replacePreset(fs::path(files.first().toStdString()));
}

void ProfileDetailModel::replacePreset(const fs::path& chosen) {
    // The bytes read are the bytes checked and the bytes copied.
    std::string bytes;
    std::optional<DevelopPreset> preset;
    try {
        // Reading and parsing share one catch, so an unreadable file and a malformed one both give
        // the same invalid-preset message.
        bytes = readWholeFile(chosen);
        preset = DevelopPreset::parse(bytes, chosen);
    } catch (const std::exception&) {
        app_.setError(kit::localized("Fișierul ales nu este un preset Lightroom valid.").toStdString());
        return;
    }
    // The profile's own preset chosen again: only its name is taken afresh.
    if (!samePath(chosen, profile_.preset())) {
        try {
            // A write failure returns before presetName changes, so the stored name never
            // describes bytes that were not copied.
            services_.writePreset(profile_.preset(), bytes);
        } catch (...) {
            app_.setError(orvane::errorText(std::current_exception()));
            return;
        }
    }
    profile_.presetName = preset->name();
    saveProfile();
    emit changed();
}

void ProfileDetailModel::commitName() {
    const std::string trimmed = trimmedOfBlanks(profile_.name);
    // A blank edit restores the saved name without saving; a real one is saved in its trimmed
    // form.
    if (trimmed.empty()) {
        profile_.name = savedName_;
    } else {
        profile_.name = trimmed;
        savedName_ = trimmed;
        saveProfile();
    }
    emit nameReset();
    emit changed();
}

void ProfileDetailModel::revertName() {
    profile_.name = savedName_;
    emit nameReset();
    emit changed();
}

// Looked up by id on each call; nullptr once the profile is no longer among the model's profiles,
// for instance after deletion.
const Profile* ProfileDetailModel::storedProfile() const {
    const auto& list = app_.profiles();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.id == profile_.id; });
    return it == list.end() ? nullptr : &*it;
}

void ProfileDetailModel::refreshProfile() {
    // A profile that has vanished keeps the editor's copy, yet changed still fires so views
    // reread.
    if (const Profile* stored = storedProfile()) {
        setProfile(*stored);
        savedName_ = profile_.name;
        emit nameReset();
    }
    emit changed();
}

void ProfileDetailModel::setCatalogSelected(const Uuid& catalog, bool on) {
    if (isTraining()) return;
    // Turning on an id already selected, or off one not selected, changes and emits nothing; the
    // selection is not saved to the profile here.
    if (on ? !selected_.insert(catalog).second : selected_.erase(catalog) == 0) return;
    emit changed();
}

void ProfileDetailModel::openCatalogImport() {
    // The profile's id is stored under libraryProfileKey before the import opens.
    app_.defaults().set(libraryProfileKey, Json(profile_.id.text()));
    if (services_.openImport) {
        // The callback may run after this screen is gone, so the QPointer guards it.
        services_.openImport([self = QPointer<ProfileDetailModel>(this)] {
            if (self) self->importClosed();
        });
        return;
    }
    // Without an import service, the router shows the library with an import requested.
    router_.setImportRequested(true);
    router_.setRoute(model::Route::library());
}

void ProfileDetailModel::importClosed() {
    if (const Profile* stored = storedProfile()) {
        setProfile(*stored);
        // After an import the selection resets to the stored profile's catalog ids, dropping
        // unsaved ticks.
        selected_ = idSet(profile_.catalogIDs);
    }
    emit changed();
}

void ProfileDetailModel::startBuild() {
    if (!canBuild()) return;
    app_.learnFromCatalogs(profile_, selectedCatalogs());
}

void ProfileDetailModel::cancelBuild() { app_.cancelProfileBuild(); }

bool ProfileDetailModel::saveTuning(const ProfileTuning& tuning) {
    if (tuning.isZero()) {
        // An all-zero tuning is stored as no tuning at all.
        profile_.tuning.reset();
    } else {
        profile_.tuning = tuning;
    }
    emit changed();
    // changed is emitted before saving, so views show the new tuning even when the save fails.
    if (!saveProfile()) return false;
    // Every project of this profile edits with the new corrections from its next run.
    const std::vector<Project> projects = app_.projects();
    for (const Project& p : projects) {
        // The given tuning, zero included, goes to the job of each project that uses this profile.
        if (p.profileID == profile_.id) app_.makeJob(p)->setProfileTuning(tuning);
    }
    return true;
}

bool ProfileDetailModel::mayLeave(const ProfileTuning& working, bool unsaved) {
    // Leaving is allowed at once when nothing is unsaved or the profile is no longer stored.
    if (!unsaved || !storedProfile()) return true;
    const QString name = QString::fromStdString(profile_.name);
    kit::CenteredAlert alert(kit::localized("Salvezi ajustarea profilului „%1”?").arg(name),
                             kit::localized("Modificările nesalvate ale ajustării se pierd dacă nu le salvezi."),
                             kit::alertReferenceWindow());
    alert.addChoice(kit::localized("Salvează"));
    alert.addChoice(kit::localized("Nu salva"));
    alert.addCancelChoice(kit::localized("Continuă editarea"));
    const QPointer<ProfileDetailModel> self(this);
    const int answer = kit::dialogs().run(alert);
    if (!self) return true;  // the screen went while the question was open
    // Save returns whether saving worked, so a failed save keeps the user here; the second choice
    // leaves without saving; the cancel choice and any other answer keep editing.
    switch (answer) {
        case kit::CenteredAlert::firstButton: return saveTuning(working);
        case kit::CenteredAlert::firstButton + 1: return true;
        default: return false;
    }
}

}  // namespace orvane::profiles
