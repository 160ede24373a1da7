#pragma once

#include "library/Language.h"

#include <QString>

namespace nvl {

// The audio service's own words, one text per language. Narration failures are told
// in the article's language, whatever the interface language is.
enum class DesktopMusicWord {
    narrationUnreadable,
    narrationNoVoice,
};

// The word's text in `language`.
QString text(DesktopMusicWord word, Language language);

} // namespace nvl
