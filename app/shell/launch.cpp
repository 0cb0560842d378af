/*
 * Prepares the stored settings before the first window, installs the desktop portal's file chooser
 * as the dialog kit's native chooser, tells whether a display can be reached, and reports a failed
 * launch. prepareSettings sets the language default first, then runs the migrations. Each
 * migration is guarded by its own flag, written after its changes, so it runs at most once per
 * settings store.
 */
#include "app/shell/launch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/kit/app_style.h"
#include "app/kit/dialogs.h"
#include "app/kit/fonts.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/platform/portal_file_chooser.h"

namespace orvane::shell {

namespace {
// Matches the palette by name with strcmp; with no "Albastru" entry the first accent is used.
int albastruIndex() {
    for (std::size_t i = 0; i < kit::accentPalette.size(); ++i)
        if (std::strcmp(kit::accentPalette[i].name, "Albastru") == 0) return int(i);
    return 0;
}
}  // namespace

void ensureLanguage(Defaults& defaults) {
    if (!defaults.textValue("language")) defaults.set("language", "ro");
}

void migrateSettings(Defaults& defaults) {
    // A missing flag counts as not yet migrated.
    if (!defaults.boolValue("defaultsClassicAuto").value_or(false)) {
        defaults.set("style", "glass");
        defaults.set("appearance", "auto");
        defaults.set("accentIndex", albastruIndex());
        defaults.set("defaultsClassicAuto", true);
    }
    if (!defaults.boolValue("defaultsDayNightV1").value_or(false)) {
        defaults.set("style", "glass");
        // Only removes the legacy keys; nothing replaces them.
        for (const char* legacy : {"backdropIntensity", "cardTransparency", "backdropLevel"}) defaults.remove(legacy);
        defaults.set("defaultsDayNightV1", true);
    }
}

void prepareSettings(Defaults& defaults) {
    ensureLanguage(defaults);
    migrateSettings(defaults);
}

void useDesktopFileChooser() {
    auto portal = std::make_shared<platform::PortalFileChooser>();
    kit::setNativeFileChooser([portal](const kit::FileRequest& r, QWidget* parent) {
        using Kind = platform::PortalFileChooser::Kind;
        // Any kit kind other than openFolder or saveFile asks the portal for files.
        const Kind kind = r.kind == kit::FileRequest::Kind::openFolder ? Kind::openFolder
                          : r.kind == kit::FileRequest::Kind::saveFile ? Kind::saveFile
                                                                       : Kind::openFiles;
        // The chooser stays above the window that asked, where the windowing system lets it say which.
        QString parentWindow;
        // Only under X11 ("xcb") is the parent passed, as "x11:" with the window id in hex, e.g.
        // id 0x3a00007 gives "x11:3a00007"; elsewhere it stays empty.
        if (parent && QGuiApplication::platformName() == QLatin1String("xcb"))
            parentWindow = QStringLiteral("x11:%1").arg(parent->window()->winId(), 0, 16);
        return portal->choose({kind, r.title, r.extensions, r.multiple, r.folder, r.suggestedName, parentWindow});
    });
}

bool displayAvailable() {
    // Any one of the three variables being non-empty is enough.
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable)) return true;
    return false;
}

void reportStartupFailure(const QString& cause, const kit::AlertRunner& runner) {
    std::fprintf(stderr, "OrvaneStudio: %s\n", qPrintable(cause));
    std::fflush(stderr);
    // Without a widget application the line on standard error is the whole report; the font and
    // style are installed before the alert is built.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    kit::installUiFont();
    kit::installApplicationStyle();
    kit::CenteredAlert alert(kit::localized(startupFailureTitle), cause);
    alert.addChoice(kit::localized("Închide"));
    // A given runner replaces the alert's own centered run.
    if (runner)
        runner(alert);
    else
        alert.runCentered();
}

}  // namespace orvane::shell
