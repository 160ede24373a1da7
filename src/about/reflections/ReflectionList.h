#pragma once

#include "about/reflections/ReflectionCard.h"
#include "about/reflections/ReflectionFocusRing.h"
#include "library/Entry.h"
#include "library/Language.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace nvl {

// The list of reflections, each card followed by a hairline, painted without a widget
// per card: the shelf may hold 2,000 reflections. Cards are measured in order, only as
// far down as the part in view reaches (the rows above the view are exact, the rows
// below it count at an estimated height until they come into view), and only the cards
// in view are laid out and painted. The page tells the list which of its part is in
// view whenever it scrolls or resizes.
//
// The keyboard walks the cards: Tab enters the list at the first card in view (Shift+Tab
// at the last), Tab and the arrow keys move from card to card, Tab leaves after the last,
// and Return, Enter or Space opens the card. Assistive technology sees each card as a
// button of its own, named by its title.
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

    // The card the keyboard is on; -1 before the keyboard reached one.
    int currentRow() const { return m_currentRow; }
    // The widget the focus ring is drawn in: an ancestor with room around the list, as the
    // ring stands beyond the card's sides (ReflectionFocusRing). Without one the ring lies
    // in the list's parent.
    void setRingHost(QWidget *host);
    // The ring while the list has focus, else null or hidden.
    QWidget *ring() const { return m_ring; }
    // Opens the card of `row`, as a click on it does.
    void activate(int row);
    // Opens the card's menu at its top left, as the menu key does.
    void requestMenu(int row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    void entryClicked(const nvl::Entry &entry);
    void entryMenuRequested(const nvl::Entry &entry, const QPoint &globalPosition);
    // The measures were dropped: the page reveals the part in view again.
    void widthChanged();
    // The keyboard moved to the card of `row`: the page brings it into view.
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // The card the keyboard is on, which a scroll area keeps in view when focus arrives.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // The height a card not yet measured counts for at `width`.
    int estimatedRow(int width) const;
    int measuredBottom() const { return m_tops.isEmpty() ? 0 : m_tops.last() + m_heights.last(); }
    void forgetMeasures();
    // The first card wholly in view from the top, or the last from the bottom; -1 when none is.
    int rowInView(bool fromTop) const;
    void setCurrentRow(int row);
    // Puts the ring around the current card while the list has focus, or hides it.
    void placeRing();

    QList<Entry> m_entries;
    Language m_language = Language::en;
    ReflectionCardColors m_colors;
    QColor m_divider;
    // The width the measures hold for, and the rows measured so far, top to bottom.
    int m_measuredWidth = -1;
    QList<int> m_tops;
    QList<int> m_heights;
    int m_pressedRow = -1;
    int m_currentRow = -1;
    QPointer<QWidget> m_ringHost;
    QPointer<ReflectionFocusRing> m_ring;
};

} // namespace nvl
