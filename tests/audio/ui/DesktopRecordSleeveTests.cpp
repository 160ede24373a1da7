#include "audio/DesktopMusicTrack.h"
#include "audio/ui/DesktopMusicAccent.h"
#include "audio/ui/DesktopMusicArtwork.h"
#include "audio/ui/DesktopRecordEtching.h"
#include "audio/ui/DesktopRecordSleeve.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace nvl;
using namespace Qt::StringLiterals;

namespace {

constexpr double tolerance = 1e-9;

struct SleeveCase
{
    const char *name;
    double width;
    double coverSide;
    double recordOffset;
};

void PrintTo(const SleeveCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SleeveGeometry : public ::testing::TestWithParam<SleeveCase>
{
};

TEST_P(SleeveGeometry, CoverAndRecordFollowTheWidth)
{
    const SleeveCase &testCase = GetParam();
    const auto geometry = DesktopRecordSleeve::Geometry::forWidth(testCase.width);
    EXPECT_NEAR(geometry.coverSide, testCase.coverSide, tolerance);
    EXPECT_NEAR(geometry.recordOffset, testCase.recordOffset, tolerance);
    // The cover stands 16 from the leading edge; the record is moved right by the offset;
    // both are centred in the 238 height.
    EXPECT_NEAR(geometry.cover.left(), 16, tolerance);
    EXPECT_NEAR(geometry.cover.width(), testCase.coverSide, tolerance);
    EXPECT_NEAR(geometry.record.left(), testCase.recordOffset, tolerance);
    EXPECT_NEAR(geometry.record.width(), testCase.coverSide, tolerance);
    EXPECT_NEAR(geometry.cover.center().y(), 119, tolerance);
    EXPECT_NEAR(geometry.record.center().y(), 119, tolerance);
}

INSTANTIATE_TEST_SUITE_P(DesktopRecordSleeve, SleeveGeometry,
    ::testing::Values(SleeveCase {"sideBySide286", 286, 185.9, 84.1}, SleeveCase {"wide900", 900, 190, 91.2},
        SleeveCase {"narrow200", 200, 130, 54}, SleeveCase {"veryNarrow40", 40, 26, -2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopRecordSleeve, SideBySideTheRecordEndsOneInsetBeforeTheEdge)
{
    const auto geometry = DesktopRecordSleeve::Geometry::forWidth(286);
    EXPECT_NEAR(geometry.cover.right(), 201.9, tolerance);
    EXPECT_NEAR(geometry.record.right(), 270, tolerance);
}

DesktopMusicTrack track(const QString &id)
{
    return {id, u"Title "_s + id, u"Artist"_s, u"Album"_s, id + u".ogg"_s, std::nullopt};
}

QList<DesktopMusicTrack> nineTracks()
{
    QList<DesktopMusicTrack> tracks;
    for (int index = 1; index <= 9; ++index)
        tracks.append(track(QString::number(index)));
    return tracks;
}

TEST(DesktopRecordSleeve, CounterGivesThePlaceAmongThePlayableTracks)
{
    EXPECT_EQ(DesktopRecordSleeve::counter(track(u"3"_s), nineTracks()), u"03 / 09"_s);
    EXPECT_EQ(DesktopRecordSleeve::counter(track(u"9"_s), nineTracks()), u"09 / 09"_s);
    // A loaded track that is not among the playable ones counts as the first.
    EXPECT_EQ(DesktopRecordSleeve::counter(track(u"gone"_s), nineTracks()), u"01 / 09"_s);
}

TEST(DesktopRecordEtching, DiscOfAWideCanvasIsCentredOnItsShorterSide)
{
    const DesktopRecordEtching::Disc disc = DesktopRecordEtching::disc(QSizeF(200, 100));
    EXPECT_EQ(disc.square, QRectF(50, 0, 100, 100));
    ASSERT_EQ(disc.grooves.size(), 8);
    EXPECT_EQ(disc.grooves.first(), disc.square);
    // Scales 1.0 … 0.3: the smallest groove is a circle of diameter 30 about the centre.
    for (qsizetype index = 0; index < disc.grooves.size(); ++index) {
        const QRectF groove = disc.grooves.at(index);
        EXPECT_NEAR(groove.width(), 100 * (1.0 - 0.1 * double(index)), tolerance) << index;
        EXPECT_NEAR(groove.height(), groove.width(), tolerance) << index;
        EXPECT_NEAR(groove.center().x(), 100, tolerance) << index;
        EXPECT_NEAR(groove.center().y(), 50, tolerance) << index;
    }
    EXPECT_NEAR(disc.grooves.last().width(), 30, tolerance);
    EXPECT_EQ(disc.spindleCentre, QPointF(100, 50));
}

TEST(DesktopRecordEtching, PaintsTheTintedDiscAndTheSpindleInTheAccent)
{
    const QColor accent = desktopMusicAccent(ColorScheme::light);
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        DesktopRecordEtching::paint(painter, QRectF(0, 0, 200, 100), accent);
    }
    // The spindle: the accent at full opacity.
    EXPECT_EQ(canvas.pixelColor(100, 50).rgb(), accent.rgb());
    // Outside the disc nothing is drawn.
    EXPECT_EQ(canvas.pixelColor(20, 50).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(180, 50).alpha(), 0);
    // Between two grooves: the disc's faint tint of the accent.
    const QColor between = canvas.pixelColor(100, 50 - 37);
    EXPECT_NEAR(between.alphaF(), 0.10, 0.01);
}

TEST(DesktopMusicArtwork, WithoutACoverThePlaceholderIsTintedWithTheNote)
{
    const QColor accent = desktopMusicAccent(ColorScheme::light);
    QImage canvas(45, 45, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        DesktopMusicArtwork::paint(painter, QRectF(0, 0, 45, 45), std::nullopt, accent, 1);
    }
    // The corner: the accent at 0.08 over white.
    const QColor corner = canvas.pixelColor(1, 1);
    EXPECT_NEAR(corner.redF(), 1 - 0.08 * (1 - accent.redF()), 0.01);
    EXPECT_NEAR(corner.blueF(), 1 - 0.08 * (1 - accent.blueF()), 0.01);
    // The note symbol is drawn in the accent somewhere in the middle.
    bool noteSeen = false;
    for (int y = 10; y < 35 && !noteSeen; ++y) {
        for (int x = 10; x < 35 && !noteSeen; ++x)
            noteSeen = canvas.pixelColor(x, y).rgb() == accent.rgb();
    }
    EXPECT_TRUE(noteSeen);
}

TEST(DesktopMusicArtwork, ACoverFillsTheFrameKeepingItsProportions)
{
    // A wide cover, left half red and right half blue: filling a square shows its middle.
    QImage cover(200, 100, QImage::Format_RGB32);
    cover.fill(Qt::red);
    QPainter(&cover).fillRect(100, 0, 100, 100, Qt::blue);
    QImage canvas(50, 50, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        DesktopMusicArtwork::paint(painter, QRectF(0, 0, 50, 50), cover, Qt::black, 1);
    }
    EXPECT_EQ(canvas.pixelColor(2, 25), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(47, 25), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(20, 1), QColor(Qt::red));
}

} // namespace
