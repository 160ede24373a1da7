#pragma once

#include "about/profile/DesktopAboutProfile.h"
#include "about/profile/DesktopProfileScrollGeometry.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace nvl {

class Clock;
class DesktopProfileChapterSelector;
class DesktopProfileParticleScene;
class DesktopProfilePinnedPanel;

// The about page's third chapter: the author's working methods as a column of rows, under
// a pinned visual with the chapter selector and the particle scene, whose figure follows
// the active method. The scroll position picks the active method; the selector jumps to
// one. A profile without methods shows the header alone.
class DesktopProfileApproachChapter final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal defaultVisualHeight = 228;
    static constexpr qreal defaultRowHeight = 310;
    static constexpr int sceneHeight = 162;
    static constexpr int accessibleSceneHeight = 146;

    // `header` (the page's chapter header, may be null) becomes the chapter's first child.
    // `motionStopped` pauses the scene (reduce motion pauses it too).
    DesktopProfileApproachChapter(
        const DesktopAboutProfile &profile, QWidget *header, bool motionStopped, QWidget *parent = nullptr);

    // Follows `scroll`, the page's scroll area holding the chapter.
    void attach(QScrollArea *scroll);

    int selectedMethod() const { return m_selected; }
    // The method's row heights as last measured.
    const QMap<int, qreal> &methodHeights() const { return m_heights; }
    // Selects method `index` and scrolls its row to the jump anchor without animation.
    void jump(int index);
    void setMotionStopped(bool stopped);

    DesktopProfilePinnedPanel *panel() const { return m_panel; }
    DesktopProfileChapterSelector *selector() const { return m_selector; }
    DesktopProfileParticleScene *scene() const { return m_scene; }
    QLabel *caption() const { return m_caption; }

private:
    QWidget *buildVisual();
    QWidget *buildRow(const DesktopAboutProfile::Method &method, int index);
    void metricsChanged(const DesktopProfileMethodMetrics &metrics);
    void select(int index);
    bool scenePaused() const;

    DesktopAboutProfile m_profile;
    bool m_motionStopped;
    int m_selected = 0;
    QMap<int, qreal> m_heights;
    DesktopProfilePinnedPanel *m_panel = nullptr;
    DesktopProfileChapterSelector *m_selector = nullptr;
    DesktopProfileParticleScene *m_scene = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace nvl
