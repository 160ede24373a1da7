#pragma once

#include "TextToSpeechBackend.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <map>
#include <memory>

namespace nvl {

// speech-dispatcher through its own client library: the service a desktop session runs for
// speech, started by the first program that needs it (one per user and runtime folder),
// with espeak-ng's voices for most of the world's languages. Its voices are listed by the
// service's language codes, which this backend turns into locales itself (espeak-ng calls
// Mandarin "cmn", which Qt's own speech-dispatcher engine leaves without a language).
//
// Every call waits on the service's socket, and a service whose audio output failed never
// reports the end of a text: this backend belongs on a thread of its own
// (TextToSpeechThread), which keeps those waits off the main thread and bounds them.
class SpeechDispatcherBackend final : public TextToSpeechBackend
{
    Q_OBJECT
public:
    // Connects to the service, starting it when none runs; without one (not installed,
    // failing to start) there are no voices and every text fails.
    explicit SpeechDispatcherBackend(QObject *parent = nullptr);
    ~SpeechDispatcherBackend() override;

    // Whether the service answered.
    bool isConnected() const;

    QString engineName() const override;
    QList<QLocale> locales() override;
    QStringList voiceNames(const QLocale &locale) override;
    void selectVoice(const QLocale &locale, const QString &name) override;
    void setRate(double rate) override;
    void say(const QString &text) override;
    void pause() override;
    void resume() override;
    void stop() override;

    // The locale of one of the service's language codes ("th", "en-GB-SCOTLAND",
    // "vi-VN-X-CENTRAL", "cmn"); the C locale for a code that names no language.
    static QLocale localeOf(const QString &code);

private:
    struct Connection;
    friend struct Connection;

    void notify(size_t message, int event);

    std::unique_ptr<Connection> m_connection;
    QList<QLocale> m_locales;
    std::map<QString, QStringList> m_voiceNames; // by locale name
    std::map<QString, QString> m_languageOfVoice; // the service's language code, by voice name
    // The text being spoken, by the service's number for it; -1 when none is.
    long long m_message = -1;
};

} // namespace nvl
