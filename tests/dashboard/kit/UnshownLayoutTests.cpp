#include "dashboard/kit/DashboardUnshownLayout.h"
#include "support/GuiLayoutWork.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// A part as the pages make them: a panel inside a panel, a word-wrapped text in each.
QWidget *nestedPart(QWidget *parent)
{
    auto *part = new QWidget(parent);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *panel = new QWidget(part);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(12, 12, 12, 12);
    for (QWidget *box : {part, panel}) {
        auto *text = new QLabel(u"A line long enough to wrap at the width the part is given, "
                                u"and then some more words so that it takes several lines."_s,
            box);
        text->setWordWrap(true);
        box->layout()->addWidget(text);
    }
    layout->addWidget(panel);
    return part;
}

// A part laid out while never shown, at the width it gets, shows without laying out
// anything inside it: every text inside has its lines and its height already.
TEST(UnshownLayout, APartLaidOutUnshownShowsWithoutLayingOutInside)
{
    QWidget shelf;
    QWidget *part = nestedPart(&shelf);
    const int width = 300;
    layOutUnshown(*part, {width, part->heightForWidth(width)});
    for (QLabel *text : part->findChildren<QLabel *>()) {
        EXPECT_GT(text->width(), 0);
        EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
        EXPECT_FALSE(text->testAttribute(Qt::WA_PendingResizeEvent));
    }

    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(width, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize laidOut = part->size();
    testing::LayoutWork work;
    part->setParent(&window);
    column->addWidget(part);
    column->addStretch(1);
    part->show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(part->size(), laidOut);
    const QStringList inside = work.within([part](const QWidget &widget) { return part->isAncestorOf(&widget); });
    EXPECT_TRUE(inside.isEmpty()) << inside.join(u"; "_s).toStdString();
}

} // namespace
} // namespace nvl
