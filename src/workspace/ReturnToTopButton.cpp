/*
 * Paints a translucent disc with a thin outline and an arrow in the scheme's colours, and takes
 * clicks inside the circle only. A change of scheme just asks for a repaint, where the colours are
 * chosen.
 */
#include "workspace/ReturnToTopButton.h"

#include "platform/ui/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace nvl {

ReturnToTopButton::ReturnToTopButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"readerBackToTop"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
}

void ReturnToTopButton::setScheme(ColorScheme scheme)
{
    m_scheme = scheme;
    update();
}

void ReturnToTopButton::paintEvent(QPaintEvent *)
{
    const bool dark = m_scheme == ColorScheme::dark;
    const QColor primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    // A translucent fill stands in for the blurred material of other platforms.
    const QColor material = dark ? QColor(44, 44, 46, 230) : QColor(246, 246, 248, 230);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Of a width of 30 the fill covers 0.5 to 29.5. The outline below runs from 1 to 29, so its
    // pen, 1 wide, ends on the fill's edge.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(material);
    painter.drawEllipse(circle);
    QColor line = primary;
    line.setAlphaF(0.18);
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    const QSize symbol(13, 13);
    const QPixmap arrow = SymbolIcons::pixmap(u"arrow.up"_s, primary, symbol, devicePixelRatioF());
    painter.drawPixmap(QPoint((width() - symbol.width()) / 2, (height() - symbol.height()) / 2), arrow);
}

bool ReturnToTopButton::hitButton(const QPoint &position) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = QPointF(position) - centre;
    // Squared distances save the root. The corner point (2, 2) lies 13 off the centre both ways,
    // and 338 is over 225, so it is no hit.
    return offset.x() * offset.x() + offset.y() * offset.y() <= (diameter / 2.0) * (diameter / 2.0);
}

} // namespace nvl
