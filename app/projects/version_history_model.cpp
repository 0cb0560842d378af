/*
 * Turns the history of a job's project into rows for the version list. Each row gets a title, an
 * optional date line, a summary of the settings the version holds, and a flag set when those
 * settings equal the project's current ones. Restores are passed to the callback given at
 * construction, and a rename is kept as the version being renamed plus the name typed for it until
 * it is saved or cancelled. `changed` is re-emitted from the job adapter's `projectChanged`, so
 * any change to the project prompts listeners to rebuild.
 */
#include "app/projects/version_history_model.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include "app/kit/localization.h"

namespace orvane::projects {

namespace {
QString amount(std::int64_t n) { return QString::number(n); }
}  // namespace

// Lists each setting the version turns on, in a fixed order, joined by " · ". Amounts appear only
// when above zero. Skin smoothing shows texture/clarity/sharpness, taken from the version's skin
// parameters or from their defaults. For example, profile correction, straightening, teeth 42 and
// exposure 0.3 give "Corecție de profil · Îndreptare · Albire dinți 42 · Ajustări globale".
QString versionDescription(const EditVersion& v) {
    QStringList labels;
    if (v.profileCorrection.value_or(false)) labels << kit::localized("Corecție de profil");
    if (v.noiseReduction.value_or(false)) labels << kit::localized("Reducere zgomot");
    if (v.straighten.value_or(false)) labels << kit::localized("Îndreptare");
    if (v.crop && v.crop->mode != CropSettings::Mode::none) labels << kit::localized("Decupare");
    if (v.smartReframe.value_or(false)) labels << kit::localized("Reîncadrare inteligentă");
    if (v.teethAmount && *v.teethAmount > 0) labels << kit::localized("Albire dinți") + ' ' + amount(*v.teethAmount);
    if (v.faceLevelAmount && *v.faceLevelAmount > 0)
        labels << kit::localized("Egalizează fețele") + ' ' + amount(*v.faceLevelAmount);
    if (v.subjectMaskAmount && *v.subjectMaskAmount > 0) labels << kit::localized("Mască subiect");
    if (v.skinAmount && *v.skinAmount > 0) {
        const SkinParams skin = v.skinParams.value_or(SkinParams{});
        labels << kit::localized("Netezire piele") + ' ' + amount(skin.texture) + '/' + amount(skin.clarity) + '/' +
                      amount(skin.sharpness);
    }
    // Any non-zero basic setting, a non-zero global exposure, or any preset overrides or untouched
    // keys count as one "global adjustments" entry.
    const bool global = (v.basic && !v.basic->isZero()) || (v.globalExposure && *v.globalExposure != 0) ||
                        (v.presetOverrides && !v.presetOverrides->empty()) ||
                        (v.untouchedKeys && !v.untouchedKeys->empty());
    if (global) labels << kit::localized("Ajustări globale");
    // A version with none of the settings above is described as having no changes.
    if (labels.isEmpty()) return kit::localized("Fără modificări");
    return labels.join(QString::fromUtf8(" · "));
}

QString versionDateText(Date date) {
    // A medium date (abbreviated month) and a short time, in the interface's language.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms);
    return kit::abbreviatedDateText(date) + QStringLiteral(", ") +
           kit::interfaceLocale().toString(when.time(), QLocale::ShortFormat);
}

VersionHistoryModel::VersionHistoryModel(std::shared_ptr<Job> job, Restore onRestore, QObject* parent)
    : QObject(parent), job_(std::move(job)), adapter_(job_), onRestore_(std::move(onRestore)) {
    connect(&adapter_, &JobAdapter::projectChanged, this, &VersionHistoryModel::changed);
}

std::vector<VersionHistoryModel::Row> VersionHistoryModel::rows() const {
    std::vector<Row> rows;
    const Project& project = job_->project();
    // A project without history yields no rows, and the list stays empty.
    if (!project.history) return rows;
    const EditVersion now = project.currentVersion();
    for (const EditVersion& v : *project.history) {
        Row row;
        row.version = v;
        const QString date = versionDateText(v.date);
        // A named version is titled by its name, with its date on a second line; an unnamed one is
        // titled by its date alone.
        if (v.name) {
            row.title = QString::fromStdString(*v.name);
            row.dateLine = date;
        } else {
            row.title = date;
        }
        row.description = versionDescription(v);
        // Compared by settings rather than by id, so every version whose settings equal the
        // current ones is marked current.
        row.current = v.sameSettings(now);
        rows.push_back(std::move(row));
    }
    return rows;
}

void VersionHistoryModel::restore(const EditVersion& version) {
    // Does nothing when no restore callback was given.
    if (onRestore_) onRestore_(version);
}

void VersionHistoryModel::beginRename(const EditVersion& version) {
    newName_ = version.name ? QString::fromStdString(*version.name) : QString();
    renaming_ = version;
}

void VersionHistoryModel::saveRename() {
    // Writes the typed name only if a rename was begun, and ends the rename in either case.
    if (renaming_) job_->renameVersion(renaming_->id, newName_.toStdString());
    renaming_.reset();
}

}  // namespace orvane::projects
