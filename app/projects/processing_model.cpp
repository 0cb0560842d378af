/*
 * Turns one shared Job and the AppModel into what the processing screen shows. Free functions map
 * a JobFacts snapshot to a status pill, an action row, a ring fraction and a count of new exports,
 * and they format a start–end interval. ProcessingModel holds the job, relays its adapter's
 * signals and several AppModel signals as its own, and answers the view's questions with derived
 * text and flags. It also runs three asynchronous flows through the app's main executor: a
 * repeating exports-refresh loop, an estimate tick while the job runs, and the export flow that
 * drives the job's extra status line. Every posted callback carries a copy of the shared alive_
 * flag, which the destructor clears, so callbacks still queued after the model is gone do nothing.
 */
#include "app/projects/processing_model.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "app/kit/centered_alert.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/model/duration_text.h"
#include "app/options/option_settings.h"
#include "core/base/work_pool.h"
#include "core/catalog/export_watch.h"

namespace orvane::projects {

namespace fs = std::filesystem;
using State = Job::State;

namespace {

QString loc(const char* romanian) { return kit::localized(romanian); }

// The duration_cast to milliseconds truncates any finer part of the time point before Qt sees it.
QDateTime toQt(Date date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// True only for the exact string "en" under "language". A missing key, a non-string value or any
// other code selects the Romanian formats.
bool englishDates(const Defaults& defaults) {
    const auto language = defaults.value("language");
    return language && language->is_string() && language->get<std::string>() == "en";
}

}  // namespace

// Takes a snapshot for the pure functions below. "queued" is a linear search of the app's queue
// for this project's id, and the photo counts are narrowed to int.
JobFacts jobFacts(const Job& job, const model::AppModel& model) {
    JobFacts f;
    const Project& p = job.project();
    f.state = job.state();
    const auto& q = model.queued();
    f.queued = std::find(q.begin(), q.end(), p.id) != q.end();
    f.extra = job.extraStatus().has_value();
    f.done = int(p.done());
    f.failed = int(p.failed());
    f.pending = int(p.pending());
    f.total = int(p.photos.size());
    return f;
}

// Precedence is extra status first, then queue membership, then the job's own state. A queued or
// busy-with-extra job never shows its state pill.
PillSpec statusPill(const JobFacts& f, const QString& extraText) {
    using K = kit::StatusKind;
    if (f.extra) return {extraText, QStringLiteral("wand.and.stars"), K::accent};
    if (f.queued) return {loc("În așteptare"), QStringLiteral("clock"), K::accent};
    switch (f.state) {
        case State::idle:
            // An idle job that has already processed photos was stopped part way, so it gets the
            // interrupted wording rather than the ready wording.
            if (f.processed() > 0) return {loc("Întrerupt"), QStringLiteral("circle.dashed"), K::neutral};
            return {loc("Gata de procesare"), QStringLiteral("circle.dashed"), K::neutral};
        case State::running: return {loc("Se procesează"), QStringLiteral("bolt.fill"), K::accent};
        // Pausing and cancelling share one warn-tinted pill, because both are still waiting for
        // the work in flight.
        case State::pausing:
        case State::cancelling:
            return {loc("Se termină fotografiile începute"), QStringLiteral("hourglass"), K::warn};
        case State::paused: return {loc("Pauză"), QStringLiteral("pause.fill"), K::warn};
        case State::cancelled: return {loc("Anulat"), QStringLiteral("xmark"), K::bad};
        case State::finished: break;
    }
    // A finished job shows its result instead of the pill.
    return {loc("Terminat"), QStringLiteral("checkmark"), K::info};
}

// Queue membership overrides the state and offers only dequeue. For idle or cancelled, the main
// button is resume once anything is processed, otherwise start, and it is enabled only with
// pending photos. For example, done 3, failed 1, pending 6 gives resume enabled, reedit offered,
// and reedit enabled unless an extra status is running.
ActionRow actionRow(const JobFacts& f) {
    using M = ActionRow::Main;
    ActionRow row;
    if (f.queued) {
        row.main = M::dequeue;
    } else {
        switch (f.state) {
            case State::running: row.main = M::pauseCancel; break;
            case State::pausing:
            case State::cancelling: row.main = M::spinner; break;
            case State::paused: row.main = M::resumeCancel; break;
            case State::idle:
            case State::cancelled:
                row.main = f.processed() > 0 ? M::resume : M::start;
                row.mainEnabled = f.pending > 0;
                if (f.processed() > 0 && f.done >= 1) {
                    row.reedit = true;
                    row.reeditEnabled = !f.extra;
                }
                break;
            case State::finished: row.main = M::none; break;
        }
    }
    // Retrying failures is decided apart from the main button. It needs at least one failure and
    // is withheld while the job is busy or queued.
    row.retryFailed = f.failed >= 1 && !f.busy() && !f.queued;
    return row;
}

// Totals below 2 divide by 1, so an empty project gives 0 rather than a division by zero. For
// example, 3 processed of 12 gives 0.25.
double ringFraction(const JobFacts& f) {
    const int divisor = f.total < 2 ? 1 : f.total;
    return double(f.processed()) / double(divisor);
}

// The start carries date and time and the end only the time, with an arrow between them. A missing
// bound shows as a dash, so a job never started renders as dash → dash.
QString intervalText(const std::optional<Date>& start, const std::optional<Date>& end, bool english) {
    const QLocale locale(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                 : QLocale(QLocale::Romanian, QLocale::Romania));
    const QString dateFormat = english ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy");
    const QString timeFormat = english ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss");
    const QString dash = QString::fromUtf8("—");
    const QString from =
        start ? locale.toString(toQt(*start), dateFormat + QStringLiteral(", ") + timeFormat) : dash;
    const QString to = end ? locale.toString(toQt(*end), timeFormat) : dash;
    return from + QString::fromUtf8(" → ") + to;
}

// Non-zero only with at least 5 exports and when this count equals the previous read's count, so a
// count that is still changing shows nothing. The baseline is the larger of learned and dismissed,
// and more than 4 must be new: exported 12, lastSeen 12, learned 5 gives 7; learned 8 gives 4,
// which is too few, so 0.
int newExportCount(std::size_t exported, std::size_t lastSeen, std::int64_t learned, std::size_t dismissed) {
    if (exported < 5 || exported != lastSeen) return 0;
    const std::int64_t base = std::max<std::int64_t>(learned, std::int64_t(dismissed));
    const std::int64_t d = std::int64_t(exported) - base;
    return d > 4 ? int(d) : 0;
}

// The production wiring: background work goes to the high-priority pool, export paths come from
// ExportWatch, and folders open through the desktop's file handler as a local file URL.
ProcessingServices ProcessingServices::standard() {
    ProcessingServices s;
    s.background = [](Work work) { WorkPool::high().submit(std::move(work)); };
    s.exportedPaths = [](const fs::path& catalog, const std::set<std::string>& among) {
        return ExportWatch::exportedPaths(catalog, among);
    };
    s.openFolder = [](const fs::path& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    return s;
}

// lastState_ starts at the job's current state, so the first stateChanged that repeats that state
// is ignored.
ProcessingModel::ProcessingModel(model::AppModel& app, model::Router& router, std::shared_ptr<Job> job,
                                 ProcessingServices services, QObject* parent)
    : QObject(parent),
      app_(app),
      router_(router),
      job_(std::move(job)),
      services_(std::move(services)),
      adapter_(job_),
      lastState_(job_->state()) {
    connect(&adapter_, &JobAdapter::changed, this, &ProcessingModel::changed);
    connect(&adapter_, &JobAdapter::stateChanged, this, &ProcessingModel::stateChanged);
    connect(&adapter_, &JobAdapter::remainingChanged, this, &ProcessingModel::estimateChanged);
    connect(&app_, &model::AppModel::queuedChanged, this, &ProcessingModel::changed);
    connect(&app_, &model::AppModel::profilesChanged, this, &ProcessingModel::changed);
    connect(&app_, &model::AppModel::profileBuildChanged, this, &ProcessingModel::changed);
    // A profile build starting or ending changes both the learn availability shown in the card and
    // the banner, so it triggers both refreshes.
    connect(&app_, &model::AppModel::profileBuildChanged, this, &ProcessingModel::bannerChanged);
    // Both schedulers return at once unless their state applies (finished catalog project, running
    // job).
    scheduleRefreshLoop();
    scheduleEstimateTick();
}

// Posted lambdas hold their own copy of this flag and check it before touching the model.
ProcessingModel::~ProcessingModel() { *alive_ = false; }

JobFacts ProcessingModel::facts() const { return jobFacts(*job_, app_); }

PillSpec ProcessingModel::pill() const {
    return statusPill(facts(), job_->extraStatus() ? QString::fromStdString(*job_->extraStatus()) : QString());
}

ActionRow ProcessingModel::actions() const { return actionRow(facts()); }

// The caption counts every photo in the project, whatever its status.
QString ProcessingModel::ringCaption() const { return kit::localizedCount("%lld fotografii", (long long)project().photos.size()); }

bool ProcessingModel::showsPriorityToggle() const {
    // The priority toggle is offered only before any work: idle and nothing processed yet.
    return job_->state() == State::idle && facts().processed() == 0;
}

QString ProcessingModel::estimateText() const {
    // A dash when the job is not running. An ellipsis while it runs but the job has no estimate
    // yet.
    if (job_->state() != State::running) return QString::fromUtf8("—");
    const auto remaining = job_->remainingSeconds();
    if (!remaining) return QString::fromUtf8("…");
    return QString::fromStdString(model::durationText(*remaining, app_.defaults()));
}

QString ProcessingModel::folder() const { return QString::fromStdString(project().folder); }

// Linear search by the project's profile id. Null when that profile no longer exists or the id
// matches none, and profileName then shows the localized placeholder.
const Profile* ProcessingModel::currentProfile() const {
    for (const Profile& p : app_.profiles())
        if (p.id == project().profileID) return &p;
    return nullptr;
}

QString ProcessingModel::profileName() const {
    const Profile* p = currentProfile();
    return p ? QString::fromStdString(p->name) : loc("lipsă");
}

bool ProcessingModel::profileIsMenu() const {
    // The profile can be switched only while idle with no photo done, and only if at least one
    // built profile exists to switch to.
    if (project().done() > 0 || job_->state() != State::idle) return false;
    return std::any_of(app_.profiles().begin(), app_.profiles().end(), [](const Profile& p) { return p.isBuilt(); });
}

// Empty unless the menu applies. Only built profiles are listed, and "current" marks the project's
// own.
std::vector<ProcessingModel::ProfileChoice> ProcessingModel::profileChoices() const {
    std::vector<ProfileChoice> out;
    if (!profileIsMenu()) return out;
    for (const Profile& p : app_.profiles())
        if (p.isBuilt()) out.push_back({p.id, QString::fromStdString(p.name), p.id == project().profileID});
    return out;
}

std::optional<QString> ProcessingModel::saveError() const {
    if (!job_->saveError()) return std::nullopt;
    return QString::fromStdString(*job_->saveError());
}

// Rows follow the project's photo order. A failed photo without an error message gets an empty
// text.
std::vector<ProcessingModel::FailedRow> ProcessingModel::failedRows() const {
    std::vector<FailedRow> rows;
    for (const PhotoItem& photo : project().photos)
        if (photo.status == PhotoItem::Status::failed)
            rows.push_back({QString::fromStdString(photo.name()), QString::fromStdString(photo.error.value_or(""))});
    return rows;
}

QString ProcessingModel::elapsedText() const {
    // Without a recorded elapsed time, the large heading falls back to the finished label.
    if (!project().elapsed) return loc("Terminat");
    return QString::fromStdString(model::durationText(*project().elapsed, app_.defaults()));
}

QString ProcessingModel::resultSubtitle() const {
    const long long failed = (long long)project().failed();
    return kit::localizedCount("%lld fotografii editate", (long long)project().done()) + QStringLiteral(" · ") +
           (failed == 0 ? loc("fără erori") : kit::localizedCount("%lld erori", failed));
}

QString ProcessingModel::intervalValue() const {
    return intervalText(project().startedAt, project().finishedAt, englishDates(app_.defaults()));
}

// Counts only done photos whose exposure correction, in absolute value, reaches the threshold.
// Photos with no exposure value are skipped.
int ProcessingModel::bigCount() const {
    int n = 0;
    for (const PhotoItem& photo : project().photos) {
        if (photo.status != PhotoItem::Status::done) continue;
        const auto ev = project().exposure(photo);
        if (ev && std::abs(*ev) >= bigCorrectionThreshold) ++n;
    }
    return n;
}

QString ProcessingModel::bigHint() const {
    return kit::localizedCount("%lld fotografii au primit o corecție de expunere mare: merită o privire. Arată-mi.", bigCount());
}

// Export and learning both wait until no extra status is running and at least one photo is done.
// Learning also waits for any profile build to end.
bool ProcessingModel::exportEnabled() const { return !job_->extraStatus() && project().done() > 0; }

bool ProcessingModel::learnEnabled() const {
    return !job_->extraStatus() && project().done() > 0 && !app_.profileBuild();
}

std::optional<QString> ProcessingModel::extraStatus() const {
    if (!job_->extraStatus()) return std::nullopt;
    return QString::fromStdString(*job_->extraStatus());
}

int ProcessingModel::newExportCount() const {
    // A project that has never learned counts as having learned 0 exports.
    return projects::newExportCount(exported_.size(), lastSeen_, project().learnedExports.value_or(0), dismissed_);
}

QString ProcessingModel::bannerText() const {
    return kit::localizedCount("%lld fotografii exportate din Lightroom. Învață din ele?", (long long)exported_.size());
}

// Emits only on a real change, so repeated requests for the same sheet do not resync the view.
// sheets_ is indexed by the enum's integer value.
void ProcessingModel::setShowing(Sheet sheet, bool on) {
    if (sheets_[int(sheet)] == on) return;
    sheets_[int(sheet)] = on;
    emit sheetsChanged();
}

// A pending export is checked before auto-start.
void ProcessingModel::appeared() {
    checkPendingExport();
    if (router_.autoStart() == project().id) {
        // The auto-start request is consumed even when the job is not eligible, so it can fire at
        // most once.
        router_.setAutoStart(std::nullopt);
        if (facts().processed() == 0 && job_->state() == State::idle) startEditing();
    }
}

void ProcessingModel::startEditing() {
    // A straightening request starts the job straight away, bypassing the options sheet.
    if (project().straightenRequested) {
        app_.startJob(job_);
        return;
    }
    // Only an explicit false skips the sheet. The saved options are applied to the job first, so
    // it runs with them. A missing setting or true opens the start sheet.
    if (app_.defaults().boolValue(options::keys::openOptionsOnStart) == std::optional<bool>(false)) {
        options::applyOptionSettings(app_.defaults(), *job_);
        app_.startJob(job_);
        return;
    }
    setShowing(Sheet::start, true);
}

void ProcessingModel::retrySave() {
    // The flush callback may run after the app model is gone. The QPointer turns the error report
    // into a no-op then.
    QPointer<model::AppModel> app(&app_);
    job_->flush([app](const std::optional<SaveError>& error) {
        if (error && app) app->setError(error->what());
    });
}

void ProcessingModel::openFolder() {
    const fs::path folder(project().folder);
    // The error_code overload keeps fs::exists from throwing on an unreachable path. Such a path
    // counts as missing and gets the alert.
    std::error_code ec;
    if (!folder.empty() && fs::exists(folder, ec)) {
        // An unset openFolder service makes an existing folder a silent no-op.
        if (services_.openFolder) services_.openFolder(folder);
        return;
    }
    kit::CenteredAlert alert(loc("Folderul nu e disponibil"),
                             loc("Nu găsesc ") + QString::fromStdString(project().folder) +
                                 loc(". Dacă fotografiile sunt pe un disc extern, conectează-l și încearcă din nou."));
    alert.addChoice(QStringLiteral("OK"));
    kit::dialogs().run(alert);
}

void ProcessingModel::startExport() {
    static constexpr const char* preparing = "Se pregătește exportul…";
    // The previous summary is cleared first, so the screen never shows an old result while a new
    // export runs.
    exportMessage_.reset();
    emit exportMessageChanged();
    // The status line doubles as the progress bar: 0.01 while analysis is prepared, then 0.03 once
    // the export itself begins.
    job_->setExtraStatus(std::string(preparing), 0.01);
    // The flow holds the job and the model, never the screen: it ends (and clears the status line)
    // also when the screen has gone meanwhile; only the summary needs the screen.
    QPointer<ProcessingModel> self(this);
    QPointer<model::AppModel> app(&app_);
    std::shared_ptr<Job> job = job_;
    app_.prepareAnalysis(*job, [self, app, job] {
        // If the app model vanished during preparation, only the status line is cleared and no
        // export starts.
        if (!app) {
            job->setExtraStatus(std::nullopt, std::nullopt);
            return;
        }
        job->setExtraStatus(std::string(preparing), 0.03);
        // A null result yields no summary, but the status line is cleared on every path through
        // this callback.
        app->exportToLightroom(job, true, [self, app, job](std::optional<model::LightroomExportResult> result) {
            if (result) {
                if (self) {
                    self->exportMessage_ = QString::fromStdString(model::exportSummaryText(*result));
                    emit self->exportMessageChanged();
                }
                // After a catalog write the delivery itself reopened Lightroom on the catalog.
                if (app && std::holds_alternative<model::LightroomExportResult::Xmp>(result->value))
                    app->openLightroom(std::nullopt);
            }
            job->setExtraStatus(std::nullopt, std::nullopt);
        });
    });
}

void ProcessingModel::checkPendingExport() {
    // Acts only on a request for this project.
    if (router_.pendingExport() != project().id) return;
    const State s = job_->state();
    if (s == State::finished) {
        // The request is cleared before exporting, so a later state change cannot start a second
        // export.
        router_.setPendingExport(std::nullopt);
        startExport();
        return;
    }
    // Only a job that will finish by itself keeps the request waiting; for any other the export
    // button is there to press, and a request left behind would fire unexpectedly much later. While
    // the project's profile change is under way the model is about to start its next job, which the
    // screen follows.
    const bool willFinish =
        s == State::running || s == State::pausing || facts().queued || app_.isChanging(project().id);
    if (!willFinish) router_.setPendingExport(std::nullopt);
}

void ProcessingModel::stateChanged() {
    const State s = job_->state();
    // Repeated notifications of an unchanged state are dropped here, so the loops are not
    // restarted needlessly.
    if (s == lastState_) return;
    lastState_ = s;
    // The pending export waits for the state change that finishes the job.
    if (router_.pendingExport() == project().id && s == State::finished) checkPendingExport();
    scheduleRefreshLoop();
    scheduleEstimateTick();
}

void ProcessingModel::scheduleRefreshLoop() {
    // A change of the job's state restarts the loop (the first pass at once); a pass of an older loop
    // finds a newer number and stops. Only a finished catalog project has exports to read.
    const std::uint64_t loop = ++refreshLoop_;
    if (!project().catalogPath || job_->state() != State::finished) return;
    // The first pass is posted without delay. Later passes follow at exportRefreshInterval.
    app_.mainExecutor().post([this, alive = alive_, loop] {
        if (*alive) refreshPass(loop);
    });
}

void ProcessingModel::refreshPass(std::uint64_t loop) {
    // A pass from an older generation ends its loop here.
    if (loop != refreshLoop_) return;
    refreshExports();
    app_.mainExecutor().postAfter(exportRefreshInterval, [this, alive = alive_, loop] {
        if (*alive) refreshPass(loop);
    });
}

void ProcessingModel::scheduleEstimateTick() {
    if (job_->state() != State::running) return;
    // The state at scheduling time is captured with the callback.
    app_.mainExecutor().postAfter(estimateTick, [this, alive = alive_, state = lastState_] {
        if (!*alive || job_->state() != State::running) return;
        emit estimateChanged();
        // The tick re-arms only if the state is unchanged since it was scheduled. After any
        // change, stateChanged has started a fresh chain already, so at most one chain keeps
        // ticking.
        if (state == lastState_) scheduleEstimateTick();
    });
}

void ProcessingModel::refreshExports() {
    if (!project().catalogPath || job_->state() != State::finished) return;
    // Only paths of done photos are asked about, since only edited photos can have been exported.
    std::set<std::string> among;
    for (const PhotoItem& photo : project().photos)
        if (photo.status == PhotoItem::Status::done) among.insert(photo.path);
    const fs::path catalog(*project().catalogPath);
    auto read = services_.exportedPaths;
    // The background work gets copies of the reader, catalog path and path set, so it never reads
    // the model off the main thread.
    services_.background([main = app_.sharedMainExecutor(), read, catalog, among,
                          self = QPointer<ProcessingModel>(this), alive = alive_] {
        auto value = read(catalog, among);
        main->post([self, alive, value = std::move(value)] {
            // A read that returned no value keeps the previous exports. A destroyed model drops
            // the result.
            if (!*alive || !self || !value) return;
            // lastSeen_ takes the previous count before it is replaced. newExportCount uses this
            // to require two matching reads before the banner appears.
            self->lastSeen_ = self->exported_.size();
            self->exported_ = *value;
            emit self->bannerChanged();
        });
    });
}

}  // namespace orvane::projects
