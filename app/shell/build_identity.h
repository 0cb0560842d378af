#pragma once
// What this build of the application is: its version and its build number, fixed when the build was
// configured. Only build_identity.cpp is compiled with them, so a new build number rebuilds one file.
#include <QString>

namespace orvane::shell {

// The application's version, "0.1.0" for example.
QString builtVersion();
// The build's number: the one configured, else the commit count of the sources' git history, else "0".
QString builtBuildNumber();

// Gives the application object its name ("Vendrel"), the version and the build number, which the About
// card, the diagnostic report and the updater read from it.
void identifyApplication();

}  // namespace orvane::shell
