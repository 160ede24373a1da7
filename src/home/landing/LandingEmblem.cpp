/*
 * Builds a small line picture as a list of marks computed from kind, canvas size and phase, and
 * moves it by drawing it again at later phases. A change in a display condition leads to
 * refreshAnimation, which either drops the pending frame or starts showFrame. showFrame stamps the
 * time, asks for a repaint and books its own next run. Painting takes its time from that stamp, so
 * a repaint between two frames does not advance the picture.
 */
#include "home/landing/LandingEmblem.h"

#include "platform/ui/OnScreenWatch.h"
#include "platform/ui/ReduceMotion.h"

#include <QEvent>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace nvl {

namespace {

constexpr double pi = std::numbers::pi;

// Rows start between 0.15 and 0.85 of the height and the sine moves them by at most 0.1 either
// way, so a dot's top stays between 0.05 and 0.95 of the height. Opacity rises from 0.2 in the
// first column to about 0.86 in the last.
QList<EmblemMark> dotField(const QSizeF &size, double phase)
{
    const double w = size.width();
    const double h = size.height();
    QList<EmblemMark> marks;
    marks.reserve(14 * 24);
    for (int r = 0; r <= 13; ++r) {
        for (int k = 0; k <= 23; ++k) {
            const double x = k / 23.0 * w;
            const double y = r / 13.0 * h * 0.7 + 0.15 * h + std::sin(0.28 * k + 0.25 * r + phase) * h * 0.1;
            // The remainder runs from 0 to 4, giving diameters from 1.2 to 2.16: row 1, column 2
            // has 31 % 5 = 1 and so 1.44. The phase plays no part, so dots move without changing
            // size.
            const double d = 2 * (0.6 + 0.12 * ((17 * r + 7 * k) % 5));
            QPainterPath dot;
            dot.addEllipse(QRectF(x, y, d, d));
            marks.append({dot, k / 35.0 + 0.2, 0, false});
        }
    }
    return marks;
}

// The base radii run from 13 to 69 in the painter's units and do not scale with the canvas; size
// only sets the centre.
QList<EmblemMark> rings(const QSizeF &size, double phase)
{
    const QPointF c(size.width() / 2, size.height() / 2);
    const double m = 0.5 * phase;
    QList<EmblemMark> marks;
    for (int i = 0; i <= 7; ++i) {
        const double rho = 13 + 8 * i;
        QPainterPath ring;
        for (int j = 0; j <= 100; ++j) {
            const double a = j / 100.0 * 2 * pi;
            // All rings share the same wave at the same angle, so neighbours keep their distance
            // and never cross. The factor 3 has to stay a whole number: only then does the wave
            // after a full turn match its start and the ring close without a step.
            const double wavy = rho + 4 * std::sin(3 * a + m);
            const QPointF point(c.x() + 1.3 * wavy * std::cos(a), c.y() + wavy * std::sin(a));
            if (j == 0)
                ring.moveTo(point);
            else
                ring.lineTo(point);
        }
        ring.closeSubpath();
        marks.append({ring, 0.2, 0.8, false});
    }
    return marks;
}

// Shapes are laid out in multiples of R around c, so they scale with the dial. An unknown kind
// falls through to the orbit.
QPainterPath glyph(const QString &kind, const QPointF &c, double R, double phase)
{
    QPainterPath path;
    if (kind == u"explore") {
        const double a = 0.12 * std::sin(phase);
        path.moveTo(c.x() - (0.53 + a) * R, c.y() + 0.75 * R);
        path.lineTo(c.x() + (0.52 + a) * R, c.y() - 0.75 * R);
        path.lineTo(c.x() + 0.1 * R, c.y() + 0.12 * R);
        path.closeSubpath();
    } else if (kind == u"updates") {
        for (int n = 0; n <= 7; ++n) {
            // The eight points are 0.28 R apart, from R left of the centre to 0.96 R right of it.
            const QPointF point(c.x() - R + 0.28 * n * R, c.y() + 0.6 * R * std::sin(phase + 0.9 * n));
            if (n == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    } else {
        QPainterPath orbit;
        orbit.addEllipse(QRectF(c.x() - 1.4 * R, c.y() - 0.25 * R, 2.8 * R, 0.5 * R));
        const double angle = 0.12 * std::sin(phase) - pi / 5;
        // QTransform products apply the left factor first: the centre moves to the origin, the
        // ellipse turns there, then it moves back. In another order the orbit would swing around
        // the canvas corner.
        const QTransform aboutCentre = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotateRadians(angle)
            * QTransform::fromTranslate(c.x(), c.y());
        path = aboutCentre.map(orbit);
    }
    return path;
}

QList<EmblemMark> dial(const QString &kind, const QSizeF &size, double phase)
{
    const double w = size.width();
    const double h = size.height();
    const QPointF c = LandingEmblem::dialCentre(size);
    const double R = LandingEmblem::dialRadius(size);

    QPainterPath outer;
    outer.addEllipse(c, R, R);
    QPainterPath inner;
    inner.addEllipse(c, 0.74 * R, 0.74 * R);
    QPainterPath crossHair;
    crossHair.moveTo(9, c.y());
    crossHair.lineTo(w - 9, c.y());
    crossHair.moveTo(c.x(), 4);
    crossHair.lineTo(c.x(), h - 4);
    QPainterPath centreDot;
    centreDot.addEllipse(c, 2, 2);

    // List order is paint order, so the centre dot covers the crossing of the hairs.
    return {
        {outer, 0.38, 0.9, false},
        {inner, 0.38, 0.9, false},
        {crossHair, 0.2, 0.7, true},
        {glyph(kind, c, R, phase), 0.7, 1, false},
        {centreDot, 1, 0, false},
    };
}

} // namespace

// The frame time starts at the present so that a paint before the first frame already has a valid
// date.
LandingEmblem::LandingEmblem(const QString &kind, const QColor &color, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_color(color)
    , m_clock(clock)
    , m_frameTime(clock.now())
    , m_onScreen(new OnScreenWatch(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Purely decorative: nothing for assistive technology to read.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    connect(m_onScreen, &OnScreenWatch::onScreenChanged, this, &LandingEmblem::refreshAnimation);
    connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, &LandingEmblem::refreshAnimation);
}

LandingEmblem::~LandingEmblem()
{
    // An emblem that is a window is hidden after this destructor, which the watch would report.
    delete m_onScreen;
}

void LandingEmblem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool LandingEmblem::isInViewport() const
{
    return m_onScreen->isOnScreen();
}

bool LandingEmblem::animates() const
{
    return isEnabled() && isInViewport() && isActiveWindow() && !ReduceMotion::isOn();
}

// A frame chain that is already running is left alone, so several notices in a row neither restart
// it nor add extra frames.
void LandingEmblem::refreshAnimation()
{
    if (!animates()) {
        m_nextFrame.reset();
        return;
    }
    // Resuming shows the present at once rather than continuing from the last picture.
    if (!m_nextFrame || !m_nextFrame->isActive())
        showFrame();
}

double LandingEmblem::phaseAt(const QDateTime &time, bool reduceMotion)
{
    if (reduceMotion)
        return 0;
    static const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Ten seconds add 1.2 to the phase, so a plain sine of it repeats after about 52 seconds.
    return 0.12 * (referenceDate.msecsTo(time) / 1000.0);
}

QList<EmblemMark> LandingEmblem::marks(const QString &kind, const QSizeF &size, double phase)
{
    if (kind == u"ai")
        return dotField(size, phase);
    if (kind == u"meditation")
        return rings(size, phase);
    return dial(kind, size, phase);
}

void LandingEmblem::paintMarks(QPainter &painter, const QList<EmblemMark> &marks, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const EmblemMark &mark : marks) {
        QColor shade = color;
        shade.setAlphaF(float(color.alphaF() * mark.opacity));
        // Fills leave the loop here, which also keeps a line width of 0 away from the divisions
        // for the dashes below.
        if (mark.isFill()) {
            painter.fillPath(mark.path, shade);
            continue;
        }
        QPen pen(shade, mark.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        if (mark.dashed) {
            // Qt measures dashes in line widths.
            pen.setDashPattern({3 / mark.lineWidth, 4 / mark.lineWidth});
            pen.setDashOffset(0);
        }
        painter.strokePath(mark.path, pen);
    }
}

void LandingEmblem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Reduce motion is read at paint time and gives phase 0 whatever the stored frame time is.
    paintMarks(painter, marks(m_kind, QSizeF(size()), phaseAt(m_frameTime, ReduceMotion::isOn())), m_color);
}

// The window's activation reaches its children as WindowActivate and WindowDeactivate;
// only the window itself sees ActivationChange.
bool LandingEmblem::event(QEvent *event)
{
    // The base class handles the event first and its answer is passed on; the emblem only listens.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        refreshAnimation();
    return handled;
}

void LandingEmblem::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange)
        refreshAnimation();
}

// The conditions are tested again on every run, so the chain ends by itself once one of them
// fails.
void LandingEmblem::showFrame()
{
    if (!animates()) {
        m_nextFrame.reset();
        return;
    }
    // The stamp comes before update(), because the paint it schedules reads the stamp.
    m_frameTime = m_clock.now();
    update();
    m_nextFrame = m_clock.singleShot(frameInterval, [this] { showFrame(); });
}

} // namespace nvl
