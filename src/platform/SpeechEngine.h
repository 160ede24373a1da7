#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

namespace nvl {

// One installed voice. The id stays the same across restarts (the listener's choice is
// stored under it); the language is a BCP 47 tag such as "en-US" or "zh-CN".
struct SpeechVoice
{
    enum class Quality { standard, enhanced };

    QString id;
    QString name;
    QString language;
    Quality quality = Quality::standard;

    bool operator==(const SpeechVoice &) const = default;
};

// One piece of text to speak. The rate is a factor of the engine's normal speed
// (1 is normal, within minimumRate()…maximumRate()); the pause is silence after it.
struct SpeechUtterance
{
    QString text;
    QString voiceId;
    double rate = 1.0;
    double pauseAfterSeconds = 0.0;

    bool operator==(const SpeechUtterance &) const = default;
};

// A speech synthesiser that queues utterances and speaks them one after another,
// reporting each one's end by its id: `finished` when it was spoken to the end,
// `cancelled` when stop() dropped it or the engine failed while speaking it. The
// program gives the audio service the desktop's engine; tests a scripted fake.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    using UtteranceId = std::uint64_t;

    static constexpr double defaultRate = 1.0;
    static constexpr double minimumRate = 0.5;
    static constexpr double maximumRate = 1.5;

    using QObject::QObject;
    ~SpeechEngine() override = default;

    // The installed voices, in the engine's order.
    virtual QList<SpeechVoice> voices() const = 0;
    // Whether voices() lists them all: an engine whose synthesisers list their voices
    // late lists only some until then, and says `voicesChanged` as more come.
    virtual bool allListed() const { return true; }

    // Queues `utterance` behind those already queued and returns its id (never 0).
    virtual UtteranceId enqueue(const SpeechUtterance &utterance) = 0;

    // Pauses at once, inside the current utterance; false when nothing can be paused.
    virtual bool pause() = 0;
    // Continues a paused utterance; false when nothing is paused.
    virtual bool resume() = 0;
    // Stops at once and drops the queue; every dropped utterance reports `cancelled`.
    virtual void stop() = 0;

Q_SIGNALS:
    // The installed voices changed: a synthesiser that lists them late has listed them.
    void voicesChanged();
    void finished(nvl::SpeechEngine::UtteranceId id);
    void cancelled(nvl::SpeechEngine::UtteranceId id);
};

} // namespace nvl
