#include "SpeechDispatcherBackend.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <libspeechd.h>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The service tells the start and end of texts through callbacks that carry no context,
// on the client library's own thread: they go to every live backend, on the backend's
// thread, and each keeps the reports about its own text. The service numbers texts
// across all its clients. Never destroyed: a thread left to a service that does not
// answer may still reach them while the program ends.
std::mutex &registryMutex()
{
    static auto *const mutex = new std::mutex;
    return *mutex;
}
std::vector<SpeechDispatcherBackend *> &registry()
{
    static auto *const backends = new std::vector<SpeechDispatcherBackend *>;
    return *backends;
}

} // namespace

struct SpeechDispatcherBackend::Connection
{
    SPDConnection *spd = nullptr;

    static void report(size_t message, size_t, SPDNotificationType event)
    {
        const std::lock_guard lock(registryMutex());
        for (SpeechDispatcherBackend *backend : registry()) {
            QMetaObject::invokeMethod(
                backend, [backend, message, event] { backend->notify(message, int(event)); }, Qt::QueuedConnection);
        }
    }
};

SpeechDispatcherBackend::SpeechDispatcherBackend(QObject *parent)
    : TextToSpeechBackend(parent)
    , m_connection(std::make_unique<Connection>())
{
    char *error = nullptr;
    // Started when none runs, the way a desktop session starts it: the service lives on
    // for a few seconds after its last client leaves.
    m_connection->spd = spd_open2("norvale", "narration", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!m_connection->spd) {
        qWarning("speech-dispatcher does not answer: %s", error ? error : "no reason given");
        std::free(error);
        return;
    }
    std::free(error);
    {
        const std::lock_guard lock(registryMutex());
        registry().push_back(this);
    }
    m_connection->spd->callback_begin = &Connection::report;
    m_connection->spd->callback_end = &Connection::report;
    m_connection->spd->callback_cancel = &Connection::report;
    m_connection->spd->callback_pause = &Connection::report;
    m_connection->spd->callback_resume = &Connection::report;
    spd_set_notification_on(
        m_connection->spd, SPDNotification(SPD_BEGIN | SPD_END | SPD_CANCEL | SPD_PAUSE | SPD_RESUME));
}

SpeechDispatcherBackend::~SpeechDispatcherBackend()
{
    if (!m_connection->spd)
        return;
    {
        const std::lock_guard lock(registryMutex());
        std::erase(registry(), this);
    }
    spd_close(m_connection->spd);
}

bool SpeechDispatcherBackend::isConnected() const
{
    return m_connection->spd != nullptr;
}

QString SpeechDispatcherBackend::engineName() const
{
    return u"speechd"_s;
}

QLocale SpeechDispatcherBackend::localeOf(const QString &code)
{
    const QStringList pieces = code.toLower().split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QLocale::c();
    // Chinese comes as its spoken languages, which Qt does not know by their codes.
    if (pieces.first() == u"cmn"_s)
        return QLocale(QLocale::Chinese, QLocale::China);
    if (pieces.first() == u"yue"_s)
        return QLocale(QLocale::Chinese, QLocale::HongKong);
    const QLocale::Language language = QLocale::codeToLanguage(pieces.first());
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QLocale::c();
    // The region is the first piece of two letters after the language ("vi-VN-X-CENTRAL");
    // scripts, variants and private pieces are not part of a voice's locale.
    for (qsizetype index = 1; index < pieces.size(); ++index) {
        if (pieces[index] == u"x"_s)
            break;
        if (pieces[index].size() != 2)
            continue;
        const QLocale::Territory territory = QLocale::codeToTerritory(pieces[index]);
        if (territory != QLocale::AnyTerritory)
            return QLocale(language, territory);
        break;
    }
    return QLocale(language);
}

QList<QLocale> SpeechDispatcherBackend::locales()
{
    m_locales.clear();
    m_voiceNames.clear();
    m_languageOfVoice.clear();
    if (!m_connection->spd)
        return {};
    SPDVoice **voices = spd_list_synthesis_voices(m_connection->spd);
    if (!voices)
        return {};
    for (SPDVoice **voice = voices; *voice; ++voice) {
        const QString name = QString::fromUtf8((*voice)->name);
        // espeak-ng lists each voice again with each of its variants ("Thai+Klatt"): one
        // of each will do.
        if (name.isEmpty() || name.contains(u'+'))
            continue;
        const QString code = QString::fromUtf8((*voice)->language);
        const QLocale locale = localeOf(code);
        if (locale.language() == QLocale::C)
            continue;
        QStringList &names = m_voiceNames[locale.name()];
        if (names.isEmpty())
            m_locales.append(locale);
        if (!names.contains(name))
            names.append(name);
        m_languageOfVoice[name] = code;
    }
    free_spd_voices(voices);
    return m_locales;
}

QStringList SpeechDispatcherBackend::voiceNames(const QLocale &locale)
{
    const auto found = m_voiceNames.find(locale.name());
    return found == m_voiceNames.end() ? QStringList() : found->second;
}

void SpeechDispatcherBackend::selectVoice(const QLocale &, const QString &name)
{
    if (!m_connection->spd)
        return;
    // The language first: it decides how the service reads symbols and punctuation.
    const auto language = m_languageOfVoice.find(name);
    if (language != m_languageOfVoice.end())
        spd_set_language(m_connection->spd, language->second.toUtf8().constData());
    spd_set_synthesis_voice(m_connection->spd, name.toUtf8().constData());
}

void SpeechDispatcherBackend::setRate(double rate)
{
    if (m_connection->spd)
        spd_set_voice_rate(m_connection->spd, int(std::lround(std::clamp(rate, -1.0, 1.0) * 100)));
}

void SpeechDispatcherBackend::say(const QString &text)
{
    const int message = m_connection->spd ? spd_say(m_connection->spd, SPD_TEXT, text.toUtf8().constData()) : -1;
    if (message < 0) {
        m_message = -1;
        Q_EMIT failed();
        return;
    }
    m_message = message;
}

void SpeechDispatcherBackend::pause()
{
    if (m_connection->spd)
        spd_pause(m_connection->spd);
}

void SpeechDispatcherBackend::resume()
{
    if (m_connection->spd)
        spd_resume(m_connection->spd);
}

void SpeechDispatcherBackend::stop()
{
    if (m_connection->spd)
        spd_cancel(m_connection->spd);
}

void SpeechDispatcherBackend::notify(size_t message, int event)
{
    if (m_message < 0 || message != size_t(m_message))
        return;
    switch (SPDNotificationType(event)) {
    case SPD_EVENT_BEGIN:
    case SPD_EVENT_RESUME:
        Q_EMIT stateChanged(State::speaking);
        break;
    case SPD_EVENT_PAUSE:
        Q_EMIT stateChanged(State::paused);
        break;
    case SPD_EVENT_END:
    case SPD_EVENT_CANCEL:
        m_message = -1;
        Q_EMIT stateChanged(State::ready);
        break;
    case SPD_EVENT_INDEX_MARK:
        break;
    }
}

} // namespace nvl
