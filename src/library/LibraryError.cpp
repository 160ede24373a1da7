/*
 * Looks up an error kind's sentence in one switch, from which both the C string and the QString
 * form are taken.
 */
#include "library/LibraryError.h"

namespace nvl {

const char *LibraryError::description(Kind kind)
{
    switch (kind) {
    case Kind::open:
        return "Could not open the offline library.";
    case Kind::format:
        return "The library file uses an unsupported format.";
    case Kind::corrupt:
        return "The library file did not pass its integrity check.";
    case Kind::unavailable:
        return "The selected article is not in the library.";
    case Kind::older:
        return "The library package is older than the installed library.";
    }
    Q_UNREACHABLE();
}

const char *LibraryError::what() const noexcept
{
    // A string literal needs no allocation, so this cannot throw, and the pointer outlives the
    // exception.
    return description(m_kind);
}

QString LibraryError::errorDescription() const
{
    // Decodes correctly only while the sentences above stay plain ASCII.
    return QString::fromLatin1(description(m_kind));
}

} // namespace nvl
