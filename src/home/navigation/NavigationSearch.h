#pragma once

#include "home/navigation/DesktopNavigationSnapshot.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace nvl {

// The link directory's search. A term is found in a text when the text contains it
// regardless of letter case and of accents: both sides are folded the same way, by
// canonical decomposition, removal of the combining diacritical marks (U+0300 to
// U+036F) and full case folding. Marks outside that block (Thai vowels and tones, the
// kana voicing marks) stay significant.
class NavigationSearch
{
public:
    static QString fold(QStringView text);

    // A link's title, summary and address as written, folded.
    static NavigationSearchKey key(const DesktopNavigationLink &link);

    // The sections to list: those of `sections` that are `selectedSection` (all of them
    // when none is chosen), and, when `query` holds more than blanks, within them only
    // the links whose title, summary or address contains the query without its outer
    // blanks; groups and sections left without links are dropped. Group and section
    // titles are not searched. Order is kept throughout.
    static QList<DesktopNavigationSection> filtered(const QList<DesktopNavigationSection> &sections,
        const std::optional<QString> &selectedSection, const QString &query);
};

} // namespace nvl
