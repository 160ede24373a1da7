#include "platform/ui/OnScreenWatch.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace nvl {

OnScreenWatch::OnScreenWatch(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    if (widget->isVisible()) {
        watchScrollArea();
        check();
    }
}

bool OnScreenWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Show:
            watchScrollArea();
            check();
            break;
        case QEvent::Hide:
            // Also sent when an ancestor or the window is hidden.
            set(false);
            break;
        case QEvent::ParentChange:
            stopWatching();
            set(false);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            check();
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        check();
    }
    return QObject::eventFilter(watched, event);
}

void OnScreenWatch::watchScrollArea()
{
    stopWatching();
    for (QWidget *ancestor = m_widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watched.append(ancestor);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor->parentWidget());
            area && area->viewport() == ancestor) {
            m_scrollArea = area;
            break;
        }
    }
    if (!m_scrollArea) {
        stopWatching();
        return;
    }
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &OnScreenWatch::check);
    connect(m_scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, &OnScreenWatch::check);
}

void OnScreenWatch::stopWatching()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    if (m_scrollArea) {
        m_scrollArea->horizontalScrollBar()->disconnect(this);
        m_scrollArea->verticalScrollBar()->disconnect(this);
    }
    m_scrollArea = nullptr;
}

void OnScreenWatch::check()
{
    bool inside = false;
    if (m_widget && m_widget->isVisible()) {
        if (!m_scrollArea) {
            inside = true;
        } else {
            QWidget *viewport = m_scrollArea->viewport();
            const QRect frame(m_widget->mapTo(viewport, QPoint(0, 0)), m_widget->size());
            inside = frame.intersects(QRect(QPoint(0, 0), viewport->size()));
        }
    }
    set(inside);
}

void OnScreenWatch::set(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged(onScreen);
}

} // namespace nvl
