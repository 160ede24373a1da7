#pragma once

#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <QMap>
#include <QString>
#include <optional>

namespace nvl {

// The four quality flags are all there (their values are not judged; further members
// are allowed).
bool validQuality(const QMap<QString, bool> &flags);

// The rules of the validity test, tested in their order; the id of the first that fails
// ("T1" … "T9" for the document, "S1" … "S11" for each site in the order of the array,
// "H1" … "H6" for the monthly history), or nothing when all hold.
std::optional<QString> firstFailingRule(const DesktopDashboardSnapshot &snapshot);

// The document read by its layout alone, before the rules: what decode() does before it
// tests the result. Throws as decode() does for unreadable documents; only decode() and
// the tests, which name the rule a document breaks, call it.
DesktopDashboardSnapshot decodeLayout(const QByteArray &bytes);

} // namespace nvl
