#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QWidget;

namespace nvl {

// dashboardReduceMotion: the dashboard pages' own reduce-motion value, set on a widget
// for everything below it. A widget reads the value of the nearest widget, itself or an
// ancestor, that has one set; false when none has. The kit's animations stop while it
// is true, besides following the system's reduce-motion setting themselves.
bool dashboardReduceMotion(const QWidget *widget);
// Sets the value on `widget` and tells it and every widget below it with an event of
// dashboardReduceMotionChange().
void setDashboardReduceMotion(QWidget *widget, bool on);
// The type of the event that tells a widget the value above it may have changed.
QEvent::Type dashboardReduceMotionChange();

// The value a widget reads, followed: changed() is emitted when a change above it, a new
// parent or being shown again gives the widget another value.
class DashboardReduceMotionWatch final : public QObject
{
    Q_OBJECT

public:
    // The watch is a child of `widget` and ends with it.
    explicit DashboardReduceMotionWatch(QWidget *widget);

    bool isOn() const { return m_on; }

Q_SIGNALS:
    void changed(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QPointer<QWidget> m_widget;
    bool m_on = false;
};

} // namespace nvl
