#include "dashboard/kit/DesktopDashboardAmbientBackdrop.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"

#include <QFuture>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

using DesktopDashboardTheme::withOpacity;

// A glow of `colour` at `opacity` fading to the same colour fully transparent, so that
// the fade does not darken towards black on its way out. Beyond its radius a glow adds
// nothing, so only the square around its circle is filled.
void paintGlow(
    QPainter &painter, const QSizeF &size, const QColor &colour, double opacity, QPointF unitCentre, double radius)
{
    const QPointF centre(unitCentre.x() * size.width(), unitCentre.y() * size.height());
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, withOpacity(colour, opacity));
    glow.setColorAt(1, withOpacity(colour, 0));
    const QRectF reach = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius)
                             .intersected(QRectF(QPointF(0, 0), size));
    painter.fillRect(reach.toAlignedRect(), glow);
}

// The mask of the drawing: 0.65 of it at the top, none at the bottom.
constexpr double maskTop = 0.65;

double maskAt(double y, double height)
{
    return maskTop * std::clamp(1 - y / height, 0.0, 1.0);
}

// `colour` at `opacity`, faded by the mask from top to bottom.
QBrush maskedBrush(const QColor &colour, double opacity, double height)
{
    QLinearGradient fade(QPointF(0, 0), QPointF(0, height));
    fade.setColorAt(0, withOpacity(colour, opacity * maskTop));
    fade.setColorAt(1, withOpacity(colour, 0));
    return fade;
}

// The grid, dots and trace with the mask applied to each as it is drawn, which gives
// the masked layer without drawing it apart (the figures are faint, so where two of them
// overlap the difference is far below one step of a colour channel).
void paintCanvas(QPainter &painter, const QSizeF &size)
{
    const DesktopDashboardAmbientBackdrop::Shapes shapes = DesktopDashboardAmbientBackdrop::shapes(size);
    const double h = size.height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Each line of the grid is a move and a line of the path: a half-point line is
    // filled as a half-point rectangle around it, much faster than stroking the path.
    constexpr double gridWidth = 0.5;
    constexpr double gridOpacity = 0.24;
    const QBrush verticalBrush = maskedBrush(theme::line, gridOpacity, h);
    for (int i = 0; i + 1 < shapes.grid.elementCount(); i += 2) {
        const QPointF from = shapes.grid.elementAt(i);
        const QPointF to = shapes.grid.elementAt(i + 1);
        if (from.x() == to.x()) {
            painter.fillRect(QRectF(from.x() - gridWidth / 2, 0, gridWidth, h), verticalBrush);
        } else {
            painter.fillRect(QRectF(0, from.y() - gridWidth / 2, to.x(), gridWidth),
                withOpacity(theme::line, gridOpacity * maskAt(from.y(), h)));
        }
    }

    for (const auto &dot : shapes.dots) {
        painter.setBrush(withOpacity(theme::cyan, dot.opacity * maskAt(dot.centre.y(), h)));
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    }

    QPen tracePen(maskedBrush(theme::cyan, 0.12, h), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    tracePen.setMiterLimit(10);
    painter.setPen(tracePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(shapes.trace);
}

// The four layers, from the ground up.
void paintLayers(QPainter &painter, const QSizeF &area)
{
    painter.fillRect(QRectF(QPointF(0, 0), area), theme::background);
    paintGlow(painter, area, theme::cyan, 0.10, QPointF(0.95, 0.08), 430);
    paintGlow(painter, area, theme::violet, 0.09, QPointF(0.06, 0.62), 480);
    paintCanvas(painter, area);
}

bool isLayerFor(const QImage &layer, const QSize &size, qreal ratio)
{
    return !layer.isNull() && layer.deviceIndependentSize() == QSizeF(size) && layer.devicePixelRatio() == ratio;
}

// The last layer made, which every backdrop of its size shows: a screen opened again
// draws nothing new. Used on the window's thread only.
QImage &sharedLayer()
{
    static QImage layer;
    return layer;
}

} // namespace

DesktopDashboardAmbientBackdrop::DesktopDashboardAmbientBackdrop(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
}

DesktopDashboardAmbientBackdrop::Shapes DesktopDashboardAmbientBackdrop::shapes(const QSizeF &size)
{
    Shapes shapes;
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0))
        return shapes;
    // Counted in whole steps, so that no sum of steps drifts past the last line.
    for (int step = 0; step * gridStep <= w; ++step) {
        shapes.grid.moveTo(step * gridStep, 0);
        shapes.grid.lineTo(step * gridStep, h);
    }
    for (int step = 0; step * gridStep <= h; ++step) {
        shapes.grid.moveTo(0, step * gridStep);
        shapes.grid.lineTo(w, step * gridStep);
    }
    shapes.dots.reserve(dotCount);
    for (int i = 0; i < dotCount; ++i) {
        const QPointF centre((31 + 137 * i) % 997 / 997.0 * w, (97 + 233 * i) % 991 / 991.0 * h);
        const bool strong = i % 7 == 0;
        shapes.dots.append({centre, strong ? 1.2 : 0.7, strong ? 0.38 : 0.16});
    }
    shapes.trace = QPolygonF({QPointF(0.83 * w, 0), QPointF(0.83 * w, std::min(0.25 * h, 170.0)),
        QPointF(0.95 * w, std::min(0.32 * h, 212.0)), QPointF(0.95 * w, std::min(0.6 * h, 410.0))});
    return shapes;
}

QImage DesktopDashboardAmbientBackdrop::render(const QSize &size, qreal devicePixelRatio)
{
    if (size.width() <= 0 || size.height() <= 0 || !(devicePixelRatio > 0))
        return {};
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    paintLayers(painter, QSizeF(size));
    return image;
}

void DesktopDashboardAmbientBackdrop::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (width() <= 0 || height() <= 0)
        return;
    if (!isLayerFor(m_layer, size(), ratio))
        takeLayer();
    QPainter painter(this);
    if (!isLayerFor(m_layer, size(), ratio)) {
        // The window shows at once rather than wait for the layer: the same picture, drawn
        // only where the paint is clipped to.
        paintLayers(painter, QSizeF(size()));
        return;
    }
    // The layer is opaque: copied, not blended, which is what a scrolling screen draws most.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(event->rect().topLeft()), m_layer,
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}

void DesktopDashboardAmbientBackdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Made again for the new size only, or taken from another backdrop of that size.
    m_layer = QImage();
    takeLayer();
}

void DesktopDashboardAmbientBackdrop::takeLayer()
{
    const QSize present = size();
    const qreal ratio = devicePixelRatioF();
    if (present.isEmpty())
        return;
    if (isLayerFor(sharedLayer(), present, ratio)) {
        m_layer = sharedLayer();
        return;
    }
    if (m_making == std::pair(present, ratio))
        return;
    m_making = std::pair(present, ratio);
    // A layer of the whole window is megabytes of fresh memory to fill: a worker faults
    // it in and draws it, not the window's thread.
    QtConcurrent::run([present, ratio] {
        return render(present, ratio);
    }).then(this, [this, present, ratio](const QImage &made) {
        if (m_making == std::pair(present, ratio))
            m_making.reset();
        // A layer for a size left meanwhile is dropped: it would take the place of the one
        // shared for a size still on show.
        if (size() != present || devicePixelRatioF() != ratio)
            return;
        m_layer = made;
        sharedLayer() = made;
    });
}

} // namespace nvl
