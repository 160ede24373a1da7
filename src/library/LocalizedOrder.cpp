#include "library/LocalizedOrder.h"

#include <QLocale>

namespace nvl {

QCollator localizedCollator()
{
    // Qt's collator in the C locale compares UTF-16 units and ignores numeric mode, so a
    // system without a language setting would put "item 10" before "Item 2". English
    // collation is the neutral (root) order there.
    const QLocale current;
    QCollator collator(current.language() == QLocale::C ? QLocale(QLocale::English) : current);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace nvl
