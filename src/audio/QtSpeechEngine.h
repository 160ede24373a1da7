#pragma once

#include "TextToSpeechBackend.h"
#include "platform/SpeechEngine.h"

#include <QLocale>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace nvl {

// The desktop's speech engine. The synthesiser behind it speaks one text at a time with
// no ids and no queue, so the queue, the ids and the pause after each utterance are kept
// here: the next utterance goes to the synthesiser when the one before it has been spoken
// and its pause is over.
//
// A synthesiser error (on a machine without an audio device, every text fails) ends the
// current utterance as cancelled and drops the queue behind it, each utterance reported
// cancelled in order, so that whoever waits on them never waits for ever; what comes
// after is tried afresh.
//
// Several synthesisers may stand behind it, in order of preference: their voices are
// listed in that order (a language's first voice is that of the first synthesiser that
// speaks it), and each utterance is spoken by the synthesiser of its voice.
class QtSpeechEngine final : public SpeechEngine
{
    Q_OBJECT
public:
    // Over the desktop's synthesisers: flite first, whose voices are English only, then
    // speech-dispatcher (espeak-ng's voices for most languages) on a thread of its own,
    // then any other engine Qt has a plugin for.
    explicit QtSpeechEngine(QObject *parent = nullptr);
    explicit QtSpeechEngine(std::unique_ptr<TextToSpeechBackend> backend, QObject *parent = nullptr);
    explicit QtSpeechEngine(std::vector<std::unique_ptr<TextToSpeechBackend>> backends, QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    // The desktop's synthesisers, as the first constructor takes them.
    static std::vector<std::unique_ptr<TextToSpeechBackend>> desktopBackends();

    QList<SpeechVoice> voices() const override;
    // Whether every synthesiser has listed its voices; `voicesChanged` tells when a
    // late one has.
    bool allListed() const override;
    UtteranceId enqueue(const SpeechUtterance &utterance) override;
    bool pause() override;
    bool resume() override;
    void stop() override;

    // The synthesiser's speed for a rate factor: the factors minimumRate, defaultRate and
    // maximumRate become -1, 0 and 1, linearly between them and clamped outside; a factor
    // that is not a number speaks at the normal speed.
    static double backendRate(double factor);

    // The id of a voice: the same for the same engine, locale and voice name in every run.
    static QString voiceId(const QString &engineName, const QString &language, const QString &voiceName);

    // A BCP 47 tag of language and region ("en-US") for a locale.
    static QString languageTag(const QLocale &locale);

private:
    struct Queued
    {
        UtteranceId id = 0;
        SpeechUtterance utterance;
    };
    // Where a voice lives in the synthesisers, beside voices() at the same index.
    struct BackendVoice
    {
        size_t backend = 0;
        QLocale locale;
        QString name;
    };

    void listVoices();
    void scheduleNext(double pauseSeconds);
    void speakNext();
    void speakCurrent();
    void followState(size_t backend, TextToSpeechBackend::State state);
    void finishCurrent();
    void failCurrent();
    std::vector<UtteranceId> dropAll();

    TextToSpeechBackend &current() { return *m_backends[m_currentBackend]; }

    std::vector<std::unique_ptr<TextToSpeechBackend>> m_backends;
    QList<SpeechVoice> m_voices;
    std::vector<BackendVoice> m_backendVoices;

    std::deque<Queued> m_queue;
    // The utterance handed to the synthesiser; `m_currentStarted` once the synthesiser
    // said it is speaking it, so that a late "ready" from an earlier text is not taken
    // for its end.
    std::optional<Queued> m_current;
    bool m_currentStarted = false;
    // The synthesiser that speaks the current utterance; reports of the others are not
    // about it.
    size_t m_currentBackend = 0;
    bool m_paused = false;
    // The pause after an utterance (or no time at all) before the next one starts; its
    // time left while paused in it.
    QTimer m_gap;
    int m_gapLeftMs = 0;
    UtteranceId m_lastId = 0;
};

} // namespace nvl
