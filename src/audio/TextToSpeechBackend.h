#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

namespace nvl {

// The calls of a desktop text-to-speech engine that QtSpeechEngine builds its queue on:
// one text at a time, voices listed per locale, a state that tells when the text is
// spoken. It stands in front of QTextToSpeech so that the queue can be tested without a
// synthesiser.
class TextToSpeechBackend : public QObject
{
    Q_OBJECT
public:
    enum class State { ready, speaking, paused, failed };

    using QObject::QObject;
    ~TextToSpeechBackend() override = default;

    // The engine's name, part of every voice id.
    virtual QString engineName() const = 0;
    // Whether locales() and voiceNames() give the engine's voices yet: an engine that
    // lists them away from the main thread gives none until it reports `listed`.
    virtual bool isListed() const { return true; }
    // The locales that have voices, in the engine's order.
    virtual QList<QLocale> locales() = 0;
    // The names of the voices of `locale`, in the engine's order.
    virtual QStringList voiceNames(const QLocale &locale) = 0;

    // Chooses the voice for the texts that follow.
    virtual void selectVoice(const QLocale &locale, const QString &name) = 0;
    // The speed for the texts that follow, from -1 (slowest) through 0 (normal) to 1.
    virtual void setRate(double rate) = 0;
    // Speaks `text`, interrupting whatever is being spoken.
    virtual void say(const QString &text) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void stateChanged(nvl::TextToSpeechBackend::State state);
    // The engine could not speak the text it was given (no audio device, for one).
    void failed();
    // The voices are known now (see isListed()).
    void listed();
};

} // namespace nvl
