#include "home/landing/LandingPageFrame.h"
#include "support/TaskOutcome.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

constexpr int maximumColumnWidth = 500;

// A page in the frame whose column holds one block `blockHeight` high.
struct FramedPage
{
    explicit FramedPage(int blockHeight)
    {
        frame = LandingPageFrame::build(page, u"sample"_s, u"sample-column"_s, maximumColumnWidth);
        auto *layout = new QVBoxLayout(frame.column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *block = new QWidget(frame.column);
        block->setFixedHeight(blockHeight);
        layout->addWidget(block);
    }

    // The column's left edge and width in the viewport once the layout has followed `size`.
    std::pair<int, int> columnAt(QSize size)
    {
        page.resize(size);
        const int viewport = frame.scrollArea->viewport()->width();
        EXPECT_TRUE(testing::spinUntil([&] {
            return frame.scrollArea->widget()->width() == frame.scrollArea->viewport()->width()
                && frame.column->width() == std::min(frame.scrollArea->viewport()->width(), maximumColumnWidth);
        })) << "the column did not follow the width " << viewport;
        return {frame.column->mapTo(frame.scrollArea->viewport(), QPoint(0, 0)).x(), frame.column->width()};
    }

    QWidget page;
    LandingPageFrame frame;
};

TEST(LandingPageFrame, IsAFramelessScrollAreaWithoutAHorizontalBarOverThePageBackground)
{
    FramedPage framed(40);
    ASSERT_NE(framed.frame.scrollArea, nullptr);
    ASSERT_NE(framed.frame.column, nullptr);
    QScrollArea &area = *framed.frame.scrollArea;
    EXPECT_EQ(area.parentWidget(), &framed.page);
    EXPECT_EQ(area.objectName(), u"sample-scroll"_s);
    EXPECT_EQ(area.widget()->objectName(), u"sample-content"_s);
    EXPECT_EQ(framed.frame.column->objectName(), u"sample-column"_s);
    EXPECT_EQ(area.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area.widgetResizable());
    // The page paints the background; the viewport lets it show.
    EXPECT_TRUE(framed.page.autoFillBackground());
    EXPECT_FALSE(area.viewport()->autoFillBackground());
    EXPECT_EQ(framed.page.layout()->contentsMargins(), QMargins());
}

TEST(LandingPageFrame, CentresAColumnOfLimitedWidth)
{
    struct Case
    {
        QSize page;
        int blockHeight;
    };
    // Narrower and wider than the column, without and with a vertical bar.
    const Case cases[] = {{{300, 400}, 40}, {{500, 400}, 40}, {{900, 400}, 40}, {{1400, 300}, 2000}, {{420, 300}, 2000}};
    for (const Case &each : cases) {
        SCOPED_TRACE(::testing::Message() << each.page.width() << "x" << each.page.height());
        FramedPage framed(each.blockHeight);
        framed.page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.page));
        const auto [left, width] = framed.columnAt(each.page);
        const int viewport = framed.frame.scrollArea->viewport()->width();
        EXPECT_EQ(width, std::min(viewport, maximumColumnWidth));
        // Both sides share what the column leaves (an odd point goes to one of them).
        EXPECT_NEAR(left, (viewport - width) / 2.0, 1.0);
        EXPECT_EQ(framed.frame.scrollArea->verticalScrollBar()->maximum() > 0, each.blockHeight > each.page.height());
    }
}

} // namespace
} // namespace nvl
