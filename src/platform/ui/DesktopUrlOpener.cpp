#include "platform/ui/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace nvl {

void DesktopUrlOpener::open(const Url &url)
{
    // The desktop reports no failure worth showing: a missing handler opens nothing.
    QDesktopServices::openUrl(url.url());
}

} // namespace nvl
