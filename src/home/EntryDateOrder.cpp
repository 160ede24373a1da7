#include "home/EntryDateOrder.h"

#include <algorithm>

namespace nvl {

void sortByDate(QList<Entry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.date > b.date; });
}

} // namespace nvl
