/*
 * Tests PortalFileChooser against a fake FileChooser object exported on the session bus under a
 * test service name, so the desktop's real portal is never asked. StandInChooser records each
 * OpenFile or SaveFile call and returns a request handle. Once the call has returned, it emits
 * org.freedesktop.portal.Request.Response on that handle with the scripted response code and uris.
 * The PortalChooser fixture exports it at the desktop portal's object path and builds choosers
 * aimed at that name. The tests cover a bus with no portal, one fully checked open, and a table of
 * kinds and response codes.
 */
#include "app/platform/portal_file_chooser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <mutex>

#include "app/testing/stand_in_bus.h"

using orvane::platform::PortalFileChooser;
using Kind = PortalFileChooser::Kind;

namespace {

constexpr const char* kPortalName = "org.orvane.test.Portal";

// The desktop portal's file chooser: answers each request with the scripted response after its reply,
// as a portal does once the user has chosen, and keeps what it was asked.
class StandInChooser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    // One recorded call: which method was asked, with its title and the options map as received,
    // so tests can check the keys sent.
    struct Asked {
        QString method;
        QString title;
        QVariantMap options;
    };
    explicit StandInChooser(uint version) : version_(version) {}
    uint version() const { return version_; }

    // script, asked and answer take the same lock because they share response_, uris_ and asked_
    // with the calls arriving over the bus.
    void script(uint response, QStringList uris) {
        std::lock_guard lock(mutex_);
        response_ = response;
        uris_ = std::move(uris);
    }
    std::vector<Asked> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

public slots:
    QDBusObjectPath OpenFile(const QString&, const QString& title, const QVariantMap& options,
                             const QDBusMessage& message) {
        return answer(QStringLiteral("OpenFile"), title, options, message);
    }
    QDBusObjectPath SaveFile(const QString&, const QString& title, const QVariantMap& options,
                             const QDBusMessage& message) {
        return answer(QStringLiteral("SaveFile"), title, options, message);
    }

private:
    QDBusObjectPath answer(const QString& method, const QString& title, const QVariantMap& options,
                           const QDBusMessage& message) {
        // The handle follows the portal's request path form: a caller named ":1.42" becomes
        // "1_42", giving /org/freedesktop/portal/desktop/request/1_42/<handle_token>, where the
        // chooser can expect its Response.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        uint response;
        QStringList uris;
        {
            std::lock_guard lock(mutex_);
            asked_.push_back({method, title, options});
            response = response_;
            uris = uris_;
        }
        // Deferred through the event loop so the signal goes out after this slot returns and its
        // reply carrying the handle has been sent.
        QTimer::singleShot(0, this, [handle, response, uris] {
            QDBusMessage signal = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            // The response code goes out as given: 0 for a choice, 1 and 2 for a cancelled or
            // otherwise ended one, as the table below drives it.
            signal << response << QVariantMap{{QStringLiteral("uris"), uris}};
            QDBusConnection(QStringLiteral("stand-ins")).send(signal);
        });
        return QDBusObjectPath(handle);
    }

    const uint version_;
    mutable std::mutex mutex_;
    uint response_ = 0;
    QStringList uris_;
    std::vector<Asked> asked_;
};

class PortalChooser : public orvane::testing::StandInBus {
protected:
    void offerPortal(StandInChooser& portal) {
        offer(portal, kPortalName, "/org/freedesktop/portal/desktop",
              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    }
    // Session bus, but the test service name in place of the desktop's.
    static PortalFileChooser chooser() { return PortalFileChooser(QDBusConnection::sessionBus(), kPortalName); }
};

}  // namespace

// Nothing is offered on kPortalName here, so version() reads 0 and choose() gives no value,
// leaving the choice to Qt's panel.
TEST_F(PortalChooser, withoutAPortalQtsPanelShows) {
    PortalFileChooser portal = chooser();
    EXPECT_EQ(portal.version(), 0u);
    EXPECT_FALSE(portal.choose({Kind::openFiles, "Alege", {"lrcat"}, false, "/tmp", {}, {}}));
}

TEST_F(PortalChooser, openAsksWithTheTitleFolderAndFiltersAndReturnsLocalPaths) {
    StandInChooser standIn(4);
    // The %20 must come back decoded as a space, and the https entry must be dropped as not local.
    standIn.script(0, {"file:///home/ana/Poze/Nunta%20mare.lrcat", "file:///home/ana/b.lrcat", "https://x/y"});
    offerPortal(standIn);
    PortalFileChooser portal = chooser();
    const auto chosen = portal.choose({Kind::openFiles, "Alege catalogul", {"lrcat"}, true, "/home/ana/Poze", {}, {}});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QStringList({"/home/ana/Poze/Nunta mare.lrcat", "/home/ana/b.lrcat"}))
        << "a choice that is no local file is left out";
    const auto asked = standIn.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "OpenFile");
    EXPECT_EQ(asked[0].title, "Alege catalogul");
    // current_folder is sent as bytes ending in a NUL: the 14-byte folder path plus one, hence 15.
    EXPECT_EQ(asked[0].options.value("current_folder").toByteArray(), QByteArray("/home/ana/Poze\0", 15));
    EXPECT_TRUE(asked[0].options.value("multiple").toBool());
    EXPECT_TRUE(asked[0].options.contains("filters"));
    EXPECT_FALSE(asked[0].options.contains("directory"));
}

TEST_F(PortalChooser, eachKindAndAnswer) {
    struct Case {
        const char* name;
        uint version;
        Kind kind;
        uint response;
        std::optional<QStringList> expected;
        const char* method;  // nullptr: the portal is not asked
    };
    // Version decides folders. 3 has them, 2 does not, so choose() returns no value without
    // calling the portal. Saving works even at version 1.
    const Case cases[] = {
        {"a cancelled choice is an empty one", 4, Kind::openFiles, 1, QStringList{}, "OpenFile"},
        {"a choice ended otherwise is an empty one", 4, Kind::openFiles, 2, QStringList{}, "OpenFile"},
        {"a folder from a portal that has folders", 3, Kind::openFolder, 0, QStringList{"/home/ana/Poze"}, "OpenFile"},
        {"a portal too old for folders leaves them to Qt", 2, Kind::openFolder, 0, std::nullopt, nullptr},
        {"a file to save", 1, Kind::saveFile, 0, QStringList{"/home/ana/Poze"}, "SaveFile"},
    };
    for (const Case& c : cases) {
        StandInChooser standIn(c.version);
        standIn.script(c.response, {"file:///home/ana/Poze"});
        offerPortal(standIn);
        PortalFileChooser portal = chooser();
        EXPECT_EQ(portal.choose({c.kind, "Titlu", {"json"}, false, "/home/ana", "setari.json", {}}), c.expected)
            << c.name;
        const auto asked = standIn.asked();
        // An ASSERT here ends the whole loop, so a wrong call count in one case hides the cases
        // after it.
        ASSERT_EQ(asked.size(), c.method ? 1u : 0u) << c.name;
        if (c.method) {
            EXPECT_EQ(asked[0].method, c.method) << c.name;
            // "directory" must be true only when a folder is asked for.
            EXPECT_EQ(asked[0].options.value("directory").toBool(), c.kind == Kind::openFolder) << c.name;
            if (c.kind == Kind::saveFile) {
                EXPECT_EQ(asked[0].options.value("current_name"), "setari.json");
            }
        }
        // The fixture is reset within the loop, so each case starts from a fresh fixture before
        // its own StandInChooser is exported.
        TearDown();
        SetUp();
    }
}

#include "portal_file_chooser_test.moc"
