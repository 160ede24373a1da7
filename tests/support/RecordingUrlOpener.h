#pragma once

#include "platform/UrlOpener.h"

#include <QList>

namespace nvl::testing {

// Keeps every address it is asked to open, in order, and opens nothing. It reports
// `opens` as the desktop's answer: set it false to stand for a desktop with no handler.
class RecordingUrlOpener final : public UrlOpener
{
public:
    bool open(const Url &url) override
    {
        opened.append(url);
        return opens;
    }

    QList<Url> opened;
    bool opens = true;
};

} // namespace nvl::testing
