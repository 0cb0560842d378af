/*
 * Saves every job and then replaces the running process with a fresh copy of the application.
 * pauseAndFlushAll walks the job table one job at a time through a shared FlushRun and stops at
 * the first save error. relaunchApplication chains that flush into starting the new copy and then
 * terminating this process. The new copy is given this process id, which previousInstance reads
 * back from the arguments so that waitForPreviousInstance can wait for the old process to end. A
 * failed save or a failed start is set as the model's error, and this process keeps running.
 */
#include "app/model/relaunch.h"

#include <QCoreApplication>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/base/process_control.h"

namespace orvane::model {

namespace {
// Owned through shared_ptr, and each pending save callback holds a copy, so the run lives until
// the last job reports; next indexes the job to flush next.
struct FlushRun {
    std::vector<std::shared_ptr<Job>> jobs;
    std::size_t next = 0;
    std::function<void(std::optional<std::string>)> done;
};

// Each job's completion starts the next job, so saves run one after another. An empty table calls
// done at once. The first error ends the walk, and later jobs are neither paused nor flushed.
void flushNext(std::shared_ptr<FlushRun> run) {
    if (run->next == run->jobs.size()) {
        run->done(std::nullopt);
        return;
    }
    // The index is advanced before pauseAndFlush is called, so a callback that runs synchronously
    // and recurses still picks up the following job.
    const std::shared_ptr<Job> job = run->jobs[run->next++];
    job->pauseAndFlush([run](const std::optional<SaveError>& error) {
        if (error) {
            run->done(std::string(error->what()));
            return;
        }
        flushNext(run);
    });
}
}  // namespace

// The job pointers are copied into a vector first, so the walk does not depend on the table while
// saves are running.
void pauseAndFlushAll(const AppModel::JobTable& jobs, std::function<void(std::optional<std::string>)> done) {
    auto run = std::make_shared<FlushRun>();
    for (const auto& [id, job] : jobs) run->jobs.push_back(job);
    run->done = std::move(done);
    flushNext(std::move(run));
}

// Takes the first argument that starts with afterExitOption and has a number above 1 after it.
// Pids 0 and 1, negative numbers and non-numeric text are skipped, and the scan goes on.
std::optional<pid_t> previousInstance(const QStringList& arguments) {
    for (const QString& a : arguments) {
        if (!a.startsWith(QLatin1String(afterExitOption))) continue;
        bool ok = false;
        const int pid = a.mid(static_cast<int>(std::strlen(afterExitOption))).toInt(&ok);
        if (ok && pid > 1) return pid;
    }
    return std::nullopt;
}

// Any std::exception from waitForProcessExit becomes false.
bool waitForPreviousInstance(pid_t pid, std::chrono::milliseconds deadline) {
    try {
        waitForProcessExit(pid, deadline);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// An empty start or terminate falls back to a detached QProcess and to SIGTERM sent to this
// process.
void relaunchApplication(std::function<bool(const QString&, const QStringList&)> start, std::function<void()> terminate) {
    if (!start) start = [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); };
    if (!terminate) terminate = [] { ::kill(::getpid(), SIGTERM); };
    auto go = [start, terminate](std::optional<std::string> error) {
        AppModel* m = AppModel::current();
        if (error) {
            if (m) m->setError(*error);
            return;
        }
        const QString program = QCoreApplication::applicationFilePath();
        // The argument is afterExitOption followed directly by this pid, the form previousInstance
        // parses.
        const QStringList args{QLatin1String(afterExitOption) + QString::number(::getpid())};
        // When the start fails, the process is not terminated, so the user stays in a working
        // application.
        if (!start(program, args)) {
            if (m) m->setError(qtTrId("Aplicația nu a putut reporni: %1").arg(program).toStdString());
            return;
        }
        terminate();
    };
    // Without a current model there are no jobs to flush, so go runs at once with no error.
    if (AppModel* m = AppModel::current())
        pauseAndFlushAll(m->jobs(), go);
    else
        go(std::nullopt);
}

}  // namespace orvane::model
