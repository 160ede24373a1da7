#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace nvl::testing {

// Files may be written up to `bytes` long while it lives; a longer write fails with
// EFBIG instead of raising SIGXFSZ. The way to make a write fail for root, whom file
// permissions do not stop.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_former);
        m_formerHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_former;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_former);
        signal(SIGXFSZ, m_formerHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_former {};
    sighandler_t m_formerHandler = nullptr;
};

} // namespace nvl::testing
