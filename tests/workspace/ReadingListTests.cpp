/*
 * Runs the reading list widget against a real model started from the fixture's state, and checks
 * what it shows and what it does. Queries, shelves and categories are set on the model or through
 * the widgets, then finishSearch() or finishListing() completes the pending work before the
 * labels, rows and menus are read. Speaking, copying and opening links are replaced by recorders.
 * A separate test covers the mapping of highlight ranges, and the last one draws a search and
 * measures its pixels.
 */
#include "audio/AudioFixture.h"
#include "model/ReaderModelFixture.h"
#include "platform/MailLink.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "workspace/HighlightedSnippet.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReadingList.h"
#include "workspace/ReadingListDelegate.h"
#include "workspace/ReadingListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::modeltest;

namespace {

class ReadingListTest : public ReaderModelTest
{
protected:
    ReaderModel &startList()
    {
        // The state is written before the model starts, so that the model comes up in English and
        // the literal labels below hold.
        writeState(englishState());
        ReaderModel &model = start();
        m_list = std::make_unique<ReadingList>(model, m_state, m_narration.start());
        m_list->resize(320, 640);
        m_list->setUrlOpener(m_opener);
        m_list->setCopyText([this](const QString &text) { m_copied.append(text); });
        m_list->setSpeak([this](const Entry &entry, const Article &) { m_spoken.append(entry.key); });
        return model;
    }

    template<typename T> T &child(const QString &name) const
    {
        T *found = m_list->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return *found;
    }

    // Asks whether the widget itself was hidden. Many tests never show the list, and isVisible()
    // would then be false for its children whatever the list decided.
    bool shown(const QString &name) const { return !child<QWidget>(name).isHidden(); }

    QStringList menuTexts(QMenu *menu) const
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->text());
        return texts;
    }

    void TearDown() override
    {
        // The list refers to the model, so it has to go before the base class takes the model
        // down.
        m_list.reset();
        ReaderModelTest::TearDown();
    }

    ReaderSidebarState m_state;
    // The audio service the list narrates through; it outlives the list.
    nvl::testing::AudioFixture m_narration;
    // Declared after the state and the audio service, which it uses and which therefore have to be
    // destroyed later.
    std::unique_ptr<ReadingList> m_list;
    QStringList m_copied;
    QList<RecordKey> m_spoken;
};

TEST_F(ReadingListTest, BodyFollowsSearchingListingAndQuery)
{
    ReaderModel &model = startList();
    const Copy copy = model.copy();
    EXPECT_EQ(m_list->body(), ReadingList::Body::list);

    // The search is left pending on purpose, so that the state in between can be seen before
    // finishSearch() completes it.
    model.setQuery(u"light"_s);
    EXPECT_EQ(m_list->body(), ReadingList::Body::searching) << "the previous rows are not shown while searching";
    EXPECT_TRUE(shown(u"readingListProgress"_s));
    EXPECT_FALSE(shown(u"readingListCount"_s));
    finishSearch();
    EXPECT_EQ(m_list->body(), ReadingList::Body::list);
    EXPECT_FALSE(shown(u"readingListProgress"_s));

    // The saved shelf is empty: its panel depends on the query alone.
    model.setQuery(QString());
    model.setShelf(Shelf::saved);
    finishListing();
    ASSERT_TRUE(model.entries().isEmpty());
    struct Case
    {
        QString query;
        ReadingList::Body body;
        QString label;
        QString description;
    };
    // A single space counts as a query for the panel: it reports no matches and gives the hint,
    // while the empty query reports an empty shelf with no hint.
    const Case cases[] = {
        {QString(), ReadingList::Body::noItems, copy["noItems"_copy], QString()},
        {u" "_s, ReadingList::Body::noMatches, copy["noMatches"_copy], copy["searchHint"_copy]},
        {u"zzzq"_s, ReadingList::Body::noMatches, copy["noMatches"_copy], copy["searchHint"_copy]},
    };
    for (const Case &each : cases) {
        model.setQuery(each.query);
        // Not every query starts a search, so the model is asked which kind of work is pending.
        if (model.searching())
            finishSearch();
        else
            finishListing();
        SCOPED_TRACE(each.query.toStdString());
        EXPECT_EQ(m_list->body(), each.body);
        EXPECT_EQ(child<QLabel>(u"readingListEmptyLabel"_s).text(), each.label);
        EXPECT_EQ(child<QLabel>(u"readingListEmptyDescription"_s).text(), each.description);
        EXPECT_EQ(shown(u"readingListEmptyDescription"_s), !each.description.isEmpty());
        EXPECT_EQ(child<QLabel>(u"readingListCount"_s).text(), copy.format("items"_copy, u"0"_s));
    }
}

TEST_F(ReadingListTest, CountTitleClearButtonAndFullTextLink)
{
    ReaderModel &model = startList();
    const Copy copy = model.copy();
    EXPECT_EQ(child<QLabel>(u"readingListTitle"_s).text(), copy["all"_copy]);
    EXPECT_EQ(child<QLabel>(u"readingListCount"_s).text(),
        copy.format("items"_copy, QString::number(model.entries().size())));

    struct Case
    {
        QString query;
        bool clear;
        bool fullText;
    };
    // Blank text can be cleared but gives nothing to search the website for, so the link needs
    // more than spaces. "light" comes last because the clicks after the loop rely on it.
    for (const Case &each : {Case {QString(), false, false}, Case {u" "_s, true, false}, Case {u"  "_s, true, false},
             Case {u"light"_s, true, true}}) {
        model.setQuery(each.query);
        if (model.searching())
            finishSearch();
        SCOPED_TRACE(each.query.toStdString());
        EXPECT_EQ(shown(u"readingListClear"_s), each.clear);
        EXPECT_EQ(shown(u"reading-website-full-text"_s), each.fullText);
    }

    m_list->searchField().setFocus();
    child<QToolButton>(u"reading-website-full-text"_s).click();
    ASSERT_TRUE(model.destination());
    EXPECT_EQ(model.destination(), ReaderDestination::web(*websiteFullTextURL(u"light"_s, Language::en)));

    child<QToolButton>(u"readingListClear"_s).click();
    // Clearing must reach both sides: the model's query and the text in the field.
    EXPECT_TRUE(model.query().isEmpty());
    EXPECT_TRUE(m_list->searchField().text().isEmpty());
}

// The count reads one entry in the singular. The counts are those of the saved shelf
// holding the first entries of the whole library; Chinese has no plural form.
TEST_F(ReadingListTest, TheCountReadsOneEntryInTheSingular)
{
    ReaderModel &model = startList();
    struct Case
    {
        Language language;
        int saved;
        QString label;
    };
    const Case cases[] = {
        {Language::en, 0, u"0 items"_s},
        {Language::en, 1, u"1 item"_s},
        {Language::en, 2, u"2 items"_s},
        {Language::zh, 0, u"0 篇"_s},
        {Language::zh, 1, u"1 篇"_s},
        {Language::zh, 2, u"2 篇"_s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.label.toStdString());
        model.setLanguage(each.language);
        model.setShelf(Shelf::saved);
        finishListing();
        // Saved entries carry over from one case to the next, so the shelf is emptied first. After
        // "2 items", the first Chinese case has two entries to take off again.
        for (const Entry &entry : model.entries())
            model.toggleSaved(entry);
        model.setShelf(Shelf::all);
        finishListing();
        // A list of its own, so that the indices below stay with the same entries while the saved
        // keys change.
        const QList<Entry> all = model.entries();
        ASSERT_GE(all.size(), each.saved);
        for (qsizetype index = 0; index < each.saved; ++index)
            model.toggleSaved(all[index]);
        model.setShelf(Shelf::saved);
        finishListing();
        // Confirms the shelf's size first, so that a wrong label is not mistaken for a wrong
        // setup.
        ASSERT_EQ(model.entries().size(), each.saved);
        EXPECT_EQ(child<QLabel>(u"readingListCount"_s).text(), each.label);
    }
}

TEST_F(ReadingListTest, TypingWritesTheQuery)
{
    ReaderModel &model = startList();
    // The keys go straight to the field, so the list need not be shown. The query must follow the
    // typing without a return key.
    QTest::keyClicks(&m_list->searchField(), u"lig"_s);
    EXPECT_EQ(model.query(), u"lig"_s);
    // The search is left unfinished: typing alone has to start it.
    EXPECT_TRUE(model.searching());
}

TEST_F(ReadingListTest, CategoryMenuOnlyForShelvesWithoutSidebarCategories)
{
    // Two more English papers, each in a category of its own.
    package::PackageContent content = modelPackageContent();
    const auto paper = std::find_if(content.entries.cbegin(), content.entries.cend(),
        [](const package::PackageEntry &entry) { return entry.locale == u"en"_s && entry.id == echoPaper; });
    ASSERT_NE(paper, content.entries.cend());
    for (const QString &category : {u"Optics"_s, u"Acoustics"_s}) {
        package::PackageEntry added = *paper;
        added.id = u"/papers/"_s + category.toLower() + u'/';
        added.category = category;
        content.entries.append(added);
    }
    // Written before the model starts, which then comes up with the added categories.
    writeSeed(content);
    ReaderModel &model = startList();
    bool sawMenu = false;
    for (Shelf shelf : {Shelf::journal, Shelf::papers, Shelf::books, Shelf::blog, Shelf::meditation, Shelf::tools,
             Shelf::saved, Shelf::recent}) {
        model.setShelf(shelf);
        finishListing();
        SCOPED_TRACE(raw(shelf).toStdString());
        // A menu needs both conditions: the sidebar does not already offer the shelf's categories,
        // and there are at least two to choose from.
        const bool wanted = !hasSidebarCategories(shelf) && model.categories().size() >= 2;
        EXPECT_EQ(shown(u"readingListCategory"_s), wanted);
        if (!wanted)
            continue;
        sawMenu = true;
        auto &button = child<QToolButton>(u"readingListCategory"_s);
        EXPECT_EQ(button.text(), model.copy()["allCategories"_copy]);
        QStringList expected {model.copy()["allCategories"_copy]};
        expected.append(model.categories());
        EXPECT_EQ(menuTexts(button.menu()), expected);
        const QString second = model.categories().at(1);
        // Action 0 stands for all categories, so the category at position n is action n + 1;
        // action 2 is the second one.
        button.menu()->actions().at(2)->trigger();
        finishListing();
        EXPECT_EQ(model.category(), second);
        EXPECT_EQ(button.text(), second);
        EXPECT_EQ(child<QLabel>(u"readingListTitle"_s).text(), model.copy()[CopyKey(raw(shelf))])
            << "only shelves with sidebar categories show the category as title";
        // Choosing all categories removes the filter and leaves no category, not an empty name.
        button.menu()->actions().at(0)->trigger();
        finishListing();
        EXPECT_EQ(model.category(), std::nullopt);
    }
    // Without this the test would also pass if no shelf ever offered a menu.
    EXPECT_TRUE(sawMenu) << "the papers offer their two categories";
}

TEST_F(ReadingListTest, ClickingRowsOpensThemAndClosesTheListingDrawer)
{
    ReaderModel &model = startList();
    m_list->show();
    // Row rectangles and mouse clicks need a laid-out window, so this waits until it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_list.get()));
    QListView &view = m_list->listView();
    ASSERT_GE(model.entries().size(), 2);
    // Looked up anew for each click, in the viewport's coordinates, which is also where the clicks
    // are sent.
    const auto rowCentre = [&view](int row) { return view.visualRect(view.model()->index(row, 0)).center(); };
    // Open the second row: a visit counted, the drawer over the window closed.
    m_state.setDrawer(ReaderDrawer::listing);
    const Entry second = model.entries().at(1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowCentre(1));
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, second.key);
    // value(0) gives a default key when nothing is recent, so an unrecorded visit fails the
    // comparison and does not stop the run.
    EXPECT_EQ(model.preferences().recent.value(0), second.key);
    EXPECT_EQ(m_state.drawer(), std::nullopt);
    EXPECT_EQ(view.currentIndex().row(), 1) << "the active entry's row is selected";

    // The active row again: nothing new opens, the drawer still closes; the contents
    // drawer stays open.
    int activeChanges = 0;
    // Adds 1 for a change of the active entry and 0 for any other field.
    QObject::connect(&model, &ReaderModel::changed,
        [&](ReaderModel::Field field) { activeChanges += field == ReaderModel::Field::active; });
    m_state.setDrawer(ReaderDrawer::listing);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(activeChanges, 0);
    EXPECT_EQ(m_state.drawer(), std::nullopt);
    m_state.setDrawer(ReaderDrawer::contents);
    // Opened without a click: the selected row must follow the model's active entry, and only the
    // listing drawer is closed by opening.
    m_list->openEntry(model.entries().at(0));
    EXPECT_EQ(m_state.drawer(), ReaderDrawer::contents);
    EXPECT_EQ(view.currentIndex().row(), 0) << "the selection follows the model";
}

TEST_F(ReadingListTest, OpeningASearchHitFindsItsTermEvenWhenActive)
{
    ReaderModel &model = startList();
    model.setQuery(u"light"_s);
    finishSearch();
    ASSERT_FALSE(model.entries().isEmpty());
    // Copied out, so that the hit and its snippet stay at hand after the list changes.
    const Entry hit = model.entries().at(0);
    ASSERT_TRUE(hit.searchSnippet);
    m_list->openEntry(hit);
    finishListing();
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, hit.key);
    EXPECT_TRUE(model.bodyFind().isOpen);
    EXPECT_EQ(model.bodyFind().query, hit.searchSnippet->findTerm);

    // Closing the find bar leaves the entry active, so the second opening changes no article and
    // has only the search within it to start again.
    model.closeBodyFind();
    m_list->openEntry(hit);
    EXPECT_TRUE(model.bodyFind().isOpen) << "the active hit is found again";
    EXPECT_EQ(model.bodyFind().query, hit.searchSnippet->findTerm);
}

TEST_F(ReadingListTest, RowMenuItemsInOrderAndTheirActions)
{
    ReaderModel &model = startList();
    const Entry entry = model.entries().at(0);
    const Copy copy = model.copy();

    // Made without a parent, so the test owns the menu and deletes it.
    std::unique_ptr<QMenu> menu(m_list->rowMenu(entry, nullptr));
    EXPECT_EQ(
        menuTexts(menu.get()), (QStringList {copy["choose"_copy], copy["addSaved"_copy], u"Read aloud"_s, u"Share"_s}));
    // The actions are reached by position, in the order just checked: choose, save, read aloud,
    // share.
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(model.preferences().saved.contains(entry.key));
    menu->actions().at(2)->trigger();
    EXPECT_EQ(m_spoken, QList<RecordKey> {entry.key});
    QMenu *share = menu->actions().at(3)->menu();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(menuTexts(share), (QStringList {u"Copy link"_s, u"Send by e-mail"_s}));
    share->actions().at(0)->trigger();
    EXPECT_EQ(m_copied, QStringList {entry.url.url().toString(QUrl::FullyEncoded)});
    share->actions().at(1)->trigger();
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(m_opener->opened.at(0), MailLink::withBody(entry.url));
    // Triggered last among these because it opens the entry. That makes it recent, which the
    // recent shelf below depends on.
    menu->actions().at(0)->trigger();
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, entry.key);

    // The label is compared on a new menu, built after the entry was saved.
    menu.reset(m_list->rowMenu(entry, nullptr));
    EXPECT_EQ(menu->actions().at(1)->text(), copy["removeSaved"_copy]) << "the label follows the saved keys";

    model.setShelf(Shelf::recent);
    finishListing();
    menu.reset(m_list->rowMenu(entry, nullptr));
    // The recent shelf adds a fifth action after the four common ones.
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_EQ(menu->actions().at(4)->text(), u"Remove from recent"_s);
    menu->actions().at(4)->trigger();
    finishListing();
    EXPECT_FALSE(model.preferences().recent.contains(entry.key));
}

TEST(HighlightedSnippetTest, MapsUtf8RangesAndSkipsTheOnesThatDoNotFit)
{
    // "é" is two UTF-8 bytes, "日" three, "😀" four (two UTF-16 units).
    const QString text = u"aé日😀b"_s;
    struct Case
    {
        const char *name;
        Utf8Range range;
        std::optional<HighlightedSnippet::Span> span;
    };
    // Ranges are byte offsets with an exclusive end; spans are a start and a length in UTF-16
    // units. The characters begin at bytes 0, 1, 3, 6 and 10 and at units 0, 1, 2, 3 and 5, so
    // bytes 6 to 10 become start 3 and length 2. Byte 2 lies within "é" and 12 is beyond the 11
    // bytes, so neither gives a span.
    const Case cases[] = {
        {"ascii", {0, 1}, HighlightedSnippet::Span {0, 1}},
        {"two-byte", {1, 3}, HighlightedSnippet::Span {1, 1}},
        {"three-byte", {3, 6}, HighlightedSnippet::Span {2, 1}},
        {"surrogate pair", {6, 10}, HighlightedSnippet::Span {3, 2}},
        {"to the end", {10, 11}, HighlightedSnippet::Span {5, 1}},
        {"inside a character", {2, 3}, std::nullopt},
        {"past the end", {10, 12}, std::nullopt},
        {"empty", {3, 3}, std::nullopt},
        {"reversed", {3, 1}, std::nullopt},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const HighlightedSnippet mapped = HighlightedSnippet::from({text, {each.range}, u"x"_s});
        EXPECT_EQ(mapped.text, text);
        // A rejected range costs only its highlight: the text arrives unchanged and the list of
        // spans is empty.
        EXPECT_EQ(mapped.spans, each.span ? QList {*each.span} : QList<HighlightedSnippet::Span> {});
    }
    // A bad range leaves the others in place.
    const HighlightedSnippet mixed = HighlightedSnippet::from({text, {{0, 1}, {2, 3}, {6, 10}}, u"x"_s});
    EXPECT_EQ(mixed.spans, (QList<HighlightedSnippet::Span> {{0, 1}, {3, 2}}));
}

TEST_F(ReadingListTest, ScreenshotOfASearch)
{
    ReaderModel &model = startList();
    model.setQuery(u"light"_s);
    finishSearch();
    // Opens the first hit, so that its row is drawn both as selected and with the search mark.
    m_list->openEntry(model.entries().at(0));
    m_list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_list.get()));
    const QImage shot = m_list->grab().toImage();
    nvl::testing::saveScreenshot(shot, u"reading-list-search"_s);
    // Equal sizes mean one image pixel for each widget unit, which the coordinates below rely on.
    ASSERT_EQ(shot.size(), m_list->size());

    // The open entry's row is filled with the selection colour.
    auto &rows = child<QListView>(u"readingListRows"_s);
    const QRect rowInView = rows.visualRect(rows.model()->index(0, 0));
    // visualRect() answers in the viewport's coordinates, while the image covers the whole list,
    // so the corner is mapped across.
    const QRect row(rows.viewport()->mapTo(m_list.get(), rowInView.topLeft()), rowInView.size());
    ASSERT_FALSE(row.isEmpty());
    const QColor fill = rows.palette().color(QPalette::Highlight);
    // Two pixels in from the left edge, halfway down, to meet the fill and not the text.
    EXPECT_EQ(shot.pixelColor(row.left() + 2, row.center().y()).rgb(), fill.rgb());

    // The searched word is marked in the excerpt, and its text reads on the mark.
    QRect mark;
    // Grows a bounding box around every pixel in exactly the mark's colour. The bounds are
    // inclusive because QRect's right() and bottom() are the last pixels inside.
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            if (shot.pixelColor(x, y).rgb() == ReadingListDelegate::highlightBackground.rgb())
                mark |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_GE(mark.width(), 20) << "no marked word in the excerpt";
    // The strongest contrast in the area is used, since the smoothed edges of letters blend into
    // their background.
    EXPECT_GE(nvl::testing::highestContrast(shot, mark, ReadingListDelegate::highlightBackground), 4.5);

    // Above the excerpt, the shelf and the title are in the selected text colour.
    const QRect above(row.topLeft(), QPoint(row.right(), mark.top() - 1));
    const QColor selectedText = rows.palette().color(QPalette::HighlightedText);
    // Counts exact matches only; blended edge pixels are left out.
    int textPixels = 0;
    for (int y = above.top(); y <= above.bottom(); ++y) {
        for (int x = above.left(); x <= above.right(); ++x)
            textPixels += shot.pixelColor(x, y).rgb() == selectedText.rgb();
    }
    EXPECT_GE(textPixels, 50) << "the title is not drawn in the selected text colour";
    // The strongest contrast must be that of the selected text colour itself, so no other colour
    // may stand out more against the fill.
    EXPECT_NEAR(
        nvl::testing::highestContrast(shot, above, fill), nvl::testing::contrastRatio(selectedText, fill), 0.01);

    // The header's title reads on the header.
    auto &title = child<QLabel>(u"readingListTitle"_s);
    const QRect titleArea(title.mapTo(m_list.get(), QPoint(0, 0)), title.size());
    // The header's own colour, taken four pixels left of the title, where no text is drawn.
    const QColor header = shot.pixelColor(titleArea.left() - 4, titleArea.center().y());
    EXPECT_GE(nvl::testing::highestContrast(shot, titleArea, header), 4.5);
}

} // namespace
