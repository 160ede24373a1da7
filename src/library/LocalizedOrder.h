#pragma once

#include <QCollator>

namespace nvl {

// The order a file browser gives names: in the current locale, case-insensitive, with
// digit runs compared by their value ("Region 2" before "Region 10"). Every list the
// reader sorts by name uses this one collator; callers add their own tie-break.
QCollator localizedCollator();

} // namespace nvl
