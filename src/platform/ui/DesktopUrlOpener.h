#pragma once

#include "platform/UrlOpener.h"

namespace nvl {

// Opens addresses with QDesktopServices, which on Linux asks the desktop portal or
// xdg-open for the default handler. Needs a QGuiApplication.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const Url &url) override;
};

} // namespace nvl
