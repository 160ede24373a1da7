#pragma once

#include "library/Language.h"
#include "library/LibraryRevision.h"
#include "model/Copy.h"
#include "shell/settings/DesktopSettingsSection.h"
#include "website/ApplicationRelease.h"

#include <QString>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace nvl {

class ReaderModel;

// What the updates card shows: published state of the model, nothing computed.
struct DesktopSettingsUpdatesState
{
    Language language = Language::en;
    bool automaticallyCheck = true;
    QString version;
    qint64 build = 0;
    // The open library's revision; nothing without a library.
    std::optional<LibraryRevision> revision;
    std::optional<ApplicationRelease> appOffer;
    bool libraryOffer = false;
    bool websiteOffer = false;
    bool checking = false;
    bool installingLibrary = false;
    CopyKey status;

    static DesktopSettingsUpdatesState of(const ReaderModel &model);

    // A check or an installation runs: the check, import and library buttons wait.
    bool busy() const { return checking || installingLibrary; }

    bool operator==(const DesktopSettingsUpdatesState &) const = default;
};

// Card 05 of the settings sheet: the automatic-check switch, the installed version and
// library edition, the offers of the last check, the check and import buttons with a busy
// indicator, the model's status line and a note about going online. Every button calls
// one model operation; the card is redrawn whenever the model's update state changes.
class DesktopSettingsUpdates final : public DesktopSettingsPanel
{
    Q_OBJECT

public:
    explicit DesktopSettingsUpdates(ReaderModel &model, QWidget *parent = nullptr);

    // Draws the card for `state` (the model's own on every change; tests give others).
    void showState(const DesktopSettingsUpdatesState &state);
    const DesktopSettingsUpdatesState &state() const { return m_state; }

    // The first 12 characters of a commit; a shorter one whole.
    static QString shortCommit(const QString &commit);
    // The library's build time in the abbreviated date and short time of `locale`.
    static QString builtAtText(const QDateTime &builtAt, const QLocale &locale);

    void setColors(const DesktopSettingsColors &colors);

Q_SIGNALS:
    // The open-website button ran model.openWebsite(), which closes the settings sheet.
    void websiteOpened();

private:
    void build();
    void showTexts();
    void showColors();

    ReaderModel &m_model;
    DesktopSettingsUpdatesState m_state;

    QCheckBox *m_autoCheck = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_libraryLabel = nullptr;
    QLabel *m_libraryDate = nullptr;
    QLabel *m_libraryCommit = nullptr;
    QWidget *m_appRow = nullptr;
    QLabel *m_appText = nullptr;
    QPushButton *m_downloadApp = nullptr;
    QWidget *m_websiteRow = nullptr;
    QLabel *m_websiteText = nullptr;
    QPushButton *m_openWebsite = nullptr;
    QPushButton *m_downloadLibrary = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_import = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace nvl
