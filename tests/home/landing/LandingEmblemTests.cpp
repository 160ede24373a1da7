#include "home/landing/LandingEmblem.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiScreenshots.h"
#include "support/QtPrinting.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {
namespace {

const QSizeF mastheadSize(132, 92);

QImage render(const QString &kind, const QSizeF &size, double phase)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LandingEmblem::paintMarks(painter, LandingEmblem::marks(kind, size, phase), QColor(0x2456AE));
    return image;
}

QList<QPointF> pointsOf(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

TEST(LandingEmblemPicture, MeasuresTheDialOfAMastheadEmblem)
{
    EXPECT_DOUBLE_EQ(LandingEmblem::dialRadius(mastheadSize), 33.12);
    const auto marks = LandingEmblem::marks(u"research"_s, mastheadSize, 0);
    ASSERT_EQ(marks.size(), 5) << "outer ring, inner ring, cross-hair, orbit, centre dot";

    const QRectF outer = marks[0].path.boundingRect();
    EXPECT_NEAR(outer.left(), 66 - 33.12, 1e-9);
    EXPECT_NEAR(outer.width(), 2 * 33.12, 1e-9);
    EXPECT_NEAR(outer.top(), 46 - 33.12, 1e-9);
    EXPECT_TRUE(QRectF(QPointF(0, 0), mastheadSize).contains(outer.adjusted(-0.45, -0.45, 0.45, 0.45)))
        << "the outer ring touches no edge";
    EXPECT_NEAR(marks[1].path.boundingRect().width(), 2 * 0.74 * 33.12, 1e-9);

    const EmblemMark &crossHair = marks[2];
    EXPECT_TRUE(crossHair.dashed);
    EXPECT_DOUBLE_EQ(crossHair.lineWidth, 0.7);
    EXPECT_EQ(
        pointsOf(crossHair.path), (QList<QPointF> {QPointF(9, 46), QPointF(123, 46), QPointF(66, 4), QPointF(66, 88)}));

    EXPECT_TRUE(marks[4].isFill());
    EXPECT_EQ(marks[4].path.boundingRect(), QRectF(64, 44, 4, 4)) << "centre dot of diameter 4";
}

TEST(LandingEmblemPicture, DrawsTheDotFieldWithoutDial)
{
    const auto marks = LandingEmblem::marks(u"ai"_s, mastheadSize, 1.5);
    EXPECT_EQ(marks.size(), 14 * 24);
    for (const EmblemMark &mark : marks) {
        EXPECT_TRUE(mark.isFill());
        EXPECT_FALSE(mark.dashed);
        EXPECT_LE(mark.path.boundingRect().width(), 2.16 + 1e-9) << "dots only, no ring and no centre dot";
    }
    // The first column is the faintest, the last the strongest.
    EXPECT_NEAR(marks.first().opacity, 0.2, 1e-9);
    EXPECT_NEAR(marks[23].opacity, 23 / 35.0 + 0.2, 1e-9);
}

TEST(LandingEmblemPicture, DrawsOnlyTheRingsForMeditation)
{
    const auto marks = LandingEmblem::marks(u"meditation"_s, mastheadSize, 0);
    ASSERT_EQ(marks.size(), 8);
    for (const EmblemMark &mark : marks) {
        EXPECT_DOUBLE_EQ(mark.lineWidth, 0.8);
        EXPECT_FALSE(mark.dashed);
    }
    // The innermost ring at phase 0 starts 1.3 × 13 to the right of the centre.
    EXPECT_EQ(marks[0].path.elementAt(0), QPointF(66 + 1.3 * 13, 46));
}

TEST(LandingEmblemPicture, MovesWithTheClockUnlessMotionIsReduced)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const QDateTime later = first.addMSecs(2500);
    EXPECT_NEAR(LandingEmblem::phaseAt(later, false) - LandingEmblem::phaseAt(first, false), 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(LandingEmblem::phaseAt(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC), false), 1.2);

    for (const QString &kind : {u"ai"_s, u"meditation"_s, u"explore"_s, u"updates"_s, u"research"_s}) {
        EXPECT_EQ(render(kind, mastheadSize, LandingEmblem::phaseAt(first, true)),
            render(kind, mastheadSize, LandingEmblem::phaseAt(later, true)))
            << kind.toStdString();
        EXPECT_NE(render(kind, mastheadSize, LandingEmblem::phaseAt(first, false)),
            render(kind, mastheadSize, LandingEmblem::phaseAt(later, false)))
            << kind.toStdString();
    }
}

// Counts the paints an emblem receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// An emblem at the top of a scroll view much taller than its window, in an active window.
class LandingEmblemAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(false);
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        scrollArea = scroll;
        layout->addWidget(scroll);
        content = new QWidget;
        content->setFixedSize(380, 2000);
        emblem = new LandingEmblem(u"explore"_s, QColor(0x2456AE), clock, content);
        emblem->setGeometry(20, 20, 132, 92);
        scroll->setWidget(content);
        emblem->installEventFilter(&paints);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(emblem->animates());
    }
    void TearDown() override { ReduceMotion::setOverride(std::nullopt); }

    // Lets pending paints arrive, then moves the clock by a second.
    int paintsWhileTimePasses()
    {
        QCoreApplication::processEvents();
        const int before = paints.paints;
        clock.advance(1s);
        QCoreApplication::processEvents();
        return paints.paints - before;
    }

    ManualClock clock;
    QWidget window;
    QScrollArea *scrollArea = nullptr;
    QWidget *content = nullptr;
    LandingEmblem *emblem = nullptr;
    PaintCounter paints;
};

TEST_F(LandingEmblemAnimation, RedrawsAtMostTwelveTimesASecond)
{
    const QDateTime start = emblem->frameTime();
    clock.advance(LandingEmblem::frameInterval);
    EXPECT_EQ(emblem->frameTime(), start.addMSecs(LandingEmblem::frameInterval.count()));
    EXPECT_GT(paintsWhileTimePasses(), 0);
    EXPECT_GE(LandingEmblem::frameInterval.count() * 12, 1000);
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(LandingEmblemAnimation, StopsWhileDisabledAndResumesAtThePresent)
{
    window.setEnabled(false);
    EXPECT_FALSE(emblem->animates());
    const QDateTime shown = emblem->frameTime();
    EXPECT_EQ(paintsWhileTimePasses(), 0);
    EXPECT_EQ(emblem->frameTime(), shown);
    EXPECT_EQ(clock.pendingTimers(), 0);

    window.setEnabled(true);
    EXPECT_TRUE(emblem->animates());
    EXPECT_EQ(emblem->frameTime(), clock.now()) << "jumps to the present";
}

TEST_F(LandingEmblemAnimation, StopsWhenScrolledOutOfViewAndKeepsGoingWhenPartlyVisible)
{
    scrollArea->verticalScrollBar()->setValue(100);
    EXPECT_TRUE(emblem->isInViewport()) << "12 of 92 rows still show";
    EXPECT_TRUE(emblem->animates());

    scrollArea->verticalScrollBar()->setValue(400);
    EXPECT_FALSE(emblem->isInViewport());
    EXPECT_EQ(paintsWhileTimePasses(), 0);

    scrollArea->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(emblem->animates());
}

TEST_F(LandingEmblemAnimation, FollowsLayoutMovesInsideTheScrollContent)
{
    emblem->move(20, 1500);
    EXPECT_FALSE(emblem->isInViewport());
    emblem->move(20, 100);
    EXPECT_TRUE(emblem->isInViewport());
}

TEST_F(LandingEmblemAnimation, PausesInAnInactiveWindow)
{
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(emblem->animates());
    EXPECT_EQ(paintsWhileTimePasses(), 0);

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(emblem->animates());
    EXPECT_EQ(emblem->frameTime(), clock.now());
}

TEST_F(LandingEmblemAnimation, PausesUnderReduceMotion)
{
    ReduceMotion::setOverride(true);
    emblem->refreshAnimation();
    EXPECT_FALSE(emblem->animates());
    EXPECT_EQ(clock.pendingTimers(), 0);
    const QImage before = emblem->grab().toImage();
    clock.advance(5s);
    EXPECT_EQ(emblem->grab().toImage(), before);
}

TEST(LandingEmblemVisibility, CountsAsVisibleOutsideAnyScrollView)
{
    ManualClock clock;
    LandingEmblem emblem(u"updates"_s, QColor(0x2456AE), clock);
    EXPECT_FALSE(emblem.isInViewport()) << "not before it is shown";
    emblem.resize(132, 92);
    emblem.show();
    EXPECT_TRUE(emblem.isInViewport());
    emblem.hide();
    EXPECT_FALSE(emblem.isInViewport());
}

TEST(LandingEmblemScreens, DrawsTheFivePictures)
{
    QImage sheet(5 * 140, 100, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 4;
    for (const QString &kind : {u"research"_s, u"updates"_s, u"ai"_s, u"explore"_s, u"meditation"_s}) {
        painter.save();
        painter.translate(x, 4);
        LandingEmblem::paintMarks(painter, LandingEmblem::marks(kind, mastheadSize, 0.7), QColor(0x2456AE));
        painter.restore();
        x += 140;
    }
    painter.end();
    testing::saveScreenshot(sheet, u"landing-emblems"_s);

    // Every picture leaves marks in its own cell of the sheet.
    const QColor white(Qt::white);
    for (int cell = 0; cell < 5; ++cell) {
        bool inked = false;
        for (int y = 0; y < sheet.height() && !inked; ++y) {
            for (int cx = cell * 140; cx < (cell + 1) * 140 && !inked; ++cx)
                inked = sheet.pixelColor(cx, y) != white;
        }
        EXPECT_TRUE(inked) << "cell " << cell;
    }
}

} // namespace
} // namespace nvl
