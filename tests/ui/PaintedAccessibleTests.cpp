/*
 * Checks accessibility elements for items that a widget paints itself, without a child widget per
 * item. A small list widget supplies row rectangles, one accessible class stands for the list and
 * makes row elements on request, and the other answers for a row by asking the widget through its
 * index. The tests cover when elements are made and kept, where they sit while the list is
 * scrolled, and what they answer once the widget has been destroyed.
 */
#include "platform/ui/PaintedAccessible.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// A column of painted rows, 40 high each, with no widget per row.
class PaintedRows final : public QWidget
{
public:
    explicit PaintedRows(int count)
        : m_count(count)
    {
        setFixedSize(200, 40 * count);
    }
    int count() const { return m_count; }
    // In the widget's own coordinates, whatever the scroll position: row 2 is at y 80, 40 high.
    QRect rowRect(int row) const { return QRect(0, 40 * row, width(), 40); }

private:
    int m_count;
};

class PaintedRow final : public PaintedItemAccessible
{
public:
    PaintedRow(PaintedRows *rows, int row)
        : PaintedItemAccessible(rows)
        , m_row(row)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The isValid() check makes the name empty once the widget is gone, though the row number
        // is still held here.
        return t == QAccessible::Name && isValid() ? u"row "_s + QString::number(m_row) : QString();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

protected:
    // Uses the host widget without a check, so it may run only while that widget is alive.
    QRect localRect() const override { return static_cast<PaintedRows *>(host())->rowRect(m_row); }

private:
    int m_row;
};

class PaintedRowsAccessible final : public PaintedAccessible
{
public:
    explicit PaintedRowsAccessible(PaintedRows *rows)
        : PaintedAccessible(rows, QAccessible::List)
    {
    }
    int childCount() const override { return static_cast<PaintedRows *>(widget())->count(); }
    // Counts the calls of makeChild, which is const, hence mutable. The tests read it to tell a
    // kept element from a new one.
    mutable int made = 0;

protected:
    QAccessibleInterface *makeChild(int index) const override
    {
        ++made;
        return new PaintedRow(static_cast<PaintedRows *>(widget()), index);
    }
};

// The rows in a 200 × 100 viewport, scrolled to `offset`.
struct Shown
{
    QScrollArea area;
    // setWidget hands the rows to the scroll area, which deletes them.
    PaintedRows *rows = new PaintedRows(10);

    explicit Shown(int offset)
    {
        area.setFrameShape(QFrame::NoFrame);
        // A visible scroll bar would take room from the viewport; without bars it stays 200 × 100.
        // The vertical bar still scrolls when set from code.
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidget(rows);
        area.resize(200, 100);
        area.show();
        // The scroll bar clamps its value to its range, so the area is shown and laid out before
        // the offset is set. With 400 of content in 100 of viewport the range ends at 300.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.verticalScrollBar()->setValue(offset);
    }
};

TEST(PaintedAccessibleTest, ChildrenAreMadeOnceWhenFirstAskedForAndKnowTheirIndex)
{
    Shown shown(0);
    PaintedRowsAccessible list(shown.rows);
    EXPECT_EQ(list.made, 0);
    QAccessibleInterface *third = list.child(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(list.child(2), third) << "the same element every time";
    EXPECT_EQ(list.made, 1);
    EXPECT_EQ(third->text(QAccessible::Name), u"row 2"_s);
    EXPECT_EQ(list.indexOfChild(third), 2);
    EXPECT_EQ(list.indexOfChild(&list), -1);
    // Ten rows have the indexes 0 to 9, so 10 is the first past the end. The count checked after
    // the loop shows that makeChild is not even called for these.
    for (int outside : {-1, 10, 11})
        EXPECT_EQ(list.child(outside), nullptr) << outside;
    EXPECT_EQ(list.made, 1);
}

TEST(PaintedAccessibleTest, AnElementSitsWhereItsRowIsDrawnAndIsOffscreenOutsideTheViewport)
{
    Shown shown(60); // 60 to 160: rows 1 (its lower half) to 3
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(shown.rows);
    PaintedRowsAccessible own(shown.rows);
    // Taken after scrolling, so it includes the offset: the widget's top left is 60 above the
    // viewport's.
    const QPoint origin = shown.rows->mapToGlobal(QPoint(0, 0));
    const struct
    {
        int row;
        bool offscreen;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {9, true}};
    for (const auto &c : cases) {
        QAccessibleInterface *row = own.child(c.row);
        EXPECT_EQ(row->rect(), QRect(origin + QPoint(0, 40 * c.row), QSize(200, 40))) << c.row;
        EXPECT_EQ(bool(row->state().offscreen), c.offscreen) << c.row;
        // The parent is the element Qt gives out for the widget, not the separate list object that
        // made the row.
        EXPECT_EQ(row->parent(), list) << "the widget's own element";
        EXPECT_NE(row->window(), nullptr);
    }
}

TEST(PaintedAccessibleTest, AnElementWhoseWidgetIsGoneIsInvalidAndEmpty)
{
    auto rows = std::make_unique<PaintedRows>(3);
    PaintedRow row(rows.get(), 1);
    EXPECT_TRUE(row.isValid());
    // Destroys the widget while the row element lives on, as when an assistive client still holds
    // it.
    rows.reset();
    EXPECT_FALSE(row.isValid());
    EXPECT_EQ(row.rect(), QRect());
    EXPECT_EQ(row.text(QAccessible::Name), QString());
    EXPECT_EQ(row.parent(), nullptr);
    EXPECT_EQ(row.window(), nullptr);
    EXPECT_FALSE(row.state().offscreen);
}

} // namespace
} // namespace nvl
