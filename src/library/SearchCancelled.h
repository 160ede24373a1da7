#pragma once

#include <exception>

namespace nvl {

// Thrown by a search with excerpts whose caller asked it to stop: its partial results
// are dropped. A newer query replacing an older one is the usual cause, so this is no
// failure to report.
class SearchCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The search was cancelled."; }
};

} // namespace nvl
