/*
 * Asks the desktop portal's FileChooser, over D-Bus, for files, a folder or a save path. The
 * interface version is read once and cached. The filter struct types are registered on first use.
 * Before calling OpenFile or SaveFile, the code subscribes to the expected request's Response
 * signal, then runs a local event loop until the answer arrives or the service leaves the bus.
 * nullopt means the portal could not be used, and an empty list means nothing local was chosen.
 */
#include "app/platform/portal_file_chooser.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>

namespace orvane::platform::portal {

// One pattern of a filter: type 0 is a glob.
struct Pattern {
    uint type = 0;
    QString glob;
};
// A named filter, the portal's (sa(us)).
struct Filter {
    QString name;
    QList<Pattern> patterns;
};

// These marshallers must match the portal's (us) and (sa(us)) signatures field for field, in this
// order.
QDBusArgument& operator<<(QDBusArgument& out, const Pattern& p) {
    out.beginStructure();
    out << p.type << p.glob;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Pattern& p) {
    in.beginStructure();
    in >> p.type >> p.glob;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Filter& f) {
    out.beginStructure();
    out << f.name << f.patterns;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& f) {
    in.beginStructure();
    in >> f.name >> f.patterns;
    in.endStructure();
    return in;
}

}  // namespace orvane::platform::portal

Q_DECLARE_METATYPE(orvane::platform::portal::Pattern)
Q_DECLARE_METATYPE(orvane::platform::portal::Filter)

namespace orvane::platform {

namespace {

constexpr const char* desktopPath = "/org/freedesktop/portal/desktop";
constexpr const char* chooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* requestInterface = "org.freedesktop.portal.Request";
// The chooser is a question to the user: only the call that opens it is bounded.
constexpr int callTimeoutMs = 5000;

// Waits for a request's one Response signal, or for the portal leaving the bus.
class ResponseWaiter final : public QObject {
    Q_OBJECT
public:
    std::optional<uint> code;
    QVariantMap results;
    QEventLoop loop;

public slots:
    void response(uint answer, const QVariantMap& values) {
        code = answer;
        results = values;
        loop.quit();
    }
};

// The portal's filters for `extensions`: one filter holding each extension in both cases.
QVariant filtersFor(const QStringList& extensions) {
    // The static initializer registers the types once per process, before the first filter is
    // marshalled.
    static const bool registered = [] {
        qDBusRegisterMetaType<portal::Pattern>();
        qDBusRegisterMetaType<QList<portal::Pattern>>();
        qDBusRegisterMetaType<portal::Filter>();
        qDBusRegisterMetaType<QList<portal::Filter>>();
        return true;
    }();
    (void)registered;
    portal::Filter filter;
    for (const QString& extension : extensions) {
        // Example: extensions {"dng","jpg"} give the name "*.dng, *.jpg" and the patterns *.dng,
        // *.DNG, *.jpg, *.JPG.
        filter.name += (filter.name.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("*.") + extension;
        filter.patterns.push_back({0, QStringLiteral("*.") + extension});
        // Names made on other systems often carry the extension in capitals.
        filter.patterns.push_back({0, QStringLiteral("*.") + extension.toUpper()});
    }
    return QVariant::fromValue(QList<portal::Filter>{filter});
}

// The portal's byte strings carry a closing NUL.
QByteArray pathBytes(const QString& path) { return path.toUtf8() + '\0'; }

}  // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {}

// The result is cached after the first call, including the 0 from a disconnected bus or a failed
// lookup, so this object never sees a portal that appears later.
unsigned PortalFileChooser::version() {
    if (version_) return *version_;
    version_ = 0;
    if (!bus_.isConnected()) return 0;
    QDBusMessage get =
        QDBusMessage::createMethodCall(service_, QString::fromLatin1(desktopPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(chooserInterface) << QStringLiteral("version");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        version_ = qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toUInt();
    return *version_;
}

std::optional<QStringList> PortalFileChooser::choose(const Request& request) {
    const unsigned v = version();
    // Folders came to the portal in version 3.
    if (v == 0 || (request.kind == Kind::openFolder && v < 3)) return std::nullopt;

    // The expected request path is built from the unique bus name without its leading colon, with
    // dots turned into underscores, followed by the token. Example: ":1.42" becomes "1_42".
    const QString token = QStringLiteral("vendrel%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString expected = QStringLiteral("%1/request/%2/%3").arg(QString::fromLatin1(desktopPath), sender, token);

    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    // Filters are sent only for file requests, so a folder request never carries them.
    if (!request.extensions.isEmpty() && request.kind != Kind::openFolder)
        options.insert(QStringLiteral("filters"), filtersFor(request.extensions));
    if (!request.folder.isEmpty()) options.insert(QStringLiteral("current_folder"), pathBytes(request.folder));
    if (request.kind == Kind::openFiles) options.insert(QStringLiteral("multiple"), request.multiple);
    if (request.kind == Kind::openFolder) options.insert(QStringLiteral("directory"), true);
    if (request.kind == Kind::saveFile) options.insert(QStringLiteral("current_name"), request.suggestedName);

    // Listening before the call: the answer may come before the call's own reply.
    ResponseWaiter waiter;
    const QString member = QStringLiteral("Response");
    const char* slot = SLOT(response(uint, QVariantMap));
    bus_.connect(service_, expected, QString::fromLatin1(requestInterface), member, &waiter, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, QString::fromLatin1(desktopPath), QString::fromLatin1(chooserInterface),
        request.kind == Kind::saveFile ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << request.parentWindow << request.title << options;
    // Only this call is bounded by the timeout. The wait for the user's answer happens afterwards,
    // in the event loop, without a limit.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        bus_.disconnect(service_, expected, QString::fromLatin1(requestInterface), member, &waiter, slot);
        return std::nullopt;
    }
    // An older portal names the request itself.
    const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().front()).path();
    // When the portal returns a different handle, the subscription moves to it, so the Response is
    // still received.
    if (!handle.isEmpty() && handle != expected) {
        bus_.disconnect(service_, expected, QString::fromLatin1(requestInterface), member, &waiter, slot);
        bus_.connect(service_, handle, QString::fromLatin1(requestInterface), member, &waiter, slot);
    }
    QDBusServiceWatcher gone(service_, bus_, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &waiter.loop, &QEventLoop::quit);
    // The loop is skipped if the answer already arrived during the blocking call.
    if (!waiter.code) waiter.loop.exec();
    bus_.disconnect(service_, handle.isEmpty() ? expected : handle, QString::fromLatin1(requestInterface), member,
                    &waiter, slot);

    QStringList chosen;
    // A code that was never set compares unequal to 0, so a portal that left the bus gives an
    // empty list, as a cancel does.
    if (waiter.code != 0u) return chosen;  // cancelled, ended otherwise, or the portal went away
    for (const QString& uri : waiter.results.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri);
        // URIs that are not local files are dropped.
        if (url.isLocalFile()) chosen << url.toLocalFile();
    }
    return chosen;
}

}  // namespace orvane::platform

#include "portal_file_chooser.moc"
