#pragma once

#include "library/Entry.h"

#include <QList>

namespace nvl {

// The date order of entries: descending by date text under plain string comparison,
// stable. ISO dates order correctly that way, and an empty date text, the smallest
// text, comes last. The discover page's latest entries and the collection pages' date
// sort both use it.
void sortByDate(QList<Entry> &entries);

} // namespace nvl
