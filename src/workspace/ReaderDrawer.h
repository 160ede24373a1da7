#pragma once

#include <QtGlobal>

namespace nvl {

// The columns that can slide over the workspace from the left when the layout has no
// room to place them.
enum class ReaderDrawer { sidebar, listing, contents };

inline size_t qHash(ReaderDrawer drawer, size_t seed = 0) noexcept
{
    return ::qHash(int(drawer), seed);
}

} // namespace nvl
