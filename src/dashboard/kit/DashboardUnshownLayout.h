#pragma once

#include <QSize>

class QWidget;

namespace nvl {

// Gives `widget`, which is not shown, the size `size` and lays out everything inside it as
// showing it would, so that its first show finds every layout done and only moves it. Qt
// runs a hidden widget's own layout, but keeps the sizes that layout hands the widgets
// inside, and so their layouts, for the first show. Windows inside it are left alone.
void layOutUnshown(QWidget &widget, QSize size);

} // namespace nvl
