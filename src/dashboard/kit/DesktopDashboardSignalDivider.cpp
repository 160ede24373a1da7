/*
 * Paints a thin rule as a three-stop gradient spanning the widget's current width, so the fade
 * stretches with it on each repaint.
 */
#include "dashboard/kit/DesktopDashboardSignalDivider.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"

#include <QLinearGradient>
#include <QPainter>

namespace nvl {

using DesktopDashboardTheme::withOpacity;

DesktopDashboardSignalDivider::DesktopDashboardSignalDivider(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DesktopDashboardSignalDivider::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    // Leading to trailing: right to left in a right-to-left layout.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // At a width of 200 the stops fall at x = 0, 100 and 200, or at 200, 100 and 0 when mirrored.
    // Swapping the end points lets both directions share the same stops below.
    QLinearGradient fade(QPointF(rightToLeft ? width() : 0, 0), QPointF(rightToLeft ? 0 : width(), 0));
    fade.setColorAt(0, withOpacity(DesktopDashboardTheme::cyan, 0.48));
    fade.setColorAt(0.5, withOpacity(DesktopDashboardTheme::line, 0.65));
    fade.setColorAt(1, withOpacity(DesktopDashboardTheme::line, 0.12));
    QPainter painter(this);
    painter.fillRect(rect(), fade);
}

} // namespace nvl
