#pragma once

#include "platform/ui/PaintedAccessible.h"

namespace nvl {

// The kit's names for the platform's painted elements, which its charts and rows use.
using DashboardPaintedItemAccessible = PaintedItemAccessible;
using DashboardPaintedAccessible = PaintedAccessible;

} // namespace nvl
