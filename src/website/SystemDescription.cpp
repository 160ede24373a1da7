#include "website/SystemDescription.h"

#include <QOperatingSystemVersion>

namespace nvl {

SystemDescription SystemDescription::running()
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    if (current.type() != QOperatingSystemVersion::MacOS)
        return {};
    // Qt reports a part the system does not give as -1.
    return macOS(qMax(current.majorVersion(), 0), qMax(current.minorVersion(), 0), qMax(current.microVersion(), 0));
}

} // namespace nvl
