#pragma once

#include "library/Language.h"
#include "library/Shelf.h"

#include <QString>
#include <QStringList>

namespace nvl {

// The landing page's own text table: short keys, seven texts each in Language
// order. The landing page does not use the application-wide Copy table.
class LandingCopy
{
public:
    // The key's text in `language`; a key the table lacks comes back unchanged, so
    // that it shows on screen under its own name.
    static QString text(const QString &key, Language language);

    // The landing page's name of a shelf ("journal" is the think tank, "blog" the
    // updates); every shelf without a name of its own is "All".
    static QString shelfTitle(Shelf shelf, Language language);

    // Every key of the table, in the order of its list.
    static const QStringList &keys();
};

} // namespace nvl
