#pragma once

#include "dashboard/data/DesktopDashboardResult.h"

#include <functional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

// How the dashboard screen gets its snapshot: DesktopDashboardResult::load in the program,
// a fake in tests. It throws DesktopDashboardCancelled once the token's stop is requested
// and any other exception when it cannot load.
using DesktopDashboardLoader = std::function<QCoro::Task<DesktopDashboardResult>(std::stop_token stop)>;

} // namespace nvl
