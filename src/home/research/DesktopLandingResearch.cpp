// The research, updates and ai sections of the landing view: the research page, the
// updates page and the skill library, with the category row, filtered list and empty
// state they share.
#include "home/catalogue/MobileCatalogueView.h"
#include "home/discover/DiscoverLatest.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingEmptyState.h"
#include "home/landing/LandingFacet.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingGrid.h"
#include "home/landing/LandingSectionHeading.h"
#include "home/landing/LandingSelection.h"
#include "home/landing/LandingTabRail.h"
#include "home/research/LandingLists.h"
#include "home/research/UpdateRecordRows.h"
#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int researchSpacing = 24;
constexpr int updatesSpacing = 22;
constexpr int librarySpacing = 24;
constexpr int facetSpacing = 8;
// Limits the journal and papers lists on the overview; the books there are shown in full.
constexpr qsizetype overviewRows = 4;
constexpr int overviewBookColumn = 210;
constexpr int overviewBookRowSpacing = 22;
constexpr int tabBookColumn = 220;
constexpr int tabBookRowSpacing = 24;
constexpr int skillCardColumn = 245;
constexpr int skillCardRowSpacing = 22;

// Tab values as kept in the view state and compared there; they are not the labels the reader
// sees.
const QString overviewTab = u"all"_s;
const QString directoryTab = u"directory"_s;

// The layout belongs to `page`, and widgets added to it become the page's children, which is why
// many builders here create widgets without a parent.
QVBoxLayout *pageLayout(QWidget *page, int spacing)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A row of facets in a horizontal scroll view without scroll bars, as tall as the facets.
// The facets are (title, value) pairs bound to `selection`.
QScrollArea *facetRow(const QList<std::pair<QString, QString>> &facets, LandingSelection &selection)
{
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(facetSpacing);
    for (const auto &[title, value] : facets) {
        auto *facet = new LandingFacet(title, value, selection, row);
        facet->setObjectName(u"facet-"_s + value);
        layout->addWidget(facet, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, so that a few facets stay together at the leading edge when the
    // area stretches the row.
    layout->addStretch(1);

    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(row);
    // Read only after the facets are in the layout, since the hint comes from them. The scroll
    // bars are off, so a smaller height would cut the facets without any sign of it.
    area->setFixedHeight(row->sizeHint().height());
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The facets keep their widths: a row wider than the page scrolls instead of squeezing.
    row->setMinimumWidth(row->sizeHint().width());
    return area;
}

QWidget *articleRow(const LandingActions &actions, const Entry &entry)
{
    auto *row = new LandingArticleRow(actions, entry);
    row->setObjectName(entry.key.path);
    return row;
}

MobileCatalogueView *catalogueView(
    const LandingActions &actions, const MobileCatalogueItem &item, MobileCatalogueView::Shape shape)
{
    auto *view = new MobileCatalogueView(actions, item, shape);
    view->setObjectName(item.url);
    return view;
}

} // namespace

// Reads a shelf and keeps the entries of the category chosen for it. The blog has its own choice,
// and every other shelf uses the research one. Only an entry's primary category counts, and an
// empty choice keeps everything.
QList<Entry> DesktopLandingView::filteredEntries(Shelf shelf) const
{
    const QString &selected = shelf == Shelf::blog ? m_state.updateCategory : m_state.researchCategory;
    QList<Entry> entries = shelfEntries(m_model.database().get(), m_model.language(), shelf);
    if (!selected.isEmpty())
        entries.removeIf([&selected](const Entry &entry) { return entry.primaryCategory() != selected; });
    return entries;
}

// Builds the facet row for a shelf's categories. A choice goes into the view state and the page is
// then rebuilt, so the list changes because filteredEntries reads the new state, not because the
// row talks to it.
QWidget *DesktopLandingView::categoryPicker(Shelf shelf)
{
    const Language language = m_model.language();
    QStringList categories;
    // With no database the list of categories stays empty, and the row has just its first facet.
    if (const LibraryDatabase *database = m_model.database().get()) {
        try {
            categories = database->categories(language, shelf);
        } catch (const std::exception &) {
            // Without readable categories the row offers only "all"; the page reports nothing.
        }
    }
    const bool blog = shelf == Shelf::blog;
    // The first facet's value is the empty string, which filteredEntries takes as no filter.
    QList<std::pair<QString, QString>> facets {{LandingCopy::text(u"all"_s, language), QString()}};
    // A category serves as both label and value, so it is shown exactly as the database gives it.
    for (const QString &category : std::as_const(categories))
        facets.append({category, category});

    // The facets need the selection before the row exists, so it starts without a parent and is
    // handed to the row below, which then deletes it along with itself.
    auto *selection = new LandingSelection(blog ? m_state.updateCategory : m_state.researchCategory);
    QScrollArea *row = facetRow(facets, *selection);
    row->setObjectName(u"category-picker-"_s + raw(shelf));
    selection->setParent(row);
    connect(selection, &LandingSelection::changed, this, [this, blog](const QString &category) {
        // The conditional yields a reference to one of the two fields, so the other page's choice
        // is left alone. The state must be written before the rebuild, which reads it.
        changeState([&](LandingViewState &state) { (blog ? state.updateCategory : state.researchCategory) = category; });
        rebuildPage();
    });
    return row;
}

QWidget *DesktopLandingView::emptyState()
{
    return new LandingEmptyState(m_model.language());
}

// Builds the research page for the tab in the view state: the rail first, then either the
// overview, the book grid or a filtered shelf list. Only the chosen tab's content is created;
// changing tabs builds the page anew.
QWidget *DesktopLandingView::research()
{
    const Language language = m_model.language();
    auto *page = new QWidget(m_column);
    page->setObjectName(u"research-page"_s);
    QVBoxLayout *layout = pageLayout(page, researchSpacing);

    auto *selection = new LandingSelection(m_state.researchTab, page);
    QList<LandingTabRail::Tab> tabs;
    // The last three values are also shelf names, which shelfFromRaw turns back into a shelf
    // below. The overview's value is "all", but its label is looked up as "overview".
    for (const QString &tab : {overviewTab, u"journal"_s, u"papers"_s, u"books"_s})
        tabs.append({LandingCopy::text(tab == overviewTab ? u"overview"_s : tab, language), tab});
    auto *rail = new LandingTabRail(tabs, *selection);
    rail->setObjectName(u"research-tabs"_s);
    layout->addWidget(rail);
    connect(selection, &LandingSelection::changed, this, [this](const QString &tab) {
        // Every tab starts with all its categories.
        changeState([&](LandingViewState &state) {
            // The journal and papers tabs share one category field, so a choice carried over from
            // one could match nothing in the other.
            state.researchTab = tab;
            state.researchCategory.clear();
        });
        rebuildPage();
    });

    if (m_state.researchTab == overviewTab) {
        addOverview(layout);
        return page;
    }
    // A tab value that names no shelf falls back to the journal.
    const Shelf shelf = shelfFromRaw(m_state.researchTab).value_or(Shelf::journal);
    if (shelf == Shelf::books)
        layout->addWidget(bookGrid(tabBookColumn, tabBookRowSpacing));
    else
        addShelfList(layout, shelf);
    return page;
}

// Fills the overview: a feature card when the journal has entries, then a numbered heading for
// each of three shelves with a sample of its content. A heading is added even when its shelf is
// empty.
void DesktopLandingView::addOverview(QVBoxLayout *page)
{
    const Language language = m_model.language();
    const LibraryDatabase *database = m_model.database().get();
    const QList<Entry> journal = shelfEntries(database, language, Shelf::journal);
    // The featured entry is not taken out of the journal list, so it also appears as the first row
    // there.
    if (!journal.isEmpty()) {
        auto *featured
            = new LandingFeatureCard(*m_actions, journal.first(), LandingCopy::text(u"featuredResearch"_s, language));
        featured->setObjectName(u"research-featured"_s);
        page->addWidget(featured);
    }

    const std::pair<Shelf, QString> sections[] {
        {Shelf::journal, u"01"_s}, {Shelf::papers, u"02"_s}, {Shelf::books, u"03"_s}};
    for (const auto &[shelf, number] : sections) {
        auto *heading = new LandingSectionHeading(m_model, number, shelfTitle(shelf), [this, shelf] {
            // Checked at the press, not when the page is built, as the callback may be unset.
            if (m_openShelf)
                m_openShelf(shelf);
        });
        heading->setObjectName(u"research-heading-"_s + raw(shelf));
        page->addWidget(heading);
        if (shelf == Shelf::books) {
            page->addWidget(bookGrid(overviewBookColumn, overviewBookRowSpacing));
            continue;
        }
        // A shelf of seven entries gives four rows, and one of three gives three.
        const QList<Entry> entries = shelfEntries(database, language, shelf).mid(0, overviewRows);
        for (const Entry &entry : entries)
            page->addWidget(articleRow(*m_actions, entry));
    }
}

void DesktopLandingView::addShelfList(QVBoxLayout *page, Shelf shelf)
{
    // Added before the entries are looked at, so the reader can still change the category when
    // nothing matches.
    page->addWidget(categoryPicker(shelf));
    // Read once for the count, the rows and the empty test.
    const QList<Entry> entries = filteredEntries(shelf);
    // Counts what is left after the filter: 12 matching entries read as "12" and the word for
    // items.
    auto *count = new LandingMutedLine(QString::number(entries.size()) + u' '
            + LandingCopy::text(u"items"_s, m_model.language()),
        LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced));
    count->setObjectName(u"research-count"_s);
    page->addWidget(count);
    for (const Entry &entry : entries)
        page->addWidget(articleRow(*m_actions, entry));
    if (entries.isEmpty())
        page->addWidget(emptyState());
}

QWidget *DesktopLandingView::bookGrid(int minimumColumnWidth, int rowSpacing)
{
    const QList<Entry> books = shelfEntries(m_model.database().get(), m_model.language(), Shelf::books);
    // The callback keeps its own copy of the books, so an index stays valid after this method has
    // returned. The category choice does not apply here.
    auto *grid = new LandingGrid(
        books.size(), [this, books](qsizetype index) { return bookCard(books[index]); }, minimumColumnWidth,
        rowSpacing);
    grid->setObjectName(u"research-books"_s);
    return grid;
}

// Builds the updates page: the picker, the first matching entry as a feature card, and the others
// under year headings. The headings and records are first flattened into one list, so that
// UpdateRecordRows can ask for any row by its index.
QWidget *DesktopLandingView::updateJournal()
{
    const Language language = m_model.language();
    auto *page = new QWidget(m_column);
    page->setObjectName(u"updates-page"_s);
    QVBoxLayout *layout = pageLayout(page, updatesSpacing);
    layout->addWidget(categoryPicker(Shelf::blog));

    const QList<Entry> entries = filteredEntries(Shelf::blog);
    // Returning here also protects the call to first() below, which needs at least one entry.
    if (entries.isEmpty()) {
        layout->addWidget(emptyState());
        return page;
    }
    auto *latest = new LandingFeatureCard(*m_actions, entries.first(), LandingCopy::text(u"latestEntry"_s, language));
    latest->setObjectName(u"updates-latest"_s);
    layout->addWidget(latest);

    // The year groups in order, as the rows the page shows: a heading (the year) or a record.
    struct Item
    {
        QString year;
        std::optional<Entry> record;
    };
    // Leaves out the entry shown in the card. When it was the only one, there are no records,
    // years or headings.
    const QList<Entry> records = entries.mid(1);
    // Runs parallel to `records`: years[i] is the year of records[i], and the grouping below
    // depends on that.
    QStringList years;
    for (const Entry &record : records)
        years.append(LandingLists::yearKey(record.date));
    QList<Item> items;
    // Records of 2025, 2024 and 2025, with the keys 2025 and 2024, become heading 2025, records 0
    // and 2, heading 2024, record 1. Going through all records for each key keeps their order
    // within a year.
    for (const QString &year : LandingLists::descendingKeys(years)) {
        items.append({year, std::nullopt});
        for (qsizetype index = 0; index < records.size(); ++index) {
            if (years[index] == year)
                items.append({year, records[index]});
        }
    }
    // A thousand records are built as the reader comes to them.
    new UpdateRecordRows(*page, *layout, items.size(), [this, items, language](qsizetype index) -> QWidget * {
        // The callback holds copies of the items and the language, because rows may be asked for
        // when this method's locals are gone.
        const Item &item = items[index];
        // An item without a record is a year heading.
        if (item.record)
            return articleRow(*m_actions, *item.record);
        auto *heading = new LandingSectionHeading(m_model, item.year, LandingCopy::text(u"records"_s, language));
        heading->setObjectName(u"updates-year-"_s + item.year);
        return heading;
    });
    return page;
}

// Builds the skill library: a rail with two tabs and, below it, the view of the one chosen. As on
// the research page, a choice is stored in the view state and the page rebuilt from it.
QWidget *DesktopLandingView::aiLibrary()
{
    const Language language = m_model.language();
    auto *page = new QWidget(m_column);
    page->setObjectName(u"ai-page"_s);
    QVBoxLayout *layout = pageLayout(page, librarySpacing);

    auto *selection = new LandingSelection(m_state.aiTab, page);
    auto *rail = new LandingTabRail({{LandingCopy::text(u"skillDirectory"_s, language), directoryTab},
                                        {LandingCopy::text(u"skillUpdates"_s, language), u"updates"_s}},
        *selection);
    rail->setObjectName(u"ai-tabs"_s);
    layout->addWidget(rail);
    // The chosen section stays when the tab changes and applies again on the directory.
    connect(selection, &LandingSelection::changed, this, [this](const QString &tab) {
        changeState([&](LandingViewState &state) { state.aiTab = tab; });
        rebuildPage();
    });

    // Any tab value other than the directory's shows the updates.
    layout->addWidget(m_state.aiTab == directoryTab ? skillDirectoryView() : skillUpdatesView());
    return page;
}

// Builds the directory: facets for its sections, a feature card when there is a skill to feature,
// and a grid of the remaining skills in the chosen section.
QWidget *DesktopLandingView::skillDirectoryView()
{
    const Language language = m_model.language();
    auto *view = new QWidget;
    view->setObjectName(u"ai-directory"_s);
    QVBoxLayout *layout = pageLayout(view, librarySpacing);

    const QList<MobileCatalogueItem> directory = LandingLists::skillDirectory(skills(language));
    // From the whole directory, so the row stays the same whichever facet is chosen.
    QList<std::pair<QString, QString>> facets {{LandingCopy::text(u"all"_s, language), QString()}};
    for (const QString &section : LandingLists::skillSections(directory))
        facets.append({section, section});
    auto *selection = new LandingSelection(m_state.aiCategory);
    QScrollArea *row = facetRow(facets, *selection);
    row->setObjectName(u"ai-facets"_s);
    // The row takes ownership here because the facets had to be bound to the selection first.
    selection->setParent(row);
    connect(selection, &LandingSelection::changed, this, [this](const QString &section) {
        changeState([&](LandingViewState &state) { state.aiCategory = section; });
        rebuildPage();
    });
    layout->addWidget(row);

    const QList<MobileCatalogueItem> filtered = LandingLists::skillsOfSection(directory, m_state.aiCategory);
    const std::optional<MobileCatalogueItem> featured = LandingLists::featuredSkill(filtered, m_state.aiCategory);
    QList<MobileCatalogueItem> cards = filtered;
    // The card and the grid must not show the same skill, so it is removed by its address: nine
    // skills with one featured leave eight cards. Without a featured skill the grid gets them all.
    if (featured) {
        QWidget *card = catalogueView(*m_actions, *featured, MobileCatalogueView::Shape::feature);
        // Replaces the name catalogueView gave the card, which was the item's address.
        card->setObjectName(u"ai-featured"_s);
        layout->addWidget(card);
        cards.removeIf([&featured](const MobileCatalogueItem &item) { return item.url == featured->url; });
    }
    auto *grid = new LandingGrid(
        cards.size(),
        [this, cards](qsizetype index) {
            return catalogueView(*m_actions, cards[index], MobileCatalogueView::Shape::card);
        },
        skillCardColumn, skillCardRowSpacing);
    grid->setObjectName(u"ai-grid"_s);
    layout->addWidget(grid);
    return view;
}

// Groups the skill updates by month as updateJournal groups records by year, but creates every row
// at once and has no feature card.
QWidget *DesktopLandingView::skillUpdatesView()
{
    const Language language = m_model.language();
    auto *view = new QWidget;
    view->setObjectName(u"ai-updates"_s);
    QVBoxLayout *layout = pageLayout(view, librarySpacing);

    const QList<MobileCatalogueItem> updates = LandingLists::skillUpdates(skills(language));
    QStringList months;
    for (const MobileCatalogueItem &item : updates)
        months.append(LandingLists::monthKey(item.date));
    for (const QString &month : LandingLists::descendingKeys(months)) {
        auto *heading = new LandingSectionHeading(m_model, month, LandingCopy::text(u"skillUpdates"_s, language));
        heading->setObjectName(u"ai-month-"_s + month);
        layout->addWidget(heading);
        for (const MobileCatalogueItem &item : updates) {
            // Uses the same key function as the headings, so each update falls under the month
            // that was made from its own date.
            if (LandingLists::monthKey(item.date) == month)
                layout->addWidget(catalogueView(*m_actions, item, MobileCatalogueView::Shape::row));
        }
    }
    return view;
}

} // namespace nvl
