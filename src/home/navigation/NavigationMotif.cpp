/*
 * Picks the link directory's four colours for a colour scheme and paints the small dashed route
 * with them. The widget holds a reference to the colours it is given, so their owner must outlive
 * it, and new values show only once the widget is painted again.
 */
#include "home/navigation/NavigationMotif.h"

#include "home/landing/LandingPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace nvl {

NavigationColors NavigationColors::of(ColorScheme scheme)
{
    const LandingPalette palette(scheme);
    const bool dark = scheme == ColorScheme::dark;
    return NavigationColors {
        .accent = dark ? QColor::fromRgbF(0.65f, 0.79f, 1.0f) : QColor::fromRgbF(0.14f, 0.34f, 0.68f),
        .background = palette.c(LandingPalette::pageBackground),
        .primary = palette.c(LandingPalette::pageInk),
        .secondary = palette.c(LandingPalette::mutedText),
    };
}

QColor NavigationColors::faded(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: one at half alpha, faded by 0.5, ends near 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

NavigationMotif::NavigationMotif(const NavigationColors &colors, QWidget *parent)
    : QWidget(parent)
    , m_colors(colors)
{
    setObjectName(QStringLiteral("navigation-motif"));
    setFixedSize(size);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NavigationMotif::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Points on the fixed 108 by 76 canvas; a change of its size needs new points.
    const QPointF stations[] {{8, 54}, {32, 23}, {62, 48}, {98, 13}};

    QPen route(NavigationColors::faded(m_colors.accent, 0.6), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths; at width 1 they are the drawing's own lengths.
    route.setDashPattern({3, 4});
    route.setMiterLimit(10);
    painter.setPen(route);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(stations, 4);

    painter.setPen(QPen(m_colors.accent, 1));
    for (int index = 0; index < 3; ++index)
        painter.drawEllipse(stations[index], 3, 3);
    painter.drawEllipse(stations[3], 5, 5);
    // The wide ring runs past the canvas and is clipped at its edges.
    painter.setPen(QPen(NavigationColors::faded(m_colors.accent, 0.12), 1));
    // Around (98, 13) a radius of 29 reaches x = 127 and y = -16.
    painter.drawEllipse(stations[3], 29, 29);
}

} // namespace nvl
