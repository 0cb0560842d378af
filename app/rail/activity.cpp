/*
 * Turns the app model's profile build and active jobs into the rail's activity cards and the text
 * and numbers each card shows. activityCards builds a card for the build, then one per job in the
 * order activeJobs returns them, and skips any card whose page the route has open. A job's card
 * goes through JobFacts, which factsOf fills from the job, so jobStatusText and jobFraction depend
 * only on plain values. percentText and barValue turn a card's fraction into its percentage and
 * its bar length.
 */
#include "app/rail/activity.h"

#include <algorithm>
#include <cmath>

#include "app/kit/localization.h"
#include "app/model/app_model.h"
#include "app/model/duration_text.h"

namespace orvane::rail {

namespace {
// Done photos over all photos, e.g. 3 done of 10 gives "3/10"; failed photos are not in the first
// number.
QString counts(const JobFacts& job) { return QStringLiteral("%1/%2").arg(job.done).arg(job.total); }
const QString separator = QStringLiteral(" · ");
}  // namespace

// The caller decides waiting; done, failed and the photo count come from the job's project.
JobFacts factsOf(const Job& job, bool waiting) {
    const Project& p = job.project();
    return {job.state(), p.done(), p.failed(), p.photos.size(), job.extraStatus(), job.remainingSeconds(), waiting};
}

QString jobStatusText(const JobFacts& job) {
    using State = Job::State;
    if (job.waiting) return kit::localized("În așteptare");
    if (job.extraStatus) return kit::localizedMessage(QString::fromStdString(*job.extraStatus));
    // Pausing and cancelling share one message and show no counts.
    if (job.state == State::pausing || job.state == State::cancelling)
        return kit::localized("Se termină fotografiile începute");
    if (job.state == State::paused) return kit::localized("În pauză") + separator + counts(job);
    // A running job shows its counts, then the remaining time when the job has an estimate.
    QString text = counts(job);
    if (job.remainingSeconds) text += separator + QString::fromStdString(model::durationText(*job.remainingSeconds));
    return text;
}

double jobFraction(const JobFacts& job) {
    // The divisor is at least 1, so a job with no photos gives 0 and not NaN; 3 done and 1 failed
    // of 10 gives 0.4.
    return double(job.done + job.failed) / double(std::max<std::size_t>(job.total, 1));
}

double buildFraction(const model::ProfileBuildStatus& build) {
    using Kind = ProfileBuilder::Phase::Kind;
    if (build.note) return 0.02;
    const auto& phase = build.phase;
    // Features fill 0 to 0.8, e.g. 5 of 10 gives 0.4, and give 1.0 when phase.second is 0;
    // evaluation fills 0.8 to 0.95, e.g. 2 of 4 gives 0.875; training stays at 0.97.
    switch (phase.kind) {
        case Kind::features: return phase.second == 0 ? 1.0 : phase.first * 0.8 / phase.second;
        case Kind::evaluation: return 0.8 + phase.first * 0.15 / std::max(phase.second, 1);
        case Kind::training: return 0.97;
    }
    // Reached only for a kind the switch does not list.
    return 0;
}

QString buildDetail(const model::ProfileBuildStatus& build, Date now) {
    const QString head =
        build.note ? kit::localized(QString::fromStdString(*build.note)) : model::phaseText(build.phase);
    // The seconds since the build started, as a double, for durationText.
    const double elapsed = std::chrono::duration<double>(now - build.started).count();
    return head + separator + QString::fromStdString(model::durationText(elapsed));
}

QString percentText(double fraction) {
    const double percent = std::round(fraction * 100);  // halves away from zero
    // A value no integer holds has no defined conversion; it shows as a dash.
    if (!std::isfinite(percent) || std::abs(percent) > 1e15) return QStringLiteral("—%");
    return QStringLiteral("%1%").arg(static_cast<long long>(percent));
}

double barValue(double fraction) { return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0); }

std::vector<ActivityCardData> activityCards(const model::AppModel& model, const model::Route& route, Date now) {
    using model::Route;
    std::vector<ActivityCardData> cards;
    // The build's card is left out while its profile's page is open.
    if (const auto& build = model.profileBuild(); build && route != Route::profile(build->profileID)) {
        cards.push_back({QStringLiteral("brain.head.profile"), kit::localized("Antrenare profil"),
                         QString::fromStdString(build->name), buildDetail(*build, now), buildFraction(*build),
                         Route::profile(build->profileID), build->profileID});
    }
    const auto& queued = model.queued();
    for (const auto& job : model.activeJobs()) {
        const Uuid id = job->project().id;
        // A project's card is left out while its project or reedit page is open.
        if (route == Route::project(id) || route == Route::reedit(id)) continue;
        // The job is waiting when its project's id is in the model's queue.
        const JobFacts facts = factsOf(*job, std::find(queued.begin(), queued.end(), id) != queued.end());
        cards.push_back({QStringLiteral("photo.stack"), kit::localized("Editare proiect"),
                         QString::fromStdString(job->project().name), jobStatusText(facts), jobFraction(facts),
                         Route::project(id), id});
    }
    return cards;
}

}  // namespace orvane::rail
