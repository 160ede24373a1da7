/*
 * Checks the metric tile's measures, text scaling, value fitting, accessibility and painting. The
 * first tests read the tile's properties and its value text's layout, while the last two grab
 * widgets and look at pixels. The text size override is shared by the whole program, so the
 * fixture clears it around each test. A test that needs another size sets it before it makes the
 * tile.
 */
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DesktopDashboardMetricTile.h"
#include "platform/ui/FittedText.h"
#include "platform/ui/TextSize.h"
#include "support/GuiScreenshots.h"
#include "support/QtPrinting.h"

#include <QAccessible>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLayout>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Tile = DesktopDashboardMetricTile;

// Cleared before as well as after, so that a test neither starts with a size set elsewhere nor
// leaves its own behind.
class MetricTileTest : public ::testing::Test
{
protected:
    void SetUp() override { TextSizeSetting::setOverride(std::nullopt); }
    void TearDown() override { TextSizeSetting::setOverride(std::nullopt); }
};

TEST_F(MetricTileTest, FeaturedTilesAreLargerInEveryMeasure)
{
    const struct
    {
        bool featured;
        Tile::Measures measures;
        // The 31 of the default text size times the third measure: 31 × 1.25 = 38.75 gives 39 for
        // the featured tile, and 31 × 1 stays 31.
        int valuePixels;
    } cases[] = {
        {true, {146, 19, 1.25, 0.12, 0.06}, 39},
        {false, {126, 16, 1, 0.065, 0.025}, 31},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.featured ? "featured" : "regular");
        EXPECT_EQ(Tile::measures(testCase.featured), testCase.measures);

        Tile tile(u"Views"_s, u"1,284"_s, u"chart.bar.xaxis"_s, DesktopDashboardTheme::cyan, testCase.featured);
        EXPECT_EQ(tile.minimumHeight(), testCase.measures.minimumHeight);
        const int padding = testCase.measures.padding;
        EXPECT_EQ(tile.layout()->contentsMargins(), QMargins(padding, padding, padding, padding));
        // The number size is the same for both kinds of tile; the value scale comes in only with
        // the font's pixel size.
        EXPECT_DOUBLE_EQ(tile.numberSize(), 31);
        EXPECT_EQ(tile.valueText()->font().pixelSize(), testCase.valuePixels) << "31 × the value scale, rounded";
        EXPECT_EQ(tile.valueText()->font().weight(), QFont::DemiBold);
        EXPECT_EQ(tile.valueText()->minimumScale(), 0.64);

        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(tile.graphicsEffect());
        // The cast gives null for no effect or one of another class, and the lines below
        // dereference it.
        ASSERT_NE(shadow, nullptr);
        // The tolerance covers an alpha rounded to 8 bits, where half a step is about 0.002.
        EXPECT_NEAR(shadow->color().alphaF(), testCase.measures.shadowOpacity, 0.003);
        // rgb() leaves the alpha out, so this compares the accent colour alone.
        EXPECT_EQ(shadow->color().rgb(), DesktopDashboardTheme::cyan.rgb());
        EXPECT_EQ(shadow->blurRadius(), 18);
        EXPECT_EQ(shadow->offset(), QPointF(0, 5));
    }
}

TEST_F(MetricTileTest, TwoLinesOnlyAtAnAccessibilitySize)
{
    const struct
    {
        TextSize size;
        int lines;
        // 31 scaled by the text size's own number over the 28 of the large size. For
        // accessibility5 that is 31 × 58 / 28, about 64.2, so the font has 64 pixels; for xSmall
        // about 27.7, so 28.
        double numberSize;
    } cases[] = {
        {TextSize::large, 1, 31},
        {TextSize::xSmall, 1, 31 * 25.0 / 28},
        {TextSize::xxxLarge, 1, 31 * 34.0 / 28},
        {TextSize::accessibility1, 2, 31 * 38.0 / 28},
        {TextSize::accessibility5, 2, 31 * 58.0 / 28},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(raw(testCase.size).toStdString());
        // Set before the tile is made, so the tile is built at this size.
        TextSizeSetting::setOverride(testCase.size);
        Tile tile(u"Sessions"_s, u"48,210"_s, u"clock"_s, DesktopDashboardTheme::violet, false);
        // The second line comes with the step from xxxLarge to accessibility1, not with the
        // number's growth below it.
        EXPECT_EQ(tile.valueText()->maximumLines(), testCase.lines);
        EXPECT_NEAR(tile.numberSize(), testCase.numberSize, 1e-9);
        EXPECT_EQ(tile.valueText()->font().pixelSize(), std::lround(testCase.numberSize));
    }
}

TEST_F(MetricTileTest, AValueTooWideShrinksNoFurtherThan064AndIsThenCut)
{
    Tile tile(u"Views"_s, u"12,345"_s, u"chart.bar.xaxis"_s, DesktopDashboardTheme::mint, false);
    tile.resize(170, 126);
    tile.show();
    // The value's room is known only once the tile's layout has run, so the tile is shown before
    // any fit is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    EXPECT_EQ(tile.valueText()->layout().scale, 1) << "fits as it is";
    // The tile's width less the regular padding on both sides, 138 pixels for the value.
    EXPECT_EQ(tile.valueText()->width(), 170 - 2 * 16);

    tile.setValue(u"1,234,567"_s);
    // A copy of the layout, which doesn't follow the tile: it has to be read again after the next
    // value.
    FittedTextLayout fitted = tile.valueText()->layout();
    EXPECT_LT(fitted.scale, 1);
    EXPECT_GE(fitted.scale, 0.64);
    EXPECT_FALSE(fitted.elided);

    tile.setValue(u"12,345,678,901,234,567,890"_s);
    fitted = tile.valueText()->layout();
    // Shrinking stops exactly at the minimum scale, and only then is text cut. The value above
    // stayed at or over that scale and so kept all its digits.
    EXPECT_EQ(fitted.scale, 0.64);
    EXPECT_TRUE(fitted.elided);
    EXPECT_EQ(fitted.lines.size(), 1);
    EXPECT_TRUE(fitted.lines.first().endsWith(u'…'));
}

TEST_F(MetricTileTest, OneAccessibleElementNamedByItsTitleWithItsValue)
{
    Tile tile(u"Active users"_s, u"3,902"_s, u"person.crop.circle"_s, DesktopDashboardTheme::violet, true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Active users"_s);
    EXPECT_EQ(accessible->text(QAccessible::Value), u"3,902"_s);
    EXPECT_EQ(accessible->childCount(), 0) << "its parts are not read";
    tile.setValue(u"3,950"_s);
    // Read through the interface obtained before the change, so it must look the value up at each
    // call.
    EXPECT_EQ(accessible->text(QAccessible::Value), u"3,950"_s) << "a new value at once";
}

TEST_F(MetricTileTest, DrawsTheSurfaceWashBorderAndAccentBar)
{
    QWidget ground;
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, DesktopDashboardTheme::background);
    ground.setPalette(palette);
    // The filled ground gives the pixels outside the tile's rounded shape a known colour.
    ground.setAutoFillBackground(true);
    ground.resize(320, 200);
    auto *tile = new Tile(u"Views"_s, u"1,284"_s, u"chart.bar.xaxis"_s, DesktopDashboardTheme::cyan, true, &ground);
    // The ground has no layout, so this geometry stands: the tile covers columns 20 to 299 and
    // rows 20 to 169, and the sample points below are offsets from its corner at (20, 20).
    tile->setGeometry(20, 20, 280, 150);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    const QImage image = ground.grab().toImage();

    // The 19 is the featured padding, where the bar begins, and 13 more lands inside it. The
    // sample at 40 is past its end on the same row.
    const QColor bar = image.pixelColor(20 + 19 + 13, 20 + 1);
    EXPECT_GT(bar.green(), 150) << "the accent bar, 19 in from the leading edge";
    const QColor besideBar = image.pixelColor(20 + 19 + 40, 20 + 1);
    EXPECT_LT(besideBar.green(), 100);
    // One pixel inside the tile's rectangle, yet outside its rounded outline, so the ground shows
    // through.
    const QColor corner = image.pixelColor(21, 21);
    EXPECT_LT(std::abs(corner.blue() - DesktopDashboardTheme::background.blue()), 25) << "a rounded corner";
    const QColor washed = image.pixelColor(20 + 30, 20 + 120);
    const QColor plain = image.pixelColor(20 + 260, 20 + 140);
    // Green tells the two apart because the accent is cyan: more wash means more green over the
    // same surface.
    EXPECT_GT(washed.green(), plain.green()) << "the wash fades towards the bottom-trailing corner";
    EXPECT_NEAR(plain.blue(), DesktopDashboardTheme::surface.blue(), 6) << "the surface shows where the wash ends";
}

// The tile keeps what its shadow drew, which must be what Qt's own drop shadow draws: the
// same tile with Qt's effect in its place is the reference, before and after a new value.
TEST_F(MetricTileTest, TheKeptShadowDrawsWhatQtsShadowDrawsAndFollowsTheValue)
{
    // Both windows get the same ground and size, so that a difference can come only from the
    // tiles.
    auto ground = [](QWidget &widget) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, DesktopDashboardTheme::background);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
        widget.resize(320, 200);
    };
    QWidget kept;
    QWidget reference;
    ground(kept);
    ground(reference);
    auto *keptTile = new Tile(u"Views"_s, u"1,284"_s, u"chart.bar.xaxis"_s, DesktopDashboardTheme::cyan, true, &kept);
    auto *referenceTile
        = new Tile(u"Views"_s, u"1,284"_s, u"chart.bar.xaxis"_s, DesktopDashboardTheme::cyan, true, &reference);
    auto *qtShadow = new QGraphicsDropShadowEffect;
    const auto *keptShadow = qobject_cast<QGraphicsDropShadowEffect *>(keptTile->graphicsEffect());
    ASSERT_NE(keptShadow, nullptr);
    // Colour with its alpha, blur and offset are copied from the tile's own effect, so the two
    // shadows differ only in how they are drawn.
    qtShadow->setColor(keptShadow->color());
    qtShadow->setBlurRadius(keptShadow->blurRadius());
    qtShadow->setOffset(keptShadow->offset());
    // The widget takes ownership of the new effect and deletes the one the tile had installed.
    referenceTile->setGraphicsEffect(qtShadow);
    keptTile->setGeometry(20, 20, 280, 150);
    referenceTile->setGeometry(20, 20, 280, 150);

    // Grabs both windows anew at each call and returns the largest difference in any one colour
    // channel. Both images are brought to one format first, so the same channels are compared.
    auto largestDifference = [&] {
        const QImage a = kept.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage b = reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q))});
            }
        }
        return largest;
    };
    // The shadow reaches below the tile, where only an effect draws.
    const QImage first = kept.grab().toImage();
    testing::saveScreenshot(first, u"dashboard-metric-tile-kept-shadow"_s);
    // Row 173 is just below the tile's last row, 169. If no shadow were drawn at all this would be
    // plain ground.
    EXPECT_NE(first.pixelColor(160, 20 + 150 + 3), DesktopDashboardTheme::background);
    EXPECT_LE(largestDifference(), 1) << "drawn the first time";
    // Nothing has changed since the last call, so this grab may use the kept drawing; a limit of 1
    // allows for rounding only.
    EXPECT_LE(largestDifference(), 1) << "drawn from what was kept";
    keptTile->setValue(u"98,765"_s);
    referenceTile->setValue(u"98,765"_s);
    // A kept shadow not renewed after setValue would still show the old digits and differ here.
    EXPECT_LE(largestDifference(), 1) << "a new value";
    // A smaller tile needs a shadow of another size, so what was kept for 280 by 150 can't serve.
    // The reference must change in step.
    keptTile->setGeometry(20, 20, 240, 130);
    referenceTile->setGeometry(20, 20, 240, 130);
    EXPECT_LE(largestDifference(), 1) << "a new size";
}

} // namespace
} // namespace nvl
