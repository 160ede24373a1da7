#include "platform/ui/ScenePhase.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

std::optional<ScenePhase> &overriddenPhase()
{
    static std::optional<ScenePhase> value;
    return value;
}

// The watches alive, for the override to reach; all live on the GUI thread.
QList<ScenePhaseWatch *> &watches()
{
    static QList<ScenePhaseWatch *> list;
    return list;
}

} // namespace

QString raw(ScenePhase phase)
{
    switch (phase) {
    case ScenePhase::active:
        return u"active"_s;
    case ScenePhase::inactive:
        return u"inactive"_s;
    case ScenePhase::background:
        return u"background"_s;
    }
    return {};
}

ScenePhaseWatch::ScenePhaseWatch(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    watches().append(this);
    // The window changes when the widget or an ancestor is put into another one,
    // which the widget learns when it is shown there.
    widget->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ScenePhaseWatch::update);
    watchWindow();
    m_phase = phaseOf(widget);
}

ScenePhaseWatch::~ScenePhaseWatch()
{
    watches().removeOne(this);
}

ScenePhase ScenePhaseWatch::phaseOf(const QWidget *widget)
{
    if (const auto forced = overriddenPhase())
        return *forced;
    const QWidget *window = widget->window();
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    if (!window->isVisible() || window->isMinimized() || state == Qt::ApplicationHidden
        || state == Qt::ApplicationSuspended)
        return ScenePhase::background;
    if (state == Qt::ApplicationActive && window->isActiveWindow())
        return ScenePhase::active;
    return ScenePhase::inactive;
}

void ScenePhaseWatch::setOverride(std::optional<ScenePhase> phase)
{
    overriddenPhase() = phase;
    // A copy: a receiver may destroy a watch.
    const QList<ScenePhaseWatch *> current = watches();
    for (ScenePhaseWatch *watch : current) {
        if (watches().contains(watch))
            watch->update();
    }
}

bool ScenePhaseWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == m_widget)
            watchWindow();
        update();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScenePhaseWatch::watchWindow()
{
    if (!m_widget)
        return;
    QWidget *window = m_widget->window();
    if (window == m_window)
        return;
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != m_widget)
        window->installEventFilter(this);
}

void ScenePhaseWatch::update()
{
    if (!m_widget)
        return;
    const ScenePhase phase = phaseOf(m_widget);
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

} // namespace nvl
