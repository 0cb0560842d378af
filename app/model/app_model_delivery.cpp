// Delivering a project to Lightroom. The roads run on the main thread as chains of posted steps:
// questions are modal, pauses go through the injected sleeper, the writes run on the high-priority
// pool and their progress comes back as posted tasks, in the order reported.
#include <QPointer>

#include <algorithm>

#include "app/model/app_model.h"
#include "app/model/decoder_log.h"
#include "core/base/error_text.h"
#include "core/base/work_pool.h"
#include "core/catalog/catalog_writer.h"
#include "core/xmp/exporter.h"

namespace fs = std::filesystem;

namespace orvane::model {

namespace {

// Messages published through setError when a delivery stops before anything is written. The tests
// compare the published text word for word.
constexpr const char* noProfileText = "Profilul proiectului nu mai există.";
constexpr const char* nothingDoneText = "Nu există fotografii editate de exportat.";

// The elapsed time reported to the user, in seconds.
double elapsed(Date from, Date to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace

// State shared by every step of one catalog delivery. It is held by shared_ptr, so each posted
// step and callback keeps it alive until the road ends. From writeProjectToCatalog onward, every
// exit calls run->done instead of the caller's done.
struct AppModel::CatalogRun {
    std::shared_ptr<Job> job;
    fs::path catalog;
    fs::path preset;
    DeliveryDone done;
    // Becomes true only in catalogLockPass, after the user agrees to write over a lock that no
    // running Lightroom holds. It is then handed to the catalog write.
    bool ignoreStaleLock = false;
    // Stamped in catalogWrite rather than when the road begins. The quit and the lock waits are
    // therefore left out of the reported seconds. In the stale-lock test that is 20 pauses of 500
    // ms, which the result must not include.
    Date start;
};

// Replaces the whole set. delivery() later fills in any service left unset with its default.
void AppModel::setDeliveryServices(DeliveryServices services) { delivery_ = std::move(services); }

// Fills each missing service with a default on first use and returns the stored set. The host is
// the Linux host built on defaults_. The default confirm declines every question, and the default
// sleeper posts the resume to the main executor after the delay. Injected services are kept as
// they are, because only empty ones are filled.
const AppModel::DeliveryServices& AppModel::delivery() {
    if (!delivery_) delivery_.emplace();
    auto& d = *delivery_;
    if (!d.host) d.host = platform::makeLinuxLightroomHost(defaults_);
    // Declining by default means that, without an injected question, every question ends the road
    // with nothing written.
    if (!d.confirm) d.confirm = [](const std::string&, const std::string&, const std::string&) { return false; };
    if (!d.sleep) {
        d.sleep = [main = main_](std::chrono::nanoseconds delay, std::function<void()> resume) {
            main->postAfter(delay, std::move(resume));
        };
    }
    return d;
}

// Returns false without opening anything when the host cannot find the program. Otherwise it opens
// the program on the given catalog, or on none.
bool AppModel::openLightroom(const std::optional<fs::path>& catalog) {
    const auto& host = delivery().host;
    if (!host->locate()) return false;
    host->open(catalog);
    return true;
}

// Looks up the project's profile by id among the loaded profiles. On a miss it publishes
// noProfileText and returns null, so callers only have to end the road.
const Profile* AppModel::deliveryProfile(const Job& job) {
    const auto profile = std::find_if(profiles_.begin(), profiles_.end(),
                                      [&](const Profile& p) { return p.id == job.project().profileID; });
    if (profile != profiles_.end()) return &*profile;
    setError(std::string(noProfileText));
    return nullptr;
}

// Common exit for roads that have set the delivering flag. The flag is cleared before done runs,
// so a done that starts another delivery is not refused as busy. A nullopt result means the road
// stopped or failed.
void AppModel::endDelivery(const std::shared_ptr<Job>& job, const DeliveryDone& done,
                           std::optional<LightroomExportResult> result) {
    job->setDelivering(false);
    if (done) done(std::move(result));
}

// Checks run in this order: busy, nothing done, a catalog path, the profile, then the export
// folder. Early exits before setDelivering(true) call done directly and leave the flag untouched.
// A call made while a delivery runs therefore ends at once with nullopt.
void AppModel::exportToLightroom(const std::shared_ptr<Job>& job, bool confirmMerge, DeliveryDone done) {
    if (job->isDelivering()) {
        if (done) done(std::nullopt);
        return;
    }
    if (job->project().done() == 0) {
        setError(std::string(nothingDoneText));
        if (done) done(std::nullopt);
        return;
    }
    // The done-photo check above applies to both roads. The catalog road repeats the busy and
    // profile checks itself because it can also be entered directly.
    if (job->project().catalogPath) return writeProjectToCatalog(job, fs::path(*job->project().catalogPath), done);

    const Profile* profile = deliveryProfile(*job);
    if (!profile) {
        if (done) done(std::nullopt);
        return;
    }
    // The first sidecar export takes the project folder as its export folder. The second check
    // ends the road if the folder is still unset after that.
    if (!job->project().exportFolder) job->setExportFolder(fs::path(job->project().folder));
    if (!job->project().exportFolder) {
        if (done) done(std::nullopt);
        return;
    }
    const fs::path folder(*job->project().exportFolder);
    // Only sidecars already present in the folder count as conflicts. With confirmMerge false they
    // are merged without a question; the sidecar test gets 12 updated on its third delivery.
    const auto existing = Exporter::conflicts(job->project(), folder);
    if (confirmMerge && !existing.empty()) {
        // The title carries the count: 12 existing sidecars give "12 XMP-uri există deja".
        const bool merge = delivery().confirm(
            std::to_string(existing.size()) + " XMP-uri există deja",
            "Se îmbină: ratingul, culorile, pick-urile și celelalte date (Photo Mechanic, Cullibrate etc.) rămân; "
            "se actualizează doar setările Develop. Un XMP care nu e al aplicației primește o singură dată o "
            "copie .xmp.bak-original.",
            "Îmbină");
        if (!merge) {
            if (done) done(std::nullopt);
            return;
        }
    }
    // Stamped before the offload, so the reported seconds cover both the write and the wait for
    // the save.
    const Date start = main_->now();
    // The flag is set only after every question, so none of the returns above needs to clear it.
    job->setDelivering(true);
    // The write runs on the high-priority pool and works on copies of the project, the preset path
    // and the folder. The completion runs on main_ and does nothing once the model has been
    // destroyed.
    offload(
        main_, WorkPool::high(),
        [project = job->project(), preset = profile->preset(), folder] {
            return Exporter::write(project, DevelopPreset::load(preset), folder);
        },
        [self = QPointer<AppModel>(this), job, done, start](Outcome<Exporter::SidecarCounts> outcome) {
            if (!self) return;
            if (!outcome.ok()) {
                logDecoderDetails(outcome.error());
                self->setError(orvane::errorText(outcome.error()));
                return self->endDelivery(job, done, std::nullopt);
            }
            const auto counts = outcome.value();
            // The project is marked and saved before the result is reported. A failed save ends
            // the road with nullopt even though the sidecars were already written.
            job->markExported();
            job->flush([self, job, done, start, counts](const std::optional<SaveError>& error) {
                if (!self) return;
                if (error) {
                    self->setError(std::string(error->what()));
                    return self->endDelivery(job, done, std::nullopt);
                }
                LightroomExportResult::Xmp xmp{counts.written, counts.merged, counts.backups,
                                               elapsed(start, self->main_->now())};
                self->endDelivery(job, done, LightroomExportResult{xmp});
            });
        });
}

// The catalog road. A catalog that no longer exists stops it before any question. When Lightroom
// shows up among the processes or as the lock's holder, the user is asked to let it quit; on yes,
// the road waits for the quit through the sleeper and then goes on to the lock waits. Otherwise it
// goes straight to the lock waits.
void AppModel::writeProjectToCatalog(const std::shared_ptr<Job>& job, const fs::path& catalog, DeliveryDone done) {
    if (job->isDelivering()) {
        if (done) done(std::nullopt);
        return;
    }
    const Profile* profile = deliveryProfile(*job);
    if (!profile) {
        if (done) done(std::nullopt);
        return;
    }
    std::error_code ec;
    // The error_code overload is used, so a path that cannot be checked counts as missing instead
    // of throwing.
    if (!fs::exists(catalog, ec)) {
        setError("Catalogul nu mai există la locul lui: " + catalog.string());
        if (done) done(std::nullopt);
        return;
    }
    auto run = std::make_shared<CatalogRun>();
    run->job = job;
    run->catalog = catalog;
    run->preset = profile->preset();
    run->done = std::move(done);
    const auto& services = delivery();
    // Lightroom found among the processes, or named by the catalog's lock: either is asked to quit.
    if (!platform::lightroomInstances(*services.host, catalog).empty()) {
        const bool close = services.confirm(
            "Închid Lightroom?",
            "Pentru a scrie în catalog, Lightroom trebuie să fie închis. Se închide acum și se redeschide singur la "
            "final; din catalog se face înainte o copie de siguranță.",
            "Închide și scrie");
        if (!close) {
            if (run->done) run->done(std::nullopt);
            return;
        }
        // The flag is set before quitting, so a second delivery started during the quit ends at
        // once, and edits wait until the road ends.
        job->setDelivering(true);
        job->setExtraStatus("Se închide Lightroom…", 0.02);
        // Checks for the quit are spaced by the injected sleeper. In the tests, a Lightroom that
        // never quits costs 180 pauses of 500 ms before the callback receives false.
        platform::quitLightroom(
            services.host, services.sleep,
            [self = QPointer<AppModel>(this), run](bool quit) {
                if (!self) return;
                if (!quit) {
                    self->setError(std::string("Lightroom nu s-a închis. Închide-l manual și încearcă din nou."));
                    return self->endDelivery(run->job, run->done, std::nullopt);
                }
                self->catalogAfterQuit(run);
            },
            catalog);
        return;
    }
    job->setDelivering(true);
    catalogAfterQuit(std::move(run));
}

void AppModel::catalogAfterQuit(std::shared_ptr<CatalogRun> run) { catalogLockPass(std::move(run), 0); }

// Each pass below lockPasses sleeps lockPause and comes back with pass + 1 while the lock is
// there, or moves on at once while it is not. No lock means no pauses. A lock removed at the sixth
// pause gives exactly six. After the last pass, the lock is checked once more.
void AppModel::catalogLockPass(std::shared_ptr<CatalogRun> run, int pass) {
    // Every pass runs even when the lock went away: a lock that comes back is waited for again.
    if (pass < lockPasses) {
        if (CatalogWriter::isLocked(run->catalog)) {
            delivery().sleep(lockPause, [self = QPointer<AppModel>(this), run, pass] {
                if (self) self->catalogLockPass(run, pass + 1);
            });
        } else {
            // This step recurses directly instead of posting; the depth is bounded by lockPasses.
            catalogLockPass(std::move(run), pass + 1);
        }
        return;
    }
    if (CatalogWriter::isLocked(run->catalog)) {
        // A lock whose process still runs Lightroom is never called stale.
        if (platform::lightroomInstances(*delivery().host, run->catalog).empty()) {
            const bool go = delivery().confirm(
                "Catalogul pare blocat",
                "Lightroom nu rulează, dar catalogul are încă fișierul de blocare (de obicei după o închidere "
                "forțată). Continui scrierea? Se face întâi o copie de siguranță.",
                "Continuă");
            // Declining ends the road without writing and without reopening Lightroom.
            if (!go) return endDelivery(run->job, run->done, std::nullopt);
            run->ignoreStaleLock = true;
        }
        // With Lightroom running again the core's own lock test refuses the write.
    }
    catalogWrite(std::move(run));
}

void AppModel::catalogWrite(std::shared_ptr<CatalogRun> run) {
    // From here on, the elapsed seconds are counted.
    run->start = main_->now();
    // The report closure holds the job only weakly, so reports that arrive after the job is gone
    // are dropped.
    auto weakJob = std::weak_ptr<Job>(run->job);
    // Each report hops to the main thread as a task of its own; posted tasks run in order.
    CatalogWriter::Progress progress = [main = main_, weakJob](const std::string& text, double fraction) {
        main->post([weakJob, text, fraction] {
            if (auto job = weakJob.lock()) job->setExtraStatus(text, fraction);
        });
    };
    offload(
        main_, WorkPool::high(),
        [project = run->job->project(), preset = run->preset, catalog = run->catalog,
         ignore = run->ignoreStaleLock, progress] {
            const DevelopPreset loaded = DevelopPreset::load(preset);
            return Exporter::writeToCatalog(project, loaded, catalog, ignore, progress);
        },
        [self = QPointer<AppModel>(this), run](Outcome<CatalogWriter::Outcome> outcome) {
            if (!self) return;
            if (!outcome.ok()) {
                logDecoderDetails(outcome.error());
                return self->catalogFailed(run, outcome.error());
            }
            const auto written = outcome.value();
            // Set before the zero check, so it is the last status even when nothing was written.
            run->job->setExtraStatus("Se redeschide Lightroom…", 0.98);
            // With zero photos written there is no markExported and no save, but Lightroom is
            // still reopened and zero counts are reported.
            if (written.written == 0) {
                // Nothing reached the catalog: no delivery to record.
                return self->catalogFinish(run, written);
            }
            run->job->markExported();
            run->job->flush([self, run, written](const std::optional<SaveError>& error) {
                if (!self) return;
                if (error) {
                    self->setError(std::string(error->what()));
                    // After a failed save, Lightroom is reopened on the catalog whatever
                    // reopenLightroom says.
                    self->delivery().host->open(run->catalog);
                    return self->endDelivery(run->job, run->done, std::nullopt);
                }
                self->catalogFinish(run, written);
            });
        });
}

void AppModel::catalogFinish(const std::shared_ptr<CatalogRun>& run, const CatalogWriter::Outcome& outcome) {
    // A missing "reopenLightroom" setting counts as true.
    if (defaults_->boolValue("reopenLightroom").value_or(true)) delivery().host->open(run->catalog);
    LightroomExportResult::Catalog result{outcome.written, outcome.notFound, elapsed(run->start, main_->now())};
    endDelivery(run->job, run->done, LightroomExportResult{result});
}

// A failed write reopens Lightroom on the catalog whatever reopenLightroom says. The "preset
// unreadable" case expects one opening even with the setting off.
void AppModel::catalogFailed(std::shared_ptr<CatalogRun> run, std::exception_ptr error) {
    setError(orvane::errorText(error));
    delivery().host->open(run->catalog);
    endDelivery(run->job, run->done, std::nullopt);
}

}  // namespace orvane::model
