/*
 * Checks the bundled world geometry and the map reports built on it. The first tests look at the
 * data itself: coordinates, representative points and aliases. The later ones send country
 * spellings through the report and compare it with the plain join of PlainMapReport.h, using a
 * generated set of three websites as input. Tests share one geometry, reached through shared() and
 * its lookup byID(), so a change that leaked into it from one report would show in the next.
 */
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
    // The counts are lower limits, so the data may gain regions or boundaries without a change
    // here.
    EXPECT_GE(geography.regions.size(), 240);
    EXPECT_GE(geography.boundaries.size(), 170);
    qsizetype located = 0;
    for (const Geography::Region &region : geography.regions) {
        // A region may have no point. Such regions are passed over here, and the count below keeps
        // them from becoming the rule.
        if (!region.point)
            continue;
        ++located;
        // The size is asserted before at() reads the pair, which holds longitude first and
        // latitude second.
        ASSERT_EQ(region.point->size(), 2) << region.id.toStdString();
        EXPECT_GE(region.point->at(0), -180);
        EXPECT_LE(region.point->at(0), 180);
        EXPECT_GE(region.point->at(1), -60) << region.id.toStdString();
        EXPECT_LE(region.point->at(1), 85) << region.id.toStdString();
    }
    EXPECT_GE(located, 170);
    // Two regions with the same id would fall together in the lookup and make it smaller than the
    // list.
    EXPECT_EQ(Geography::byID().size(), geography.regions.size());
}

TEST(WorldGeometryResource, RepresentativePointsLieOnLand)
{
    const Geography &geography = Geography::shared();
    // Ten canvas points a degree, so that rounding never decides.
    const DesktopDashboardMapLayout layout = DesktopDashboardMapLayout::of({3612, 1468});
    // The outline and the points must come from the same layout, or contains() would compare
    // positions on two different scales.
    const QPainterPath land = geography.outline(layout);
    qsizetype representative = 0;
    for (const Geography::Region &region : geography.regions) {
        if (!region.point || !region.representative)
            continue;
        ++representative;
        EXPECT_TRUE(land.contains(layout.project(region.point->at(0), region.point->at(1)))) << region.id.toStdString();
    }
    // Without this minimum the test would pass even if no region were marked representative.
    EXPECT_GE(representative, 170);
}

TEST(WorldGeometryResource, CountriesOfSeveralPartsStandOnTheirLargest)
{
    // A box around each country's largest part that leaves out its smaller islands (and
    // exclaves), where the point must lie.
    const struct
    {
        // The id as byID() holds it, in capitals, not the lower-case form that keys use.
        const char *id;
        // Limits in degrees, with west and south negative. The check includes the edges.
        double west, east, south, north;
        // Used only in the failure message, to tell which part the point may have landed on.
        const char *leftOut;
    } cases[] = {
        {"US", -125, -66, 24, 50, "Hawaii, Alaska"},
        {"CN", 73, 135, 21, 54, "Hainan"},
        {"RU", 30, 170, 45, 75, "Wrangel Island, Sakhalin"},
        {"AR", -74, -53, -52, -21, "Tierra del Fuego"},
        {"CL", -76, -66, -52.4, -17, "Tierra del Fuego"},
        {"FR", -5, 8.3, 42.3, 51.1, "Corsica"},
        {"NO", 4, 31.5, 57.5, 71.5, "Svalbard"},
        {"AU", 113, 154, -39.5, -10, "Tasmania"},
        {"IT", 6.6, 18.6, 41.5, 47.1, "Sardinia, Sicily"},
        {"GR", 19.3, 26.7, 36.3, 41.8, "Crete"},
        {"JP", 130.8, 142.1, 34.5, 41.6, "Shikoku, Kyushu, Hokkaido"},
        {"CA", -141, -52, 41.7, 60, "the islands of Hudson Bay and the Arctic"},
        {"GB", -5.8, 1.8, 50, 58.7, "Northern Ireland"},
        {"ID", 108.8, 119, -4.2, 4.4, "every island but Borneo"},
        {"NZ", 166.4, 174.5, -46.7, -40.5, "the North Island"},
        {"MY", 109.5, 119.3, 0.8, 7.4, "the peninsula"},
        {"PH", 119.7, 124.5, 13.7, 18.7, "every island but Luzon"},
        {"TR", 29.5, 44.8, 36, 42.1, "Thrace"},
        {"AO", 11.7, 24.1, -18, -6, "Cabinda"},
    };
    for (const auto &c : cases) {
        const auto region = Geography::byID().constFind(QString::fromLatin1(c.id));
        // Asserted rather than expected, because the lines below dereference the iterator and then
        // the point.
        ASSERT_NE(region, Geography::byID().cend()) << c.id;
        ASSERT_TRUE(region->point && region->point->size() == 2) << c.id;
        const double longitude = region->point->at(0);
        const double latitude = region->point->at(1);
        // For the US, a point at -98, 39 lies inside the box, while one in Alaska at -150, 64
        // fails on both the west and the north limit.
        EXPECT_TRUE(longitude >= c.west && longitude <= c.east && latitude >= c.south && latitude <= c.north)
            << c.id << " at " << longitude << ", " << latitude << ", outside the box that leaves out " << c.leftOut;
        EXPECT_TRUE(region->representative) << c.id;
    }
}

TEST(WorldGeometryResource, AliasesAreKeysOfRegions)
{
    const Geography &geography = Geography::shared();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(geography.aliases.isEmpty());
    for (auto alias = geography.aliases.cbegin(); alias != geography.aliases.cend(); ++alias) {
        EXPECT_FALSE(alias.key().isEmpty());
        // Names are looked up by their key, so an alias stored in any other form could never be
        // found. Taking the key of a key must therefore change nothing.
        EXPECT_EQ(Geography::key(alias.key()), alias.key());
        // An alias leads to a region's id. One that led elsewhere would give a row without a
        // point.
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
        // The same text serves as code and country, so it resolves whichever of the two is looked
        // up. With no sites given, the region list itself is the source.
        const DesktopDashboardMapReport report({{c.name, c.name, 1}}, {});
        // The row is read by index below, so there must be exactly one.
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
            // The number of sites already added shifts the turn. The first region is thus written
            // as its code in the first site, in English in the second and in Chinese in the third,
            // and the join must bring the three together.
            const qsizetype turn = (index + sites.size()) % 3;
            if (turn == 1)
                name = DashboardICU::regionName(code, DesktopDashboardLanguage::en).value_or(code);
            else if (turn == 2)
                name = DashboardICU::regionName(code, DesktopDashboardLanguage::zh).value_or(code);
            // The value depends only on the index, so a region has the same one in each site. It
            // runs from -3 to 996: index 0 gives -3, which the join takes as absent, index 1 gives
            // 34, and index 28 wraps round to 33.
            site.regions.append({name, name, index * 37 % 1000 - 3});
        }
        // Known names here repeat a region that the loop has already added, so their 5 is summed
        // within the site. Kana and the empty text leave no key and are dropped by the join.
        for (const QString &name : {u"ＵＳ"_s, u"Côte d’Ivoire"_s, u"(not set)"_s, u"其他地区"_s, u"Ünknown"_s,
                 u"にほん"_s, u"臺灣"_s, u"Myanmar (Burma)"_s, QString()})
            site.regions.append({name, name, 5});
        // The only kind of row whose two texts differ, so it alone tests how the join chooses
        // between code and country.
        site.regions.append({u"Somewhere"_s, u"JP"_s, 2});
        sites.append(site);
    }
    return sites;
}

TEST(WorldGeometryResource, TheReportGivesWhatThePlainJoinGives)
{
    const QList<DesktopDashboardWorldMapSite> sites = everyRegionInThreeSpellings();
    const DesktopDashboardMapReport report({}, sites);
    // Equality covers the rows and their order as well as the playable list, so the sort rules of
    // the two must agree too.
    EXPECT_EQ(report, testing::plainMapReport({}, sites, Geography::shared(), Geography::byID()));
    // Passing the shared geometry explicitly must give the same report as leaving it out.
    EXPECT_EQ(report, DesktopDashboardMapReport({}, sites, Geography::shared(), Geography::byID()));
    // Two empty reports would also be equal, so a minimum is required.
    EXPECT_GE(report.playable.size(), 170);
}

TEST(WorldGeometryResource, RowsOfTheSharedReportAreTheirOwnWhenChanged)
{
    // The rows share the texts and points of the bundled geometry: a changed copy must
    // leave them, and every later report, as they were.
    const QList<DesktopDashboardWorldMapSite> sites = everyRegionInThreeSpellings();
    const DesktopDashboardMapReport before({}, sites);
    ASSERT_FALSE(before.playable.isEmpty());
    // Qt's containers share their data until one is written to, so the copy and the original may
    // point at the same texts when the loop begins.
    DesktopDashboardMapReport changed = before;
    for (DesktopDashboardMapReport::Row &row : changed.playable) {
        // Growing a text and overwriting a character in place are different ways to write, and
        // both must detach from the shared data. "US" becomes "US!" and then "?S!".
        row.id.append(u'!');
        row.id[0] = u'?';
        // A playable row has a point, so it came from a region of the geometry; the dereference
        // also needs that region to have a code.
        row.regionCode->append(u'!');
        row.point->append(1);
        (*row.point)[0] = 500;
    }
    for (qsizetype index = 0; index < changed.playable.size(); ++index) {
        EXPECT_EQ(changed.playable[index].id, u'?' + before.playable[index].id.mid(1) + u'!');
        // The pair of coordinates plus the appended 1 makes three.
        EXPECT_EQ(changed.playable[index].point->size(), 3);
    }
    // Built only after the changes, so that a write which reached the geometry would show up here.
    const DesktopDashboardMapReport after({}, sites);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after, testing::plainMapReport({}, sites, Geography::shared(), Geography::byID()));
    for (const Geography::Region &region : Geography::shared().regions)
        EXPECT_EQ(Geography::byID().value(region.id), region);
}

TEST(WorldGeometryResource, EveryRegionCodeHasAnEnglishName)
{
    for (const Geography::Region &region : Geography::shared().regions) {
        // Asserted first, because the code is dereferenced in the next check.
        ASSERT_TRUE(region.code) << region.id.toStdString();
        // A missing name would make everyRegionInThreeSpellings fall back to the code and quietly
        // test fewer spellings.
        EXPECT_TRUE(DashboardICU::regionName(*region.code, DesktopDashboardLanguage::en)) << region.id.toStdString();
    }
}

} // namespace
} // namespace nvl
