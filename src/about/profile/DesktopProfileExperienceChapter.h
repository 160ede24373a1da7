#pragma once

#include "about/profile/DesktopAboutProfile.h"
#include "about/profile/DesktopProfileScrollGeometry.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace nvl {

class DesktopProfileChapterSelector;
class DesktopProfileJourneyDiagram;
class DesktopProfilePinnedPanel;

// The about page's second chapter: the author's journeys as a column of large rows, under
// a pinned visual with the chapter selector, the journey diagram that fills up as the
// reader scrolls and a caption naming the current journey. A profile without journeys
// shows the header and the subtitle alone.
class DesktopProfileExperienceChapter final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal defaultVisualHeight = 242;
    static constexpr qreal defaultRowHeight = 281;

    // `header` (the page's chapter header, may be null) becomes the chapter's first child.
    // While `motionStopped` or reduce motion is on, the diagram shows whole journeys.
    DesktopProfileExperienceChapter(
        const DesktopAboutProfile &profile, QWidget *header, bool motionStopped, QWidget *parent = nullptr);

    // Follows `scroll`, the page's scroll area holding the chapter.
    void attach(QScrollArea *scroll);

    int selectedExperience() const { return m_selected; }
    qreal experienceProgress() const { return m_progress; }
    const QMap<int, qreal> &experienceHeights() const { return m_heights; }
    // Selects journey `index`, sets the progress to exactly `index` and scrolls its row to
    // the jump anchor without animation.
    void jump(int index);
    void setMotionStopped(bool stopped);

    DesktopProfilePinnedPanel *panel() const { return m_panel; }
    DesktopProfileChapterSelector *selector() const { return m_selector; }
    DesktopProfileJourneyDiagram *diagram() const { return m_diagram; }
    QLabel *caption() const { return m_caption; }
    const QList<QLabel *> &captionTitles() const { return m_captionTitles; }

Q_SIGNALS:
    // Sent after the selection or progress is set and before a jump scrolls.
    void progressChanged(qreal progress);

private:
    QWidget *buildVisual();
    QWidget *buildRow(const DesktopAboutProfile::Journey &journey, int index);
    void metricsChanged(const DesktopProfileMethodMetrics &metrics);
    void select(int index);
    void setProgress(qreal progress);
    void showProgress();
    bool motionPaused() const;

    DesktopAboutProfile m_profile;
    bool m_motionStopped;
    int m_selected = 0;
    qreal m_progress = 0;
    QMap<int, qreal> m_heights;
    DesktopProfilePinnedPanel *m_panel = nullptr;
    DesktopProfileChapterSelector *m_selector = nullptr;
    DesktopProfileJourneyDiagram *m_diagram = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_titleStack = nullptr;
    QList<QLabel *> m_captionTitles;
    QList<QLabel *> m_rowTitles;
};

} // namespace nvl
