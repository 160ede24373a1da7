#pragma once

#include "website/ApplicationRelease.h"

#include <QString>
#include <variant>

namespace nvl {

// The one alert the window may raise: a failed read-aloud with its message, or an
// application update the model announces.
struct DesktopAlert
{
    struct Speech
    {
        QString message;
        bool operator==(const Speech &) const = default;
    };
    struct Update
    {
        ApplicationRelease release;
        bool operator==(const Update &) const = default;
    };

    std::variant<Speech, Update> value;

    bool operator==(const DesktopAlert &) const = default;
};

} // namespace nvl
