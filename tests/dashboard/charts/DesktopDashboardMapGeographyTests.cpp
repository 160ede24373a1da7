/*
 * Checks the map's reference data and its drawing: how a text becomes a lookup key, how JSON bytes
 * become regions, aliases and boundaries, and how boundaries become a painter path. Decoding
 * refuses the whole file when a member has another type, yet it lets points of one or three
 * numbers through; outline() is where points with too few numbers are dropped. The layout derives
 * scale and margins from the canvas size, and outline() places its points by that projection, so
 * the path expectations can be worked out by hand from the 372 by 163 canvas.
 */
#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardMapLayout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Geography = DesktopDashboardMapGeography;

TEST(DesktopDashboardMapGeography, KeyNormalisesLikeTheTable)
{
    // A text that loses all its characters is expected as a null QString; Qt compares null and
    // empty strings as equal, so either kind passes.
    const struct
    {
        QString text;
        QString key;
    } cases[] = {
        {u"Côte d'Ivoire"_s, u"cotedivoire"_s},
        {u"United States"_s, u"unitedstates"_s},
        {u"ＵＳ"_s, u"us"_s},
        {u"中国"_s, u"中国"_s},
        // Lower-casing, not case folding: "ß" stays and is then dropped.
        {u"Straße"_s, u"strae"_s},
        // Compatibility decomposition: the Roman numeral becomes letters.
        {u"Ⅻ"_s, u"xii"_s},
        {u"にほん"_s, QString()},
        {u"대한민국"_s, QString()},
        // Only U+3400…U+9FFF of the ideographs.
        {u"〇鿿ꀀ"_s, u"鿿"_s},
        {u"𠀀中"_s, u"中"_s},
        {u"(not set)"_s, u"notset"_s},
        // The one lower-case mapping of more than one code point, after decomposition.
        {u"İSTANBUL"_s, u"istanbul"_s},
        {u"ΣΑΣ Ω"_s, QString()},
        {u"  R2-D2 "_s, u"r2d2"_s},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Geography::key(c.text), c.key) << c.text.toStdString();
}

// Joins the three members as raw JSON text without parsing them, so a case can put a value of
// another type in one place and leave the rest well formed.
QByteArray document(const QByteArray &regions, const QByteArray &aliases = "{}", const QByteArray &boundaries = "[]")
{
    return R"({"regions":)" + regions + R"(,"aliases":)" + aliases + R"(,"boundaries":)" + boundaries + "}";
}

TEST(DesktopDashboardMapGeography, DecodesAValidFile)
{
    // The third region has an extra member, which decoding ignores. Boundaries nest as polygon,
    // ring, point, number: here one polygon of two rings, the second ending in a point of one
    // number, which is kept.
    const std::optional<Geography> geography = Geography::decode(document(
        R"([{"id":"JP","code":"JP","point":[138.5,36.2],"representative":true},
            {"id":"MO","code":null,"point":[113.55,22.19,7],"representative":false},
            {"id":"AQ","representative":false,"extra":{"anything":1}}])",
        R"({"japan":"JP","日本":"JP"})", R"([[[[0,0],[1,0],[1,1]],[[0.2,0.2],[0.5]]]])"));
    // The fatal form ends the test here, since the lines below dereference the optional and then
    // index its lists.
    ASSERT_TRUE(geography);
    ASSERT_EQ(geography->regions.size(), 3);
    EXPECT_EQ(geography->regions[0], (Geography::Region {u"JP"_s, u"JP"_s, Geography::Point {138.5, 36.2}, true}));
    // Null and absent "code" and "point" are none; a point keeps its length.
    EXPECT_EQ(
        geography->regions[1], (Geography::Region {u"MO"_s, std::nullopt, Geography::Point {113.55, 22.19, 7}, false}));
    EXPECT_EQ(geography->regions[2], (Geography::Region {u"AQ"_s, std::nullopt, std::nullopt, false}));
    EXPECT_EQ(geography->aliases, (QHash<QString, QString> {{u"japan"_s, u"JP"_s}, {u"日本"_s, u"JP"_s}}));
    ASSERT_EQ(geography->boundaries.size(), 1);
    ASSERT_EQ(geography->boundaries[0].size(), 2);
    EXPECT_EQ(geography->boundaries[0][1], (Geography::Ring {{0.2, 0.2}, {0.5}}));
}

TEST(DesktopDashboardMapGeography, RefusesFilesOfAnotherShape)
{
    // Id and flag are enough for a region, so the first case is refused just for the closing brace
    // that chopped(1) cuts off.
    const QByteArray region = R"({"id":"JP","representative":true})";
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"malformed JSON", document("[" + region + "]").chopped(1)},
        {"not an object", "[]"},
        {"regions missing", R"({"aliases":{},"boundaries":[]})"},
        {"aliases missing", R"({"regions":[],"boundaries":[]})"},
        {"boundaries missing", R"({"regions":[],"aliases":{}})"},
        {"regions not an array", document("{}")},
        {"aliases not an object", document("[]", "[]")},
        {"alias value not a string", document("[]", R"({"japan":1})")},
        {"boundaries not an array", document("[]", "{}", "{}")},
        {"point of a ring not an array", document("[]", "{}", "[[[1]]]")},
        {"number of a point not a number", document("[]", "{}", R"([[[["1",2]]]])")},
        {"region id missing", document(R"([{"representative":true}])")},
        {"region id not a string", document(R"([{"id":4,"representative":true}])")},
        {"representative missing", document(R"([{"id":"JP"}])")},
        {"representative not a boolean", document(R"([{"id":"JP","representative":1}])")},
        {"code not a string", document(R"([{"id":"JP","code":81,"representative":true}])")},
        {"point not an array", document(R"([{"id":"JP","point":"138,36","representative":true}])")},
        {"point holding a string", document(R"([{"id":"JP","point":[138,"36"],"representative":true}])")},
        {"region not an object", document(R"(["JP"])")},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(Geography::decode(c.bytes)) << c.name;
}

TEST(DesktopDashboardMapGeography, ARepeatedIdKeepsTheFirstRegion)
{
    const std::optional<Geography> geography = Geography::decode(document(
        R"([{"id":"JP","code":"JP","point":[138,36],"representative":true},
            {"id":"KR","representative":true},
            {"id":"JP","code":"XX","representative":false}])"));
    ASSERT_TRUE(geography);
    ASSERT_EQ(geography->regions.size(), 2);
    EXPECT_EQ(geography->regions[0].code, u"JP"_s);
    // index() is made from the list after the repeat is gone, so JP still has the first entry's
    // point.
    EXPECT_EQ(geography->index().value(u"JP"_s).point, (Geography::Point {138, 36}));
    EXPECT_EQ(geography->index().size(), 2);
}

TEST(DesktopDashboardMapLayout, PlacesTheMapInTheCanvas)
{
    // Side margins of 6 leave 360 of 372 for 360 degrees of longitude; 14 above and 4 below leave
    // 145 of 163 for latitudes 85 to −60. Both give scale 1, so x = 6 + (longitude + 180) and y =
    // 14 + (85 − latitude).
    const DesktopDashboardMapLayout layout = DesktopDashboardMapLayout::of({372, 163});
    EXPECT_EQ(layout, (DesktopDashboardMapLayout {372, 163, 1, 6, 14}));
    EXPECT_EQ(layout.project(0, 0), QPointF(186, 99));
    EXPECT_EQ(layout.project(-180, 85), QPointF(6, 14));
    EXPECT_EQ(layout.project(180, -60), QPointF(366, 159));

    // Too small a canvas: scale 0, every point on the origin.
    const DesktopDashboardMapLayout tiny = DesktopDashboardMapLayout::of({12, 18});
    EXPECT_EQ(tiny.scale, 0);
    for (const QPointF point : {tiny.project(0, 0), tiny.project(-180, 85), tiny.project(179, -59)})
        EXPECT_EQ(point, QPointF(6, 14));
    // A width of 5 is less than the two side margins; the scale stops at 0 instead of going
    // negative, even with ample height.
    EXPECT_EQ(DesktopDashboardMapLayout::of({5, 400}).scale, 0);
}

TEST(DesktopDashboardMapGeography, OutlineSkipsMalformedRingsAndPoints)
{
    Geography geography;
    geography.boundaries = {
        // A ring whose first point has one number: left out whole.
        {{{10}, {20, 0}, {20, 10}, {10, 10}}},
        // A later malformed point is skipped alone.
        {{{-10, -10}, {-5, -10}, {7}, {-5, -5}, {-10, -5}}},
        {{}},
    };
    const QPainterPath path = geography.outline(DesktopDashboardMapLayout::of({372, 163}));
    ASSERT_EQ(path.elementCount(), 5); // move, three lines, the closing line
    // Longitude −10, latitude −10: x = 6 + 170, y = 14 + 95. Element 2 is (−5, −5), because the
    // point {7} before it adds no element.
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(176, 109));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(181, 104));
    // This is longitude 14, latitude 5, within the range of the first ring, which must leave
    // nothing in the path; the next point is −8, −7, inside the second.
    EXPECT_FALSE(path.contains(QPointF(200, 94)));
    EXPECT_TRUE(path.contains(QPointF(178, 106)));
}

TEST(DesktopDashboardMapGeography, OutlineFillsHolesOddEven)
{
    Geography geography;
    // Both rings run in the same direction, so a winding fill would paint the inner square too;
    // odd-even leaves it out because a point there is enclosed twice.
    geography.boundaries = {{
        {{0, 0}, {40, 0}, {40, 40}, {0, 40}},
        {{10, 10}, {30, 10}, {30, 30}, {10, 30}},
    }};
    const DesktopDashboardMapLayout layout = DesktopDashboardMapLayout::of({372, 163});
    const QPainterPath path = geography.outline(layout);
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(path.contains(layout.project(5, 5)));
    EXPECT_FALSE(path.contains(layout.project(20, 20)));
    EXPECT_FALSE(path.contains(layout.project(50, 20)));
}

} // namespace
} // namespace nvl
