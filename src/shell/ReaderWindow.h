#pragma once

#include "platform/Bundle.h"
#include "shell/DesktopAboutDialog.h"
#include "shell/MainReaderView.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>

namespace nvl {

class Appearance;
class DesktopAudio;
class MenuCommands;
class ReaderModel;
class UserDefaults;

// The application's one window ("reader"): the main view with the menus, titled with
// the bundle's display name.
class ReaderWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize defaultSize {1320, 860};
    // The title when the bundle has no display name.
    static inline const QString fallbackTitle = QStringLiteral("K.M. 阅读器");

    static QString titleFrom(const BundleInfo &bundle);

    // `audio` and `defaults` go to the main view (see MainReaderView).
    ReaderWindow(ReaderModel &model, Appearance &appearance, DesktopAudio &audio, UserDefaults &defaults,
        const BundleInfo &bundle, MainReaderView::Pages pages, bool skipOpening, QWidget *parent = nullptr);

    MainReaderView &mainView() const { return *m_mainView; }
    MenuCommands &commands() const { return *m_commands; }

    // The About dialog: the mark, display name, version and build. Window-modal, opened
    // without blocking; the open one is shown again rather than a second one.
    void showAbout();
    DesktopAboutDialog *aboutDialog() const { return m_about; }

private:
    ReaderModel &m_model;
    Appearance &m_appearance;
    MainReaderView *m_mainView = nullptr;
    MenuCommands *m_commands = nullptr;
    QPointer<DesktopAboutDialog> m_about;
};

} // namespace nvl
