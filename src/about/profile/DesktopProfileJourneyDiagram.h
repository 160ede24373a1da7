#pragma once

#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <array>

class QPainter;

namespace nvl {

// The Experience chapter's abstract drawing of the journeys: one stop per journey down
// three lanes, curved connectors between stops, a faint dot grid and a bar along the
// bottom that grows by one n-th of the width per journey. The stop nearest the progress
// glows; the stops already passed have brighter outlines and connectors. Decoration only.
//
// The diagram lies on the page's paper and paints that paper itself, so it is opaque and Qt
// paints nothing beneath it. A pinned diagram repaints on every scroll step while its
// picture seldom changes: it keeps its whole picture for its size, device pixel ratio,
// progress and count, and lays that down until one of them changes.
class DesktopProfileJourneyDiagram final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 142;

    // One stop's place and weights.
    struct Stop
    {
        qreal y = 0;
        // How far the progress has passed the stop, 0…1.
        qreal reach = 0;
        // How near the progress is to the stop, 1 on it, 0 one stop away or more.
        qreal focus = 0;
    };

    // The connectors from the stop before into one stop.
    struct Connector
    {
        QPainterPath path;
        qreal opacity = 0;
    };

    // Everything the diagram draws at one size, built before painting.
    struct Shapes
    {
        qreal progress = 0; // clamped
        std::array<qreal, 3> lanes {};
        qreal chipWidth = 0;
        QList<QPointF> dots; // top-left corners of the 1 × 1 dots
        QList<Stop> stops;
        QList<Connector> connectors; // connectors[k] leads into stops[k + 1]
        QRectF bar;
    };

    static Shapes shapes(qreal progress, int count, QSizeF size);
    static void draw(QPainter &painter, const Shapes &shapes);
    // The two layers of `draw`: the dot grid, and the stops, connectors and bar over it.
    static void drawDots(QPainter &painter, const QList<QPointF> &dots);
    static void drawStops(QPainter &painter, const Shapes &shapes);
    // The dot grid of `shapes` in a layer of its own, clear around the dots.
    static QPixmap dotLayer(const Shapes &shapes, QSizeF size, qreal ratio);
    // The picture the diagram shows: the paper over `size`, the dot layer, then the stops.
    static void drawOnPaper(QPainter &painter, const Shapes &shapes, QSizeF size, const QPixmap &dots);

    DesktopProfileJourneyDiagram(qreal progress, int count, QWidget *parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    int count() const { return m_count; }
    void setCount(int count);
    // The shapes at the present size.
    Shapes shapes() const { return shapes(m_progress, m_count, QSizeF(size())); }
    // The picture kept now (null before the first paint), and how many it has made.
    const QPixmap &picture() const { return m_picture; }
    int picturesMade() const { return m_picturesMade; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_progress;
    int m_count;
    QPixmap m_dots;
    QPixmap m_picture;
    // The progress and count the picture shows.
    qreal m_pictureProgress = 0;
    int m_pictureCount = 0;
    int m_picturesMade = 0;
};

} // namespace nvl
