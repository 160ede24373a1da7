#pragma once

#include <stop_token>

namespace nvl {

// Makes a search's stop token visible to the SQL functions that SQLite calls back
// while the search steps its statement on this thread. The connection is shared by
// every reader, so the whole statement cannot be interrupted; instead the search
// function asks isSearchCancelled() for every row it is given.
//
// Set the scope around the steps of a search; it restores the previous token (none
// outside any search) when it ends.
class SearchCancellationScope
{
public:
    explicit SearchCancellationScope(std::stop_token token);
    ~SearchCancellationScope();
    SearchCancellationScope(const SearchCancellationScope &) = delete;
    SearchCancellationScope &operator=(const SearchCancellationScope &) = delete;

private:
    std::stop_token m_previous;
};

// Whether the search running on this thread has been asked to stop.
bool isSearchCancelled();

} // namespace nvl
