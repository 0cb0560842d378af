#pragma once
// The desktop's own file chooser through the XDG desktop portal (org.freedesktop.portal.FileChooser):
// open files, a folder, or a file to save, asked as one modal question to the desktop, which shows its
// chooser in its own look and language. Where no portal answers on the session bus (or one too old to
// choose folders), it says so and the caller shows Qt's panel instead.
#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::platform {

class PortalFileChooser {
public:
    enum class Kind { openFiles, openFolder, saveFile };
    struct Request {
        Kind kind = Kind::openFiles;
        QString title;
        QStringList extensions;  // lower case, no dot; empty: any file
        bool multiple = false;
        QString folder;         // where it opens
        QString suggestedName;  // to save
        QString parentWindow;   // "x11:<hex id>", or empty
    };

    // The portal on `bus` at `service` (the desktop's: "org.freedesktop.portal.Desktop").
    explicit PortalFileChooser(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QString service = QStringLiteral("org.freedesktop.portal.Desktop"));

    // The chooser's version (0 when none answers), asked once.
    unsigned version();
    // The chosen absolute paths, empty when the user cancelled; nothing when no portal can answer this
    // request (none on the bus, one without folders for a folder, or one that refused the call).
    std::optional<QStringList> choose(const Request& request);

private:
    QDBusConnection bus_;
    QString service_;
    std::optional<unsigned> version_;
};

}  // namespace orvane::platform
