/*
 * Drives the desktop reflections page in a shown window and checks its layout, themes, keyboard
 * walk, accessibility, menus and colours. A test first gives the model its library, either a
 * package built here from hand-made entries, the seed library or a missing path. It then builds
 * the view, which reads from that model and reports back through two callbacks that record opened
 * keys and copied text. The model must be started before the view is made, and the view must go
 * before the model is torn down. The tests that grab images compare pixels with the paper, accent
 * and surface colours of the scheme in use.
 */
#include "about/reflections/DesktopReflectionContours.h"
#include "about/reflections/DesktopReflectionView.h"
#include "about/reflections/ReflectionList.h"
#include "about/reflections/ReflectionParts.h"
#include "model/ReaderModelFixture.h"
#include "platform/MailLink.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "reader/ReadingColors.h"
#include "support/BuildTree.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using modeltest::key;
using Word = DesktopReflectionView::Word;

// The tail after the # marks the entry that the page features. The same path serves as a record
// key and, after a locale prefix, as the end of the card's object name, so tests can look the card
// up either way.
const QString featuredPath = u"/meditation/#072062ac"_s;

package::PackageEntry reflection(Language language, const QString &hex, const QString &title, const QString &category,
    const QString &date, const QString &summary = u"A short summary of the reflection."_s)
{
    package::PackageEntry entry = testing::fixtureEntry(language, Shelf::meditation, u"/meditation/#"_s + hex, title);
    // The category is what the page groups by. A value such as "Calm · Breath" counts under its
    // first part, Calm.
    entry.category = category;
    entry.date = date;
    entry.summary = summary;
    return entry;
}

// The fixture package with the reflections of every language `reflections` has replaced
// by them (a package holds at least one reflection in each language).
package::PackageContent withReflections(const QList<package::PackageEntry> &reflections)
{
    package::PackageContent content = testing::fixturePackageContent();
    // Locales that the new entries cover. A set, because many entries share one locale.
    QSet<QString> replaced;
    for (const package::PackageEntry &entry : reflections)
        replaced.insert(entry.locale);
    // Both conditions matter: other sections keep their entries, and a language without
    // replacements keeps its fixture reflections, so the package still has some in each language.
    content.entries.removeIf([&replaced](const package::PackageEntry &entry) {
        return entry.section == u"meditation"_s && replaced.contains(entry.locale);
    });
    content.entries.append(reflections);
    // Runs after the entries are swapped, since counts taken earlier would not fit the new list.
    testing::updateCounts(content);
    return content;
}

// Counts back from a fixed day, so a higher index gives an earlier date: index 0 is the newest,
// index 1 the day before it. Rows built in index order therefore run from newest to oldest.
QString day(int index)
{
    return QDate(2026, 6, 1).addDays(-index).toString(Qt::ISODate);
}

// English: twelve reflections over four themes (one with a sub-part), the featured one
// third in shelf order; Thai: "Calm" too, but not "Friends".
package::PackageContent twelveReflections()
{
    // By theme this gives Calm 3 (the sub-part included), Work & Rest 3, <b>Seasons</b> 2 and
    // Friends 4, twelve in all. The ampersand and the tags are there to show that content is not
    // read as a shortcut mark or as markup.
    const QStringList themes {u"Calm"_s, u"Calm"_s, u"Calm · Breath"_s, u"Work & Rest"_s, u"Work & Rest"_s,
        u"Work & Rest"_s, u"<b>Seasons</b>"_s, u"<b>Seasons</b>"_s, u"Friends"_s, u"Friends"_s, u"Friends"_s,
        u"Friends"_s};
    QList<package::PackageEntry> rows;
    for (int index = 0; index < themes.size(); ++index) {
        // The index plus one as eight hex digits, so index 0 gives 00000001. Index 2 takes the
        // featured marker instead.
        const QString hex = index == 2 ? u"072062ac"_s : QString::asprintf("%08x", index + 1);
        // Index 4 alone has an empty summary. With the featured entry taken out of the list it
        // sits in row 3, which the accessibility test relies on.
        rows.append(reflection(Language::en, hex, u"Reflection "_s + QString::number(index + 1), themes[index],
            day(index), index == 4 ? QString() : u"A short summary of the reflection."_s));
    }
    // Thai shares Calm and Work & Rest with English but has no Friends, so a language switch can
    // meet both a theme that stays and one that is lost.
    rows.append(reflection(Language::th, u"0000aa01"_s, u"ความสงบ"_s, u"Calm"_s, day(0)));
    rows.append(reflection(Language::th, u"0000aa02"_s, u"งาน"_s, u"Work & Rest"_s, day(1)));
    return withReflections(rows);
}

// Keeps one view at a time over the base fixture's model, together with what that view reported.
// Tests call startWith() or set m_seed and start the model themselves, then call makeView().
class DesktopReflectionViewTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        // The file lies in the test's own directory, so settings do not leak in from the user's
        // account or from another test.
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        // Fixes the scheme, so colours do not follow the system. The empty state test compares
        // with the light paper and depends on this.
        appearance->setSetting(AppearanceSetting::light);
    }
    void TearDown() override
    {
        // The view holds on to the model, so it has to be gone before the base class takes its
        // state down.
        view.reset();
        modeltest::ReaderModelTest::TearDown();
    }

    // Writes the package and the reading state to disk and only then starts the model, because the
    // model picks both up as it starts. The language is the one the page opens in.
    ReaderModel &startWith(const package::PackageContent &content, Language language = Language::en)
    {
        writeSeed(content);
        ReadingState state = englishState();
        state.language = language;
        writeState(state);
        return start();
    }

    // Shows a fresh view and returns once its layout has settled, so that callers can read
    // geometry at once. The reference holds until the next call or TearDown(). The recorded keys
    // and texts are not cleared here.
    DesktopReflectionView &makeView(int width = 1000, int height = 800)
    {
        // Destroys the old view before the new one is built. The assignment alone would build the
        // new one first, and for a moment two pages would listen to the same model.
        view.reset();
        view = std::make_unique<DesktopReflectionView>(
            *m_model, [this](const Entry &entry) { opened.append(entry.key); }, *appearance);
        // Copied text goes into a list, so the test leaves the system clipboard alone.
        view->setCopyText([this](const QString &text) { copied.append(text); });
        view->resize(width, height);
        view->show();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        waitUntil([this] { return laidOut(); });
        return *view;
    }

    // The page has its layout: the list has measured the cards in view and is as tall as
    // it says (or is hidden), the index cells have their heights, and the title is placed.
    bool laidOut() const
    {
        // Must be read afresh on each call, as the helper polls this while events are handled.
        const ReflectionList *list = view->list();
        // A hidden list passes at once, otherwise a page without a library would never count as
        // laid out. A visible one needs at least one measured card, and a height that agrees with
        // its own answer for the current width.
        const bool listReady = !list->isVisibleTo(view.get())
            || (list->measuredCount() > 0 && list->height() == list->heightForWidth(list->width()));
        // Stays true when there are no cells, which is the case without a library.
        bool cellsReady = true;
        for (const ReflectionThemeCell *cell : cells())
            cellsReady = cellsReady && cell->height() >= ReflectionThemeCell::leastHeight;
        const QWidget *content = view->scrollArea()->widget();
        // A page shorter than the viewport is stretched to fill it, so the expected height is the
        // larger of the two. With a viewport of 800 and contents needing 600, the content widget
        // is 800 tall.
        const bool contentReady = content->height()
            == std::max(view->scrollArea()->viewport()->height(), content->heightForWidth(content->width()));
        // The list's title lies below the heading, so a top of 0 means that it has not been placed
        // yet.
        return listReady && cellsReady && contentReady && listTitleTop() > 0;
    }

    // Finds a cell by its zero-based position, which its object name carries. Returns null when
    // there are fewer cells, so callers whose cell may be absent check first.
    ReflectionThemeCell *cell(int position) const
    {
        return view->findChild<ReflectionThemeCell *>(u"reflection-theme-"_s + QString::number(position));
    }
    // Good for counting and for checks that hold for all cells. Use cell() where the position
    // matters.
    QList<ReflectionThemeCell *> cells() const { return view->findChildren<ReflectionThemeCell *>(); }
    // What the page opened, once it has; forgotten then.
    QList<RecordKey> takeOpened()
    {
        // The opening may arrive after the key or click has been handled, hence the wait. If
        // nothing comes, the list returned is empty and the caller's comparison fails.
        waitUntil([this] { return !opened.isEmpty(); });
        return std::exchange(opened, {});
    }
    int scrollValue() const { return view->scrollArea()->verticalScrollBar()->value(); }
    // Measured within the scrolled content and not the window, so it does not change with
    // scrolling. It can be compared directly with scrollValue(): when the two are equal, the title
    // stands at the top of the viewport.
    int listTitleTop() const { return view->listTitle()->mapTo(view->scrollArea()->widget(), QPoint(0, 0)).y(); }
    // Looks at the menu's own actions and not inside submenus, so an item of a submenu needs that
    // submenu passed in. Returns null when no action has the name.
    QAction *menuItem(QMenu *menu, const QString &name) const
    {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }

    // Declared before the appearance that is built on it, so it is destroyed after it.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    // Null until makeView() is called, and again after TearDown().
    std::unique_ptr<DesktopReflectionView> view;
    // Keys in the order the page opened them. They pile up until takeOpened() or a test clears
    // them.
    QList<RecordKey> opened;
    QStringList copied;
};

TEST_F(DesktopReflectionViewTest, WideFromSixHundredFiftyNarrowBelow)
{
    startWith(twelveReflections());
    struct Case
    {
        // Width of the window in pixels, followed by the side padding and the number of index
        // columns expected at it.
        int width;
        int padding;
        int columns;
    };
    // The two widths sit on either side of the limit: 650 is the first wide one, 649 the last
    // narrow one.
    for (const Case &test : {Case {650, 36, 2}, Case {649, 24, 1}}) {
        SCOPED_TRACE(test.width);
        makeView(test.width, 700);
        EXPECT_EQ(view->padding(), test.padding);
        EXPECT_EQ(view->indexColumns(), test.columns);
        // Until the index is laid out its cells share one geometry, so two different ones show
        // that they have been placed. If a second cell never comes, the wait ends and the ASSERT
        // below reports what was loaded.
        waitUntil([this] { return cell(1) && cell(1)->isVisible() && cell(1)->geometry() != cell(0)->geometry(); });
        ASSERT_TRUE(cell(0) && cell(1)) << cells().size() << " cells, " << view->list()->entries().size()
                                        << " listed, database " << bool(m_model->database()) << " error "
                                        << m_model->loadError();
        const QWidget *heading = view->findChild<QWidget *>(u"reflection-heading"_s);
        EXPECT_EQ(heading->x(), test.padding);
        EXPECT_EQ(heading->y(), test.padding);
        // In one column the second cell lies under the first, so its y differs and this is false.
        const bool sideBySide = cell(1)->y() == cell(0)->y() && cell(1)->x() > cell(0)->x();
        EXPECT_EQ(sideBySide, test.columns == 2);
    }
}

TEST_F(DesktopReflectionViewTest, ThemeNumbersHaveTwoDigitsAtLeastAndIdentifiersCountFromZero)
{
    QList<package::PackageEntry> rows;
    // One theme for each reflection. The three-digit padding makes alphabetical order agree with
    // numeric order, so theme 010 stands at position 9 and not right after 001.
    for (int index = 0; index < 100; ++index)
        rows.append(reflection(Language::en, QString::asprintf("%08x", index + 1), u"R"_s + QString::number(index),
            QString::asprintf("Theme %03d", index + 1), day(index)));
    startWith(withReflections(rows));
    makeView();
    ASSERT_EQ(cells().size(), 100);
    // Positions count from zero while the shown numbers count from one: position 8 shows 09, 9
    // shows 10, and 99 shows 100 with no padding.
    const QList<std::pair<int, QString>> cases {{0, u"01"_s}, {8, u"09"_s}, {9, u"10"_s}, {99, u"100"_s}};
    for (const auto &[position, number] : cases) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(cell(position));
        EXPECT_EQ(cell(position)->numberText(), number);
        EXPECT_EQ(cell(position)->theme(), QString::asprintf("Theme %03d", position + 1));
        EXPECT_EQ(cell(position)->countText(), u"1"_s);
    }
    // Asked of the static function directly, as no cell stands at position 999. The padding is a
    // minimum, so four digits come out whole.
    EXPECT_EQ(ReflectionThemeCell::number(999), u"1000"_s);
}

TEST_F(DesktopReflectionViewTest, TheFeaturedReflectionStandsApartFromTheListButCountsInItsTheme)
{
    startWith(twelveReflections());
    makeView();
    ASSERT_TRUE(view->featuredCard());
    EXPECT_EQ(view->featuredCard()->objectName(), u"reflection-entry-en:"_s + featuredPath);
    EXPECT_TRUE(view->featuredTitle()->isVisible());
    EXPECT_EQ(view->featuredTitle()->title(), u"Featured reflection"_s);
    EXPECT_EQ(view->listTitle()->title(), u"All reflections"_s);
    // Twelve English reflections less the featured one, which has its own card above the list.
    EXPECT_EQ(view->listTitle()->count(), u"11"_s);
    EXPECT_EQ(view->list()->entries().size(), 11);
    // A row of -1 means that the list has no card of that name.
    EXPECT_EQ(view->list()->rowOf(u"reflection-entry-en:"_s + featuredPath), -1);

    QStringList themes;
    qsizetype total = 0;
    for (int position = 0; position < cells().size(); ++position) {
        themes.append(cell(position)->theme());
        total += cell(position)->countText().toLongLong();
    }
    // Alphabetical order, in which "<" comes before the letters. The sub-part adds no theme of its
    // own.
    EXPECT_EQ(themes, (QStringList {u"<b>Seasons</b>"_s, u"Calm"_s, u"Friends"_s, u"Work & Rest"_s}));
    // 2 + 3 + 4 + 3. The index counts the featured entry although the list leaves it out, so this
    // is one more than the list's 11.
    EXPECT_EQ(total, 12);
    EXPECT_EQ(cell(1)->countText(), u"3"_s) << "\"Calm · Breath\" belongs to Calm";

    // Within its theme the featured entry is listed and counted.
    view->chooseTheme(u"Calm"_s);
    // The separate card goes as soon as a theme is active, and its entry takes a row in the list
    // instead, so it is shown once in either state.
    EXPECT_FALSE(view->featuredCard());
    EXPECT_FALSE(view->featuredTitle()->isVisible());
    EXPECT_FALSE(view->themeIndex()->isVisible());
    EXPECT_EQ(view->listTitle()->title(), u"Calm"_s);
    EXPECT_EQ(view->listTitle()->count(), u"3"_s);
    EXPECT_GE(view->list()->rowOf(u"reflection-entry-en:"_s + featuredPath), 0);
    EXPECT_EQ(view->themePicker()->label(), u"Calm"_s);
}

TEST_F(DesktopReflectionViewTest, WithoutTheMarkerNothingIsFeaturedAndTheListHoldsTheShelf)
{
    // None of these keys is the marker, so no entry is taken out and all five stay in the list.
    QList<package::PackageEntry> rows;
    for (int index = 0; index < 5; ++index)
        rows.append(reflection(Language::en, QString::asprintf("%08x", index + 1), u"R"_s + QString::number(index),
            u"Calm"_s, day(index)));
    // The marker in a url without its key path is enough: here neither carries it.
    startWith(withReflections(rows));
    makeView();
    EXPECT_FALSE(view->featuredCard());
    EXPECT_FALSE(view->featuredTitle()->isVisible());
    EXPECT_EQ(view->listTitle()->count(), u"5"_s);
}

TEST_F(DesktopReflectionViewTest, ChoosingAThemeScrollsToTheListOnlyWhenTheChoiceChanges)
{
    QList<package::PackageEntry> rows;
    // Odd indexes go to Calm and even ones, the featured included, to Rest, thirty each. Either
    // theme is then long enough in a 500 pixel window for the list's title to reach the top.
    for (int index = 0; index < 60; ++index)
        rows.append(reflection(Language::en, index == 0 ? u"072062ac"_s : QString::asprintf("%08x", index + 1),
            u"R"_s + QString::number(index), index % 2 ? u"Calm"_s : u"Rest"_s, day(index)));
    startWith(withReflections(rows));
    makeView(1000, 500);
    EXPECT_EQ(scrollValue(), 0) << "nothing scrolls at first display";

    // Through the menu, as a reader chooses.
    QAction *calm = menuItem(view->themeMenu(), u"reflection-menu-0"_s);
    ASSERT_TRUE(calm);
    EXPECT_EQ(calm->text(), u"Calm"_s);
    calm->trigger();
    EXPECT_EQ(view->selectedTheme(), u"Calm"_s);
    EXPECT_GT(listTitleTop(), 0);
    // The values are equal only if the content below the title fills the viewport. With few cards
    // the bar would stop at its maximum before the title got there.
    EXPECT_EQ(scrollValue(), listTitleTop()) << "the list's title is at the top";

    // Back to the top, so that a second scroll would show. Left where it was, the bar would read
    // the same whether the page scrolled again or not.
    view->scrollArea()->verticalScrollBar()->setValue(0);
    // Looked up again, so the test does not depend on the menu keeping its actions after a choice.
    calm = menuItem(view->themeMenu(), u"reflection-menu-0"_s);
    calm->trigger();
    EXPECT_EQ(scrollValue(), 0) << "the chosen theme again changes nothing";

    // Done from the top, so a scroll to the list would be seen as a value above 0.
    menuItem(view->themeMenu(), u"reflection-menu-all"_s)->trigger();
    EXPECT_EQ(view->selectedTheme(), std::nullopt);
    EXPECT_EQ(scrollValue(), 0) << "all themes does not scroll";

    // Through the index.
    waitUntil([this] { return laidOut(); });
    // Calm and Rest in alphabetical order, so position 1 is Rest. The index was hidden while Calm
    // was chosen, which is why the wait comes first: a click needs the cell in its place.
    ASSERT_EQ(cell(1)->theme(), u"Rest"_s);
    QTest::mouseClick(cell(1), Qt::LeftButton);
    EXPECT_EQ(view->selectedTheme(), u"Rest"_s);
    EXPECT_EQ(scrollValue(), listTitleTop());
}

TEST_F(DesktopReflectionViewTest, ALanguageSwitchKeepsAThemeTheLanguageHasAndClearsOneItLacks)
{
    startWith(twelveReflections());
    makeView();
    struct Case
    {
        const char *name;
        QString theme;
        // The theme still selected after the switch, or nothing where it is cleared.
        std::optional<QString> kept;
    };
    const QList<Case> cases {{"shared", u"Calm"_s, u"Calm"_s}, {"English only", u"Friends"_s, std::nullopt}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Each case begins in English again, because the one before left the model in Thai, and
        // the theme is chosen while the language has it.
        m_model->setLanguage(Language::en);
        view->chooseTheme(test.theme);
        m_model->setLanguage(Language::th);
        EXPECT_EQ(view->selectedTheme(), test.kept);
        // With the theme gone the menu falls back to its browse title, and in the new language.
        EXPECT_EQ(view->themePicker()->label(),
            test.kept ? *test.kept : DesktopReflectionView::word(Word::browseTitle, Language::th));
    }
}

TEST_F(DesktopReflectionViewTest, AThemeTheLibraryLacksIsIgnoredUntilTheReaderChoosesAgain)
{
    startWith(twelveReflections());
    makeView();
    view->chooseTheme(u"Gone"_s);
    // The selection keeps what was asked for, while the active theme is what the library can show.
    // The page follows the second, so it looks as if no theme were chosen.
    EXPECT_EQ(view->selectedTheme(), u"Gone"_s) << "ignored, not cleared";
    EXPECT_EQ(view->activeTheme(), std::nullopt);
    EXPECT_TRUE(view->featuredCard());
    EXPECT_TRUE(view->themeIndex()->isVisible());
    EXPECT_EQ(view->themePicker()->label(), u"Browse by theme"_s);
    EXPECT_EQ(view->listTitle()->title(), u"All reflections"_s);
    EXPECT_EQ(view->listTitle()->count(), u"11"_s);
    view->chooseTheme(u"Calm"_s);
    EXPECT_EQ(view->activeTheme(), u"Calm"_s);
}

TEST_F(DesktopReflectionViewTest, CardTitlesAreSerifOnlyInLatinLettersAndEmptySummariesTakeNoLine)
{
    // The layout is built straight from an entry, with no model or view. Summary and language vary
    // from here on.
    Entry entry;
    entry.key = key(Language::en, featuredPath);
    entry.title = u"Title"_s;
    entry.category = u"Calm"_s;
    // English, Vietnamese and Indonesian are written in Latin letters and take the serif. Chinese,
    // Japanese, Korean and Thai do not.
    const QList<std::pair<Language, bool>> cases {{Language::zh, false}, {Language::en, true}, {Language::ja, false},
        {Language::ko, false}, {Language::th, false}, {Language::vi, true}, {Language::id, true}};
    for (const auto &[language, serif] : cases) {
        SCOPED_TRACE(raw(language).toStdString());
        const ReflectionCardLayout card(entry, false, language, 600);
        // Compares the first family only, since the ones after it are fallbacks. The equality with
        // the flag tests both directions: a serif where it is due and none elsewhere.
        EXPECT_EQ(card.titleFont().families().value(0) == u"Noto Serif"_s, serif);
    }

    // The summary is still empty here. This card is the baseline for the height of one with a
    // single line.
    const ReflectionCardLayout bare(entry, false, Language::en, 600);
    EXPECT_EQ(bare.summaryLineCount(), 0);
    entry.summary = u"One line."_s;
    const ReflectionCardLayout one(entry, false, Language::en, 600);
    EXPECT_EQ(one.summaryLineCount(), 1);
    EXPECT_GT(one.height(), bare.height());
    // 2000 characters, far more than fits at 600 pixels, so the line limit decides: three lines
    // with the flag off and four with it on.
    entry.summary = QString(u"word "_s).repeated(400);
    EXPECT_EQ(ReflectionCardLayout(entry, false, Language::en, 600).summaryLineCount(), 3);
    EXPECT_EQ(ReflectionCardLayout(entry, true, Language::en, 600).summaryLineCount(), 4);
    // A word longer than the width breaks instead of running out of the card.
    entry.title = QString(300, u'W');
    EXPECT_GT(ReflectionCardLayout(entry, false, Language::en, 300).titleLineCount(), 1);
}

TEST_F(DesktopReflectionViewTest, ACardClickOpensItsEntry)
{
    startWith(twelveReflections());
    makeView();
    // A copy, so the key to compare with stays the same whatever the list does on the click.
    const Entry first = view->list()->entries().value(0);
    // The cards are drawn by the list and are not widgets, so the click goes to the list at the
    // centre of the card's rectangle.
    QTest::mouseClick(view->list(), Qt::LeftButton, {}, view->list()->rowRect(0).center());
    waitUntil([this] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QList<RecordKey> {first.key});

    // Without this the wait below would end at once on the key of the first click.
    opened.clear();
    QTest::mouseClick(view->featuredCard(), Qt::LeftButton);
    waitUntil([this] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QList<RecordKey> {key(Language::en, featuredPath)});
}

// Tab walks the page from the featured card through the menu and the theme cells into the
// list, then card by card; the arrows move between cards, Return and Space open one, and
// Tab leaves after the last card. The card under the keyboard is brought into view.
TEST_F(DesktopReflectionViewTest, TheKeyboardReachesAndOpensEveryCard)
{
    startWith(twelveReflections());
    makeView(1000, 600);
    ReflectionList *list = view->list();
    // A copy in list order, so listed[n] is the entry that row n should open.
    const QList<Entry> listed = list->entries();
    ASSERT_EQ(listed.size(), 11);
    const auto focused = [] { return QApplication::focusWidget(); };
    // True only when the whole card lies inside the viewport. A card that is partly cut off does
    // not count.
    const auto cardInView = [this, list](int row) {
        const QRect card = list->rowRect(row);
        QWidget *viewport = view->scrollArea()->viewport();
        return viewport->rect().contains(QRect(list->mapTo(viewport, card.topLeft()), card.size()));
    };

    view->featuredCard()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), view->featuredCard());
    QList<QWidget *> walked;
    // Six steps are just enough for the menu, four theme cells and the list. The bound keeps a
    // broken tab order from looping for ever, and the comparison below then shows the widgets
    // passed.
    for (int step = 0; step < 6 && focused() != list; ++step) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        walked.append(focused());
    }
    const QList<QWidget *> expected {view->themePicker(), cell(0), cell(1), cell(2), cell(3), list};
    EXPECT_EQ(walked, expected);
    ASSERT_EQ(focused(), list);
    // The list lay below the view: the walk starts at its first card and shows it.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(cardInView(0));

    // Down goes from row 0 to 1 and Tab on to 2. Shift+Tab and Up then lead back to 0, so both
    // pairs of keys move through the same rows.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Backtab);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(focused(), list);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 0) << "no card above the first";

    // Down first, so the opened card is row 1 and could not be mistaken for a default of the
    // first.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(takeOpened(), QList<RecordKey> {listed[1].key});
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(takeOpened(), QList<RecordKey> {listed[2].key});

    // Eight steps from row 2 to row 10, the last of the eleven.
    for (int row = 2; row < 10; ++row)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 10);
    EXPECT_TRUE(cardInView(10)) << "the last card stayed out of view";
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_NE(focused(), list) << "Tab stayed in the list after its last card";

    // Coming back, the walk starts at the last card wholly in view with Shift+Tab, at the
    // first with Tab.
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    const QRect sixth = list->rowRect(5);
    // Puts the bottom edge of row 5 on the bottom edge of the viewport. QRect::bottomLeft() is the
    // last pixel inside the card, so one is added to reach its end. Row 6 then starts below the
    // view, which leaves row 5 as the last one wholly shown.
    bar->setValue(list->mapTo(view->scrollArea()->widget(), sixth.bottomLeft()).y() + 1
        - view->scrollArea()->viewport()->height());
    list->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(list->currentRow(), 5);
    // Focus leaves the list before the bar is set, so the list is entered anew and from exactly
    // this scroll position. Row 5 now has its top at the top of the viewport, which makes it the
    // first card wholly in view.
    view->featuredCard()->setFocus(Qt::TabFocusReason);
    bar->setValue(list->mapTo(view->scrollArea()->widget(), sixth.topLeft()).y());
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentRow(), 5);

    // The featured card opens with Return too.
    view->featuredCard()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->featuredCard(), Qt::Key_Return);
    EXPECT_EQ(takeOpened(), QList<RecordKey> {key(Language::en, featuredPath)});
}

// Each card is an element of its own: a button named by its title, described by its
// category and summary, placed where it is drawn, focused with the keyboard, and opened
// by its press action. The page's title is a heading.
TEST_F(DesktopReflectionViewTest, AssistiveTechnologySeesEveryCardAndTheTitleAsAHeading)
{
    startWith(twelveReflections());
    makeView(1000, 600);
    ReflectionList *list = view->list();
    const QList<Entry> listed = list->entries();

    // Found by object name, because the page has further labels.
    QAccessibleInterface *title
        = QAccessible::queryAccessibleInterface(view->findChild<QLabel *>(u"reflection-title"_s));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), Copy(Language::en)["meditation"_copy]);

    QAccessibleInterface *cards = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->role(), QAccessible::List);
    EXPECT_EQ(cards->text(QAccessible::Name), u"All reflections"_s);
    ASSERT_EQ(cards->childCount(), int(listed.size()));
    // The first row, the row without a summary (3), the one after it and the last.
    for (int row : {0, 3, 4, 10}) {
        SCOPED_TRACE(row);
        QAccessibleInterface *card = cards->child(row);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->role(), QAccessible::Button);
        EXPECT_EQ(card->parent(), cards);
        EXPECT_EQ(cards->indexOfChild(card), row);
        EXPECT_EQ(card->text(QAccessible::Name), listed[row].title);
        const QString category = listed[row].primaryCategory();
        const QString summary = listed[row].summary;
        // The comma appears only when there is a summary, so a screen reader does not read out a
        // dangling separator.
        EXPECT_EQ(card->text(QAccessible::Description), summary.isEmpty() ? category : category + u", "_s + summary);
        EXPECT_TRUE(card->state().focusable);
        // Qt's accessibility rectangles and childAt() use screen coordinates, while rowRect() is
        // relative to the list, so the card is mapped first.
        const QRect drawn(list->mapToGlobal(list->rowRect(row).topLeft()), list->rowRect(row).size());
        EXPECT_EQ(card->rect(), drawn);
        EXPECT_EQ(cards->childAt(drawn.center().x(), drawn.center().y()), card);
    }
    // The window is 600 pixels high here, which leaves the end of the list below it.
    EXPECT_TRUE(cards->child(10)->state().offscreen) << "the last card lies below the view";
    EXPECT_FALSE(cards->child(10)->state().focused);

    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    // Read from the list and not assumed: the starting row depends on which cards were in view
    // when the focus came in.
    const int current = list->currentRow();
    EXPECT_TRUE(cards->child(current)->state().focused);
    EXPECT_EQ(cards->focusChild(), cards->child(current));

    // The press action takes no focus or pointer, so it has to open row 4 although the keyboard is
    // on another card.
    QAccessibleActionInterface *actions = cards->child(4)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(takeOpened(), QList<RecordKey> {listed[4].key});

    // Another theme lists fewer cards: the elements follow, and one past the end is gone.
    QAccessibleInterface *last = cards->child(10);
    view->chooseTheme(u"Calm"_s);
    EXPECT_EQ(cards->childCount(), int(list->entries().size()));
    EXPECT_FALSE(last->isValid());
}

TEST_F(DesktopReflectionViewTest, TheCardMenuSavesAndSharesTheEntry)
{
    startWith(twelveReflections());
    makeView();
    // A copy, so it can still be used after the language switch below, when the list shows other
    // entries.
    const Entry entry = view->list()->entries().value(0);
    const Copy copy(Language::en);

    // Made without a parent, so nothing in Qt's object tree deletes it and the unique_ptr owns it.
    std::unique_ptr<QMenu> menu(view->entryMenu(entry, nullptr));
    QAction *save = menuItem(menu.get(), u"reflection-action-save"_s);
    ASSERT_TRUE(save);
    // Qt reads a single & in an action's text as a shortcut mark, so a literal one is doubled.
    EXPECT_EQ(save->text(), copy["addSaved"_copy].replace(u'&', u"&&"_s));
    save->trigger();
    EXPECT_TRUE(m_model->preferences().saved.contains(entry.key));
    // The label is fixed when the menu is made, so the changed state shows in a new menu. The
    // reset deletes the old one, and the save pointer must not be used after it.
    menu.reset(view->entryMenu(entry, nullptr));
    EXPECT_EQ(
        menuItem(menu.get(), u"reflection-action-save"_s)->text(), copy["removeSaved"_copy].replace(u'&', u"&&"_s));

    QAction *shareItem = menuItem(menu.get(), u"reflection-action-share"_s);
    ASSERT_TRUE(shareItem && shareItem->menu());
    EXPECT_EQ(shareItem->text(), u"Share"_s);
    // Belongs to the current menu, so it is valid until the next reset.
    QMenu *share = shareItem->menu();
    menuItem(share, u"share-copy-link"_s)->trigger();
    // Fully encoded, so that characters outside ASCII are copied in percent form.
    EXPECT_EQ(copied, QStringList {entry.url.url().toString(QUrl::FullyEncoded)});
    menuItem(share, u"share-mail-link"_s)->trigger();
    // An ASSERT, since first() may not be called on an empty list.
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(m_opener->opened.first(), MailLink::withBody(entry.url));

    // The entry is still the English one. Only the menu's own words follow the model's language.
    m_model->setLanguage(Language::th);
    menu.reset(view->entryMenu(entry, nullptr));
    EXPECT_EQ(menuItem(menu.get(), u"reflection-action-share"_s)->text(), u"แชร์"_s);
}

TEST_F(DesktopReflectionViewTest, WithoutALibraryThePageShowsItsFrameAndTheEmptyState)
{
    // No file is at this path, so the model has no database and the page must stand up without
    // one.
    m_seed = QUrl::fromLocalFile(m_dir.filePath(u"missing/Library.sqlite"_s));
    startWithoutWaiting();
    ASSERT_FALSE(m_model->database());
    makeView();
    EXPECT_EQ(view->findChild<QLabel *>(u"reflection-title"_s)->text(), Copy(Language::en)["meditation"_copy]);
    // Without themes the menu keeps its entry for all of them, so it is never empty.
    ASSERT_EQ(view->themeMenu()->actions().size(), 1);
    EXPECT_EQ(view->themeMenu()->actions().first()->objectName(), u"reflection-menu-all"_s);
    EXPECT_TRUE(view->themeIndex()->isVisible());
    EXPECT_TRUE(cells().isEmpty());
    EXPECT_EQ(view->findChild<ReflectionSectionTitle *>()->count(), QString()) << "the featured title has no count";
    EXPECT_EQ(view->listTitle()->count(), u"0"_s);
    EXPECT_FALSE(view->featuredCard());
    EXPECT_TRUE(view->emptyView()->isVisible());
    EXPECT_GE(view->emptyView()->height(), DesktopReflectionView::emptyHeight);
    EXPECT_EQ(view->findChild<QLabel *>(u"reflection-empty-title"_s)->text(), Copy(Language::en)["noItems"_copy]);
    EXPECT_FALSE(view->list()->isVisible());
}

TEST_F(DesktopReflectionViewTest, ThemesAndTitlesFromContentStayText)
{
    startWith(twelveReflections());
    makeView();
    QAction *seasons = menuItem(view->themeMenu(), u"reflection-menu-0"_s);
    EXPECT_EQ(seasons->text(), u"<b>Seasons</b>"_s);
    // The doubled & is what the action holds, and the reader sees a single one. The cell's theme
    // and its accessible name are plain strings and need no doubling.
    EXPECT_EQ(menuItem(view->themeMenu(), u"reflection-menu-3"_s)->text(), u"Work && Rest"_s);
    EXPECT_EQ(cell(0)->theme(), u"<b>Seasons</b>"_s);
    EXPECT_EQ(cell(0)->accessibleName(), u"<b>Seasons</b>"_s);
    // A QLabel guesses by default whether its text is rich, so content with tags could be rendered
    // as markup. A fixed plain format rules that out.
    for (const char *name : {"reflection-title", "reflection-tagline", "reflection-subtitle"})
        EXPECT_EQ(view->findChild<QLabel *>(QString::fromLatin1(name))->textFormat(), Qt::PlainText) << name;
}

// --- Screenshots over the seed library -------------------------------------------------

class ReflectionScreensTest : public DesktopReflectionViewTest
{
};

TEST_F(ReflectionScreensTest, EveryLanguageAndSchemeReadsOnPaper)
{
    // Set before start(). These tests use the seed library, so they do not go through startWith(),
    // which would write a package of its own.
    m_seed = QUrl::fromLocalFile(testing::seedLibraryPath());
    struct Shot
    {
        const char *name;
        Language language;
        AppearanceSetting setting;
        int width;
        int height;
        // Position of the cell whose theme is chosen, or nothing for the page as it opens. A
        // position works in any language, while a theme's name does not.
        std::optional<int> theme;
    };
    const QList<Shot> shots {
        {"reflections-en-light", Language::en, AppearanceSetting::light, 1320, 860, std::nullopt},
        {"reflections-en-dark", Language::en, AppearanceSetting::dark, 1320, 860, std::nullopt},
        {"reflections-th-light", Language::th, AppearanceSetting::light, 1320, 860, std::nullopt},
        {"reflections-th-dark", Language::th, AppearanceSetting::dark, 1320, 860, std::nullopt},
        {"reflections-zh-light", Language::zh, AppearanceSetting::light, 1320, 860, std::nullopt},
        {"reflections-zh-dark", Language::zh, AppearanceSetting::dark, 1320, 860, std::nullopt},
        {"reflections-th-dark-narrow-theme", Language::th, AppearanceSetting::dark, 640, 560, 1},
    };
    ReadingState state = englishState();
    writeState(state);
    start();
    // One model serves all the shots. Language and scheme are set before the view is made, so each
    // page is built in its final state.
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name);
        m_model->setLanguage(shot.language);
        appearance->setSetting(shot.setting);
        makeView(shot.width, shot.height);
        ASSERT_GE(cells().size(), 5) << "the seed has its themes";
        if (shot.theme) {
            view->chooseTheme(cell(*shot.theme)->theme());
            // The choice changes the list and its height, so the page has to settle again before
            // it is grabbed.
            waitUntil([this] { return laidOut() && view->list()->measuredCount() > 0; });
        }
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, QString::fromLatin1(shot.name));

        const ColorScheme scheme = shot.setting == AppearanceSetting::dark ? ColorScheme::dark : ColorScheme::light;
        const QColor paper = ReadingColors::paper(scheme);
        // Two pixels from the left edge lies within the side padding, 24 pixels even in the narrow
        // layout, so no text or card can cover the sample.
        EXPECT_EQ(image.pixelColor(2, image.height() - 3).rgb(), paper.rgb()) << "paper under the page";
        // Choosing a theme scrolls the list's title to the top and the page's title out of view,
        // so that shot measures the list's title.
        const QWidget *title = shot.theme ? static_cast<const QWidget *>(view->listTitle())
                                          : view->findChild<QWidget *>(u"reflection-title"_s);
        const QRect titleArea(title->mapTo(view.get(), QPoint(0, 0)), title->size());
        EXPECT_GE(testing::highestContrast(image, titleArea, paper), 4.5) << "the title reads";
        if (!shot.theme) {
            const QWidget *drawing = view->contours();
            const QRect drawingArea(drawing->mapTo(view.get(), QPoint(0, 0)), drawing->size());
            // A much lower limit than for the titles, because this only asks that the drawing can
            // be told from the paper.
            EXPECT_GE(testing::highestContrast(image, drawingArea, paper), 1.5) << "the contours show";
            ASSERT_TRUE(view->featuredCard());
            // Four pixels in from the left edge at mid height, beside the text and not under it.
            // The colour is compared exactly, so the sample must hit plain surface.
            const QPoint inside
                = view->featuredCard()->mapTo(view.get(), QPoint(4, view->featuredCard()->height() / 2));
            EXPECT_EQ(image.pixelColor(inside).rgb(), DesktopReflectionView::colors(scheme).surface.rgb())
                << "the featured surface";
        } else {
            const QRect rows(view->list()->mapTo(view.get(), QPoint(0, 0)), view->list()->size());
            // The list runs on below the window, so its rectangle is cut to the image before
            // pixels are read.
            EXPECT_GE(testing::highestContrast(image, rows.intersected(image.rect()), paper), 7.0)
                << "the cards' titles read";
        }
    }
}

// The card the keyboard is on carries a ring in the accent, which stands out from the paper
// in either scheme and goes when the list loses focus; on the page the smallest window
// leaves (700 × 508 under the top bar), in three languages.
TEST_F(ReflectionScreensTest, TheKeyboardsCardCarriesARingInTheAccent)
{
    m_seed = QUrl::fromLocalFile(testing::seedLibraryPath());
    writeState(englishState());
    start();
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
            const ColorScheme scheme = setting == AppearanceSetting::dark ? ColorScheme::dark : ColorScheme::light;
            const QString name
                = u"reflections-focus-"_s + raw(language) + (scheme == ColorScheme::dark ? u"-dark"_s : u"-light"_s);
            SCOPED_TRACE(name.toStdString());
            m_model->setLanguage(language);
            appearance->setSetting(setting);
            // At 700 pixels the page is still above the limit of 650, so this is the wide layout.
            makeView(700, 508);
            ReflectionList *list = view->list();
            list->setFocus(Qt::TabFocusReason);
            // A key press after the focus, so the ring is seen on a card reached by moving and not
            // just on the one where the walk starts.
            QTest::keyClick(list, Qt::Key_Down);
            waitUntil([this] { return laidOut(); });
            // Read after the wait, since measuring cards can still move the rows.
            const QRect card = list->rowRect(list->currentRow());
            const QImage image = view->grab().toImage();
            testing::saveScreenshot(image, name);

            // The ring stands beside the card's texts, not over them.
            ASSERT_TRUE(list->ring() && list->ring()->isVisible());
            // The ring is a widget of its own, so it and the card are both mapped to the view
            // before their edges are compared.
            const QRect ring(list->ring()->mapTo(view.get(), QPoint()), list->ring()->size());
            const QRect texts(list->mapTo(view.get(), card.topLeft()), card.size());
            EXPECT_EQ(ring.left(), texts.left() - ReflectionFocusRing::outset);
            EXPECT_EQ(ring.right(), texts.right() + ReflectionFocusRing::outset);
            EXPECT_TRUE(image.rect().contains(ring)) << "the card is not wholly in view";
            const QColor paper = ReadingColors::paper(scheme);
            const QColor accent = DesktopReflectionView::colors(scheme).accent;
            // One pixel in from the outer edge, so the sample lies on the ring's stroke. The left
            // and top sides are sampled at their middles, away from the corners.
            const QPoint ringLeft(ring.left() + 1, ring.center().y());
            const QPoint ringTop(ring.center().x(), ring.top() + 1);
            for (const QPoint &at : {ringLeft, ringTop}) {
                // A contrast ratio of 1 means equal luminance. The first check asks that the ring
                // stand out from the paper, the second that it be close to the accent, with a
                // little room for smoothed edges.
                EXPECT_GE(testing::contrastRatio(image.pixelColor(at), paper), 3.0) << at.x() << "," << at.y();
                EXPECT_LT(testing::contrastRatio(image.pixelColor(at), accent), 1.3) << at.x() << "," << at.y();
            }
            // Moving the focus away must hide the ring, and the pixel that carried it must show
            // paper again.
            view->featuredCard()->setFocus(Qt::TabFocusReason);
            const QImage unfocused = view->grab().toImage();
            EXPECT_EQ(unfocused.pixelColor(ringLeft).rgb(), paper.rgb()) << "the ring stays without focus";
            EXPECT_FALSE(list->ring()->isVisible());
        }
    }
}

// The theme menu and the theme cell the keyboard is on carry the cards' ring: pixels of the
// accent beside their sides, where the paper shows without focus. A Tab from the menu
// reaches the first cell; a second the next, in the index's other column when it has two.
TEST_F(ReflectionScreensTest, TheKeyboardsThemeCellAndMenuCarryTheRing)
{
    m_seed = QUrl::fromLocalFile(testing::seedLibraryPath());
    writeState(englishState());
    start();
    // One size near the smallest window and one large, each in three languages and two schemes,
    // twelve pages in all.
    for (const QSize size : {QSize(700, 560), QSize(1320, 860)}) {
        for (const Language language : {Language::en, Language::th, Language::zh}) {
            for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
                const ColorScheme scheme = setting == AppearanceSetting::dark ? ColorScheme::dark : ColorScheme::light;
                const QString name = u"reflections-theme-focus-"_s + raw(language)
                    + (scheme == ColorScheme::dark ? u"-dark-"_s : u"-light-"_s) + QString::number(size.width());
                SCOPED_TRACE(name.toStdString());
                m_model->setLanguage(language);
                appearance->setSetting(setting);
                makeView(size.width(), size.height());
                ASSERT_GE(cells().size(), 2) << "the seed has its themes";
                const QColor paper = ReadingColors::paper(scheme);
                const QColor accent = DesktopReflectionView::colors(scheme).accent;
                // Pixels of the accent in the bands just outside the part's left and right sides.
                const auto ringPixels = [&](const QImage &image, const QWidget *part) {
                    const QRect bounds(part->mapTo(view.get(), QPoint()), part->size());
                    int count = 0;
                    // Starting columns of the two bands, each as wide as the ring's outset.
                    // QRect::right() is the last column inside, so the right band starts one
                    // further: a part from 100 to 149 has it at 150.
                    for (const int left : {bounds.left() - ReflectionFocusRing::outset, bounds.right() + 1}) {
                        for (int x = left; x < left + ReflectionFocusRing::outset; ++x) {
                            for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
                                const QPoint at(x, y);
                                // Part of a band may lie outside the image, where there is no
                                // pixel to read.
                                if (image.rect().contains(at)
                                    && testing::contrastRatio(image.pixelColor(at), accent) < 1.3)
                                    ++count;
                            }
                        }
                    }
                    return count;
                };
                ReflectionThemePicker *picker = view->themePicker();
                picker->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(picker->hasFocus());
                // Both bands together must hold at least as many accent pixels as the part is
                // high, as much as one unbroken column. A few stray pixels would not do.
                EXPECT_GE(ringPixels(view->grab().toImage(), picker), picker->height()) << "the menu's ring";
                for (const int position : {0, 1}) {
                    // Sent to whichever widget has the focus, so the second Tab starts from the
                    // cell that the first one reached.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    ASSERT_EQ(QApplication::focusWidget(), cell(position)) << "Tab reaches cell " << position;
                    const QImage image = view->grab().toImage();
                    // One picture for each page is enough, as the second cell differs only in its
                    // place.
                    if (position == 0)
                        testing::saveScreenshot(image, name);
                    EXPECT_GE(ringPixels(image, cell(position)), cell(position)->height()) << "cell " << position;
                    // The ring moves with the focus, so no two parts carry it at once.
                    EXPECT_EQ(ringPixels(image, picker), 0) << "the menu lost its ring";
                }
                view->list()->setFocus(Qt::TabFocusReason);
                const QImage unfocused = view->grab().toImage();
                // The casts give both pointers one type, without which the braced list could not
                // be looped over.
                for (const QWidget *part : {static_cast<QWidget *>(picker), static_cast<QWidget *>(cell(1))})
                    EXPECT_EQ(ringPixels(unfocused, part), 0) << part->objectName().toStdString();
                // A point inside the ring's left band, one pixel in from its outer edge and 20
                // below the cell's top. It would show the accent if the ring were still drawn.
                const QPoint beside = cell(1)->mapTo(view.get(), QPoint(-ReflectionFocusRing::outset + 1, 20));
                EXPECT_EQ(unfocused.pixelColor(beside).rgb(), paper.rgb()) << "paper beside the cell";
            }
        }
    }
}

TEST_F(ReflectionScreensTest, TheEmptyState)
{
    // A library holds reflections in every language: without one the page is empty.
    m_seed = QUrl::fromLocalFile(m_dir.filePath(u"missing/Library.sqlite"_s));
    startWithoutWaiting();
    makeView(1320, 860);
    const QImage image = view->grab().toImage();
    testing::saveScreenshot(image, u"reflections-empty"_s);
    EXPECT_TRUE(view->emptyView()->isVisible());
    const QRect area(view->emptyView()->mapTo(view.get(), QPoint(0, 0)), view->emptyView()->size());
    // Compared with the light paper, the scheme that SetUp() chose.
    EXPECT_GE(testing::highestContrast(image, area, ReadingColors::paper(ColorScheme::light)), 7.0);
}

} // namespace
} // namespace nvl
