#include "QtSpeechEngine.h"

#include "QtTextToSpeechBackend.h"
#include "SpeechDispatcherBackend.h"
#include "TextToSpeechThread.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTextToSpeech>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Longer pauses are a mistake of the caller; a day keeps the milliseconds within an int.
constexpr double longestPauseSeconds = 24 * 60 * 60;

bool isBlankUtterance(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.isSpace(); });
}

} // namespace

QtSpeechEngine::QtSpeechEngine(QObject *parent)
    : QtSpeechEngine(desktopBackends(), parent)
{
}

QtSpeechEngine::QtSpeechEngine(std::unique_ptr<TextToSpeechBackend> backend, QObject *parent)
    : QtSpeechEngine(
        [&backend] {
            std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
            backends.push_back(std::move(backend));
            return backends;
        }(),
        parent)
{
}

QtSpeechEngine::QtSpeechEngine(std::vector<std::unique_ptr<TextToSpeechBackend>> backends, QObject *parent)
    : SpeechEngine(parent)
    , m_backends(std::move(backends))
{
    // An engine without synthesisers has no voices; Qt's default one stands in so that
    // every call has somewhere to go.
    if (m_backends.empty())
        m_backends.push_back(std::make_unique<QtTextToSpeechBackend>());
    m_gap.setSingleShot(true);
    connect(&m_gap, &QTimer::timeout, this, &QtSpeechEngine::speakNext);
    for (size_t index = 0; index < m_backends.size(); ++index) {
        TextToSpeechBackend *backend = m_backends[index].get();
        connect(backend, &TextToSpeechBackend::stateChanged, this,
            [this, index](TextToSpeechBackend::State state) { followState(index, state); });
        connect(backend, &TextToSpeechBackend::failed, this, [this, index] {
            if (index == m_currentBackend)
                failCurrent();
        });
        connect(backend, &TextToSpeechBackend::listed, this, [this] {
            listVoices();
            Q_EMIT voicesChanged();
        });
    }
    listVoices();
}

QtSpeechEngine::~QtSpeechEngine()
{
    // The synthesisers' last reports must not reach a half-destroyed engine.
    for (const std::unique_ptr<TextToSpeechBackend> &backend : m_backends)
        backend->disconnect(this);
}

std::vector<std::unique_ptr<TextToSpeechBackend>> QtSpeechEngine::desktopBackends()
{
    const QStringList installed = QTextToSpeech::availableEngines();
    std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
    if (installed.contains(u"flite"_s))
        backends.push_back(std::make_unique<QtTextToSpeechBackend>(u"flite"_s));
    // speech-dispatcher through its own library rather than Qt's plugin for it, which
    // answers on the main thread and leaves Mandarin without a language. It speaks to the
    // desktop's sound server, the one Qt lists audio outputs from; without one it begins
    // a text and never ends it, so a text fails at once there.
    backends.push_back(std::make_unique<TextToSpeechThread>(
        u"speechd"_s, [] { return std::make_unique<SpeechDispatcherBackend>(); }, TextToSpeechThread::Limits(),
        [] { return !QMediaDevices::audioOutputs().isEmpty(); }));
    for (const QString &engine : installed) {
        if (engine != u"flite"_s && engine != u"speechd"_s)
            backends.push_back(std::make_unique<QtTextToSpeechBackend>(engine));
    }
    return backends;
}

bool QtSpeechEngine::allListed() const
{
    return std::all_of(m_backends.cbegin(), m_backends.cend(),
        [](const std::unique_ptr<TextToSpeechBackend> &backend) { return backend->isListed(); });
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
        current().pause();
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
        current().resume();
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
        current().stop();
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
    m_voices.clear();
    m_backendVoices.clear();
    for (size_t index = 0; index < m_backends.size(); ++index) {
        TextToSpeechBackend &backend = *m_backends[index];
        if (!backend.isListed())
            continue;
        const QString engineName = backend.engineName();
        for (const QLocale &locale : backend.locales()) {
            if (locale.language() == QLocale::C)
                continue;
            const QString language = languageTag(locale);
            for (const QString &name : backend.voiceNames(locale)) {
                const QString id = voiceId(engineName, language, name);
                const bool listed = std::any_of(
                    m_voices.cbegin(), m_voices.cend(), [&id](const SpeechVoice &voice) { return voice.id == id; });
                if (listed)
                    continue;
                m_voices.append({id, name, language, SpeechVoice::Quality::standard});
                m_backendVoices.push_back({index, locale, name});
            }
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
    if (isBlankUtterance(utterance.text)) {
        finishCurrent();
        return;
    }
    // An unknown voice leaves the first synthesiser's voice as it is.
    m_currentBackend = 0;
    for (qsizetype index = 0; index < m_voices.size(); ++index) {
        if (m_voices[index].id == utterance.voiceId) {
            const BackendVoice &voice = m_backendVoices[size_t(index)];
            m_currentBackend = voice.backend;
            current().selectVoice(voice.locale, voice.name);
            break;
        }
    }
    current().setRate(backendRate(utterance.rate));
    current().say(utterance.text);
}

void QtSpeechEngine::followState(size_t backend, TextToSpeechBackend::State state)
{
    if (backend != m_currentBackend)
        return;
    switch (state) {
    case TextToSpeechBackend::State::speaking:
        if (m_current) {
            m_currentStarted = true;
            // A pause asked for before the synthesiser began.
            if (m_paused)
                current().pause();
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
    current().stop();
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
