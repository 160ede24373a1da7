#include "home/EntryDateOrder.h"
#include "home/collections/CollectionChipButton.h"
#include "home/collections/CollectionContinueCard.h"
#include "home/collections/CollectionEntries.h"
#include "home/collections/CollectionList.h"
#include "home/collections/CollectionRow.h"
#include "home/collections/CollectionText.h"
#include "home/collections/DesktopCollectionView.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SymbolIcons.h"
#include "reader/ReadingColors.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using modeltest::key;

// --- The collection's data, without a page -------------------------------------------

Entry made(const QString &path, const QString &title, Shelf shelf = Shelf::journal, const QString &date = {},
    const QString &category = {}, const QString &summary = {})
{
    Entry entry;
    entry.key = {Language::en, path};
    entry.shelf = shelf;
    entry.title = title;
    entry.date = date;
    entry.category = category;
    entry.summary = summary;
    return entry;
}

QStringList pathsOf(const QList<Entry> &entries)
{
    QStringList paths;
    for (const Entry &entry : entries)
        paths.append(entry.key.path);
    return paths;
}

TEST(CollectionEntries, KeepsKeysOfTheLanguageAndChineseChaptersUnderEveryLanguage)
{
    struct Case
    {
        const char *name;
        RecordKey key;
        Language language;
        bool kept;
    };
    const QList<Case> cases {
        {"same language", key(Language::en, u"/journal/a/"_s), Language::en, true},
        {"another language", key(Language::ja, u"/journal/a/"_s), Language::en, false},
        {"Chinese key under Chinese", key(Language::zh, u"/journal/a/"_s), Language::zh, true},
        {"Chinese key under English", key(Language::zh, u"/journal/a/"_s), Language::en, false},
        {"Chinese chapter under English", key(Language::zh, u"/books/b/read/one/"_s), Language::en, true},
        {"Chinese chapter under Thai", key(Language::zh, u"/books/b/read/one/"_s), Language::th, true},
        {"Japanese chapter under English", key(Language::ja, u"/books/b/read/one/"_s), Language::en, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(CollectionEntries::belongs(test.key, test.language), test.kept);
    }
}

TEST(CollectionEntries, NoLibraryGivesNoEntries)
{
    ReadingState state;
    state.language = Language::en;
    state.saved = {key(Language::en, u"/journal/a/"_s)};
    EXPECT_TRUE(CollectionEntries::gather(state, nullptr, Shelf::saved).isEmpty());
    EXPECT_TRUE(CollectionEntries::gather(state, nullptr, Shelf::recent).isEmpty());
}

TEST(CollectionEntries, ChipsCountEveryShelfPresentInCollectionOrder)
{
    const QList<Entry> entries {made(u"/b/1/"_s, u"B"_s, Shelf::blog), made(u"/j/1/"_s, u"J"_s, Shelf::journal),
        made(u"/b/2/"_s, u"B2"_s, Shelf::blog), made(u"/s/1/"_s, u"S"_s, Shelf::services)};
    const QList<CollectionChip> chips = CollectionEntries::chips(entries, Language::en);
    const QList<CollectionChip> expected {
        {std::nullopt, u"All"_s, 4}, {Shelf::journal, u"Journal"_s, 1}, {Shelf::blog, u"Blog"_s, 2}};
    EXPECT_EQ(chips, expected);
    EXPECT_EQ(CollectionEntries::chips({}, Language::en), (QList<CollectionChip> {{std::nullopt, u"All"_s, 0}}));
    EXPECT_EQ(CollectionEntries::chips(entries, Language::zh).value(0).label, u"全部"_s);
}

TEST(CollectionEntries, TextFilterIgnoresCaseKeepsAccentsAndUsesTheQueryAsTyped)
{
    const QList<Entry> entries {
        made(u"/j/a/"_s, u"Morning"_s, Shelf::journal, {}, u"method"_s, u"Notes on café light"_s),
        made(u"/j/b/"_s, u"Evening"_s, Shelf::journal, {}, u"Essay"_s, u"Plain"_s),
        made(u"/p/c/"_s, u"Paper"_s, Shelf::papers, {}, u"Method"_s, u"Rigour"_s),
    };
    struct Case
    {
        const char *name;
        std::optional<Shelf> filter;
        QString query;
        QStringList expected;
    };
    const QList<Case> cases {
        {"nothing chosen", std::nullopt, QString(), {u"/j/a/"_s, u"/j/b/"_s, u"/p/c/"_s}},
        {"capitals find small letters", std::nullopt, u"METHOD"_s, {u"/j/a/"_s, u"/p/c/"_s}},
        {"accents are kept", std::nullopt, u"cafe"_s, {}},
        {"the accented word", std::nullopt, u"CAFÉ"_s, {u"/j/a/"_s}},
        {"one space matches every entry", std::nullopt, u" "_s, {u"/j/a/"_s, u"/j/b/"_s, u"/p/c/"_s}},
        {"not trimmed", std::nullopt, u" evening"_s, {}},
        {"across fields", std::nullopt, u"light method"_s, {u"/j/a/"_s}},
        {"shelf", Shelf::papers, QString(), {u"/p/c/"_s}},
        {"shelf and query", Shelf::journal, u"method"_s, {u"/j/a/"_s}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(pathsOf(CollectionEntries::filtered(entries, test.filter, test.query, recentSort)), test.expected);
    }
}

TEST(CollectionEntries, TitleSortIsNumericAwareAndStable)
{
    const QList<Entry> entries {made(u"/1/"_s, u"Part 10"_s), made(u"/2/"_s, u"part 2"_s), made(u"/3/"_s, u"Same"_s),
        made(u"/4/"_s, u"Part 2"_s), made(u"/5/"_s, u"Same"_s), made(u"/6/"_s, u"Apple"_s)};
    EXPECT_EQ(pathsOf(CollectionEntries::filtered(entries, std::nullopt, QString(), titleSort)),
        (QStringList {u"/6/"_s, u"/2/"_s, u"/4/"_s, u"/1/"_s, u"/3/"_s, u"/5/"_s}));
}

TEST(CollectionEntries, DateSortIsDescendingStableWithEmptyDatesLast)
{
    const QList<Entry> entries {made(u"/none/"_s, u"A"_s, Shelf::journal, QString()),
        made(u"/old/"_s, u"B"_s, Shelf::journal, u"2024-01-01"_s),
        made(u"/same-1/"_s, u"C"_s, Shelf::journal, u"2026-05-01"_s),
        made(u"/none-2/"_s, u"D"_s, Shelf::journal, QString()),
        made(u"/same-2/"_s, u"E"_s, Shelf::journal, u"2026-05-01"_s),
        made(u"/new/"_s, u"F"_s, Shelf::journal, u"2026-09-01T08:00:00Z"_s)};
    EXPECT_EQ(pathsOf(CollectionEntries::filtered(entries, std::nullopt, QString(), dateSort)),
        (QStringList {u"/new/"_s, u"/same-1/"_s, u"/same-2/"_s, u"/old/"_s, u"/none/"_s, u"/none-2/"_s}));
    // The shared date order is the one the discover page uses.
    QList<Entry> sorted = entries;
    sortByDate(sorted);
    EXPECT_EQ(sorted, CollectionEntries::filtered(entries, std::nullopt, QString(), dateSort));
}

TEST(CollectionEntries, UnknownSortKeepsTheStoredOrderAndUnknownStyleIsAList)
{
    const QList<Entry> entries {
        made(u"/b/"_s, u"B"_s, Shelf::journal, u"2020"_s), made(u"/a/"_s, u"A"_s, Shelf::journal, u"2026"_s)};
    EXPECT_EQ(pathsOf(CollectionEntries::filtered(entries, std::nullopt, QString(), u"popularity"_s)),
        (QStringList {u"/b/"_s, u"/a/"_s}));
    EXPECT_EQ(collectionStyleFromRaw(u"grid"_s), CollectionStyle::grid);
    EXPECT_EQ(collectionStyleFromRaw(u"cards"_s), CollectionStyle::cards);
    EXPECT_EQ(collectionStyleFromRaw(u"compact"_s), CollectionStyle::compact);
    EXPECT_EQ(collectionStyleFromRaw(u"mosaic"_s), CollectionStyle::list);
    EXPECT_EQ(collectionStyleFromRaw(u"Grid"_s), CollectionStyle::list);
    EXPECT_EQ(collectionStyleFromRaw(QString()), CollectionStyle::list);
}

TEST(CollectionEntries, FilterFallsBackToAllWhenItsShelfHasNoEntries)
{
    const QList<Entry> entries {made(u"/j/"_s, u"J"_s, Shelf::journal)};
    EXPECT_EQ(CollectionEntries::filterAfterChange(Shelf::journal, entries), std::optional(Shelf::journal));
    EXPECT_EQ(CollectionEntries::filterAfterChange(Shelf::papers, entries), std::nullopt);
    EXPECT_EQ(CollectionEntries::filterAfterChange(std::nullopt, entries), std::nullopt);
}

TEST(CollectionEntries, PercentCutsTowardZeroAndShowsUnrepresentableValuesAsZero)
{
    EXPECT_EQ(CollectionEntries::percent(0.429), 42);
    EXPECT_EQ(CollectionEntries::percent(0), 0);
    EXPECT_EQ(CollectionEntries::percent(1), 100);
    EXPECT_EQ(CollectionEntries::percent(0.999), 99);
    EXPECT_EQ(CollectionEntries::percent(-0.015), -1);
    EXPECT_EQ(CollectionEntries::percent(1e300), 0);
    EXPECT_EQ(CollectionEntries::percent(-1e300), 0);
    EXPECT_EQ(CollectionEntries::percent(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(CollectionEntries::percent(std::numeric_limits<double>::quiet_NaN()), 0);
    // 2^61 × 100 is past 2^63; 2^55 × 100 is not.
    EXPECT_EQ(CollectionEntries::percent(std::ldexp(1.0, 61)), 0);
    EXPECT_EQ(CollectionEntries::percent(std::ldexp(1.0, 55)), qint64(100) << 55);
}

TEST(CollectionText, DateGroupsFollowTheLanguageAndTheTimeZone)
{
    const QDateTime visit(QDate(2026, 9, 19), QTime(23, 30), Qt::UTC);
    const QTimeZone utc(0);
    const QTimeZone east(8 * 3600);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::en, utc), u"Sep 19, 2026"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::en, east), u"Sep 20, 2026"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::zh, east), u"2026年9月20日"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::ja, east), u"2026年9月20日"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::ko, east), u"2026년 9월 20일"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::th, east), u"20 ก.ย. 2026"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::vi, east), u"20 thg 9, 2026"_s);
    EXPECT_EQ(CollectionText::dateGroup(visit, Language::id, east), u"20 Sep 2026"_s);
    EXPECT_EQ(CollectionText::dateGroup(std::nullopt, Language::en, utc), u"Earlier"_s);
    EXPECT_EQ(CollectionText::dateGroup(std::nullopt, Language::zh, utc), u"较早记录"_s);
}

// Each page has its own accent, and the kickers, chips and symbols drawn in it read on
// the page's paper in both schemes.
TEST(CollectionText, AccentsTellThePagesApartAndReadOnThePaper)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(raw(scheme).toStdString());
        const QColor saved = CollectionText::accent(Shelf::saved, scheme);
        const QColor recent = CollectionText::accent(Shelf::recent, scheme);
        EXPECT_NE(saved, recent);
        for (const QColor &accent : {saved, recent})
            EXPECT_GE(testing::contrastRatio(accent, ReadingColors::paper(scheme)), 4.5) << accent.name().toStdString();
    }
}

TEST(CollectionText, EveryTextHasSevenLanguages)
{
    using Key = CollectionText::Key;
    for (const Key key :
        {Key::savedTagline, Key::recentTagline, Key::continueCaption, Key::displayMenu, Key::sortPicker, Key::styleList,
            Key::styleCompact, Key::styleCards, Key::styleGrid, Key::sortTitle, Key::sortDate, Key::earlier}) {
        QSet<QString> texts;
        for (const Language language : allLanguages) {
            EXPECT_FALSE(CollectionText::text(key, language).isEmpty());
            texts.insert(CollectionText::text(key, language));
        }
        // Only the blog's words coincide across languages; these rows all differ somewhere.
        EXPECT_GT(texts.size(), 4);
    }
    EXPECT_EQ(CollectionText::tagline(Shelf::recent, Language::en), u"Pick up where you left off."_s);
}

TEST(CollectionList, GridColumnsAreAtLeast260WideAndThreeAtFullWidth)
{
    EXPECT_EQ(CollectionList::columns(1008), 3);
    EXPECT_EQ(CollectionList::columns(1080), 3);
    EXPECT_EQ(CollectionList::columns(1094), 4);
    EXPECT_EQ(CollectionList::columns(538), 2);
    EXPECT_EQ(CollectionList::columns(537), 1);
    EXPECT_EQ(CollectionList::columns(100), 1);
}

TEST(CollectionSymbols, EveryNameThePagesDrawHasAFile)
{
    for (const QString &name : {u"arrow.uturn.forward"_s, u"line.3.horizontal"_s, u"rectangle.grid.1x2"_s,
             u"list.bullet"_s, u"square.grid.2x2"_s, u"slider.horizontal.3"_s, u"magnifyingglass"_s,
             u"arrow.up.right"_s, u"bookmark"_s, u"clock.arrow.circlepath"_s}) {
        EXPECT_TRUE(SymbolIcons::namesInUse().contains(name)) << name.toStdString();
        EXPECT_FALSE(SymbolIcons::path(name).isEmpty()) << name.toStdString();
    }
}

// --- The page over a model ------------------------------------------------------------

const QString partTwo = u"/journal/part-2/"_s;
const QString partTen = u"/journal/part-10/"_s;
const QString sameA = u"/blog/same-a/"_s;
const QString sameB = u"/blog/same-b/"_s;
const QString undated = u"/papers/undated/"_s;
const QString meditation = u"/meditation/fixture-meditation/"_s;
const QString chapter = modeltest::chapterPath(u"one"_s);

package::PackageContent collectionPackage()
{
    package::PackageContent content = modeltest::modelPackageContent();
    const auto add = [&content](Shelf shelf, const QString &path, const QString &title, const QString &date,
                         const QString &category, const QString &summary) {
        package::PackageEntry entry = testing::fixtureEntry(Language::en, shelf, path, title);
        entry.date = date;
        entry.category = category;
        entry.summary = summary;
        content.entries.append(entry);
    };
    add(Shelf::journal, partTwo, u"Part 2"_s, u"2026-03-01"_s, u"method"_s, u"Notes on café light"_s);
    add(Shelf::journal, partTen, u"Part 10"_s, u"2026-05-01"_s, u"Field notes"_s, u"A long look at the sea"_s);
    add(Shelf::blog, sameA, u"Same title"_s, u"2026-05-01"_s, u"Essay"_s, u"First of two"_s);
    add(Shelf::blog, sameB, u"Same title"_s, u"2026-05-01"_s, QString(), u"Second of two"_s);
    add(Shelf::papers, undated, u"Undated paper"_s, QString(), u"Working paper"_s, QString());
    testing::updateCounts(content);
    return content;
}

const QDateTime today(QDate(2026, 9, 20), QTime(15, 0), Qt::UTC);

class CollectionViewTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        writeSeed(collectionPackage());
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        appearance->setSetting(AppearanceSetting::light);
    }
    void TearDown() override
    {
        view.reset();
        modeltest::ReaderModelTest::TearDown();
    }

    // Recent: three opened today, two yesterday, one never dated, plus keys the page
    // must leave out (another language, a missing row). Saved: one per shelf.
    static ReadingState state()
    {
        ReadingState state = englishState();
        state.recent = {key(Language::en, partTwo), key(Language::en, modeltest::firstLight),
            key(Language::ja, partTwo), key(Language::en, sameA), key(Language::en, u"/journal/missing/"_s),
            key(Language::en, partTen), key(Language::zh, chapter), key(Language::en, undated)};
        state.visitedAt.emplace();
        state.visitedAt->insert(key(Language::en, partTwo).id(), today);
        state.visitedAt->insert(key(Language::en, modeltest::firstLight).id(), today.addSecs(-3600));
        state.visitedAt->insert(key(Language::en, sameA).id(), today.addSecs(-7200));
        state.visitedAt->insert(key(Language::en, partTen).id(), today.addDays(-1));
        state.visitedAt->insert(key(Language::zh, chapter).id(), today.addDays(-1).addSecs(-60));
        state.progress.insert(key(Language::en, partTwo).id(), 0.429);
        state.saved = {key(Language::en, sameB), key(Language::en, undated), key(Language::en, partTwo),
            key(Language::zh, modeltest::firstLight), key(Language::en, partTen)};
        return state;
    }

    DesktopCollectionView &makeView(Shelf shelf, int width = 1000, int height = 900)
    {
        view.reset();
        view = std::make_unique<DesktopCollectionView>(
            *m_model, shelf, [this](const Entry &entry) { opened.append(entry.key.path); }, *appearance, *defaults,
            QTimeZone(0));
        view->resize(width, height);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    QRect areaIn(const QWidget *widget) const { return QRect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size()); }

    // The list's rows have their places once laid out: each its own, where a row not
    // placed yet stands in the corner with the others.
    bool rowsArePlaced() const
    {
        QSet<std::pair<int, int>> places;
        for (const CollectionRow *row : rows())
            places.insert({row->x(), row->y()});
        return places.size() == rows().size();
    }

    // The page's colours are given as fractions: a drawn pixel is within a step of them.
    static bool sameColour(const QColor &drawn, const QColor &colour)
    {
        const QColor a = drawn.toRgb();
        const QColor b = colour.toRgb();
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
            && std::abs(a.blue() - b.blue()) <= 1;
    }

    static int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += sameColour(image.pixelColor(x, y), colour) ? 1 : 0;
        }
        return count;
    }

    QStringList listedPaths() const
    {
        QStringList paths;
        if (!view->list())
            return paths;
        for (QWidget *item : view->list()->items()) {
            if (auto *row = qobject_cast<CollectionRow *>(item))
                paths.append(row->entry().key.path);
        }
        return paths;
    }

    // The rows of the list shown now (the replaced ones are deleted once the event loop returns).
    QList<CollectionRow *> rows() const
    {
        QList<CollectionRow *> found;
        if (view->list()) {
            for (QWidget *item : view->list()->items()) {
                if (auto *row = qobject_cast<CollectionRow *>(item))
                    found.append(row);
            }
        }
        return found;
    }

    QList<CollectionChip> shownChips() const
    {
        QList<CollectionChip> chips;
        for (auto *button : view->chipRow()->findChildren<CollectionChipButton *>())
            chips.append(button->chip());
        return chips;
    }

    QStringList menuTexts(const Entry &entry)
    {
        std::unique_ptr<QMenu> menu(view->actions(entry, nullptr));
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            texts.append(action->text());
            if (action->menu()) {
                for (QAction *inner : action->menu()->actions())
                    texts.append(u"  "_s + inner->text());
            }
        }
        return texts;
    }

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<DesktopCollectionView> view;
    QStringList opened;
};

TEST_F(CollectionViewTest, GathersTheLanguagesKeysInStoredOrderSkippingMissingRows)
{
    writeState(state());
    start();
    makeView(Shelf::recent);
    const QStringList recent {partTwo, modeltest::firstLight, sameA, partTen, chapter, undated};
    EXPECT_EQ(pathsOf(view->entries()), recent);
    EXPECT_EQ(listedPaths(), recent);

    makeView(Shelf::saved);
    EXPECT_EQ(pathsOf(view->entries()), (QStringList {sameB, undated, partTwo, partTen}));

    // Chinese shows its own keys; the chapter read in Chinese shows under both.
    m_model->setLanguage(Language::zh);
    EXPECT_EQ(pathsOf(view->entries()), QStringList {modeltest::firstLight});
    makeView(Shelf::recent);
    EXPECT_EQ(pathsOf(view->entries()), QStringList {chapter});
    EXPECT_EQ(listedPaths(), QStringList {chapter});
}

TEST_F(CollectionViewTest, ChipsCountTheCollectionWhateverTheQuery)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    const QList<CollectionChip> expected {{std::nullopt, u"All"_s, 4}, {Shelf::journal, u"Journal"_s, 2},
        {Shelf::papers, u"Papers"_s, 1}, {Shelf::blog, u"Blog"_s, 1}};
    EXPECT_EQ(view->chips(), expected);
    EXPECT_EQ(shownChips(), expected);

    view->setQuery(u"sea"_s);
    EXPECT_EQ(listedPaths(), QStringList {partTen});
    EXPECT_EQ(view->chips(), expected);
    EXPECT_EQ(shownChips(), expected);

    // Choosing a chip filters; the all chip returns.
    view->setQuery(QString());
    view->chipRow()->findChild<CollectionChipButton *>(u"collection-chip-journal"_s)->click();
    EXPECT_EQ(view->filter(), std::optional(Shelf::journal));
    EXPECT_EQ(listedPaths(), (QStringList {partTwo, partTen}));
    EXPECT_TRUE(view->chipRow()->findChild<CollectionChipButton *>(u"collection-chip-journal"_s)->selected());
    view->chipRow()->findChild<CollectionChipButton *>(u"collection-chip-all"_s)->click();
    EXPECT_EQ(view->filter(), std::nullopt);
    EXPECT_EQ(listedPaths().size(), 4);
}

TEST_F(CollectionViewTest, UnsavingTheLastEntryOfTheChosenShelfReturnsToAll)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    view->setFilter(Shelf::papers);
    EXPECT_EQ(listedPaths(), QStringList {undated});

    // Unsaving a journal entry keeps the papers filter.
    m_model->toggleSaved(entry(Language::en, partTen));
    EXPECT_EQ(view->filter(), std::optional(Shelf::papers));

    m_model->toggleSaved(entry(Language::en, undated));
    EXPECT_EQ(view->filter(), std::nullopt);
    EXPECT_EQ(listedPaths(), (QStringList {sameB, partTwo}));
    EXPECT_FALSE(view->chipRow()->findChild<CollectionChipButton *>(u"collection-chip-papers"_s));
}

TEST_F(CollectionViewTest, SortsByTitleAndDateAndUnknownStylesDrawAsAList)
{
    ReadingState saved = state();
    saved.saved = {key(Language::en, partTen), key(Language::en, sameB), key(Language::en, undated),
        key(Language::en, sameA), key(Language::en, partTwo)};
    writeState(saved);
    start();
    defaults->set(DesktopCollectionView::styleKey, u"mosaic"_s);
    makeView(Shelf::saved);
    EXPECT_EQ(view->style(), CollectionStyle::list);
    EXPECT_TRUE(view->displayMenu()->findChild<QAction *>(u"collection-style-list"_s)->isChecked());
    for (CollectionRow *row : rows())
        EXPECT_EQ(row->form(), CollectionRow::Form::row);

    view->displayMenu()->findChild<QAction *>(u"collection-sort-title"_s)->trigger();
    EXPECT_EQ(view->sort(), titleSort);
    EXPECT_EQ(listedPaths(), (QStringList {partTwo, partTen, sameB, sameA, undated}));

    view->displayMenu()->findChild<QAction *>(u"collection-sort-date"_s)->trigger();
    EXPECT_EQ(listedPaths(), (QStringList {partTen, sameB, sameA, partTwo, undated}));

    view->setSort(u"popularity"_s);
    EXPECT_EQ(listedPaths(), (QStringList {partTen, sameB, undated, sameA, partTwo}));
    EXPECT_TRUE(view->displayMenu()->findChild<QAction *>(u"collection-sort-recent"_s)->isChecked());
}

TEST_F(CollectionViewTest, TheStyleIsKeptInUserDefaultsForBothPages)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    view->displayMenu()->findChild<QAction *>(u"collection-style-compact"_s)->trigger();
    EXPECT_EQ(defaults->value(DesktopCollectionView::styleKey).toString(), u"compact"_s);
    ASSERT_FALSE(rows().isEmpty());
    for (CollectionRow *row : rows()) {
        EXPECT_EQ(row->form(), CollectionRow::Form::compactRow);
        EXPECT_FALSE(row->showsSummary());
        EXPECT_EQ(row->titlePixelSize(), 16);
    }
    makeView(Shelf::recent);
    EXPECT_EQ(view->style(), CollectionStyle::compact);

    view->setStyle(CollectionStyle::cards);
    for (CollectionRow *row : rows()) {
        EXPECT_EQ(row->form(), CollectionRow::Form::card);
        EXPECT_FALSE(row->hasDivider());
        EXPECT_EQ(row->titlePixelSize(), 20);
    }
    // The filter, query and sort start fresh with each page.
    view->setSort(titleSort);
    view->setQuery(u"part"_s);
    makeView(Shelf::recent);
    EXPECT_EQ(view->sort(), recentSort);
    EXPECT_TRUE(view->query().isEmpty());
    EXPECT_EQ(view->filter(), std::nullopt);
}

TEST_F(CollectionViewTest, TheContinueCardNamesTheNewestRecentEntryWithItsProgress)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    EXPECT_EQ(view->continueCard(), nullptr);

    makeView(Shelf::recent);
    ASSERT_NE(view->continueCard(), nullptr);
    EXPECT_EQ(view->continueCard()->entry().key.path, partTwo);
    EXPECT_EQ(view->continueCard()->progressLine(), u"42%  ·  method"_s);
    EXPECT_DOUBLE_EQ(view->continueCard()->barFraction(), 0.429);

    // Whatever the sort, the most recently opened entry.
    view->setSort(titleSort);
    ASSERT_NE(view->continueCard(), nullptr);
    EXPECT_EQ(view->continueCard()->entry().key.path, partTwo);

    view->setQuery(u"a"_s);
    EXPECT_EQ(view->continueCard(), nullptr);
    view->setQuery(QString());
    ASSERT_NE(view->continueCard(), nullptr);
    view->setFilter(Shelf::blog);
    EXPECT_EQ(view->continueCard(), nullptr);
    view->setFilter(std::nullopt);

    view->continueCard()->click();
    EXPECT_TRUE(opened.isEmpty()); // after the press is handled
    waitUntil([this] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList {partTwo});

    // An entry without progress starts at 0.
    m_model->removeRecent(entry(Language::en, partTwo));
    ASSERT_NE(view->continueCard(), nullptr);
    EXPECT_EQ(view->continueCard()->entry().key.path, modeltest::firstLight);
    EXPECT_EQ(view->continueCard()->progressLine(), u"0%  ·  Method"_s);
    EXPECT_EQ(view->continueCard()->barFraction(), 0);
}

TEST_F(CollectionViewTest, RecentEntriesAreGroupedByTheDayOfTheirVisit)
{
    writeState(state());
    start();
    makeView(Shelf::recent);
    EXPECT_EQ(view->dateHeaders(), (QStringList {u"Sep 20, 2026"_s, u"Sep 19, 2026"_s, u"Earlier"_s}));
    const Entry first = entry(Language::en, partTwo);
    const Entry second = entry(Language::en, modeltest::firstLight);
    EXPECT_EQ(view->dateGroup(second), u"Sep 20, 2026"_s);
    EXPECT_EQ(view->firstInDateGroup(second).value_or(Entry()).key, first.key);
    EXPECT_EQ(view->firstInDateGroup(first).value_or(Entry()).key, first.key);
    EXPECT_EQ(view->dateGroup(entry(Language::en, undated)), u"Earlier"_s);
    // Headers stand before the first entry of each group.
    const QList<QWidget *> items = view->list()->items();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[0]->objectName(), u"collection-date-header"_s);
    EXPECT_EQ(items[4]->objectName(), u"collection-date-header"_s);
    EXPECT_EQ(items[7]->objectName(), u"collection-date-header"_s);

    for (const CollectionStyle style : {CollectionStyle::compact, CollectionStyle::cards}) {
        view->setStyle(style);
        EXPECT_EQ(view->dateHeaders().size(), 3) << raw(style).toStdString();
    }
    view->setStyle(CollectionStyle::grid);
    EXPECT_TRUE(view->dateHeaders().isEmpty());
    view->setStyle(CollectionStyle::list);
    view->setSort(titleSort);
    EXPECT_TRUE(view->dateHeaders().isEmpty());
    view->setSort(dateSort);
    EXPECT_TRUE(view->dateHeaders().isEmpty());

    // In Chinese, the chapter's group is formatted for zh-CN.
    view->setSort(recentSort);
    m_model->setLanguage(Language::zh);
    EXPECT_EQ(view->dateHeaders(), QStringList {u"2026年9月19日"_s});

    // The saved page never shows headers.
    m_model->setLanguage(Language::en);
    makeView(Shelf::saved);
    EXPECT_TRUE(view->dateHeaders().isEmpty());
}

TEST_F(CollectionViewTest, TheGridHasThreeColumnsAtFullWidth)
{
    ReadingState many = state();
    many.saved.prepend(key(Language::en, sameA));
    many.saved.prepend(key(Language::en, modeltest::firstLight));
    writeState(many);
    start();
    defaults->set(DesktopCollectionView::styleKey, u"grid"_s);
    makeView(Shelf::saved, 1300, 900);
    ASSERT_TRUE(view->list());
    const int fullWidth = DesktopCollectionView::maximumBlockWidth - 2 * DesktopCollectionView::blockPadding;
    waitUntil([&] { return view->list()->width() == fullWidth && rowsArePlaced(); });
    EXPECT_EQ(
        view->list()->width(), DesktopCollectionView::maximumBlockWidth - 2 * DesktopCollectionView::blockPadding);
    QSet<int> columns;
    QSet<int> rowsTops;
    for (CollectionRow *card : rows()) {
        columns.insert(card->x());
        rowsTops.insert(card->y());
        EXPECT_GE(card->width(), 260);
        EXPECT_EQ(card->form(), CollectionRow::Form::card);
    }
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(columns.size(), 3);
    EXPECT_EQ(rowsTops.size(), 2);

    view->resize(700, 900);
    waitUntil([&] { return view->list()->width() < fullWidth && rowsArePlaced(); });
    columns.clear();
    for (CollectionRow *card : rows())
        columns.insert(card->x());
    EXPECT_EQ(columns.size(), 2);
}

TEST_F(CollectionViewTest, MenusDifferPerPage)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    const Entry savedEntry = entry(Language::en, partTen);
    const QStringList savedMenu {u"Remove from Saved"_s, u"Share"_s, u"  Copy link"_s, u"  Send by e-mail"_s};
    EXPECT_EQ(menuTexts(savedEntry), savedMenu);

    makeView(Shelf::recent);
    EXPECT_EQ(menuTexts(savedEntry), savedMenu + QStringList {u"Remove from recent"_s});
    const Entry notSaved = entry(Language::en, modeltest::firstLight);
    EXPECT_EQ(menuTexts(notSaved).value(0), u"Save"_s);

    // Saving, sharing and removing reach the model and the desktop.
    std::unique_ptr<QMenu> menu(view->actions(notSaved, nullptr));
    menu->findChild<QAction *>(u"collection-action-save"_s)->trigger();
    EXPECT_TRUE(m_model->preferences().saved.contains(notSaved.key));
    QMenu *share = menu->findChild<QAction *>(u"collection-action-share"_s)->menu();
    share->actions().value(1)->trigger();
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_TRUE(m_opener->opened[0].text().startsWith(u"mailto:"_s));
    menu->findChild<QAction *>(u"collection-action-remove-recent"_s)->trigger();
    EXPECT_FALSE(listedPaths().contains(notSaved.key.path));

    m_model->setLanguage(Language::zh);
    EXPECT_EQ(menuTexts(entry(Language::zh, modeltest::firstLight)),
        (QStringList {u"取消收藏"_s, u"分享"_s, u"  复制链接"_s, u"  通过邮件发送"_s, u"移除记录"_s}));
}

TEST_F(CollectionViewTest, RowsOpenTheirEntryAfterThePress)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    CollectionRow *row
        = view->list()->findChild<CollectionRow *>(u"collection-entry-"_s + key(Language::en, sameB).id());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kicker(), u"Blog"_s); // no category: the shelf's name
    EXPECT_TRUE(row->showsSummary());
    row->click();
    waitUntil([this] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList {sameB});
}

TEST_F(CollectionViewTest, EmptyCollectionsAndQueriesWithoutMatchesSayWhich)
{
    writeState(englishState());
    start();
    makeView(Shelf::saved);
    EXPECT_EQ(view->list(), nullptr);
    ASSERT_TRUE(view->emptyView());
    EXPECT_EQ(view->emptyView()->findChild<QLabel *>(u"collection-empty-title"_s)->text(), u"No items"_s);
    EXPECT_GE(view->emptyView()->height(), 220);

    m_model->toggleSaved(entry(Language::en, partTwo));
    ASSERT_TRUE(view->list());
    view->searchField()->setText(u"nothing like this"_s);
    ASSERT_TRUE(view->emptyView());
    EXPECT_EQ(view->emptyTitle(), u"No matches"_s);
    EXPECT_EQ(view->emptyView()->findChild<QLabel *>(u"collection-empty-title"_s)->text(), u"No matches"_s);
}

TEST_F(CollectionViewTest, HeadersNameThePage)
{
    writeState(state());
    start();
    makeView(Shelf::saved);
    EXPECT_EQ(view->kicker()->text(), u"K.M. / SAVED"_s);
    EXPECT_EQ(view->title()->text(), u"Saved"_s);
    EXPECT_EQ(view->tagline()->text(), u"Keep what is worth returning to."_s);
    EXPECT_EQ(view->searchField()->placeholderText(), u"Search"_s);
    EXPECT_EQ(view->displayButton()->objectName(), u"desktop-collection-display"_s);
    EXPECT_EQ(view->displayButton()->accessibleName(), u"Display and sort"_s);
    EXPECT_EQ(view->accent(), CollectionText::accent(Shelf::saved, ColorScheme::light));
    makeView(Shelf::recent);
    EXPECT_EQ(view->kicker()->text(), u"K.M. / RECENT"_s);
    EXPECT_EQ(view->title()->text(), u"Recent"_s);
    appearance->setSetting(AppearanceSetting::dark);
    EXPECT_EQ(view->accent(), CollectionText::accent(Shelf::recent, ColorScheme::dark));
    m_model->setLanguage(Language::th);
    EXPECT_EQ(view->tagline()->text(), u"อ่านต่อจากที่ค้างไว้"_s);
}

TEST_F(CollectionViewTest, Screenshots)
{
    writeState(state());
    start();
    struct Shot
    {
        Shelf shelf;
        CollectionStyle style;
        Language language;
        AppearanceSetting setting;
        const char *name;
    };
    const QList<Shot> shots {
        {Shelf::recent, CollectionStyle::list, Language::en, AppearanceSetting::light, "collection-recent-list-light"},
        {Shelf::recent, CollectionStyle::list, Language::en, AppearanceSetting::dark, "collection-recent-list-dark"},
        {Shelf::saved, CollectionStyle::grid, Language::en, AppearanceSetting::light, "collection-saved-grid-light"},
        {Shelf::saved, CollectionStyle::grid, Language::en, AppearanceSetting::dark, "collection-saved-grid-dark"},
        {Shelf::recent, CollectionStyle::list, Language::th, AppearanceSetting::light, "collection-recent-list-th"},
        {Shelf::saved, CollectionStyle::list, Language::zh, AppearanceSetting::dark, "collection-saved-list-zh"},
    };
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name);
        m_model->setLanguage(shot.language);
        appearance->setSetting(shot.setting);
        defaults->set(DesktopCollectionView::styleKey, raw(shot.style));
        makeView(shot.shelf, 1100, 1100);
        waitUntil([this] { return view->chipRow()->width() > 0 && view->title()->width() > 0 && rowsArePlaced(); });
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, QString::fromLatin1(shot.name));

        const ColorScheme scheme = shot.setting == AppearanceSetting::dark ? ColorScheme::dark : ColorScheme::light;
        const QColor paper = ReadingColors::paper(scheme);
        const QColor accent = CollectionText::accent(shot.shelf, scheme);
        EXPECT_TRUE(sameColour(image.pixelColor(2, 2), paper)) << image.pixelColor(2, 2).name().toStdString();
        EXPECT_GE(testing::highestContrast(image, areaIn(view->title()), paper), 4.5);
        // The chosen chip is underlined in the page's accent, the others not.
        const QList<CollectionChipButton *> chips = view->chipRow()->findChildren<CollectionChipButton *>();
        ASSERT_FALSE(chips.isEmpty());
        for (const CollectionChipButton *chip : chips) {
            const QRect area = areaIn(chip);
            EXPECT_EQ(sameColour(image.pixelColor(area.center().x(), area.bottom()), accent), chip->selected())
                << chip->chip().label.toStdString();
            EXPECT_GE(testing::highestContrast(image, area.adjusted(0, 0, 0, -4), paper), 4.5);
        }
        // The header's symbol is drawn in the accent.
        const QList<QLabel *> labels = view->findChild<QWidget *>(u"collection-header"_s)->findChildren<QLabel *>();
        const auto symbol
            = std::find_if(labels.begin(), labels.end(), [](const QLabel *label) { return !label->pixmap().isNull(); });
        ASSERT_NE(symbol, labels.end());
        EXPECT_GT(pixelsOf(image, areaIn(*symbol), accent), 20);
        for (const CollectionRow *row : rows()) {
            if (image.rect().contains(areaIn(row))) {
                EXPECT_GE(testing::highestContrast(image, areaIn(row), paper), 4.5) << row->entry().title.toStdString();
            }
        }
    }
}

} // namespace
} // namespace nvl
