#pragma once

#include "library/Language.h"
#include "shell/DesktopAlert.h"

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace nvl {

class Appearance;
class Clock;
class DesktopAudio;
class MainReaderView;
class ReaderModel;
class UpdateCheckLoop;

// What the main view does in answer to something other than a click in its layout: the
// window's one alert (a failed read-aloud or an application update offer), the settings
// sheet and the preview sheet, which follow the model's flags, and the automatic update
// checks, which start when the view is first shown.
//
// Sheets and the alert are window-modal dialogs over the view's window, opened with
// open(). Each remembers the source it shows, so that answering or dismissing it clears
// exactly that source, and a dialog whose source went away or was replaced is closed
// without touching the model.
class MainViewEvents final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainViewEvents)

public:
    // What decides the alert.
    struct AlertSources
    {
        bool opening = false;
        bool showSettings = false;
        bool destination = false;
        std::optional<QString> narrationError;
        std::optional<ApplicationRelease> updateAlert;
    };

    // None over the opening video or a sheet; a narration error before an update offer.
    static std::optional<DesktopAlert> activeAlert(const AlertSources &sources);
    // The "newApp" text with the version for an update; the "Read aloud" pair otherwise.
    static QString alertTitle(const std::optional<DesktopAlert> &alert, Language language);
    // An update's note in `language`, else in English, else the "appHow" text; a
    // narration error's own message.
    static QString alertMessage(const DesktopAlert &alert, Language language);

    // `clock` runs the waits between automatic checks and must outlive the view.
    MainViewEvents(MainReaderView &view, ReaderModel &model, DesktopAudio &audio, Appearance &appearance, Clock &clock);
    ~MainViewEvents() override;

    std::optional<DesktopAlert> activeAlert() const;
    QString alertTitle() const { return alertTitle(activeAlert(), languageNow()); }

    // The open dialogs, or null.
    QMessageBox *alert() const { return m_alert; }
    QDialog *settingsSheet() const { return m_settingsSheet; }
    QDialog *previewSheet() const { return m_previewSheet; }
    UpdateCheckLoop &updateChecks() const { return *m_updateChecks; }

protected:
    // The first Show of the view starts the update checks.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startUpdateChecks();
    Language languageNow() const;
    void refresh();
    void showSettingsSheet();
    void showPreviewSheet();
    void showAlert();
    void openAlert(const DesktopAlert &alert);
    void alertAnswered(const DesktopAlert &alert, bool download);
    void colour(QWidget *dialog) const;

    MainReaderView &m_view;
    ReaderModel &m_model;
    DesktopAudio &m_audio;
    Appearance &m_appearance;
    UpdateCheckLoop *m_updateChecks = nullptr;

    QPointer<QDialog> m_settingsSheet;
    QPointer<QDialog> m_previewSheet;
    QString m_previewId;
    // Tells a closing preview sheet whether it is still the one shown.
    quint64 m_previewGeneration = 0;
    QPointer<QMessageBox> m_alert;
    std::optional<DesktopAlert> m_shownAlert;
};

} // namespace nvl
