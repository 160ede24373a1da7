#pragma once

#include "model/find/ArticleFindRequest.h"
#include "model/find/ArticleFindResult.h"

#include <QString>
#include <optional>

namespace nvl {

// The model's state of find in the open article; the default value is the
// initial state: closed, empty query, no request, no answer.
struct BodyFind
{
    bool isOpen = false;
    QString query; // the find field's text, at most 160 characters
    std::optional<ArticleFindRequest> request; // what the page should carry out
    std::optional<ArticleFindResult> result; // the answer to `request`

    bool operator==(const BodyFind &) const = default;
};

} // namespace nvl
