/*
 * Shows the state of the report to the eye and to assistive technology. The strip is a plain
 * container whose status word is exposed as an accessible value: a factory, installed with the
 * first strip, builds the interface, and setStatusWord() announces each change. The spinner is
 * independent of it and turns by a timer that runs only while the widget is shown and motion is
 * allowed.
 */
#include "dashboard/pages/DashboardStatusStrip.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardReduceMotion.h"
#include "platform/ui/ReduceMotion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QTimerEvent>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

class StatusStripAccessible final : public QAccessibleWidget
{
public:
    explicit StatusStripAccessible(DashboardStatusStrip *strip)
        : QAccessibleWidget(strip, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto *strip = static_cast<const DashboardStatusStrip *>(widget());
        switch (kind) {
        case QAccessible::Name:
            return strip->accessibleName();
        case QAccessible::Value:
            return strip->statusWord();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

// Qt asks the installed factories by class name, and nullptr passes the object on to the others.
// The name is compared as text with its namespace, so renaming the class or the namespace stops
// the match without a compile error.
QAccessibleInterface *statusStripAccessible(const QString &className, QObject *object)
{
    if (className == u"nvl::DashboardStatusStrip"_s && object && object->isWidgetType())
        return new StatusStripAccessible(static_cast<DashboardStatusStrip *>(object));
    return nullptr;
}

} // namespace

DashboardStatusStrip::DashboardStatusStrip(QWidget *parent)
    : QWidget(parent)
{
    // The initialiser of a local static runs once, so further strips do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(statusStripAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"dashboard-report-status"_s);
}

void DashboardStatusStrip::setStatusWord(const QString &word)
{
    if (word == m_statusWord)
        return;
    // Stored before the event is sent, since a client that reacts to the event reads the value
    // back through statusWord().
    m_statusWord = word;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, word);
        QAccessible::updateAccessibility(&event);
    }
}

DashboardSpinner::DashboardSpinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_colour(DesktopDashboardTheme::cyan)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashboardSpinner::setColor(const QColor &colour)
{
    m_colour = colour;
    update();
}

void DashboardSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eighth of the width, but at least 1.5: a spinner 16 wide gets a pen of 2, one 10 wide
    // gets 1.5 instead of 1.25.
    const qreal pen = std::max(1.5, width() / 8.0);
    // The stroke is centred on the ellipse, so half a pen reaches outside it; the inset of a whole
    // pen keeps it from being cut off at the edge.
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = m_colour;
    track.setAlphaF(0.25f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise. The minus sign makes the
    // growing angle turn clockwise: at 30 the arc starts at -480 and spans 1600, which is 100
    // degrees.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void DashboardSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reduce motion is looked up only here, so a change takes effect the next time the spinner is
    // shown. A step of 30 degrees every 50 ms makes one turn in 600 ms.
    if (!m_timer && !ReduceMotion::isOn() && !dashboardReduceMotion(this))
        m_timer = startTimer(50);
}

void DashboardSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        // Zero means that no timer runs, which lets the next showEvent() start one.
        m_timer = 0;
    }
}

void DashboardSpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_angle = (m_angle + 30) % 360;
    update();
}

} // namespace nvl
