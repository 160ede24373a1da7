#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>
#include <chrono>
#include <memory>

class QPainter;

namespace nvl {

class OnScreenWatch;

// One mark of an emblem picture: a path filled or stroked in the emblem's colour.
struct EmblemMark
{
    QPainterPath path;
    double opacity = 1;
    // Line width of a stroke; 0 for a fill.
    double lineWidth = 0;
    // The cross-hair's dashes of 3 on and 4 off.
    bool dashed = false;

    bool isFill() const { return lineWidth == 0; }
    bool operator==(const EmblemMark &) const = default;
};

// The small animated line drawing beside a landing heading: a field of dots ("ai"),
// wavy rings ("meditation"), or a dial with a pointer ("explore"), a wave ("updates")
// or an orbit (any other kind). The picture is a pure function of kind, size and
// phase; the phase moves with the clock. The widget redraws at most 12 times a second
// and only while somebody can see it move: enabled, inside the visible area of its
// scroll view, in the active window and with reduce motion off. While paused it
// keeps its last picture; on resuming it jumps to the present.
class LandingEmblem final : public QWidget
{
    Q_OBJECT

public:
    // The shortest time between two frames. The desktop has no low-power mode, so the
    // slower low-power interval never applies. 84 ms, not 83, so that the rate stays
    // at or under 12 frames a second.
    static constexpr std::chrono::milliseconds frameInterval {84};

    // `clock` times the frames and dates them; it must outlive the emblem.
    LandingEmblem(const QString &kind, const QColor &color, Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~LandingEmblem() override;

    const QString &kind() const { return m_kind; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The four conditions together; the frames run exactly while this holds.
    bool animates() const;
    bool isInViewport() const;
    // The time the picture shown was drawn for.
    QDateTime frameTime() const { return m_frameTime; }
    // Reads the conditions again; their changes call it.
    void refreshAnimation();

    // The phase of the picture at `time`: 0.12 per second since 1 January 2001 UTC,
    // or 0 under reduce motion.
    static double phaseAt(const QDateTime &time, bool reduceMotion);
    // The picture of `kind` for a canvas of `size` at `phase`.
    static QList<EmblemMark> marks(const QString &kind, const QSizeF &size, double phase);
    static void paintMarks(QPainter &painter, const QList<EmblemMark> &marks, const QColor &color);

    // The dial's measures for a canvas: its centre and outer radius R.
    static QPointF dialCentre(const QSizeF &size) { return {size.width() / 2, size.height() / 2}; }
    static double dialRadius(const QSizeF &size) { return 0.36 * std::min(size.width(), size.height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showFrame();

    QString m_kind;
    QColor m_color;
    Clock &m_clock;
    QDateTime m_frameTime;
    OnScreenWatch *m_onScreen;
    std::unique_ptr<Clock::Timer> m_nextFrame;
};

} // namespace nvl
