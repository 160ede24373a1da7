/*
 * Shows the link directory as a page with a heading, a search field, a choice of sections and the
 * list of links. The chosen section and the query form the filter; a change to either leads to
 * rebuildList(), which filters the edition of the model's language again and hands the result to
 * the list. The sections are offered twice, as an index column on a wide page and as chips on a
 * narrow one, both made by rebuildIndex(). observe() ties the page to the language, the colour
 * scheme and the search command, and refresh() brings everything up to date after a change of
 * language.
 */
#include "home/navigation/DesktopNavigationView.h"

#include "home/landing/LandingActions.h"
#include "home/landing/LandingFonts.h"
#include "home/navigation/NavigationIndex.h"
#include "home/navigation/NavigationList.h"
#include "home/navigation/NavigationRow.h"
#include "home/navigation/NavigationSearch.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/NotificationHub.h"
#include "platform/UrlOpener.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/PlainWidgets.h"
#include "platform/ui/SeparatorLine.h"
#include "platform/ui/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Texts in the order of Language: zh, en, ja, ko, th, vi, id.
using Texts = std::array<const char16_t *, 7>;

const Texts copyLinkTexts {
    u"复制链接", u"Copy link", u"リンクをコピー", u"링크 복사", u"คัดลอกลิงก์", u"Sao chép liên kết", u"Salin tautan"};
const Texts clearSearchTexts {
    u"清空搜索", u"Clear search", u"検索をクリア", u"검색 지우기", u"ล้างการค้นหา", u"Xóa tìm kiếm", u"Hapus pencarian"};
const Texts descriptionTexts {
    u"常用网站、工具与资源，按主题浏览。",
    u"Websites, tools and resources, arranged by topic.",
    u"よく使うサイト、ツール、資料をテーマ別に。",
    u"자주 쓰는 웹사이트, 도구와 자료를 주제별로 살펴보세요.",
    u"เว็บไซต์ เครื่องมือ และแหล่งข้อมูล จัดตามหัวข้อ",
    u"Trang web, công cụ và tài nguyên theo chủ đề.",
    u"Situs web, alat, dan sumber yang disusun menurut topik.",
};

const QString captionText = u"K.M. / DIRECTORY"_s;

// The search field's ground: a rounded surface in the text colour at low opacity,
// outlined a little stronger.
class SearchSurface final : public QWidget
{
public:
    SearchSurface(const NavigationColors &colors, QWidget *parent)
        : QWidget(parent)
        , m_colors(colors)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The path lies half a point inside the widget so that the outline, one point wide and
        // centred on the path, is not cut at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, NavigationColors::faded(m_colors.primary, 0.045));
        painter.setPen(QPen(NavigationColors::faded(m_colors.primary, 0.08), 1));
        painter.drawPath(path);
    }

private:
    // Refers to the page's own colours, which the page overwrites when the scheme changes, so the
    // next paint shows the new ones without a call to this widget.
    const NavigationColors &m_colors;
};

QScrollArea *plainScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

QString DesktopNavigationView::text(Text text, Language language)
{
    const Texts &texts = text == Text::copyLink ? copyLinkTexts
        : text == Text::clearSearch             ? clearSearchTexts
                                                : descriptionTexts;
    // The enum's value is the index, so the tables must keep the order of Language. at() throws
    // std::out_of_range for a value past the seventh text.
    return QString::fromUtf16(texts.at(std::size_t(language)));
}

// Uses the bundled directory and passes an empty copy function, for which the other constructor
// takes the clipboard.
DesktopNavigationView::DesktopNavigationView(ReaderModel &model, Appearance &appearance, QWidget *parent)
    : DesktopNavigationView(model, appearance, DesktopNavigationSnapshot::editions(), {}, parent)
{
}

DesktopNavigationView::DesktopNavigationView(ReaderModel &model, Appearance &appearance,
    const DesktopNavigationSnapshot::Editions &editions, CopyText copyText, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_editions(editions)
    , m_copyText(copyText ? std::move(copyText) : LandingActions::clipboardText())
    , m_colors(NavigationColors::of(appearance.scheme()))
    , m_language(model.language())
{
    setObjectName(u"desktop-navigation"_s);
    setAutoFillBackground(true);
    buildFrame();
    setCompact(width() < wideFrom);
    // Follows setCompact(), since refresh() ends by placing the heading, and that calculation
    // reads m_compact.
    refresh();
    observe();
}

DesktopNavigationView::~DesktopNavigationView() = default;

// --- Data ------------------------------------------------------------------------------

QList<DesktopNavigationSection> DesktopNavigationView::sections() const
{
    // Looked up by the model's language on each call, so no stored list can go stale when the
    // language changes.
    return DesktopNavigationSnapshot::edition(m_editions, m_model.language());
}

qsizetype DesktopNavigationView::total() const
{
    return DesktopNavigationSnapshot::linkCount(sections());
}

QList<DesktopNavigationSection> DesktopNavigationView::filtered() const
{
    return NavigationSearch::filtered(sections(), m_selectedSection, m_query);
}

void DesktopNavigationView::setQuery(const QString &query)
{
    // The field reports the change, which lists again.
    if (m_search->text() != query)
        m_search->setText(query);
}

// An unset id stands for all sections. The index is made again too, because an entry gets its
// chosen state when it is constructed.
void DesktopNavigationView::selectSection(const std::optional<QString> &sectionId)
{
    if (sectionId == m_selectedSection)
        return;
    m_selectedSection = sectionId;
    rebuildIndex();
    rebuildList();
}

void DesktopNavigationView::resetSearch()
{
    {
        // Without the block, clearing the field would run the textChanged handler and list the
        // links once for the query and again below. The rest of that handler's work, the query and
        // the clear button, is therefore done by hand here.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_query.clear();
    m_clear->setVisible(false);
    m_selectedSection.reset();
    rebuildIndex();
    rebuildList();
}

// --- Actions ---------------------------------------------------------------------------

void DesktopNavigationView::open(const DesktopNavigationLink &link)
{
    // The preview takes web links only; anything else does nothing, without a message.
    m_model.openLinkedWeb(link.url);
}

void DesktopNavigationView::openInBrowser(const DesktopNavigationLink &link)
{
    if (const std::shared_ptr<UrlOpener> &opener = m_model.urlOpener())
        opener->open(link.url);
}

void DesktopNavigationView::copyLink(const DesktopNavigationLink &link)
{
    m_copyText(link.url.text());
}

// The actions hold a copy of the link, so a choice still works after a new listing has replaced
// the row it came from. Showing the menu, and deleting it before its parent goes, is left to the
// caller.
QMenu *DesktopNavigationView::linkMenu(const DesktopNavigationLink &link, QWidget *parent)
{
    const Language language = m_model.language();
    auto *menu = new QMenu(parent);
    // In a menu text a single & marks the shortcut letter, so each one is doubled to appear as
    // written.
    QAction *browser
        = menu->addAction(DesktopText::get(language, u"在浏览器中打开"_s, u"Open in browser"_s).replace(u'&', u"&&"_s),
            menu, [this, link] { openInBrowser(link); });
    browser->setObjectName(u"navigation-action-open-browser"_s);
    QAction *copy = menu->addAction(
        text(Text::copyLink, language).replace(u'&', u"&&"_s), menu, [this, link] { copyLink(link); });
    copy->setObjectName(u"navigation-action-copy-link"_s);
    return menu;
}

// --- Frame -----------------------------------------------------------------------------

void DesktopNavigationView::buildFrame()
{
    m_page = new QVBoxLayout(this);
    m_page->setContentsMargins(0, 0, 0, 0);
    m_page->setSpacing(0);
    // Added first, at index 0 of the page's layout, which is where placeHeading() puts it back
    // after the list has held it.
    m_heading = buildHeading();
    m_page->addWidget(m_heading);
    m_searchArea = buildSearchBar();
    m_page->addWidget(m_searchArea);
    m_searchDivider = new SeparatorLine(SeparatorLine::Direction::horizontal, this);
    m_page->addWidget(m_searchDivider);
    m_page->addWidget(buildBody(), 1);
}

QWidget *DesktopNavigationView::buildHeading()
{
    auto *heading = new QWidget(this);
    heading->setObjectName(u"navigation-heading"_s);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(30, 30, 30, 30);
    row->setSpacing(24);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    m_caption = plainLabel(LandingFonts::font(10, QFont::Medium, LandingFonts::Design::monospaced, 1.5), heading);
    m_caption->setObjectName(u"navigation-caption"_s);
    m_title = plainLabel(LandingFonts::font(32, QFont::DemiBold, LandingFonts::Design::standard, -0.8), heading);
    m_title->setObjectName(u"navigation-title"_s);
    m_description = plainLabel(LandingFonts::font(14), heading);
    m_description->setObjectName(u"navigation-description"_s);
    m_description->setWordWrap(true);

    auto *status = new QHBoxLayout;
    status->setSpacing(5);
    m_statusSymbol = new QLabel(heading);
    m_statusSymbol->setFixedSize(11, 11);
    m_status = plainLabel(LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced), heading);
    m_status->setObjectName(u"navigation-status"_s);
    status->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    status->addWidget(m_status, 0, Qt::AlignVCenter);
    status->addStretch(1);

    texts->addWidget(m_caption);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    texts->addLayout(status);
    row->addLayout(texts, 1);
    m_motif = new NavigationMotif(m_colors, heading);
    row->addWidget(m_motif, 0, Qt::AlignVCenter);
    return heading;
}

QWidget *DesktopNavigationView::buildSearchBar()
{
    auto *outer = new QWidget(this);
    auto *margins = new QHBoxLayout(outer);
    // The top margin of 0 belongs to a heading that stands above the bar; placeHeading() changes
    // the two together.
    margins->setContentsMargins(30, 0, 30, 22);
    m_searchBar = new SearchSurface(m_colors, outer);
    m_searchBar->setObjectName(u"navigation-search-bar"_s);
    m_searchBar->setFixedHeight(searchHeight);
    margins->addWidget(m_searchBar);

    auto *row = new QHBoxLayout(m_searchBar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    m_searchSymbol = new QLabel(m_searchBar);
    m_searchSymbol->setFixedSize(15, 15);
    m_search = new QLineEdit(m_searchBar);
    m_search->setObjectName(u"navigation-search"_s);
    m_search->setFrame(false);
    m_search->setFont(LandingFonts::font(15));
    // textChanged, unlike textEdited, also reports setText() and clear(), so typing, setQuery()
    // and the clear button all pass through this handler.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        // Blanks alone show the clear button, though they list everything.
        m_clear->setVisible(!text.isEmpty());
        rebuildList();
    });
    m_clear = new QToolButton(m_searchBar);
    m_clear->setObjectName(u"navigation-clear-query"_s);
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(15, 15));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    row->addWidget(m_searchSymbol, 0, Qt::AlignVCenter);
    row->addWidget(m_search, 1, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    return outer;
}

QWidget *DesktopNavigationView::buildBody()
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_chipScroll = plainScrollArea(body);
    m_chipScroll->setObjectName(u"navigation-chips"_s);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipDivider = new SeparatorLine(SeparatorLine::Direction::horizontal, body);
    column->addWidget(m_chipScroll);
    column->addWidget(m_chipDivider);

    auto *wide = new QHBoxLayout;
    wide->setSpacing(0);
    m_indexScroll = plainScrollArea(body);
    m_indexScroll->setObjectName(u"navigation-categories"_s);
    m_indexScroll->setFixedWidth(indexWidth);
    m_indexScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *index = new QWidget;
    m_indexLayout = new QVBoxLayout(index);
    m_indexLayout->setContentsMargins(16, 16, 16, 16);
    m_indexLayout->setSpacing(2);
    m_indexHeading = plainLabel(LandingFonts::font(10, QFont::Medium, LandingFonts::Design::monospaced, 1.3), index);
    m_indexHeading->setObjectName(u"navigation-index-heading"_s);
    m_indexHeading->setContentsMargins(12, 0, 12, 10);
    m_indexLayout->addWidget(m_indexHeading);
    // Must stay the last item: it keeps the index entries together at the top of the column.
    m_indexLayout->addStretch(1);
    m_indexScroll->setWidget(index);
    m_indexDivider = new SeparatorLine(SeparatorLine::Direction::vertical, body);

    m_list = new NavigationList(
        m_colors, [this](const DesktopNavigationLink &link) { open(link); },
        [this](const DesktopNavigationLink &link, const QPoint &position) {
            // Owned by the page, not the row: a choice may list the links again.
            QMenu *menu = linkMenu(link, this);
            // popup() returns at once, so the menu has to delete itself when it closes; otherwise
            // each one would stay until the page is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(position);
        },
        [this] { resetSearch(); }, body);
    wide->addWidget(m_indexScroll);
    wide->addWidget(m_indexDivider);
    wide->addWidget(m_list, 1);
    column->addLayout(wide, 1);
    return body;
}

void DesktopNavigationView::observe()
{
    // m_language is the language last shown, so a change of preferences that leaves it alone does
    // not build the page's contents again.
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences && m_model.language() != m_language)
            languageChanged();
    });
    connect(&m_appearance, &Appearance::changed, this, [this] {
        m_colors = NavigationColors::of(m_appearance.scheme());
        applyColors();
    });
    // The search command focuses the field while the page shows.
    connect(&NotificationHub::instance(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == NotificationName::readerSearch && isVisible())
            m_search->setFocus(Qt::ShortcutFocusReason);
    });
}

// --- Changes ---------------------------------------------------------------------------

void DesktopNavigationView::languageChanged()
{
    m_language = m_model.language();
    // The chosen section stays only where the new edition has a section of that id.
    if (m_selectedSection) {
        const QList<DesktopNavigationSection> current = sections();
        const bool present = std::any_of(current.begin(), current.end(),
            [this](const DesktopNavigationSection &section) { return section.id == *m_selectedSection; });
        if (!present)
            m_selectedSection.reset();
    }
    // The query is kept through the change and is applied to the new edition.
    refresh();
}

void DesktopNavigationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Comes before placeHeading(), which counts the chips only when m_compact is set for the new
    // width. A width equal to wideFrom counts as wide.
    setCompact(event->size().width() < wideFrom);
    placeHeading();
}

// Only shows and hides: rebuildIndex() fills both the chips and the column, whichever is visible,
// so crossing wideFrom needs no rebuild.
void DesktopNavigationView::setCompact(bool compact)
{
    m_compact = compact;
    m_chipScroll->setVisible(compact);
    m_chipDivider->setVisible(compact);
    m_indexScroll->setVisible(!compact);
    m_indexDivider->setVisible(!compact);
}

bool DesktopNavigationView::headingScrolls() const
{
    // Asks the list instead of keeping a flag, so the answer cannot drift from where the heading
    // really is.
    return m_list->lead() == m_heading;
}

// Moves the heading between the top of the page and the list, where it becomes the lead, according
// to the share of the height that would be left for the links. Called after each resize and each
// refresh, as both can change the heights.
void DesktopNavigationView::placeHeading()
{
    // What stands above the list while the heading does too: the heading at this width, the
    // search bar and its divider, and on a narrow page the chips and theirs.
    auto heightOf = [this](const QWidget *part) {
        // The heading's description wraps, so its height depends on the width; sizeHint() alone
        // would not give the height it takes at the page's present width.
        return part->hasHeightForWidth() ? part->heightForWidth(width()) : part->sizeHint().height();
    };
    // The bar's present top margin is taken out, and the heading is counted even when the list
    // holds it. The result thus does not depend on where the heading is now; otherwise moving it
    // could reverse the decision and send it back and forth.
    const int searchMargin = m_searchArea->layout()->contentsMargins().top();
    int above = heightOf(m_heading) + heightOf(m_searchArea) - searchMargin + heightOf(m_searchDivider);
    // The chips have the fixed height set by rebuildIndex(), which refresh() runs before it comes
    // here.
    if (m_compact)
        above += m_chipScroll->height() + heightOf(m_chipDivider);
    // On a page 600 high with 400 taken above, 200 are left for the list, so the heading moves
    // into it if leastListShare is more than a third.
    const bool scrolls = height() - above < leastListShare * height();
    if (scrolls == headingScrolls())
        return;
    if (scrolls) {
        m_list->setLead(m_heading);
    } else {
        // The heading leaves the list before the page's layout takes it back above the search bar.
        m_list->takeLead();
        m_page->insertWidget(0, m_heading);
    }
    // Without the heading's padding above it, the search bar keeps a margin of its own.
    QMargins margins = m_searchArea->layout()->contentsMargins();
    margins.setTop(scrolls ? searchTopWithoutHeading : 0);
    m_searchArea->layout()->setContentsMargins(margins);
}

void DesktopNavigationView::refresh()
{
    applyTexts();
    rebuildIndex();
    rebuildList();
    // Follows the two rebuilds, so that the entries and chips they make are among the children it
    // repaints.
    applyColors();
    // The texts, and so the heading's height, follow the language.
    placeHeading();
}

void DesktopNavigationView::applyTexts()
{
    const Language language = m_model.language();
    m_caption->setText(captionText);
    m_title->setText(DesktopText::get(language, u"导航"_s, u"Navigation"_s));
    m_description->setText(text(Text::description, language));
    // This count covers the whole edition and stays the same during a search; the number in the
    // list's heading is that of the matches.
    m_status->setText(
        DesktopText::get(language, u"离线目录"_s, u"Offline directory"_s) + u" · "_s + QString::number(total()));
    m_search->setPlaceholderText(DesktopText::get(language, u"搜索资源"_s, u"Search resources"_s));
    // The placeholder vanishes once something is typed, so assistive technology gets the same
    // words as a lasting name.
    m_search->setAccessibleName(m_search->placeholderText());
    m_clear->setAccessibleName(text(Text::clearSearch, language));
    m_clear->setToolTip(m_clear->accessibleName());
    m_indexHeading->setText(DesktopText::get(language, u"分类"_s, u"Categories"_s));
}

void DesktopNavigationView::applyColors()
{
    QPalette own = palette();
    own.setColor(QPalette::Window, m_colors.background);
    own.setColor(QPalette::WindowText, m_colors.primary);
    own.setColor(QPalette::Text, m_colors.primary);
    own.setColor(QPalette::Base, m_colors.background);
    own.setColor(QPalette::PlaceholderText, m_colors.secondary);
    // Scroll bars and the reset button stand a little off the page in either scheme.
    own.setColor(QPalette::Button,
        m_appearance.scheme() == ColorScheme::dark ? m_colors.background.lighter(135) : QColor(0xf2, 0xf2, 0xf4));
    own.setColor(QPalette::ButtonText, m_colors.primary);
    // Child widgets inherit these colours; the labels and the search field then get colours of
    // their own, which win over the inherited ones.
    setPalette(own);

    setForeground(m_caption, m_colors.secondary);
    setForeground(m_title, m_colors.primary);
    setForeground(m_description, m_colors.secondary);
    setForeground(m_status, m_colors.secondary);
    setForeground(m_indexHeading, m_colors.secondary);
    // A label holds a finished picture, with the tint and pixel ratio it was made for, so the
    // symbols must be made again when the scheme changes.
    const qreal ratio = devicePixelRatioF();
    m_statusSymbol->setPixmap(SymbolIcons::pixmap(u"checkmark.circle"_s, m_colors.secondary, QSize(11, 11), ratio));
    m_searchSymbol->setPixmap(SymbolIcons::pixmap(u"magnifyingglass"_s, m_colors.secondary, QSize(15, 15), ratio));
    m_clear->setIcon(SymbolIcons::icon(u"xmark.circle.fill"_s, m_colors.secondary, QSize(15, 15)));
    QPalette field = m_search->palette();
    // Lets the rounded surface behind the field show through it.
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, m_colors.primary);
    field.setColor(QPalette::PlaceholderText, m_colors.secondary);
    m_search->setPalette(field);

    m_list->applyColors();
    // The painted parts read the colours at their next paint.
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

// Makes the column and the chips from one list of items, so both show the same titles, counts and
// chosen state. The counts are those of the whole edition and ignore the query, which is why
// typing calls rebuildList() alone.
void DesktopNavigationView::rebuildIndex()
{
    const Copy copy = m_model.copy();
    const QList<DesktopNavigationSection> current = sections();
    // The first item has no id. It equals an unset m_selectedSection, so the comparison below
    // marks it as chosen while no section is.
    QList<NavigationIndexItem> items {{std::nullopt, copy["allCategories"_copy], total()}};
    for (const DesktopNavigationSection &section : current)
        items.append({section.id, section.title, section.linkCount()});

    // The column: its heading stays, the entries are made again.
    for (NavigationIndexEntry *entry : indexEntries()) {
        m_indexLayout->removeWidget(entry);
        // This may run inside the clicked() signal of one of these entries, by way of
        // selectSection(). Deleting the entry on the spot would destroy a button that is still
        // emitting, so it is handed to retire().
        retire(entry);
    }
    // Item 0 is the heading. With two sections, the entries take places 1, 2 and 3, and the
    // stretch moves from 1 to 4.
    int at = 1;
    for (const NavigationIndexItem &item : items) {
        auto *entry = new NavigationIndexEntry(item, item.sectionId == m_selectedSection, m_colors);
        // The id is captured by value, as the items are gone by the time a click arrives.
        connect(entry, &QAbstractButton::clicked, this, [this, id = item.sectionId] { selectSection(id); });
        m_indexLayout->insertWidget(at++, entry);
    }

    auto *chips = new QWidget;
    chips->setObjectName(u"navigation-chip-row"_s);
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(8);
    for (const NavigationIndexItem &item : items) {
        auto *chip = new NavigationChip(item, item.sectionId == m_selectedSection, m_colors, chips);
        connect(chip, &QAbstractButton::clicked, this, [this, id = item.sectionId] { selectSection(id); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    // setWidget() deletes the widget it replaces, and with it the chip whose click may have led
    // here. Taking the old row out first prevents that.
    retire(m_chipScroll->takeWidget());
    m_chipScroll->setWidget(chips);
    m_chipScroll->setFixedHeight(chips->sizeHint().height());
}

void DesktopNavigationView::rebuildList()
{
    const Copy copy = m_model.copy();
    const Language language = m_model.language();
    const QList<DesktopNavigationSection> shown = filtered();
    QString heading = copy["allCategories"_copy];
    if (m_selectedSection) {
        // Looks through the unfiltered sections, since the chosen one may be absent from `shown`
        // when nothing in it matches, and the heading still has to name it.
        for (const DesktopNavigationSection &section : sections()) {
            if (section.id == *m_selectedSection) {
                heading = section.title;
                break;
            }
        }
    }
    // Replaces the whole content, with the texts for an empty result sent along every time. The
    // count is grouped as the default locale writes it, such as 1,234 in English.
    m_list->setContent({
        .headingTitle = heading,
        .headingCount = QLocale().toString(qlonglong(DesktopNavigationSnapshot::linkCount(shown))),
        .sections = shown,
        .emptyTitle = copy["noMatches"_copy],
        .emptyHint = copy["searchHint"_copy],
        .resetText = text(Text::clearSearch, language),
    });
}

// Walks the layout, so the entries come in display order and those already taken out by
// rebuildIndex() are left out. The cast gives null for the heading label, and also for the
// stretch, which has no widget.
QList<NavigationIndexEntry *> DesktopNavigationView::indexEntries() const
{
    QList<NavigationIndexEntry *> entries;
    for (int at = 0; at < m_indexLayout->count(); ++at) {
        if (auto *entry = qobject_cast<NavigationIndexEntry *>(m_indexLayout->itemAt(at)->widget()))
            entries.append(entry);
    }
    return entries;
}

QList<NavigationChip *> DesktopNavigationView::chips() const
{
    QList<NavigationChip *> found;
    // There is no row until rebuildIndex() has run once; the result is then an empty list.
    if (QWidget *row = m_chipScroll->widget()) {
        for (NavigationChip *chip : row->findChildren<NavigationChip *>(Qt::FindDirectChildrenOnly))
            found.append(chip);
    }
    return found;
}

} // namespace nvl
