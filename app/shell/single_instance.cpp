/*
 * Keeps one running instance per data folder. start takes a lock file in the data folder. The
 * process that gets it becomes primary and listens on a local socket. A later launch that finds
 * the lock held connects to that socket, sends showRequest and waits for showAnswer, retrying for
 * as long as its patience allows. The socket is either a hashed name in a private XDG runtime
 * folder or a socket in a "run" folder under the data folder, which is made private before
 * listening. serve answers a connection's first line and emits showRequested. Failures are left as
 * localized text in error_.
 */
#include "app/shell/single_instance.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "app/kit/localization.h"

namespace fs = std::filesystem;

namespace orvane::shell {

// The connection is made here once, but serve only runs after start has made the server listen.
SingleInstance::SingleInstance(std::filesystem::path dataDir, QString serverName, QObject* parent)
    : QObject(parent), dataDir_(std::move(dataDir)), serverName_(std::move(serverName)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

// The lock is unlocked only if one is still held: start resets it on the failing and handing-over
// paths.
SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_) lock_->unlock();
}

namespace {
constexpr const char* socketFolderName = "run";

QString quoted(const fs::path& path) { return QStringLiteral("„%1”").arg(QString::fromStdString(path.string())); }
QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

// lstat does not follow a symbolic link, so a link to a directory reads as a link and fails.
// Private means a directory owned by the current user with no group or other bits set. Any lstat
// failure, a missing path among them, counts as not private.
bool SingleInstance::isPrivateFolder(const fs::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString SingleInstance::defaultServerName(const fs::path& dataDir) {
    // std::getenv gives null when the variable is unset, which the overload treats as no runtime
    // folder.
    return defaultServerName(dataDir, std::getenv("XDG_RUNTIME_DIR"));
}

QString SingleInstance::defaultServerName(const fs::path& dataDir, const char* runtimeDir) {
    // Made absolute and normalized so that "data" and "./data" from the same working folder hash
    // to one name.
    const fs::path folder = fs::absolute(dataDir).lexically_normal();
    // An unset, empty, relative or non-private runtime folder falls back to
    // dataDir/run/instance.sock. Otherwise the name is "vendrel-", the first 16 hex digits of the
    // path's SHA-256, and ".sock".
    if (runtimeDir && *runtimeDir && fs::path(runtimeDir).is_absolute() && isPrivateFolder(runtimeDir)) {
        const QByteArray key = QByteArray::fromStdString(folder.string());
        const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
        return QString::fromStdString((fs::path(runtimeDir) / ("vendrel-" + hash.toStdString() + ".sock")).string());
    }
    return QString::fromStdString((folder / socketFolderName / "instance.sock").string());
}

bool SingleInstance::prepareSocketFolder() {
    const fs::path socket = serverName_.toStdString();
    if (!socket.is_absolute()) return true;  // a plain name: Qt's own location
    const fs::path folder = socket.parent_path();
    // mkdir creates only the last folder. An existing one goes on to the privacy check, and any
    // other errno is reported, copied at once before later calls can change it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        error_ = kit::localized("Dosarul %1 nu poate fi creat: %2").arg(quoted(folder), systemMessage(error));
        return false;
    }
    if (isPrivateFolder(folder)) return true;
    struct stat st {};
    // Our own folder with too wide a mode is closed; anything else is not used.
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        ::chmod(folder.c_str(), 0700) == 0 && isPrivateFolder(folder))
        return true;
    // Reached for a folder owned by another user, a link, a non-directory, or one whose mode could
    // not be narrowed. The caller still runs as primary, just without a server.
    error_ = kit::localized("Dosarul %1 nu este privat; fereastra nu va putea fi readusă de o nouă lansare.")
                 .arg(quoted(folder));
    return false;
}

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds patience) {
    std::error_code ec;
    // A file in the folder's place gets its own message before create_directories is tried.
    if (fs::exists(dataDir_, ec) && !fs::is_directory(dataDir_, ec)) {
        error_ = kit::localized("Dosarul de date %1 nu este un dosar.").arg(quoted(dataDir_));
        return Outcome::failed;
    }
    // create_directories leaves ec clear when the folder already exists, so the directory is
    // checked again afterwards.
    fs::create_directories(dataDir_, ec);
    if (ec || !fs::is_directory(dataDir_, ec)) {
        error_ = kit::localized("Dosarul de date %1 nu poate fi creat: %2")
                     .arg(quoted(dataDir_), QString::fromStdString(ec.message()));
        return Outcome::failed;
    }
    // The real cause first: an unreadable folder is not a problem of the lock file inside it.
    if (::access(dataDir_.c_str(), R_OK | W_OK | X_OK) != 0) {
        const int error = errno;
        error_ = kit::localized("Dosarul de date %1 nu poate fi citit sau scris: %2")
                     .arg(quoted(dataDir_), systemMessage(error));
        return Outcome::failed;
    }
    lock_ = std::make_unique<QLockFile>(QString::fromStdString((dataDir_ / "instance.lock").string()));
    // Only a lock whose process is gone is stale, however old it is.
    lock_->setStaleLockTime(0);
    // A timeout of 0 makes a single attempt, with no waiting.
    if (lock_->tryLock(0)) {
        // The instance still runs when it cannot listen; it only cannot be reached again once its
        // window is closed.
        if (!prepareSocketFolder()) return Outcome::primary;
        // A socket left by a crashed instance would refuse the name.
        QLocalServer::removeServer(serverName_);
        // UserAccessOption limits the socket to the current user.
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        // A listen failure is kept as text, but the process still runs as primary.
        if (!server_.listen(serverName_)) error_ = server_.errorString();
        return Outcome::primary;
    }
    // LockFailedError means a live process holds the lock. Any other error means the lock file
    // cannot be written, so no hand-over is tried.
    if (lock_->error() != QLockFile::LockFailedError) {
        const fs::path lockFile = dataDir_ / "instance.lock";
        error_ = kit::localized("Fișierul de blocare %1 nu poate fi scris: %2")
                     .arg(quoted(lockFile), lock_->error() == QLockFile::PermissionError
                                                ? systemMessage(EACCES)
                                                : kit::localized("eroare necunoscută"));
        // Reset so the destructor never unlocks a lock this process does not hold.
        lock_.reset();
        return Outcome::failed;
    }
    lock_.reset();
    if (handOver(patience)) return Outcome::handedOver;
    error_ = kit::localized("Vendrel rulează deja, dar nu răspunde.");
    return Outcome::failed;
}

// Each attempt uses a fresh socket: 500 ms to connect, 1 s to write, then reads until showAnswer's
// length has arrived or 2 s pass with nothing new. Being a do-while, it tries once even with a
// patience of zero.
bool SingleInstance::handOver(std::chrono::milliseconds patience) {
    QElapsedTimer clock;
    clock.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(500)) {
            socket.write(showRequest);
            if (socket.waitForBytesWritten(1000)) {
                while (socket.bytesAvailable() < qint64(std::strlen(showAnswer)) && socket.waitForReadyRead(2000)) {
                }
                // An exact match is needed; a short or different reply counts as no answer, and
                // the attempt is retried.
                if (socket.readAll() == showAnswer) return true;
            }
        }
        // The running instance may still be starting: its socket comes up shortly.
        QThread::msleep(100);
    } while (clock.elapsed() < patience.count());
    return false;
}

void SingleInstance::serve() {
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Each socket deletes itself later once it disconnects, so served connections do not pile
        // up.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Waits for a whole line; partial data is handled at a later readyRead. The line is
            // compared as readLine returns it, line end included. Whatever it holds, the
            // connection is then closed, so each connection carries one request.
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine();
            if (line == showRequest) {
                emit showRequested();
                socket->write(showAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

}  // namespace orvane::shell
