#pragma once

#include <QDateTime>
#include <optional>

namespace nvl {

// Time points in saved files are numbers of seconds, with fraction, since
// 2001-01-01T00:00:00Z; earlier times are negative. Held in memory as UTC
// QDateTimes, so milliseconds are the finest step that survives a round trip.

// The seconds of a valid time point.
double secondsSinceReferenceDate(const QDateTime &time);

// The UTC time point of a number of seconds, rounded to the nearest millisecond;
// nothing for a number that is not finite or lies beyond ±10^15 seconds (about
// 31 million years), which no clock of this program writes.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

} // namespace nvl
