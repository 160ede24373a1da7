#pragma once

#include "library/Shelf.h"
#include "shell/DesktopRoute.h"
#include "shell/DesktopSection.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace nvl {

class Appearance;
class BrandMark;
class ReaderModel;

// The navigation column at the leading edge of the window: the brand, the five landing
// sections, quick links to the collections and the about page, the offer of a newer
// build, and a footer with the language menu, the settings button and the version.
// It shows the section it is given and the model's texts. Its buttons change the model
// themselves; where the window should go it only asks, through its signals, and the
// view that holds it decides.
class DesktopSidebar final : public QWidget
{
    Q_OBJECT

public:
    DesktopSidebar(ReaderModel &model, Appearance &appearance, QWidget *parent = nullptr);

    // The landing section shown as selected (discover until set).
    DesktopSection section() const { return m_section; }
    void setSection(DesktopSection section);

    // One quick link: `title` beside the symbol `symbol`, asking for `shelf`'s page;
    // named "desktop-" and the shelf's raw value.
    QPushButton *quickLink(const QString &title, const QString &symbol, Shelf shelf);

    QToolButton *languageMenu() const { return m_language; }

Q_SIGNALS:
    // A section row or the brand asks for the landing page on `section`.
    void sectionRequested(DesktopSection section);
    // A quick link asks for the page of `shelf`.
    void shelfRequested(Shelf shelf);
    // The about link asks for its page.
    void routeRequested(const DesktopRoute &route);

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

    ReaderModel &m_model;
    Appearance &m_appearance;
    DesktopSection m_section = DesktopSection::discover;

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
