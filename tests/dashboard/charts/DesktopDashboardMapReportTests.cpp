#include "dashboard/charts/DesktopDashboardMapReport.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Geography = DesktopDashboardMapGeography;
using Report = DesktopDashboardMapReport;
using Region = DesktopDashboardWorldMapRegion;
using Site = DesktopDashboardWorldMapSite;

// Square countries one degree wide along the equator, with their aliases.
const Geography &squares()
{
    static const Geography geography = [] {
        Geography g;
        g.regions = {
            {u"AT"_s, u"AT"_s, Geography::Point {14, 47}, true},
            {u"ZM"_s, u"ZM"_s, Geography::Point {28, -14}, true},
            {u"JP"_s, u"JP"_s, Geography::Point {138, 36}, true},
            {u"SG"_s, u"SG"_s, Geography::Point {103.8, 1.3}, false},
            // Located but never projected: three numbers.
            {u"MO"_s, u"MO"_s, Geography::Point {113.5, 22.2, 0}, false},
            // Known but without a point.
            {u"AQ"_s, u"AQ"_s, std::nullopt, false},
        };
        g.aliases = {{u"at"_s, u"AT"_s}, {u"austria"_s, u"AT"_s}, {u"zm"_s, u"ZM"_s}, {u"zambia"_s, u"ZM"_s},
            {u"jp"_s, u"JP"_s}, {u"japan"_s, u"JP"_s}, {u"日本"_s, u"JP"_s}, {u"sg"_s, u"SG"_s},
            {u"singapore"_s, u"SG"_s}, {u"mo"_s, u"MO"_s}, {u"macao"_s, u"MO"_s}, {u"aq"_s, u"AQ"_s},
            {u"antarctica"_s, u"AQ"_s}};
        return g;
    }();
    return geography;
}

Report reportOf(const QList<Region> &regions, const QList<Site> &sites = {})
{
    static const QHash<QString, Geography::Region> byID = squares().index();
    return Report(regions, sites, squares(), byID);
}

Region named(const QString &name, std::optional<qint64> value)
{
    return {name, name, value};
}

QStringList ids(const QList<Report::Row> &rows)
{
    QStringList result;
    for (const Report::Row &row : rows)
        result.append(row.id);
    return result;
}

TEST(DesktopDashboardMapReport, EmptyInputsGiveAnEmptyReport)
{
    const Report report = reportOf({});
    EXPECT_TRUE(report.rows.isEmpty());
    EXPECT_TRUE(report.playable.isEmpty());
    EXPECT_EQ(report.maximum, 1);
    EXPECT_EQ(report.unlocated, 0);
}

TEST(DesktopDashboardMapReport, WithoutSitesTheRegionsAreOneNamelessSite)
{
    const Report report = reportOf({named(u"Japan"_s, 7)});
    ASSERT_EQ(report.rows.size(), 1);
    const Report::Row &row = report.rows[0];
    EXPECT_EQ(row.id, u"JP"_s);
    EXPECT_EQ(row.country, u"Japan"_s);
    EXPECT_EQ(row.regionCode, u"JP"_s);
    EXPECT_EQ(row.point, (Geography::Point {138, 36}));
    EXPECT_TRUE(row.representative);
    EXPECT_EQ(row.values, (QList<Report::Value> {{QString(), QString(), 7}}));
    EXPECT_EQ(report.maximum, 7);
    // With sites, the regions argument is ignored.
    EXPECT_TRUE(reportOf({named(u"Japan"_s, 7)}, {Site {u"asset"_s, u"Asset"_s, {}, {}}}).rows.isEmpty());
}

TEST(DesktopDashboardMapReport, JoinsNamesAliasesAndSites)
{
    const Report report = reportOf({},
        {
            Site {
                u"asset"_s, u"Asset"_s, u"a.example"_s, {named(u"Japan"_s, 3), named(u"日本"_s, 4), named(u"JP"_s, 1)}},
            Site {u"union"_s, u"Union"_s, u"u.example"_s, {named(u"jp"_s, 10)}},
        });
    ASSERT_EQ(report.rows.size(), 1);
    const Report::Row &row = report.rows[0];
    EXPECT_EQ(row.country, u"Japan"_s); // named by the first region met
    EXPECT_EQ(row.values, (QList<Report::Value> {{u"asset"_s, u"Asset"_s, 8}, {u"union"_s, u"Union"_s, 10}}));
    EXPECT_EQ(report.maximum, 10);
}

TEST(DesktopDashboardMapReport, SitesOfOneIdShareTheirValues)
{
    const Report report = reportOf({},
        {
            Site {u"asset"_s, u"Asset"_s, {}, {named(u"Japan"_s, 3)}},
            Site {u"union"_s, u"Union"_s, {}, {named(u"Japan"_s, 1)}},
            Site {u"asset"_s, u"Asset again"_s, {}, {named(u"Japan"_s, 4), named(u"Zambia"_s, 2)}},
        });
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows[0].values, (QList<Report::Value> {{u"asset"_s, u"Asset"_s, 7}, {u"union"_s, u"Union"_s, 1}}));
    EXPECT_EQ(report.rows[1].values, (QList<Report::Value> {{u"asset"_s, u"Asset"_s, 2}}));
}

TEST(DesktopDashboardMapReport, CodeIsLookedUpBeforeName)
{
    const Report report = reportOf({Region {u"Somewhere"_s, u"SG"_s, 2}, Region {u"Singapore"_s, u"Nowhere Land"_s, 3},
        Region {u"Nowhere Land"_s, u"!!"_s, 1}, Region {u"……"_s, u"--"_s, 9}});
    // An alias of the code, else of the name; else the code's key; an input whose keys are
    // both empty is dropped.
    EXPECT_EQ(ids(report.rows), (QStringList {u"SG"_s, u"nowhereland"_s}));
    EXPECT_EQ(report.rows[0].values[0].value, 5);
    EXPECT_EQ(report.rows[1].regionCode, std::nullopt);
    EXPECT_EQ(report.rows[1].point, std::nullopt);
    EXPECT_FALSE(report.rows[1].representative);
    EXPECT_EQ(report.unlocated, 1);
}

TEST(DesktopDashboardMapReport, MissingValuesAndOverflowsAreAbsentAndSortLast)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const Report report = reportOf({},
        {
            Site {u"asset"_s, u"Asset"_s, {},
                {named(u"Austria"_s, -5), named(u"Japan"_s, 10), named(u"Zambia"_s, largest), named(u"Zambia"_s, 1),
                    named(u"Singapore"_s, 0)}},
            Site {u"union"_s, u"Union"_s, {}, {named(u"Japan"_s, std::nullopt), named(u"Antarctica"_s, 3)}},
        });
    EXPECT_EQ(ids(report.rows), (QStringList {u"AQ"_s, u"SG"_s, u"AT"_s, u"JP"_s, u"ZM"_s}));
    EXPECT_EQ(report.rows[2].values[0].value, std::nullopt); // −5
    EXPECT_EQ(report.rows[4].values[0].value, std::nullopt); // past 2^63 − 1
    EXPECT_EQ(Report::total(report.rows[3]), -1);
    // 10 and a missing value: total −1, still playable. 0 alone is not, nor a row without a point.
    EXPECT_EQ(ids(report.playable), (QStringList {u"JP"_s}));
    EXPECT_EQ(report.maximum, 10);
    EXPECT_EQ(report.unlocated, 1);
}

TEST(DesktopDashboardMapReport, TotalsThatOverflowAcrossSitesAreMissing)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const Report report = reportOf({},
        {
            Site {u"asset"_s, u"Asset"_s, {}, {named(u"Japan"_s, largest), named(u"Austria"_s, 1)}},
            Site {u"union"_s, u"Union"_s, {}, {named(u"Japan"_s, 1)}},
        });
    EXPECT_EQ(ids(report.rows), (QStringList {u"AT"_s, u"JP"_s}));
    EXPECT_EQ(Report::total(report.rows[1]), -1);
    EXPECT_EQ(report.maximum, double(largest));
}

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST(DesktopDashboardMapReport, EqualTotalsGoByNameThenId)
{
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale::c()}) {
        const LocaleScope scope(locale);
        const Report report = reportOf({named(u"Zambia"_s, 40), named(u"Austria"_s, 40), named(u"Region 10"_s, 2),
            named(u"region 2"_s, 2), Region {u"Same"_s, u"b-id"_s, 1}, Region {u"Same"_s, u"a-id"_s, 1}});
        EXPECT_EQ(ids(report.rows), (QStringList {u"AT"_s, u"ZM"_s, u"region2"_s, u"region10"_s, u"aid"_s, u"bid"_s}))
            << locale.name().toStdString();
    }
}

TEST(DesktopDashboardMapReport, ManyEqualTotalsSortByNameThenId)
{
    // More ties than the short path takes: the sort keys must give the same order.
    QList<Region> regions;
    for (int index = 120; index >= 1; --index)
        regions.append(named(u"Place %1"_s.arg(index), 5));
    regions.append(Region {u"Place 7"_s, u"zz"_s, 5});
    const Report report = reportOf(regions);
    ASSERT_EQ(report.rows.size(), 121);
    EXPECT_EQ(report.rows[0].id, u"place1"_s);
    EXPECT_EQ(report.rows[6].id, u"place7"_s);
    EXPECT_EQ(report.rows[7].id, u"zz"_s);
    EXPECT_EQ(report.rows[120].id, u"place120"_s);
}

TEST(DesktopDashboardMapReport, PointsOfAnyLengthLocateARow)
{
    const Report report = reportOf({named(u"Macao"_s, 4), named(u"Antarctica"_s, 9)});
    EXPECT_EQ(ids(report.rows), (QStringList {u"AQ"_s, u"MO"_s}));
    EXPECT_EQ(report.unlocated, 1);
    EXPECT_EQ(ids(report.playable), (QStringList {u"MO"_s}));
    EXPECT_EQ(report.maximum, 4);
}

TEST(DesktopDashboardMapReport, AllZeroOrMissingIsNotPlayable)
{
    const Report report = reportOf({named(u"Japan"_s, 0), named(u"Austria"_s, std::nullopt), named(u"Zambia"_s, -1)});
    EXPECT_EQ(report.rows.size(), 3);
    EXPECT_TRUE(report.playable.isEmpty());
    EXPECT_EQ(report.maximum, 1);
}

TEST(DesktopDashboardMapReport, ManyUnknownNamesOfAnyScript)
{
    // A text without a key is dropped however often it comes.
    QList<Region> regions {named(QString(), 1), named(u"にほん"_s, 1), named(u"(not set)"_s, 3), named(u"にほん"_s, 2)};
    for (int index = 0; index < 10000; ++index)
        regions.append(named(u"Unknown place %1 ü"_s.arg(index), index % 7));
    const Report report = reportOf(regions);
    EXPECT_EQ(report.rows.size(), 10001);
    EXPECT_EQ(report.unlocated, 10001);
    EXPECT_TRUE(report.playable.isEmpty());
    EXPECT_EQ(report.rows[0].id, u"unknownplace6u"_s);
}

} // namespace
} // namespace nvl
