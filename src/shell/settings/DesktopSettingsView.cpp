/*
 * Assembles the settings sheet: a fixed toolbar above a scrolling column with a masthead, five
 * numbered cards and a footer. Construction builds the widgets first and then fills them through
 * showTexts(), showSize(), showAppearance() and showColors(), each of which can be run again alone
 * when its source changes. User actions are written to the model or the appearance setting, and
 * the widgets follow from the change signals those send. Controls are therefore synchronised in
 * ways that do not count as user input, or showing a value would write it back. Widgets that share
 * a colour treatment are gathered in lists while building, and showColors() walks those lists.
 */
#include "shell/settings/DesktopSettingsView.h"

#include "library/Site.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SeparatorLine.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/WheelGuard.h"
#include "shell/settings/DesktopAppearanceOption.h"
#include "shell/settings/DesktopSettingsMotif.h"
#include "shell/settings/DesktopSettingsSection.h"
#include "shell/settings/DesktopSettingsTexts.h"
#include "shell/settings/DesktopSettingsUpdates.h"
#include "shell/settings/DesktopSpeechPreferences.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Qualified: the view's own font() and style() would hide them.
namespace Fonts = DesktopSettingsFonts;
using Fonts::Design;
namespace Texts = DesktopSettingsTexts;

QWidget *settingsDivider(QWidget *parent)
{
    return new SeparatorLine(SeparatorLine::Direction::horizontal, parent);
}

// Plain text format shows markup characters literally. The object name is optional, and labels
// that nothing needs to find by name are left without one.
QLabel *settingsTextLabel(const QFont &labelFont, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont);
    return label;
}

// The three appearance tiles, in order.
const std::array<std::pair<const char16_t *, const SettingsText *>, 3> appearanceTiles {
    std::pair {u"system", &Texts::systemTile},
    std::pair {u"light", &Texts::lightTile},
    std::pair {u"dark", &Texts::darkTile},
};

// The largest and smallest doubles with a whole-number (64-bit) form.
constexpr double wholeNumberLimit = 9223372036854775807.0;

} // namespace

// The builders must all have run before the four show calls at the end, which use the widgets and
// lists without checks. The colours and shown language are taken at the start so that later
// changes have something to be compared with or replace.
DesktopSettingsView::DesktopSettingsView(ReaderModel &model, Appearance &appearance, UserDefaults &speechDefaults,
    const SpeechEngine *speech, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_speechDefaults(speechDefaults)
    , m_colors(DesktopSettingsColors::of(appearance.scheme()))
    , m_shownLanguage(model.language())
{
    setObjectName(u"desktop-settings"_s);
    setMinimumSize(minimumWidth, minimumHeight);
    setMaximumWidth(maximumWidth);
    setAutoFillBackground(true);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(buildToolbar());
    frame->addWidget(settingsDivider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"desktop-settings-scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanently visible bar keeps the width available to the cards the same whether or not
    // their height overflows, so changing language or text size does not make the column jump
    // sideways.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *centred = new QHBoxLayout(page);
    centred->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(page);
    m_column->setObjectName(u"desktop-settings-column"_s);
    m_column->setMaximumWidth(columnWidth);
    centred->addStretch(1);
    // The large stretch gives the column practically all the width until it reaches its maximum.
    // Beyond that, the two equal stretches beside it share the remainder, which centres it.
    centred->addWidget(m_column, 1000);
    centred->addStretch(1);

    auto *cards = new QVBoxLayout(m_column);
    cards->setContentsMargins(30, 30, 30, 30);
    cards->setSpacing(30);
    cards->addWidget(buildMasthead(m_column));
    const Language language = m_model.language();
    m_speech = new DesktopSpeechPreferences(language, m_speechDefaults, speech);
    m_updates = new DesktopSettingsUpdates(m_model);
    // Forwarded straight to closeRequested instead of going through requestClose(), as the model's
    // openWebsite() has already dealt with the settings state by then.
    connect(m_updates, &DesktopSettingsUpdates::websiteOpened, this, &DesktopSettingsView::closeRequested);
    // The order here is shared by m_sections, section() and the titles array in showTexts().
    // Moving or adding a card means changing the titles to match. Sections start with an empty
    // title, which showTexts() fills in.
    const std::array<std::tuple<const char16_t *, const char16_t *, QWidget *>, 5> cardList {
        std::tuple {u"01", u"globe", buildLanguageCard(nullptr)},
        std::tuple {u"02", u"circle.lefthalf.filled", buildAppearanceCard(nullptr)},
        std::tuple {u"03", u"textformat.size", buildTypographyCard(nullptr)},
        std::tuple {u"04", u"speaker.wave.2", static_cast<QWidget *>(m_speech)},
        std::tuple {u"05", u"arrow.triangle.2.circlepath", static_cast<QWidget *>(m_updates)},
    };
    for (const auto &[number, icon, content] : cardList) {
        auto *section = new DesktopSettingsSection(
            QString::fromUtf16(number), QString(), QString::fromUtf16(icon), content, m_column);
        m_sections.append(section);
        cards->addWidget(section);
    }
    cards->addWidget(buildFooter(m_column));
    cards->addStretch(1);
    // The page is handed over only once its layout is in place, as QScrollArea requires; a layout
    // added afterwards would leave the page unsized.
    m_scroll->setWidget(page);
    frame->addWidget(m_scroll, 1);

    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field != ReaderModel::Field::preferences)
            return;
        // Preferences also change with each step of the text size. Comparing with the language
        // last shown avoids setting every text again for those, while showSize() below runs each
        // time.
        if (m_model.language() != m_shownLanguage) {
            m_shownLanguage = m_model.language();
            showTexts();
        }
        showSize();
    });
    // Only colours depend on this signal. The selected tile has its own connection below: going
    // from "system" to "dark" on a desktop that is already dark moves the selection but leaves the
    // colours equal.
    connect(&m_appearance, &Appearance::changed, this, &DesktopSettingsView::showColors);
    // A tile follows the stored text, which may change without the window's colours.
    connect(&m_appearance.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == Appearance::settingKey)
            showAppearance();
    });
    // First fill of everything the builders left blank. From here on, each of these runs only in
    // answer to a change.
    showTexts();
    showSize();
    showAppearance();
    showColors();
}

DesktopSettingsView::~DesktopSettingsView() = default;

// Numbers are those printed on the cards, starting at 1: section(1) is index 0 and section(5) is
// index 4. Anything outside, such as 0 or 6, gives null, so callers have to check.
DesktopSettingsSection *DesktopSettingsView::section(int number) const
{
    return number >= 1 && number <= m_sections.size() ? m_sections.at(number - 1) : nullptr;
}

// Compares with the stored form of the setting, such as "dark", not the translated title. An
// unknown value gives null.
DesktopAppearanceOption *DesktopSettingsView::appearanceOption(const QString &value) const
{
    for (DesktopAppearanceOption *option : m_options)
        if (option->value() == value)
            return option;
    return nullptr;
}

// --- Building ---------------------------------------------------------------------------

QWidget *DesktopSettingsView::buildToolbar()
{
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(u"desktop-settings-toolbar"_s);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(12);
    auto *mark = settingsTextLabel(Fonts::tracked(Fonts::font(16, QFont::DemiBold, Design::serif), 1.2), toolbar);
    mark->setText(u"K.M."_s);
    auto *rule = new QWidget(toolbar);
    rule->setFixedSize(1, 16);
    // The one-pixel rule is nothing but its filled background, so its colour is the palette's
    // Window role, which showColors() sets for every widget in m_rules.
    rule->setAutoFillBackground(true);
    m_rules.append(rule);
    m_toolbarTitle = settingsTextLabel(Fonts::style(TextStyle::subheadline), toolbar, u"desktop-settings-title"_s);
    // Membership in m_secondaryLabels is what gives a label its muted colour. A label left out of
    // the list keeps the sheet's normal text colour.
    m_secondaryLabels.append(m_toolbarTitle);
    m_close = new QToolButton(toolbar);
    m_close->setObjectName(u"desktop-settings-close"_s);
    m_close->setAutoRaise(true);
    m_close->setFixedSize(26, 26);
    m_close->setIconSize({12, 12});
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &DesktopSettingsView::requestClose);
    row->addWidget(mark);
    row->addWidget(rule);
    row->addWidget(m_toolbarTitle);
    row->addStretch(1);
    row->addWidget(m_close);
    return toolbar;
}

QWidget *DesktopSettingsView::buildMasthead(QWidget *parent)
{
    auto *masthead = new QWidget(parent);
    masthead->setObjectName(u"desktop-settings-masthead"_s);
    auto *row = new QHBoxLayout(masthead);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(9);
    m_mastheadTitle = settingsTextLabel(
        Fonts::tracked(Fonts::font(44, QFont::DemiBold), -1.4), masthead, u"desktop-settings-masthead-title"_s);
    m_mastheadSubtitle = settingsTextLabel(Fonts::font(14), masthead, u"desktop-settings-masthead-subtitle"_s);
    m_mastheadSubtitle->setWordWrap(true);
    m_secondaryLabels.append(m_mastheadSubtitle);
    titles->addWidget(m_mastheadTitle);
    titles->addWidget(m_mastheadSubtitle);
    row->addLayout(titles, 1);
    m_motif = new DesktopSettingsMotif(masthead);
    row->addWidget(m_motif, 0, Qt::AlignVCenter);
    return masthead;
}

// The combo box is filled from allLanguages in order, so an item's index is also its position in
// that array. Both the handler below and showTexts() rely on this, and sorting or filtering the
// items would break them.
QWidget *DesktopSettingsView::buildLanguageCard(QWidget *parent)
{
    auto *card = new DesktopSettingsPanel(parent);
    m_panels.append(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto *row = new QHBoxLayout;
    m_flag = settingsTextLabel(Fonts::font(25), card, u"desktop-settings-flag"_s);
    m_language = new QComboBox(card);
    m_language->setObjectName(u"desktop-settings-language"_s);
    m_language->setMaximumWidth(300);
    WheelGuard::install(m_language);
    for (const Language language : allLanguages)
        m_language->addItem(label(language), raw(language));
    // activated, not currentIndexChanged: showing the model's language must not set it.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        // The check keeps an index without a matching language, such as the -1 Qt uses for no
        // selection, away from the array access.
        if (index >= 0 && index < int(allLanguages.size()))
            m_model.setLanguage(allLanguages.at(std::size_t(index)));
    });
    row->addWidget(m_flag);
    row->addWidget(m_language, 1);
    row->addStretch(0);
    column->addLayout(row);
    column->addWidget(settingsDivider(card));
    m_languageNote = settingsTextLabel(Fonts::style(TextStyle::caption), card, u"desktop-settings-language-note"_s);
    m_languageNote->setWordWrap(true);
    m_secondaryLabels.append(m_languageNote);
    column->addWidget(m_languageNote);
    return card;
}

QWidget *DesktopSettingsView::buildAppearanceCard(QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(u"desktop-settings-appearance"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Creates the options in the order of appearanceTiles, since showTexts() later pairs the two
    // by index to set the titles.
    for (const auto &[value, title] : appearanceTiles) {
        auto *option = new DesktopAppearanceOption(QString::fromUtf16(value), pick(*title, m_model.language()), card);
        // The click reports the option's value and does not select it here. The selection follows
        // from the stored setting, so a tile cannot show a choice that was not stored.
        connect(option, &DesktopAppearanceOption::clicked, this, [this, option] { chooseAppearance(option->value()); });
        m_options.append(option);
        row->addWidget(option, 1, Qt::AlignTop);
    }
    return card;
}

QWidget *DesktopSettingsView::buildTypographyCard(QWidget *parent)
{
    auto *card = new DesktopSettingsPanel(parent);
    m_panels.append(card);
    auto *column = new QVBoxLayout(card);
    // The card has no margins of its own so that the divider can run from edge to edge. The
    // preview and the controls bring their own padding instead.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *preview = new QVBoxLayout;
    preview->setContentsMargins(20, 20, 20, 20);
    preview->setSpacing(12);
    m_previewCaption = settingsTextLabel(Fonts::style(TextStyle::caption), card, u"desktop-settings-preview-caption"_s);
    m_secondaryLabels.append(m_previewCaption);
    m_preview
        = settingsTextLabel(Fonts::font(18, QFont::Normal, Design::serif), card, u"desktop-settings-reading-preview"_s);
    m_preview->setWordWrap(true);
    // Reserves height so that a small sample does not collapse the card; larger text can still
    // grow beyond it.
    m_preview->setMinimumHeight(66);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    preview->addWidget(m_previewCaption);
    preview->addWidget(m_preview);
    column->addLayout(preview);
    column->addWidget(settingsDivider(card));

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(16, 16, 16, 16);
    controls->setSpacing(14);
    // Makes both step buttons, which differ only in name and direction. A click asks the model for
    // one step up or down; slider, label and preview then follow through showSize().
    const auto fontButton = [this, card](bool increase) {
        auto *button = new QToolButton(card);
        button->setObjectName(increase ? u"desktop-settings-font-increase"_s : u"desktop-settings-font-decrease"_s);
        button->setFixedSize(24, 24);
        button->setIconSize({12, 12});
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, increase] { m_model.adjustSize(increase ? 1 : -1); });
        return button;
    };
    m_decrease = fontButton(false);
    m_slider = new QSlider(Qt::Horizontal, card);
    m_slider->setObjectName(u"desktop-settings-font-slider"_s);
    // The range is set before valueChanged is connected. A new slider stands at 0, and a range
    // that excludes 0 moves it and emits the signal, which would write a size to the model while
    // the sheet is still being built.
    m_slider->setRange(int(minimumSize), int(maximumSize));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    WheelGuard::install(m_slider);
    // valueChanged covers dragging, keys and clicks on the groove alike. It also fires for values
    // set from code, which is why showSize() blocks the slider's signals.
    connect(m_slider, &QSlider::valueChanged, this, &DesktopSettingsView::sliderMoved);
    m_increase = fontButton(true);
    m_sizeValue
        = settingsTextLabel(Fonts::font(16, QFont::Medium, Design::serif), card, u"desktop-settings-font-value"_s);
    // A fixed minimum width with right alignment keeps the slider from changing length as the
    // number beside it gains or loses a digit.
    m_sizeValue->setMinimumWidth(46);
    m_sizeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_reset = new QPushButton(card);
    m_reset->setObjectName(u"desktop-settings-font-reset"_s);
    m_reset->setFlat(true);
    m_reset->setFont(Fonts::style(TextStyle::caption));
    m_reset->setCursor(Qt::PointingHandCursor);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_model.resetSize(); });
    controls->addWidget(m_decrease);
    controls->addWidget(m_slider, 1);
    controls->addWidget(m_increase);
    controls->addWidget(m_sizeValue);
    controls->addWidget(m_reset);
    column->addLayout(controls);
    return card;
}

// These texts do not depend on the language, so they are written once here and showTexts() leaves
// them alone. The three labels join m_secondaryLabels and are coloured with the others.
QWidget *DesktopSettingsView::buildFooter(QWidget *parent)
{
    auto *footer = new QWidget(parent);
    footer->setObjectName(u"desktop-settings-footer"_s);
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(12);
    auto *rule = new QWidget(footer);
    auto *ruleBox = new QVBoxLayout(rule);
    ruleBox->setContentsMargins(0, 0, 0, 8);
    ruleBox->addWidget(settingsDivider(rule));
    column->addWidget(rule);
    auto *name = settingsTextLabel(Fonts::tracked(Fonts::font(11, QFont::Medium), 1.2), footer);
    name->setText(u"ORLEN BRAMEL K.M."_s);
    // The designs name the other operating system here; this build names its own.
    auto *host = settingsTextLabel(Fonts::tracked(Fonts::style(TextStyle::caption2, Design::monospaced), 1), footer,
        u"desktop-settings-footer-host"_s);
    host->setText(website().url().host().toUpper() + u" · "_s + QString::fromUtf16(Texts::footerPlatform));
    m_version = settingsTextLabel(
        Fonts::style(TextStyle::caption2, Design::monospaced), footer, u"desktop-settings-footer-version"_s);
    // Version "1.4" with build 27 reads "V1.4 · Build 27".
    m_version->setText(u"V"_s + m_model.version() + u" · Build "_s + QString::number(m_model.build()));
    for (QLabel *label : std::initializer_list<QLabel *> {name, host, m_version}) {
        label->setAlignment(Qt::AlignHCenter);
        m_secondaryLabels.append(label);
        column->addWidget(label);
    }
    return footer;
}

// --- Showing the state ------------------------------------------------------------------

QString DesktopSettingsView::sizeLabel(double size)
{
    // The fraction is cut off, not rounded: 17.9 gives "17 pt". The range check that follows must
    // come before the conversion to qint64, which is undefined for a value that does not fit. It
    // is written as a negated "less than" so that a NaN, for which every comparison is false, is
    // caught too and ends up at maximumSize.
    double whole = std::trunc(size);
    // Beyond a whole number's range (and for a size that is no number) the label shows the
    // nearer end of the range instead.
    if (!(std::abs(whole) < wholeNumberLimit))
        whole = size < 0 ? minimumSize : maximumSize;
    return QString::number(qint64(whole)) + u" pt"_s;
}

// Uses the same limit as sizeLabel() but keeps the fraction, so 17.5 stays 17.5. Positive infinity
// and NaN become maximumSize, negative infinity becomes minimumSize, and the callers get a finite
// number to round.
double DesktopSettingsView::previewSize(double size)
{
    if (std::abs(std::trunc(size)) < wholeNumberLimit)
        return size;
    return size < 0 ? minimumSize : maximumSize;
}

// Sets each text that depends on the language, including tooltips and the names read by assistive
// technology. The updates card is absent because it follows the model by itself; the speech card
// has no such link here and is told at the end.
void DesktopSettingsView::showTexts()
{
    const Language language = m_model.language();
    const Copy copy(language);
    m_toolbarTitle->setText(pick(Texts::toolbarTitle, language));
    m_close->setToolTip(pick(Texts::close, language));
    m_close->setAccessibleName(pick(Texts::close, language));
    m_mastheadTitle->setText(pick(Texts::mastheadTitle, language));
    m_mastheadSubtitle->setText(pick(Texts::mastheadSubtitle, language));

    const std::array<QString, 5> titles {pick(Texts::languageTitle, language), pick(Texts::appearanceTitle, language),
        pick(Texts::textSizeTitle, language), DesktopText::get(language, u"朗读正文"_s, u"Read aloud"_s),
        pick(Texts::updatesTitle, language)};
    // Titles are matched to cards by position. A sixth section without a sixth title would make
    // at() throw.
    for (qsizetype index = 0; index < m_sections.size(); ++index)
        m_sections.at(index)->setTitle(titles.at(std::size_t(index)));

    m_flag->setText(flag(language));
    {
        // Keeps the index change silent for the length of this block, so a listener to the combo
        // box cannot take it for a choice by the user.
        const QSignalBlocker blocker(m_language);
        m_language->setCurrentIndex(
            int(std::find(allLanguages.begin(), allLanguages.end(), language) - allLanguages.begin()));
    }
    m_language->setAccessibleName(copy["language"_copy]);
    m_language->setAccessibleDescription(label(language));
    m_languageNote->setText(pick(Texts::languageNote, language));

    for (qsizetype index = 0; index < m_options.size(); ++index)
        m_options.at(index)->setTitle(pick(*appearanceTiles.at(std::size_t(index)).second, language));

    m_previewCaption->setText(pick(Texts::previewCaption, language));
    m_preview->setText(pick(Texts::previewSample, language));
    m_slider->setAccessibleName(pick(Texts::textSizeTitle, language));
    m_sizeValue->setAccessibleName(pick(Texts::textSizeTitle, language));
    m_decrease->setToolTip(pick(Texts::decrease, language));
    m_decrease->setAccessibleName(pick(Texts::decrease, language));
    m_increase->setToolTip(pick(Texts::increase, language));
    m_increase->setAccessibleName(pick(Texts::increase, language));
    // The doubled "&" keeps the button from treating the character as a shortcut marker.
    m_reset->setText(QString(copy["fontReset"_copy]).replace(u"&"_s, u"&&"_s));
    m_speech->setLanguage(language);
}

void DesktopSettingsView::showSize()
{
    // One reading of the stored size serves the label, the preview, the buttons and the slider, so
    // they agree with each other even when the value lies outside the slider's range.
    const double size = m_model.preferences().size;
    m_sizeValue->setText(sizeLabel(size));
    m_sizeValue->setAccessibleDescription(sizeLabel(size));
    QFont sample = m_preview->font();
    // The preview draws the stored size; a font has its own limits far beyond any reading size.
    sample.setPixelSize(qBound(1, qRound(previewSize(size)), 4096));
    m_preview->setFont(sample);
    // A size at or beyond one end disables only the button leading further out, which leaves the
    // other as the way back. The negated form keeps both buttons enabled for a NaN.
    m_decrease->setEnabled(!(size <= minimumSize));
    m_increase->setEnabled(!(size >= maximumSize));
    // A size outside the range pins the slider at that end; syncing never writes.
    const QSignalBlocker blocker(m_slider);
    // The slider holds whole numbers, so a stored 17.5 is shown at 18 when the range includes it.
    // Without the blocker that move would reach sliderMoved() and replace the stored 17.5 by 18
    // just because the sheet was opened.
    m_slider->setValue(int(std::lround(std::clamp(previewSize(size), minimumSize, maximumSize))));
}

void DesktopSettingsView::showAppearance()
{
    // Unset reads as "system"; any other stored text selects no tile.
    const QString value = m_appearance.storedText();
    // Every option is set on each pass, which clears the previous selection along with marking the
    // new one.
    for (DesktopAppearanceOption *option : std::as_const(m_options))
        option->setSelected(option->value() == value);
}

// Reads the scheme again and hands it to everything that paints its own colours. m_panels holds
// only the language and text-size cards, so the speech and updates cards, kept in their own
// members, are coloured separately. A new panel needs one of these two routes or it stays in the
// old scheme.
void DesktopSettingsView::showColors()
{
    m_colors = DesktopSettingsColors::of(m_appearance.scheme());
    setPalette(m_colors.palette());
    for (DesktopSettingsSection *section : std::as_const(m_sections))
        section->setColors(m_colors);
    for (DesktopSettingsPanel *panel : std::as_const(m_panels))
        panel->setColors(m_colors);
    for (DesktopAppearanceOption *option : std::as_const(m_options))
        option->setColors(m_colors);
    m_motif->setColors(m_colors);
    m_speech->setColors(m_colors);
    m_updates->setColors(m_colors);
    for (QLabel *label : std::as_const(m_secondaryLabels)) {
        // Starting from the label's own palette and replacing one role leaves its other colours as
        // they are.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_colors.secondary);
        label->setPalette(palette);
    }
    for (QWidget *rule : std::as_const(m_rules)) {
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, DesktopSettingsColors::faded(m_colors.secondary, 0.25));
        rule->setPalette(palette);
    }
    const QSize iconSize {12, 12};
    // The colour is part of the icon once it is made, so a palette change alone would not recolour
    // it. The icons are made anew for each scheme.
    m_close->setIcon(SymbolIcons::icon(u"xmark"_s, m_colors.primary, iconSize));
    m_decrease->setIcon(SymbolIcons::icon(u"minus"_s, m_colors.primary, iconSize));
    m_increase->setIcon(SymbolIcons::icon(u"plus"_s, m_colors.primary, iconSize));
}

// --- Actions ----------------------------------------------------------------------------

void DesktopSettingsView::requestClose()
{
    // The model is updated before the signal goes out, so a listener already sees the settings
    // marked as closed. The close button and the Escape key both end here.
    m_model.setShowSettings(false);
    Q_EMIT closeRequested();
}

void DesktopSettingsView::chooseAppearance(const QString &value)
{
    // Stored at once; the window and this sheet repaint through Appearance::changed.
    m_appearance.setSetting(appearanceSettingFromRaw(value));
}

void DesktopSettingsView::sliderMoved(int value)
{
    // Through the model's clamp and save, against the size read now.
    m_model.adjustSize(value - m_model.preferences().size);
}

void DesktopSettingsView::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape closes the sheet; with a modifier such as Shift it goes to the base class
    // like any other key. Qt offers keys to the focused child first, so this is reached only when
    // that child has not used the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        requestClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nvl
