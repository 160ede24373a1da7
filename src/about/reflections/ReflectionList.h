#pragma once

#include "about/reflections/ReflectionCard.h"
#include "library/Entry.h"
#include "library/Language.h"

#include <QList>
#include <QWidget>

namespace nvl {

// The list of reflections, each card followed by a hairline, painted without a widget
// per card: the shelf may hold 2,000 reflections. Cards are measured in order, only as
// far down as the part in view reaches (the rows above the view are exact, the rows
// below it count at an estimated height until they come into view), and only the cards
// in view are laid out and painted. The page tells the list which of its part is in
// view whenever it scrolls or resizes.
class ReflectionList final : public QWidget
{
    Q_OBJECT

public:
    explicit ReflectionList(QWidget *parent = nullptr);

    void setEntries(QList<Entry> entries, Language language);
    void setColors(const ReflectionCardColors &colors, const QColor &divider);
    const QList<Entry> &entries() const { return m_entries; }

    // Measures the cards down to `bottom` (in the list's own coordinates) and tells the
    // layout when the list's height changed.
    void reveal(int bottom);

    // The card's row, divider included, in the list's coordinates (rows not yet measured
    // stand at their estimated place); -1 for a point on no card.
    QRect rowRect(int row) const;
    int rowAt(int y) const;
    // "reflection-entry-" and the key's id: the name a card answers to.
    static QString identifier(const Entry &entry);
    int rowOf(const QString &identifier) const;
    int measuredCount() const { return int(m_heights.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    void entryClicked(const nvl::Entry &entry);
    void entryMenuRequested(const nvl::Entry &entry, const QPoint &globalPosition);
    // The measures were dropped: the page reveals the part in view again.
    void widthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The height a card not yet measured counts for at `width`.
    int estimatedRow(int width) const;
    int measuredBottom() const { return m_tops.isEmpty() ? 0 : m_tops.last() + m_heights.last(); }
    void forgetMeasures();

    QList<Entry> m_entries;
    Language m_language = Language::en;
    ReflectionCardColors m_colors;
    QColor m_divider;
    // The width the measures hold for, and the rows measured so far, top to bottom.
    int m_measuredWidth = -1;
    QList<int> m_tops;
    QList<int> m_heights;
    int m_pressedRow = -1;
};

} // namespace nvl
