#pragma once

#include "platform/ui/Appearance.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace nvl {

class MainReaderView;
class ReaderModel;

// The thin row above the content: the sidebar toggle (in a narrow window a menu of the
// places the sidebar offers), back, the section's title with the shelf's crumb while
// reading, and the search, appearance and settings buttons. It keeps no state of its
// own: it shows the main view's place and acts on the main view, the model and the
// appearance setting.
class DesktopTopBar final : public QWidget
{
    Q_OBJECT

public:
    DesktopTopBar(MainReaderView &view, ReaderModel &model, Appearance &appearance, QWidget *parent = nullptr);

    // Compact: the navigation menu takes the sidebar toggle's place.
    void setCompact(bool compact);
    bool compact() const { return m_compact; }

    // The appearance button's step: from `stored`, in a window now drawn in `window`.
    // From "system" the first press always changes what is seen.
    static AppearanceSetting nextAppearance(AppearanceSetting stored, ColorScheme window);
    // The symbol the appearance button shows for the stored text `stored`.
    static QString appearanceSymbol(const QString &stored);

    QToolButton *navigationMenu() const { return m_menu; }

protected:
    // The symbols and text colours follow the window's palette.
    void changeEvent(QEvent *event) override;

private:
    void buildMenu();
    void showPlace();
    void showTexts();
    void showIcons();

    MainReaderView &m_view;
    ReaderModel &m_model;
    Appearance &m_appearance;
    bool m_compact = false;
    bool m_showingIcons = false;

    QToolButton *m_toggle = nullptr;
    QToolButton *m_menu = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_crumbSymbol = nullptr;
    QLabel *m_crumb = nullptr;
    QToolButton *m_search = nullptr;
    QToolButton *m_appearanceButton = nullptr;
    QToolButton *m_settings = nullptr;
};

} // namespace nvl
