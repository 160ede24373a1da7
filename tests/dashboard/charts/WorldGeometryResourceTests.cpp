#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardMapLayout.h"
#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/charts/PlainMapReport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The committed geometry file, as the build copies it into the bundle.
using Geography = DesktopDashboardMapGeography;

TEST(WorldGeometryResource, Decodes)
{
    const Geography &geography = Geography::shared();
    EXPECT_GE(geography.regions.size(), 240);
    EXPECT_GE(geography.boundaries.size(), 170);
    qsizetype located = 0;
    for (const Geography::Region &region : geography.regions) {
        if (!region.point)
            continue;
        ++located;
        ASSERT_EQ(region.point->size(), 2) << region.id.toStdString();
        EXPECT_GE(region.point->at(0), -180);
        EXPECT_LE(region.point->at(0), 180);
        EXPECT_GE(region.point->at(1), -60) << region.id.toStdString();
        EXPECT_LE(region.point->at(1), 85) << region.id.toStdString();
    }
    EXPECT_GE(located, 170);
    EXPECT_EQ(Geography::byID().size(), geography.regions.size());
}

TEST(WorldGeometryResource, RepresentativePointsLieOnLand)
{
    const Geography &geography = Geography::shared();
    // Ten canvas points a degree, so that rounding never decides.
    const DesktopDashboardMapLayout layout = DesktopDashboardMapLayout::of({3612, 1468});
    const QPainterPath land = geography.outline(layout);
    qsizetype representative = 0;
    for (const Geography::Region &region : geography.regions) {
        if (!region.point || !region.representative)
            continue;
        ++representative;
        EXPECT_TRUE(land.contains(layout.project(region.point->at(0), region.point->at(1)))) << region.id.toStdString();
    }
    EXPECT_GE(representative, 170);
}

TEST(WorldGeometryResource, AliasesAreKeysOfRegions)
{
    const Geography &geography = Geography::shared();
    ASSERT_FALSE(geography.aliases.isEmpty());
    for (auto alias = geography.aliases.cbegin(); alias != geography.aliases.cend(); ++alias) {
        EXPECT_FALSE(alias.key().isEmpty());
        EXPECT_EQ(Geography::key(alias.key()), alias.key());
        EXPECT_TRUE(Geography::byID().contains(alias.value())) << alias.key().toStdString();
    }
    // The catch-all rows stay unlocated.
    for (const QString &name : {u"其他地区"_s, u"未知"_s, u"(not set)"_s})
        EXPECT_FALSE(geography.aliases.contains(Geography::key(name))) << name.toStdString();
}

TEST(WorldGeometryResource, TheDataSpellingsResolve)
{
    const struct
    {
        QString name;
        QString id;
    } cases[] = {
        {u"United States"_s, u"US"_s},
        {u"ＵＳ"_s, u"US"_s},
        {u"中国"_s, u"CN"_s},
        {u"Côte d'Ivoire"_s, u"CI"_s},
        {u"Hong Kong"_s, u"HK"_s},
        {u"臺灣"_s, u"TW"_s},
        {u"Myanmar (Burma)"_s, u"MM"_s},
        {u"Kosovo"_s, u"XK"_s},
    };
    for (const auto &c : cases) {
        const DesktopDashboardMapReport report({{c.name, c.name, 1}}, {});
        ASSERT_EQ(report.rows.size(), 1);
        EXPECT_EQ(report.rows[0].id, c.id) << c.name.toStdString();
    }
}

// Three websites naming every region by code, English and Chinese name in turn, with
// spellings of other forms and names the file does not know.
QList<DesktopDashboardWorldMapSite> everyRegionInThreeSpellings()
{
    const QList<Geography::Region> &regions = Geography::shared().regions;
    QList<DesktopDashboardWorldMapSite> sites;
    for (const QString &id : {u"asset"_s, u"union"_s, u"personal"_s}) {
        DesktopDashboardWorldMapSite site {id, id.toUpper(), {}, {}};
        for (qsizetype index = 0; index < regions.size(); ++index) {
            const QString code = regions[index].code.value_or(regions[index].id);
            QString name = code;
            const qsizetype turn = (index + sites.size()) % 3;
            if (turn == 1)
                name = DashboardICU::regionName(code, DesktopDashboardLanguage::en).value_or(code);
            else if (turn == 2)
                name = DashboardICU::regionName(code, DesktopDashboardLanguage::zh).value_or(code);
            site.regions.append({name, name, index * 37 % 1000 - 3});
        }
        for (const QString &name : {u"ＵＳ"_s, u"Côte d’Ivoire"_s, u"(not set)"_s, u"其他地区"_s, u"Ünknown"_s,
                 u"にほん"_s, u"臺灣"_s, u"Myanmar (Burma)"_s, QString()})
            site.regions.append({name, name, 5});
        site.regions.append({u"Somewhere"_s, u"JP"_s, 2});
        sites.append(site);
    }
    return sites;
}

TEST(WorldGeometryResource, TheReportGivesWhatThePlainJoinGives)
{
    const QList<DesktopDashboardWorldMapSite> sites = everyRegionInThreeSpellings();
    const DesktopDashboardMapReport report({}, sites);
    EXPECT_EQ(report, testing::plainMapReport({}, sites, Geography::shared(), Geography::byID()));
    EXPECT_EQ(report, DesktopDashboardMapReport({}, sites, Geography::shared(), Geography::byID()));
    EXPECT_GE(report.playable.size(), 170);
}

TEST(WorldGeometryResource, RowsOfTheSharedReportAreTheirOwnWhenChanged)
{
    // The rows share the texts and points of the bundled geometry: a changed copy must
    // leave them, and every later report, as they were.
    const QList<DesktopDashboardWorldMapSite> sites = everyRegionInThreeSpellings();
    const DesktopDashboardMapReport before({}, sites);
    ASSERT_FALSE(before.playable.isEmpty());
    DesktopDashboardMapReport changed = before;
    for (DesktopDashboardMapReport::Row &row : changed.playable) {
        row.id.append(u'!');
        row.id[0] = u'?';
        row.regionCode->append(u'!');
        row.point->append(1);
        (*row.point)[0] = 500;
    }
    for (qsizetype index = 0; index < changed.playable.size(); ++index) {
        EXPECT_EQ(changed.playable[index].id, u'?' + before.playable[index].id.mid(1) + u'!');
        EXPECT_EQ(changed.playable[index].point->size(), 3);
    }
    const DesktopDashboardMapReport after({}, sites);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after, testing::plainMapReport({}, sites, Geography::shared(), Geography::byID()));
    for (const Geography::Region &region : Geography::shared().regions)
        EXPECT_EQ(Geography::byID().value(region.id), region);
}

TEST(WorldGeometryResource, EveryRegionCodeHasAnEnglishName)
{
    for (const Geography::Region &region : Geography::shared().regions) {
        ASSERT_TRUE(region.code) << region.id.toStdString();
        EXPECT_TRUE(DashboardICU::regionName(*region.code, DesktopDashboardLanguage::en)) << region.id.toStdString();
    }
}

} // namespace
} // namespace nvl
