/*
 * Passes the backend's calls on to one QTextToSpeech object and turns its states and errors into
 * the backend's signals. A voice is known here by locale and name, the pair that voiceNames lists
 * and selectVoice looks up again. Voice and rate are settings of the engine object, so they are
 * set before say.
 */
#include "QtTextToSpeechBackend.h"

#include <QVoice>

namespace nvl {

QtTextToSpeechBackend::QtTextToSpeechBackend(const QString &engine, QObject *parent)
    : TextToSpeechBackend(parent)
    , m_speech(engine)
{
    connect(&m_speech, &QTextToSpeech::stateChanged, this, &QtTextToSpeechBackend::reportState);
    // Without an audio device the engine reports its errors here and may stay in its
    // error state, so that later texts fail without a change of state.
    connect(&m_speech, &QTextToSpeech::errorOccurred, this, &TextToSpeechBackend::failed);
}

QString QtTextToSpeechBackend::engineName() const
{
    return m_speech.engine();
}

QList<QLocale> QtTextToSpeechBackend::locales()
{
    return m_speech.availableLocales();
}

QStringList QtTextToSpeechBackend::voiceNames(const QLocale &locale)
{
    // Qt lists only the voices of the current locale.
    const QLocale current = m_speech.locale();
    m_speech.setLocale(locale);
    QStringList names;
    for (const QVoice &voice : m_speech.availableVoices())
        names.append(voice.name());
    // Puts the earlier locale back, so that selectVoice compares against that one and not the last
    // one listed.
    m_speech.setLocale(current);
    return names;
}

void QtTextToSpeechBackend::selectVoice(const QLocale &locale, const QString &name)
{
    // The locale comes before the search, because availableVoices covers the current locale alone.
    if (m_speech.locale() != locale)
        m_speech.setLocale(locale);
    // The first voice of that name wins; without a match the locale's present voice stays.
    for (const QVoice &voice : m_speech.availableVoices()) {
        if (voice.name() == name) {
            m_speech.setVoice(voice);
            return;
        }
    }
}

void QtTextToSpeechBackend::setRate(double rate)
{
    // Qt takes -1 to 1 with 0 as normal speed, the range of QtSpeechEngine::backendRate.
    m_speech.setRate(rate);
}

void QtTextToSpeechBackend::say(const QString &text)
{
    m_speech.say(text);
}

void QtTextToSpeechBackend::pause()
{
    m_speech.pause(QTextToSpeech::BoundaryHint::Immediate);
}

void QtTextToSpeechBackend::resume()
{
    m_speech.resume();
}

void QtTextToSpeechBackend::stop()
{
    m_speech.stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtTextToSpeechBackend::reportState(QTextToSpeech::State state)
{
    // A state without a case here is not reported.
    switch (state) {
    case QTextToSpeech::Ready:
        Q_EMIT stateChanged(State::ready);
        break;
    case QTextToSpeech::Speaking:
        Q_EMIT stateChanged(State::speaking);
        break;
    case QTextToSpeech::Paused:
        Q_EMIT stateChanged(State::paused);
        break;
    case QTextToSpeech::Error:
        Q_EMIT stateChanged(State::failed);
        break;
    }
}

} // namespace nvl
