/*
 * Checks that SymbolIcons finds, tints, scales and keeps its drawings. Colour is tested by sorting
 * a picture's pixels into tint, other and clear, so the tests need no reference images. Whether a
 * picture was kept or drawn anew is told by Qt's cache keys, which are equal for copies of the
 * same pixmap or icon. One test paints a sheet of all symbols in use and saves it through the
 * screenshot helper.
 */
#include "platform/ui/SymbolIcons.h"
#include "support/GuiScreenshots.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nvl::SymbolIcons;

namespace {

struct PixelCount
{
    int tint = 0; // opaque enough and of the tint's hue
    int other = 0; // visible but of another colour
    int clear = 0; // fully transparent
};

// Pixels with an alpha of 1 to 127, such as the soft edges of a shape, go into none of the three
// counts, so the counts need not add up to the image's area. The tolerance of 2 allows for
// rounding: at half opacity, one step of a premultiplied channel is worth about 2 in the full
// colour.
PixelCount countPixels(const QImage &image, const QColor &tint)
{
    PixelCount count;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = QColor::fromRgba(argb.pixel(x, y));
            if (pixel.alpha() == 0)
                ++count.clear;
            else if (pixel.alpha() >= 128 && qAbs(pixel.red() - tint.red()) <= 2
                && qAbs(pixel.green() - tint.green()) <= 2 && qAbs(pixel.blue() - tint.blue()) <= 2)
                ++count.tint;
            else if (pixel.alpha() >= 128)
                ++count.other;
        }
    }
    return count;
}

} // namespace

TEST(SymbolIcons, EveryNameInUseDrawsInTheTintOnATransparentBackground)
{
    const QColor tint(200, 40, 120);
    for (const QString &name : SymbolIcons::namesInUse()) {
        SCOPED_TRACE(name.toStdString());
        // ASSERT ends the whole test at the first name without a file, so later names are not
        // tried in that run.
        ASSERT_FALSE(SymbolIcons::path(name).isEmpty()) << "no bundle file for the symbol";
        const QPixmap pixmap = SymbolIcons::pixmap(name, tint, QSize(32, 32));
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(32, 32));
        const PixelCount count = countPixels(pixmap.toImage(), tint);
        // 1024 pixels, so at least 25 must be tint and at least 256 fully clear. A blank picture
        // fails the first bound, a filled box the second.
        const int total = 32 * 32;
        // A real drawing covers a noticeable part of the box but not all of it.
        EXPECT_GE(count.tint, total / 40) << "tint pixels: " << count.tint;
        EXPECT_EQ(count.other, 0) << "pixels of another colour than the tint";
        EXPECT_GE(count.clear, total / 4) << "transparent pixels: " << count.clear;
    }
}

TEST(SymbolIcons, TintFollowsTheAskedColour)
{
    for (const QColor &tint : {QColor(Qt::white), QColor(Qt::black), QColor(10, 132, 255)}) {
        SCOPED_TRACE(tint.name().toStdString());
        const PixelCount count
            = countPixels(SymbolIcons::pixmap(u"magnifyingglass"_s, tint, QSize(24, 24)).toImage(), tint);
        EXPECT_GT(count.tint, 20);
        EXPECT_EQ(count.other, 0);
    }
}

TEST(SymbolIcons, HighDensityPixmapHasTheDevicePixels)
{
    // The size asked for is in device-independent units: 16 × 16 at a ratio of 2 is 32 × 32 real
    // pixels.
    const QPixmap pixmap = SymbolIcons::pixmap(u"xmark"_s, Qt::black, QSize(16, 16), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16));
}

TEST(SymbolIcons, WideBoxKeepsTheDrawingsProportionsCentred)
{
    const QImage image = SymbolIcons::pixmap(u"sparkle"_s, Qt::black, QSize(64, 16)).toImage();
    // The square drawing fills the middle 16 columns only.
    for (int y = 0; y < 16; ++y) {
        // The drawing takes columns 24 to 39 of 64. Columns 2 and 61 are equally far from the two
        // edges, so a picture stretched or pushed to one side is caught.
        EXPECT_EQ(qAlpha(image.pixel(2, y)), 0) << "row " << y;
        EXPECT_EQ(qAlpha(image.pixel(61, y)), 0) << "row " << y;
    }
    EXPECT_GT(qAlpha(image.pixel(32, 8)), 200);
}

TEST(SymbolIcons, UnknownOrPathLikeNamesGiveNothing)
{
    // Besides the unknown name, these hold a path separator or start with a dot. All three
    // functions must refuse them with an empty or null result, not an error.
    for (const QString &name : {u"no.such.symbol"_s, u""_s, u"../Info"_s, u"symbols/xmark"_s, u".hidden"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SymbolIcons::path(name).isEmpty());
        EXPECT_TRUE(SymbolIcons::pixmap(name, Qt::black, QSize(16, 16)).isNull());
        EXPECT_TRUE(SymbolIcons::icon(name, Qt::black, QSize(16, 16)).isNull());
    }
}

TEST(SymbolIcons, IconCarriesBothDensities)
{
    const QIcon icon = SymbolIcons::icon(u"bookmark"_s, Qt::black, QSize(20, 20));
    ASSERT_FALSE(icon.isNull());
    // One pixmap for ordinary screens and one of twice the size for a device pixel ratio of 2.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> {QSize(20, 20), QSize(40, 40)}));
}

// The sheet of every symbol, light and dark, for a person to look at.
TEST(SymbolIcons, TheSameSymbolColourAndSizeGiveTheSameIcon)
{
    // The same pixmaps each time, so a button painting it files nothing new in the pixmap
    // cache; any other colour or size is another icon.
    const QIcon first = SymbolIcons::icon(u"bookmark"_s, Qt::black, QSize(20, 20));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(SymbolIcons::icon(u"bookmark"_s, Qt::black, QSize(20, 20)).cacheKey(), first.cacheKey());
    EXPECT_EQ(SymbolIcons::icon(u"bookmark"_s, Qt::black, QSize(20, 20)).pixmap(QSize(20, 20)).cacheKey(),
        first.pixmap(QSize(20, 20)).cacheKey());
    // Colour and size must both be part of what an icon is kept under, or a button would get a
    // picture meant for another.
    EXPECT_NE(SymbolIcons::icon(u"bookmark"_s, Qt::red, QSize(20, 20)).cacheKey(), first.cacheKey());
    EXPECT_NE(SymbolIcons::icon(u"bookmark"_s, Qt::black, QSize(24, 24)).cacheKey(), first.cacheKey());
    const QImage red = SymbolIcons::icon(u"bookmark"_s, Qt::red, QSize(20, 20)).pixmap(QSize(20, 20)).toImage();
    bool tinted = false;
    for (int y = 0; y < red.height() && !tinted; ++y) {
        // One fully opaque pixel of pure red is enough; the edges are blended and would not match
        // exactly. Both loops stop at the first hit.
        for (int x = 0; x < red.width() && !tinted; ++x)
            tinted = red.pixelColor(x, y).alpha() == 255 && red.pixelColor(x, y).rgb() == QColor(Qt::red).rgb();
    }
    EXPECT_TRUE(tinted) << "the red icon has no red pixel";
}

TEST(SymbolIcons, SheetOfEverySymbol)
{
    const QStringList &names = SymbolIcons::namesInUse();
    const int cell = 128;
    const int columns = 5;
    // Rounds up so that a part-filled last row gets its place: 11 names in 5 columns give (11 + 4)
    // / 5 = 3 rows.
    const int rows = int((names.size() + columns - 1) / columns);
    // Two grids side by side, 640 wide each: the left stays white for black symbols, the right is
    // painted dark for white ones.
    QImage sheet(columns * cell * 2, rows * cell, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.fillRect(QRect(columns * cell, 0, columns * cell, rows * cell), QColor(30, 30, 32));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    for (int index = 0; index < names.size(); ++index) {
        const QString &name = names.at(index);
        for (int half = 0; half < 2; ++half) {
            const QColor ink = half == 0 ? QColor(Qt::black) : QColor(Qt::white);
            // For example, index 7 in the right half is at x 640 + 2 × 128 = 896 and y 128.
            const QPoint corner(half * columns * cell + (index % columns) * cell, (index / columns) * cell);
            // Centred in the cell, 40 from either side, and ending at 62, clear of the name that
            // starts at 70.
            painter.drawPixmap(corner + QPoint((cell - 48) / 2, 14), SymbolIcons::pixmap(name, ink, QSize(48, 48)));
            painter.drawPixmap(corner + QPoint(4, 4), SymbolIcons::pixmap(name, QColor(10, 132, 255), QSize(16, 16)));
            painter.setPen(ink);
            painter.drawText(QRect(corner + QPoint(0, 70), QSize(cell, 24)), Qt::AlignCenter, name);
        }
    }
    // The painter must let go of the image before it is handed on to be saved.
    painter.end();
    EXPECT_FALSE(nvl::testing::saveScreenshot(sheet, u"symbols"_s).isEmpty());
}

// Relabelling and recolouring ask for the same pictures again: a repeated request is the
// picture drawn before, any other colour, size or density is drawn anew, and a caller
// painting on its copy leaves the kept picture as it was.
TEST(SymbolIcons, ARepeatedRequestIsThePictureDrawnBefore)
{
    const QColor tint(10, 132, 255);
    const QPixmap first = SymbolIcons::pixmap(u"globe"_s, tint, QSize(20, 20));
    EXPECT_EQ(SymbolIcons::pixmap(u"globe"_s, tint, QSize(20, 20)).cacheKey(), first.cacheKey());

    struct Case
    {
        const char *name;
        QColor color;
        QSize size;
        qreal ratio;
    };
    // Each case changes one thing against the first request, so a failure names the part that is
    // missing from the key.
    for (const Case &item : {Case {"another colour", QColor(Qt::red), QSize(20, 20), 1.0},
             Case {"another size", tint, QSize(24, 24), 1.0}, Case {"another density", tint, QSize(20, 20), 2.0}}) {
        SCOPED_TRACE(item.name);
        const QPixmap other = SymbolIcons::pixmap(u"globe"_s, item.color, item.size, item.ratio);
        EXPECT_NE(other.cacheKey(), first.cacheKey());
        // For the density case this is 20 × 2 = 40 pixels a side, although the size asked for is
        // the same.
        EXPECT_EQ(other.size(), item.size * item.ratio);
        EXPECT_GT(countPixels(other.toImage(), item.color).tint, 20);
    }

    QPixmap painted = SymbolIcons::pixmap(u"globe"_s, tint, QSize(20, 20));
    // QPixmap shares its data between copies until one is changed. Had the fill reached the kept
    // picture, all its 400 pixels would be green and counted as other below.
    painted.fill(Qt::green);
    const PixelCount kept = countPixels(SymbolIcons::pixmap(u"globe"_s, tint, QSize(20, 20)).toImage(), tint);
    EXPECT_GT(kept.tint, 20);
    EXPECT_EQ(kept.other, 0) << "the caller's painting reached the kept picture";
}
