#pragma once

#include <functional>

namespace nvl::bench {

// Spins the event loop until `condition` holds; false after 20 s. Blocks between events
// instead of polling, so the wait adds no latency of its own.
bool spinUntil(const std::function<bool()> &condition);

} // namespace nvl::bench
