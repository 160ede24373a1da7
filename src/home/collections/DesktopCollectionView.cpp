/*
 * Shows the entries of one shelf as a page with a header, a search field, filter chips, an
 * optional continue card and a list in one of four styles. refresh() is the centre: changes in the
 * model, the appearance, the stored style, the filter, the query or the sort lead to it, and it
 * sets texts and colours and replaces the card, chips and list. The card and chips are made from
 * all gathered entries, the list from the filtered and sorted ones. The frame has to be built
 * before the first refresh, which fills its widgets. As rows are replaced so often, callbacks
 * carry their own copies of entries.
 */
#include "home/collections/DesktopCollectionView.h"

#include "home/collections/CollectionChipButton.h"
#include "home/collections/CollectionContinueCard.h"
#include "home/collections/CollectionList.h"
#include "home/collections/CollectionRow.h"
#include "home/collections/CollectionText.h"
#include "home/landing/LandingActions.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPageFrame.h"
#include "home/landing/LandingPalette.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/MenuToolButton.h"
#include "platform/ui/PlainWidgets.h"
#include "platform/ui/SymbolIcons.h"
#include "reader/ReadingColors.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// A plain surface with rounded corners behind the search field.
class RoundedSurface final : public QWidget
{
public:
    RoundedSurface(qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
    {
    }
    // Assigning a colour does not repaint, so applyColors() calls update() after it. The page's
    // constructor reaches applyColors() through refresh(), so the colour is set before the page
    // can show.
    QColor fill;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, fill);
    }

private:
    qreal m_radius;
};

// A hairline across the block.
class Divider final : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }
    QColor color;

protected:
    // The unnamed painter is destroyed at the end of the statement, which ends the painting before
    // the event returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color); }
};

// Works on its own copy of the colour; alpha runs from 0, transparent, to 1, opaque.
QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

struct StyleChoice
{
    CollectionStyle style;
    CollectionText::Key label;
    // A null-terminated literal, as fillDisplayMenu() converts it with QString::fromUtf16()
    // without passing a length.
    const char16_t *symbol;
};

// The display menu lists the styles in this order. A style without a row here would have no menu
// item, and while it was in use no item would be checked.
const StyleChoice styleChoices[] {
    {CollectionStyle::list, CollectionText::Key::styleList, u"list.bullet"},
    {CollectionStyle::compact, CollectionText::Key::styleCompact, u"line.3.horizontal"},
    {CollectionStyle::cards, CollectionText::Key::styleCards, u"rectangle.grid.1x2"},
    {CollectionStyle::grid, CollectionText::Key::styleGrid, u"square.grid.2x2"},
};

} // namespace

// The model, the appearance and the defaults are held by reference, so they must outlive the page.
DesktopCollectionView::DesktopCollectionView(ReaderModel &model, Shelf shelf, OpenEntry openEntry,
    Appearance &appearance, UserDefaults &defaults, QTimeZone zone, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_shelf(shelf)
    , m_openEntry(std::move(openEntry))
    , m_appearance(appearance)
    , m_defaults(defaults)
    , m_zone(std::move(zone))
    , m_actions(std::make_unique<LandingActions>(model, nullptr, nullptr, model.urlOpener()))
{
    setObjectName(u"desktop-collection-"_s + (shelf == Shelf::saved ? u"saved"_s : u"recent"_s));
    // buildFrame() comes first because refresh() uses the labels, the search field, the menu and
    // the layout it creates without testing them for null.
    buildFrame();
    refresh();

    // Other fields of the model do not rebuild the page. Passing the page as context ends the
    // connection when the page is destroyed.
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences || field == ReaderModel::Field::database)
            refresh();
    });
    connect(&m_appearance, &Appearance::changed, this, &DesktopCollectionView::refresh);
    // The signal names the key that changed, so a change to another default does not rebuild every
    // row.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == styleKey)
            refresh();
    });
}

// Destroying m_actions needs the complete type LandingActions, which is included here.
DesktopCollectionView::~DesktopCollectionView() = default;

// --- Data ----------------------------------------------------------------------------

QList<Entry> DesktopCollectionView::entries() const
{
    // Gathered anew at each call; refresh() therefore calls this once and hands the result on.
    return CollectionEntries::gather(m_model.preferences(), m_model.database().get(), m_shelf);
}

QList<Entry> DesktopCollectionView::filtered() const
{
    return CollectionEntries::filtered(entries(), m_filter, m_query, m_sort);
}

QList<CollectionChip> DesktopCollectionView::chips() const
{
    return CollectionEntries::chips(entries(), m_model.language());
}

// An empty optional removes the filter. The chips are rebuilt along with the list, so the marked
// chip follows a filter set from code as well as one set by a click.
void DesktopCollectionView::setFilter(const std::optional<Shelf> &filter)
{
    m_filter = filter;
    refresh();
}

// Goes through the search field so that its text and m_query stay the same. Setting a text the
// field already holds does nothing, not even a refresh.
void DesktopCollectionView::setQuery(const QString &query)
{
    // The field reports the change, which refreshes the page.
    if (m_search->text() != query)
        m_search->setText(query);
}

// The sort is kept in this object, unlike the style, which goes through the defaults store. Any
// string is accepted; fillDisplayMenu() shows an unknown one as the recent sort.
void DesktopCollectionView::setSort(const QString &sort)
{
    m_sort = sort;
    refresh();
}

CollectionStyle DesktopCollectionView::style() const
{
    // Read from the store at each call, so the page has no second copy to keep in step.
    return collectionStyleFromRaw(m_defaults.value(styleKey).toString());
}

void DesktopCollectionView::setStyle(CollectionStyle style)
{
    // The store reports the change, which refreshes the page.
    m_defaults.set(styleKey, raw(style));
}

QColor DesktopCollectionView::accent() const
{
    return CollectionText::accent(m_shelf, m_appearance.scheme());
}

QString DesktopCollectionView::dateGroup(const Entry &entry) const
{
    return CollectionText::dateGroup(
        CollectionText::visitOf(m_model.preferences(), entry.key), m_model.language(), m_zone);
}

// Compares labels rather than visit times, so two visits on one calendar day in m_zone match, as
// do all entries without a visit. The search follows the order shown in the list and respects the
// filter and query, so the result is empty when they hide the whole group.
std::optional<Entry> DesktopCollectionView::firstInDateGroup(const Entry &entry) const
{
    const QString group = dateGroup(entry);
    for (const Entry &candidate : filtered()) {
        if (dateGroup(candidate) == group)
            return candidate;
    }
    return std::nullopt;
}

// The menu belongs to `parent`, but its actions call into this page, so it must not be used after
// the page is gone. The saved state is read once, here, and fixes the wording of the first item.
QMenu *DesktopCollectionView::actions(const Entry &entry, QWidget *parent)
{
    const Language language = m_model.language();
    const Copy copy = m_model.copy();
    auto *menu = new QMenu(parent);
    const bool saved = m_model.preferences().saved.contains(entry.key);
    // Menus read a single & as the mark of a shortcut letter, so it is doubled: "A & B" is stored
    // as "A && B" and shows as "A & B". The lambda copies the entry because the caller's reference
    // may have ended when the item is chosen.
    QAction *save = menu->addAction(copy[saved ? "removeSaved"_copy : "addSaved"_copy].replace(u'&', u"&&"_s), menu,
        [this, entry] { m_model.toggleSaved(entry); });
    save->setObjectName(u"collection-action-save"_s);

    // Linux has no system share menu: sharing copies the link or starts an e-mail
    // whose body is the link, as the landing page's entry menu does.
    QMenu *share = menu->addMenu(DesktopText::get(language, u"分享"_s, u"Share"_s));
    // A submenu's line in its parent menu is its menuAction(), so the name goes there, beside the
    // names of the other items.
    share->menuAction()->setObjectName(u"collection-action-share"_s);
    share->addAction(DesktopText::get(language, u"复制链接"_s, u"Copy link"_s), share,
        [this, entry] { m_actions->copyLink(entry); });
    share->addAction(DesktopText::get(language, u"通过邮件发送"_s, u"Send by e-mail"_s), share,
        [this, entry] { m_actions->mailLink(entry); });

    if (m_shelf != Shelf::saved) {
        QAction *remove = menu->addAction(DesktopText::get(language, u"移除记录"_s, u"Remove from recent"_s), menu,
            [this, entry] { m_model.removeRecent(entry); });
        remove->setObjectName(u"collection-action-remove-recent"_s);
    }
    return menu;
}

// The query alone decides: with text in the search field the title is the one for no matches,
// otherwise the one for no items, also while a filter is set.
QString DesktopCollectionView::emptyTitle() const
{
    return m_model.copy()[m_query.isEmpty() ? "noItems"_copy : "noMatches"_copy];
}

QStringList DesktopCollectionView::dateHeaders() const
{
    QStringList headers;
    // There is no list while the empty view shows, and so there are no headers.
    if (!m_list)
        return headers;
    for (const QWidget *item : m_list->items()) {
        // dateHeader() gives this name to the labels it makes, while rows get no name in
        // rebuildList(). The cast to QLabel relies on the name being used for nothing else in the
        // list.
        if (item->objectName() == u"collection-date-header"_s)
            headers.append(static_cast<const QLabel *>(item)->text());
    }
    return headers;
}

// --- Frame ---------------------------------------------------------------------------

void DesktopCollectionView::buildFrame()
{
    const LandingPageFrame frame
        = LandingPageFrame::build(*this, u"collection"_s, u"collection-block"_s, maximumBlockWidth);
    m_scrollArea = frame.scrollArea;
    QWidget *block = frame.column;

    m_block = new QVBoxLayout(block);
    m_block->setContentsMargins(blockPadding, blockPadding, blockPadding, blockPadding);
    m_block->setSpacing(blockSpacing);
    m_block->setAlignment(Qt::AlignTop);
    // The order of the block matters to the rebuilds: the card is inserted right after the
    // divider, and the list or the empty view is appended at the end. A widget added below the
    // chips here would end up above the list.
    m_block->addWidget(buildHeader());
    // applyColors() casts m_divider back to Divider, so nothing of another type may be stored in
    // it.
    m_divider = new Divider(block);
    m_block->addWidget(m_divider);
    m_block->addWidget(buildToolbar());

    m_chipScroll = new QScrollArea(block);
    m_chipScroll->setObjectName(u"collection-chip-scroll"_s);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    // With both bars off nothing takes height away from the chips, so rebuildChips() can fix the
    // area to exactly the height of the row.
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row of chips grow to the width of the viewport; the stretch at its end then takes
    // up the spare width.
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_block->addWidget(m_chipScroll);
}

QWidget *DesktopCollectionView::buildHeader()
{
    // Made without a parent; adding it to the block's layout in buildFrame() gives it one, which
    // then owns it. The toolbar is handled the same way.
    auto *header = new QWidget;
    header->setObjectName(u"collection-header"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    // The labels stay empty here: applyTexts() and applyColors() fill them, so a change of
    // language or scheme needs no new header.
    m_kicker = plainLabel(LandingFonts::font(10, QFont::Normal, LandingFonts::Design::monospaced, 1.5), header);
    m_kicker->setObjectName(u"collection-kicker"_s);
    m_title = plainLabel(LandingFonts::font(38, QFont::DemiBold, LandingFonts::Design::standard, -1.3), header);
    m_title->setObjectName(u"collection-title"_s);
    m_tagline = plainLabel(LandingFonts::font(14), header);
    m_tagline->setObjectName(u"collection-tagline"_s);
    m_tagline->setWordWrap(true);
    texts->addWidget(m_kicker);
    texts->addWidget(m_title);
    texts->addWidget(m_tagline);
    // The stretch of 1 gives the texts all the width left beside the symbol, so a long tagline
    // wraps without squeezing the picture.
    row->addLayout(texts, 1);
    m_symbol = new QLabel(header);
    m_symbol->setObjectName(u"collection-symbol"_s);
    // applyColors() draws the symbol at 52 by 52, which leaves (72 - 52) / 2 = 10 on each side.
    m_symbol->setFixedSize(72, 72);
    m_symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    return header;
}

QWidget *DesktopCollectionView::buildToolbar()
{
    auto *toolbar = new QWidget;
    toolbar->setObjectName(u"collection-toolbar"_s);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto *box = new RoundedSurface(8, toolbar);
    // applyColors() casts this back to RoundedSurface to set its fill, so the type has to stay the
    // same.
    m_searchBox = box;
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 10, 10, 10);
    boxRow->setSpacing(8);
    m_searchIcon = new QLabel(box);
    m_searchIcon->setFixedSize(16, 16);
    m_search = new QLineEdit(box);
    m_search->setObjectName(u"collection-search"_s);
    m_search->setFrame(false);
    m_search->setFont(LandingFonts::font(14));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    boxRow->addWidget(m_searchIcon);
    boxRow->addWidget(m_search, 1);
    // Runs for typing and for setQuery() alike. The toolbar is not among the parts refresh()
    // replaces, so the field keeps its focus and cursor while the list below changes with each
    // letter.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        refresh();
    });
    row->addWidget(box, 1);

    m_displayButton = new MenuToolButton(toolbar);
    m_displayButton->setObjectName(u"desktop-collection-display"_s);
    m_displayButton->setAutoRaise(true);
    m_displayButton->setFixedSize(36, 32);
    m_displayButton->setIconSize(QSize(18, 18));
    m_displayButton->setPopupMode(QToolButton::InstantPopup);
    m_displayMenu = new QMenu(m_displayButton);
    m_displayMenu->setObjectName(u"collection-display-menu"_s);
    // The menu object stays for the life of the button; fillDisplayMenu() replaces its contents at
    // each refresh.
    m_displayButton->setMenu(m_displayMenu);
    row->addWidget(m_displayButton, 0, Qt::AlignVCenter);
    return toolbar;
}

// Fills the menu from scratch, so the language of the labels, the ink of the icons and the two
// check marks match the current state without being updated one by one.
void DesktopCollectionView::fillDisplayMenu()
{
    const Language language = m_model.language();
    const Copy copy = m_model.copy();
    const QColor ink = LandingPalette(m_appearance.scheme()).c(LandingPalette::pageInk);
    m_displayMenu->clear();
    // clear() deletes the menu's own actions but leaves the groups, which are its children as
    // objects. Without this loop each refresh would add two more. findChildren() returns a
    // separate list, so deleting does not disturb the walk.
    for (QActionGroup *group : m_displayMenu->findChildren<QActionGroup *>())
        delete group;

    m_displayMenu->addSection(copy["readingList"_copy].replace(u'&', u"&&"_s));
    // An action group is exclusive by default, so one style is checked at a time; the sorts get a
    // group of their own to keep the two choices independent.
    auto *styles = new QActionGroup(m_displayMenu);
    const CollectionStyle current = style();
    for (const StyleChoice &choice : styleChoices) {
        const QString symbol = QString::fromUtf16(choice.symbol);
        QAction *action = m_displayMenu->addAction(SymbolIcons::icon(symbol, ink, QSize(16, 16)),
            CollectionText::text(choice.label, language).replace(u'&', u"&&"_s));
        action->setObjectName(u"collection-style-"_s + raw(choice.style));
        action->setCheckable(true);
        action->setChecked(choice.style == current);
        action->setActionGroup(styles);
        // Choosing a style writes it to the store, whose signal brings refresh() and with it a new
        // menu with the mark moved.
        connect(action, &QAction::triggered, this, [this, style = choice.style] { setStyle(style); });
    }
    m_displayMenu->addSeparator();
    m_displayMenu->addSection(CollectionText::text(CollectionText::Key::sortPicker, language));
    auto *sorts = new QActionGroup(m_displayMenu);
    const QList<std::pair<QString, QString>> sortChoices {
        {recentSort, copy["recent"_copy]},
        {titleSort, CollectionText::text(CollectionText::Key::sortTitle, language)},
        {dateSort, CollectionText::text(CollectionText::Key::sortDate, language)},
    };
    // A sort that names none of the three keeps the stored order, as "recent" does.
    const QString shownSort = m_sort == titleSort || m_sort == dateSort ? m_sort : recentSort;
    for (const auto &[key, label] : sortChoices) {
        // The loop variable is const and replace() changes a string in place, so the label is
        // copied first.
        QAction *action = m_displayMenu->addAction(QString(label).replace(u'&', u"&&"_s));
        action->setObjectName(u"collection-sort-"_s + key);
        action->setCheckable(true);
        action->setChecked(key == shownSort);
        action->setActionGroup(sorts);
        // The key is captured by value, because sortChoices ends with this call and the action
        // lives on.
        connect(action, &QAction::triggered, this, [this, key] { setSort(key); });
    }
}

// --- Refresh -------------------------------------------------------------------------

void DesktopCollectionView::refresh()
{
    // Gathered once per pass, so the card, the chips and the list all come from the same entries.
    const QList<Entry> all = entries();
    QList<RecordKey> keys;
    keys.reserve(all.size());
    for (const Entry &entry : all)
        keys.append(entry.key);
    // Only a change of the listed keys while the page shows resets a filter left without entries.
    if (m_shownKeys && *m_shownKeys != keys)
        m_filter = CollectionEntries::filterAfterChange(m_filter, all);
    // Stored after the comparison, or the keys would be compared with themselves and the filter
    // never reconsidered. On the first pass there is nothing to compare with. The comparison
    // includes the order, so a list that is merely reordered counts as changed too.
    m_shownKeys = keys;

    applyTexts();
    applyColors();
    fillDisplayMenu();
    rebuildCard(all);
    rebuildChips(all);
    // Comes after the filter has been settled above; filtering earlier could use a shelf that has
    // just lost its last entry.
    rebuildList(CollectionEntries::filtered(all, m_filter, m_query, m_sort));
}

void DesktopCollectionView::applyTexts()
{
    const Copy copy = m_model.copy();
    const Language language = m_model.language();
    const bool saved = m_shelf == Shelf::saved;
    m_kicker->setText(u"K.M. / "_s + (saved ? u"SAVED"_s : u"RECENT"_s));
    m_title->setText(copy[saved ? "saved"_copy : "recent"_copy]);
    m_tagline->setText(CollectionText::tagline(m_shelf, language));
    m_search->setPlaceholderText(copy["search"_copy]);
    m_displayButton->setAccessibleName(CollectionText::text(CollectionText::Key::displayMenu, language));
    // Taken from the accessible name set just before, so the tooltip and the name read out cannot
    // differ.
    m_displayButton->setToolTip(m_displayButton->accessibleName());
}

void DesktopCollectionView::applyColors()
{
    const ColorScheme scheme = m_appearance.scheme();
    const LandingPalette palette(scheme);
    const QColor ink = palette.c(LandingPalette::pageInk);
    const QColor muted = palette.c(LandingPalette::mutedText);

    // Starts from the page's present palette, so the roles not set below keep their colours.
    QPalette own = this->palette();
    own.setColor(QPalette::Window, ReadingColors::paper(scheme));
    own.setColor(QPalette::WindowText, ink);
    own.setColor(QPalette::Text, ink);
    own.setColor(QPalette::Base, ReadingColors::paper(scheme));
    own.setColor(QPalette::PlaceholderText, muted);
    setPalette(own);

    setForeground(m_kicker, muted);
    setForeground(m_title, ink);
    setForeground(m_tagline, muted);
    // Pixmaps are made for the screen's pixel ratio at the time of the refresh, while their sizes
    // are given in logical pixels.
    const qreal ratio = devicePixelRatioF();
    m_symbol->setPixmap(SymbolIcons::pixmap(symbol(m_shelf), accent(), QSize(52, 52), ratio));
    static_cast<Divider *>(m_divider)->color = palette.c(LandingPalette::hairline);
    m_divider->update();
    // A faint tint of the ink rather than a colour of its own, so it follows the scheme together
    // with the ink.
    static_cast<RoundedSurface *>(m_searchBox)->fill = withAlpha(ink, 0.045f);
    m_searchBox->update();
    QPalette field = m_search->palette();
    // The field's own background is made transparent so that the rounded surface behind it shows
    // instead of a square-cornered box.
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, ink);
    field.setColor(QPalette::PlaceholderText, muted);
    m_search->setPalette(field);
    m_searchIcon->setPixmap(SymbolIcons::pixmap(u"magnifyingglass"_s, muted, QSize(16, 16), ratio));
    m_displayButton->setIcon(SymbolIcons::icon(u"slider.horizontal.3"_s, ink, QSize(18, 18)));
}

void DesktopCollectionView::rebuildCard(const QList<Entry> &entries)
{
    retire(m_card);
    m_card = nullptr;
    // The card appears on the recent page alone, and there only in its unfiltered state: a query
    // or a filter removes it, and clearing both brings it back at the next refresh.
    if (m_shelf == Shelf::saved || !m_query.isEmpty() || m_filter || entries.isEmpty())
        return;
    // `entries` is in gathered order, before any sorting, so choosing another sort changes the
    // list but not the entry on the card.
    const Entry &first = entries.first();
    const LandingPalette palette(m_appearance.scheme());
    m_card = new CollectionContinueCard(first, CollectionEntries::progress(m_model.preferences(), first),
        m_model.language(), accent(), palette.c(LandingPalette::pageInk), palette.c(LandingPalette::mutedText));
    connect(m_card, &QAbstractButton::clicked, this, [this, first] { open(first); });
    // The header is at index 0 and the divider at 1, so the card goes to 2 and pushes the toolbar
    // down. Looking the divider up keeps this right if something is added above it.
    m_block->insertWidget(m_block->indexOf(m_divider) + 1, m_card);
}

void DesktopCollectionView::rebuildChips(const QList<Entry> &entries)
{
    retire(m_chips);
    m_chips = nullptr;
    const LandingPalette palette(m_appearance.scheme());
    auto *chips = new QWidget;
    chips->setObjectName(u"collection-chips"_s);
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    // Built from all entries rather than the filtered ones, so the choice of chips does not shrink
    // while the user searches or filters.
    for (const CollectionChip &chip : CollectionEntries::chips(entries, m_model.language())) {
        // The mark comes from this comparison alone: a click hands the chip's shelf to
        // setFilter(), and the refresh that follows builds a new row with the mark in its new
        // place.
        auto *button = new CollectionChipButton(chip, chip.shelf == m_filter, accent(),
            palette.c(LandingPalette::pageInk), palette.c(LandingPalette::mutedText), chips);
        connect(button, &QAbstractButton::clicked, this, [this, shelf = chip.shelf] { setFilter(shelf); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    // setWidget() deletes the widget it replaces, and the chip whose click led here may be inside
    // the old row. Taking the row out first leaves it to retire().
    m_chipScroll->takeWidget();
    m_chipScroll->setWidget(chips);
    // Measured after the chips are in the row, since its height follows from theirs and can change
    // with the language.
    m_chipScroll->setFixedHeight(chips->sizeHint().height());
    m_chips = chips;
}

void DesktopCollectionView::rebuildList(const QList<Entry> &shown)
{
    // Both are dropped because the last pass may have left either one; afterwards exactly one of
    // m_list and m_empty is set.
    retire(m_list);
    retire(m_empty);
    m_list = nullptr;
    m_empty = nullptr;
    if (shown.isEmpty()) {
        m_empty = buildEmptyView();
        m_block->addWidget(m_empty);
        return;
    }

    const CollectionStyle style = this->style();
    const bool grid = style == CollectionStyle::grid;
    auto *list = new CollectionList(grid ? CollectionList::Arrangement::grid : CollectionList::Arrangement::stack,
        style == CollectionStyle::cards ? 16 : 0);
    list->setObjectName(u"collection-list"_s);
    const LandingPalette palette(m_appearance.scheme());
    const QColor ink = palette.c(LandingPalette::pageInk);
    // The values follow the order of the fields in Colors: accent, primary, secondary, tertiary,
    // divider. The tertiary colour is the ink at 30 percent.
    const CollectionRow::Colors colors {
        accent(), ink, palette.c(LandingPalette::mutedText), withAlpha(ink, 0.3f), palette.c(LandingPalette::hairline)};
    const Language language = m_model.language();
    // Cards and grid give the same form, so those two styles differ in the arrangement of the
    // list, not in the rows.
    const CollectionRow::Form form = CollectionRow::formOf(style);

    // Headers only on the recent page in stored order, never in the grid. Each group's
    // label is formatted once: the first entry of a label in the list opens its group.
    const bool headed = m_shelf != Shelf::saved && m_sort == recentSort && !grid;
    // Labels that already have a header. With visits labelled A, A, B, A in that order, headers go
    // before the first and third entries; the fourth gets none, as A is already open.
    QSet<QString> opened;
    for (const Entry &entry : shown) {
        if (headed) {
            const QString group = dateGroup(entry);
            if (!opened.contains(group)) {
                opened.insert(group);
                list->addItem(dateHeader(group));
            }
        }
        auto *row = new CollectionRow(entry, form, language, colors);
        // The lambda holds a copy of the entry, since `shown` is a temporary of refresh() and is
        // gone before any click.
        connect(row, &QAbstractButton::clicked, this, [this, entry] { open(entry); });
        // Without this policy the row would not emit customContextMenuRequested. The signal gives
        // a position within the row, which has to be mapped to the screen for the popup menu.
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this,
            [this, row, entry](const QPoint &position) { showActions(entry, row->mapToGlobal(position)); });
        list->addItem(row);
    }
    m_list = list;
    m_block->addWidget(list);
}

QWidget *DesktopCollectionView::buildEmptyView()
{
    const LandingPalette palette(m_appearance.scheme());
    auto *empty = new QWidget;
    empty->setObjectName(u"collection-empty"_s);
    // Gives the two stretches room to centre the icon and title even when the page leaves the view
    // no spare height.
    empty->setMinimumHeight(220);
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(12);
    column->addStretch(1);
    auto *icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        SymbolIcons::pixmap(symbol(m_shelf), palette.c(LandingPalette::mutedText), QSize(44, 44), devicePixelRatioF()));
    auto *title = plainLabel(LandingFonts::font(20, QFont::DemiBold), empty);
    title->setObjectName(u"collection-empty-title"_s);
    title->setAlignment(Qt::AlignCenter);
    // Read once, when the view is built; each change of the query refreshes the page and builds
    // the view again, so the title follows it.
    title->setText(emptyTitle());
    setForeground(title, palette.c(LandingPalette::pageInk));
    column->addWidget(icon);
    column->addWidget(title);
    column->addStretch(1);
    return empty;
}

QWidget *DesktopCollectionView::dateHeader(const QString &label)
{
    QLabel *header = plainLabel(LandingFonts::font(11, QFont::DemiBold, LandingFonts::Design::monospaced), nullptr);
    // dateHeaders() recognises headers by this name, so the two have to change together.
    header->setObjectName(u"collection-date-header"_s);
    header->setText(label);
    header->setContentsMargins(0, 12, 0, 8);
    setForeground(header, LandingPalette(m_appearance.scheme()).c(LandingPalette::mutedText));
    return header;
}

void DesktopCollectionView::open(const Entry &entry)
{
    // Opening usually replaces this page, so the call waits until the press is handled,
    // and it is delivered to the page's parent (the main view's content area, which
    // outlives it): a page must not be deleted inside an event delivered to itself.
    QObject *context = parentWidget() ? static_cast<QObject *>(parentWidget()) : this;
    // Neither `this` nor a reference is captured: the function and the entry are copies, so the
    // call still works if the page is gone by then. If the context object is destroyed first, Qt
    // drops the call. Inside the lambda `open` is the copied function, not this method, and an
    // empty one does nothing.
    QTimer::singleShot(0, context, [open = m_openEntry, entry] {
        if (open)
            open(entry);
    });
}

void DesktopCollectionView::showActions(const Entry &entry, const QPoint &globalPosition)
{
    // Owned by the page, not the row: choosing an item rebuilds the rows.
    QMenu *menu = actions(entry, this);
    // popup() returns at once while the menu is still open, so the menu deletes itself on closing.
    // Otherwise each right click would leave another menu among the page's children until the page
    // ends.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

} // namespace nvl
