#pragma once

#include "platform/UrlOpener.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace nvl {

// Opens addresses with QDesktopServices, which on Linux asks the desktop portal or
// xdg-open for the default handler. Needs a QGuiApplication.
//
// Starting xdg-open says nothing about a mail program: with none set up it starts and
// exits without a word, and QDesktopServices reports the address opened. So a "mailto:"
// address goes out only when the desktop names a program for the scheme, and is reported
// refused otherwise, which lets the caller copy the address instead.
class DesktopUrlOpener final : public UrlOpener
{
public:
    // Whether the desktop names a program for addresses of `scheme`.
    using HandlerLookup = std::function<bool(const QString &scheme)>;
    // Hands `url` to the desktop; false when nothing could be started.
    using Launch = std::function<bool(const QUrl &url)>;

    // The desktop's own lookup and launcher.
    DesktopUrlOpener();
    DesktopUrlOpener(HandlerLookup hasHandler, Launch launch);

    bool open(const Url &url) override;

    // The desktop's default application for `scheme` ("x-scheme-handler/<scheme>" in its
    // MIME associations), as GIO reads it. Inside a Flatpak or Snap sandbox the desktop
    // portal chooses the program from outside, so the answer there is always yes.
    static bool desktopHasHandler(const QString &scheme);

private:
    HandlerLookup m_hasHandler;
    Launch m_launch;
};

} // namespace nvl
