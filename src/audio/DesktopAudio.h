#pragma once

#include "audio/DesktopMusicCatalog.h"
#include "audio/DesktopMusicTrack.h"
#include "audio/DesktopMusicWord.h"
#include "audio/MusicPlayer.h"
#include "library/RecordKey.h"
#include "platform/Clock.h"
#include "platform/SpeechEngine.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace nvl {

struct Article;
struct Entry;
class UserDefaults;

// The one audio service of the process: the bundled music with its play order,
// shuffle and repeat, and the narration of articles. Music and narration never sound
// together; the service is always in exactly one mode. Where listening stopped is
// saved in the user defaults under "desktopMusicState" and restored at start.
// Main thread only.
class DesktopAudio : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAudio)

public:
    enum class RepeatMode { off, all, one };
    enum class Mode { none, music, speech };

    static QString raw(RepeatMode mode);
    static std::optional<RepeatMode> repeatModeFromRaw(const QString &text);

    static inline const QString stateKey = QStringLiteral("desktopMusicState");
    // The clock ticks this often while music plays; every `ticksPerSave`th tick saves.
    static constexpr std::chrono::milliseconds tickInterval {250};
    static constexpr int ticksPerSave = 20;

    // The service restores the saved state at once: the saved track is loaded (not
    // played). `speech` may be null where the desktop has no speech engine; narration
    // then finds no voice.
    DesktopAudio(Clock &clock, UserDefaults &defaults, DesktopMusicCatalog library, MusicPlayerOpener openPlayer,
        SpeechEngine *speech, QObject *parent = nullptr);
    ~DesktopAudio() override;

    // The process's service over the bundled music, the standard user defaults, the
    // system clock and the desktop's players; created on first use. Its speech engine is
    // made when narration or the voice menu first needs it (LazySpeechEngine).
    static DesktopAudio &shared();

    // Published state (see changed()).
    bool hasPlayback() const { return m_hasPlayback; }
    const QString &playbackTitle() const { return m_playbackTitle; }
    bool isSpeaking() const { return m_isSpeaking; }
    bool isPlaying() const { return m_isPlaying; }
    const std::optional<DesktopMusicTrack> &track() const { return m_track; }
    double duration() const { return m_duration; }
    double elapsed() const { return m_elapsed; }
    bool failed() const { return m_failed; }
    const std::optional<QString> &narrationError() const { return m_narrationError; }
    void clearNarrationError();
    bool isShuffled() const { return m_isShuffled; }
    RepeatMode repeatMode() const { return m_repeatMode; }

    // The engine narration speaks with (null without one) and the store its settings are
    // read from, for the settings sheet's read-aloud card.
    SpeechEngine *speechEngine() const { return m_speech; }
    UserDefaults &defaults() const { return m_defaults; }

    const DesktopMusicCatalog &library() const { return m_library; }
    QList<DesktopMusicTrack> tracks() const { return m_library.playableTracks(); }
    bool musicIsPlaying() const { return m_mode == Mode::music && m_isPlaying; }
    Mode mode() const { return m_mode; }
    const QStringList &order() const { return m_order; }

    // The playback bar's play/pause: starts music when nothing is active, pauses or
    // resumes music or narration.
    void toggle();
    // The music page's play/pause: pauses playing music, otherwise plays music (ending narration).
    void toggleMusic();
    void choose(const DesktopMusicTrack &track);
    void skip(int offset);
    void seek(double seconds);
    void toggleShuffle();
    void cycleRepeat();
    // Silences everything, rewinds music to the start and clears the bar.
    void stop();
    // Saves the player state; also run when the application is about to quit.
    void checkpoint();

    // Narrates an entry's article; asking again for the entry being narrated pauses or resumes it.
    void speak(const Entry &entry, const Article &article);

Q_SIGNALS:
    // Some published state changed.
    void changed();

private:
    void restore();
    void prepare(const DesktopMusicTrack &track, double seconds);
    void playMusic();
    void pauseMusic();
    void endSpeech();
    void clearPlayback();
    void rebuildOrder();
    std::optional<DesktopMusicTrack> playableTrack(const QString &id) const;

    void startClock();
    void stopClock();
    void tick();
    enum class Wait { forDisk, no };
    void save(Wait wait);

    void playerFinished(quint64 generation, bool successfully);
    void playerDecodeFailed(quint64 generation);
    void dropPlayer();

    std::optional<SpeechVoice> voiceFor(Language language) const;
    bool voiceIsKnown(Language language) const;
    void startNarration(const Entry &entry);
    void enqueueNarration(const QStringList &pieces, const SpeechVoice &voice);
    void voicesListed();
    double speechRate() const;
    void failNarration(DesktopMusicWord message, Language language);
    void utteranceFinished(SpeechEngine::UtteranceId id);
    void utteranceCancelled(SpeechEngine::UtteranceId id);

    template<typename T> void publish(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    Clock &m_clock;
    UserDefaults &m_defaults;
    const DesktopMusicCatalog m_library;
    MusicPlayerOpener m_openPlayer;
    SpeechEngine *m_speech;

    bool m_hasPlayback = false;
    QString m_playbackTitle;
    bool m_isSpeaking = false;
    bool m_isPlaying = false;
    std::optional<DesktopMusicTrack> m_track;
    double m_duration = 0;
    double m_elapsed = 0;
    bool m_failed = false;
    std::optional<QString> m_narrationError;
    bool m_isShuffled = false;
    RepeatMode m_repeatMode = RepeatMode::off;

    Mode m_mode = Mode::none;
    std::unique_ptr<MusicPlayer> m_player;
    // Counts the players made, so that a report of a replaced player is told apart
    // even when the new one happens to live at the same address.
    quint64 m_playerGeneration = 0;
    QSet<SpeechEngine::UtteranceId> m_speechIDs;
    // A narration that waits for the engine to list the voices its language may have: it
    // has started (the bar shows it), and is spoken once the voice is known.
    struct WaitingNarration
    {
        Language language;
        QStringList pieces;
    };
    std::optional<WaitingNarration> m_waiting;
    std::optional<RecordKey> m_speakingKey;
    std::unique_ptr<Clock::Timer> m_timer;
    int m_tickCount = 0;
    QStringList m_order;
};

} // namespace nvl
