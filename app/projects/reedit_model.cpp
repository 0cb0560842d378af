/*
 * Drives the re-edit page: it remembers the project's settings at opening, turns step presses into
 * job edits and runs the apply sequence. An apply goes startApply, then apply on the main
 * executor, then either a profile switch that leaves at once, or prepareAnalysis, afterAnalysis,
 * delivered and endApply, each reached through a callback that first checks the model still
 * exists. The running_ flag, result_ text and left_ flag decide which bottom bar shows and whether
 * leaving or destruction writes the opening settings back. ReeditServices bundles the outside
 * actions as function objects; standard fills them from the app model and a host made from the
 * shared defaults.
 */
#include "app/projects/reedit_model.h"

#include <QPointer>

#include <cmath>

#include "app/kit/centered_alert.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/options/option_settings.h"
#include "app/platform/lightroom_host.h"
#include "app/projects/project_page_header.h"

namespace orvane::projects {

namespace {

// Looks up the localised form of Romanian source text through the kit.
QString loc(const char* romanian) { return kit::localized(romanian); }

// Kept as source strings so startApply and statusText localise them where they are used.
constexpr const char* preparingText = "Se pregătește reeditarea…";
constexpr const char* rereadingText = "Se reîncarcă editările în Lightroom…";

}  // namespace

// Rounds a step count to a whole number and signs it: 2.5 gives +3, -0.4 rounds to 0 and shows
// without a sign, and -2 shows a minus character followed by 2.
QString stepCountText(double x) {
    const long long n = std::llround(x);  // halves away from zero
    if (n == 0) return QStringLiteral("0");
    if (n > 0) return QLatin1Char('+') + QString::number(n);
    return QString(QChar(0x2212)) + QString::number(-n);
}

ReeditServices ReeditServices::standard(model::AppModel& app) {
    ReeditServices s;
    QPointer<model::AppModel> model(&app);
    // The model is held through a QPointer, so a callback that outlives it falls back: analysis
    // calls done at once.
    s.prepareAnalysis = [model](const std::shared_ptr<Job>& job, Done done) {
        if (model) model->prepareAnalysis(*job, std::move(done));
        else done();
    };
    // A gone model reports no delivery, which delivered treats like a decline.
    s.exportToLightroom = [model](const std::shared_ptr<Job>& job, bool confirmMerge, Delivered done) {
        if (model) model->exportToLightroom(job, confirmMerge, std::move(done));
        else done(std::nullopt);
    };
    // The host is captured by value, so it lives as long as any copy of lightroomRunning.
    std::shared_ptr<platform::LightroomHost> host = platform::makeLinuxLightroomHost(app.sharedDefaults());
    // Running means at least one instance is listed.
    s.lightroomRunning = [host] { return !host->runningInstances().empty(); };
    s.openLightroom = [model] {
        if (model) model->openLightroom(std::nullopt);
    };
    // Lightroom's interface cannot be driven from here: the re-read is reported as not done.
    s.readMetadata = [](std::function<void(bool)> done) { done(platform::readMetadataInLightroom()); };
    // Nothing on this system withholds the permission, so the failure reads as the script's own and
    // the user is told to re-read by hand.
    s.accessibilityTrusted = [] { return true; };
    return s;
}

ReeditModel::ReeditModel(model::AppModel& app, model::Router& router, std::shared_ptr<Job> job,
                         ReeditServices services, QObject* parent)
    : QObject(parent), app_(app), router_(router), job_(std::move(job)), services_(std::move(services)),
      adapter_(job_) {
    const Project& p = project();
    // The base values are what the step labels count from; a fixed value keeps its own base, so
    // the label stays right whichever of the two is set.
    opening_ = p.currentVersion();
    baseBrightness_ = p.globalExposure.value_or(0);
    baseWarmth_ = p.basic ? p.basic->temperature : 0;
    baseFixedE_ = p.fixedExposure.value_or(0);
    baseFixedT_ = p.fixedTemperature.value_or(0);
    // The page's options start as the project's own.
    options::storeOptions(app_.defaults(), p);
    // Both job changes and profile-list changes end in changed, so the page refreshes when either
    // moves.
    connect(&adapter_, &JobAdapter::changed, this, &ReeditModel::changed);
    connect(&app_, &model::AppModel::profilesChanged, this, &ReeditModel::changed);
}

// The opening settings come back only when the page was neither left through goToProject, nor
// mid-apply, nor holding a result.
ReeditModel::~ReeditModel() {
    *alive_ = false;
    // A job the model has replaced or dropped is no longer the project's writer.
    if (!left_ && !running_ && !result_ && app_.holds(*job_)) restoreOpening();
}

// ---- header ----

QString ReeditModel::subtitle() const {
    return kit::localizedCount("Setările se aplică la toate cele %lld fotografii", (long long)project().done());
}

// Re-analysis is refused while this page applies and while the job reports a run in progress.
bool ReeditModel::resetAnalysesEnabled() const { return !running_ && !Job::isRunInProgress(job_->state()); }

void ReeditModel::resetAnalyses() {
    if (resetAnalysesEnabled()) confirmResetAnalyses(*job_);
}

// Linear search over the app's profiles; null when no profile has that id, so callers must handle
// a deleted profile.
const Profile* ReeditModel::profileNamed(const Uuid& id) const {
    for (const Profile& p : app_.profiles())
        if (p.id == id) return &p;
    return nullptr;
}

// Only built profiles are offered; the marked one is the pending choice, or the project's profile
// when none is pending, so an unbuilt project profile leaves nothing marked.
std::vector<ReeditModel::ProfileChoice> ReeditModel::profileChoices() const {
    const Uuid current = chosenProfile_.value_or(project().profileID);
    std::vector<ProfileChoice> choices;
    for (const Profile& p : app_.profiles())
        if (p.isBuilt()) choices.push_back({p.id, QString::fromStdString(p.name), p.id == current});
    return choices;
}

// Falls back to the generic label when no offered profile is marked.
QString ReeditModel::currentProfileName() const {
    for (const ProfileChoice& c : profileChoices())
        if (c.current) return c.name;
    return loc("Profil");
}

bool ReeditModel::jobAllowsProfileSwitch() const {
    // A job whose run or analysis pass still writes the project keeps its profile.
    return !Job::isRunInProgress(job_->state()) && !job_->isAnalysing();
}

bool ReeditModel::profileMenuEnabled() const { return !running_ && !result_ && jobAllowsProfileSwitch(); }

// Picking the project's own profile clears the pending choice rather than storing it, so
// applyEnabled and apply see no switch.
void ReeditModel::chooseProfile(const Uuid& profile) {
    if (!profileMenuEnabled()) return;
    if (profile == project().profileID) chosenProfile_.reset();
    else chosenProfile_ = profile;
    emit changed();
}

bool ReeditModel::showsHistory() const { return project().history && !project().history->empty(); }

// Opening is ignored while history is not enabled, closing always passes; the equality check keeps
// historyOpenChanged from firing on repeats.
void ReeditModel::setHistoryOpen(bool open) {
    if (open && !historyEnabled()) return;
    if (showHistory_ == open) return;
    showHistory_ = open;
    emit historyOpenChanged();
}

// A restore rewrites the project, so the stored options are reloaded from it and the panel rebuilt
// before the popover closes.
void ReeditModel::restoreFromHistory(const EditVersion& version) {
    job_->restoreVersion(version);
    options::storeOptions(app_.defaults(), project());
    renewPanel();
    setHistoryOpen(false);
    emit changed();
}

// ---- content ----

void ReeditModel::setShowOriginal(bool original) {
    if (showOriginal_ == original) return;
    showOriginal_ = original;
    emit changed();
}

// Counts steps from the base that matches the value in use: a fixed exposure two brightnessSteps
// above baseFixedE_ shows +2.
QString ReeditModel::brightnessText() const {
    const Project& p = project();
    const double current = p.fixedExposure ? *p.fixedExposure : p.globalExposure.value_or(0);
    const double base = p.fixedExposure ? baseFixedE_ : baseBrightness_;
    return stepCountText((current - base) / brightnessStep);
}

QString ReeditModel::warmthText() const {
    const Project& p = project();
    const double current = p.fixedTemperature ? *p.fixedTemperature : (p.basic ? p.basic->temperature : 0);
    const double base = p.fixedTemperature ? baseFixedT_ : baseWarmth_;
    return stepCountText((current - base) / warmthStep);
}

// Moves whichever value the label reads: the global exposure when no fixed one is set, else the
// fixed exposure, with the fixed temperature passed through unchanged.
void ReeditModel::stepBrightness(double delta) {
    if (!editingEnabled()) return;
    const Project& p = project();
    if (!p.fixedExposure) job_->setGlobalExposure(delta + p.globalExposure.value_or(0));
    else job_->setFixed(p.fixedTemperature, *p.fixedExposure + delta);
    renewPanel();
}

// Same rule for warmth; the basic temperature keeps its tint, and a project with no basic block
// starts from default values.
void ReeditModel::stepWarmth(double delta) {
    if (!editingEnabled()) return;
    const Project& p = project();
    if (!p.fixedTemperature) {
        const BasicAdjustments b = p.basic.value_or(BasicAdjustments{});
        job_->setBasic({delta + b.temperature, b.tint});
    } else {
        job_->setFixed(*p.fixedTemperature + delta, p.fixedExposure);
    }
    renewPanel();
}

// Bumps reload_ and asks the page to rebuild the adjustments panel, which reads the project only
// when it is built.
void ReeditModel::renewPanel() {
    ++reload_;
    emit panelReload();
}

std::optional<std::filesystem::path> ReeditModel::presetFile() const {
    if (const Profile* p = profileNamed(project().profileID)) return p->preset();
    return std::nullopt;
}

// Brings the project's tuning in line with its profile's; a zero tuning counts as none, so nothing
// is written when the project already has none, and a missing profile counts as zero tuning.
void ReeditModel::syncProfileTuning() {
    const Profile* profile = profileNamed(project().profileID);
    const ProfileTuning tuning = profile ? profile->tuning.value_or(ProfileTuning{}) : ProfileTuning{};
    const std::optional<ProfileTuning> wanted = tuning.isZero() ? std::nullopt : std::optional(tuning);
    if (wanted == project().profileTuning) return;
    job_->setProfileTuning(tuning);
    renewPanel();
}

// ---- leaving ----

void ReeditModel::restoreOpening() {
    // Writes the opening version back only when its settings differ, so an untouched page adds no
    // restore.
    if (!opening_.sameSettings(project().currentVersion())) job_->restoreVersion(opening_);
}

void ReeditModel::goToProject() {
    // left_ tells the destructor the leaving rule has already run.
    left_ = true;
    router_.setRoute(model::Route::project(project().id));
}

// Back link: ignored mid-apply; a delivered result's settings are kept, otherwise the opening ones
// come back.
void ReeditModel::leave() {
    if (running_) return;
    if (!result_) restoreOpening();
    goToProject();
}

void ReeditModel::cancel() {
    if (running_) return;
    restoreOpening();
    goToProject();
}

// Leaves with the settings as they stand.
void ReeditModel::finish() { goToProject(); }

// ---- bottom bar and apply ----

ReeditModel::Bar ReeditModel::bar() const {
    if (running_) return Bar::applying;
    if (result_) return Bar::result;
    return Bar::editing;
}

QString ReeditModel::statusText() const {
    // The job's own status line wins over the page's stage text; before any stage the preparing
    // text shows.
    if (job_->extraStatus()) return QString::fromStdString(*job_->extraStatus());
    if (!stage_.isEmpty()) return stage_;
    return loc(preparingText);
}

QString ReeditModel::applyTitle() const {
    // A project exported before is offered as a re-edit, otherwise as an apply; both show the
    // finished photo count.
    return kit::localizedCount(project().exportedAt ? "Reeditează toate (%lld)" : "Aplică la toate (%lld)",
                   (long long)project().done());
}

bool ReeditModel::applyEnabled() const {
    if (running_) return false;
    // Another profile can only be applied while no run or analysis pass writes the project.
    const bool otherProfile = chosenProfile_ && *chosenProfile_ != project().profileID;
    // A pending switch to another profile waits while the job writes; the current profile can be
    // applied whenever nothing is running.
    return !otherProfile || jobAllowsProfileSwitch();
}

void ReeditModel::startApply() {
    if (!applyEnabled()) return;
    running_ = true;
    job_->setExtraStatus(kit::localized(preparingText).toStdString(), previewProgress);
    emit changed();
    // Apply runs later on the main executor; the QPointer drops the call if the model has gone by
    // then.
    app_.mainExecutor().post([self = QPointer<ReeditModel>(this)] {
        if (self) self->apply();
    });
}

void ReeditModel::apply() {
    // The page's option settings go into the job before either road is taken.
    options::applyOptionSettings(app_.defaults(), *job_);
    const Uuid id = project().id;
    if (chosenProfile_ && *chosenProfile_ != project().profileID) {
        if (!jobAllowsProfileSwitch()) {
            // The job began writing the project meanwhile: nothing is switched, the page stays editable.
            endApply(false);
            return;
        }
        // Only a project delivered before is delivered again once its new run ends.
        if (project().exportedAt) router_.setPendingExport(id);
        // The status line goes first: a project showing one is taken for busy and keeps its profile.
        job_->setExtraStatus(std::nullopt, std::nullopt);
        app_.switchProfile(*chosenProfile_, job_);
        goToProject();
        return;
    }
    // Each road is called through a copy: the page may go while it runs.
    QPointer<ReeditModel> self(this);
    const auto prepare = services_.prepareAnalysis;
    // If the page is gone when analysis ends, the callback only clears the job's status line,
    // which endApply would otherwise have cleared.
    prepare(job_, [self, job = job_] {
        if (self) self->afterAnalysis();
        else job->setExtraStatus(std::nullopt, std::nullopt);
    });
}

void ReeditModel::afterAnalysis() {
    // Delivery passes false for the merge confirmation.
    if (!project().exportedAt) {
        // The new settings stay in the project; the user exports from the project page.
        endApply(true);
        return;
    }
    QPointer<ReeditModel> self(this);
    const auto deliver = services_.exportToLightroom;
    deliver(job_, false, [self, job = job_](std::optional<model::LightroomExportResult> result) {
        if (self) self->delivered(std::move(result));
        else job->setExtraStatus(std::nullopt, std::nullopt);
    });
}

void ReeditModel::delivered(std::optional<model::LightroomExportResult> result) {
    if (!result) {
        // Declined or failed (its error is in the application's alert): the page is editable again.
        endApply(false);
        return;
    }
    const QString summary = QString::fromStdString(model::exportSummaryText(*result));
    // A catalog delivery counts as applied at once; a file delivery opens Lightroom when no
    // instance runs and then asks it to re-read metadata.
    const bool catalog = std::holds_alternative<model::LightroomExportResult::Catalog>(result->value);
    if (catalog) {
        // Lightroom reads the catalog itself; the delivery reopened it there.
        lightroomApplied_ = true;
    } else if (!services_.lightroomRunning()) {
        services_.openLightroom();
    }
    stage_ = loc(rereadingText);
    emit changed();
    // The catalog road ends here with the summary as result, leaving the page.
    if (catalog) {
        result_ = summary;
        endApply(true);
        return;
    }
    QPointer<ReeditModel> self(this);
    const auto readMetadata = services_.readMetadata;
    // The re-read's outcome picks the added sentence: success marks the edits applied, a failure
    // with access trusted asks for a manual re-read, any other failure asks for the permission.
    readMetadata([self, job = job_, summary](bool read) {
        if (!self) {
            job->setExtraStatus(std::nullopt, std::nullopt);
            return;
        }
        QString text = summary;
        if (read) {
            text += QLatin1Char(' ') + loc("Lightroom a citit noile editări.");
            self->lightroomApplied_ = true;
        } else if (self->services_.accessibilityTrusted()) {
            text += QLatin1Char(' ') + loc("Nu am putut comanda Lightroom; fă manual Metadata → Read Metadata from File.");
        } else {
            text += QLatin1Char(' ') + loc("Permite Vendrel la Accesibilitate (Setări sistem → Confidențialitate și "
                                           "securitate), apoi reeditează din nou.");
        }
        self->result_ = text;
        // The page leaves only after a successful re-read; otherwise it stays on the result bar
        // showing the instruction.
        self->endApply(self->lightroomApplied_);
    });
}

// Clears running_ and the job's status line; when leaving, routing happens before both.
void ReeditModel::endApply(bool leavePage) {
    running_ = false;
    if (leavePage) goToProject();
    job_->setExtraStatus(std::nullopt, std::nullopt);
    emit changed();
}

}  // namespace orvane::projects
