#pragma once

#include "library/Language.h"
#include "platform/SpeechEngine.h"
#include "shell/settings/DesktopSettingsColors.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;

namespace nvl {

class UserDefaults;

// The read-aloud card of the settings sheet: a slider for the speaking rate and a menu of
// the installed voices of the card's language, with a short note. It only stores two
// settings, which narration reads each time it starts: "desktopSpeechRate" (one rate for
// every language) and "desktopSpeechVoice." followed by the language code (the chosen
// voice's id; empty for the default voice). Nothing is written until the person moves the
// slider or picks a voice, and showing the stored values never writes them back.
class DesktopSpeechPreferences final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString rateKey = QStringLiteral("desktopSpeechRate");
    static inline const QString voiceKeyPrefix = QStringLiteral("desktopSpeechVoice.");
    static constexpr double defaultRate = 0.9;
    static constexpr double minimumRate = 0.6;
    static constexpr double maximumRate = 1.4;

    // Over the store narration reads and the engine whose voices it offers (none without one).
    DesktopSpeechPreferences(
        Language language, UserDefaults &defaults, const SpeechEngine *engine, QWidget *parent = nullptr);

    Language language() const { return m_language; }
    // Switches the card to another language's texts, voice key and voices.
    void setLanguage(Language language);
    void setColors(const DesktopSettingsColors &colors);

    static QString voiceKey(Language language);

    // The rate the card shows: the stored number, or 0.9 when there is none (or it is not
    // a finite number). A finite rate outside 0.6…1.4 is shown as stored.
    double rate() const;
    // The stored voice id, empty for the default voice.
    QString voice() const;

    // The voices of `language`: those whose tag's first piece is the language code, sorted
    // by name (numbers by value, case ignored; equal names keep the engine's order).
    static QList<SpeechVoice> voicesFor(const QList<SpeechVoice> &voices, Language language);
    // "0.9×": one decimal and the multiplication sign.
    static QString rateText(double rate);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showTexts();
    void showRate();
    void showVoices();
    void rateMoved(int tenths);
    void voiceChosen(int index);

    Language m_language;
    UserDefaults &m_defaults;
    const SpeechEngine *m_engine;
    DesktopSettingsColors m_colors = DesktopSettingsColors::of(ColorScheme::light);

    QLabel *m_rateTitle = nullptr;
    QLabel *m_rateValue = nullptr;
    QSlider *m_slider = nullptr;
    QComboBox *m_voices = nullptr;
    QLabel *m_voiceTitle = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace nvl
