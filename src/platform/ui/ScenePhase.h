#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QWidget;

namespace nvl {

// Whether a window is in use: active (the application and the window have the
// focus), inactive (shown, but another window has the focus) or background (the
// window is minimised or hidden, or the application is hidden).
enum class ScenePhase { active, inactive, background };

QString raw(ScenePhase phase);

// The scene phase of the window a widget is in, kept up to date from the window's
// showing, hiding, minimising and activation and from the application state.
// Under an X server without a window manager, a shown window stays inactive until
// activateWindow() is called: tests activate their window or set the override.
class ScenePhaseWatch final : public QObject
{
    Q_OBJECT

public:
    // Watches `widget`'s window, whichever it is at the time; the watch is a child of
    // `widget` and ends with it. A window is hidden while it is destroyed, after the
    // destructors of its subclasses ran: a widget that listens to its own watch
    // deletes the watch in its destructor.
    explicit ScenePhaseWatch(QWidget *widget);
    ~ScenePhaseWatch() override;

    ScenePhase phase() const { return m_phase; }
    bool isActive() const { return m_phase == ScenePhase::active; }

    // The phase of `widget`'s window now (the override when one is set).
    static ScenePhase phaseOf(const QWidget *widget);
    // Every watch reports `phase` instead of reading the window; nullopt returns to
    // the window. For tests.
    static void setOverride(std::optional<ScenePhase> phase);

Q_SIGNALS:
    void phaseChanged(ScenePhase phase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void update();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    ScenePhase m_phase = ScenePhase::background;
};

} // namespace nvl
