#pragma once

#include "library/Language.h"
#include "shell/settings/DesktopSettingsColors.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;

namespace nvl {

class Appearance;
class DesktopAppearanceOption;
class DesktopSettingsMotif;
class DesktopSettingsPanel;
class DesktopSettingsSection;
class DesktopSettingsUpdates;
class DesktopSpeechPreferences;
class ReaderModel;
class SpeechEngine;
class UserDefaults;

// The settings sheet's content: a toolbar with the close button, then one scrolling page
// with the masthead, five numbered cards (language, appearance, text size, read aloud,
// reader and library) and a footer. Every text follows the model's language; every
// control writes through to the model or the user defaults at once, and the sheet keeps
// no state of its own.
//
// The sheet is closed by whoever holds it: the close button and Escape set the model's
// showSettings to false and emit closeRequested(), and the updates card's open-website
// button runs model.openWebsite() (which clears showSettings) and emits it too.
class DesktopSettingsView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 600;
    static constexpr int idealWidth = 700;
    static constexpr int maximumWidth = 760;
    static constexpr int minimumHeight = 500;
    static constexpr int idealHeight = 730;
    static constexpr int columnWidth = 720;
    static constexpr double minimumSize = 15;
    static constexpr double maximumSize = 28;

    // `appearance` keeps the window's appearance ("desktopAppearance" in its own store);
    // `speechDefaults` is where the read-aloud card keeps its settings (the store narration
    // reads, DesktopAudio::defaults()), and `speech` offers the voices (none without an
    // engine; DesktopAudio::speechEngine()).
    DesktopSettingsView(ReaderModel &model, Appearance &appearance, UserDefaults &speechDefaults,
        const SpeechEngine *speech, QWidget *parent = nullptr);
    ~DesktopSettingsView() override;

    QSize sizeHint() const override { return {idealWidth, idealHeight}; }

    // The text of the size label for a stored size: its whole-number part and " pt"; a
    // size too large (or small) for a whole number shows the nearer end of 15…28.
    static QString sizeLabel(double size);
    // The size the preview is drawn at: the stored size, or 15…28 when it has no
    // whole-number form.
    static double previewSize(double size);

    // The parts, for the sheet's holder and for tests.
    DesktopSettingsSection *section(int number) const;
    DesktopAppearanceOption *appearanceOption(const QString &value) const;
    DesktopSpeechPreferences *speechPreferences() const { return m_speech; }
    DesktopSettingsUpdates *updates() const { return m_updates; }
    QWidget *column() const { return m_column; }
    const DesktopSettingsColors &colors() const { return m_colors; }

Q_SIGNALS:
    // The sheet should close: the close button, Escape, or the website being opened.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildMasthead(QWidget *parent);
    QWidget *buildLanguageCard(QWidget *parent);
    QWidget *buildAppearanceCard(QWidget *parent);
    QWidget *buildTypographyCard(QWidget *parent);
    QWidget *buildFooter(QWidget *parent);

    void requestClose();
    void showTexts();
    void showSize();
    void showAppearance();
    void showColors();
    void chooseAppearance(const QString &value);
    void sliderMoved(int value);

    ReaderModel &m_model;
    Appearance &m_appearance;
    UserDefaults &m_speechDefaults;
    DesktopSettingsColors m_colors;
    Language m_shownLanguage;

    QLabel *m_toolbarTitle = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_mastheadTitle = nullptr;
    QLabel *m_mastheadSubtitle = nullptr;
    DesktopSettingsMotif *m_motif = nullptr;
    QList<DesktopSettingsSection *> m_sections;
    QList<DesktopSettingsPanel *> m_panels;
    QLabel *m_flag = nullptr;
    QComboBox *m_language = nullptr;
    QLabel *m_languageNote = nullptr;
    QList<DesktopAppearanceOption *> m_options;
    QLabel *m_previewCaption = nullptr;
    QLabel *m_preview = nullptr;
    QToolButton *m_decrease = nullptr;
    QSlider *m_slider = nullptr;
    QToolButton *m_increase = nullptr;
    QLabel *m_sizeValue = nullptr;
    QPushButton *m_reset = nullptr;
    DesktopSpeechPreferences *m_speech = nullptr;
    DesktopSettingsUpdates *m_updates = nullptr;
    QList<QLabel *> m_secondaryLabels;
    QList<QWidget *> m_rules;
    QLabel *m_version = nullptr;
};

} // namespace nvl
