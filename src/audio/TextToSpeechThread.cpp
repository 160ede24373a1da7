#include "TextToSpeechThread.h"

#include <QDeadlineTimer>
#include <QThread>
#include <mutex>

namespace nvl {

namespace {

// How long the owner waits for the thread to end before leaving it: a listing that is
// under way takes a few seconds.
constexpr int longestEndMs = 10000;

} // namespace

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
    : TextToSpeechBackend(parent)
    , m_engineName(std::move(engineName))
    , m_shared(std::make_shared<Shared>())
    , m_thread(new QThread)
{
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
    if (m_thread->wait(QDeadlineTimer(longestEndMs))) {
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
    onThread([text](TextToSpeechBackend &backend) { backend.say(text); });
}

void TextToSpeechThread::pause()
{
    onThread([](TextToSpeechBackend &backend) { backend.pause(); });
}

void TextToSpeechThread::resume()
{
    onThread([](TextToSpeechBackend &backend) { backend.resume(); });
}

void TextToSpeechThread::stop()
{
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
    m_locales = listing.locales;
    m_voiceNames = listing.voiceNames;
    m_listed = true;
    Q_EMIT listed();
}

} // namespace nvl
