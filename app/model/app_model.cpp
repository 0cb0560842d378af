/*
 * Implements AppModel's core: the lists read from the store, the job table and its observers, the
 * queue, the error and build setters, and the repeating keep-awake check. A file-level pointer
 * records the most recently constructed model for current(). Jobs are keyed by project id. Each
 * registered job gets an observer that re-emits activeJobsChanged, and the destructor removes
 * these observers. The keep-awake check posts itself again at every firing and holds at most one
 * token.
 */
#include "app/model/app_model.h"

#include <QPointer>

#include <algorithm>

#include "core/base/unicode_text.h"
#include "core/store/store.h"

namespace orvane::model {

namespace {
// Set by each constructor and cleared only by the destructor of that same model, so the last model
// built wins.
AppModel* liveModel = nullptr;
}  // namespace

bool keepAwakeEnabled(const Defaults& defaults) { return defaults.boolValue("keepAwake").value_or(true); }

AppModel::AppModel(std::shared_ptr<MainExecutor> main, std::shared_ptr<Defaults> defaults,
                   std::unique_ptr<platform::KeepAwake> keepAwake, QObject* parent)
    : QObject(parent), main_(std::move(main)), defaults_(std::move(defaults)), keepAwake_(std::move(keepAwake)) {
    // The job table is still empty here, so this first reload reads the disk alone.
    liveModel = this;
    reload();
    scheduleKeepAwake();
}

AppModel::~AppModel() {
    // An observer whose job has left the table is not unobserved here.
    for (auto& [id, observer] : jobObservers_) {
        if (auto it = jobs_.find(id); it != jobs_.end()) it->second->unobserve(observer);
    }
    if (liveModel == this) liveModel = nullptr;
}

AppModel* AppModel::current() { return liveModel; }

void AppModel::reload() {
    CatalogList catalogs = Store::all<TrainingCatalog>(Store::catalogs(), "catalog.json");
    // Stable sort: catalogs with equal names keep the order the store returned.
    std::stable_sort(catalogs.begin(), catalogs.end(), [](const TrainingCatalog& a, const TrainingCatalog& b) {
        return UnicodeText::scalarLess(a.name, b.name);
    });
    ProfileList profiles = Profile::all();
    ProjectList projects = Project::all();
    // A job saves after a debounce: while its project holds changes the disk does not have yet (a new
    // name, photo results), the list shows the job's.
    for (Project& p : projects) {
        const auto found = jobs_.find(p.id);
        if (found == jobs_.end()) continue;
        const Job& job = *found->second;
        // With saveRevision 5 and savedRevision 4, the disk copy is one save behind, so the job's
        // project replaces it.
        if (job.isSaving() || job.savedRevision() < job.saveRevision()) p = job.project();
    }
    // Every list is replaced before any is announced: a screen that refreshes on one reads the others
    // as fresh (a project deleted a moment ago is not listed beside the new profiles).
    catalogs_ = std::move(catalogs);
    profiles_ = std::move(profiles);
    projects_ = std::move(projects);
    emit catalogsChanged();
    emit profilesChanged();
    emit projectsChanged();
}

bool AppModel::hasActiveJob() const {
    return std::any_of(jobs_.begin(), jobs_.end(),
                       [](const auto& entry) { return Job::isRunInProgress(entry.second->state()); });
}

std::vector<std::shared_ptr<Job>> AppModel::activeJobs() const {
    std::vector<std::shared_ptr<Job>> out;
    for (const auto& [id, job] : jobs_) {
        const Job::State s = job->state();
        // A queued job is found by a linear search of queued_ for its project id.
        const bool listed = Job::isRunInProgress(s) || s == Job::State::paused || job->extraStatus().has_value() ||
                            std::find(queued_.begin(), queued_.end(), job->project().id) != queued_.end();
        if (listed) out.push_back(job);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return UnicodeText::scalarLess(a->project().name, b->project().name);  // not localised or case-folded
    });
    return out;
}

void AppModel::setError(std::optional<std::string> message) {
    // Setting the same value again, including nullopt twice, emits nothing.
    if (error_ == message) return;
    error_ = std::move(message);
    emit errorChanged();
}

void AppModel::setProfileBuild(OptionalBuild build) {
    profileBuild_ = std::move(build);
    // Emitted even when the value is unchanged.
    emit profileBuildChanged();
}

void AppModel::setProfileReady(OptionalProfile profile) {
    profileReady_ = std::move(profile);
    emit profileReadyChanged();
}

void AppModel::registerJob(std::shared_ptr<Job> job) {
    const Uuid id = job->project().id;
    // A job replacing another for the same project: the old job's observer is removed first so the
    // old job no longer emits.
    if (auto old = jobs_.find(id); old != jobs_.end()) {
        if (auto observer = jobObservers_.find(id); observer != jobObservers_.end())
            old->second->unobserve(observer->second);
    }
    // A QPointer, so an observer firing after the model is gone does nothing.
    QPointer<AppModel> self(this);
    jobObservers_[id] = job->observe([self](Job::Property p) {
        if (self && (p == Job::Property::state || p == Job::Property::extraStatus)) emit self->activeJobsChanged();
    });
    wireJob(*job);
    jobs_[id] = std::move(job);
    emit activeJobsChanged();
}

void AppModel::setQueued(UuidList queued) {
    if (queued_ == queued) return;
    queued_ = std::move(queued);
    emit queuedChanged();
    // Both signals are emitted because activeJobs() lists queued jobs.
    emit activeJobsChanged();
}

bool AppModel::holds(const Job& job) const {
    const auto found = jobs_.find(job.project().id);
    // Compares addresses, so a replaced job with the same project id is not held.
    return found != jobs_.end() && found->second.get() == &job;
}

const Project& AppModel::current(const Project& listed) const {
    const auto found = jobs_.find(listed.id);
    return found == jobs_.end() ? listed : found->second->project();
}

std::vector<const Project*> AppModel::currentProjects() const {
    std::vector<const Project*> out;
    out.reserve(projects_.size());
    // Each pointer refers either to a job's project or to the list entry, in list order.
    for (const Project& listed : projects_) out.push_back(&current(listed));
    return out;
}

bool AppModel::refusesProjectChange(const Job& job) {
    return Job::isRunInProgress(job.state()) || job.isAnalysing() || job.extraStatus().has_value();
}

void AppModel::scheduleKeepAwake() {
    // Re-armed at every firing; the pointer is checked, so a late firing after the model is gone does
    // nothing.
    main_->postAfter(keepAwakeInterval, [self = QPointer<AppModel>(this)] {
        if (!self) return;
        self->updateKeepAwake();
        self->scheduleKeepAwake();
    });
}

void AppModel::updateKeepAwake() {
    const bool busy = hasActiveJob() || profileBuild_.has_value() ||
                      std::any_of(jobs_.begin(), jobs_.end(),
                                  [](const auto& entry) {
                                      // A second pass is work, whether or not it shows its status line yet.
                                      return entry.second->extraStatus().has_value() || entry.second->isAnalysing();
                                  });
    if (busy && keepAwakeEnabled(*defaults_)) {
        // A token already held is kept, and no signal is emitted.
        if (power_.activity) return;
        // begin may yield no token, and a missing service yields none; the next firing, one
        // interval later, tries again.
        power_.activity = keepAwake_ ? keepAwake_->begin(keepAwakeReason) : nullptr;
        if (power_.activity) emit keepingAwakeChanged();
        return;
    }
    // When idle or with "keepAwake" off, the token is released and the change is announced once.
    if (power_.activity) {
        power_.activity.reset();
        emit keepingAwakeChanged();
    }
}

}  // namespace orvane::model
