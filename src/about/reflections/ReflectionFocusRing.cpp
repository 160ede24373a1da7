/*
 * Keeps a ring widget, laid over the host, on whichever watched part has the keyboard focus. watch
 * registers a part and filters the events of the part and its ancestors below the host; the filter
 * keeps m_focused up to date, and followFocus turns it into a place for the ring or hides it. An
 * owner that tracks the place itself can call placeAround directly instead.
 */
#include "about/reflections/ReflectionFocusRing.h"

#include "about/reflections/ReflectionCard.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace nvl {

ReflectionFocusRing::ReflectionFocusRing(QWidget *host)
    : QWidget(host)
{
    setObjectName(u"reflection-focus-ring"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ReflectionFocusRing::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

void ReflectionFocusRing::placeAround(const QRect &bounds)
{
    // Only the sides grow: a part at x 40 and 300 wide gets a ring at x 30 and 320 wide.
    setGeometry(bounds.adjusted(-outset, 0, outset, 0));
    raise();
    show();
}

void ReflectionFocusRing::watch(QWidget *part)
{
    m_parts.insert(part);
    // The pointer serves only as a key here, as the widget part of the object is already
    // destroyed.
    connect(part, &QObject::destroyed, this, [this](QObject *gone) { m_parts.remove(gone); });
    // Installing a filter twice keeps one: parts that share ancestors share their filters.
    for (QWidget *widget = part; widget && widget != parentWidget(); widget = widget->parentWidget())
        widget->installEventFilter(this);
    // A part that already has the focus sends no FocusIn for it.
    if (part->hasFocus())
        m_focused = part;
    followFocus();
}

bool ReflectionFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Ancestors are filtered too; the lookup keeps them from being ringed and makes the cast
        // valid, as only widgets are registered.
        if (m_parts.contains(watched))
            m_focused = static_cast<QWidget *>(watched);
        followFocus();
        break;
    case QEvent::FocusOut:
        if (watched == m_focused)
            m_focused = nullptr;
        followFocus();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        followFocus();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReflectionFocusRing::followFocus()
{
    QWidget *host = parentWidget();
    if (!m_focused || !host || !m_focused->isVisible() || !m_focused->hasFocus()) {
        hide();
        return;
    }
    placeAround(QRect(m_focused->mapTo(host, QPoint()), m_focused->size()));
}

void ReflectionFocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ReflectionCardLayout::paintFocus(painter, QRectF(rect()), ReflectionCardLayout::focusRadius, m_accent);
}

} // namespace nvl
