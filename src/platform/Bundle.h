#pragma once

#include <QString>

namespace nvl::Bundle {

// The folder of the application's bundled resources: $NVL_RESOURCES when set,
// else share/norvale beside the executable's folder (an installation and the
// build tree have the same shape), else the build tree's bundle folder.
// Empty when none of them exists.
QString resourceDirectory();

// The path of a bundled resource, e.g. resourcePath("Library.sqlite").
QString resourcePath(const QString &name);

// The bundle identifier, which names the per-user support folder.
QString identifier();

} // namespace nvl::Bundle
