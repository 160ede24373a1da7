#pragma once

#include <QPalette>

class QWidget;

namespace nvl {

// The dashboard's colours as a palette, in every colour group: dark whatever the
// program's appearance.
QPalette dashboardPalette();

// Gives a surface of the dashboard (the screen, a menu, the list a picker opens) the
// dashboard's palette, and the tooltips of every widget on it the dashboard's tooltip
// colours. Windows such as menus take the program's palette, not the colours of the
// widget they open from, and a light program would open them light; so would it open
// every tooltip.
void useDashboardPalette(QWidget *surface);

} // namespace nvl
