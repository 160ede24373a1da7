/*
 * Builds a scrolling page of short texts once and then refills it whenever the library, the
 * language or the chosen theme changes. Each refill reads the content from the model's database,
 * works out the active theme, the featured entry and the remaining entries, and hands them to the
 * featured card, the theme menu, the theme index and the list. Choosing a theme in the menu or the
 * index stores it and runs the same refill, then scrolls to the list. The list measures its cards
 * only as far as it is told to, so scrolling, range changes and refills all end in a call that
 * tells it how far down the view reaches. Colours are applied separately, so a change of
 * appearance repaints the page without reading the content again.
 */
#include "about/reflections/DesktopReflectionView.h"

#include "about/reflections/DesktopReflectionContours.h"
#include "about/reflections/ReflectionList.h"
#include "about/reflections/ReflectionParts.h"
#include "home/landing/LandingEntryMenu.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPageFrame.h"
#include "home/landing/LandingPalette.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/ui/AccessibleHeading.h"
#include "platform/ui/PlainWidgets.h"
#include "platform/ui/SymbolIcons.h"
#include "reader/ReadingColors.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The page's words in the languages' order: zh, en, ja, ko, th, vi, id.
using WordRow = std::array<const char16_t *, 7>;
// A row is picked by the numeric value of a Word, so the rows have to stand in the order of that
// enum; a new row in the middle shifts the texts of those after it.
constexpr WordRow words[] = {
    {u"在经历中体悟，在日常中修行。", u"Reflect on what you experience and practise in everyday life.",
        u"経験から気づきを得て、日々の暮らしで実践する。", u"경험에서 깨닫고 일상에서 실천하다.",
        u"เรียนรู้จากประสบการณ์และฝึกตนในชีวิตประจำวัน", u"Chiêm nghiệm từ trải nghiệm, tu dưỡng trong đời sống hằng ngày.",
        u"Renungkan pengalaman, latih diri dalam keseharian."},
    {u"日常观察与思考短章", u"Short notes on everyday observations and ideas.", u"日常の観察と思索の短文",
        u"일상의 관찰과 생각을 담은 짧은 글", u"บันทึกสั้นจากการสังเกตและใคร่ครวญในชีวิตประจำวัน",
        u"Ghi chép ngắn về quan sát và suy ngẫm trong đời sống",
        u"Catatan singkat tentang pengamatan dan renungan sehari-hari"},
    {u"精选短章", u"Featured reflection", u"注目の短章", u"추천 짧은 글", u"บทใคร่ครวญแนะนำ", u"Đoản văn nổi bật",
        u"Renungan pilihan"},
    {u"按主题阅读", u"Browse by theme", u"テーマから読む", u"주제별 읽기", u"อ่านตามหัวข้อ", u"Đọc theo chủ đề",
        u"Baca menurut tema"},
    {u"主题索引", u"Theme index", u"テーマ索引", u"주제 색인", u"ดัชนีหัวข้อ", u"Mục lục chủ đề", u"Indeks tema"},
    {u"全部短章", u"All reflections", u"すべての短章", u"전체 짧은 글", u"บทใคร่ครวญทั้งหมด", u"Tất cả đoản văn",
        u"Semua renungan"},
};

// Gives the position of a language in a WordRow, so its numbers and the order of the texts in each
// row must change together.
int column(Language language)
{
    switch (language) {
    case Language::zh:
        return 0;
    case Language::en:
        return 1;
    case Language::ja:
        return 2;
    case Language::ko:
        return 3;
    case Language::th:
        return 4;
    case Language::vi:
        return 5;
    case Language::id:
        return 6;
    }
    // Reached only by a value outside the listed languages, which then gets the English text.
    return 1;
}

QColor srgb(qreal red, qreal green, qreal blue, qreal alpha = 1)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QString menuText(QString text)
{
    // Menus take a single ampersand as the mark of a shortcut letter and hide it; doubled, it
    // shows as itself, so a theme "A & B" is passed as "A && B".
    return text.replace(u'&', u"&&"_s);
}

} // namespace

QString DesktopReflectionView::word(Word word, Language language)
{
    return QString::fromUtf16(words[int(word)][column(language)]);
}

// The one source of the card colours: the page, the featured card, the index cells and the list
// all take theirs from here, so they agree in both schemes.
ReflectionCardColors DesktopReflectionView::colors(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    const LandingPalette palette(scheme);
    ReflectionCardColors colors;
    colors.accent = dark ? srgb(0.67, 0.79, 0.73) : srgb(0.25, 0.40, 0.32);
    colors.ink = palette.c(LandingPalette::pageInk);
    colors.muted = palette.c(LandingPalette::mutedText);
    colors.surface = dark ? srgb(0.13, 0.18, 0.15) : srgb(0.94, 0.96, 0.94);
    colors.border = colors.accent;
    // The border is the accent at 23 percent opacity, so it lets the surface beneath show through.
    colors.border.setAlphaF(0.23f);
    return colors;
}

DesktopReflectionView::DesktopReflectionView(
    ReaderModel &model, OpenEntry openEntry, Appearance &appearance, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_openEntry(std::move(openEntry))
    , m_appearance(appearance)
    , m_actions(std::make_unique<LandingActions>(model, nullptr, nullptr, model.urlOpener()))
    , m_language(model.language())
{
    setObjectName(u"desktop-reflection"_s);
    // The order matters: the width step sets margins on the layout that the frame creates, and the
    // refill writes into the frame's widgets.
    buildFrame();
    applyWidth();
    refresh();
    // The field travels as an int and is cast back to the enum's values for comparison in
    // modelChanged.
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) { modelChanged(int(field)); });
    connect(&m_appearance, &Appearance::changed, this, &DesktopReflectionView::applyColors);
}

DesktopReflectionView::~DesktopReflectionView() = default;

void DesktopReflectionView::setCopyText(LandingActions::CopyText copyText)
{
    // The actions are made anew with the same model and link opener as in the constructor; only
    // the copy function differs. The save item of an entry menu looks the object up when it is
    // triggered, so it uses the new one.
    m_actions = std::make_unique<LandingActions>(m_model, nullptr, nullptr, m_model.urlOpener(), std::move(copyText));
}

// --- Data ----------------------------------------------------------------------------

ReflectionContent DesktopReflectionView::content() const
{
    // Nothing is cached here: each call reads the database again, so a method that needs several
    // parts of the content should call this once and keep the result.
    return ReflectionContent::read(m_model.database().get(), m_model.language());
}

std::optional<QString> DesktopReflectionView::activeTheme() const
{
    // The stored choice may name a theme that the present content lacks, so callers ask for the
    // active theme instead of reading the field.
    return ReflectionContent::activeTheme(m_selectedTheme, content().themes);
}

std::optional<Entry> DesktopReflectionView::featured() const
{
    // The shelf and the themes come from one read, so the entry is chosen from the same content
    // that the theme was checked against.
    const ReflectionContent shown = content();
    return ReflectionContent::featured(shown.shelf, ReflectionContent::activeTheme(m_selectedTheme, shown.themes));
}

QList<Entry> DesktopReflectionView::remainder() const
{
    const ReflectionContent shown = content();
    const std::optional<QString> active = ReflectionContent::activeTheme(m_selectedTheme, shown.themes);
    // The featured entry is worked out first and passed along, because the remainder depends on
    // which entry is shown above the list.
    return ReflectionContent::remainder(shown.shelf, active, ReflectionContent::featured(shown.shelf, active));
}

void DesktopReflectionView::chooseTheme(const std::optional<QString> &theme)
{
    // Choosing the current theme again does nothing, neither a refill nor a scroll.
    if (theme == m_selectedTheme)
        return;
    // The choice is stored before the refill, which reads it, and the scroll comes last because it
    // needs the new list. Clearing the theme leaves the scroll position alone.
    m_selectedTheme = theme;
    refresh();
    if (theme)
        scrollToList();
}

void DesktopReflectionView::modelChanged(int field)
{
    // A database change refills the page whatever the language; a preferences change counts only
    // if the language differs from the one last noted in m_language.
    if (field == int(ReaderModel::Field::database)) {
        // A theme the new library lacks is ignored, not cleared.
        refresh();
        return;
    }
    if (field != int(ReaderModel::Field::preferences) || m_model.language() == m_language)
        return;
    // The saved list is read when a card's menu opens; only the language changes the page.
    m_language = m_model.language();
    // Themes are compared by their text, and another language can bring other texts. A choice the
    // new content lacks is dropped for good here, so switching back does not restore it, whereas
    // after a database change it is kept.
    if (m_selectedTheme && !content().themes.contains(*m_selectedTheme))
        m_selectedTheme.reset();
    refresh();
}

// --- Frame ---------------------------------------------------------------------------

void DesktopReflectionView::buildFrame()
{
    const LandingPageFrame frame
        = LandingPageFrame::build(*this, u"reflection"_s, u"reflection-block"_s, maximumBlockWidth);
    m_scrollArea = frame.scrollArea;
    // With the bar always present, the viewport keeps its width when the page grows or shrinks, so
    // a change of height does not wrap the texts anew.
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QWidget *block = frame.column;

    // Widgets are added in the order they appear from top to bottom. The margins are left to
    // applyWidth, and the featured card has no place here because rebuildFeatured inserts it under
    // its title.
    m_block = new QVBoxLayout(block);
    m_block->setSpacing(blockSpacing);
    m_block->setAlignment(Qt::AlignTop);
    m_block->addWidget(buildHeading());
    auto *divider = new ReflectionDivider(block);
    m_divider = divider;
    m_block->addWidget(divider);

    m_featuredTitle = new ReflectionSectionTitle(block);
    m_featuredTitle->setObjectName(u"reflection-featured-title"_s);
    m_block->addWidget(m_featuredTitle);

    m_picker = new ReflectionThemePicker(block);
    // The menu stays the same object for the life of the page; only its items are replaced on a
    // refill.
    m_themeMenu = new QMenu(m_picker);
    m_themeMenu->setObjectName(u"reflection-theme-menu"_s);
    m_picker->setMenu(m_themeMenu);
    m_block->addWidget(m_picker);
    // The column's padding leaves the ring room beside the menu and the cells, as beside the cards.
    m_partRing = new ReflectionFocusRing(block);
    m_partRing->watch(m_picker);

    // Title and cells share one container, so a single visibility switch hides the whole index
    // while a theme is active.
    m_index = new QWidget(block);
    m_index->setObjectName(u"reflection-theme-index"_s);
    auto *indexColumn = new QVBoxLayout(m_index);
    indexColumn->setContentsMargins(0, 0, 0, 0);
    indexColumn->setSpacing(10);
    m_indexTitle = new ReflectionSectionTitle(m_index);
    indexColumn->addWidget(m_indexTitle);
    m_cells = new QWidget(m_index);
    m_cells->setObjectName(u"reflection-theme-cells"_s);
    m_grid = new QGridLayout(m_cells);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(0);
    indexColumn->addWidget(m_cells);
    m_block->addWidget(m_index);

    auto *listBlock = new QWidget(block);
    listBlock->setObjectName(u"reflection-list-block"_s);
    auto *listColumn = new QVBoxLayout(listBlock);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    // While the page catches up with cards measured anew, the space they gave back lies
    // below the list, so that the list and its cards keep their place.
    listColumn->setAlignment(Qt::AlignTop);
    m_listTitle = new ReflectionSectionTitle(listBlock);
    m_listTitle->setObjectName(u"reflection-list"_s);
    listColumn->addWidget(m_listTitle);
    // The empty view and the list share this column, and each refill shows exactly one of them.
    m_empty = buildEmptyView();
    listColumn->addWidget(m_empty);
    m_list = new ReflectionList(listBlock);
    // The column's padding leaves the ring room beside the cards.
    m_list->setRingHost(block);
    listColumn->addWidget(m_list);
    m_block->addWidget(listBlock);
    connect(m_list, &ReflectionList::entryClicked, this, &DesktopReflectionView::open);
    connect(m_list, &ReflectionList::entryMenuRequested, this, &DesktopReflectionView::showMenu);
    // A new width can change the height of the cards, so the part in view has to be measured
    // again.
    connect(m_list, &ReflectionList::widthChanged, this, &DesktopReflectionView::revealList);
    connect(m_list, &ReflectionList::currentRowChanged, this, &DesktopReflectionView::showListRow);

    m_foot = plainLabel(LandingFonts::font(10, QFont::Normal, LandingFonts::Design::monospaced, 1.4), block);
    m_foot->setObjectName(u"reflection-foot"_s);
    m_foot->setText(u"ORLEN BRAMEL K.M. / REFLECTIONS"_s);
    m_foot->setContentsMargins(0, 20, 0, 0);
    m_block->addWidget(m_foot);

    // The list measures its cards as they come into view.
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &DesktopReflectionView::revealList);
    // The range changes when the page grows or shrinks even if the scroll value stays the same, so
    // listening to the value alone would leave cards that move into view unmeasured.
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DesktopReflectionView::revealList);
}

QWidget *DesktopReflectionView::buildHeading()
{
    // Made without a parent; adding it to the page's layout gives it one, which then owns it.
    auto *heading = new QWidget;
    heading->setObjectName(u"reflection-heading"_s);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    m_caption = plainLabel(LandingFonts::font(10, QFont::Medium, LandingFonts::Design::monospaced, 1.5), heading);
    m_caption->setObjectName(u"reflection-caption"_s);
    m_caption->setText(u"K.M. / REFLECTIONS"_s);
    m_title = plainLabel(LandingFonts::font(38, QFont::DemiBold, LandingFonts::Design::standard, -1.2), heading);
    m_title->setObjectName(u"reflection-title"_s);
    markAsHeading(m_title);
    m_title->setWordWrap(true);
    m_tagline = plainLabel(LandingFonts::font(16, QFont::Medium), heading);
    m_tagline->setObjectName(u"reflection-tagline"_s);
    m_tagline->setWordWrap(true);
    m_subtitle = plainLabel(LandingFonts::font(14), heading);
    m_subtitle->setObjectName(u"reflection-subtitle"_s);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_caption);
    texts->addWidget(m_title);
    texts->addWidget(m_tagline);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts all the width that the fixed-size drawing leaves, and the
    // wrapped labels use it.
    row->addLayout(texts, 1);
    // The colour is invalid until the first refill, which ends the constructor's setup and applies
    // the real accent.
    m_contours = new DesktopReflectionContours(QColor(), heading);
    m_contours->setObjectName(u"reflection-contours"_s);
    m_contours->setFixedSize(126, 94);
    m_contours->setOpacity(0.7);
    row->addWidget(m_contours, 0, Qt::AlignVCenter);
    return heading;
}

QWidget *DesktopReflectionView::buildEmptyView()
{
    auto *empty = new QWidget;
    empty->setObjectName(u"reflection-empty"_s);
    // The minimum height together with the equal stretches above and below keeps the icon and the
    // text in the middle of a block that does not collapse.
    empty->setMinimumHeight(emptyHeight);
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(12);
    column->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyLabel = plainLabel(LandingFonts::font(20, QFont::DemiBold), empty);
    m_emptyLabel->setObjectName(u"reflection-empty-title"_s);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyIcon);
    column->addWidget(m_emptyLabel);
    column->addStretch(1);
    return empty;
}

// --- Refresh -------------------------------------------------------------------------

void DesktopReflectionView::refresh()
{
    // One read serves the whole refill, so the card, the menu, the index, the counts and the list
    // all describe the same state.
    const ReflectionContent shown = content();
    const std::optional<QString> active = ReflectionContent::activeTheme(m_selectedTheme, shown.themes);
    const std::optional<Entry> featured = ReflectionContent::featured(shown.shelf, active);
    const QList<Entry> listed = ReflectionContent::remainder(shown.shelf, active, featured);
    const Language language = m_model.language();

    applyTexts();
    rebuildFeatured(featured);
    m_picker->setLabel(active ? *active : word(Word::browseTitle, language));
    rebuildMenu(shown);
    // The index shows only while no theme is active. Under an active theme it is hidden and its
    // cells are left as they were, to be rebuilt once the theme is cleared.
    m_index->setVisible(!active);
    if (!active)
        rebuildIndex(shown);
    // The number is that of the entries handed to the list, so it matches the rows below the
    // title.
    m_listTitle->setTexts(active ? *active : word(Word::allTitle, language), listed.size());
    m_list->setAccessibleName(active ? *active : word(Word::allTitle, language));
    m_empty->setVisible(listed.isEmpty());
    m_list->setVisible(!listed.isEmpty());
    m_list->setEntries(listed, language);
    // Colours, tab order and measuring come last, since they work on the cards, cells and rows
    // that the steps above have just replaced.
    applyColors();
    orderFocusChain();
    revealList();
}

void DesktopReflectionView::orderFocusChain()
{
    // Tab walks the page from top to bottom; the featured card and the cells are made
    // anew after the list, and would come after it.
    QList<QWidget *> chain;
    if (m_featuredCard)
        chain.append(m_featuredCard);
    // With no featured card and two cells the chain is picker, cell, cell, list, which the loop
    // below links in three pairs.
    chain.append(m_picker);
    for (auto *cell : m_cells->findChildren<ReflectionThemeCell *>(Qt::FindDirectChildrenOnly))
        chain.append(cell);
    chain.append(m_list);
    for (qsizetype at = 1; at < chain.size(); ++at)
        QWidget::setTabOrder(chain[at - 1], chain[at]);
}

void DesktopReflectionView::applyTexts()
{
    const Language language = m_model.language();
    m_title->setText(m_model.copy()["meditation"_copy]);
    // The accessible name is set by hand, so it has to be renewed with each new title or a screen
    // reader would announce the former one.
    m_title->setAccessibleName(m_title->text());
    m_tagline->setText(word(Word::tagline, language));
    m_subtitle->setText(word(Word::subtitle, language));
    // This title passes no count, unlike those of the index and the list.
    m_featuredTitle->setTexts(word(Word::featuredTitle, language), std::nullopt);
    m_emptyLabel->setText(m_model.copy()["noItems"_copy]);
}

void DesktopReflectionView::applyColors()
{
    const ColorScheme scheme = m_appearance.scheme();
    const ReflectionCardColors card = colors(scheme);
    const QColor hairline = LandingPalette(scheme).c(LandingPalette::hairline);

    // Starting from the present palette changes just the roles set below and leaves the others as
    // they are.
    QPalette own = palette();
    own.setColor(QPalette::Window, ReadingColors::paper(scheme));
    own.setColor(QPalette::WindowText, card.ink);
    own.setColor(QPalette::Text, card.ink);
    own.setColor(QPalette::Base, ReadingColors::paper(scheme));
    setPalette(own);

    setForeground(m_caption, card.accent);
    setForeground(m_title, card.ink);
    setForeground(m_tagline, card.ink);
    setForeground(m_subtitle, card.muted);
    m_contours->setColor(card.accent);
    // The cast holds because buildFrame stores a ReflectionDivider in this field and nothing here
    // replaces it.
    static_cast<ReflectionDivider *>(m_divider)->setColor(hairline);
    m_featuredTitle->setColor(card.muted);
    if (m_featuredCard)
        m_featuredCard->setColors(card);
    m_picker->setColors(card.accent, hairline);
    m_partRing->setAccent(card.accent);
    m_indexTitle->setColor(card.muted);
    // The cells can be present while the index is hidden, and they are recoloured then too.
    for (auto *cell : m_cells->findChildren<ReflectionThemeCell *>(Qt::FindDirectChildrenOnly))
        cell->setColors(card.accent, card.ink, card.muted, hairline);
    m_listTitle->setColor(card.muted);
    // A pixmap carries its colour and resolution in its pixels, so it is drawn again for each
    // scheme, at the screen's pixel ratio.
    m_emptyIcon->setPixmap(SymbolIcons::pixmap(u"sparkle"_s, card.muted, QSize(44, 44), devicePixelRatioF()));
    setForeground(m_emptyLabel, card.ink);
    m_list->setColors(card, hairline);
    setForeground(m_foot, card.muted);
}

void DesktopReflectionView::rebuildMenu(const ReflectionContent &content)
{
    // The item chosen may be the sender of the choice that rebuilds the menu: the old
    // items go once the event is handled.
    for (QAction *action : m_themeMenu->actions()) {
        // Taking the item out at once keeps it from showing beside the new ones until its
        // deletion. The loop runs over a copy of the action list, so removing items does not
        // disturb it.
        m_themeMenu->removeAction(action);
        action->deleteLater();
    }
    // The first item clears the theme and is present even when the content has no themes.
    QAction *all = m_themeMenu->addAction(
        menuText(m_model.copy()["allCategories"_copy]), this, [this] { chooseTheme(std::nullopt); });
    all->setObjectName(u"reflection-menu-all"_s);
    for (qsizetype position = 0; position < content.themes.size(); ++position) {
        // The lambda needs its own copy of the text, because the content belongs to the refill and
        // is gone by the time the item is chosen.
        const QString theme = content.themes[position];
        QAction *item = m_themeMenu->addAction(menuText(theme), this, [this, theme] { chooseTheme(theme); });
        item->setObjectName(u"reflection-menu-"_s + QString::number(position));
    }
}

void DesktopReflectionView::rebuildIndex(const ReflectionContent &content)
{
    // A cell may be the sender of the choice that rebuilds the index: it goes once the
    // event is handled.
    for (auto *cell : m_cells->findChildren<ReflectionThemeCell *>(Qt::FindDirectChildrenOnly)) {
        m_grid->removeWidget(cell);
        cell->hide();
        // Without its parent the old cell is no longer found among the children of m_cells, so the
        // tab order and the colouring meet only the new cells even though the old ones still await
        // deletion.
        cell->setParent(nullptr);
        cell->deleteLater();
    }
    m_indexTitle->setTexts(word(Word::indexTitle, m_model.language()), content.themes.size());
    // The counts run parallel to the themes: the number at a position belongs to the theme at that
    // position.
    const QList<qsizetype> counts = ReflectionContent::themeCounts(content.shelf, content.themes);
    const int columns = indexColumns();
    const ColorScheme scheme = m_appearance.scheme();
    const ReflectionCardColors card = colors(scheme);
    const QColor hairline = LandingPalette(scheme).c(LandingPalette::hairline);
    for (qsizetype position = 0; position < content.themes.size(); ++position) {
        auto *cell = new ReflectionThemeCell(int(position), content.themes[position], counts[position], m_cells);
        cell->setColors(card.accent, card.ink, card.muted, hairline);
        connect(
            cell, &QAbstractButton::clicked, this, [this, theme = content.themes[position]] { chooseTheme(theme); });
        // Cells fill the grid row by row. With two columns, position 3 lands in row 1, column 1;
        // with one column it lands in row 3, column 0.
        m_grid->addWidget(cell, int(position) / columns, int(position) % columns);
        m_partRing->watch(cell);
    }
    // Both columns are set each time, because the grid remembers the stretch of a column that no
    // longer holds cells. Left at 1, the second column would still take a share of a narrow page's
    // width.
    for (int index = 0; index < 2; ++index)
        m_grid->setColumnStretch(index, index < columns ? 1 : 0);
    // Remembered so that applyWidth rebuilds only when the number of columns really changes.
    m_columns = columns;
    orderFocusChain();
}

void DesktopReflectionView::rebuildFeatured(const std::optional<Entry> &featured)
{
    // The card's title font follows the language: a new card for every showing.
    if (m_featuredCard) {
        // Deletion waits for the event loop, so the old card is hidden first and takes no room
        // beside its successor. Clearing the pointer keeps the colouring and the tab order away
        // from it.
        m_featuredCard->hide();
        m_featuredCard->deleteLater();
        m_featuredCard = nullptr;
    }
    m_featuredTitle->setVisible(featured.has_value());
    if (!featured)
        return;
    m_featuredCard = new ReflectionFeaturedCard(*featured, m_model.language(), colors(m_appearance.scheme()));
    m_featuredCard->setContextMenuPolicy(Qt::CustomContextMenu);
    ReflectionFeaturedCard *card = m_featuredCard;
    // The entry is copied into both handlers, since the one passed in belongs to the refill and
    // does not outlive it.
    connect(card, &QAbstractButton::clicked, this, [this, entry = *featured] { open(entry); });
    // The position arrives in the card's coordinates and the menu needs screen coordinates. The
    // plain card pointer stays valid, as the connection ends with the card that sends the signal.
    connect(card, &QWidget::customContextMenuRequested, this,
        [this, card, entry = *featured](const QPoint &at) { showMenu(entry, card->mapToGlobal(at)); });
    // The place is looked up from the title each time, so the card lands right beneath it whatever
    // else the column holds.
    m_block->insertWidget(m_block->indexOf(m_featuredTitle) + 1, card);
}

// --- Width and scrolling -------------------------------------------------------------

int DesktopReflectionView::padding() const
{
    return width() >= wideWidth ? widePadding : narrowPadding;
}

int DesktopReflectionView::indexColumns() const
{
    // Uses the same threshold as the padding, so both switch at one width.
    return width() >= wideWidth ? 2 : 1;
}

void DesktopReflectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void DesktopReflectionView::applyWidth()
{
    // Runs on each resize, yet the index is rebuilt only when the width crosses the threshold and
    // a count is already noted. The hidden test asks whether the index itself was hidden, so it
    // also works before the page is on screen.
    const int inset = padding();
    m_block->setContentsMargins(inset, inset, inset, inset);
    // A hidden index is built anew when a theme is cleared.
    if (m_columns != 0 && m_columns != indexColumns() && !m_index->isHidden())
        rebuildIndex(content());
}

void DesktopReflectionView::revealList()
{
    // An empty list is hidden and needs no measuring. The test is relative to the page, so a page
    // not yet on screen still passes it.
    if (!m_list->isVisibleTo(this))
        return;
    QWidget *viewport = m_scrollArea->viewport();
    // This is the lower edge of the view in the list's own coordinates. With a viewport 600 high
    // and the list starting 200 below its top, it is 400, and the list is measured down to 1000.
    // With the list starting at 900 it is -300, and the first 300 are still measured ahead.
    const int bottom = m_list->mapFrom(viewport, QPoint(0, viewport->height())).y();
    // A screen further down is measured ahead, so a scroll step finds its cards measured.
    m_list->reveal(bottom + viewport->height());
}

void DesktopReflectionView::showListRow(int row)
{
    // The card's place is exact once the layout has taken the list's new height.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect card = m_list->rowRect(row);
    // Translated to the scrolled content's coordinates, which are what ensureVisible expects.
    const QPoint top = m_list->mapTo(m_scrollArea->widget(), card.topLeft());
    // The margin rounds up, so that an odd height's last row shows too.
    m_scrollArea->ensureVisible(top.x(), top.y() + card.height() / 2, 0, (card.height() + 1) / 2);
}

void DesktopReflectionView::scrollToList()
{
    // The new content is placed first, and the cards that will be in view below the title
    // measured, so that the title stands where it will be seen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The amount counts from the top of the list, so two viewport heights cover what will be seen
    // once the title is at the top, plus a reserve.
    m_list->reveal(2 * m_scrollArea->viewport()->height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Read only after the second layout pass, because measuring can change heights and move the
    // title.
    const int top = m_listTitle->mapTo(m_scrollArea->widget(), QPoint(0, 0)).y();
    // The scroll bar limits the value to its range, so with a short list the title can come to
    // rest lower than the top of the view.
    m_scrollArea->verticalScrollBar()->setValue(top);
}

// --- Actions -------------------------------------------------------------------------

QMenu *DesktopReflectionView::entryMenu(const Entry &entry, QWidget *parent)
{
    const Language language = m_model.language();
    auto *menu = new QMenu(parent);
    // Read once as the menu is made: it decides whether the item offers to save or to remove, and
    // the label stays the same while the menu is open.
    const bool saved = m_actions->isSaved(entry);
    QAction *save = menu->addAction(menuText(m_model.copy()[saved ? "removeSaved"_copy : "addSaved"_copy]), menu,
        [this, entry] { m_actions->toggleSaved(entry); });
    save->setObjectName(u"reflection-action-save"_s);
    // Linux has no system share sheet: Share copies the link or starts an e-mail whose
    // body is the link, as every other entry menu does.
    QMenu *share = LandingEntryMenu::addShareMenu(
        *m_actions, entry, menuText(DesktopText::get(language, u"分享"_s, u"Share"_s)), menu);
    share->menuAction()->setObjectName(u"reflection-action-share"_s);
    // The menu belongs to the parent passed in, and a caller that wants it gone sooner has to
    // arrange that, as showMenu does.
    return menu;
}

void DesktopReflectionView::open(const Entry &entry)
{
    // Opening usually replaces the page in view, so the call waits until the press is
    // handled, and goes to the page's parent (which outlives it).
    QObject *context = parentWidget() ? static_cast<QObject *>(parentWidget()) : this;
    // The function and the entry are copied into the call, so it touches nothing of the page and
    // still works if the page is deleted in the meantime. Without a parent the page itself is the
    // context, and its deletion cancels the call.
    QTimer::singleShot(0, context, [open = m_openEntry, entry] {
        if (open)
            open(entry);
    });
}

void DesktopReflectionView::showMenu(const Entry &entry, const QPoint &globalPosition)
{
    QMenu *menu = entryMenu(entry, this);
    // The popup call returns while the menu is still open, so the menu deletes itself on closing;
    // otherwise each one opened would stay until the page goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

} // namespace nvl
