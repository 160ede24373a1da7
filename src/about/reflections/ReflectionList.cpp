#include "about/reflections/ReflectionList.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Each card is followed by a divider of one point.
constexpr int dividerHeight = 1;

} // namespace

ReflectionList::ReflectionList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"reflection-entries"_s);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReflectionList::setEntries(QList<Entry> entries, Language language)
{
    m_entries = std::move(entries);
    m_language = language;
    m_pressedRow = -1;
    forgetMeasures();
    updateGeometry();
    update();
}

void ReflectionList::setColors(const ReflectionCardColors &colors, const QColor &divider)
{
    m_colors = colors;
    m_divider = divider;
    update();
}

void ReflectionList::forgetMeasures()
{
    m_tops.clear();
    m_heights.clear();
    m_measuredWidth = width();
}

int ReflectionList::estimatedRow(int width) const
{
    // A card of one title line and two summary lines.
    const qreal category = QFontMetricsF(ReflectionCardLayout::categoryFont()).height();
    const qreal title = QFontMetricsF(ReflectionCardLayout::titleFont(m_language, false)).height();
    const qreal summary = QFontMetricsF(ReflectionCardLayout::summaryFont()).height();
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
    while (m_heights.size() < m_entries.size() && measuredBottom() < bottom) {
        const int top = measuredBottom();
        const Entry &entry = m_entries[m_heights.size()];
        m_tops.append(top);
        m_heights.append(ReflectionCardLayout(entry, false, m_language, width()).height() + dividerHeight);
    }
    if (m_heights.size() != before)
        updateGeometry();
}

int ReflectionList::heightForWidth(int width) const
{
    const qsizetype unmeasured = m_entries.size() - (width == m_measuredWidth ? m_heights.size() : 0);
    const int measured = width == m_measuredWidth ? measuredBottom() : 0;
    return measured + int(unmeasured) * estimatedRow(width);
}

QSize ReflectionList::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 600;
    return {width, heightForWidth(width)};
}

QRect ReflectionList::rowRect(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return {};
    if (row < m_heights.size() && m_measuredWidth == width())
        return {0, m_tops[row], width(), m_heights[row]};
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
        const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
        return int(after - m_tops.cbegin()) - 1;
    }
    const int base = m_measuredWidth == width() ? measuredBottom() : 0;
    const qsizetype measured = m_measuredWidth == width() ? m_heights.size() : 0;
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
        if (bounds.top() > exposed.bottom())
            break;
        // A row still at its estimated place is drawn there; the next scroll measures it.
        ReflectionCardLayout(m_entries[row], false, m_language, width()).paint(painter, bounds.topLeft(), m_colors);
        painter.fillRect(QRect(0, bounds.bottom() - dividerHeight + 1, width(), dividerHeight), m_divider);
    }
}

void ReflectionList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_measuredWidth != width()) {
        forgetMeasures();
        updateGeometry();
        Q_EMIT widthChanged();
    }
}

void ReflectionList::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    event->accept();
}

void ReflectionList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (row >= 0 && row == pressed) {
        const Entry entry = m_entries[row];
        Q_EMIT entryClicked(entry);
    }
    event->accept();
}

void ReflectionList::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos().y());
    if (row >= 0) {
        const Entry entry = m_entries[row];
        Q_EMIT entryMenuRequested(entry, event->globalPos());
    }
    event->accept();
}

} // namespace nvl
