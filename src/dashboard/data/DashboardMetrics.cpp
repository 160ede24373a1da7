#include "dashboard/data/DashboardMetrics.h"

#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <algorithm>
#include <cmath>

namespace nvl {

std::optional<qint64> sum(const QList<std::optional<qint64>> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    qint64 total = 0;
    for (const std::optional<qint64> &value : values) {
        if (!value)
            return std::nullopt;
        // The bound test (largest − total < value) written as total + value > largest, with
        // the addition checked: records that never passed validation (a negative count,
        // say) could otherwise overflow, which is undefined for signed integers.
        qint64 next = 0;
        if (__builtin_add_overflow(total, *value, &next) || next > largestDashboardCount)
            return std::nullopt;
        total = next;
    }
    return total;
}

namespace {

template<typename Field>
std::optional<qint64> sumOf(const QList<DesktopDashboardSnapshot::Metrics> &records, Field field)
{
    QList<std::optional<qint64>> values;
    values.reserve(records.size());
    for (const DesktopDashboardSnapshot::Metrics &record : records)
        values.append(record.*field);
    return sum(values);
}

// Σ average × sessions over the records in list order, divided by the combined sessions;
// absent unless every record has both.
std::optional<double> weightedAverage(const QList<DesktopDashboardSnapshot::Metrics> &records, qint64 combinedSessions)
{
    double largestAverage = 0;
    for (const DesktopDashboardSnapshot::Metrics &record : records) {
        if (!record.sessions || !record.averageEngagementSeconds)
            return std::nullopt;
        largestAverage = std::max(largestAverage, *record.averageEngagementSeconds);
    }
    const auto weightedSum = [&records](int exponent) {
        double weighted = 0;
        for (const DesktopDashboardSnapshot::Metrics &record : records)
            weighted += std::ldexp(*record.averageEngagementSeconds, exponent) * double(*record.sessions);
        return weighted;
    };
    const double weighted = weightedSum(0);
    if (std::isfinite(weighted))
        return weighted / double(combinedSessions);
    // Only averages near the largest double take the products past it. At 2^-54 of their
    // size the sum cannot overflow, since the combined sessions stay within 2^53, and a
    // power of two scales without rounding. The mean is never above the largest average,
    // which rounding must not carry it past into infinity.
    constexpr int scale = 54;
    return std::min(std::ldexp(weightedSum(-scale) / double(combinedSessions), scale), largestAverage);
}

} // namespace

DesktopDashboardSnapshot::Metrics DesktopDashboardSnapshot::Metrics::aggregate(const QList<Metrics> &records)
{
    Metrics combined;
    combined.views = sumOf(records, &Metrics::views);
    combined.activeUsers = sumOf(records, &Metrics::activeUsers);
    combined.sessions = sumOf(records, &Metrics::sessions);
    combined.events = sumOf(records, &Metrics::events);
    combined.engagedSessions = sumOf(records, &Metrics::engagedSessions);
    // The rate is recomputed from the combined counts, never averaged from the inputs'.
    if (combined.sessions && *combined.sessions > 0) {
        if (combined.engagedSessions)
            combined.engagementRate = double(*combined.engagedSessions) / double(*combined.sessions);
        combined.averageEngagementSeconds = weightedAverage(records, *combined.sessions);
    }
    return combined;
}

} // namespace nvl
