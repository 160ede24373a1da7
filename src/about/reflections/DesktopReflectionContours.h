#pragma once

#include <QColor>
#include <QPolygonF>
#include <QWidget>

class QPainter;

namespace nvl {

// The contour drawing of the reflections page: thirteen closed, gently lobed rings
// around a centre right of the middle, stroked with one colour at a hairline width. It
// is computed in the paint itself, 13 paths of 101 points, and drawn wherever the
// caller's clip allows; the widget clips to its own rectangle and draws at its opacity.
class DesktopReflectionContours final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int curveCount = 13;
    static constexpr int segments = 100;
    static constexpr qreal lineWidth = 0.75;

    explicit DesktopReflectionContours(QColor color, QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    // The drawing's centre in a canvas of `size`, and its scale.
    static QPointF centre(const QSizeF &size);
    static qreal scale(const QSizeF &size);
    // Curve `index` (0 is the innermost) in a canvas of `size`: its 101 points, the
    // last on the first.
    static QPolygonF curve(const QSizeF &size, int index);
    // Strokes every curve for a canvas of `size` with its top left at the painter's origin.
    static void draw(QPainter &painter, const QSizeF &size, const QColor &color);

    QSize sizeHint() const override { return {126, 94}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_opacity = 1;
};

} // namespace nvl
