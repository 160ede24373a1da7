#pragma once

#include <QUuid>

namespace nvl {

// The page's answer to one find request.
struct ArticleFindResult
{
    QUuid requestID;
    int total = 0; // matches on the page
    int index = 0; // 1-based position of the current match; 0 when there is none

    bool operator==(const ArticleFindResult &) const = default;
};

} // namespace nvl
