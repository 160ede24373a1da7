#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <utility>

namespace nvl {

// The dashboard's dark ambient background: a solid fill of the theme's background, a
// cyan glow at the top right, a violet glow at the left, and a drawing of a 38-point
// grid, 34 dots and a trace that fades out downwards. It fills the geometry it is
// given (the page puts it behind its content), takes no mouse input and is hidden from
// accessibility. It is drawn again only when its size changes: the drawn layer is kept
// for its size, and shared by every backdrop of that size. A layer is made on a worker
// thread; until it arrives, the backdrop paints the same picture straight into the window.
class DesktopDashboardAmbientBackdrop final : public QWidget
{
    Q_OBJECT

public:
    // One dot of the drawing.
    struct Dot
    {
        QPointF centre;
        double radius = 0;
        double opacity = 0;

        bool operator==(const Dot &) const = default;
    };

    // The figures of the drawing for a canvas of `size`, built before anything is
    // painted; empty when the width or the height is not above zero.
    struct Shapes
    {
        // Vertical lines at x = 0, 38, ... up to and including the width, then
        // horizontal lines at y = 0, 38, ... up to and including the height.
        QPainterPath grid;
        QList<Dot> dots;
        QPolygonF trace;
    };

    static constexpr double gridStep = 38;
    static constexpr int dotCount = 34;

    explicit DesktopDashboardAmbientBackdrop(QWidget *parent = nullptr);

    static Shapes shapes(const QSizeF &size);
    // The four layers for `size` device-independent pixels at `devicePixelRatio`; a
    // null image when the width or the height is not above zero.
    static QImage render(const QSize &size, qreal devicePixelRatio = 1);

    // The layer kept for the present size (null until made).
    const QImage &layer() const { return m_layer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Takes the shared layer of the present size, or starts making it.
    void takeLayer();

    QImage m_layer;
    // The size and ratio of the layer being made, while one is.
    std::optional<std::pair<QSize, qreal>> m_making;
};

} // namespace nvl
