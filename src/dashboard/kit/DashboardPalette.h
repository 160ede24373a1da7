#pragma once

#include <QPalette>

class QWidget;

namespace nvl {

// The dashboard's colours as a palette, in every colour group: dark whatever the
// program's appearance.
QPalette dashboardPalette();

// Gives a window of the dashboard (a menu, the list a picker opens) the dashboard's
// palette. Such windows take the program's palette, not the colours of the widget they
// open from, and a light program would open them light.
void useDashboardPalette(QWidget *window);

} // namespace nvl
