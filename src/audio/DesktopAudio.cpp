#include "audio/DesktopAudio.h"

#include "audio/LazySpeechEngine.h"
#include "audio/QtSpeechEngine.h"
#include "audio/SoundFilePlayer.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QVariantMap>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// A paused track this close to its end starts again from the beginning.
constexpr double restartMargin = 0.1;
// A position is never set closer to the end than this, so a restored or sought track
// still has something to play.
constexpr double endMargin = 0.05;

double clampedPosition(double seconds, double duration)
{
    return std::min(std::max(seconds, 0.0), std::max(duration - endMargin, 0.0));
}

} // namespace

QString DesktopAudio::raw(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off:
        return u"off"_s;
    case RepeatMode::all:
        return u"all"_s;
    case RepeatMode::one:
        return u"one"_s;
    }
    return u"off"_s;
}

std::optional<DesktopAudio::RepeatMode> DesktopAudio::repeatModeFromRaw(const QString &text)
{
    for (const RepeatMode mode : {RepeatMode::off, RepeatMode::all, RepeatMode::one}) {
        if (raw(mode) == text)
            return mode;
    }
    return std::nullopt;
}

DesktopAudio::DesktopAudio(Clock &clock, UserDefaults &defaults, DesktopMusicCatalog library,
    MusicPlayerOpener openPlayer, SpeechEngine *speech, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_library(std::move(library))
    , m_openPlayer(std::move(openPlayer))
    , m_speech(speech)
{
    if (m_speech) {
        // Queued: the engine may report from inside its own calls (stop() cancels), and
        // a report belongs to the service's next turn of the main loop, not the middle of
        // one of its operations.
        connect(m_speech, &SpeechEngine::finished, this, &DesktopAudio::utteranceFinished, Qt::QueuedConnection);
        connect(m_speech, &SpeechEngine::cancelled, this, &DesktopAudio::utteranceCancelled, Qt::QueuedConnection);
        connect(m_speech, &SpeechEngine::voicesChanged, this, &DesktopAudio::voicesListed, Qt::QueuedConnection);
    }
    restore();
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &DesktopAudio::checkpoint);
}

DesktopAudio::~DesktopAudio() = default;

DesktopAudio &DesktopAudio::shared()
{
    // Never destroyed: the player and the engine may still report while the process
    // ends, and the last checkpoint runs on aboutToQuit.
    static DesktopAudio *const instance = [] {
        // Most starts narrate nothing: the desktop's engine (its synthesisers, their
        // voices, speech-dispatcher) is made when narration or the voice menu needs it.
        auto *speech = new LazySpeechEngine([] { return std::make_unique<QtSpeechEngine>(); });
        auto *audio = new DesktopAudio(
            Clock::system(), UserDefaults::standard(), DesktopMusicCatalog::bundled(), SoundFilePlayer::open, speech);
        speech->setParent(audio);
        return audio;
    }();
    return *instance;
}

void DesktopAudio::clearNarrationError()
{
    publish(m_narrationError, std::optional<QString>());
}

// Start-up: the saved state decides the loaded track, its position, shuffle and repeat.
void DesktopAudio::restore()
{
    const QVariant savedValue = m_defaults.value(stateKey);
    const QVariantMap saved = savedValue.typeId() == QMetaType::QVariantMap ? savedValue.toMap() : QVariantMap();
    const QVariant shuffle = saved.value(u"shuffle"_s);
    m_isShuffled = shuffle.typeId() == QMetaType::Bool && shuffle.toBool();
    const QVariant repeat = saved.value(u"repeat"_s);
    m_repeatMode = repeat.typeId() == QMetaType::QString
        ? repeatModeFromRaw(repeat.toString()).value_or(RepeatMode::off)
        : RepeatMode::off;

    const QList<DesktopMusicTrack> playable = tracks();
    if (!playable.isEmpty()) {
        const QVariant savedTrack = saved.value(u"track"_s);
        const QString savedId = savedTrack.typeId() == QMetaType::QString ? savedTrack.toString() : QString();
        const auto match = std::find_if(playable.cbegin(), playable.cend(),
            [&savedId](const DesktopMusicTrack &track) { return !savedId.isNull() && track.id == savedId; });
        const DesktopMusicTrack &track = match != playable.cend() ? *match : playable.first();
        double position = 0;
        const QVariant elapsed = saved.value(u"elapsed"_s);
        // User defaults keep a whole number as an integer, whoever wrote it.
        const bool isNumber = elapsed.typeId() == QMetaType::Double || elapsed.typeId() == QMetaType::LongLong;
        if (match != playable.cend() && isNumber)
            position = elapsed.toDouble();
        prepare(track, position);
    }
    rebuildOrder();
}

// Loads a track at a position without starting it.
void DesktopAudio::prepare(const DesktopMusicTrack &track, double seconds)
{
    dropPlayer();
    publish(m_track, std::optional<DesktopMusicTrack>(track));
    publish(m_elapsed, 0.0);
    publish(m_duration, 0.0);
    publish(m_failed, false);

    const std::optional<QString> path = track.audioPath(m_library.folder);
    if (!path) {
        publish(m_failed, true);
        return;
    }
    std::unique_ptr<MusicPlayer> player;
    try {
        player = m_openPlayer(*path);
    } catch (const MusicPlayerError &) {
        publish(m_failed, true);
        return;
    }
    if (!player || !(player->duration() > 0)) {
        publish(m_failed, true);
        return;
    }
    const quint64 generation = ++m_playerGeneration;
    // Queued, with the service as context: a report reaches the service on a later turn
    // of its own thread and never after the service is gone; the generation tells
    // whether the reporting player is still the current one by then.
    connect(
        player.get(), &MusicPlayer::finished, this,
        [this, generation](bool successfully) { playerFinished(generation, successfully); }, Qt::QueuedConnection);
    connect(
        player.get(), &MusicPlayer::decodeFailed, this, [this, generation] { playerDecodeFailed(generation); },
        Qt::QueuedConnection);
    const double position = std::isfinite(seconds) ? clampedPosition(seconds, player->duration()) : 0.0;
    player->setCurrentTime(position);
    m_player = std::move(player);
    publish(m_duration, m_player->duration());
    publish(m_elapsed, m_player->currentTime());
}

void DesktopAudio::dropPlayer()
{
    if (!m_player)
        return;
    m_player->disconnect(this);
    m_player->stop();
    m_player.reset();
}

void DesktopAudio::playMusic()
{
    std::optional<DesktopMusicTrack> track = m_track;
    if (!track) {
        const QList<DesktopMusicTrack> playable = tracks();
        if (playable.isEmpty())
            return;
        track = playable.first();
    }
    endSpeech();
    if (!m_player)
        prepare(*track, 0);

    m_mode = Mode::music;
    publish(m_isSpeaking, false);
    publish(m_playbackTitle, track->title);
    publish(m_hasPlayback, true);

    if (!m_player) {
        publish(m_failed, true);
        publish(m_isPlaying, false);
        return;
    }
    if (m_player->currentTime() >= m_player->duration() - restartMargin)
        m_player->setCurrentTime(0);
    if (!m_player->play()) {
        // No audio device, or it refused: the position stays where it was, and so
        // does the saved one.
        publish(m_failed, true);
        publish(m_isPlaying, false);
        return;
    }
    publish(m_failed, false);
    publish(m_isPlaying, true);
    startClock();
    checkpoint();
}

void DesktopAudio::pauseMusic()
{
    if (m_player)
        m_player->pause();
    stopClock();
    if (m_mode == Mode::music)
        publish(m_isPlaying, false);
    checkpoint();
}

void DesktopAudio::endSpeech()
{
    // The ids go first, so that the cancel reports of the utterances stopped here find
    // nothing to end.
    m_speechIDs.clear();
    m_speakingKey.reset();
    m_waiting.reset();
    if (m_speech)
        m_speech->stop();
    publish(m_isSpeaking, false);
    if (m_mode == Mode::speech)
        clearPlayback();
}

void DesktopAudio::clearPlayback()
{
    m_mode = Mode::none;
    publish(m_hasPlayback, false);
    publish(m_playbackTitle, QString());
    publish(m_isPlaying, false);
    publish(m_isSpeaking, false);
}

void DesktopAudio::toggle()
{
    switch (m_mode) {
    case Mode::none:
        playMusic();
        return;
    case Mode::music:
        if (m_isPlaying)
            pauseMusic();
        else
            playMusic();
        return;
    case Mode::speech:
        if (!m_speech)
            return;
        // Nothing is queued yet: the narration starts paused or playing as the bar was left.
        if (m_waiting) {
            publish(m_isPlaying, !m_isPlaying);
            return;
        }
        if (m_isPlaying) {
            if (m_speech->pause())
                publish(m_isPlaying, false);
        } else if (m_speech->resume()) {
            publish(m_isPlaying, true);
        }
        return;
    }
}

void DesktopAudio::toggleMusic()
{
    if (m_mode == Mode::music && m_isPlaying)
        pauseMusic();
    else
        playMusic();
}

void DesktopAudio::choose(const DesktopMusicTrack &track)
{
    endSpeech();
    if (m_track && m_track->id == track.id && m_player) {
        playMusic();
        return;
    }
    pauseMusic();
    prepare(track, 0);
    rebuildOrder();
    playMusic();
}

void DesktopAudio::skip(int offset)
{
    if (m_order.isEmpty())
        return;
    const bool wasSounding = musicIsPlaying();
    const qsizetype current = m_track ? std::max<qsizetype>(m_order.indexOf(m_track->id), 0) : 0;
    const qsizetype count = m_order.size();
    const qsizetype next = ((current + offset) % count + count) % count;
    const std::optional<DesktopMusicTrack> track = playableTrack(m_order.at(next));
    if (!track)
        return;
    pauseMusic();
    prepare(*track, 0);
    checkpoint();
    if (wasSounding)
        playMusic();
    else if (m_mode == Mode::music)
        publish(m_playbackTitle, track->title);
}

void DesktopAudio::seek(double seconds)
{
    if (!std::isfinite(seconds) || !m_player)
        return;
    m_player->setCurrentTime(clampedPosition(seconds, m_player->duration()));
    publish(m_elapsed, m_player->currentTime());
    checkpoint();
}

void DesktopAudio::toggleShuffle()
{
    publish(m_isShuffled, !m_isShuffled);
    rebuildOrder();
    checkpoint();
}

void DesktopAudio::cycleRepeat()
{
    switch (m_repeatMode) {
    case RepeatMode::off:
        publish(m_repeatMode, RepeatMode::all);
        break;
    case RepeatMode::all:
        publish(m_repeatMode, RepeatMode::one);
        break;
    case RepeatMode::one:
        publish(m_repeatMode, RepeatMode::off);
        break;
    }
    checkpoint();
}

void DesktopAudio::stop()
{
    const Mode mode = m_mode;
    pauseMusic();
    endSpeech();
    if (mode == Mode::music) {
        if (m_player) {
            m_player->stop();
            m_player->setCurrentTime(0);
        }
        publish(m_elapsed, 0.0);
        checkpoint();
    }
    clearPlayback();
}

void DesktopAudio::checkpoint()
{
    save(Wait::forDisk);
}

void DesktopAudio::save(Wait wait)
{
    if (m_player)
        publish(m_elapsed, m_player->currentTime());
    if (!m_track)
        return;
    const QVariantMap state {
        {u"track"_s, m_track->id},
        {u"elapsed"_s, m_elapsed},
        {u"shuffle"_s, m_isShuffled},
        {u"repeat"_s, raw(m_repeatMode)},
    };
    if (wait == Wait::forDisk)
        m_defaults.set(stateKey, state);
    else
        m_defaults.setInBackground(stateKey, state);
}

void DesktopAudio::rebuildOrder()
{
    QStringList ids;
    for (const DesktopMusicTrack &track : tracks())
        ids.append(track.id);
    if (!m_isShuffled) {
        m_order = ids;
        return;
    }
    QStringList order;
    if (m_track) {
        order.append(m_track->id);
        ids.removeOne(m_track->id);
    }
    // Fisher–Yates over the system's secure source: every order is equally likely.
    QRandomGenerator *random = QRandomGenerator::system();
    for (qsizetype last = ids.size() - 1; last > 0; --last)
        ids.swapItemsAt(last, qsizetype(random->bounded(quint64(last) + 1)));
    order.append(ids);
    m_order = order;
}

std::optional<DesktopMusicTrack> DesktopAudio::playableTrack(const QString &id) const
{
    for (const DesktopMusicTrack &track : tracks()) {
        if (track.id == id)
            return track;
    }
    return std::nullopt;
}

void DesktopAudio::startClock()
{
    stopClock();
    m_tickCount = 0;
    m_timer = m_clock.singleShot(tickInterval, [this] { tick(); });
}

void DesktopAudio::stopClock()
{
    m_timer.reset();
}

void DesktopAudio::tick()
{
    if (m_mode != Mode::music || !m_isPlaying || !m_player) {
        m_timer.reset();
        return;
    }
    // The next tick is asked for first, so a slow save does not shift the clock.
    m_timer = m_clock.singleShot(tickInterval, [this] { tick(); });
    publish(m_elapsed, m_player->currentTime());
    ++m_tickCount;
    // Playing writes often: the main thread does not wait for the disk.
    if (m_tickCount % ticksPerSave == 0)
        save(Wait::no);
}

void DesktopAudio::playerFinished(quint64 generation, bool successfully)
{
    if (generation != m_playerGeneration || !m_player || m_mode != Mode::music)
        return;
    pauseMusic();
    if (!successfully) {
        publish(m_failed, true);
        return;
    }
    const qsizetype position = (m_track ? std::max<qsizetype>(m_order.indexOf(m_track->id), 0) : 0) + 1;
    if (m_repeatMode == RepeatMode::one) {
        seek(0);
        playMusic();
    } else if (position < m_order.size()) {
        skip(1);
        playMusic();
    } else if (m_repeatMode == RepeatMode::all) {
        skip(1);
        playMusic();
    } else {
        seek(0);
    }
}

void DesktopAudio::playerDecodeFailed(quint64 generation)
{
    if (generation != m_playerGeneration || !m_player)
        return;
    pauseMusic();
    publish(m_failed, true);
    dropPlayer();
}

} // namespace nvl
