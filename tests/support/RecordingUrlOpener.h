#pragma once

#include "platform/UrlOpener.h"

#include <QList>

namespace nvl::testing {

// Keeps every address it is asked to open, in order, and opens nothing.
class RecordingUrlOpener final : public UrlOpener
{
public:
    void open(const Url &url) override { opened.append(url); }

    QList<Url> opened;
};

} // namespace nvl::testing
