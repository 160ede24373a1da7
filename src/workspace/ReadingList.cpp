/*
 * Shows the model's current entries as a list under a header with title, count, search field and
 * category choice, and turns the reader's typing, clicks and menu choices into calls on
 * ReaderModel. Nearly all state stays in the model: an action changes it there, the model's
 * changed signal reaches modelChanged, and that redraws the header, the body or just the
 * selection. Selection runs both ways, so m_showingSelection tells a row marked by the code from
 * one picked by the reader, and m_activeAtPress remembers which entry was open before a click
 * moved anything. Texts and tinted icons are applied separately by applyTexts, and are renewed
 * when the language or the relevant palette colours change.
 */
#include "workspace/ReadingList.h"

#include "audio/DesktopAudio.h"
#include "library/LibraryDatabase.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/MailLink.h"
#include "platform/ui/DesktopUrlOpener.h"
#include "platform/ui/SeparatorLine.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "reader/ReadingColors.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReadingListDelegate.h"
#include "workspace/ReadingListModel.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QColor secondaryColor(const QWidget &widget)
{
    return widget.palette().color(QPalette::PlaceholderText);
}

// Judges the scheme from the window colour's lightness, which runs from 0 to 255: a white window
// gives 255 and counts as light, while #1e1e1e gives 30 and counts as dark.
ColorScheme schemeOf(const QWidget &widget)
{
    return widget.palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

// A list view lays all its rows out again for any change of data, since a row may have
// grown; the mark of the open entry changes only the colours of two rows, which are
// repainted, so opening an entry in a listing of thousands holds nothing up.
class ReadingListView final : public QListView
{
public:
    using QListView::QListView;

protected:
    // The shortcut applies only when ActiveRole is the sole role reported. An empty role list
    // means that anything may have changed, so it takes the full layout path, as does ActiveRole
    // together with another role.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override
    {
        // Calling the grandparent class skips QListView's own handling, which schedules the new
        // layout, and keeps the base handling, which repaints the changed rows.
        if (roles == QList<int> {ReadingListModel::ActiveRole}) {
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        QListView::dataChanged(topLeft, bottomRight, roles);
    }
};

} // namespace

// build() has to come first, because the three calls at the end write into the widgets it makes.
// Those calls give the list its first contents; afterwards only signals and palette changes
// refresh it. `audio` is captured by reference in m_speak and so must outlive this widget.
ReadingList::ReadingList(ReaderModel &model, ReaderSidebarState &sidebarState, DesktopAudio &audio, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_language(model.language())
    , m_sidebarState(sidebarState)
    , m_urlOpener(std::make_shared<DesktopUrlOpener>())
    , m_copyText([](const QString &text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); })
    , m_speak([&audio](const Entry &entry, const Article &article) { audio.speak(entry, article); })
{
    setObjectName(u"readingList"_s);
    build();
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) { modelChanged(int(field)); });
    // Another drawer over the window takes the keyboard away from the search field.
    connect(&m_sidebarState, &ReaderSidebarState::changed, this, [this] {
        const std::optional<ReaderDrawer> drawer = m_sidebarState.drawer();
        // The listing drawer is left out because this list itself is what that drawer shows, and
        // its search field must be able to keep the keyboard there.
        if (drawer && *drawer != ReaderDrawer::listing && m_search->hasFocus())
            m_search->clearFocus();
    });
    applyTexts();
    showHeader();
    showBody();
}

// Creates the widgets and connections once, without any language-dependent text or colour;
// applyTexts, showHeader and showBody fill those in and can run again at any time.
void ReadingList::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    headerLayout->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(header);
    m_title->setObjectName(u"readingListTitle"_s);
    QFont titleFont = font();
    titleFont.setPixelSize(23);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // The title can be a category name, which is data. Plain text keeps a name containing markup
    // from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_count = new QLabel(header);
    m_count->setObjectName(u"readingListCount"_s);
    QFont countFont = TextStyles::font(TextStyle::caption);
    m_count->setFont(countFont);
    m_progress = new QProgressBar(header);
    m_progress->setObjectName(u"readingListProgress"_s);
    // An empty range makes the bar a busy indicator, since a search reports no measurable progress
    // here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(40, 6);
    titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    titleRow->addSpacing(6);
    titleRow->addWidget(m_count, 0, Qt::AlignBaseline);
    titleRow->addWidget(m_progress, 0, Qt::AlignVCenter);
    headerLayout->addLayout(titleRow);

    auto *searchRow = new QFrame(header);
    searchRow->setObjectName(u"readingListSearchRow"_s);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    searchLayout->setSpacing(8);
    m_searchIcon = new QLabel(searchRow);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(u"readingListSearch"_s);
    m_search->setFrame(false);
    // Lets the rounded background of the surrounding row, set in applyTexts, show through the
    // field.
    m_search->setStyleSheet(u"background: transparent;"_s);
    // The filter watches this field for focus changes, which are passed on through
    // searchFocusChanged.
    m_search->installEventFilter(this);
    m_clear = new QToolButton(searchRow);
    m_clear->setObjectName(u"readingListClear"_s);
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(14, 14));
    searchLayout->addWidget(m_searchIcon);
    searchLayout->addWidget(m_search, 1);
    searchLayout->addWidget(m_clear);
    headerLayout->addWidget(searchRow);
    // textEdited fires for the reader's typing but not for setText, so showHeader can write the
    // model's query back into the field without sending it to the model again.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setQuery(text); });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_model.setQuery(QString()); });

    m_fullText = new QToolButton(header);
    m_fullText->setObjectName(u"reading-website-full-text"_s);
    m_fullText->setAccessibleName(u"reading-website-full-text"_s);
    m_fullText->setAutoRaise(true);
    m_fullText->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fullText->setIconSize(QSize(12, 12));
    QFont linkFont = TextStyles::font(TextStyle::caption);
    linkFont.setWeight(QFont::Medium);
    m_fullText->setFont(linkFont);
    m_fullText->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(m_fullText, 0, Qt::AlignLeft);
    connect(m_fullText, &QToolButton::clicked, this, &ReadingList::openFullText);

    m_categoryButton = new QToolButton(header);
    m_categoryButton->setObjectName(u"readingListCategory"_s);
    m_categoryButton->setAutoRaise(true);
    m_categoryButton->setPopupMode(QToolButton::InstantPopup);
    m_categoryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_categoryButton->setIconSize(QSize(12, 12));
    m_categoryButton->setFont(TextStyles::font(TextStyle::caption));
    // The menu is created empty and kept; showCategoryMenu refills this same object whenever the
    // header is shown.
    m_categoryButton->setMenu(new QMenu(m_categoryButton));
    headerLayout->addWidget(m_categoryButton, 0, Qt::AlignLeft);

    layout->addWidget(header);
    layout->addWidget(new SeparatorLine(SeparatorLine::Direction::horizontal, this));

    m_body = new QStackedWidget(this);
    // This page stays blank: during a search the busy bar in the header is the sign of activity.
    m_searchingPage = new QWidget(m_body);
    m_body->addWidget(m_searchingPage);

    m_rows = new ReadingListModel(this);
    m_delegate = new ReadingListDelegate(*m_rows, this);
    m_list = new ReadingListView(m_body);
    m_list->setObjectName(u"readingListRows"_s);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights depend on how title and summary wrap, so the rows must be laid out again when
    // the view's width changes.
    m_list->setResizeMode(QListView::Adjust);
    // Rows are laid out in batches so a long listing shows its first screen at once. A
    // batch is one turn of the event loop: each row's wrapped title and summary are laid
    // out to know its height, so a batch is kept small enough (a few screens of rows) not
    // to hold the window while a new listing of a thousand rows is laid out.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(ReadingList::layoutBatch);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list view receives its mouse events on the viewport, so a filter on the view itself would
    // miss the presses that rowClicked relies on.
    m_list->viewport()->installEventFilter(this);
    m_body->addWidget(m_list);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would go silent. Keyboard moves arrive here as well as clicks,
    // so the arrow keys also open entries.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { selectionWritten(); });
    connect(m_list, &QListView::clicked, this, &ReadingList::rowClicked);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid())
            return;
        // popup() returns at once, so the menu must live on the heap beyond this handler;
        // WA_DeleteOnClose frees it when it closes, not only when the list is destroyed.
        QMenu *menu = rowMenu(m_rows->entries().at(index.row()), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });

    m_emptyPage = new QWidget(m_body);
    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(16, 16, 16, 16);
    emptyLayout->setSpacing(8);
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyLabel = new QLabel(m_emptyPage);
    m_emptyLabel->setObjectName(u"readingListEmptyLabel"_s);
    QFont emptyFont = TextStyles::font(TextStyle::title3);
    emptyFont.setWeight(QFont::Bold);
    m_emptyLabel->setFont(emptyFont);
    m_emptyDescription = new QLabel(m_emptyPage);
    m_emptyDescription->setObjectName(u"readingListEmptyDescription"_s);
    m_emptyDescription->setWordWrap(true);
    m_emptyDescription->setAlignment(Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptyLabel, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptyDescription);
    emptyLayout->addStretch(1);
    m_body->addWidget(m_emptyPage);
    layout->addWidget(m_body, 1);
}

// --- Showing the model ---------------------------------------------------------------

void ReadingList::modelChanged(int changedField)
{
    using Field = ReaderModel::Field;
    // Each field refreshes only what depends on it. A new open entry moves the mark and the
    // selection without handing the rows to the list model again.
    switch (Field(changedField)) {
    case Field::entries:
    case Field::searching:
    case Field::query:
    case Field::selectedShelf:
        showHeader();
        showBody();
        break;
    case Field::categories:
    case Field::category:
        showHeader();
        break;
    case Field::active:
        showSelection();
        break;
    case Field::preferences:
        // The language is among the preferences; every opened entry changes them too
        // (its visit is recorded), which changes nothing here.
        if (m_model.language() == m_language)
            break;
        m_language = m_model.language();
        applyTexts();
        showHeader();
        showBody();
        break;
    default:
        break;
    }
}

// Brings every header widget in line with the model. It is safe to repeat, since it derives
// everything from current values and keeps none of its own.
void ReadingList::showHeader()
{
    const Copy copy = m_model.copy();
    const Shelf shelf = m_model.selectedShelf();
    // On a shelf whose categories are listed in the sidebar, the chosen category replaces the
    // shelf's name as title. On other shelves the title stays the shelf's name and the category
    // button shows the choice.
    const bool chosenCategory = hasSidebarCategories(shelf) && m_model.category();
    m_title->setText(chosenCategory ? *m_model.category() : copy[CopyKey(raw(shelf))]);
    const qsizetype count = m_model.entries().size();
    // Only a count of exactly 1 takes the singular text; 0 and 2 both take the plural.
    m_count->setText(copy.format(count == 1 ? "item"_copy : "items"_copy, QString::number(count)));
    m_count->setVisible(!m_model.searching());
    m_progress->setVisible(m_model.searching());

    // setText moves the cursor to the end and drops the undo history, so it is skipped when the
    // texts agree. Without the check, typing in the middle of a query would throw the cursor to
    // the end after each letter.
    if (m_search->text() != m_model.query())
        m_search->setText(m_model.query());
    m_clear->setVisible(!m_model.query().isEmpty());
    m_fullText->setVisible(websiteFullTextURL(m_model.query(), m_model.language()).has_value());

    // The button needs at least two categories: with a single one there is nothing to choose
    // between. It also stays hidden where the sidebar already offers them.
    m_categoryButton->setVisible(!hasSidebarCategories(shelf) && m_model.categories().size() >= 2);
    m_categoryButton->setText(m_model.category().value_or(copy["allCategories"_copy]));
    showCategoryMenu();
}

// clear() deletes the actions this menu owns, so repeated refills do not pile up old entries. The
// "all categories" action sets no category at all, which is distinct from a category with an empty
// name.
void ReadingList::showCategoryMenu()
{
    QMenu *menu = m_categoryButton->menu();
    menu->clear();
    menu->addAction(m_model.copy()["allCategories"_copy], this, [this] { m_model.setCategory(std::nullopt); });
    // The name is captured by value, because the loop's reference is gone by the time the action
    // is triggered.
    for (const QString &name : m_model.categories())
        menu->addAction(name, this, [this, name] { m_model.setCategory(name); });
}

// Refills the rows and picks the page for the state that body() reports. The two empty states
// share one page and differ in icon, heading and hint.
void ReadingList::showBody()
{
    // During a search the rows keep their previous entries, hidden behind the blank page. They are
    // replaced once the model reports that searching has ended, which avoids laying out a listing
    // nobody sees.
    if (!m_model.searching())
        m_rows->setEntries(m_model.entries());
    m_rows->setActiveKey(m_model.active() ? std::optional(m_model.active()->key) : std::nullopt);
    switch (body()) {
    case Body::searching:
        m_body->setCurrentWidget(m_searchingPage);
        return;
    case Body::list:
        m_body->setCurrentWidget(m_list);
        showSelection();
        return;
    case Body::noItems:
    case Body::noMatches:
        break;
    }
    const Copy copy = m_model.copy();
    const bool noItems = body() == Body::noItems;
    m_emptyIcon->setPixmap(SymbolIcons::pixmap(noItems ? symbol(m_model.selectedShelf()) : u"magnifyingglass"_s,
        secondaryColor(*this), QSize(36, 36), devicePixelRatioF()));
    m_emptyLabel->setText((noItems ? copy["noItems"_copy] : copy["noMatches"_copy]));
    m_emptyDescription->setText(noItems ? QString() : copy["searchHint"_copy]);
    m_emptyDescription->setVisible(!noItems);
    m_body->setCurrentWidget(m_emptyPage);
}

// The order of the tests matters: a running search wins even when entries are present, and the
// query is consulted only when there are none. No entries with an empty query gives noItems; no
// entries with the query "tea" gives noMatches.
ReadingList::Body ReadingList::body() const
{
    if (m_model.searching())
        return Body::searching;
    if (!m_model.entries().isEmpty())
        return Body::list;
    return m_model.query().isEmpty() ? Body::noItems : Body::noMatches;
}

// Mirrors the model's open entry into the list: its row is marked, selected and scrolled into
// view. With no open entry, or a negative row from rowOf, both the selection and the current index
// are cleared.
void ReadingList::showSelection()
{
    m_rows->setActiveKey(m_model.active() ? std::optional(m_model.active()->key) : std::nullopt);
    const int row = m_model.active() ? m_rows->rowOf(m_model.active()->key) : -1;
    // Showing the model's choice is not the reader's choice: nothing opens.
    m_showingSelection = true;
    if (row < 0) {
        m_list->selectionModel()->clear();
    } else {
        const QModelIndex index = m_rows->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    }
    // currentChanged is delivered during the calls above, not later, so the flag can drop here. It
    // must be dropped on every path, or selectionWritten would ignore the reader from then on.
    m_showingSelection = false;
}

// The palette-dependent colours that applyTexts uses, gathered for comparison: changeEvent skips
// the work when a palette change leaves all three as they were.
QList<QRgb> ReadingList::textColours() const
{
    return {secondaryColor(*this).rgba(), ReadingColors::readerAccent(schemeOf(*this)).rgba(),
        palette().color(QPalette::Text).rgba()};
}

// Sets everything that depends on language or palette but not on the entries. A language change
// therefore also needs showHeader and showBody, which write the title, count and empty-page texts.
void ReadingList::applyTexts()
{
    const Copy copy = m_model.copy();
    const QColor secondary = secondaryColor(*this);
    const QColor accent = ReadingColors::readerAccent(schemeOf(*this));
    m_textColours = textColours();
    m_search->setPlaceholderText(copy["search"_copy]);
    m_searchIcon->setPixmap(SymbolIcons::pixmap(u"magnifyingglass"_s, secondary, QSize(14, 14), devicePixelRatioF()));
    m_searchIcon->setAccessibleName(QString());
    m_clear->setIcon(SymbolIcons::icon(u"xmark.circle.fill"_s, secondary, QSize(14, 14)));
    m_clear->setToolTip(copy["all"_copy]);
    m_fullText->setText(copy["websiteFullText"_copy]);
    m_fullText->setIcon(SymbolIcons::icon(u"arrow.up.right.square"_s, accent, QSize(12, 12)));
    m_fullText->setStyleSheet(u"QToolButton { color: %1; }"_s.arg(accent.name()));
    m_categoryButton->setIcon(SymbolIcons::icon(u"line.3.horizontal.decrease"_s, secondary, QSize(12, 12)));
    m_categoryButton->setAccessibleName(copy["category"_copy]);
    // The button has its own icon, so the arrow that the style would add for a menu is suppressed.
    m_categoryButton->setStyleSheet(
        u"QToolButton { color: %1; } QToolButton::menu-indicator { image: none; }"_s.arg(secondary.name()));
    m_count->setStyleSheet(u"color: %1;"_s.arg(secondary.name()));
    m_emptyDescription->setStyleSheet(u"color: %1;"_s.arg(secondary.name()));
    QColor field = palette().color(QPalette::Text);
    // A faint tint of the text colour works on both light and dark windows. Black text at 0.06
    // becomes #0f000000, and HexArgb is needed below because the default colour name leaves out
    // the alpha.
    field.setAlphaF(0.06f);
    // The row is not kept as a member, so it is looked up by the object name given in build(). The
    // style rule uses that name too, which keeps the background off the icon, field and button
    // inside; all three places must change together.
    findChild<QFrame *>(u"readingListSearchRow"_s)
        ->setStyleSheet(
            u"#readingListSearchRow { background: %1; border-radius: 7px; }"_s.arg(field.name(QColor::HexArgb)));
    m_delegate->setCopy(copy);
    m_delegate->setAccent(accent);
    m_list->viewport()->update();
}

void ReadingList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && textColours() != m_textColours)
        applyTexts();
    QWidget::changeEvent(event);
}

// --- The reader's actions -------------------------------------------------------------

bool ReadingList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Whether a click lands on the open entry is decided before the click moves
        // the selection.
        m_activeAtPress = m_model.active() ? std::optional(m_model.active()->key) : std::nullopt;
    } else if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The callback is optional and may be empty. The filter only observes: it ends in the base
        // implementation, so the events still reach their widgets.
        if (searchFocusChanged)
            searchFocusChanged(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the row that has just become current, whether by mouse or keyboard, unless the code itself
// moved the selection or the entry is already open.
void ReadingList::selectionWritten()
{
    if (m_showingSelection)
        return;
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_rows->entries().size())
        return;
    // Taken by value: if opening makes the model report new entries, showBody refills the rows
    // while the call is still running.
    const Entry entry = m_rows->entries().at(current.row());
    if (m_model.active() && m_model.active()->key == entry.key)
        return;
    openEntry(entry);
}

// Handles a click on the entry that was already open, for which currentChanged stays silent. With
// A open, pressing B opens B through selectionWritten; the click then compares B with the
// remembered A and does nothing. Pressing A again matches, so openEntry runs and can return to a
// search hit or close the drawer.
void ReadingList::rowClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_rows->entries().size())
        return;
    const Entry entry = m_rows->entries().at(index.row());
    // A click on another row changed the selection, which opened it already.
    if (m_activeAtPress == entry.key)
        openEntry(entry);
    m_activeAtPress.reset();
}

// The common way in for clicks, keys and the row menu. An entry with a search snippet is always
// handed to selectSearchResult, even when already open, while a plain entry is selected only if it
// is not the open one.
void ReadingList::openEntry(const Entry &entry)
{
    if (entry.searchSnippet)
        m_model.selectSearchResult(entry);
    else if (!m_model.active() || m_model.active()->key != entry.key)
        m_model.select(entry, true);
    // Done even when nothing new was selected, so choosing the open entry still uncovers the page.
    // Other drawers are left alone.
    if (m_sidebarState.drawer() == ReaderDrawer::listing)
        m_sidebarState.setDrawer(std::nullopt);
}

// Builds the menu but does not show it; the caller decides where it appears and when it is
// deleted. The actions hold copies of the entry, since the rows may be refilled while the menu is
// open. The label for saving reflects the state at the time of building.
QMenu *ReadingList::rowMenu(const Entry &entry, QWidget *parent)
{
    const Copy copy = m_model.copy();
    const Language language = m_model.language();
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"readingListRowMenu"_s);
    menu->addAction(copy["choose"_copy], this, [this, entry] { openEntry(entry); });
    const bool saved = m_model.preferences().saved.contains(entry.key);
    menu->addAction((saved ? copy["removeSaved"_copy] : copy["addSaved"_copy]), this,
        [this, entry] { m_model.toggleSaved(entry); });
    menu->addAction(
        DesktopText::get(language, u"朗读正文"_s, u"Read aloud"_s), this, [this, entry] { readAloud(entry); });

    // The desktop has no share menu of its own: the address is copied or mailed.
    QMenu *share = menu->addMenu(DesktopText::get(language, u"分享"_s, u"Share"_s));
    const Url url = entry.url;
    share->addAction(DesktopText::get(language, u"复制链接"_s, u"Copy link"_s), this, [this, url] {
        // The fully encoded form turns spaces and non-ASCII characters into percent escapes, so
        // the copied address survives being pasted into plain text.
        if (m_copyText)
            m_copyText(url.url().toString(QUrl::FullyEncoded));
    });
    share->addAction(DesktopText::get(language, u"通过邮件发送"_s, u"Send by e-mail"_s), this, [this, url] {
        if (m_urlOpener)
            m_urlOpener->open(MailLink::withBody(url));
    });

    // Removal is offered only on the recent shelf; on other shelves the row does not stand for a
    // visit record.
    if (m_model.selectedShelf() == Shelf::recent) {
        menu->addAction(DesktopText::get(language, u"移除记录"_s, u"Remove from recent"_s), this,
            [this, entry] { m_model.removeRecent(entry); });
    }
    return menu;
}

// Loads the article by its key from the database, so an entry can be narrated without being
// opened. It does nothing when there is no database or no speaker.
void ReadingList::readAloud(const Entry &entry) const
{
    const auto database = m_model.database();
    if (!database || !m_speak)
        return;
    Article article;
    try {
        article = database->article(entry.key);
    } catch (const std::exception &) {
        // An article that cannot be read has nothing to narrate; the menu shows no message.
        return;
    }
    m_speak(entry, article);
}

// Listeners can hear false twice: once from the event filter when the field loses focus, and once
// from the call here. That direct call also covers a field that had no focus, so a callback must
// tolerate repeats.
void ReadingList::clearSearchFocus()
{
    if (m_search->hasFocus())
        m_search->clearFocus();
    if (searchFocusChanged)
        searchFocusChanged(false);
}

// The address is worked out again from the query at the time of the click, by the same function
// that decides the button's visibility in showHeader. Without an address the search field keeps
// its focus and nothing opens.
void ReadingList::openFullText()
{
    const std::optional<Url> url = websiteFullTextURL(m_model.query(), m_model.language());
    if (!url)
        return;
    clearSearchFocus();
    m_model.openLinkedWeb(*url);
}

} // namespace nvl
