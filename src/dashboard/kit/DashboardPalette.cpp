#include "dashboard/kit/DashboardPalette.h"

#include "dashboard/data/DesktopDashboardTheme.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <optional>
#include <utility>

namespace nvl {

namespace theme = DesktopDashboardTheme;

namespace {

// Marks a widget given the dashboard's palette: it and the widgets on it are the dashboard.
constexpr char surfaceProperty[] = "nvlDashboardSurface";

bool onDashboard(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(surfaceProperty).toBool())
            return true;
    }
    return false;
}

// A tooltip is a window of its own that takes QToolTip::palette(), never the palette of
// the widget it opens from, and the tip on show is reused as the pointer moves on to
// another widget. So before a widget answers the request for its tooltip, the tooltip
// palette becomes the dashboard's when the widget is on the dashboard, and the program's
// again when it is not (QToolTip::setPalette recolours the tip on show as well).
class DashboardToolTips final : public QObject
{
public:
    static void watch()
    {
        static QPointer<DashboardToolTips> watcher;
        if (!watcher && qApp)
            watcher = new DashboardToolTips(qApp);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType())
            follow(onDashboard(static_cast<QWidget *>(watched)));
        return QObject::eventFilter(watched, event);
    }

private:
    explicit DashboardToolTips(QApplication *application)
        : QObject(application)
    {
        application->installEventFilter(this);
    }

    void follow(bool dashboard)
    {
        // The program's tooltip palette is kept while the dashboard's stands in for it.
        if (dashboard == m_program.has_value())
            return;
        if (dashboard) {
            m_program = QToolTip::palette();
            QToolTip::setPalette(dashboardPalette());
        } else {
            QToolTip::setPalette(*std::exchange(m_program, std::nullopt));
        }
    }

    std::optional<QPalette> m_program;
};

} // namespace

QPalette dashboardPalette()
{
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, theme::background);
        palette.setColor(group, QPalette::Base, theme::surface);
        palette.setColor(group, QPalette::AlternateBase, theme::raised);
        palette.setColor(group, QPalette::WindowText, theme::ink);
        palette.setColor(group, QPalette::Text, theme::ink);
        palette.setColor(group, QPalette::BrightText, theme::ink);
        palette.setColor(group, QPalette::Button, theme::surface);
        palette.setColor(group, QPalette::ButtonText, theme::ink);
        palette.setColor(group, QPalette::Highlight, theme::cyan);
        palette.setColor(group, QPalette::HighlightedText, theme::background);
        palette.setColor(group, QPalette::Light, theme::raised);
        palette.setColor(group, QPalette::Midlight, theme::line);
        palette.setColor(group, QPalette::Mid, theme::line);
        palette.setColor(group, QPalette::Dark, theme::background);
        palette.setColor(group, QPalette::Shadow, theme::background);
        palette.setColor(group, QPalette::ToolTipBase, theme::raised);
        palette.setColor(group, QPalette::ToolTipText, theme::ink);
        palette.setColor(group, QPalette::PlaceholderText, theme::muted);
        palette.setColor(group, QPalette::Link, theme::cyan);
        palette.setColor(group, QPalette::LinkVisited, theme::cyan);
    }
    return palette;
}

void useDashboardPalette(QWidget *surface)
{
    if (!surface)
        return;
    surface->setPalette(dashboardPalette());
    surface->setProperty(surfaceProperty, true);
    DashboardToolTips::watch();
}

} // namespace nvl
