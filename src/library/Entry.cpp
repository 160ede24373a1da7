#include "library/Entry.h"

namespace nvl {

QString Entry::primaryCategory() const
{
    return nvl::primaryCategory(shelf, category);
}

size_t qHash(const Entry &entry, size_t seed) noexcept
{
    // An entry with a snippet and the same entry without one must hash apart, as they compare apart.
    const size_t snippet = entry.searchSnippet ? qHash(*entry.searchSnippet, 1) : 0;
    return qHashMulti(seed, entry.key, static_cast<int>(entry.shelf), entry.title, entry.summary, entry.category,
        entry.date, entry.url, entry.parent, entry.order, snippet);
}

} // namespace nvl
