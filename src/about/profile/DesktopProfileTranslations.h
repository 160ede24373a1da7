#pragma once

#include "library/Language.h"
#include "library/PairText.h"

#include <QString>

namespace nvl {

// The about page's interface words in the five languages besides Chinese and English.
namespace DesktopProfileTranslations {

// The bundle's "Profile/ui-translations.json", read on first use and kept for the life of
// the process. A file that is missing or not exactly an object of objects of strings gives
// the empty table, and every word shows in English.
const PairTable &values();

// The page's word for a Chinese and English pair: the Chinese text for zh, the English text
// for en, else the table's translation of the exact Chinese text (shown even when empty),
// else the English text. The dashboard keeps a twin of this over its own file.
QString text(Language language, const QString &zh, const QString &en);
// The same rule over another table.
QString text(Language language, const QString &zh, const QString &en, const PairTable &table);

} // namespace DesktopProfileTranslations
} // namespace nvl
