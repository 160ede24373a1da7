#include "platform/ui/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace nvl {

bool DesktopUrlOpener::open(const Url &url)
{
    return QDesktopServices::openUrl(url.url());
}

} // namespace nvl
