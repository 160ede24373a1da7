#include "dashboard/kit/DashboardPalette.h"

#include "dashboard/data/DesktopDashboardTheme.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace nvl {

namespace theme = DesktopDashboardTheme;

namespace {

// Marks a widget given the dashboard's palette: it and the widgets on it are the dashboard.
constexpr char surfaceProperty[] = "nvlDashboardSurface";

// Marks a tip that has the dashboard's palette.
constexpr char colouredProperty[] = "nvlDashboardTip";

bool onDashboard(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(surfaceProperty).toBool())
            return true;
    }
    return false;
}

// A tooltip is a window of its own. It takes QToolTip::palette(), which the program's
// appearance sets, never the palette of the widget it opens from, and the tip on show is
// reused as the pointer moves on to another widget. So a tip gets the dashboard's palette
// when it opens from a widget on the dashboard, and again whenever the pointer asks a
// widget there for its tooltip while a tip shows; asked elsewhere, a tip the dashboard
// coloured takes the tooltip palette back.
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
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget->inherits("QTipLabel")) {
            // A new tip is made a child of the widget it opens from.
            m_tip = widget;
            colour(widget, onDashboard(widget->parentWidget()));
        } else if (event->type() == QEvent::ToolTip && m_tip && m_tip->isVisible()) {
            colour(m_tip, onDashboard(widget));
        }
        return false;
    }

private:
    explicit DashboardToolTips(QApplication *application)
        : QObject(application)
    {
        application->installEventFilter(this);
    }

    static void colour(QWidget *tip, bool dashboard)
    {
        if (dashboard) {
            tip->setPalette(dashboardPalette());
            tip->setProperty(colouredProperty, true);
        } else if (tip->property(colouredProperty).toBool()) {
            tip->setPalette(QToolTip::palette());
            tip->setProperty(colouredProperty, false);
        }
    }

    // The tip Qt shows, one at a time.
    QPointer<QWidget> m_tip;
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
