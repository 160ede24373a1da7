#pragma once

// Readable failure messages for the library's vocabulary values, beside the Qt ones.

#include "library/Language.h"
#include "library/Shelf.h"
#include "platform/Url.h"
#include "support/QtPrinting.h"

#include <ostream>

namespace nvl {

inline void PrintTo(Language language, std::ostream *out)
{
    *out << raw(language).toStdString();
}

inline void PrintTo(Shelf shelf, std::ostream *out)
{
    *out << raw(shelf).toStdString();
}

inline void PrintTo(const Url &url, std::ostream *out)
{
    *out << '<' << url.text().toStdString() << '>';
}

} // namespace nvl
