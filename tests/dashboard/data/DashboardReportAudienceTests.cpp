/*
 * Checks what the report makes of count lists, terminals, monthly history and quality flags, and
 * that its result depends on nothing but its input. Each test builds a Snapshot from fixture sites
 * or a History, passes it to report() and compares the outcome, mostly as whole lists, so the
 * order of rows is tested along with their values. An absent count runs through the tests as a
 * value of its own: it is not 0, it ranks last, and adding it makes a sum absent. The time zone
 * test changes the environment and default locale of the whole process and has to put both back.
 */
#include "ReportFixtures.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

using namespace nvl;
using namespace nvl::testing_report;
using namespace Qt::StringLiterals;
using Terminal = DesktopDashboardReport::Terminal;
using Month = DesktopDashboardReport::Month;
using SourceFlow = DesktopDashboardReport::SourceFlow;
using TerminalData = Site::TerminalData;
using Terminals = QMap<QString, TerminalData>;

namespace {

// Selects no single website, so each Terminal returned combines the data of all the given sites,
// in the fixed order of terminals that callers index with at(1) or at(2).
QList<Terminal> terminalsOf(const QList<Site> &sites)
{
    return report(snapshotOf(sites)).terminals;
}

// The terminal map is optional in a Site, and setting it matters even when it is empty: a site
// with a map is read from that map, a site without one from its own totals.
Site withTerminals(const QString &id, const Terminals &terminals)
{
    Site one = site(id);
    one.terminals = terminals;
    return one;
}

// Views are the only metric set, so the expected months below can name just .views and leave the
// others absent.
Record record(const QString &month, std::optional<qint64> views)
{
    return {month, {.views = views}, noQualityFlags()};
}

// A history of the three websites ending on `end`, with `records` for the given websites.
History historyOf(const QString &end, const QMap<QString, QList<Record>> &records)
{
    // The fixed start in 2020 does not decide which month is marked as first: a history whose
    // oldest record is 2025-02 marks 2025-02. A website missing from `records` still gets an
    // entry, with an empty list.
    History history {u"2020-01-01"_s, end, {}};
    for (const QString &id : {u"union"_s, u"personal"_s, u"asset"_s})
        history.sites.append({id, records.value(id)});
    return history;
}

// The callback changes nothing, so the sites bring no data of their own and the month rows can
// come only from the history.
Snapshot withHistory(const History &history)
{
    Snapshot snapshot = snapshotOf([](Site &) {});
    snapshot.monthlyHistory = history;
    return snapshot;
}

} // namespace

// A row's identity is its name, or its label when it has no name. Google adds up to 5 + 4 = 9 and
// keeps the label of asset, which is read before personal. Direct adds up to 2 + 1 + 3 = 6, the
// last row joining through its name although its label is "Typed".
TEST(DashboardReportCounts, MergesTheRowsOfAllWebsitesByIdentity)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        if (one.id == u"asset"_s)
            one.sources = QList<CountRow> {
                count(u"google"_s, u"Google"_s, 5), count(absent, u"Direct"_s, 2), count(u"bing"_s, u"Bing"_s, absent)};
        if (one.id == u"personal"_s)
            one.sources = QList<CountRow> {count(u"google"_s, u"Google Search"_s, 4), count(absent, u"Direct"_s, 1),
                count(u"Direct"_s, u"Typed"_s, 3)};
    });
    const DesktopDashboardReport all = report(snapshot);
    // The first row of a group gives its name and label; "Direct" by name and by label is
    // one item.
    EXPECT_EQ(all.sources,
        (QList<CountRow> {
            count(u"google"_s, u"Google"_s, 9), count(absent, u"Direct"_s, 6), count(u"bing"_s, u"Bing"_s, absent)}));
    // Flows merge rows within one website only. The two Direct rows of personal give 1 + 3 = 4 and
    // tie with its Google row, and "Direct" goes before "google" because a capital letter has the
    // lower code point.
    EXPECT_EQ(all.sourceFlows,
        (QList<SourceFlow> {{u"asset"_s, u"Google"_s, 5}, {u"asset"_s, u"Direct"_s, 2}, {u"asset"_s, u"Bing"_s, absent},
            {u"personal"_s, u"Direct"_s, 4}, {u"personal"_s, u"Google Search"_s, 4}}));
    EXPECT_TRUE(all.countryFlows.isEmpty());
    EXPECT_TRUE(all.devices.isEmpty());
    // With personal alone its own row is the first of the google group, so the label is now
    // "Google Search".
    EXPECT_EQ(report(snapshot, u"personal"_s).sources,
        (QList<CountRow> {count(absent, u"Direct"_s, 4), count(u"google"_s, u"Google Search"_s, 4)}));
}

// The language row has the same name and label as the device row but a count of 100. Devices must
// still give 2 * 3 = 6, which would fail if one list leaked into the other.
TEST(DashboardReportCounts, KeepsEachListApartAndFlowsCountriesPerWebsite)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        one.countries = QList<CountRow> {count(absent, u"Japan"_s, 1)};
        one.devices = QList<CountRow> {count(u"mobile"_s, u"Mobile"_s, 2)};
        one.events = QList<CountRow> {count(u"page_view"_s, u"page_view"_s, 3)};
        one.languages = QList<CountRow> {count(u"mobile"_s, u"Mobile"_s, 100)};
    });
    const DesktopDashboardReport all = report(snapshot);
    EXPECT_EQ(all.countries, QList<CountRow> {count(absent, u"Japan"_s, 3)});
    EXPECT_EQ(all.devices, QList<CountRow> {count(u"mobile"_s, u"Mobile"_s, 6)});
    EXPECT_EQ(all.events, QList<CountRow> {count(u"page_view"_s, u"page_view"_s, 9)});
    EXPECT_TRUE(all.sources.isEmpty());
    // The counts are equal, so this also fixes the order of websites: asset, union, personal,
    // which is the site order and not the alphabetical one.
    EXPECT_EQ(all.countryFlows,
        (QList<DesktopDashboardReport::CountryFlow> {
            {u"asset"_s, u"Japan"_s, 1}, {u"union"_s, u"Japan"_s, 1}, {u"personal"_s, u"Japan"_s, 1}}));
}

// A name, when present, decides alone: "scroll" labelled "page_view" is not basic, while a
// nameless row with the label "page_view" is. The match is exact, so a capital letter or a
// trailing space breaks it.
TEST(DashboardReportCounts, TellsBasicEventsByIdentity)
{
    const struct
    {
        CountRow row;
        bool basic;
    } cases[] = {
        {count(u"page_view"_s, u"Page views"_s, 1), true},
        {count(u"session_start"_s, u"Sessions"_s, 1), true},
        {count(u"user_engagement"_s, u"Engagement"_s, 1), true},
        {count(absent, u"page_view"_s, 1), true},
        {count(u"scroll"_s, u"page_view"_s, 1), false},
        {count(u"Page_View"_s, u"x"_s, 1), false},
        {count(u"page_view "_s, u"x"_s, 1), false},
        {count(absent, u""_s, 1), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isBasicEvent(c.row), c.basic) << identity(c.row).toStdString();
}

TEST(DashboardReportCounts, OrdersEqualCountsByIdentityInCodePointOrder)
{
    // This pair tells code point order from plain QString order. In UTF-16 the emoji starts with
    // the surrogate D83D, which is below E000, so comparing code units would put it first; by code
    // point U+E000 comes before U+1F600.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString privateUse = QString::fromUcs4(U"\uE000");
    Site personal = site(u"personal"_s);
    personal.events = QList<CountRow> {count(emoji, u"a"_s, 2), count(absent, u"b"_s, absent), count(absent, u"z"_s, 2),
        count(privateUse, u"c"_s, 2), count(absent, u"y"_s, 3)};
    // The labels "a" and "c" play no part, since those rows have names. The absent count goes last
    // although its identity "b" is below "z", because counts are compared before identities.
    EXPECT_EQ(report(snapshotOf({personal})).events,
        (QList<CountRow> {count(absent, u"y"_s, 3), count(absent, u"z"_s, 2), count(privateUse, u"c"_s, 2),
            count(emoji, u"a"_s, 2), count(absent, u"b"_s, absent)}));
}

TEST(DashboardReportTerminals, ReadsAWebsiteWithoutATerminalMapFromItsOwnTotals)
{
    Site personal = site(u"personal"_s);
    // In the expected Terminal rows sessions come before views, the reverse of this initializer:
    // 30, then 70. The last two numbers are the websites where the terminal is ready and the
    // websites selected.
    personal.metrics = {.views = 70, .sessions = 30};
    EXPECT_EQ(terminalsOf({personal}),
        (QList<Terminal> {{u"web"_s, u"ready"_s, 30, 70, 1, 1}, {u"iphone"_s, u"pending_setup"_s, absent, absent, 0, 1},
            {u"macos"_s, u"awaiting_snapshot"_s, absent, absent, 0, 1},
            {u"android"_s, u"awaiting_snapshot"_s, absent, absent, 0, 1},
            {u"windows"_s, u"undeveloped"_s, absent, absent, 0, 1}}));

    // With two websites whose maps hold only a ready web, the apps are ready nowhere.
    const Snapshot snapshot = snapshotOf({personal, withTerminals(u"asset"_s, {{u"web"_s, {u"ready"_s, 1, 2}}}),
        withTerminals(u"union"_s, {{u"web"_s, {u"ready"_s, 4, 8}}})});
    // Web adds the totals of personal to the maps of the others: sessions 30 + 1 + 4 = 35, views
    // 70 + 2 + 8 = 80. The apps missing from those maps do not hide the statuses of personal,
    // which rank above undeveloped.
    const DesktopDashboardReport all = report(snapshot);
    EXPECT_EQ(all.terminals,
        (QList<Terminal> {{u"web"_s, u"ready"_s, 35, 80, 3, 3}, {u"iphone"_s, u"pending_setup"_s, absent, absent, 0, 3},
            {u"macos"_s, u"awaiting_snapshot"_s, absent, absent, 0, 3},
            {u"android"_s, u"awaiting_snapshot"_s, absent, absent, 0, 3},
            {u"windows"_s, u"undeveloped"_s, absent, absent, 0, 3}}));
    EXPECT_EQ(all.webViews, 80);
    // No app is ready on any website, so the sum is absent and not 0, which would read as a
    // measured count.
    EXPECT_EQ(all.appViews, absent);

    // Another website without a map has only its web; so has "personal" with an empty map.
    EXPECT_EQ(terminalsOf({site(u"union"_s)}).at(1), (Terminal {u"iphone"_s, u"undeveloped"_s, absent, absent, 0, 1}));
    Site emptyMap = site(u"personal"_s);
    // An empty map switches off the app statuses that personal has without a map, so iphone turns
    // from pending_setup to undeveloped. Web still falls back to the website's own totals.
    emptyMap.terminals = Terminals {};
    emptyMap.metrics = {.views = 5, .sessions = 3};
    EXPECT_EQ(terminalsOf({emptyMap}),
        (QList<Terminal> {{u"web"_s, u"ready"_s, 3, 5, 1, 1}, {u"iphone"_s, u"undeveloped"_s, absent, absent, 0, 1},
            {u"macos"_s, u"undeveloped"_s, absent, absent, 0, 1},
            {u"android"_s, u"undeveloped"_s, absent, absent, 0, 1},
            {u"windows"_s, u"undeveloped"_s, absent, absent, 0, 1}}));
}

// The strongest status over the websites wins. These cases together give the ranking ready,
// awaiting_snapshot, no_data, pending_setup, undeveloped; an unknown word, "Ready" with a capital
// or an empty text counts as undeveloped.
TEST(DashboardReportTerminals, RanksTheStatusesOfAPlatformReadyNowhere)
{
    const struct
    {
        const char *name;
        QStringList statuses; // of iphone on asset, union and personal
        QString status;
        std::optional<qint64> views;
        // The number of websites on which the terminal is ready, not of those that have an entry
        // for it.
        int coverage;
    } cases[] = {
        {"one ready", {u"no_data"_s, u"ready"_s, u"pending_setup"_s}, u"ready"_s, 20, 1},
        {"all ready", {u"ready"_s, u"ready"_s, u"ready"_s}, u"ready"_s, 60, 3},
        {"no data before pending", {u"pending_setup"_s, u"no_data"_s, u"pending_setup"_s}, u"no_data"_s, absent, 0},
        {"pending", {u"pending_setup"_s, u"bogus"_s, u"pending_setup"_s}, u"pending_setup"_s, absent, 0},
        {"unknown statuses", {u"bogus"_s, u"Ready"_s, u""_s}, u"undeveloped"_s, absent, 0},
    };
    for (const auto &c : cases) {
        QList<Site> sites;
        for (qsizetype at = 0; at < 3; ++at) {
            // Every website gives iphone 10 sessions and 20 views whatever its status, so numbers
            // taken from a website that is not ready would show up in the sums.
            sites.append(withTerminals(Snapshot::siteOrder().at(at),
                {{u"web"_s, {u"ready"_s, 1, 1}}, {u"iphone"_s, {c.statuses.at(at), 10, 20}}}));
        }
        const Terminal iphone = terminalsOf(sites).at(1);
        // Sessions follow from the coverage: one ready website gives 10 and three give 30. With
        // coverage 0 both counts must be absent, even though the entries hold numbers.
        EXPECT_EQ(iphone,
            (Terminal {u"iphone"_s, c.status, c.coverage ? std::optional<qint64>(10 * c.coverage) : absent, c.views,
                c.coverage, 3}))
            << c.name;
    }

    // "personal" without a map awaits its macOS snapshot, which outranks no data elsewhere.
    EXPECT_EQ(
        terminalsOf({withTerminals(u"asset"_s, {{u"macos"_s, {u"no_data"_s, absent, absent}}}), site(u"personal"_s)})
            .at(2)
            .status,
        u"awaiting_snapshot"_s);
}

// In the case with two websites the sum is 5 + 7 + 3 = 15. Web's 100 is no app view, and android's
// 50 is left out because its status is no_data. A key outside the terminal order, such as "ios",
// adds nothing even when it is ready.
TEST(DashboardReportTerminals, AddsOnlyReadyAppViewsToTheAppViews)
{
    const struct
    {
        const char *name;
        QList<Site> sites;
        std::optional<qint64> appViews;
    } cases[] = {
        {"no maps", {site(u"asset"_s), site(u"personal"_s)}, absent},
        {"web only", {withTerminals(u"asset"_s, {{u"web"_s, {u"ready"_s, 1, 100}}})}, absent},
        {"ready apps of two websites",
            {withTerminals(u"asset"_s,
                 {{u"web"_s, {u"ready"_s, 1, 100}}, {u"iphone"_s, {u"ready"_s, 1, 5}},
                     {u"android"_s, {u"no_data"_s, 1, 50}}}),
                withTerminals(u"union"_s, {{u"windows"_s, {u"ready"_s, 1, 7}}, {u"macos"_s, {u"ready"_s, 1, 3}}})},
            15},
        {"a ready app without views", {withTerminals(u"asset"_s, {{u"iphone"_s, {u"ready"_s, 1, absent}}})}, absent},
        {"unknown terminal key", {withTerminals(u"asset"_s, {{u"ios"_s, {u"ready"_s, 1, 9}}})}, absent},
    };
    for (const auto &c : cases)
        EXPECT_EQ(report(snapshotOf(c.sites)).appViews, c.appViews) << c.name;
}

TEST(DashboardReportMonths, CombinesTheSelectedWebsitesMonthByMonthNewestFirst)
{
    // The records of union are given newest first and those of asset oldest first, so the order of
    // the result cannot come from the input.
    const History history = historyOf(u"2025-03-31"_s,
        {{u"asset"_s, {record(u"2025-02"_s, 1), record(u"2025-03"_s, 2)}},
            {u"union"_s, {record(u"2025-03"_s, 4), record(u"2025-02"_s, absent)}}});
    // March adds up to 2 + 4 = 6. February has 1 and an absent count, so its sum is absent, yet it
    // still covers 2 of 3 websites: coverage counts records, not known values. February is the
    // oldest month here and carries the first mark.
    const DesktopDashboardReport all = report(withHistory(history));
    EXPECT_EQ(all.months,
        (QList<Month> {{u"2025-03"_s, {.views = 6}, 2, 3, std::nullopt, false, false},
            {u"2025-02"_s, {.views = absent}, 2, 3, std::nullopt, true, false}}));
    EXPECT_TRUE(all.months.at(0).partial());
    EXPECT_TRUE(all.months.at(1).partial());

    // The expected coverage follows the selection: 1 of 1 for asset alone, so March is no longer
    // partial.
    const DesktopDashboardReport asset = report(withHistory(history), u"asset"_s);
    EXPECT_EQ(asset.months,
        (QList<Month> {{u"2025-03"_s, {.views = 2}, 1, 1, std::nullopt, false, false},
            {u"2025-02"_s, {.views = 1}, 1, 1, std::nullopt, true, false}}));
    EXPECT_FALSE(asset.months.at(0).partial());
    // An empty list of records and a snapshot without any history both give no months.
    EXPECT_TRUE(report(withHistory(history), u"personal"_s).months.isEmpty());
    EXPECT_TRUE(report(snapshotOf([](Site &) {})).months.isEmpty());
}

// The end month has a `through` day only when the history stops before the month's last day.
// February shows the leap year rule: the 28th is an early end in 2024 and the last day in 2025.
// The 31st of December 9999 must be recognised without stepping past the calendar.
TEST(DashboardReportMonths, MarksTheEndMonthRunningThroughItsEndDay)
{
    const struct
    {
        QString end;
        QString month;
        std::optional<QString> through;
    } cases[] = {
        {u"2025-03-31"_s, u"2025-03"_s, std::nullopt},
        {u"2025-03-15"_s, u"2025-03"_s, u"2025-03-15"_s},
        {u"2024-02-29"_s, u"2024-02"_s, std::nullopt},
        {u"2024-02-28"_s, u"2024-02"_s, u"2024-02-28"_s},
        {u"2025-02-28"_s, u"2025-02"_s, std::nullopt},
        {u"9999-12-31"_s, u"9999-12"_s, std::nullopt},
        {u"0001-01-15"_s, u"0001-01"_s, u"0001-01-15"_s},
        // An end that is no day names no day to run through.
        {u"2025-03-xx"_s, u"2025-03"_s, std::nullopt},
        {u"2025-03-32"_s, u"2025-03"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        // The extra record "0000-00" sorts below every end month used here and so comes second. It
        // checks that a month other than the end month gets no `through` day.
        const History history = historyOf(c.end, {{u"asset"_s, {record(c.month, 1), record(u"0000-00"_s, 1)}}});
        const QList<Month> months = report(withHistory(history)).months;
        ASSERT_EQ(months.size(), 2) << c.end.toStdString();
        EXPECT_EQ(months.at(0).month, c.month);
        EXPECT_EQ(months.at(0).through, c.through) << c.end.toStdString();
        EXPECT_EQ(months.at(1).through, std::nullopt) << c.end.toStdString();
    }
}

TEST(DashboardReportMonths, FlagsMonthsOfDoubtfulQuality)
{
    // One flagged record marks the combined month, although union's record for the same month has
    // no flag set.
    Record flagged = record(u"2025-03"_s, 1);
    flagged.dataQuality[u"sampled"_s] = true;
    Record otherKey = record(u"2025-02"_s, 1);
    // A key outside the four named flags still marks the month as doubtful. The report's
    // qualityFlags list, tested further down, leaves such a key out.
    otherKey.dataQuality[u"somethingElse"_s] = true;
    const History history = historyOf(u"2025-03-31"_s,
        {{u"asset"_s, {flagged, otherKey, record(u"2025-01"_s, 1)}}, {u"union"_s, {record(u"2025-03"_s, 1)}}});
    const QList<Month> months = report(withHistory(history)).months;
    ASSERT_EQ(months.size(), 3);
    EXPECT_TRUE(months.at(0).quality);
    EXPECT_TRUE(months.at(1).quality);
    EXPECT_FALSE(months.at(2).quality);
}

// The two months come from the end date alone, as the history has no records here. From the 30th
// of March the step back must land in February, which has no 30th. If the month before is out of
// range or the end is no real day, the list is empty and does not hold a single month.
TEST(DashboardReportMonths, GivesTheEndMonthAndTheMonthBefore)
{
    const struct
    {
        QString end;
        QStringList recent;
    } cases[] = {
        {u"2025-01-15"_s, {u"2025-01"_s, u"2024-12"_s}},
        {u"2025-03-31"_s, {u"2025-03"_s, u"2025-02"_s}},
        {u"2024-03-30"_s, {u"2024-03"_s, u"2024-02"_s}},
        {u"9999-12-31"_s, {u"9999-12"_s, u"9999-11"_s}},
        {u"0001-02-01"_s, {u"0001-02"_s, u"0001-01"_s}},
        // No month comes before January of the year 1 in the snapshot's days.
        {u"0001-01-31"_s, {}},
        {u"2025-02-30"_s, {}},
        {u""_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(report(withHistory(historyOf(c.end, {}))).recentMonths, c.recent) << c.end.toStdString();
    EXPECT_TRUE(report(snapshotOf([](Site &) {})).recentMonths.isEmpty());
}

// The flags of the selected websites are joined and named in one fixed order, not in the order of
// websites or keys: asset's "truncated" comes last although asset is read first.
TEST(DashboardReportMonths, NamesOnlyTheFourQualityFlagsInTheirOrder)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        if (one.id == u"asset"_s) {
            one.dataQuality[u"truncated"_s] = true;
            one.dataQuality[u"somethingElse"_s] = true;
        }
        if (one.id == u"personal"_s) {
            one.dataQuality[u"subjectToThresholding"_s] = true;
            one.dataQuality[u"sampled"_s] = true;
        }
        // This replaces the whole map, so the other flags are missing keys here and not keys set
        // to false.
        if (one.id == u"union"_s)
            one.dataQuality = {{u"dataLossFromOtherRow"_s, true}};
    });
    EXPECT_EQ(report(snapshot).qualityFlags,
        (QStringList {u"subjectToThresholding"_s, u"dataLossFromOtherRow"_s, u"sampled"_s, u"truncated"_s}));
    EXPECT_EQ(report(snapshot, u"asset"_s).qualityFlags, QStringList {u"truncated"_s});
    EXPECT_TRUE(report(snapshotOf([](Site &) {})).qualityFlags.isEmpty());
}

namespace {

// A snapshot that touches every part of the report, including its calendar steps.
Snapshot everyPart()
{
    Snapshot snapshot = snapshotOf([](Site &one) {
        one.metrics = {.views = 10, .sessions = 4, .engagedSessions = 2, .averageEngagementSeconds = 3.5};
        // The days are out of order and include the first of January, so both sorting and steps
        // across the start of a year are used. Three days on each of three websites make the 9
        // trend points that the next test requires.
        one.daily = QList<Site::Day> {{u"2025-01-14"_s, 1, 2}, {u"2025-01-15"_s, 1, 2}, {u"2025-01-01"_s, 1, 2}};
        one.pages = QList<Site::Page> {page(u"/"_s, 3), page(u"/en/"_s, 4), page(u"/x/"_s, 5)};
        one.sources = one.countries = one.devices = one.events = QList<CountRow> {count(absent, u"b"_s, 1)};
        one.languages = QList<CountRow> {count(absent, u"英语"_s, 7)};
    });
    snapshot.monthlyHistory
        = historyOf(u"2025-01-15"_s, {{u"asset"_s, {record(u"2025-01"_s, 1), record(u"2024-12"_s, 2)}}});
    return snapshot;
}

} // namespace

// The report is built once under the settings of the process and again under time zones far to
// either side of UTC. Turkish differs in the case mapping of the letter i and Egyptian Arabic in
// its digits, so text handling that followed the locale could change the result.
TEST(DashboardReportPurity, DoesNotDependOnTheTimeZoneOrLocale)
{
    const Snapshot snapshot = everyPart();
    const DesktopDashboardReport before = report(snapshot);
    ASSERT_EQ(before.trend.size(), 9);
    ASSERT_EQ(before.recentMonths.size(), 2);

    // qgetenv gives a null array for an unset variable and an empty one for an empty value. The
    // restoring code needs that difference to choose between removing TZ and setting it.
    const QByteArray zone = qgetenv("TZ");
    const QLocale locale;
    for (const char *otherZone : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "Asia/Shanghai"}) {
        qputenv("TZ", otherZone);
        // The C library takes up a changed TZ when tzset runs, so it follows each change, the
        // restoring one included.
        tzset();
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // EXPECT and not ASSERT: a failing ASSERT would return here and leave later tests with the
        // foreign time zone and locale.
        EXPECT_EQ(report(snapshot), before) << otherZone;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        EXPECT_EQ(report(snapshot), before) << otherZone;
    }
    QLocale::setDefault(locale);
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(DashboardReportPurity, BuildsTheSameReportOnAWorkerThread)
{
    const Snapshot snapshot = everyPart();
    const DesktopDashboardReport here = report(snapshot, u"all"_s, u"en"_s);
    // A thread of its own: a future's result() may run a task that has not started yet on
    // the thread that waits for it.
    DesktopDashboardReport there;
    std::thread worker([&] { there = report(snapshot, u"all"_s, u"en"_s); });
    // The join has to come before `there` is read, since the worker writes it by reference. It
    // also has to be reached on every path, because destroying a joinable std::thread ends the
    // program.
    worker.join();
    EXPECT_EQ(there, here);
}

TEST(DashboardReportBadInput, GivesAReportForAnyRecords)
{
    // Ten thousand rows of one identity, empty texts, overflowing counts and dates at the
    // ends of the calendar.
    Site personal = site(u"personal"_s);
    QList<Site::Page> pages;
    QList<CountRow> rows;
    QList<Site::Day> days;
    for (int at = 0; at < 10000; ++at) {
        pages.append(page(u"/blog/"_s, 1));
        rows.append(count(absent, u"same"_s, 1));
        days.append({u"2025-03-01"_s, 1, 1});
    }
    // An empty path is no public page, so its 2 views go to the bucket row, while the ten thousand
    // equal rows become one page of 10000.
    pages.append({u""_s, u""_s, 2});
    rows.append(count(u""_s, u""_s, 9'007'199'254'740'991));
    // The day without a date is dropped; the two ends of the calendar stay. That leaves 10000 + 2
    // = 10002 trend points.
    days.append({u""_s, 1, 1});
    days.append({u"9999-12-31"_s, 1, 1});
    days.append({u"0001-01-01"_s, 1, 1});
    personal.pages = pages;
    personal.events = rows;
    personal.daily = days;
    personal.metrics = {.views = 9'007'199'254'740'991, .sessions = -5};
    personal.terminals = Terminals {{u""_s, {u""_s, absent, absent}}, {u"iphone"_s, {u"ready"_s, -1, 1}}};
    // A site with an empty id matches no website of the site order, so it is left out in spite of
    // its views.
    Site asset = site(u""_s);
    asset.metrics = {.views = 1};

    // Personal is given twice and taken once. With the empty id left out, only personal and union
    // remain.
    Snapshot snapshot = snapshotOf({personal, personal, asset, site(u"union"_s)});
    snapshot.monthlyHistory = History {u""_s, u"9999-12-31"_s,
        {{u"personal"_s, {record(u""_s, 1), record(u""_s, 2), record(u"9999-12"_s, absent)}}, {u"union"_s, {}}}};

    const DesktopDashboardReport all = report(snapshot);
    EXPECT_EQ(all.sites.size(), 2);
    EXPECT_EQ(all.metrics.views, absent); // union has none
    EXPECT_EQ(all.pages,
        (QList<DesktopDashboardReport::ContentPage> {
            {u"personal"_s, u"/blog/"_s, u"blog"_s, u"博客"_s, u"other"_s, 10000},
            {u"personal"_s, u"[其他路径汇总]"_s, u"other"_s, u"未公开路径汇总"_s, u"other"_s, 2}}));
    EXPECT_EQ(
        all.events, (QList<CountRow> {count(u""_s, u""_s, 9'007'199'254'740'991), count(absent, u"same"_s, 10000)}));
    ASSERT_EQ(all.trend.size(), 10002);
    EXPECT_EQ(all.trend.constFirst().date, u"0001-01-01"_s);
    // A repeated day is not the day after the one before it, so each repeat starts a new segment.
    // The first calendar day has 0, the ten thousand equal days have 1 to 10000, and the last day
    // has 10001.
    EXPECT_EQ(all.trend.at(1).segment, 1);
    EXPECT_EQ(all.trend.at(2).segment, 2); // the same day again
    EXPECT_EQ(all.trend.constLast().date, u"9999-12-31"_s);
    EXPECT_EQ(all.trend.constLast().segment, 10001);
    // A negative count passes through unchanged. The terminal with an empty key adds no row, so
    // iphone is still at index 1.
    EXPECT_EQ(all.terminals.at(1), (Terminal {u"iphone"_s, u"ready"_s, -1, 1, 1, 2}));
    EXPECT_EQ(all.appViews, 1);
    ASSERT_EQ(all.months.size(), 2);
    // Coverage is 1 of 2: personal has a record for this month, with an absent count, and union
    // has none. No `through` day is set because the history ends on the month's last day.
    EXPECT_EQ(all.months.at(0), (Month {u"9999-12"_s, {}, 1, 2, std::nullopt, false, false}));
    EXPECT_EQ(all.months.at(1).month, u""_s);
    // Two records of one website for the same month are added, 1 + 2 = 3, and neither replaces the
    // other.
    EXPECT_EQ(all.months.at(1).metrics.views, 3);
    EXPECT_EQ(all.recentMonths, (QStringList {u"9999-12"_s, u"9999-11"_s}));

    // Views that pass 2^53 - 1 when added give an absent total.
    Site big = site(u"asset"_s);
    big.metrics = {.views = 9'007'199'254'740'991};
    big.pages = QList<Site::Page> {page(u"/"_s, 9'007'199'254'740'991)};
    Site one = site(u"union"_s);
    one.metrics = {.views = 1};
    one.pages = QList<Site::Page> {page(u"/"_s, 1)};
    const DesktopDashboardReport overflow = report(snapshotOf({big, one}));
    EXPECT_EQ(overflow.metrics.views, absent);
    // The largest count is kept as it is when nothing is added to it; only the sum with union's 1
    // goes over the limit.
    EXPECT_EQ(report(snapshotOf({big, one}), u"asset"_s).metrics.views, 9'007'199'254'740'991);
}
