#include "dashboard/data/SnapshotValidation.h"

#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DashboardTables.h"
#include "library/GraphemeClusters.h"
#include "library/Site.h"

#include <QSet>
#include <algorithm>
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

namespace {

using Snapshot = DesktopDashboardSnapshot;
using Rule = std::optional<QString>;

constexpr qsizetype largestList = 10'000;
constexpr qsizetype largestMonthCount = 1'200;
constexpr qsizetype longestLabel = 4'096; // characters
constexpr qint64 longestPeriod = 89; // days from the first to the last

// The host each site id must carry, as the build configured it; compared exactly.
QString configuredDomain(const QString &id)
{
    if (id == u"personal")
        return websiteHost();
    if (id == u"asset")
        return assetWebsiteHost();
    if (id == u"union")
        return unionWebsiteHost();
    return {};
}

// At most `limit` user-perceived characters. A character holds at least one code point,
// and a code point one or two UTF-16 units: a text of no more units, or of no more code
// points, than the limit cannot hold more characters. Only longer texts are segmented,
// and only up to the limit.
bool withinCharacters(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return true;
    const qsizetype trailingSurrogates
        = std::count_if(text.cbegin(), text.cend(), [](QChar unit) { return unit.isLowSurrogate(); });
    if (text.size() - trailingSurrogates <= limit)
        return true;
    return GraphemeClusters::afterCharacters(text, limit) == text.size();
}

bool inRange(const std::optional<qint64> &value)
{
    return countInRange(value);
}

template<typename Row> qsizetype rowCount(const std::optional<QList<Row>> &rows)
{
    return rows ? rows->size() : 0;
}

// Every text of `texts` once: a hash set as large as the list.
template<typename List, typename Text> bool unique(const List &list, Text text)
{
    QSet<QString> seen;
    seen.reserve(list.size());
    for (const auto &item : list)
        seen.insert(text(item));
    return seen.size() == list.size();
}

// The day parser takes a sign in each piece, so one day has several spellings
// ("2026-02-03", "2026-+2-03") and their text order is not the calendar's: dates are
// compared and told apart by the day they name. A text the parser refuses stands for
// itself, and cannot be taken for a day's ISO spelling, which the parser reads.
QString sameDayKey(const QString &text)
{
    const std::optional<QDateTime> parsed = day(text);
    return parsed ? parsed->date().toString(Qt::ISODate) : text;
}

Rule documentRule(const Snapshot &snapshot)
{
    if (snapshot.schemaVersion != 1)
        return u"T1"_s;
    if (snapshot.source != u"ga4_api")
        return u"T2"_s;
    if (snapshot.connectionStatus != u"ready")
        return u"T3"_s;
    if (snapshot.timeZone != u"Asia/Shanghai")
        return u"T4"_s;
    if (snapshot.sites.size() != 3)
        return u"T5"_s;
    QSet<QString> ids;
    for (const Snapshot::Site &site : snapshot.sites)
        ids.insert(site.id);
    if (ids != QSet<QString>(Snapshot::siteOrder().cbegin(), Snapshot::siteOrder().cend()))
        return u"T6"_s;
    const std::optional<QDateTime> start = day(snapshot.dateRange.start);
    if (!start)
        return u"T7"_s;
    const std::optional<QDateTime> end = day(snapshot.dateRange.end);
    if (!end)
        return u"T8"_s;
    const qint64 days = utcCalendar().daysBetween(*start, *end);
    if (days < 0 || days > longestPeriod)
        return u"T9"_s;
    return std::nullopt;
}

bool dailyRowsHold(const QList<Snapshot::Site::Day> &daily, const Snapshot::Range &period)
{
    // Both ends passed the day parser (T7, T8).
    const QDateTime first = *day(period.start);
    const QDateTime last = *day(period.end);
    return std::all_of(daily.cbegin(), daily.cend(), [&](const Snapshot::Site::Day &row) {
        const std::optional<QDateTime> date = day(row.date);
        return date && *date >= first && *date <= last && inRange(row.sessions) && inRange(row.views);
    });
}

bool pagesHold(const std::optional<QList<Snapshot::Site::Page>> &pages)
{
    if (!pages)
        return true;
    return pages->size() <= largestList
        && std::all_of(pages->cbegin(), pages->cend(), [](const Snapshot::Site::Page &page) {
               return withinCharacters(page.path, longestLabel) && inRange(page.views);
           });
}

bool countRowsHold(const std::optional<QList<DesktopDashboardCountRow>> &rows)
{
    if (!rows)
        return true;
    return rows->size() <= largestList
        && std::all_of(rows->cbegin(), rows->cend(), [](const DesktopDashboardCountRow &row) {
               return withinCharacters(row.label, longestLabel) && inRange(row.value);
           });
}

bool terminalsHold(const std::optional<QMap<QString, Snapshot::Site::TerminalData>> &terminals)
{
    if (!terminals)
        return true;
    static const QSet<QString> keys {u"web"_s, u"iphone"_s, u"macos"_s, u"android"_s, u"windows"_s};
    static const QSet<QString> appStatuses {u"ready"_s, u"no_data"_s, u"pending_setup"_s};
    for (auto it = terminals->cbegin(); it != terminals->cend(); ++it) {
        const Snapshot::Site::TerminalData &data = it.value();
        if (!keys.contains(it.key()))
            return false;
        if (it.key() == u"web" ? data.status != u"ready" : !appStatuses.contains(data.status))
            return false;
        if (!inRange(data.sessions) || !inRange(data.views))
            return false;
    }
    return true;
}

Rule siteRule(const Snapshot::Site &site, const Snapshot &snapshot)
{
    const QString domain = configuredDomain(site.id);
    if (domain.isEmpty() || site.domain != domain)
        return u"S1"_s;
    if (site.status != u"connected")
        return u"S2"_s;
    if (site.timeZone != snapshot.timeZone)
        return u"S3"_s;
    if (!site.metrics.isValid())
        return u"S4"_s;
    if (!validQuality(site.dataQuality))
        return u"S5"_s;
    const QList<Snapshot::Site::Day> daily = site.daily.value_or(QList<Snapshot::Site::Day> {});
    if (daily.size() > largestList)
        return u"S6"_s;
    if (!unique(daily, [](const Snapshot::Site::Day &row) { return sameDayKey(row.date); }))
        return u"S7"_s;
    if (!dailyRowsHold(daily, snapshot.dateRange))
        return u"S8"_s;
    if (!pagesHold(site.pages))
        return u"S9"_s;
    for (const auto *rows : {&site.sources, &site.countries, &site.devices, &site.languages, &site.events}) {
        if (!countRowsHold(*rows))
            return u"S10"_s;
    }
    if (!terminalsHold(site.terminals))
        return u"S11"_s;
    return std::nullopt;
}

bool monthsHold(const Snapshot::History::Platform &platform, const QDateTime &first, const QDateTime &last)
{
    if (platform.months.size() > largestMonthCount)
        return false;
    using Record = Snapshot::History::Platform::Record;
    if (!unique(platform.months, [](const Record &record) { return sameDayKey(record.month + u"-01"_s); }))
        return false;
    return std::all_of(platform.months.cbegin(), platform.months.cend(), [&](const Record &record) {
        const std::optional<QDateTime> start = day(QString(record.month + u"-01"_s));
        return start && *start >= first && *start <= last && record.metrics.isValid()
            && validQuality(record.dataQuality);
    });
}

Rule historyRule(const Snapshot::History &history, const Snapshot &snapshot)
{
    if (history.start != u"2020-01-01")
        return u"H1"_s;
    if (history.end != snapshot.dateRange.end)
        return u"H2"_s;
    // The start is 2020-01-01 (H1) and the end the period's, which the parser took (H2, T8).
    const QDateTime start = *day(history.start);
    const QDateTime end = *day(history.end);
    if (end < start)
        return u"H3"_s;
    if (history.sites.size() != snapshot.sites.size())
        return u"H4"_s;
    QSet<QString> ids;
    for (const Snapshot::History::Platform &platform : history.sites)
        ids.insert(platform.id);
    if (ids != QSet<QString>(Snapshot::siteOrder().cbegin(), Snapshot::siteOrder().cend()))
        return u"H5"_s;
    const QDateTime lastMonth = utcCalendar().startOfMonth(end);
    for (const Snapshot::History::Platform &platform : history.sites) {
        if (!monthsHold(platform, start, lastMonth))
            return u"H6"_s;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> firstFailingRule(const DesktopDashboardSnapshot &snapshot)
{
    if (Rule failed = documentRule(snapshot))
        return failed;
    for (const Snapshot::Site &site : snapshot.sites) {
        if (Rule failed = siteRule(site, snapshot))
            return failed;
    }
    if (!snapshot.monthlyHistory)
        return std::nullopt;
    return historyRule(*snapshot.monthlyHistory, snapshot);
}

bool DesktopDashboardSnapshot::isValid() const
{
    return !firstFailingRule(*this);
}

} // namespace nvl
