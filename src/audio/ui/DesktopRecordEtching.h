#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace nvl {

// A record disc drawn into whatever rectangle it is given: a tinted disc, eight grooves
// and the spindle, centred on the rectangle's shorter side. Nothing turns and nothing
// depends on playback. Purely a drawing: it takes no input and is hidden from
// accessibility.
class DesktopRecordEtching final : public QWidget
{
    Q_OBJECT

public:
    // Where the parts of the disc lie in a canvas of `size` (origin at its top left).
    struct Disc
    {
        QRectF square;
        // The grooves' circles, outermost (the disc's own edge) first.
        QList<QRectF> grooves;
        QPointF spindleCentre;

        bool operator==(const Disc &) const = default;
    };

    static constexpr int grooveCount = 8;
    static constexpr qreal spindleDiameter = 6;

    static Disc disc(const QSizeF &size);
    // Draws the disc into `canvas` in the accent colour.
    static void paint(QPainter &painter, const QRectF &canvas, const QColor &accent);

    explicit DesktopRecordEtching(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace nvl
