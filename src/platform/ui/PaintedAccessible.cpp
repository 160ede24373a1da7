#include "platform/ui/PaintedAccessible.h"

#include <QRegion>
#include <QWindow>

namespace nvl {

PaintedItemAccessible::PaintedItemAccessible(QWidget *host)
    : m_host(host)
{
}

bool PaintedItemAccessible::isValid() const
{
    return !m_host.isNull();
}

QWindow *PaintedItemAccessible::window() const
{
    return m_host ? m_host->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PaintedItemAccessible::parent() const
{
    return m_host ? QAccessible::queryAccessibleInterface(m_host.data()) : nullptr;
}

QRect PaintedItemAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = localRect();
    return QRect(m_host->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State PaintedItemAccessible::state() const
{
    QAccessible::State state;
    if (isValid() && !m_host->visibleRegion().intersects(localRect()))
        state.offscreen = true;
    return state;
}

PaintedAccessible::PaintedAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

PaintedAccessible::~PaintedAccessible()
{
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *PaintedAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    auto found = m_children.constFind(index);
    if (found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface *made = makeChild(index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int PaintedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

} // namespace nvl
