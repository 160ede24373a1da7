/*
 * Follows a left-button drag through its events: the press stores a screen position, moves become
 * a drag once they pass the distance and then report their travel, and the release clears both
 * members.
 */
#include "workspace/ListingDragHandle.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace nvl {

ListingDragHandle::ListingDragHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listingResizeHandle"));
    // Tracking also delivers moves with no button down; the test of m_press drops those.
    setMouseTracking(true);
}

void ListingDragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.08f);
    painter.fillRect(rect(), fill);
}

void ListingDragHandle::enterEvent(QEnterEvent *)
{
    setCursor(Qt::SplitHCursor);
}

void ListingDragHandle::leaveEvent(QEvent *)
{
    // Mid-drag the split cursor stays, and the release puts the arrow back.
    if (!m_dragging)
        setCursor(Qt::ArrowCursor);
}

void ListingDragHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_press = event->globalPosition();
    m_dragging = false;
}

void ListingDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press)
        return;
    // The handle follows the pointer as the list widens, so the travel is measured on the
    // screen: in the handle's own coordinates it would stay near zero.
    const QPointF travel = event->globalPosition() - *m_press;
    // Both axes count towards the start: 6 across and 4 down begins a drag that reports 6. Once
    // begun, shorter travel is reported too.
    if (!m_dragging && travel.manhattanLength() < dragDistance)
        return;
    m_dragging = true;
    if (onDrag)
        onDrag(travel.x());
}

void ListingDragHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press)
        return;
    // Copied before the reset, so onDragEnd runs with the handle already at rest.
    const bool dragged = m_dragging;
    m_press.reset();
    m_dragging = false;
    setCursor(Qt::ArrowCursor);
    if (dragged && onDragEnd)
        onDragEnd();
}

} // namespace nvl
