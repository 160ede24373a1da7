#pragma once

#include "library/Entry.h"

#include <QString>
#include <optional>

namespace nvl {

// The library record that a link to the website stands for, and the place in it to
// open at (a heading id, or the book's chapter list).
struct LinkedEntry
{
    Entry entry;
    std::optional<QString> anchor;

    bool operator==(const LinkedEntry &) const = default;
};

} // namespace nvl
