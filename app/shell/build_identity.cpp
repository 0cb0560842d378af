/*
 * Turns the version and build-number macros set at configuration into strings and stamps them,
 * with the application name, onto the Qt application object, skipping the build number when no
 * application object exists.
 */
#include "app/shell/build_identity.h"

#include <QCoreApplication>
#include <QVariant>

namespace orvane::shell {

QString builtVersion() { return QStringLiteral(ORVANE_VERSION); }

QString builtBuildNumber() { return QStringLiteral(ORVANE_BUILD_NUMBER); }

void identifyApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Vendrel"));
    QCoreApplication::setApplicationVersion(builtVersion());
    if (QCoreApplication* app = QCoreApplication::instance()) app->setProperty("buildNumber", builtBuildNumber());
}

}  // namespace orvane::shell
