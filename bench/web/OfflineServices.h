#pragma once

#include "shell/NorvaleApp.h"

#include <QString>

namespace nvl::bench {

// The services main() hands the program's window, with the website out of reach (every
// update, skill and reader-feed read fails as offline, and no link is handed on), over
// `seed` as the bundled library and `supportFolder` as the support folder.
NorvaleApp::Services offlineServices(const QString &supportFolder, const QString &seed);

} // namespace nvl::bench
