#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace nvl {

// The author's mark: two straight-edged shapes on a 102 × 72 design grid, scaled to fit
// the widget and centred in it, filled with the colour its user gives it.
class BrandMark final : public QWidget
{
    Q_OBJECT

public:
    explicit BrandMark(QWidget *parent = nullptr);

    // The outline for `rectangle` (y pointing down): two closed subpaths, the whole grid
    // with its margins scaled to fit and centred. An empty rectangle gives both subpaths
    // collapsed onto its centre.
    static QPainterPath path(const QRectF &rectangle);

    // Default: the palette's window text colour.
    QColor color() const;
    void setColor(const QColor &color);

    QSize sizeHint() const override;

    static constexpr double gridWidth = 102;
    static constexpr double gridHeight = 72;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_color;
};

} // namespace nvl
