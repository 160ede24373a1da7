#pragma once

#include "library/Shelf.h"
#include "shell/DesktopSection.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace nvl {

class Appearance;
class BrandMark;
class MainReaderView;
class ReaderModel;

// The navigation column at the leading edge of the window: the brand, the five landing
// sections, quick links to the collections and the about page, the offer of a newer
// build, and a footer with the language menu, the settings button and the version.
// It keeps no state of its own: it shows the main view's section and the model's
// texts, and every button calls the main view or the model.
class DesktopSidebar final : public QWidget
{
    Q_OBJECT

public:
    DesktopSidebar(MainReaderView &view, ReaderModel &model, Appearance &appearance, QWidget *parent = nullptr);

    // One quick link: `title` beside the symbol `symbol`, opening `shelf` through the
    // main view; named "desktop-" and the shelf's raw value.
    QPushButton *quickLink(const QString &title, const QString &symbol, Shelf shelf);

    QToolButton *languageMenu() const { return m_language; }

protected:
    // The control background faded over the window's.
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildBrand();
    QWidget *buildSections();
    QWidget *buildQuickLinks();
    QWidget *buildFooter();
    QPushButton *linkButton(const QString &symbol, const QString &name);

    void showTexts();
    void showSelection();
    void showOffer();
    void showIcons();

    MainReaderView &m_view;
    ReaderModel &m_model;
    Appearance &m_appearance;

    QList<QPushButton *> m_sections;
    QList<QLabel *> m_sectionTitles;
    QList<QLabel *> m_sectionIcons;
    QList<std::pair<QPushButton *, QString>> m_symbolButtons;
    QPushButton *m_recent = nullptr;
    QPushButton *m_saved = nullptr;
    QPushButton *m_about = nullptr;
    QPushButton *m_offer = nullptr;
    QToolButton *m_language = nullptr;
    QToolButton *m_settings = nullptr;
    QLabel *m_version = nullptr;
    QWidget *m_dot = nullptr;
    BrandMark *m_mark = nullptr;
};

} // namespace nvl
