#include "dashboard/kit/DashboardPalette.h"

#include "dashboard/data/DesktopDashboardTheme.h"

#include <QWidget>

namespace nvl {

namespace theme = DesktopDashboardTheme;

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

void useDashboardPalette(QWidget *window)
{
    if (!window)
        return;
    window->setPalette(dashboardPalette());
}

} // namespace nvl
