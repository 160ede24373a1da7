#pragma once

#include "platform/ui/TextStyles.h"

#include <QFont>

namespace nvl {

// The dashboard's one unit for text. Every size the dashboard gives is a device-independent
// pixel: pages, charts and the world map draw a 12 at the same size whatever the screen's
// density, where a point would grow by a third at 96 dots per inch.

// The interface's families at `pixels`.
QFont dashboardFont(qreal pixels, QFont::Weight weight = QFont::Normal);
// A text style's size, grown with the chosen text size, in the interface's families.
QFont dashboardFont(TextStyle style, QFont::Weight weight);
// A monospaced face at `pixels`, for the captions the dashboard sets in one.
QFont dashboardMonospacedFont(qreal pixels, QFont::Weight weight);

} // namespace nvl
