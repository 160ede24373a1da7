/*
 * Paints a long column of cards in one widget and answers the mouse, the keyboard and assistive
 * technology for them. Its geometry has two parts: m_tops and m_heights hold exact rows from the
 * first card down, and the rows after them stand at estimatedRow's height; rowRect, rowAt and
 * heightForWidth join the two. The measures hold for m_measuredWidth alone, so a new width or new
 * entries drop them until reveal runs again. Keyboard moves go through setCurrentRow, which
 * measures as far as the card, moves the ring and signals the page.
 */
#include "about/reflections/ReflectionList.h"

#include "platform/ui/PaintedAccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Each card is followed by a divider of one point.
constexpr int dividerHeight = 1;

// A card as assistive technology sees it: a button named by the title and described by
// the category and the summary, which opens the reflection when pressed.
class ReflectionCardAccessible final : public PaintedItemAccessible, public QAccessibleActionInterface
{
public:
    ReflectionCardAccessible(ReflectionList *list, int row)
        : PaintedItemAccessible(list)
        , m_row(row)
    {
    }

    // A card past the end of a shorter list of a later theme is gone.
    bool isValid() const override { return PaintedItemAccessible::isValid() && m_row < list()->entries().size(); }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const Entry &entry = list()->entries().at(m_row);
        if (kind == QAccessible::Name)
            return entry.title;
        if (kind == QAccessible::Description)
            return ReflectionCardLayout::accessibleDescription(entry);
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = PaintedItemAccessible::state();
        state.focusable = true;
        // The list widget holds the real focus, so a card counts as focused only when it is also
        // the current row.
        state.focused = isValid() && list()->hasFocus() && list()->currentRow() == m_row;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // With two base classes the action interface lies at its own address in the object, so the
        // cast must come before the pointer turns into void.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction())
            list()->activate(m_row);
        else if (name == showMenuAction())
            list()->requestMenu(m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    QRect localRect() const override { return list()->rowRect(m_row); }

private:
    ReflectionList *list() const { return static_cast<ReflectionList *>(host()); }

    int m_row;
};

// The list as a list of its cards, whichever of them are measured or in view.
class ReflectionListAccessible final : public PaintedAccessible
{
public:
    explicit ReflectionListAccessible(ReflectionList *list)
        : PaintedAccessible(list, QAccessible::List)
    {
    }
    int childCount() const override { return int(list()->entries().size()); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        // rowAt looks at y alone; without the rectangle test a point beside the list would hit the
        // card at that height.
        const int row = widget()->rect().contains(local) ? list()->rowAt(local.y()) : -1;
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int row = list()->currentRow();
        return list()->hasFocus() && row >= 0 && row < childCount() ? child(row) : nullptr;
    }

protected:
    QAccessibleInterface *makeChild(int index) const override
    {
        return new ReflectionCardAccessible(const_cast<ReflectionList *>(list()), index);
    }

private:
    ReflectionList *list() const { return static_cast<ReflectionList *>(widget()); }
};

// Qt offers this factory objects of other classes too; null leaves those to other factories. The
// name compared is the meta object's, which includes the namespace.
QAccessibleInterface *listAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(ReflectionList::staticMetaObject.className()) && object->isWidgetType())
        return new ReflectionListAccessible(static_cast<ReflectionList *>(object));
    return nullptr;
}

} // namespace

ReflectionList::ReflectionList(QWidget *parent)
    : QWidget(parent)
{
    // A static local runs its initializer once, so the factory is installed with the first list
    // and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(listAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(u"reflection-entries"_s);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab only: a click opens its card at once.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReflectionList::setEntries(QList<Entry> entries, Language language)
{
    m_entries = std::move(entries);
    m_language = language;
    // Row numbers refer to the old entries. Dropping them means that a button released after the
    // change opens nothing, and that placeRing hides the ring.
    m_pressedRow = -1;
    m_currentRow = -1;
    placeRing();
    forgetMeasures();
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

void ReflectionList::setColors(const ReflectionCardColors &colors, const QColor &divider)
{
    m_colors = colors;
    m_divider = divider;
    update();
    if (m_ring)
        m_ring->setAccent(colors.accent);
}

void ReflectionList::setRingHost(QWidget *host)
{
    m_ringHost = host;
    // The old ring is a child of the former host. Deleting it clears the QPointer, so placeRing
    // makes a new ring in the new host when one is due.
    delete m_ring;
    // Its place follows every widget between the list and the host.
    for (QWidget *ancestor = parentWidget(); ancestor && ancestor != host; ancestor = ancestor->parentWidget())
        ancestor->installEventFilter(this);
    placeRing();
}

void ReflectionList::forgetMeasures()
{
    m_tops.clear();
    m_heights.clear();
    // The width is recorded along with the empty lists, so reveal can start adding rows for it
    // without dropping them again.
    m_measuredWidth = width();
}

int ReflectionList::estimatedRow(int width) const
{
    // A card of one title line and two summary lines.
    const qreal category = QFontMetricsF(ReflectionCardLayout::categoryFont()).height();
    const qreal title = QFontMetricsF(ReflectionCardLayout::titleFont(m_language, false)).height();
    const qreal summary = QFontMetricsF(ReflectionCardLayout::summaryFont()).height();
    // Narrow lists count three summary lines. With line heights of 15, 25 and 20 for category,
    // title and summary, a width of 600 gives 48 + 15 + 10 + 25 + 10 + 40 + 4 + 1 = 153, and a
    // width of 400 gives 177.
    const int lines = width < 500 ? 3 : 2;
    return int(2 * ReflectionCardLayout::rowVerticalPadding + category + 10 + title + 10 + lines * summary
               + (lines - 1) * ReflectionCardLayout::summaryLineSpacing)
        + dividerHeight;
}

void ReflectionList::reveal(int bottom)
{
    if (width() <= 0 || m_entries.isEmpty())
        return;
    if (m_measuredWidth != width())
        forgetMeasures();
    const qsizetype before = m_heights.size();
    // Each card starts where the last one ended, so the measured rows are an unbroken run from row
    // 0 with rising tops, which rowAt's search relies on. With rows 150 high, a bottom of 400
    // measures three rows and stops at 450.
    while (m_heights.size() < m_entries.size() && measuredBottom() < bottom) {
        const int top = measuredBottom();
        const Entry &entry = m_entries[m_heights.size()];
        m_tops.append(top);
        m_heights.append(ReflectionCardLayout(entry, false, m_language, width()).height() + dividerHeight);
    }
    // Exact heights have replaced estimates, so the total may differ. A call whose bottom is
    // already covered adds nothing and leaves the layout alone.
    if (m_heights.size() != before)
        updateGeometry();
}

int ReflectionList::heightForWidth(int width) const
{
    // The measures count only for the width they were taken at; for another width the whole list
    // is estimated. With 2,000 entries, three measured down to 450 and an estimate of 153, the
    // height is 450 + 1,997 * 153 = 305,991.
    const qsizetype unmeasured = m_entries.size() - (width == m_measuredWidth ? m_heights.size() : 0);
    const int measured = width == m_measuredWidth ? measuredBottom() : 0;
    return measured + int(unmeasured) * estimatedRow(width);
}

QSize ReflectionList::sizeHint() const
{
    // Before the list has a width, 600 stands in so that the hint can still carry a height.
    const int width = this->width() > 0 ? this->width() : 600;
    return {width, heightForWidth(width)};
}

QRect ReflectionList::rowRect(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return {};
    if (row < m_heights.size() && m_measuredWidth == width())
        return {0, m_tops[row], width(), m_heights[row]};
    // Unmeasured rows are stacked below the measured ones: with three rows ending at 450 and an
    // estimate of 153, row 5 starts at 450 + 2 * 153 = 756.
    const qsizetype measured = m_measuredWidth == width() ? m_heights.size() : 0;
    const int base = m_measuredWidth == width() ? measuredBottom() : 0;
    const int estimate = estimatedRow(width());
    return {0, base + int(row - measured) * estimate, width(), estimate};
}

int ReflectionList::rowAt(int y) const
{
    if (y < 0 || m_entries.isEmpty())
        return -1;
    if (m_measuredWidth == width() && y < measuredBottom()) {
        // Finds the first top beyond y; the row before it holds the point. With tops 0, 150 and
        // 300, y 149 gives row 0 and y 150 gives row 1.
        const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
        return int(after - m_tops.cbegin()) - 1;
    }
    const int base = m_measuredWidth == width() ? measuredBottom() : 0;
    const qsizetype measured = m_measuredWidth == width() ? m_heights.size() : 0;
    // The inverse of rowRect's estimate: y 760 gives 3 + (760 - 450) / 153 = row 5. The two must
    // use the same base and estimate, or clicks would land on other cards than the ones drawn.
    const qsizetype row = measured + (y - base) / std::max(1, estimatedRow(width()));
    return row < m_entries.size() ? int(row) : -1;
}

QString ReflectionList::identifier(const Entry &entry)
{
    return u"reflection-entry-"_s + entry.key.id();
}

int ReflectionList::rowOf(const QString &identifier) const
{
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (ReflectionList::identifier(m_entries[row]) == identifier)
            return int(row);
    }
    return -1;
}

void ReflectionList::paintEvent(QPaintEvent *event)
{
    if (m_entries.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect exposed = event->rect();
    for (int row = std::max(0, rowAt(exposed.top())); row >= 0 && row < m_entries.size(); ++row) {
        const QRect bounds = rowRect(row);
        // Rows run downwards, so once one starts below the exposed area no later one can show.
        if (bounds.top() > exposed.bottom())
            break;
        // A row still at its estimated place is drawn there; the next scroll measures it.
        ReflectionCardLayout(m_entries[row], false, m_language, width()).paint(painter, bounds.topLeft(), m_colors);
        // QRect's bottom is its last line inside, so a row from 0 to 149 gets its divider at 149,
        // within the row's own height.
        painter.fillRect(QRect(0, bounds.bottom() - dividerHeight + 1, width(), dividerHeight), m_divider);
    }
}

void ReflectionList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Measuring changes the list's height, which can come back here as a resize. Only a new width
    // drops the measures; otherwise the rows just measured would be lost.
    if (m_measuredWidth != width()) {
        forgetMeasures();
        updateGeometry();
        Q_EMIT widthChanged();
    }
    placeRing();
}

void ReflectionList::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The ring is a child of the host and not of the list, so it does not move along by itself.
    placeRing();
}

bool ReflectionList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeRing();
    return QWidget::eventFilter(watched, event);
}

void ReflectionList::mousePressEvent(QMouseEvent *event)
{
    // Another button stores -1, which also cancels a left press still under way.
    m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    event->accept();
}

void ReflectionList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A click counts only when pressed and released on the same card, so dragging off a card opens
    // nothing.
    if (row >= 0 && row == pressed) {
        // The signal carries a copy, as a slot may call setEntries and so destroy the entry in the
        // list.
        const Entry entry = m_entries[row];
        Q_EMIT entryClicked(entry);
    }
    event->accept();
}

void ReflectionList::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key concerns the current card, wherever the pointer is. With no current card
    // requestMenu does nothing, but the event is still consumed.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        requestMenu(m_currentRow);
        event->accept();
        return;
    }
    const int row = rowAt(event->pos().y());
    if (row >= 0) {
        const Entry entry = m_entries[row];
        Q_EMIT entryMenuRequested(entry, event->globalPos());
    }
    event->accept();
}

// --- Keyboard ----------------------------------------------------------------------------

void ReflectionList::activate(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    const Entry entry = m_entries[row];
    Q_EMIT entryClicked(entry);
}

void ReflectionList::requestMenu(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    const Entry entry = m_entries[row];
    Q_EMIT entryMenuRequested(entry, mapToGlobal(rowRect(row).topLeft()));
}

int ReflectionList::rowInView(bool fromTop) const
{
    // The visible region is clipped by the ancestors, so inside a scroll area it is the part
    // scrolled into view.
    const QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty())
        return -1;
    const int edge = rowAt(fromTop ? shown.top() : shown.bottom());
    if (edge < 0)
        return -1;
    // A card cut by the edge gives way to its neighbour when that one shows whole.
    const int inner = edge + (fromTop ? 1 : -1);
    // With rows 150 high and 100 to 499 in view, the top edge cuts row 0 and gives row 1, and the
    // bottom edge cuts row 3 and gives row 2. When the neighbour is not whole either, the cut card
    // is kept, so a card taller than the view can still be reached.
    if (!shown.contains(rowRect(edge)) && inner >= 0 && inner < m_entries.size() && shown.contains(rowRect(inner)))
        return inner;
    return edge;
}

// The loop asks reveal for one point past the measured part until the row has exact measures. Its
// width test is needed because reveal returns without measuring at width 0, which would keep the
// loop going forever.
void ReflectionList::setCurrentRow(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // Measured first, so that the page brings the card's true place into view.
    while (m_heights.size() <= row && width() > 0)
        reveal(measuredBottom() + 1);
    m_currentRow = row;
    placeRing();
    Q_EMIT currentRowChanged(row);
    // Moving between cards does not change the widget's focus, so Qt reports nothing by itself.
    // The event comes after m_currentRow is set, so that a client asking back finds the new card
    // focused.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
}

void ReflectionList::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The card the keyboard left stays while it is in view (the window came back, say);
    // otherwise the walk starts at the edge of the view it comes from.
    const bool kept = m_currentRow >= 0 && m_currentRow < m_entries.size()
        && visibleRegion().intersects(rowRect(m_currentRow)) && event->reason() != Qt::TabFocusReason
        && event->reason() != Qt::BacktabFocusReason;
    int row = kept ? m_currentRow : rowInView(event->reason() != Qt::BacktabFocusReason);
    // With no card in view the walk resumes at the old row, or else at the first. In an empty list
    // setCurrentRow turns row 0 away.
    if (row < 0)
        row = m_currentRow >= 0 && m_currentRow < m_entries.size() ? m_currentRow : 0;
    setCurrentRow(row);
}

void ReflectionList::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The current row stays set while the ring hides, so focusInEvent can return to it.
    placeRing();
}

void ReflectionList::placeRing()
{
    const bool shown = hasFocus() && isVisible() && m_currentRow >= 0 && m_currentRow < m_entries.size();
    if (!shown) {
        // The ring is made only when first needed, so there may be none to hide.
        if (m_ring)
            m_ring->hide();
        return;
    }
    QWidget *host = m_ringHost ? m_ringHost.data() : parentWidget();
    if (!host)
        return;
    if (!m_ring) {
        m_ring = new ReflectionFocusRing(host);
        m_ring->setAccent(m_colors.accent);
    }
    // The divider belongs to the row but not to the card: a row 150 high gets a ring 149 high.
    const QRect card = rowRect(m_currentRow).adjusted(0, 0, 0, -dividerHeight);
    // mapTo requires the host to be an ancestor of the list, which setRingHost's caller must see
    // to.
    m_ring->placeAround(QRect(mapTo(host, card.topLeft()), card.size()));
}

void ReflectionList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // With ten cards, Down on row 9 gives 10 and leaves the switch, so the key goes to the
        // base class, which passes it on to the parent.
        const int row = m_currentRow + (event->key() == Qt::Key_Down ? 1 : -1);
        // Past either end the key scrolls the page, as it does elsewhere.
        if (m_currentRow < 0 || row < 0 || row >= m_entries.size())
            break;
        setCurrentRow(row);
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A key held down opens the card once; its repeats are still consumed so that they do not
        // reach the page.
        if (!event->isAutoRepeat())
            activate(m_currentRow);
        event->accept();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QVariant ReflectionList::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && m_currentRow >= 0 && m_currentRow < m_entries.size())
        return rowRect(m_currentRow);
    return QWidget::inputMethodQuery(query);
}

bool ReflectionList::focusNextPrevChild(bool next)
{
    // Tab steps through the cards before it leaves the list.
    if (hasFocus() && m_currentRow >= 0) {
        const int row = m_currentRow + (next ? 1 : -1);
        // True tells Qt that the Tab is dealt with, so the focus stays on the list. Tab on the
        // last card and Shift+Tab on the first fall through to the base class, which moves the
        // focus to another widget.
        if (row >= 0 && row < m_entries.size()) {
            setCurrentRow(row);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace nvl
