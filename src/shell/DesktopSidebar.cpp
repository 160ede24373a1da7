#include "shell/DesktopSidebar.h"

#include "home/landing/LandingFonts.h"
#include "library/Language.h"
#include "library/Site.h"
#include "model/ReaderModel.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SymbolIcons.h"
#include "reader/ReadingColors.h"
#include "shell/WindowPalette.h"
#include "workspace/BrandMark.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QSize symbolSize {16, 16};

// The secondary foreground: the text colour, faded.
QColor secondary(const QColor &primary)
{
    QColor colour = primary;
    colour.setAlphaF(0.6);
    return colour;
}

QString rgba(const QColor &colour)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}

// The column's fonts name their families rather than taking the application's default,
// which fontconfig resolves for the system's language: under a Thai system locale the
// default sans-serif and monospace turn into Thai faces (a light sans without the brand's
// weight, a thin serif monospace), while the interface language chosen at run time never
// reaches font matching. Named families look the same whatever the system's locale.
QFont sized(int pixels, QFont::Weight weight = QFont::Normal)
{
    return LandingFonts::font(pixels, weight);
}

QFont monospaced(int pixels, QFont::Weight weight = QFont::Normal)
{
    return LandingFonts::font(pixels, weight, LandingFonts::Design::monospaced);
}

// The small filled accent circle of the version line.
class AccentDot final : public QWidget
{
public:
    AccentDot(Appearance &appearance, QWidget *parent)
        : QWidget(parent)
        , m_appearance(appearance)
    {
        setFixedSize(4, 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ReadingColors::readerAccent(m_appearance));
        painter.drawEllipse(rect());
    }

private:
    Appearance &m_appearance;
};

} // namespace

DesktopSidebar::DesktopSidebar(ReaderModel &model, Appearance &appearance, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
{
    setObjectName(u"desktop-sidebar"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBrand());
    column->addWidget(buildSections());
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    auto *lineBox = new QVBoxLayout;
    lineBox->setContentsMargins(25, 20, 25, 20);
    lineBox->addWidget(line);
    column->addLayout(lineBox);
    column->addWidget(buildQuickLinks());
    // Keeps the footer at the bottom of the window.
    column->addSpacing(18);
    column->addStretch(1);
    m_offer = linkButton(u"arrow.down.circle"_s, u"desktop-offer"_s);
    m_offer->setFont(sized(11));
    m_offer->setContentsMargins(20, 20, 20, 20);
    m_offer->setStyleSheet(u"padding: 20px;"_s);
    connect(m_offer, &QPushButton::clicked, this, [this] { m_model.setUpdateAlert(m_model.appOffer()); });
    column->addWidget(m_offer);
    column->addWidget(buildFooter());

    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences)
            showTexts();
        else if (field == ReaderModel::Field::appOffer)
            showOffer();
    });
    connect(&m_appearance, &Appearance::changed, this, &DesktopSidebar::showIcons);
    showTexts();
    showSelection();
    showOffer();
    showIcons();
}

QWidget *DesktopSidebar::buildBrand()
{
    auto *brand = new QPushButton(this);
    brand->setObjectName(u"desktop-brand"_s);
    brand->setFlat(true);
    brand->setCursor(Qt::PointingHandCursor);
    auto *stack = new QVBoxLayout(brand);
    stack->setContentsMargins(24, 30, 24, 28);
    stack->setSpacing(12);
    auto *mark = m_mark = new BrandMark(brand);
    mark->setFixedSize(52, 37);
    stack->addWidget(mark, 0, Qt::AlignLeft);
    auto *name = new QLabel(u"ORLEN\nBRAMEL K.M."_s, brand);
    name->setObjectName(u"desktop-brand-name"_s);
    QFont nameFont = sized(21, QFont::Black);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    name->setFont(nameFont);
    stack->addWidget(name);
    auto *host = new QLabel(websiteHost().toUpper(), brand);
    QFont hostFont = monospaced(9, QFont::Medium);
    hostFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
    host->setFont(hostFont);
    host->setObjectName(u"desktop-brand-host"_s);
    stack->addWidget(host);
    for (QWidget *child : {static_cast<QWidget *>(mark), static_cast<QWidget *>(name), static_cast<QWidget *>(host)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    brand->setMinimumHeight(stack->sizeHint().height());
    brand->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    connect(brand, &QPushButton::clicked, this, [this] { Q_EMIT sectionRequested(DesktopSection::discover); });
    return brand;
}

QWidget *DesktopSidebar::buildSections()
{
    auto *box = new QWidget(this);
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(12, 0, 12, 0);
    stack->setSpacing(4);
    int position = 0;
    for (DesktopSection section : allSections) {
        ++position;
        auto *row = new QPushButton(box);
        row->setObjectName(u"desktop-section-"_s + raw(section));
        row->setCheckable(true);
        row->setFixedHeight(42);
        row->setFont(sized(14));
        auto *label = new QHBoxLayout(row);
        label->setContentsMargins(14, 0, 14, 0);
        label->setSpacing(12);
        auto *icon = new QLabel(row);
        icon->setFixedWidth(20);
        icon->setAlignment(Qt::AlignCenter);
        icon->setProperty("symbol", symbol(section));
        auto *title = new QLabel(row);
        title->setFont(sized(14, QFont::DemiBold));
        auto *number = new QLabel(u"0"_s + QString::number(position), row);
        number->setFont(monospaced(10));
        number->setObjectName(u"desktop-section-number"_s);
        for (QLabel *part : {icon, title, number})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(icon);
        label->addWidget(title);
        label->addStretch(1);
        label->addWidget(number);
        stack->addWidget(row);
        // A click never unchecks the row: the selection follows the section it is given.
        connect(row, &QPushButton::clicked, this, [this, section] {
            Q_EMIT sectionRequested(section);
            showSelection();
        });
        m_sections.append(row);
        m_sectionIcons.append(icon);
        m_sectionTitles.append(title);
    }
    return box;
}

QPushButton *DesktopSidebar::linkButton(const QString &symbol, const QString &name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFont(sized(12));
    button->setIconSize(symbolSize);
    button->setCursor(Qt::PointingHandCursor);
    m_symbolButtons.append({button, symbol});
    return button;
}

QPushButton *DesktopSidebar::quickLink(const QString &title, const QString &symbol, Shelf shelf)
{
    QPushButton *link = linkButton(symbol, u"desktop-"_s + raw(shelf));
    link->setText(title);
    link->setFixedHeight(34);
    connect(link, &QPushButton::clicked, this, [this, shelf] { Q_EMIT shelfRequested(shelf); });
    return link;
}

QWidget *DesktopSidebar::buildQuickLinks()
{
    auto *box = new QWidget(this);
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(12, 0, 12, 0);
    stack->setSpacing(3);
    m_recent = quickLink(QString(), u"clock"_s, Shelf::recent);
    m_saved = quickLink(QString(), u"bookmark"_s, Shelf::saved);
    m_about = linkButton(u"person.crop.circle"_s, u"desktop-about"_s);
    m_about->setFixedHeight(34);
    connect(m_about, &QPushButton::clicked, this,
        [this] { Q_EMIT routeRequested(DesktopRoute::featurePage(DesktopFeature::about)); });
    for (QPushButton *link : {m_recent, m_saved, m_about}) {
        link->setParent(box);
        stack->addWidget(link);
    }
    return box;
}

QWidget *DesktopSidebar::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *stack = new QVBoxLayout(footer);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(14);

    auto *controls = new QHBoxLayout;
    m_language = new QToolButton(footer);
    m_language->setObjectName(u"desktop-language"_s);
    m_language->setAutoRaise(true);
    m_language->setPopupMode(QToolButton::InstantPopup);
    m_language->setFont(sized(11));
    auto *menu = new QMenu(m_language);
    // A menu is a window of its own and does not inherit the button's font.
    menu->setFont(sized(13));
    for (Language language : allLanguages) {
        QAction *item = menu->addAction(label(language));
        item->setObjectName(u"desktop-language-"_s + raw(language));
        connect(item, &QAction::triggered, this, [this, language] { m_model.setLanguage(language); });
    }
    m_language->setMenu(menu);
    controls->addWidget(m_language);
    controls->addStretch(1);
    m_settings = new QToolButton(footer);
    m_settings->setObjectName(u"desktop-sidebar-settings"_s);
    m_settings->setAutoRaise(true);
    m_settings->setFixedSize(28, 28);
    m_settings->setIconSize(symbolSize);
    connect(m_settings, &QToolButton::clicked, this, [this] { m_model.setShowSettings(true); });
    controls->addWidget(m_settings);
    stack->addLayout(controls);

    auto *versionLine = new QHBoxLayout;
    versionLine->setSpacing(6);
    m_dot = new AccentDot(m_appearance, footer);
    versionLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_version = new QLabel(footer);
    m_version->setObjectName(u"desktop-version"_s);
    m_version->setFont(monospaced(9));
    versionLine->addWidget(m_version);
    versionLine->addStretch(1);
    stack->addLayout(versionLine);
    return footer;
}

void DesktopSidebar::showTexts()
{
    const Language language = m_model.language();
    const Copy copy = m_model.copy();
    for (qsizetype index = 0; index < m_sectionTitles.size(); ++index)
        m_sectionTitles.at(index)->setText(title(allSections[std::size_t(index)], language));
    m_recent->setText(copy["recent"_copy]);
    m_saved->setText(copy["saved"_copy]);
    m_about->setText(copy["about"_copy]);
    m_language->setText(label(language));
    m_settings->setToolTip(copy["settings"_copy]);
    showOffer();
}

void DesktopSidebar::showOffer()
{
    const std::optional<ApplicationRelease> &offer = m_model.appOffer();
    m_offer->setVisible(offer.has_value());
    if (offer)
        m_offer->setText(m_model.copy().format("newApp"_copy, offer->version));
    // The platform's name is left out: the line names the build only.
    m_version->setText(u"K.M. / Linux "_s + m_model.version());
}

void DesktopSidebar::setSection(DesktopSection section)
{
    m_section = section;
    showSelection();
}

void DesktopSidebar::showSelection()
{
    for (qsizetype index = 0; index < m_sections.size(); ++index)
        m_sections.at(index)->setChecked(allSections[std::size_t(index)] == m_section);
    showIcons();
}

void DesktopSidebar::showIcons()
{
    // The window's colours are read from the appearance: a style sheet stops the
    // window's palette from reaching this column.
    const QPalette colours = WindowPalette::palette(m_appearance.scheme());
    const QColor primary = colours.color(QPalette::WindowText);
    const QColor faded = secondary(primary);
    QColor selected = primary;
    selected.setAlphaF(0.075);
    setStyleSheet(
        u"QPushButton { border: none; background: transparent; text-align: left; padding: 0 14px; color: %1; }"
        "QPushButton:checked { background: %2; border-radius: 8px; }"
        "QToolButton { border: none; color: %1; }"
        "QToolButton::menu-indicator { image: none; }"
        "QLabel#desktop-version, QLabel#desktop-brand-host { color: %1; }"
        "QPushButton#desktop-brand QLabel { color: %3; }"_s.arg(rgba(faded), rgba(selected), rgba(primary)));
    for (qsizetype index = 0; index < m_sectionIcons.size(); ++index) {
        QLabel *icon = m_sectionIcons.at(index);
        const bool isSelected = m_sections.at(index)->isChecked();
        icon->setPixmap(SymbolIcons::pixmap(
            icon->property("symbol").toString(), isSelected ? primary : faded, symbolSize, devicePixelRatioF()));
        m_sectionTitles.at(index)->setStyleSheet(u"color: %1;"_s.arg(rgba(isSelected ? primary : faded)));
        if (auto *number = m_sections.at(index)->findChild<QLabel *>(u"desktop-section-number"_s))
            number->setStyleSheet(u"color: %1;"_s.arg(rgba(faded)));
    }
    for (const auto &[button, name] : m_symbolButtons)
        button->setIcon(SymbolIcons::icon(name, faded, symbolSize));
    m_settings->setIcon(SymbolIcons::icon(u"slider.horizontal.3"_s, faded, symbolSize));
    m_mark->setColor(primary);
    m_dot->update();
}

void DesktopSidebar::paintEvent(QPaintEvent *)
{
    // The control background faded over the window's own.
    QColor background = WindowPalette::palette(m_appearance.scheme()).color(QPalette::Button);
    background.setAlphaF(0.45);
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

} // namespace nvl
