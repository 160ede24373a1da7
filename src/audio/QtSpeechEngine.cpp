#include "QtSpeechEngine.h"

#include "QtTextToSpeechBackend.h"

#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

// Longer pauses are a mistake of the caller; a day keeps the milliseconds within an int.
constexpr double longestPauseSeconds = 24 * 60 * 60;

bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.isSpace(); });
}

} // namespace

QtSpeechEngine::QtSpeechEngine(QObject *parent)
    : QtSpeechEngine(std::make_unique<QtTextToSpeechBackend>(), parent)
{
}

QtSpeechEngine::QtSpeechEngine(std::unique_ptr<TextToSpeechBackend> backend, QObject *parent)
    : SpeechEngine(parent)
    , m_backend(std::move(backend))
{
    m_gap.setSingleShot(true);
    connect(&m_gap, &QTimer::timeout, this, &QtSpeechEngine::speakNext);
    connect(m_backend.get(), &TextToSpeechBackend::stateChanged, this, &QtSpeechEngine::followState);
    connect(m_backend.get(), &TextToSpeechBackend::failed, this, &QtSpeechEngine::failCurrent);
    listVoices();
}

QtSpeechEngine::~QtSpeechEngine()
{
    // The synthesiser's last reports must not reach a half-destroyed engine.
    m_backend->disconnect(this);
}

QList<SpeechVoice> QtSpeechEngine::voices() const
{
    return m_voices;
}

SpeechEngine::UtteranceId QtSpeechEngine::enqueue(const SpeechUtterance &utterance)
{
    const UtteranceId id = ++m_lastId;
    m_queue.push_back({id, utterance});
    // The first utterance starts on the next turn of the event loop, never inside this
    // call: a report the synthesiser still has to give about an earlier text then cannot
    // be taken for one about this one.
    if (!m_current && !m_gap.isActive() && !m_paused)
        scheduleNext(0);
    return id;
}

bool QtSpeechEngine::pause()
{
    if (m_paused || (!m_current && m_queue.empty()))
        return false;
    m_paused = true;
    if (m_current) {
        m_backend->pause();
    } else if (m_gap.isActive()) {
        m_gapLeftMs = std::max(m_gap.remainingTime(), 0);
        m_gap.stop();
    }
    return true;
}

bool QtSpeechEngine::resume()
{
    if (!m_paused)
        return false;
    m_paused = false;
    if (m_current) {
        m_backend->resume();
    } else {
        m_gap.start(m_gapLeftMs);
        m_gapLeftMs = 0;
    }
    return true;
}

void QtSpeechEngine::stop()
{
    const bool speaking = m_current.has_value();
    const std::vector<UtteranceId> dropped = dropAll();
    if (speaking)
        m_backend->stop();
    for (const UtteranceId id : dropped)
        Q_EMIT cancelled(id);
}

double QtSpeechEngine::backendRate(double factor)
{
    if (!std::isfinite(factor))
        return 0;
    const double rate = factor >= defaultRate ? (factor - defaultRate) / (maximumRate - defaultRate)
                                              : (factor - defaultRate) / (defaultRate - minimumRate);
    return std::clamp(rate, -1.0, 1.0);
}

QString QtSpeechEngine::voiceId(const QString &engineName, const QString &language, const QString &voiceName)
{
    return engineName + u'/' + language + u'/' + voiceName;
}

QString QtSpeechEngine::languageTag(const QLocale &locale)
{
    // QLocale::bcp47Name() leaves out the region where it is the language's usual one
    // ("en" for en_US), while voices are chosen by language and region.
    return locale.name().replace(u'_', u'-');
}

void QtSpeechEngine::listVoices()
{
    const QString engineName = m_backend->engineName();
    for (const QLocale &locale : m_backend->locales()) {
        if (locale.language() == QLocale::C)
            continue;
        const QString language = languageTag(locale);
        for (const QString &name : m_backend->voiceNames(locale)) {
            const QString id = voiceId(engineName, language, name);
            const bool listed = std::any_of(
                m_voices.cbegin(), m_voices.cend(), [&id](const SpeechVoice &voice) { return voice.id == id; });
            if (listed)
                continue;
            m_voices.append({id, name, language, SpeechVoice::Quality::standard});
            m_backendVoices.push_back({locale, name});
        }
    }
}

void QtSpeechEngine::scheduleNext(double pauseSeconds)
{
    const double seconds = std::isfinite(pauseSeconds) ? std::clamp(pauseSeconds, 0.0, longestPauseSeconds) : 0.0;
    const int milliseconds = int(std::lround(seconds * 1000));
    if (m_paused)
        m_gapLeftMs = milliseconds;
    else
        m_gap.start(milliseconds);
}

void QtSpeechEngine::speakNext()
{
    if (m_paused || m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_currentStarted = false;
    speakCurrent();
}

void QtSpeechEngine::speakCurrent()
{
    const SpeechUtterance &utterance = m_current->utterance;
    // The synthesiser may report nothing at all for a text without words.
    if (isBlank(utterance.text)) {
        finishCurrent();
        return;
    }
    for (qsizetype index = 0; index < m_voices.size(); ++index) {
        if (m_voices[index].id == utterance.voiceId) {
            const BackendVoice &voice = m_backendVoices[size_t(index)];
            m_backend->selectVoice(voice.locale, voice.name);
            break;
        }
    }
    m_backend->setRate(backendRate(utterance.rate));
    m_backend->say(utterance.text);
}

void QtSpeechEngine::followState(TextToSpeechBackend::State state)
{
    switch (state) {
    case TextToSpeechBackend::State::speaking:
        if (m_current) {
            m_currentStarted = true;
            // A pause asked for before the synthesiser began.
            if (m_paused)
                m_backend->pause();
        }
        break;
    case TextToSpeechBackend::State::ready:
        if (m_current && m_currentStarted)
            finishCurrent();
        break;
    case TextToSpeechBackend::State::paused:
        break;
    case TextToSpeechBackend::State::failed:
        failCurrent();
        break;
    }
}

void QtSpeechEngine::finishCurrent()
{
    const UtteranceId id = m_current->id;
    const double pauseSeconds = m_current->utterance.pauseAfterSeconds;
    m_current.reset();
    m_currentStarted = false;
    scheduleNext(pauseSeconds);
    Q_EMIT finished(id);
}

void QtSpeechEngine::failCurrent()
{
    // The synthesiser reports one failure several times, and may report it when no text
    // of ours is being spoken.
    if (!m_current)
        return;
    const std::vector<UtteranceId> dropped = dropAll();
    m_backend->stop();
    for (const UtteranceId id : dropped)
        Q_EMIT cancelled(id);
}

std::vector<SpeechEngine::UtteranceId> QtSpeechEngine::dropAll()
{
    std::vector<UtteranceId> ids;
    if (m_current)
        ids.push_back(m_current->id);
    for (const Queued &queued : m_queue)
        ids.push_back(queued.id);
    m_current.reset();
    m_currentStarted = false;
    m_queue.clear();
    m_gap.stop();
    m_gapLeftMs = 0;
    m_paused = false;
    return ids;
}

} // namespace nvl
