#include "dashboard/data/SnapshotValidation.h"

#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DashboardTables.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// A strict base-10 integer: one optional sign, then at least one ASCII digit. (Not
// QString::toInt, which also takes blanks around the digits.) The pieces of a day are
// at most four characters long, so the value cannot overflow.
std::optional<int> strictInteger(QStringView text)
{
    qsizetype position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        position = 1;
    }
    if (position == text.size())
        return std::nullopt;
    int value = 0;
    for (; position < text.size(); ++position) {
        const char16_t c = text[position].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

} // namespace

std::optional<QDateTime> day(QStringView text)
{
    // Split at every "-", keeping empty pieces: exactly three, of 4, 2 and 2 characters.
    // A piece whose length in UTF-16 units differs from its length in characters holds
    // something other than ASCII and fails the integer test anyway.
    const qsizetype firstDash = text.indexOf(u'-');
    if (firstDash != 4)
        return std::nullopt;
    const qsizetype secondDash = text.indexOf(u'-', firstDash + 1);
    if (secondDash != 7 || text.size() != 10 || text.indexOf(u'-', secondDash + 1) != -1)
        return std::nullopt;
    const std::optional<int> year = strictInteger(text.sliced(0, 4));
    const std::optional<int> month = strictInteger(text.sliced(5, 2));
    const std::optional<int> dayOfMonth = strictInteger(text.sliced(8, 2));
    if (!year || !month || !dayOfMonth || *year < 1)
        return std::nullopt;
    // QDate refuses a day or month out of range instead of carrying it into the next one.
    const QDate date(*year, *month, *dayOfMonth);
    if (!date.isValid())
        return std::nullopt;
    return utcCalendar().startOfDay(date);
}

bool validQuality(const QMap<QString, bool> &flags)
{
    return flags.contains(u"subjectToThresholding"_s) && flags.contains(u"dataLossFromOtherRow"_s)
        && flags.contains(u"sampled"_s) && flags.contains(u"truncated"_s);
}

namespace {

bool countInRange(const std::optional<qint64> &value)
{
    return !value || (*value >= 0 && *value <= largestDashboardCount);
}

} // namespace

bool DesktopDashboardSnapshot::Metrics::isValid() const
{
    if (!countInRange(views) || !countInRange(activeUsers) || !countInRange(sessions) || !countInRange(events)
        || !countInRange(engagedSessions))
        return false;
    if (engagementRate && !(std::isfinite(*engagementRate) && *engagementRate >= 0 && *engagementRate <= 1))
        return false;
    if (averageEngagementSeconds && !(std::isfinite(*averageEngagementSeconds) && *averageEngagementSeconds >= 0))
        return false;
    return !(engagedSessions && sessions && *engagedSessions > *sessions);
}

} // namespace nvl
