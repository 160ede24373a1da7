#include "home/DesktopProfilePortrait.h"
#include "platform/Bundle.h"
#include "support/ChildProcess.h"
#include "support/TaskOutcome.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// A picture whose every pixel tells where it lies: red is x / 4, green is y / 4.
QImage positionPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x / 4 % 256, y / 4 % 256, 0));
    }
    return picture;
}

TEST(DesktopProfilePortrait, CutsTheFrameFromAWholePicture)
{
    const std::optional<QImage> cut = DesktopProfilePortrait::cut(positionPicture({900, 760}));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), QSize(640, 700));
    // The frame starts at x 220, y 25 of the picture, unscaled.
    EXPECT_EQ(cut->pixel(0, 0), qRgb(220 / 4, 25 / 4, 0));
    EXPECT_EQ(cut->pixel(639, 699), qRgb(859 / 4, 724 / 4, 0));
}

TEST(DesktopProfilePortrait, APartialOverlapIsStretchedToTheFrame)
{
    // The picture covers x 220…539 and y 25…374 of the frame: half of each side.
    QImage picture(540, 375, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(QRect(220, 25, 320, 350), Qt::blue);
    const std::optional<QImage> cut = DesktopProfilePortrait::cut(picture);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), QSize(640, 700));
    for (const QPoint corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 699), QPoint(639, 699)})
        EXPECT_EQ(cut->pixelColor(corner), QColor(Qt::blue)) << corner.x() << "," << corner.y();
}

TEST(DesktopProfilePortrait, NoOverlapGivesNoPortrait)
{
    EXPECT_FALSE(DesktopProfilePortrait::cut(positionPicture({220, 800})).has_value());
    EXPECT_FALSE(DesktopProfilePortrait::cut(positionPicture({900, 25})).has_value());
    EXPECT_FALSE(DesktopProfilePortrait::cut(QImage()).has_value());
}

TEST(DesktopProfilePortrait, UnreadableFilesGiveNoPortrait)
{
    const QTemporaryDir dir;
    const QString text = dir.filePath(u"orlen-portrait.png"_s);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_FALSE(DesktopProfilePortrait::read(text).has_value());
    EXPECT_FALSE(DesktopProfilePortrait::read(dir.filePath(u"missing.png"_s)).has_value());
    EXPECT_FALSE(DesktopProfilePortrait::read(dir.path()).has_value());
}

TEST(DesktopProfilePortrait, TheShippedPortraitIsReadOnceAndShared)
{
    const std::optional<QImage> &first = DesktopProfilePortrait::halfLength();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(640, 700));
    const std::optional<QImage> &second = DesktopProfilePortrait::halfLength();
    EXPECT_EQ(&first, &second);
    // The same pixels, not a copy read again.
    EXPECT_EQ(first->cacheKey(), second->cacheKey());
    const QPixmap shown = DesktopProfilePortrait::image(Qt::black);
    EXPECT_EQ(shown.size(), QSize(640, 700));
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32), first->convertToFormat(QImage::Format_RGB32));
}

// In a process of its own, where nothing has asked for the portrait yet: prefetches it,
// then compares what halfLength() gives with the bundled file read here.
int prefetchedPortrait(const QStringList &)
{
    DesktopProfilePortrait::prefetch();
    const std::optional<QImage> &kept = DesktopProfilePortrait::halfLength();
    const std::optional<QImage> direct
        = DesktopProfilePortrait::read(Bundle::resourceDirectory() + u"/Profile/orlen-portrait.png"_s);
    if (!kept || !direct)
        return 3;
    if (kept->convertToFormat(QImage::Format_RGB32) != direct->convertToFormat(QImage::Format_RGB32))
        return 4;
    // Asked again once kept, it reads nothing more and the kept picture stays.
    const qint64 key = kept->cacheKey();
    DesktopProfilePortrait::prefetch();
    return DesktopProfilePortrait::halfLength()->cacheKey() == key ? 0 : 5;
}

[[maybe_unused]] const bool prefetchChildRegistered
    = testing::registerChild(u"prefetched-portrait"_s, prefetchedPortrait);

TEST(DesktopProfilePortrait, APrefetchedPortraitIsTheBundledOne)
{
    QProcess child;
    testing::startChild(child, u"prefetched-portrait"_s);
    ASSERT_TRUE(child.waitForFinished(int(testing::taskWaitLimit.count())));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(DesktopProfilePortrait, WithoutAPortraitTheSymbolIsShown)
{
    const QPixmap symbol = DesktopProfilePortrait::imageOf(std::nullopt, Qt::red);
    ASSERT_FALSE(symbol.isNull());
    const QImage drawn = symbol.toImage();
    bool painted = false;
    for (int y = 0; y < drawn.height() && !painted; y += 4) {
        for (int x = 0; x < drawn.width() && !painted; x += 4)
            painted = drawn.pixelColor(x, y) == QColor(Qt::red);
    }
    EXPECT_TRUE(painted);
}

} // namespace
} // namespace nvl
