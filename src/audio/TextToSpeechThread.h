#pragma once

#include "TextToSpeechBackend.h"

#include <QList>
#include <QLocale>
#include <QStringList>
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
class TextToSpeechThread final : public TextToSpeechBackend
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<TextToSpeechBackend>()>;

    // `engineName` is known before the synthesiser is made, so that voice ids never wait.
    TextToSpeechThread(QString engineName, Factory make, QObject *parent = nullptr);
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

    QString m_engineName;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    bool m_listed = false;
    QList<QLocale> m_locales;
    std::map<QString, QStringList> m_voiceNames;
};

} // namespace nvl
