#pragma once

#include "library/Language.h"

#include <QString>

namespace nvl {

// The audio service's own words, one text per language: narration failures, told in
// the article's language whatever the interface language is, and the music page's words.
enum class DesktopMusicWord {
    narrationUnreadable,
    narrationNoVoice,
    // The music page.
    music,
    introduction,
    availableOffline,
    noOfflineMusic,
    nowPlaying,
    currentTrack,
    playbackPosition,
    play,
    pause,
    previousTrack,
    nextTrack,
    audioUnavailable,
    playlist,
    shuffle,
    on,
    off,
    repeatOff,
    repeatAll,
    repeatOne,
};

// The word's text in `language`.
QString text(DesktopMusicWord word, Language language);

} // namespace nvl
