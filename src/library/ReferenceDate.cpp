#include "library/ReferenceDate.h"

#include <cmath>

namespace nvl {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMSecs = 978307200000;
// Keeps the millisecond count, offset included, well inside qint64 and QDateTime's range.
constexpr double largestSeconds = 1e15;

} // namespace

double secondsSinceReferenceDate(const QDateTime &time)
{
    // An integral count of milliseconds divided once: reading the number back and
    // multiplying by 1000 rounds to the same count.
    return double(time.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestSeconds)
        return std::nullopt;
    const qint64 milliseconds = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecs + milliseconds, Qt::UTC);
}

} // namespace nvl
