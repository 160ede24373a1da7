#pragma once

#include "platform/Url.h"

namespace nvl {

// Hands an address to the desktop's default handler for it (a browser, an editor for
// a Markdown file). The model takes one at construction, so it needs no widgets; the
// program gives it the desktop's own (DesktopUrlOpener) and tests a recording fake.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // Asks the desktop to open `url`. False when the desktop reports that nothing could
    // open it (no handler for its scheme or type, a handler that failed to start); true
    // says only that the desktop took it.
    virtual bool open(const Url &url) = 0;
};

} // namespace nvl
