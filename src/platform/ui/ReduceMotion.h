#pragma once

#include <optional>

namespace nvl {

// The reduce-motion accessibility preference: animations are cut short or left
// out when it is on. Off unless the environment sets NVL_REDUCE_MOTION to "1" or
// "true" (the desktop has no common setting Qt reads); tests may override it.
class ReduceMotion
{
public:
    static bool isOn();
    // Replaces the environment's answer; nullopt returns to it.
    static void setOverride(std::optional<bool> value);
};

} // namespace nvl
