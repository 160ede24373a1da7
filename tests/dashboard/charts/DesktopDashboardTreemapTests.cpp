/*
 * Checks how the treemap divides a panel among websites and their sections, and how the widget
 * shows the result. The layout tests feed tiles to pure functions and compare rectangles that can
 * be worked out by hand. The widget tests build a shown treemap through one helper, whose callback
 * records each chosen tile, and then click, query accessibility or look at rendered pixels. Tiles
 * of unknown sites or without views are part of the fixtures, because the map and the list of rows
 * treat them differently.
 */
#include "dashboard/charts/DesktopDashboardTreemap.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The third field is the section in capitals, so a test can tell whether it got that text or the
// id, which has the form site/section.
DesktopDashboardContentTile tile(const QString &site, const QString &section, qint64 views)
{
    return DesktopDashboardContentTile {site, section, section.toUpper(), views};
}

QList<QRectF> rects(const QList<TreemapLayout::Placed> &placed)
{
    QList<QRectF> result;
    for (const auto &p : placed)
        result.append(p.rect);
    return result;
}

QStringList ids(const QList<TreemapLayout::Placed> &placed)
{
    QStringList result;
    for (const auto &p : placed)
        result.append(p.tile.id());
    return result;
}

TEST(TreemapLayout, PartitionCutsAtHalfTheWeightAcrossTheLongerSide)
{
    // With 50/30/20 the first cut falls after 50, half of 100, and gives it 150 of the 300. The
    // remaining 150 by 100 is still wider than tall, so 30 and 20 share it as 90 and 60. A tall
    // rectangle is cut along y, a square one along x.
    const struct
    {
        const char *name;
        QList<qint64> views;
        QRectF rect;
        QList<QRectF> expected;
    } cases[] = {
        {"50/30/20", {50, 30, 20}, {0, 0, 300, 100}, {{0, 0, 150, 100}, {150, 0, 90, 100}, {240, 0, 60, 100}}},
        {"four of 10", {10, 10, 10, 10}, {0, 0, 400, 100},
            {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}, {300, 0, 100, 100}}},
        {"3 and 1, wide", {3, 1}, {0, 0, 400, 236}, {{0, 0, 300, 236}, {300, 0, 100, 236}}},
        {"3 and 1, tall", {3, 1}, {0, 0, 100, 400}, {{0, 0, 100, 300}, {0, 300, 100, 100}}},
        {"square cuts along x", {1, 1}, {0, 0, 10, 10}, {{0, 0, 5, 10}, {5, 0, 5, 10}}},
        {"one", {7}, {5, 6, 7, 8}, {{5, 6, 7, 8}}},
        {"none", {}, {0, 0, 7, 8}, {}},
    };
    for (const auto &c : cases) {
        QList<DesktopDashboardContentTile> tiles;
        // The index serves as the section name, so equal views still give distinct tiles.
        for (qsizetype i = 0; i < c.views.size(); ++i)
            tiles.append(tile(u"asset"_s, QString::number(i), c.views[i]));
        EXPECT_EQ(rects(TreemapLayout::layout(tiles, c.rect)), c.expected) << c.name;
    }
}

TEST(TreemapLayout, LayoutDropsEmptyViewsAndKeepsTheOrderOfEqualOnes)
{
    // b leads with 9, while a and c have 5 each and keep their input order. The tiles with 0 and
    // -4 views are left out.
    const QList<DesktopDashboardContentTile> tiles {tile(u"asset"_s, u"a"_s, 5), tile(u"asset"_s, u"zero"_s, 0),
        tile(u"asset"_s, u"b"_s, 9), tile(u"asset"_s, u"minus"_s, -4), tile(u"asset"_s, u"c"_s, 5)};
    EXPECT_EQ(ids(TreemapLayout::layout(tiles, QRectF(0, 0, 100, 100))),
        (QStringList {u"asset/b"_s, u"asset/a"_s, u"asset/c"_s}));
    // Views near 2^53 lay out without negative sizes.
    const auto huge
        = TreemapLayout::layout({tile(u"asset"_s, u"a"_s, 9'007'199'254'740'993), tile(u"asset"_s, u"b"_s, 1),
                                    tile(u"asset"_s, u"c"_s, 9'007'199'254'740'000)},
            QRectF(0, 0, 300, 100));
    // The first value is 2^53 + 1, which a double cannot hold exactly. Sums of such views can be
    // rounded, and a remainder taken from them must not turn a width or height negative.
    ASSERT_EQ(huge.size(), 3);
    for (const auto &p : huge) {
        EXPECT_GE(p.rect.width(), 0);
        EXPECT_GE(p.rect.height(), 0);
    }
}

TEST(TreemapLayout, SiteMapFollowsSiteOrderAndInsetsTheSections)
{
    // Equal totals: asset before union; blocks side by side in a wide panel.
    const auto equal = TreemapLayout::siteMap(
        {tile(u"union"_s, u"u"_s, 10), tile(u"asset"_s, u"a"_s, 10), tile(u"mystery"_s, u"m"_s, 99)}, QSizeF(400, 236));
    // mystery has the most views but is not a known site, so it gets no block and takes no share
    // of the width.
    EXPECT_EQ(ids(equal.blocks), (QStringList {u"asset/"_s, u"union/"_s}));
    EXPECT_EQ(rects(equal.blocks), (QList<QRectF> {{0, 0, 200, 236}, {200, 0, 200, 236}}));
    // Two blocks, inner height above 26: a 21-point header.
    EXPECT_EQ(rects(equal.sections), (QList<QRectF> {{2, 23, 196, 211}, {202, 23, 196, 211}}));

    // One website: no header, inset 2; a view of 0 or less counts in the total but is not drawn.
    const auto single = TreemapLayout::siteMap(
        {tile(u"asset"_s, u"a"_s, 10), tile(u"asset"_s, u"b"_s, 0), tile(u"asset"_s, u"c"_s, 10)}, QSizeF(400, 236));
    ASSERT_EQ(single.blocks.size(), 1);
    // The block is inset by 2 on each side to 396 by 232, and the two sections with 10 views each
    // take half, 198.
    EXPECT_EQ(rects(single.sections), (QList<QRectF> {{2, 2, 198, 232}, {200, 2, 198, 232}}));
    const auto withNegative
        = TreemapLayout::siteMap({tile(u"asset"_s, u"a"_s, 10), tile(u"asset"_s, u"b"_s, -4)}, QSizeF(400, 236));
    ASSERT_EQ(withNegative.blocks.size(), 1);
    // The block carries the plain sum of its sections, 10 - 4 = 6, although only the first one is
    // drawn.
    EXPECT_EQ(withNegative.blocks[0].tile.views, 6);
}

TEST(TreemapLayout, HeaderSpaceOnlyAboveAnInsetHeightOf26)
{
    // A tall narrow panel stacks the blocks: heights set by the views.
    const struct
    {
        double blockHeight;
        bool label;
        double header;
    } cases[] = {{26, false, 0}, {28, true, 0}, {31, true, 21}};
    // The views add up to 100 and so does the panel's height, so a view is worth one point and the
    // block is exactly as tall as its views.
    for (const auto &c : cases) {
        const double total = 100;
        const qint64 first = qint64(c.blockHeight), second = qint64(total - c.blockHeight);
        // The smaller block is the one looked at: union, laid out second (below).
        const auto map = TreemapLayout::siteMap(
            {tile(u"asset"_s, u"a"_s, second), tile(u"union"_s, u"u"_s, first)}, QSizeF(50, total));
        ASSERT_EQ(map.blocks.size(), 2);
        const QRectF block = map.blocks[1].rect;
        EXPECT_DOUBLE_EQ(block.height(), c.blockHeight);
        // The label and the space for it have separate limits. At 28 the label is shown, but the
        // inset height is 28 - 4 = 24 and no space is kept; at 31 it is 27, above 26, and the
        // sections move down by 21.
        EXPECT_EQ(TreemapLayout::showsHeader(block), c.label) << c.blockHeight;
        EXPECT_DOUBLE_EQ(map.sections[1].rect.top() - (block.top() + 2), c.header) << c.blockHeight;
    }
}

TEST(TreemapLayout, TextNeedsATileOf52By33)
{
    // Both limits are inclusive, and a tile must meet both: one that is 100 tall still fails at a
    // width of 51.9.
    EXPECT_TRUE(TreemapLayout::showsText(QRectF(0, 0, 52, 33)));
    EXPECT_FALSE(TreemapLayout::showsText(QRectF(0, 0, 52, 32)));
    EXPECT_FALSE(TreemapLayout::showsText(QRectF(0, 0, 51.9, 100)));
}

// The callback keeps the bare pointer, so the list must outlive the treemap; the tests declare it
// first for that reason.
std::unique_ptr<DesktopDashboardTreemap> shownTreemap(QList<DesktopDashboardContentTile> tiles,
    DesktopDashboardLanguage language, QList<DesktopDashboardContentTile> *chosen, int width = 600)
{
    auto treemap = std::make_unique<DesktopDashboardTreemap>(std::move(tiles), u"Sections"_s, language,
        [chosen](const DesktopDashboardContentTile &t) { chosen->append(t); });
    treemap->setStyleSheet(u"background: %1"_s.arg(DesktopDashboardTheme::background.name()));
    treemap->resize(width, treemap->sizeHint().height());
    treemap->show();
    // Applies the layout now, so that tile positions can be read without running the event loop.
    treemap->layout()->activate();
    return treemap;
}

TEST(DesktopDashboardTreemap, TilesAndRowsSelectTheirSection)
{
    QList<DesktopDashboardContentTile> chosen;
    auto treemap = shownTreemap({tile(u"asset"_s, u"notes"_s, 1234), tile(u"union"_s, u"posts"_s, 800),
                                    tile(u"mystery"_s, u"lost"_s, 900), tile(u"asset"_s, u"zero"_s, 0)},
        DesktopDashboardLanguage::en, &chosen);
    EXPECT_EQ(treemap->objectName(), u"dashboard-treemap"_s);
    EXPECT_EQ(treemap->accessibleName(), u"Sections"_s);
    ASSERT_EQ(treemap->panel()->height(), 236);
    // The unknown site is not mapped but listed; fewer than three tiles with views give that many rows.
    ASSERT_EQ(treemap->sectionTiles().size(), 2);
    // The rows are sorted by views across all sites: 1234, 900 and 800. The section with 0 views
    // is not among them.
    ASSERT_EQ(treemap->rows().size(), 3);
    EXPECT_EQ(treemap->rows()[0]->objectName(), u"dashboard-treemap-section-asset/notes"_s);
    EXPECT_EQ(treemap->rows()[1]->objectName(), u"dashboard-treemap-section-mystery/lost"_s);
    EXPECT_GE(treemap->rows()[2]->height(), 44);

    // A click under a website outline reaches the tile beneath it.
    QAbstractButton *first = treemap->sectionTiles()[0];
    // Two pixels inside the tile's corner is close to where the outline runs. childAt() must
    // return the tile there and not something lying over it.
    const QPoint inside = first->geometry().topLeft() + QPoint(2, 2);
    QWidget *hit = treemap->panel()->childAt(inside);
    ASSERT_EQ(hit, first);
    {
        const QPointF local = first->mapFrom(treemap->panel(), QPointF(inside));
        QMouseEvent press(
            QEvent::MouseButtonPress, local, first->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, {});
        // A release names the left button as its cause but lists no button as still held, hence
        // the empty set. Both events lie inside the tile, so they add up to a click.
        QMouseEvent release(QEvent::MouseButtonRelease, local, first->mapToGlobal(local), Qt::LeftButton, {}, {});
        QApplication::sendEvent(first, &press);
        QApplication::sendEvent(first, &release);
    }
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].id(), u"asset/notes"_s);
    // The unknown site has no tile on the map, so its row is the way to choose it.
    treemap->rows()[1]->click();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1].id(), u"mystery/lost"_s);

    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Value), u"1,234"_s);
    EXPECT_TRUE(access->text(QAccessible::Name).endsWith(u", NOTES"_s));
}

TEST(DesktopDashboardTreemap, PaintsTilesInTheSiteColoursAndScreenshots)
{
    QList<DesktopDashboardContentTile> chosen;
    const QList<DesktopDashboardContentTile> tiles {tile(u"asset"_s, u"notes"_s, 5200),
        tile(u"asset"_s, u"essays"_s, 2100), tile(u"asset"_s, u"cover"_s, 900), tile(u"asset"_s, u"tiny"_s, 20),
        tile(u"union"_s, u"posts"_s, 3100), tile(u"union"_s, u"members"_s, 1200), tile(u"personal"_s, u"diary"_s, 1500),
        tile(u"personal"_s, u"photos"_s, 400)};
    // Each language is paired with a different width, and both go into the picture's name so that
    // the three do not overwrite each other.
    for (const auto &[language, code, width] :
        {std::tuple {DesktopDashboardLanguage::en, "en", 1090}, std::tuple {DesktopDashboardLanguage::zh, "zh", 330},
            std::tuple {DesktopDashboardLanguage::th, "th", 560}}) {
        auto treemap = shownTreemap(tiles, language, &chosen, width);
        QImage image(treemap->size(), QImage::Format_ARGB32);
        image.fill(DesktopDashboardTheme::background);
        treemap->render(&image);
        testing::saveScreenshot(image, u"dashboard-treemap-%1-%2"_s.arg(QString::fromLatin1(code)).arg(width));
        // The largest tile's face is tinted by its website, unlike the bare panel corner.
        const QRect face = treemap->sectionTiles()[0]->geometry();
        const QColor inTile = image.pixelColor(face.center());
        const QColor corner = image.pixelColor(1, 1);
        const QColor asset = DesktopDashboardTheme::siteColor(u"asset");
        // Adds up the differences of the three colour channels. It only has to rank two colours by
        // their closeness to a third.
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        EXPECT_LT(distance(inTile, asset), distance(corner, asset)) << code;
    }
}

TEST(DesktopDashboardTreemap, ATileDrawsOnlyTheLinesItHoldsWhole)
{
    // In a panel 120 wide one website's two sections lie one above the other: a tall tile
    // and a low one. At 46 the low tile holds its title and its number whole, the comma of
    // "65,024" included; at 37 it has room for the title only and leaves the number out.
    // Nothing is cut at the tile's bottom edge.
    const struct
    {
        qint64 tall;
        qint64 low;
        int height;
        bool number;
    } cases[] {{263'000, 65'024, 46, true}, {190, 36, 37, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        QList<DesktopDashboardContentTile> chosen;
        auto treemap = shownTreemap({tile(u"asset"_s, u"notes"_s, c.tall), tile(u"asset"_s, u"essays"_s, c.low)},
            DesktopDashboardLanguage::en, &chosen, 120);
        const QList<QAbstractButton *> tiles = treemap->sectionTiles();
        ASSERT_EQ(tiles.size(), 2);
        const QRect panel = treemap->panel()->geometry();
        // The tile's position is relative to the panel and the image shows the whole widget, so
        // the panel's offset is added.
        const QRect face = tiles[1]->geometry().translated(panel.topLeft());
        // Confirms the geometry first, since the pixel bands below mean nothing at another height.
        // The button is about 2 lower than its share of the layout.
        ASSERT_NEAR(face.height() + 2, c.height, 1);
        QImage image(treemap->size(), QImage::Format_ARGB32);
        image.fill(DesktopDashboardTheme::background);
        treemap->render(&image);
        testing::saveScreenshot(image, u"dashboard-treemap-tile-%1"_s.arg(c.height));
        // Text is drawn in light ink over the dim tile: how many light pixels a band holds.
        const auto lightIn = [&](QRect band) {
            // QRect's bottom() and right() are the last pixels inside, so both loops include them.
            int light = 0;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = band.left(); x <= band.right(); ++x)
                    light += testing::relativeLuminance(image.pixelColor(x, y)) > 0.25 ? 1 : 0;
            }
            return light;
        };
        // The title is looked for in the 12 pixel rows from 5 below the top edge, the number in
        // the 10 rows from 24 below it. The 5 pixels left out at the sides keep the tile's edge
        // out of the count.
        EXPECT_GT(lightIn(QRect(face.left() + 5, face.top() + 5, face.width() - 10, 12)), 0) << "no title";
        EXPECT_EQ(lightIn(QRect(face.left() + 5, face.top() + 24, face.width() - 10, 10)) > 0, c.number)
            << "the number";
        // The last rows above the bottom edge must hold no light pixel in either case. A line
        // drawn without enough room would leave some there.
        EXPECT_EQ(lightIn(QRect(face.left() + 1, face.bottom() - 4, face.width() - 2, 4)), 0)
            << "a line cut at the tile's bottom";
    }
}

} // namespace
} // namespace nvl
