#pragma once

#include "TextToSpeechBackend.h"

#include <QTextToSpeech>

namespace nvl {

// A desktop speech synthesiser through Qt, by the name of Qt's engine ("flite",
// "speechd"; empty for the one Qt picks), its voices listed locale by locale.
class QtTextToSpeechBackend final : public TextToSpeechBackend
{
    Q_OBJECT
public:
    explicit QtTextToSpeechBackend(const QString &engine = QString(), QObject *parent = nullptr);

    QString engineName() const override;
    QList<QLocale> locales() override;
    QStringList voiceNames(const QLocale &locale) override;

    void selectVoice(const QLocale &locale, const QString &name) override;
    void setRate(double rate) override;
    void say(const QString &text) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    void reportState(QTextToSpeech::State state);

    QTextToSpeech m_speech;
};

} // namespace nvl
