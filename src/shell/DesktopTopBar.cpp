#include "shell/DesktopTopBar.h"

#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/ui/MenuToolButton.h"
#include "platform/ui/SymbolIcons.h"
#include "shell/DesktopRoute.h"
#include "shell/DesktopSection.h"
#include "shell/MainReaderView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QSize topBarSymbolSize {16, 16};

template<typename Button = QToolButton> Button *symbolButton(const QString &name, QSize frame, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(frame);
    button->setIconSize(topBarSymbolSize);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

} // namespace

DesktopTopBar::DesktopTopBar(MainReaderView &view, ReaderModel &model, Appearance &appearance, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_model(model)
    , m_appearance(appearance)
{
    setObjectName(u"desktop-topbar"_s);
    setFixedHeight(49);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(12);

    m_toggle = symbolButton(u"desktop-sidebar-toggle"_s, {28, 30}, this);
    connect(m_toggle, &QToolButton::clicked, this, [this] { m_view.setSidebarVisible(!m_view.sidebarVisible()); });
    m_menu = symbolButton<MenuToolButton>(u"desktop-navigation-menu"_s, {28, 30}, this);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_back = symbolButton(u"desktop-back"_s, {28, 30}, this);
    connect(m_back, &QToolButton::clicked, this, [this] { m_view.goBack(); });
    m_title = new QLabel(this);
    m_title->setObjectName(u"desktop-title"_s);
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_crumbSymbol = new QLabel(this);
    m_crumb = new QLabel(this);
    m_crumb->setObjectName(u"desktop-crumb"_s);
    titleFont.setWeight(QFont::Normal);
    m_crumb->setFont(titleFont);
    m_search = symbolButton(u"desktop-search"_s, {30, 30}, this);
    connect(m_search, &QToolButton::clicked, this, [this] { m_view.search(); });
    m_appearanceButton = symbolButton(u"desktop-appearance"_s, {30, 30}, this);
    connect(m_appearanceButton, &QToolButton::clicked, this,
        [this] { m_appearance.setSetting(nextAppearance(m_appearance.setting(), m_appearance.scheme())); });
    m_settings = symbolButton(u"desktop-settings"_s, {30, 30}, this);
    connect(m_settings, &QToolButton::clicked, this, [this] { m_model.setShowSettings(true); });

    for (QWidget *item : {static_cast<QWidget *>(m_toggle), static_cast<QWidget *>(m_menu),
             static_cast<QWidget *>(m_back), static_cast<QWidget *>(m_title)})
        row->addWidget(item);
    row->addWidget(m_crumbSymbol);
    row->addWidget(m_crumb);
    row->addStretch(1);
    row->addWidget(m_search);
    row->addWidget(m_appearanceButton);
    row->addWidget(m_settings);

    connect(&m_view, &MainReaderView::routeChanged, this, &DesktopTopBar::showPlace);
    connect(&m_view, &MainReaderView::sectionChanged, this, &DesktopTopBar::showPlace);
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences)
            showTexts();
        else if (field == ReaderModel::Field::selectedShelf)
            showPlace();
    });
    // The setting may change without the window's colours (light chosen in a light window).
    connect(&m_appearance, &Appearance::changed, this, &DesktopTopBar::showIcons);
    setCompact(false);
    showTexts();
    showIcons();
}

AppearanceSetting DesktopTopBar::nextAppearance(AppearanceSetting stored, ColorScheme window)
{
    switch (stored) {
    case AppearanceSetting::dark:
        return AppearanceSetting::light;
    case AppearanceSetting::light:
        return AppearanceSetting::system;
    case AppearanceSetting::system:
        break;
    }
    return window == ColorScheme::dark ? AppearanceSetting::light : AppearanceSetting::dark;
}

QString DesktopTopBar::appearanceSymbol(const QString &stored)
{
    // Only the three known texts name a setting: any other shows the sun, though the
    // window follows the system.
    if (stored == raw(AppearanceSetting::system))
        return u"circle.lefthalf.filled"_s;
    if (stored == raw(AppearanceSetting::dark))
        return u"moon"_s;
    return u"sun.max"_s;
}

void DesktopTopBar::setCompact(bool compact)
{
    m_compact = compact;
    m_toggle->setVisible(!compact);
    m_menu->setVisible(compact);
}

void DesktopTopBar::buildMenu()
{
    const Copy copy = m_model.copy();
    auto *menu = new QMenu(m_menu);
    for (DesktopSection section : allSections) {
        QAction *item = menu->addAction(title(section, m_model.language()));
        item->setObjectName(u"desktop-menu-"_s + raw(section));
        connect(item, &QAction::triggered, this, [this, section] { m_view.selectSection(section); });
    }
    menu->addSeparator();
    connect(
        menu->addAction(copy["recent"_copy]), &QAction::triggered, this, [this] { m_view.openShelf(Shelf::recent); });
    connect(menu->addAction(copy["saved"_copy]), &QAction::triggered, this, [this] { m_view.openShelf(Shelf::saved); });
    connect(menu->addAction(copy["about"_copy]), &QAction::triggered, this,
        [this] { m_view.push(DesktopRoute::featurePage(DesktopFeature::about)); });
    if (QMenu *old = m_menu->menu())
        old->deleteLater();
    m_menu->setMenu(menu);
}

void DesktopTopBar::showPlace()
{
    const std::optional<DesktopRoute> &route = m_view.route();
    m_back->setVisible(route.has_value());
    m_title->setText(title(m_view.section(), m_model.language()));
    const bool reading = route == DesktopRoute::reading();
    m_crumbSymbol->setVisible(reading);
    m_crumb->setVisible(reading);
    m_crumb->setText(m_model.copy()[CopyKey(raw(m_model.selectedShelf()))]);
}

void DesktopTopBar::showTexts()
{
    const Language language = m_model.language();
    const Copy copy = m_model.copy();
    m_toggle->setToolTip(copy["shelves"_copy]);
    m_back->setToolTip(DesktopText::get(language, u"返回"_s, u"Back"_s));
    m_search->setToolTip(copy["search"_copy]);
    const QString appearanceText = DesktopText::get(language, u"阅读外观"_s, u"Appearance"_s);
    m_appearanceButton->setToolTip(appearanceText);
    m_appearanceButton->setAccessibleName(appearanceText);
    m_settings->setToolTip(copy["settings"_copy]);
    buildMenu();
    showPlace();
}

void DesktopTopBar::showIcons()
{
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = faded(primary, 0.6);
    m_toggle->setIcon(SymbolIcons::icon(u"sidebar.left"_s, secondary, topBarSymbolSize));
    m_menu->setIcon(SymbolIcons::icon(u"sidebar.left"_s, secondary, topBarSymbolSize));
    m_back->setIcon(SymbolIcons::icon(u"chevron.left"_s, secondary, topBarSymbolSize));
    m_crumbSymbol->setPixmap(
        SymbolIcons::pixmap(u"chevron.right"_s, faded(primary, 0.35), {8, 8}, devicePixelRatioF()));
    m_search->setIcon(SymbolIcons::icon(u"magnifyingglass"_s, secondary, topBarSymbolSize));
    m_appearanceButton->setIcon(
        SymbolIcons::icon(appearanceSymbol(m_appearance.storedText()), secondary, topBarSymbolSize));
    m_settings->setIcon(SymbolIcons::icon(u"gearshape"_s, secondary, topBarSymbolSize));
    const QString text = u"color: rgba(%1, %2, %3, 0.6);"_s.arg(primary.red()).arg(primary.green()).arg(primary.blue());
    m_title->setStyleSheet(text);
    m_crumb->setStyleSheet(text);
}

void DesktopTopBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Showing the icons restyles the children, which must not start another round.
    if (event->type() == QEvent::PaletteChange && !m_showingIcons) {
        m_showingIcons = true;
        showIcons();
        m_showingIcons = false;
    }
}

} // namespace nvl
