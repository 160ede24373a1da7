/*
 * Exposes parts painted inside one widget as accessible children. The container builds a child
 * through makeChild() when its index is first asked for and keeps the registered id under that
 * index. Items reach their host through a guarded pointer, so they turn invalid once it is gone.
 */
#include "dashboard/kit/DashboardPaintedAccessible.h"

#include <QRegion>
#include <QWindow>

namespace nvl {

DashboardPaintedItemAccessible::DashboardPaintedItemAccessible(QWidget *host)
    : m_host(host)
{
}

bool DashboardPaintedItemAccessible::isValid() const
{
    return !m_host.isNull();
}

QWindow *DashboardPaintedItemAccessible::window() const
{
    return m_host ? m_host->window()->windowHandle() : nullptr;
}

QAccessibleInterface *DashboardPaintedItemAccessible::parent() const
{
    return m_host ? QAccessible::queryAccessibleInterface(m_host.data()) : nullptr;
}

QRect DashboardPaintedItemAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = localRect();
    return QRect(m_host->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State DashboardPaintedItemAccessible::state() const
{
    QAccessible::State state;
    // Partly visible still counts as on screen; a hidden host has an empty visible region, so its
    // items are all offscreen.
    if (isValid() && !m_host->visibleRegion().intersects(localRect()))
        state.offscreen = true;
    return state;
}

DashboardPaintedAccessible::DashboardPaintedAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

DashboardPaintedAccessible::~DashboardPaintedAccessible()
{
    // Registration handed the children to Qt's accessibility cache, so they are deleted there by
    // id.
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *DashboardPaintedAccessible::child(int index) const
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

int DashboardPaintedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // A child not yet built by child() has no entry here and gives -1.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

} // namespace nvl
