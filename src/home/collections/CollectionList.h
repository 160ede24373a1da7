#pragma once

#include <QList>
#include <QWidget>

namespace nvl {

// The container of a collection page's list: its items one above the other with a fixed
// spacing, or cards in a grid of adaptive columns (each at least 260 wide, 18 apart in
// both directions, the cards of a row as tall as the row's tallest). It places its
// items itself and reports the height it needs for a width.
class CollectionList final : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement { stack, grid };

    static constexpr qreal leastColumnWidth = 260;
    static constexpr qreal gridSpacing = 18;

    CollectionList(Arrangement arrangement, qreal spacing, QWidget *parent = nullptr);

    // Takes the item as a child, after the ones already added.
    void addItem(QWidget *item);
    const QList<QWidget *> &items() const { return m_items; }
    Arrangement arrangement() const { return m_arrangement; }

    // How many grid columns a width holds.
    static int columns(qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the items for `width` (only measures when `apply` is false); the height used.
    int place(int width, bool apply) const;

    Arrangement m_arrangement;
    qreal m_spacing;
    QList<QWidget *> m_items;
    // The last width measured and its height; adding an item forgets it.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace nvl
