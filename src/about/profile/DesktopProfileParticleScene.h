#pragma once

#include "about/profile/DesktopProfileParticleField.h"
#include "platform/Clock.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nvl {

class OnScreenWatch;
class ScenePhaseWatch;

// The Approach chapter's turning cloud of dots, which flows into another figure when the
// active method changes. It runs only while it is on screen, its window is active, and
// neither the page's pause nor reduce motion stops it; while it stands still its scene
// time stands still too, so it turns on from the same angle. Frames come through the clock
// at most 30 times a second and only while it runs. Decoration only: it takes no clicks and
// has nothing to say to assistive technology.
class DesktopProfileParticleScene final : public QWidget
{
    Q_OBJECT

public:
    // 1/30 s, rounded up so that the rate stays at or under 30 frames a second.
    static constexpr std::chrono::milliseconds frameInterval {34};

    // `clock` times the frames and the scene time and must outlive the scene.
    DesktopProfileParticleScene(int step, bool paused, Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~DesktopProfileParticleScene() override;

    int step() const { return m_step; }
    // Shows the figure of `step`: a morph from what is on screen while the scene runs, the
    // new figure at once while it stands still.
    void setStep(int step);
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    // On the page, on screen, not paused, no reduce motion, and the window active.
    bool isRunning() const;
    // Seconds of scene time now.
    double sceneTime() const;
    // The morph under way, if any.
    const std::optional<DesktopProfileParticleField::Transition> &transition() const { return m_transition; }

    // While it stands still without a morph, the scene lays its frame from layers made once
    // for its size, device pixel ratio, figure and scene time: a pinned scene repaints on
    // every scroll step, and filling its 576 dots each time is most of that step's work.
    // It keeps the frame of each figure it has shown at the present size, ratio and time
    // (the rows pass through them all, back and forth), and none while it runs or morphs.
    // The frame kept for `step`'s figure, the frames kept, and how many it has made.
    const DesktopProfileParticleField::Layers *stillFrame(int step) const;
    int stillFramesKept() const;
    int stillFramesMade() const { return m_stillFramesMade; }

    // An opaque picture for a size and device pixel ratio, laid under the dots.
    using Backdrop = std::function<QPixmap(QSize size, qreal ratio)>;
    // With a backdrop the scene paints it under its dots and covers itself whole, so Qt
    // paints nothing beneath it; while it stands still it keeps the backdrop and each still
    // frame laid on it as one picture and lays that down. Without one (the default) it
    // leaves clear what its dots do not cover.
    void setBackdrop(Backdrop backdrop);
    // The still picture laid last: null without a backdrop, or while it runs or morphs.
    const QPixmap &stillPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void conditionsChanged();
    void dropTransition();
    void dropStillFrames();
    void dropPictures();
    void nextFrame();
    double elapsed(std::chrono::milliseconds now) const;

    int m_step;
    bool m_paused;
    Clock &m_clock;
    ScenePhaseWatch *m_phase;
    OnScreenWatch *m_onScreen;
    bool m_mounted = false;
    bool m_running = false;
    // Scene time gathered in earlier running periods, and the start of the present one.
    double m_accumulated = 0;
    std::optional<std::chrono::milliseconds> m_activeSince;
    std::optional<DesktopProfileParticleField::Transition> m_transition;
    std::unique_ptr<Clock::Timer> m_frame;
    // The still frames by figure, and the scene time they show.
    std::array<std::optional<DesktopProfileParticleField::Layers>, DesktopProfileParticleField::figureCount> m_still;
    double m_stillTime = 0;
    int m_stillFramesMade = 0;
    Backdrop m_backdrop;
    // The backdrop with each kept still frame on it, the backdrop they show, and the figure
    // laid last.
    std::array<QPixmap, DesktopProfileParticleField::figureCount> m_pictures;
    qint64 m_picturesBackdrop = 0;
    int m_pictureFigure = -1;
};

} // namespace nvl
