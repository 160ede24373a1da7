/*
 * Builds find requests, with a fresh random id unless the caller brings one, and maps raw integers
 * back to actions.
 */
#include "model/find/ArticleFindRequest.h"

#include <utility>

namespace nvl {

ArticleFindRequest::ArticleFindRequest(QString query, Action action)
    : ArticleFindRequest(std::move(query), action, QUuid::createUuid())
{
}

ArticleFindRequest::ArticleFindRequest(QString query, Action action, QUuid id)
    : query(std::move(query))
    , action(action)
    , id(id)
{
}

std::optional<ArticleFindRequest::Action> ArticleFindRequest::actionFromRaw(int value)
{
    switch (value) {
    case 0:
        return Action::first;
    case 1:
        return Action::next;
    case 2:
        return Action::previous;
    // Any other number yields nothing, so no value outside the enum is made.
    default:
        return std::nullopt;
    }
}

} // namespace nvl
