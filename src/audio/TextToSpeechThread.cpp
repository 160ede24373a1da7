#include "TextToSpeechThread.h"

#include <QDeadlineTimer>
#include <QThread>
#include <mutex>

namespace nvl {

// What the owner and the thread share: the owner while it lives, and the synthesiser,
// which exists on the thread only. Reports are posted to the owner under the mutex, and
// the owner leaves under it, so nothing is ever posted to an owner that is gone.
struct TextToSpeechThread::Shared
{
    std::mutex mutex;
    TextToSpeechThread *owner = nullptr;
    QObject *home = nullptr; // lives on the thread; parent of the synthesiser
    TextToSpeechBackend *backend = nullptr;

    template<typename Report> void report(Report report)
    {
        const std::lock_guard lock(mutex);
        if (owner)
            QMetaObject::invokeMethod(owner, std::move(report), Qt::QueuedConnection);
    }
};

TextToSpeechThread::TextToSpeechThread(QString engineName, Factory make, QObject *parent)
    : TextToSpeechThread(std::move(engineName), std::move(make), Limits(), {}, parent)
{
}

TextToSpeechThread::TextToSpeechThread(
    QString engineName, Factory make, Limits limits, Audible audible, QObject *parent)
    : TextToSpeechBackend(parent)
    , m_engineName(std::move(engineName))
    , m_limits(limits)
    , m_audible(std::move(audible))
    , m_shared(std::make_shared<Shared>())
    , m_thread(new QThread)
{
    m_listingWatch.setSingleShot(true);
    connect(&m_listingWatch, &QTimer::timeout, this, &TextToSpeechThread::giveUpListing);
    m_textWatch.setSingleShot(true);
    connect(&m_textWatch, &QTimer::timeout, this, &TextToSpeechThread::giveUpText);
    connect(this, &TextToSpeechBackend::stateChanged, this, &TextToSpeechThread::followReport);
    connect(this, &TextToSpeechBackend::failed, this, [this] { followReport(State::failed); });
    m_listingWatch.start(m_limits.listing);

    m_shared->owner = this;
    m_shared->home = new QObject;
    m_shared->home->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_shared->home, &QObject::deleteLater);
    m_thread->setObjectName(QStringLiteral("Speech ") + m_engineName);
    m_thread->start();

    QMetaObject::invokeMethod(
        m_shared->home,
        [shared = m_shared, make = std::move(make)] {
            std::unique_ptr<TextToSpeechBackend> made = make();
            TextToSpeechBackend *backend = made.release();
            backend->setParent(shared->home);
            shared->backend = backend;
            // The synthesiser's reports are handed to the owner as they come, in order.
            connect(backend, &TextToSpeechBackend::stateChanged, shared->home, [shared](State state) {
                shared->report([shared, state] { Q_EMIT shared->owner->stateChanged(state); });
            });
            connect(backend, &TextToSpeechBackend::failed, shared->home,
                [shared] { shared->report([shared] { Q_EMIT shared->owner->failed(); }); });

            Listing listing;
            listing.locales = backend->locales();
            for (const QLocale &locale : std::as_const(listing.locales))
                listing.voiceNames[locale.name()] = backend->voiceNames(locale);
            shared->report([shared, listing = std::move(listing)] { shared->owner->takeListing(listing); });
        },
        Qt::QueuedConnection);
}

TextToSpeechThread::~TextToSpeechThread()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(m_limits.leave))) {
        delete m_thread;
        return;
    }
    // The synthesiser does not answer: the thread is left running, and with it the
    // objects it holds, which it alone may destroy.
    qWarning("The speech engine %s does not answer; its thread is left running.", qPrintable(m_engineName));
}

QStringList TextToSpeechThread::voiceNames(const QLocale &locale)
{
    const auto found = m_voiceNames.find(locale.name());
    return found == m_voiceNames.end() ? QStringList() : found->second;
}

void TextToSpeechThread::selectVoice(const QLocale &locale, const QString &name)
{
    onThread([locale, name](TextToSpeechBackend &backend) { backend.selectVoice(locale, name); });
}

void TextToSpeechThread::setRate(double rate)
{
    onThread([rate](TextToSpeechBackend &backend) { backend.setRate(rate); });
}

void TextToSpeechThread::say(const QString &text)
{
    if (m_audible && !m_audible()) {
        // Reported on the next turn, as the synthesiser would, not from inside the call.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(); }, Qt::QueuedConnection);
        return;
    }
    m_textBegun = false;
    m_textLimit = m_limits.end + m_limits.perCharacter * text.size();
    m_textWatch.start(m_limits.start);
    onThread([text](TextToSpeechBackend &backend) { backend.say(text); });
}

void TextToSpeechThread::pause()
{
    // Nobody waits on a paused text.
    m_textWatch.stop();
    onThread([](TextToSpeechBackend &backend) { backend.pause(); });
}

void TextToSpeechThread::resume()
{
    if (m_textLimit.count() > 0)
        m_textWatch.start(m_textBegun ? m_textLimit : m_limits.start);
    onThread([](TextToSpeechBackend &backend) { backend.resume(); });
}

void TextToSpeechThread::stop()
{
    m_textWatch.stop();
    m_textLimit = std::chrono::milliseconds(0);
    onThread([](TextToSpeechBackend &backend) { backend.stop(); });
}

// Calls reach the synthesiser after its listing, in the order they were made.
void TextToSpeechThread::onThread(std::function<void(TextToSpeechBackend &)> call)
{
    QMetaObject::invokeMethod(
        m_shared->home,
        [shared = m_shared, call = std::move(call)] {
            if (shared->backend)
                call(*shared->backend);
        },
        Qt::QueuedConnection);
}

void TextToSpeechThread::takeListing(const Listing &listing)
{
    m_listingWatch.stop();
    m_locales = listing.locales;
    m_voiceNames = listing.voiceNames;
    m_listed = true;
    Q_EMIT listed();
}

void TextToSpeechThread::followReport(State state)
{
    switch (state) {
    case State::speaking:
        // Begun, or going on after a pause: now it has the time its length needs.
        m_textBegun = true;
        if (m_textLimit.count() > 0)
            m_textWatch.start(m_textLimit);
        break;
    case State::paused:
        m_textWatch.stop();
        break;
    case State::ready:
    case State::failed:
        m_textWatch.stop();
        m_textLimit = std::chrono::milliseconds(0);
        break;
    }
}

// Voices that come after all are taken then.
void TextToSpeechThread::giveUpListing()
{
    if (m_listed)
        return;
    qWarning("The speech engine %s has not listed its voices; it has none for now.", qPrintable(m_engineName));
    m_listed = true;
    Q_EMIT listed();
}

void TextToSpeechThread::giveUpText()
{
    qWarning("The speech engine %s did not speak its text through; it failed.", qPrintable(m_engineName));
    m_textLimit = std::chrono::milliseconds(0);
    Q_EMIT failed();
}

} // namespace nvl
