#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DashboardOrder.h"
#include "dashboard/data/DashboardTables.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/ReportGroups.h"

#include <QHash>
#include <algorithm>

// The report's audience steps: the counted lists merged over websites, the reading
// platforms, and the monthly history with its calendar months.

using namespace Qt::StringLiterals;

namespace nvl {

QList<DesktopDashboardReport::CountRow> DesktopDashboardReport::countRows(const QList<Site> &sites, CountList key)
{
    qsizetype rowCount = 0;
    for (const Site &site : sites)
        rowCount += (site.*key).value_or(QList<CountRow>()).size();
    ReportGroups<CountRow, QString> merged(rowCount);
    for (const Site &site : sites) {
        for (const CountRow &row : (site.*key).value_or(QList<CountRow>()))
            merged.add(identity(row), row, row.value);
    }

    QList<CountRow> rows;
    rows.reserve(merged.size());
    for (qsizetype group = 0; group < merged.size(); ++group) {
        CountRow row = merged.first(group);
        row.value = merged.total(group);
        rows.append(row);
    }
    sortByCount(
        rows, [](const CountRow &row) { return row.value; }, [](const CountRow &row) { return identity(row); });
    return rows;
}

namespace {

struct TerminalEntry
{
    QString status;
    std::optional<qint64> sessions;
    std::optional<qint64> views;
};

const QString ready = u"ready"_s;
const QString undeveloped = u"undeveloped"_s;

// What one website says of one platform. A website without a terminal map is read from
// its own totals on the web; the personal website's apps, which exist without a map, are
// told apart by how far each has come.
TerminalEntry terminalEntry(const DesktopDashboardSnapshot::Site &site, const QString &platform)
{
    if (site.terminals && !site.terminals->isEmpty()) {
        if (const auto found = site.terminals->constFind(platform); found != site.terminals->cend())
            return {found->status, found->sessions, found->views};
    }
    if (platform == u"web"_s)
        return {ready, site.metrics.sessions, site.metrics.views};
    if (site.terminals || site.id != u"personal"_s)
        return {undeveloped, std::nullopt, std::nullopt};
    if (platform == u"iphone"_s)
        return {u"pending_setup"_s, std::nullopt, std::nullopt};
    if (platform == u"android"_s || platform == u"macos"_s)
        return {u"awaiting_snapshot"_s, std::nullopt, std::nullopt};
    return {undeveloped, std::nullopt, std::nullopt};
}

// The status of a platform that is ready nowhere, by precedence; any other status,
// "undeveloped" or one no snapshot should hold, ranks below them all.
QString unreadyStatus(const QList<TerminalEntry> &entries)
{
    for (const QString &status : {u"awaiting_snapshot"_s, u"no_data"_s, u"pending_setup"_s}) {
        if (std::any_of(entries.cbegin(), entries.cend(),
                [&status](const TerminalEntry &entry) { return entry.status == status; }))
            return status;
    }
    return undeveloped;
}

} // namespace

QList<DesktopDashboardReport::Terminal> DesktopDashboardReport::terminalGroups(const QList<Site> &sites)
{
    QList<Terminal> terminals;
    for (const QString &platform : terminalOrder()) {
        QList<TerminalEntry> entries;
        QList<std::optional<qint64>> sessions;
        QList<std::optional<qint64>> views;
        for (const Site &site : sites) {
            const TerminalEntry entry = terminalEntry(site, platform);
            if (entry.status == ready) {
                sessions.append(entry.sessions);
                views.append(entry.views);
            }
            entries.append(entry);
        }
        const bool anyReady = !sessions.isEmpty();
        // sum() of no counts is absent, which is what a platform ready nowhere reports.
        terminals.append({platform, anyReady ? ready : unreadyStatus(entries), sum(sessions), sum(views),
            int(sessions.size()), int(sites.size())});
    }
    return terminals;
}

std::optional<qint64> DesktopDashboardReport::appViewsOf(const QList<Site> &sites)
{
    QList<std::optional<qint64>> views;
    for (const Site &site : sites) {
        if (!site.terminals || site.terminals->isEmpty())
            continue;
        for (const QString &platform : terminalOrder()) {
            if (platform == u"web"_s)
                continue;
            if (const auto found = site.terminals->constFind(platform);
                found != site.terminals->cend() && found->status == ready)
                views.append(found->views);
        }
    }
    return sum(views);
}

QList<DesktopDashboardReport::Month> DesktopDashboardReport::monthlyRows(
    const std::optional<History> &history, const QStringList &siteIDs)
{
    if (!history)
        return {};
    using Record = History::Platform::Record;
    QHash<QString, QList<Record>> recordsByMonth;
    QStringList monthTexts;
    for (const History::Platform &platform : history->sites) {
        if (!siteIDs.contains(platform.id))
            continue;
        for (const Record &record : platform.months) {
            auto found = recordsByMonth.find(record.month);
            if (found == recordsByMonth.end()) {
                found = recordsByMonth.insert(record.month, {});
                monthTexts.append(record.month);
            }
            found->append(record);
        }
    }
    // Month texts are YYYY-MM: newest first in text order.
    std::stable_sort(monthTexts.begin(), monthTexts.end(),
        [](const QString &left, const QString &right) { return compareCodePoints(left, right) > 0; });

    // The end month runs only through the end day unless that is the month's last day.
    const QString endMonth = history->end.left(7);
    std::optional<QString> through;
    if (const std::optional<QDateTime> end = day(history->end)) {
        const QDate endDay = utcCalendar().date(*end);
        if (endDay.day() != endDay.daysInMonth())
            through = history->end;
    }

    QList<Month> months;
    months.reserve(monthTexts.size());
    for (qsizetype at = 0; at < monthTexts.size(); ++at) {
        const QString &monthText = monthTexts.at(at);
        const QList<Record> records = recordsByMonth.value(monthText);
        QList<DesktopDashboardSnapshot::Metrics> metrics;
        bool quality = false;
        for (const Record &record : records) {
            metrics.append(record.metrics);
            quality = quality
                || std::any_of(record.dataQuality.cbegin(), record.dataQuality.cend(), [](bool set) { return set; });
        }
        months.append({monthText, DesktopDashboardSnapshot::Metrics::aggregate(metrics), int(records.size()),
            int(siteIDs.size()), monthText == endMonth ? through : std::nullopt, at == monthTexts.size() - 1, quality});
    }
    return months;
}

QStringList DesktopDashboardReport::calendarMonths(const std::optional<QString> &ending)
{
    const std::optional<QDateTime> end = ending ? day(*ending) : std::nullopt;
    if (!end)
        return {};
    const QDate monthBefore = utcCalendar().date(utcCalendar().addMonths(utcCalendar().startOfMonth(*end), -1));
    // The day texts begin at the year 1: there is no month before January of the year 1.
    if (!monthBefore.isValid() || monthBefore.year() < 1)
        return {};
    return {ending->left(7), QString::asprintf("%04d-%02d", monthBefore.year(), monthBefore.month())};
}

} // namespace nvl
