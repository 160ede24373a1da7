#pragma once

#include <QtGlobal>

namespace nvl {

// The operating system an application image would run on. The images on offer are
// for macOS only, so on any other system no image is compatible.
struct SystemDescription
{
    bool isMacOS = false;
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    bool operator==(const SystemDescription &) const = default;

    static SystemDescription macOS(qint64 major, qint64 minor, qint64 patch) { return {true, major, minor, patch}; }
    // The running system: "not macOS" on Linux.
    static SystemDescription running();
};

} // namespace nvl
