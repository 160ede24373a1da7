#pragma once

#include <QObject>
#include <optional>

namespace nvl {

// The reduce-motion accessibility preference: animations are cut short or left
// out when it is on. Off unless the environment sets NVL_REDUCE_MOTION to "1" or
// "true" (the desktop has no common setting Qt reads); tests may override it.
// The environment cannot change under a running program, so the override is the
// only change there is: notice() announces it, and animations follow it without
// polling.
class ReduceMotion final : public QObject
{
    Q_OBJECT

public:
    static bool isOn();
    // Replaces the environment's answer; nullopt returns to it. Emits changed() on
    // notice() when the answer changes.
    static void setOverride(std::optional<bool> value);

    // The one object that announces changes; it lives as long as the process and
    // belongs to the thread that first asks for it (the GUI thread).
    static ReduceMotion &notice();

Q_SIGNALS:
    void changed(bool on);

private:
    ReduceMotion() = default;
};

} // namespace nvl
