#include "platform/ui/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace nvl {

namespace {

QAbstractScrollArea *enclosingScrollArea(QWidget *control)
{
    for (QWidget *widget = control->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            return area;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

WheelGuard::WheelGuard(QWidget *control)
    : QObject(control)
{
}

void WheelGuard::install(QWidget *control)
{
    if (!control)
        return;
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->hasFocus())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    QAbstractScrollArea *area = enclosingScrollArea(control);
    if (!area) {
        // Ignored and taken: the application hands an ignored turn on to the parent.
        event->ignore();
        return true;
    }
    // Sent to the area's viewport, which scrolls it; the turn ends there (a turn that the
    // area ignores at its end would otherwise travel back up through the page to it).
    QWidget *viewport = area->viewport();
    QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
        wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
        wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &passed);
    event->accept();
    return true;
}

} // namespace nvl
