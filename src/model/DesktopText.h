#pragma once

#include "library/Language.h"

#include <QString>

namespace nvl {

// Interface words written where they are used, as a Chinese and English pair; the
// other five languages come from a table inside the program, keyed by the exact
// Chinese text. A pair the table does not know shows its English text in those
// languages (the rule of pairText, shared with the bundle's translation files).
namespace DesktopText {

QString get(Language language, const QString &zh, const QString &en);

} // namespace DesktopText
} // namespace nvl
