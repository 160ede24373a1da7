/*
 * Paints a cloud of dots that either runs with a clock or stands still, and keeps what it painted
 * while still. Changes of visibility, pause, window activity and reduce motion meet in
 * conditionsChanged, which starts or stops scene time together with a chain of single-shot frames.
 * Painting then goes one of two ways: a running or morphing scene is drawn afresh and empties the
 * caches, while a still one is laid from layers kept per figure, joined with the backdrop if there
 * is one. The pictures are built from the layers, so dropping the layers drops them too.
 */
#include "about/profile/DesktopProfileParticleScene.h"

#include "platform/ui/OnScreenWatch.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"

#include <QPainter>
#include <algorithm>

namespace nvl {

using Field = DesktopProfileParticleField;

namespace {

// The index of `step`'s figure, as Field::figure picks it.
int figureIndex(int step)
{
    // Steps out of range share the nearest end, so the result can index the arrays unchecked: -1
    // gives 0, figureCount gives figureCount - 1.
    return std::clamp(step, 0, Field::figureCount - 1);
}

} // namespace

DesktopProfileParticleScene::DesktopProfileParticleScene(int step, bool paused, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_paused(paused)
    , m_clock(clock)
    , m_phase(new ScenePhaseWatch(this))
    , m_onScreen(new OnScreenWatch(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    connect(m_phase, &ScenePhaseWatch::phaseChanged, this, &DesktopProfileParticleScene::conditionsChanged);
    connect(m_onScreen, &OnScreenWatch::onScreenChanged, this, &DesktopProfileParticleScene::conditionsChanged);
    connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, [this](bool on) {
        if (on)
            dropTransition();
        conditionsChanged();
    });
    conditionsChanged();
}

DesktopProfileParticleScene::~DesktopProfileParticleScene()
{
    // The window hides while it is destroyed, after this destructor: the watches must not
    // report to a scene that is gone.
    delete m_onScreen;
    delete m_phase;
}

void DesktopProfileParticleScene::setStep(int step)
{
    if (step == m_step)
        return;
    const int old = std::exchange(m_step, step);
    if (!isRunning()) {
        m_transition.reset();
    } else {
        // The cloud flows from what is on screen now, also when a morph is under way.
        const double now = sceneTime();
        // A morph under way was heading for the old step's figure, so its present positions are
        // worked out against that one, not against the new m_step.
        const Field::Figure &shown = Field::figure(old);
        m_transition = Field::Transition {now, m_transition ? m_transition->positions(now, shown) : shown};
    }
    update();
}

void DesktopProfileParticleScene::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        dropTransition();
    conditionsChanged();
}

bool DesktopProfileParticleScene::isRunning() const
{
    return m_mounted && m_onScreen->isOnScreen() && !m_paused && !ReduceMotion::isOn() && m_phase->isActive();
}

double DesktopProfileParticleScene::sceneTime() const
{
    return elapsed(m_clock.monotonic());
}

double DesktopProfileParticleScene::elapsed(std::chrono::milliseconds now) const
{
    if (!m_activeSince)
        return m_accumulated;
    // With 2 s gathered and a start at 10000 ms, a clock at 10500 ms gives 2.5 s. The floor keeps
    // scene time from going negative if the clock reads earlier than the start.
    return std::max(0.0, m_accumulated + std::chrono::duration<double>(now - *m_activeSince).count());
}

void DesktopProfileParticleScene::conditionsChanged()
{
    const bool running = isRunning();
    // Only a real change goes on: a repeated signal would otherwise set m_activeSince anew and
    // lose the time since the start.
    if (running == m_running)
        return;
    m_running = running;
    const std::chrono::milliseconds now = m_clock.monotonic();
    if (running) {
        m_activeSince = now;
        nextFrame();
    } else {
        // elapsed reads m_activeSince, so the time is gathered before the start is cleared.
        m_accumulated = elapsed(now);
        m_activeSince.reset();
        m_frame.reset();
    }
    update();
}

void DesktopProfileParticleScene::dropTransition()
{
    if (!m_transition)
        return;
    m_transition.reset();
    update();
}

void DesktopProfileParticleScene::nextFrame()
{
    update();
    m_frame = m_clock.singleShot(frameInterval, [this] { nextFrame(); });
}

void DesktopProfileParticleScene::paintEvent(QPaintEvent *)
{
    const double time = sceneTime();
    // A finished morph is over for good.
    if (m_transition && m_transition->progress(time) >= 1)
        m_transition.reset();
    // A morph stopped by an inactive window or by leaving the screen stays, painted part way at
    // the frozen scene time, until the scene runs again.
    const bool morphs = m_transition && !m_paused && !ReduceMotion::isOn();
    QPainter painter(this);
    // The device pixel ratio Field::draw would use.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QPixmap backdrop = m_backdrop ? m_backdrop(size(), ratio) : QPixmap();
    if (morphs || isRunning()) {
        // Every frame differs: no still frame to keep.
        dropStillFrames();
        if (!backdrop.isNull())
            painter.drawPixmap(0, 0, backdrop);
        Field::draw(painter, QSizeF(size()), time, Field::figure(m_step), morphs ? m_transition : std::nullopt);
        return;
    }
    const QSizeF frameSize(size());
    // One m_stillTime serves all kept frames, so a single frame of another size, ratio or time
    // makes the whole set stale.
    for (const std::optional<Field::Layers> &kept : m_still) {
        if (kept && (kept->size != frameSize || kept->ratio != ratio || m_stillTime != time)) {
            dropStillFrames();
            break;
        }
    }
    const int figure = figureIndex(m_step);
    std::optional<Field::Layers> &still = m_still[std::size_t(figure)];
    if (!still) {
        still = Field::layers(frameSize, ratio, time, Field::figure(m_step), std::nullopt);
        m_stillTime = time;
        ++m_stillFramesMade;
        m_pictures[std::size_t(figure)] = QPixmap();
    }
    if (backdrop.isNull()) {
        dropPictures();
        Field::drawLayers(painter, *still);
        return;
    }
    // The key stays the same only while the backdrop function hands back the same pixmap or a copy
    // sharing its data; a newly made one has the pictures built again.
    if (m_picturesBackdrop != backdrop.cacheKey()) {
        dropPictures();
        m_picturesBackdrop = backdrop.cacheKey();
    }
    // The backdrop and the frame on it, as they would be laid on the window: one picture for
    // each figure, as the rows pass through them all, back and forth.
    QPixmap &picture = m_pictures[std::size_t(figure)];
    if (picture.isNull()) {
        // backdrop.size() counts device pixels: 400 by 300 at ratio 2 is 800 by 600. Setting the
        // ratio lets the layers be drawn in widget coordinates.
        picture = QPixmap(backdrop.size());
        picture.setDevicePixelRatio(backdrop.devicePixelRatio());
        QPainter layer(&picture);
        // A new pixmap holds undefined pixels, so the backdrop replaces them instead of blending
        // with them; the dots then blend over it.
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        layer.drawPixmap(0, 0, backdrop);
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        Field::drawLayers(layer, *still);
    }
    m_pictureFigure = figure;
    painter.drawPixmap(0, 0, picture);
}

void DesktopProfileParticleScene::setBackdrop(Backdrop backdrop)
{
    m_backdrop = std::move(backdrop);
    setAttribute(Qt::WA_TranslucentBackground, !m_backdrop);
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_backdrop));
    // The kept layers hold no backdrop and stay valid; just the pictures go.
    dropPictures();
    update();
}

// The pointer leads into m_still and is good only until the frames are dropped, as by hiding,
// running or a change of size.
const DesktopProfileParticleField::Layers *DesktopProfileParticleScene::stillFrame(int step) const
{
    const std::optional<Field::Layers> &still = m_still[std::size_t(figureIndex(step))];
    return still ? &*still : nullptr;
}

int DesktopProfileParticleScene::stillFramesKept() const
{
    return int(std::count_if(m_still.begin(), m_still.end(), [](const auto &still) { return still.has_value(); }));
}

void DesktopProfileParticleScene::dropStillFrames()
{
    for (std::optional<Field::Layers> &still : m_still)
        still.reset();
    dropPictures();
}

void DesktopProfileParticleScene::dropPictures()
{
    for (QPixmap &picture : m_pictures)
        picture = QPixmap();
    m_pictureFigure = -1;
}

const QPixmap &DesktopProfileParticleScene::stillPicture() const
{
    static const QPixmap none;
    return m_pictureFigure < 0 ? none : m_pictures[std::size_t(m_pictureFigure)];
}

void DesktopProfileParticleScene::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_mounted = true;
    conditionsChanged();
}

void DesktopProfileParticleScene::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden scene keeps no frame.
    dropStillFrames();
    m_mounted = false;
    conditionsChanged();
}

} // namespace nvl
