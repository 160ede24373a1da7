#pragma once

#include "TextToSpeechBackend.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QThread;

namespace nvl {

// A synthesiser that runs on a thread of its own. speech-dispatcher's engine answers
// every call over a socket, takes seconds to list its thousands of voices when it starts,
// and stops answering altogether when its audio output fails: none of that may hold the
// main thread. The synthesiser is made and listed on the thread; until it has reported
// `listed` there are no voices. Calls are handed over in order, reports come back on the
// owner's thread.
//
// Every wait is bounded: a synthesiser that has not listed its voices within
// `Limits::listing` counts as one without voices (until it lists them after all); a text
// that has not begun within `Limits::start` of being handed over fails; a text that has
// begun but is not over within `Limits::end` plus a time for its length fails; and a
// thread that does not end within `Limits::leave` is left to itself.
class TextToSpeechThread final : public TextToSpeechBackend
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<TextToSpeechBackend>()>;
    struct Limits
    {
        std::chrono::milliseconds listing {std::chrono::seconds(60)};
        std::chrono::milliseconds start {std::chrono::seconds(10)};
        std::chrono::milliseconds end {std::chrono::seconds(15)};
        // Per character of the text, at the normal rate (at half a second a character,
        // far slower than any voice speaks).
        std::chrono::milliseconds perCharacter {500};
        std::chrono::milliseconds leave {std::chrono::seconds(3)};
    };
    // Whether a text can be heard at all (an audio output to speak to); asked on the
    // owner's thread before each text, which fails at once without one.
    using Audible = std::function<bool()>;

    // `engineName` is known before the synthesiser is made, so that voice ids never wait.
    TextToSpeechThread(QString engineName, Factory make, QObject *parent = nullptr);
    TextToSpeechThread(
        QString engineName, Factory make, Limits limits, Audible audible = {}, QObject *parent = nullptr);
    // Ends the thread; one whose synthesiser hangs is left to itself after a while rather
    // than holding the program.
    ~TextToSpeechThread() override;

    QString engineName() const override { return m_engineName; }
    bool isListed() const override { return m_listed; }
    QList<QLocale> locales() override { return m_locales; }
    QStringList voiceNames(const QLocale &locale) override;

    void selectVoice(const QLocale &locale, const QString &name) override;
    void setRate(double rate) override;
    void say(const QString &text) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    struct Shared;
    struct Listing
    {
        QList<QLocale> locales;
        std::map<QString, QStringList> voiceNames; // by locale name
    };

    void onThread(std::function<void(TextToSpeechBackend &)> call);
    void takeListing(const Listing &listing);
    void followReport(State state);
    void giveUpListing();
    void giveUpText();

    QString m_engineName;
    Limits m_limits;
    Audible m_audible;
    // Runs while a wait is bounded: the listing, then each text from its handing over to
    // its end (stopped while it is paused).
    QTimer m_listingWatch;
    QTimer m_textWatch;
    // The time the current text may take once begun; zero when no text is under way.
    std::chrono::milliseconds m_textLimit {0};
    bool m_textBegun = false;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    bool m_listed = false;
    QList<QLocale> m_locales;
    std::map<QString, QStringList> m_voiceNames;
};

} // namespace nvl
