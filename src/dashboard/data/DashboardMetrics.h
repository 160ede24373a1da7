#pragma once

#include <QList>
#include <optional>

namespace nvl {

// The largest total a dashboard shows: 2^53 − 1, the largest integer every reader of
// the document holds exactly. Every count of an accepted snapshot lies in 0 … this.
inline constexpr qint64 largestDashboardCount = 9'007'199'254'740'991;

// The total of `values` in list order: absent for an empty list, for any absent
// element, and for a total that would pass largestDashboardCount. An absent number was
// not reported, so a total over it is not known either.
std::optional<qint64> sum(const QList<std::optional<qint64>> &values);

} // namespace nvl
