#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardMapLayout.h"
#include "dashboard/charts/DesktopDashboardMapReport.h"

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

TEST(WorldGeometryResource, EveryRegionCodeHasAnEnglishName)
{
    for (const Geography::Region &region : Geography::shared().regions) {
        ASSERT_TRUE(region.code) << region.id.toStdString();
        EXPECT_TRUE(DashboardICU::regionName(*region.code, DesktopDashboardLanguage::en)) << region.id.toStdString();
    }
}

} // namespace
} // namespace nvl
