#pragma once

#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <QMap>
#include <QString>

namespace nvl {

// The four quality flags are all there (their values are not judged; further members
// are allowed).
bool validQuality(const QMap<QString, bool> &flags);

} // namespace nvl
