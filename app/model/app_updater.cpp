/*
 * AppUpdater drives update checks and installs for the running application. It reads a release
 * feed over HTTPS and compares the feed's release key with the installed one. A newer release is
 * then either staged, when the installed folder is team-signed, or saved to the downloads folder
 * for a manual install. Slow work (fetch, download, staging, starting the helper) goes to
 * services_.background, and deliverLater hands each result back to a callback on the updater,
 * where the setters update state and emit change signals. checkForUpdatesNow,
 * downloadAvailableUpdate and chooseUpdateFile return at once while busy_ or installing_ is set.
 * ready_ keeps a staged folder until installReadyUpdate flushes the jobs and hands it to the
 * helper.
 */
#include "app/model/app_updater.h"

#include <QPointer>
#include <QThreadPool>

#include <unistd.h>

#include "core/base/error_text.h"
#include "core/update/update_download.h"
#include "core/update/update_safety.h"

namespace orvane::model {

namespace fs = std::filesystem;

namespace {

// QString::fromStdString reads the bytes as UTF-8, which the Romanian texts and error sentences
// need.
QString text(const std::string& s) { return QString::fromStdString(s); }
// A failure's status: its lead and the error as written, both Romanian; the screen that shows the
// status translates the whole message, a cause composed after the error's own lead included.
QString failureStatus(const char* lead, const std::string& error) { return QString::fromUtf8(lead) + text(error); }

// QT_TRID_NOOP only marks these ids for extraction; they stay untranslated here because
// failureStatus joins them raw with the error text.
constexpr const char* commonFailure = QT_TRID_NOOP("Nu am putut verifica actualizările: ");
constexpr const char* handOverFailure = QT_TRID_NOOP("Actualizarea nu a fost instalată: ");

// The background result of a feed request.
struct FeedResult {
    // readFeed fills feed on success and error otherwise, so callers test feed alone.
    std::optional<Updater::Feed> feed;
    std::string error;
};

// Runs on the background. Any exception from fetch or decodeFeed becomes error text instead of
// escaping the worker: a transport failure, or a document whose build is a number rather than
// text.
FeedResult readFeed(const std::function<std::string(const std::string&)>& fetch, const std::string& url) {
    try {
        return {UpdateStaging::decodeFeed(fetch(url)), {}};
    } catch (...) {
        return {std::nullopt, errorText(std::current_exception())};
    }
}

// Turns requireHTTPS's throw into a Boolean; plain http addresses and blank ones are refused, as
// the tests show.
bool acceptable(const std::string& url) {
    try {
        UpdateSafety::requireHTTPS(url);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The workers set exactly one member: error on any throw, staged when staging succeeds, and saved
// when the archive was kept for a manual install. finishDownload relies on saved being present
// when the other two are empty.
struct AppUpdater::Outcome {
    std::optional<std::string> error;
    std::optional<UpdateStaging::Staged> staged;  // the signed road
    std::optional<fs::path> saved;                // the manual road
};

// The check stays on unless the stored value is a JSON Boolean false. A missing key, or the string
// "false", leaves it enabled.
bool autoUpdateCheckEnabled(const Defaults& defaults) {
    const auto v = defaults.value("autoUpdateCheck");
    return !(v && v->is_boolean() && !v->get<bool>());
}

// Fills every service left empty, so tests inject only fakes. Fetch and download default to the
// shared UpdateDownload client, and background defaults to the global QThreadPool. The helper path
// is derived only when the installed folder is known.
AppUpdater::AppUpdater(Services services, QObject* parent) : Updater(parent), services_(std::move(services)) {
    if (!services_.fetch) services_.fetch = [](const std::string& url) { return UpdateDownload::shared().data(url); };
    if (!services_.download)
        services_.download = [](const std::string& url) { return UpdateDownload::shared().download(url); };
    if (!services_.background)
        services_.background = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    // Zero means unset, so the helper is told this process's own id.
    if (services_.processId == 0) services_.processId = ::getpid();
    if (services_.helper.empty() && !services_.installed.folder.empty())
        services_.helper = UpdateStaging::helperPath(services_.installed.folder);
}

AppUpdater::~AppUpdater() = default;

QString AppUpdater::feedAddress() const {
    // A stored updateFeed is trimmed first; an empty or whitespace-only value falls back to
    // defaultFeed.
    const std::string stored =
        services_.defaults ? UpdateStaging::trimmed(services_.defaults->textValue("updateFeed").value_or("")) : "";
    return text(stored.empty() ? services_.defaultFeed : stored);
}

// Emits on every call, even with unchanged text, unlike the other setters.
void AppUpdater::setStatus(const QString& status) {
    status_ = status;
    emit statusChanged();
}

void AppUpdater::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void AppUpdater::setInstalling(bool installing) {
    if (installing_ == installing) return;
    installing_ = installing;
    emit installingChanged();
}

void AppUpdater::setReady(std::optional<fs::path> ready) {
    if (ready_ == ready) return;
    ready_ = std::move(ready);
    emit readyToInstallChanged();
}

void AppUpdater::setAvailable(std::optional<Feed> feed) {
    if (available_ == feed) return;
    available_ = std::move(feed);
    emit availableChanged();
}

// Used for feed and download failures. It clears busy but leaves installing untouched.
void AppUpdater::fail(const std::string& description) {
    setStatus(failureStatus(commonFailure, description));
    setBusy(false);
}

// Never changes the status and never sets busy; the tests count zero statusChanged signals. Any
// failure, an older or equal release, or a skipped key ends silently.
void AppUpdater::checkForUpdatesQuietly() {
    const std::string address = feedAddress().toStdString();
    if (!acceptable(address)) return;
    deliverLater<FeedResult>(
        services_.background, this, [fetch = services_.fetch, address] { return readFeed(fetch, address); },
        [this, address](FeedResult r) {
            if (!r.feed) return;
            const std::string key = UpdateStaging::releaseKey(*r.feed);
            // A skip matches only an identical key, so a later build of a skipped version is
            // announced again (skipped "1.1.0", feed 1.1 build 2).
            if (!UpdateStaging::isNewer(key, installedKey())) return;
            const auto skipped = services_.defaults ? services_.defaults->textValue(DefaultsKeys::skippedUpdateVersion)
                                                    : std::nullopt;
            if (skipped && *skipped == key) return;
            // Recorded only with an announcement; downloadAvailableUpdate resolves the release URL
            // against it and does nothing without it.
            feedURL_ = address;
            setAvailable(*r.feed);
        },
        [](AppUpdater*) { return true; });
}

// The address comes from the screen and is trimmed here. The stored skip is removed before the
// address is checked, so even a refused address forgets it. Every outcome sets a status.
void AppUpdater::checkForUpdatesNow(const QString& feedAddressText) {
    if (busy_ || installing_) return;
    setReady(std::nullopt);
    if (services_.defaults) services_.defaults->remove(DefaultsKeys::skippedUpdateVersion);
    const std::string address = UpdateStaging::trimmed(feedAddressText.toStdString());
    if (!acceptable(address)) {
        setStatus(qtTrId("Adaugă o adresă HTTPS validă de actualizări, sau alege manual un fișier."));
        return;
    }
    // Busy is raised only once the address passes. Every later path clears it, directly, through
    // fail, or through startDownload and finishDownload.
    setBusy(true);
    deliverLater<FeedResult>(
        services_.background, this, [fetch = services_.fetch, address] { return readFeed(fetch, address); },
        [this, address](FeedResult r) {
            if (!r.feed) return fail(r.error);
            if (!UpdateStaging::isNewer(UpdateStaging::releaseKey(*r.feed), installedKey())) {
                setStatus(qtTrId("Ai deja ultima versiune (%1).").arg(text(services_.installed.shortVersion)));
                setBusy(false);
                return;
            }
            const auto url = UpdateStaging::resolve(address, r.feed->url);
            if (!url) {
                setStatus(qtTrId("Adresa de descărcare nu e validă."));
                setBusy(false);
                return;
            }
            // installNow is false: a manual check stages the release and waits for the install
            // button.
            startDownload(*r.feed, *url, false);
        },
        [](AppUpdater*) { return true; });
}

// installNow is true here: a signed release installs as soon as it is staged, and the manual road
// clears the announcement.
void AppUpdater::downloadAvailableUpdate() {
    if (busy_ || installing_ || !available_ || !feedURL_) return;
    const auto url = UpdateStaging::resolve(*feedURL_, available_->url);
    if (!url) {
        // Said rather than nothing: the user pressed a button.
        setStatus(qtTrId("Adresa de descărcare nu e validă."));
        return;
    }
    setBusy(true);
    startDownload(*available_, *url, true);
}

// The caller must already have set busy. The worker captures copies of the services and the feed's
// version, so it reads nothing from the updater off its own thread.
void AppUpdater::startDownload(const Feed& feed, const std::string& url, bool installNow) {
    setStatus(qtTrId("Se descarcă versiunea %1…").arg(text(feed.version)));
    // Evaluated before the work is queued; an empty path makes the manual road fail with the "no
    // Downloads folder" error.
    const fs::path downloads = services_.downloadsFolder ? services_.downloadsFolder() : fs::path();
    deliverLater<Outcome>(
        services_.background, this,
        [download = services_.download, installed = services_.installed, anchors = services_.anchors,
         temp = services_.temporaryFolder, downloads, url, version = feed.version]() -> Outcome {
            Outcome o;
            std::optional<fs::path> file;
            try {
                file = download(url);
                // The signed road needs a known installed folder that is signed by the team under
                // anchors; anything else takes the manual road.
                if (!installed.folder.empty() && UpdateStaging::isTeamSigned(installed.folder, anchors)) {
                    // The file is a private one of the download; staging copies what it needs out of it.
                    try {
                        o.staged = UpdateStaging::stage(*file, installed, anchors, temp);
                    } catch (...) {
                        o.error = errorText(std::current_exception());
                    }
                    std::error_code ec;
                    // The error_code overload cannot throw, so a failed removal cannot replace o;
                    // the download is removed whether staging worked or not.
                    fs::remove(*file, ec);
                    return o;
                }
                if (downloads.empty()) throw std::runtime_error(QT_TRID_NOOP("Nu găsesc dosarul Descărcări."));
                // The saved name comes from manualInstallName of the URL and version, not from the
                // URL's own file name. An existing file is kept, and the new one gets " (2)"
                // before the extension, as the tests show.
                o.saved = UpdateStaging::saveWithoutClobbering(*file, downloads,
                                                               UpdateStaging::manualInstallName(url, version));
            } catch (...) {
                o.error = errorText(std::current_exception());
            }
            return o;
        },
        [this, feed, installNow](Outcome o) { finishDownload(std::move(o), feed, installNow); },
        [](AppUpdater*) { return true; });
}

// installReadyUpdate sets installing before busy is cleared, so the guarded entry points stay
// blocked with no gap between the two flags.
void AppUpdater::finishDownload(Outcome o, const Feed& feed, bool installNow) {
    if (o.error) return fail(*o.error);
    if (o.staged) {
        setReady(o.staged->folder);
        setStatus(text(o.staged->status));
        if (installNow && ready_) installReadyUpdate();
        setBusy(false);
        return;
    }
    // The manual road: the file is shown, never opened.
    if (services_.reveal) services_.reveal(*o.saved);
    const QString version = text(feed.version);
    if (services_.inform) services_.inform(manualInstallTitle(version), manualInstallText());
    setStatus(manualInstallStatus(version));
    // Only a download of the announced release clears the announcement; a manual check leaves it
    // as it was.
    if (installNow) setAvailable(std::nullopt);
    setBusy(false);
}

// Takes effect at once, even during a download; checkForUpdatesNow removes the stored key again.
void AppUpdater::skipAvailableVersion() {
    if (!available_) return;
    if (services_.defaults)
        services_.defaults->set(DefaultsKeys::skippedUpdateVersion, Json(UpdateStaging::releaseKey(*available_)));
    setAvailable(std::nullopt);
}

void AppUpdater::installReadyUpdate() {
    // A second press while installing is ignored. ready_ survives a failed hand-over, so the
    // button can be tried again.
    if (!ready_ || installing_) return;
    setInstalling(true);
    installAndRelaunch(*ready_);
}

void AppUpdater::installAndRelaunch(const fs::path& staged) {
    // flushJobs may call back after the updater is gone, so both callbacks hold a QPointer and
    // stop if it is null. The helper starts only after a flush without error. On success ready is
    // cleared and terminate runs; installing is cleared on every path.
    QPointer<AppUpdater> self(this);
    auto afterFlush = [self, staged](std::optional<std::string> error) {
        if (!self) return;
        AppUpdater& u = *self;
        if (error) {
            u.setStatus(failureStatus(handOverFailure, *error));
            u.setInstalling(false);
            return;
        }
        deliverLater<std::optional<std::string>>(
            u.services_.background, &u,
            [helper = u.services_.helper, pid = u.services_.processId, staged,
             installed = u.services_.installed.folder, anchors = u.services_.anchors]() -> std::optional<std::string> {
                try {
                    if (installed.empty())
                        throw std::runtime_error(QT_TRID_NOOP("Aplicația nu rulează dintr-un dosar semnat."));
                    UpdateStaging::startHelper(helper, pid, staged, installed, anchors);
                    return std::nullopt;
                } catch (...) {
                    return errorText(std::current_exception());
                }
            },
            [self](std::optional<std::string> failure) {
                if (!self) return;
                AppUpdater& u = *self;
                if (failure) {
                    u.setStatus(failureStatus(handOverFailure, *failure));
                } else {
                    u.setReady(std::nullopt);
                    if (u.services_.terminate) u.services_.terminate();
                }
                u.setInstalling(false);
            },
            [](AppUpdater*) { return true; });
    };
    // Without flushJobs the continuation runs at once, as after a clean flush.
    if (services_.flushJobs)
        services_.flushJobs(afterFlush);
    else
        afterFlush(std::nullopt);
}

// The chosen archive always goes through stage, never the manual road, and is not installed here;
// the install button does that later.
void AppUpdater::chooseUpdateFile() {
    if (busy_ || installing_ || !services_.chooseFile) return;
    const auto chosen = services_.chooseFile();
    if (!chosen) return;
    setBusy(true);
    setReady(std::nullopt);
    deliverLater<Outcome>(
        services_.background, this,
        [installed = services_.installed, anchors = services_.anchors, temp = services_.temporaryFolder,
         source = *chosen]() -> Outcome {
            Outcome o;
            try {
                o.staged = UpdateStaging::stage(source, installed, anchors, temp);
            } catch (...) {
                o.error = errorText(std::current_exception());
            }
            return o;
        },
        [this](Outcome o) {
            if (o.error) {
                setStatus(failureStatus(QT_TRID_NOOP("Fișierul nu poate fi folosit: "), *o.error));
            } else {
                setReady(o.staged->folder);
                setStatus(text(o.staged->status));
            }
            setBusy(false);
        },
        [](AppUpdater*) { return true; });
}

// Needs the installed folder. Any error left by an earlier helper run is read once, and stale
// staged copies are removed except the one in ready_, captured when the call is made.
void AppUpdater::cleanUpEarlierUpdates() {
    if (services_.installed.folder.empty()) return;
    deliverLater<std::optional<std::string>>(
        services_.background, this,
        [folder = services_.installed.folder, keep = ready_] {
            auto error = UpdateStaging::takeLeftoverError(folder);
            UpdateStaging::removeStalePrevious(folder, keep);
            return error;
        },
        [this](std::optional<std::string> error) {
            if (!error) return;
            setStatus(text(*error));
            if (services_.reportError) services_.reportError(*error);
        },
        [](AppUpdater*) { return true; });
}

// Static, so the tests can build expected texts without an updater.
QString AppUpdater::manualInstallTitle(const QString& version) {
    return qtTrId("Versiunea %1 a fost descărcată").arg(version);
}

QString AppUpdater::manualInstallText() {
    return qtTrId(
        "Cum o instalezi:\n\n"
        "1. În dosarul care s-a deschis, dezarhivează fișierul descărcat.\n"
        "2. Înlocuiește dosarul aplicației cu cel nou, „Vendrel.app”.\n"
        "3. Închide această aplicație și pornește-o din nou.\n\n"
        "Proiectele și profilurile tale rămân.");
}

QString AppUpdater::manualInstallStatus(const QString& version) {
    return qtTrId(
               "Am descărcat versiunea %1 în Descărcări și am deschis dosarul. Dezarhiveaz-o, înlocuiește dosarul "
               "aplicației, apoi pornește din nou aplicația.")
        .arg(version);
}

}  // namespace orvane::model
