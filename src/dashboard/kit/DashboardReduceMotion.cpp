/*
 * Keeps an on/off value as a dynamic property on widgets and looks it up through the parents at
 * each read, so nothing is copied down the tree. Setting it stores the property first, then sends
 * a synchronous event to the widget and its descendants. A watch filters events on its own widget,
 * reads the value anew and emits only when the answer differs from the one it holds.
 */
#include "dashboard/kit/DashboardReduceMotion.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace nvl {

namespace {

constexpr char propertyName[] = "dashboardReduceMotion";

} // namespace

bool dashboardReduceMotion(const QWidget *widget)
{
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(propertyName);
        // A stored false is valid too and ends the search, so it overrides a true set further up.
        if (value.isValid())
            return value.toBool();
    }
    return false;
}

void setDashboardReduceMotion(QWidget *widget, bool on)
{
    widget->setProperty(propertyName, on);
    QEvent change(dashboardReduceMotionChange());
    QCoreApplication::sendEvent(widget, &change);
    // The list is taken first: a receiver may change the widget tree.
    const QList<QPointer<QWidget>> below = [widget] {
        QList<QPointer<QWidget>> widgets;
        for (QWidget *child : widget->findChildren<QWidget *>())
            widgets.append(child);
        return widgets;
    }();
    for (const QPointer<QWidget> &child : below) {
        if (!child)
            continue;
        QEvent childChange(dashboardReduceMotionChange());
        QCoreApplication::sendEvent(child, &childChange);
    }
}

QEvent::Type dashboardReduceMotionChange()
{
    // Registered once, on the first call: each registration hands out a new number, and senders
    // and filters must compare the same one.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

DashboardReduceMotionWatch::DashboardReduceMotionWatch(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
    , m_on(dashboardReduceMotion(widget))
{
    widget->installEventFilter(this);
}

bool DashboardReduceMotionWatch::eventFilter(QObject *watched, QEvent *event)
{
    // ParentChange reaches only the widget that was itself moved; when an ancestor moves, Show is
    // what prompts a new reading.
    if (watched == m_widget
        && (event->type() == dashboardReduceMotionChange() || event->type() == QEvent::ParentChange
            || event->type() == QEvent::Show))
        update();
    return QObject::eventFilter(watched, event);
}

void DashboardReduceMotionWatch::update()
{
    const bool on = dashboardReduceMotion(m_widget);
    if (on == m_on)
        return;
    // Stored before the signal, so a slot that calls isOn() gets the new value.
    m_on = on;
    Q_EMIT changed(on);
}

} // namespace nvl
