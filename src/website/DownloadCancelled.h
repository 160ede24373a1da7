#pragma once

#include <exception>

namespace nvl {

// Thrown by a library download whose caller asked it to stop while the file was being
// verified; the downloaded file is gone by then. A user who cancels is no failure to
// report.
class DownloadCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The download was cancelled."; }
};

} // namespace nvl
