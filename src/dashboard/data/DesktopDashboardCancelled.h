#pragma once

#include <exception>

namespace nvl {

// Thrown by the dashboard's network reads and its loader when the caller asked them to
// stop. The pages restart their load on each refresh, so this is no failure to show.
class DesktopDashboardCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The dashboard load was cancelled."; }
};

} // namespace nvl
