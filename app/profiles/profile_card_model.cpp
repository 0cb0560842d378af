/*
 * Derives what a profile's row shows and does, without widgets. The row's colour comes from
 * hashing the id text into one of eight table rows. Its summary line is built from localized
 * pieces, and a ProfileCardState is computed from the profile, the app model's running build and
 * the router's preferred profile. The actions ask through the shared dialogs and report save or
 * remove failures as the model's error, reloading the model only after a success. Training keeps
 * only those of the library's catalogs that the profile lists, and falls back to opening the
 * profile's page when none remain.
 */
#include "app/profiles/profile_card_model.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "core/base/error_text.h"

namespace orvane::profiles {

std::int64_t stableHash31(std::string_view text) {
    // Unsigned arithmetic wraps by definition; the result is the two's-complement value.
    std::uint64_t h = 0;
    // Each byte is taken as unsigned, so UTF-8 bytes above 127 add 128–255 rather than a negative
    // value; "abc" gives (97×31+98)×31+99 = 96354.
    for (unsigned char b : text) h = h * 31u + b;
    return static_cast<std::int64_t>(h);
}

int colorIndexOfHash(std::int64_t hash) {
    // Subtracting from 0u is the two's-complement negation, so even the most negative hash gets
    // its magnitude, 2^63, without signed overflow; -9 gives 9 and index 1.
    const std::uint64_t magnitude = hash < 0 ? 0u - static_cast<std::uint64_t>(hash) : static_cast<std::uint64_t>(hash);
    return static_cast<int>(magnitude % 8u);
}

int profileColorIndex(const Uuid& id) { return colorIndexOfHash(stableHash31(id.text())); }

QColor profileColor(const Uuid& id) {
    static constexpr std::array<std::array<double, 3>, 8> table{{
        {0.25, 0.52, 1.0},
        {1.0, 0.58, 0.2},
        {0.2, 0.72, 0.45},
        {0.62, 0.38, 0.92},
        {0.95, 0.35, 0.55},
        {0.12, 0.7, 0.75},
        {0.93, 0.3, 0.28},
        {0.35, 0.36, 0.84},
    }};
    // The index is always 0 to 7, so it stays within the eight rows.
    const auto& c = table[std::size_t(profileColorIndex(id))];
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]));
}

QString profileDateText(Date date) { return kit::abbreviatedDateText(date); }

QString profileSubtitle(const Profile& profile) {
    QStringList pieces;
    if (profile.isInstant()) {
        pieces << kit::localized("Profil instant · model de bază");
        // An instant profile that was never built gets no date piece, leaving two pieces.
        if (profile.built) pieces << kit::localized("creat %1").arg(profileDateText(*profile.built));
    } else {
        // Trained profiles always show both counts, even zero: no samples and two catalogs give
        // the two count pieces and, when unbuilt, no date.
        pieces << kit::localized("%1 fotografii de antrenare").arg(QString::number(profile.samples));
        pieces << kit::localized("%1 cataloage").arg(QString::number(profile.catalogIDs.size()));
        if (profile.built) pieces << kit::localized("actualizat %1").arg(profileDateText(*profile.built));
    }
    return pieces.join(QString::fromUtf8(" · "));
}

ProfileCardState cardState(const Profile& profile, const model::AppModel& model, const model::Router& router) {
    ProfileCardState s;
    s.built = profile.isBuilt();
    s.needsUpdate = profile.needsUpdate();
    s.anyBuild = model.profileBuild().has_value();
    // Only read when some build runs, so the empty optional is never dereferenced.
    s.training = s.anyBuild && model.profileBuild()->profileID == profile.id;
    // Both sides are optional, so an empty usable id never matches any profile.
    s.isDefault = model.usableProfileID(router.preferredProfile()) == std::optional<Uuid>(profile.id);
    s.pillText = s.built ? kit::localized("Construit") : kit::localized("Neconstruit");
    s.pillSymbol = s.built ? QStringLiteral("checkmark") : QStringLiteral("exclamationmark.triangle");
    s.pillKind = s.built ? kit::StatusKind::ok : kit::StatusKind::warn;
    s.colouredTile = s.built;
    // The train button is left out only for a built, current profile that is not training. The
    // training label wins over the update label, so a built profile under training still shows its
    // button.
    if (!(s.built && !s.needsUpdate && !s.training)) {
        s.trainText = s.training      ? kit::localized("Se antrenează…")
                      : s.needsUpdate ? kit::localized("Actualizează")
                                      : kit::localized("Antrenează");
    }
    // Any build under way disables training on every card, while delete is blocked only on the
    // card whose own build runs.
    s.trainEnabled = !s.anyBuild;
    s.deleteEnabled = !s.training;
    s.defaultButton = s.built;
    return s;
}

QString deleteOneQuestion(const std::string& name) {
    return kit::localized("Ștergi profilul „%1”?").arg(QString::fromStdString(name));
}

QString deleteInformative() {
    return kit::localized(
        "Profilul (presetul copiat și modelul) se mută în Coș. Proiectele care îl folosesc nu mai pot procesa "
        "fotografii noi.");
}

void openProfile(model::Router& router, const Profile& profile) { router.setRoute(model::Route::profile(profile.id)); }

bool renameProfile(model::AppModel& model, const Profile& profile) {
    const std::optional<QString> name =
        kit::dialogs().askForName(QString::fromStdString(profile.name), kit::localized("Redenumește profilul"),
                                  kit::localized("Numele este doar o etichetă; presetul și modelul nu se modifică."));
    if (!name) return false;
    Profile renamed = profile;
    renamed.name = name->toStdString();
    try {
        renamed.save();
    } catch (...) {
        model.setError(errorText(std::current_exception()));
        // A failed save still counts as a given name; the model is not reloaded, so its list keeps
        // the stored name.
        return true;
    }
    model.reload();
    return true;
}

void deleteProfile(model::AppModel& model, const Profile& profile) {
    if (!kit::dialogs().confirm(deleteOneQuestion(profile.name), deleteInformative(), kit::localized("Șterge"))) return;
    try {
        profile.remove();
    } catch (...) {
        model.setError(errorText(std::current_exception()));
        return;
    }
    model.reload();
}

void makeDefaultProfile(model::Router& router, const Profile& profile) { router.setPreferredProfile(profile.id); }

void trainProfile(model::AppModel& model, model::Router& router, const Profile& profile) {
    std::vector<TrainingCatalog> catalogs;
    // Walks the library in its own order and keeps each catalog whose id the profile lists; listed
    // ids no longer in the library are dropped.
    for (const TrainingCatalog& c : model.catalogs())
        if (std::find(profile.catalogIDs.begin(), profile.catalogIDs.end(), c.id) != profile.catalogIDs.end())
            catalogs.push_back(c);
    // With none left nothing is started.
    if (catalogs.empty()) {
        openProfile(router, profile);
        return;
    }
    model.learnFromCatalogs(profile, catalogs);
}

}  // namespace orvane::profiles
