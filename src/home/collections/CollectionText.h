#pragma once

#include "library/Language.h"
#include "library/ReadingState.h"
#include "library/Shelf.h"
#include "platform/ui/Appearance.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace nvl {

// The collection pages' own seven-language texts, their accent colours and the labels
// of the recent page's date groups.
namespace CollectionText {

enum class Key {
    savedTagline,
    recentTagline,
    continueCaption,
    displayMenu,
    sortPicker,
    styleList,
    styleCompact,
    styleCards,
    styleGrid,
    sortTitle,
    sortDate,
    earlier,
};

// The text in `language`; a language a row lacks shows the English text.
QString text(Key key, Language language);

// The shelf's tagline: the saved page's for saved, the recent page's for any other shelf.
QString tagline(Shelf shelf, Language language);

// The accent of the saved page, or of the recent page for any other shelf.
QColor accent(Shelf shelf, ColorScheme scheme);

// The date pattern of the year, the abbreviated month and the day in `language`'s own
// order and punctuation ("MMM d, yyyy" in English, "yyyy年M月d日" in Chinese), as
// QLocale::toString reads patterns.
QString datePattern(Language language);

// The label of a visit's date group: the visit's calendar date in `zone`, formatted
// with datePattern() in the locale of Language::html; without a visit, the text of the
// group of entries never visited ("Earlier" in English).
QString dateGroup(const std::optional<QDateTime> &visit, Language language, const QTimeZone &zone);

// The visit time the reading state holds for a record, if any.
std::optional<QDateTime> visitOf(const ReadingState &state, const RecordKey &key);

} // namespace CollectionText
} // namespace nvl
