#include "platform/ui/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <gio/gio.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The schemes whose handler is asked for first. Web addresses fall back to a browser list
// in xdg-open, and files go by their type, not by their scheme.
bool asksForHandler(const QString &scheme)
{
    return scheme == u"mailto"_s;
}

bool inSandbox()
{
    // As Qt tells when it hands addresses to the desktop portal.
    return QFileInfo::exists(u"/.flatpak-info"_s) || qEnvironmentVariableIsSet("SNAP");
}

} // namespace

DesktopUrlOpener::DesktopUrlOpener()
    : DesktopUrlOpener(
        &DesktopUrlOpener::desktopHasHandler, [](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

DesktopUrlOpener::DesktopUrlOpener(HandlerLookup hasHandler, Launch launch)
    : m_hasHandler(std::move(hasHandler))
    , m_launch(std::move(launch))
{
}

bool DesktopUrlOpener::open(const Url &url)
{
    const QString scheme = url.url().scheme().toLower();
    if (asksForHandler(scheme) && !m_hasHandler(scheme))
        return false;
    return m_launch(url.url());
}

bool DesktopUrlOpener::desktopHasHandler(const QString &scheme)
{
    if (inSandbox())
        return true;
    const QByteArray name = scheme.toUtf8();
    const std::unique_ptr<GAppInfo, decltype(&g_object_unref)> handler(
        g_app_info_get_default_for_uri_scheme(name.constData()), &g_object_unref);
    return handler != nullptr;
}

} // namespace nvl
