/*
 * Fixes the text of an UpdateError at construction, so that what() can return a pointer into bytes
 * the error itself holds.
 */
#include "website/UpdateError.h"

namespace nvl {

namespace {

QByteArray describe(UpdateError::Kind kind, int status)
{
    switch (kind) {
    case UpdateError::Kind::http:
        return "The server returned HTTP " + QByteArray::number(status) + '.';
    case UpdateError::Kind::invalid:
        return "The update information is invalid.";
    case UpdateError::Kind::integrity:
        return "The downloaded file failed verification.";
    }
    // Each Kind returns above, so a new one needs its own case.
    Q_UNREACHABLE();
}

} // namespace

UpdateError::UpdateError(Kind kind, int status)
    : m_kind(kind)
    , m_status(status)
    , m_description(describe(kind, status))
{
}

} // namespace nvl
