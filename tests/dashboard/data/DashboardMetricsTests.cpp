/*
 * Tests how metric records are added up, combined and judged valid. sum() covers single counts,
 * Metrics::aggregate merges whole records, and isValid looks at one record by itself. A theme runs
 * through them: a value that cannot be known exactly is absent, never zero or a guess. The tables
 * go up to the limits of qint64 and double, where plain arithmetic would overflow or round.
 */
#include "ReportFixtures.h"
#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace nvl;
using Metrics = DesktopDashboardSnapshot::Metrics;

namespace {

// This is 2^53 - 1. Up to here a double holds each whole number exactly, which matters where
// counts serve as weights or are divided.
constexpr qint64 bound = 9'007'199'254'740'991;

} // namespace

TEST(DashboardSum, AbsentForAnEmptyListAnAbsentElementOrAPassedBound)
{
    struct Case
    {
        const char *name;
        // One absent element makes the total absent, since 3 and 4 with an unknown between them do
        // not add up to 7. An empty list has no total either, unlike a list of zeros.
        QList<std::optional<qint64>> values;
        std::optional<qint64> total;
    };
    // The two ends of qint64 lie far beyond the bound, so adding to them tests the overflow check
    // apart from the bound check. Below zero only overflow counts: least + most gives -1, though
    // least is far under -bound.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const Case cases[] = {
        {"empty", {}, absent},
        {"one absent", {3, absent, 4}, absent},
        {"absent first", {absent, 3}, absent},
        {"plain", {3, 4}, 7},
        {"zeros", {0, 0}, 0},
        {"up to the bound", {bound - 1, 1}, bound},
        {"past the bound", {bound, 1}, absent},
        {"past the bound later", {bound - 10, 5, 5, 1}, absent},
        // Records that never passed validation: no overflow, just absent.
        {"overflowing pair", {most, most}, absent},
        {"negative overflow", {least, -1}, absent},
        {"negative then large", {least, most}, -1},
        {"negative", {-5, 3}, -2},
    };
    // The bound itself is allowed: bound - 10 + 5 + 5 just reaches it and is still present, and
    // the final 1 makes the total absent.
    for (const Case &c : cases)
        EXPECT_EQ(sum(c.values), c.total) << c.name;
}

TEST(MetricsAggregate, CombinesFieldByField)
{
    struct Case
    {
        const char *name;
        QList<Metrics> records;
        // Fields left out of the braces are absent, so a case also states which results must not
        // appear.
        Metrics combined;
    };
    constexpr double largestDouble = std::numeric_limits<double>::max();
    // Two steps below the largest double. A mean rounded one step too high would still be finite,
    // so only the exact comparison would catch it.
    const double belowLargest = std::nextafter(std::nextafter(largestDouble, 0.0), 0.0);
    // The average is weighted by sessions: (100 × 10 + 300 × 30) / 400 = 25, where a plain mean
    // would give 20. The rate comes from the summed counts, 200 / 400 = 0.5, and the records' own
    // rates of 0.9 and 0.1 are ignored. Both need a session total above zero, so they are absent
    // when it is zero or passes the bound, while the engaged sessions still add up to 2. A missing
    // average or engaged count removes only the results that depend on it.
    const Case cases[] = {
        {"nothing gives every field absent", {}, {}},
        {"averages weighted by sessions",
            {{.sessions = 100, .averageEngagementSeconds = 10.0}, {.sessions = 300, .averageEngagementSeconds = 30.0}},
            {.sessions = 400, .averageEngagementSeconds = 25.0}},
        {"rate recomputed from the counts",
            {{.sessions = 100, .engagedSessions = 50, .engagementRate = 0.9},
                {.sessions = 300, .engagedSessions = 150, .engagementRate = 0.1}},
            {.sessions = 400, .engagedSessions = 200, .engagementRate = 0.5}},
        {"one record without an average",
            {{.sessions = 100, .engagedSessions = 50, .averageEngagementSeconds = 10.0},
                {.sessions = 300, .engagedSessions = 150}},
            {.sessions = 400, .engagedSessions = 200, .engagementRate = 0.5}},
        {"no sessions at all",
            {{.sessions = 0, .engagedSessions = 0, .averageEngagementSeconds = 3.0},
                {.sessions = 0, .engagedSessions = 0, .averageEngagementSeconds = 4.0}},
            {.sessions = 0, .engagedSessions = 0}},
        {"one record without engaged sessions",
            {{.sessions = 100, .engagedSessions = 50, .averageEngagementSeconds = 10.0},
                {.sessions = 300, .averageEngagementSeconds = 30.0}},
            {.sessions = 400, .averageEngagementSeconds = 25.0}},
        {"each count on its own",
            {{.views = 1, .activeUsers = 2, .events = 4}, {.views = 10, .activeUsers = 20, .events = 40}},
            {.views = 11, .activeUsers = 22, .events = 44}},
        {"one absent count", {{.views = 1, .activeUsers = 2}, {.activeUsers = 20}}, {.activeUsers = 22}},
        {"sessions past the bound",
            {{.sessions = bound, .engagedSessions = 1, .averageEngagementSeconds = 1.0},
                {.sessions = 1, .engagedSessions = 1, .averageEngagementSeconds = 1.0}},
            {.engagedSessions = 2}},
        // Averages whose products with the sessions pass the largest double.
        {"three large averages",
            {{.sessions = 2, .averageEngagementSeconds = 1e308}, {.sessions = 2, .averageEngagementSeconds = 1e308},
                {.sessions = 2, .averageEngagementSeconds = 1e308}},
            {.sessions = 6, .averageEngagementSeconds = 1e308}},
        {"two large averages weighted",
            {{.sessions = 1, .averageEngagementSeconds = 1.5e308}, {.sessions = 3, .averageEngagementSeconds = 1e308}},
            {.sessions = 4, .averageEngagementSeconds = 1.125e308}},
        {"the largest double over every session",
            {{.sessions = 1, .averageEngagementSeconds = largestDouble},
                {.sessions = bound - 1, .averageEngagementSeconds = largestDouble}},
            {.sessions = bound, .averageEngagementSeconds = largestDouble}},
        // Rounding in the weighted sum would put the mean one step above them all.
        {"equal averages just below the largest double",
            {{.sessions = 439'936'104'036, .averageEngagementSeconds = belowLargest},
                {.sessions = 13'236, .averageEngagementSeconds = belowLargest},
                {.sessions = 545'182, .averageEngagementSeconds = belowLargest}},
            {.sessions = 439'936'662'454, .averageEngagementSeconds = belowLargest}},
    };
    for (const Case &c : cases) {
        // Multiplying first would fail for the large averages: 2 × 1e308 is already infinite. The
        // weights have to be applied as shares, as in 1.5e308 × 1/4 + 1e308 × 3/4 = 1.125e308.
        const Metrics combined = Metrics::aggregate(c.records);
        EXPECT_EQ(combined.views, c.combined.views) << c.name;
        EXPECT_EQ(combined.activeUsers, c.combined.activeUsers) << c.name;
        EXPECT_EQ(combined.sessions, c.combined.sessions) << c.name;
        EXPECT_EQ(combined.events, c.combined.events) << c.name;
        EXPECT_EQ(combined.engagedSessions, c.combined.engagedSessions) << c.name;
        // Compared exactly, without a tolerance, so the way the mean is computed matters down to
        // the last bit.
        EXPECT_EQ(combined.engagementRate, c.combined.engagementRate) << c.name;
        EXPECT_EQ(combined.averageEngagementSeconds, c.combined.averageEngagementSeconds) << c.name;
        // The comparisons above name the field that differs; this one holds the record's own
        // equality to the same result.
        EXPECT_EQ(combined, c.combined) << c.name;
    }
}

TEST(MetricsAggregate, LeavesItsInputsAsTheyWere)
{
    const QList<Metrics> records {{.views = 1, .sessions = 2}, {.views = 3, .sessions = 4}};
    const QList<Metrics> copy = records;
    Metrics::aggregate(records);
    EXPECT_EQ(records, copy);
}

TEST(MetricsValidity, JudgesEachFieldAndTheEngagedSessions)
{
    struct Case
    {
        const char *name;
        // Only the fields named in a case are present. An absent field is never a reason to reject
        // a record.
        Metrics metrics;
        bool valid;
    };
    // Infinity passes a check for not being negative, so an average needs a check for being finite
    // as well.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The limits are inclusive: bound, a rate of 0 or 1 and an average of 0 are valid. A rate is a
    // share, so 45.3 is refused. Engaged sessions are compared with sessions only when both are
    // present: 11 of 10 fails, but 11 alone passes.
    const Case cases[] = {
        {"every value absent", {}, true},
        {"largest count", {.views = bound}, true},
        {"count past the bound", {.activeUsers = bound + 1}, false},
        {"negative count", {.events = -1}, false},
        {"negative sessions", {.sessions = -1}, false},
        {"negative engaged sessions", {.engagedSessions = -1}, false},
        {"rate of one", {.engagementRate = 1.0}, true},
        {"rate of zero", {.engagementRate = 0.0}, true},
        {"rate just above one", {.engagementRate = 1.0000001}, false},
        {"rate as a percentage", {.engagementRate = 45.3}, false},
        {"negative rate", {.engagementRate = -0.1}, false},
        {"infinite rate", {.engagementRate = infinity}, false},
        {"average of zero", {.averageEngagementSeconds = 0.0}, true},
        {"negative average", {.averageEngagementSeconds = -0.5}, false},
        {"infinite average", {.averageEngagementSeconds = infinity}, false},
        {"engaged above sessions", {.sessions = 10, .engagedSessions = 11}, false},
        {"engaged equal to sessions", {.sessions = 10, .engagedSessions = 10}, true},
        {"engaged without sessions", {.engagedSessions = 11}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.metrics.isValid(), c.valid) << c.name;
}
