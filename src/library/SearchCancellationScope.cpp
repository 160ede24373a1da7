/*
 * Keeps one stop token per thread, swapped in and out by scopes.
 */
#include "library/SearchCancellationScope.h"

#include <utility>

namespace nvl {

namespace {

thread_local std::stop_token currentSearch;

} // namespace

SearchCancellationScope::SearchCancellationScope(std::stop_token token)
    : m_previous(std::exchange(currentSearch, std::move(token)))
{
}

SearchCancellationScope::~SearchCancellationScope()
{
    currentSearch = std::move(m_previous);
}

bool isSearchCancelled()
{
    // Outside any scope the token has no stop state, giving false.
    return currentSearch.stop_requested();
}

} // namespace nvl
