#pragma once

#include "platform/ui/Appearance.h"

#include <QColor>
#include <QPalette>

namespace nvl {

// The window's colours in one colour scheme: the reading paper as background, text
// that reads on it, and the reading accent as selection tint and link colour.
namespace WindowPalette {

QColor paper(ColorScheme scheme);
QColor accent(ColorScheme scheme);
QPalette palette(ColorScheme scheme);

} // namespace WindowPalette

} // namespace nvl
