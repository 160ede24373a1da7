/*
 * Checks the discover page from its parts up to the whole: first the plain functions that order
 * latest entries, pick a book's cover and decide when two columns fit, then the page inside a real
 * landing view. The fixture starts a model and builds the view on it, with callbacks that write
 * each requested entry, shelf or feature into lists the tests compare. Layout and library changes
 * arrive through the event loop, so tests wait for a condition before they measure. The last tests
 * install a changed library under an open page and measure colours in screenshots.
 */
#include "audio/AudioFixture.h"
#include "home/discover/DiscoverBookCard.h"
#include "home/discover/DiscoverLatest.h"
#include "home/discover/DiscoverProfileCard.h"
#include "home/discover/DiscoverSplit.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingFeatureLink.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ReduceMotion.h"
#include "support/FixturePackage.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Below the footer the landing column keeps this much room.
constexpr int bottomPadding = 40;

// The path doubles as key and title, and must begin with a slash because it is appended to the
// address as it is: "/j/3/" gives an address ending in "/en/j/3/".
Entry entryOn(Shelf shelf, const QString &path, const QString &date)
{
    Entry entry;
    entry.key = {Language::en, path};
    entry.shelf = shelf;
    entry.title = path;
    entry.date = date;
    entry.url = Url(u"https://example.org/en"_s + path);
    return entry;
}

// Keeps the order and any duplicates, so comparing the result checks sequence and count together,
// and a failure prints readable paths instead of whole entries.
QStringList entryPaths(const QList<Entry> &entries)
{
    QStringList paths;
    for (const Entry &entry : entries)
        paths.append(entry.key.path);
    return paths;
}

// One row of the table below. The fields are filled by position, so their order here must match
// the braces of each case.
struct LatestCase
{
    const char *name;
    QList<Entry> journal;
    QList<Entry> blog;
    QStringList expected;
};

TEST(DiscoverLatest, OrdersNewestFirstKeepingJournalBeforeBlogAndEmptyDatesLast)
{
    // The first case is shuffled on purpose and loses only "/j/1/", the oldest of six. In the
    // third, both undated entries follow the one from 2020, and between themselves the journal one
    // still precedes the blog one.
    const QList<LatestCase> cases {
        {"six journal entries keep the newest five",
            {entryOn(Shelf::journal, u"/j/3/"_s, u"2026-03-01"_s), entryOn(Shelf::journal, u"/j/6/"_s, u"2026-06-01"_s),
                entryOn(Shelf::journal, u"/j/1/"_s, u"2026-01-01"_s),
                entryOn(Shelf::journal, u"/j/5/"_s, u"2026-05-01"_s),
                entryOn(Shelf::journal, u"/j/2/"_s, u"2026-02-01"_s),
                entryOn(Shelf::journal, u"/j/4/"_s, u"2026-04-01"_s)},
            {}, {u"/j/6/"_s, u"/j/5/"_s, u"/j/4/"_s, u"/j/3/"_s, u"/j/2/"_s}},
        {"a journal entry stays before a blog entry of the same date",
            {entryOn(Shelf::journal, u"/j/a/"_s, u"2026-05-01"_s)},
            {entryOn(Shelf::blog, u"/b/a/"_s, u"2026-05-01"_s), entryOn(Shelf::blog, u"/b/new/"_s, u"2026-07-01"_s)},
            {u"/b/new/"_s, u"/j/a/"_s, u"/b/a/"_s}},
        {"empty dates sort last",
            {entryOn(Shelf::journal, u"/j/none/"_s, QString()), entryOn(Shelf::journal, u"/j/old/"_s, u"2020-01-01"_s)},
            {entryOn(Shelf::blog, u"/b/none/"_s, QString()), entryOn(Shelf::blog, u"/b/new/"_s, u"2026-01-01"_s)},
            {u"/b/new/"_s, u"/j/old/"_s, u"/j/none/"_s, u"/b/none/"_s}},
        {"one entry", {entryOn(Shelf::journal, u"/j/only/"_s, u"2026-01-01"_s)}, {}, {u"/j/only/"_s}},
        {"nothing", {}, {}, {}},
    };
    for (const LatestCase &test : cases) {
        // Names the case in a failure, as the expectation is the same line for each row.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(entryPaths(latestEntries(test.journal, test.blog)), test.expected);
    }
}

TEST(DiscoverLatest, NoLibraryGivesNoEntries)
{
    EXPECT_TRUE(shelfEntries(nullptr, Language::en, Shelf::journal).isEmpty());
}

TEST(DiscoverBookCover, TakesTheCataloguePictureOnlyForAMatchingItemWithACoverThatLoads)
{
    // The match is made on the address, so the entry's URL is copied into the matching item below
    // rather than typed again.
    const Entry book = entryOn(Shelf::books, u"/books/slow/"_s, u"2026-01-01"_s);
    MobileCatalogueItem matching;
    matching.id = u"book"_s;
    matching.category = u"Book"_s;
    matching.url = book.url.text();
    // This picture has to load from where the tests run, otherwise the one positive expectation
    // fails.
    matching.cover = u"covers/notes-on-method.png"_s;
    // Each variant copies the matching item and changes a single field, so a failure points at one
    // condition: a different address, no cover at all, or a cover naming a picture that can't be
    // loaded.
    MobileCatalogueItem other = matching;
    other.url = u"https://example.org/en/books/other/"_s;
    MobileCatalogueItem noCover = matching;
    noCover.cover.reset();
    MobileCatalogueItem missing = matching;
    missing.cover = u"covers/no-such-cover.png"_s;

    // The match stands second here, so the search has to go past an item with another address.
    EXPECT_TRUE(DiscoverBookCard::catalogueCover({other, matching}, book).has_value());
    EXPECT_FALSE(DiscoverBookCard::catalogueCover({other}, book).has_value());
    EXPECT_FALSE(DiscoverBookCard::catalogueCover({}, book).has_value());
    // The first item with the address decides, even when a later one has a picture.
    EXPECT_FALSE(DiscoverBookCard::catalogueCover({noCover, matching}, book).has_value());
    EXPECT_FALSE(DiscoverBookCard::catalogueCover({missing}, book).has_value());
}

// Pins both sides of the threshold: one pixel decides between stacked and side by side. The narrow
// window tests use 560, which lies below it.
TEST(DiscoverSplit, StandsSideBySideOnlyWhenBothLeastWidthsFit)
{
    EXPECT_FALSE(DiscoverSplit::fitsSideBySide(576));
    EXPECT_TRUE(DiscoverSplit::fitsSideBySide(577));
}

// Adds a landing view, its appearance settings and its audio to the model fixture. Tests call
// makeView themselves, after any change of language or scheme they need.
class DiscoverPageTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(true);
        // Must run before makeView, which dereferences narration.audio.
        narration.start();
        writeState(englishState());
        start();
        // Settings go to a file in the test's own directory, so a scheme set by one test doesn't
        // come from or reach the user's real settings.
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        appearance->setSetting(AppearanceSetting::light);
    }
    void TearDown() override
    {
        // The view goes first because it was built on the model and clock of the base fixture,
        // which is torn down last.
        view.reset();
        // The override is static and would otherwise carry over into later tests in the same
        // process.
        ReduceMotion::setOverride(std::nullopt);
        modeltest::ReaderModelTest::TearDown();
    }

    // Replaces any earlier view, so pointers to the old view or its children are invalid after a
    // second call. The new view is constructed before the old one is destroyed. The failure check
    // is an EXPECT because ASSERT macros can't be used in a function that returns a value.
    DesktopLandingView &makeView(int width = 1000)
    {
        view = std::make_unique<DesktopLandingView>(
            *m_model, u"discover"_s, [this](const Entry &entry) { opened.append(entry.key.path); },
            [this](Shelf shelf) { shelves.append(shelf); }, [this](const QString &f) { features.append(f); },
            *appearance, *narration.audio, m_clock);
        view->resize(width, 900);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Makes the view as tall as its page, for a screenshot of all of it, and waits until
    // the footer ends it.
    void fitHeight()
    {
        QWidget *column = view->column();
        // Resizing is part of the condition, so each poll corrects the height again if the layout
        // has changed what the column needs. Matching the height alone isn't enough, as the footer
        // may not have moved yet: with a height of 1900 its bottom edge must lie at 1860.
        const auto fits = [&] {
            const int height = column->heightForWidth(column->width());
            if (view->height() != height)
                view->resize(view->width(), height);
            const int footerBottom = view->footer()->mapTo(view.get(), QPoint(0, view->footer()->height())).y();
            return view->height() == height && footerBottom + bottomPadding == height;
        };
        waitUntil(fits);
        // Evaluated once more after the wait, so that running out of time fails the test here and
        // not as a puzzling screenshot.
        EXPECT_TRUE(fits()) << "the view never came to fit its page";
    }

    // Searches only the section page, so a widget of the same name elsewhere in the view isn't
    // found. A missing child records a failure and gives null.
    template<typename T> T *child(const QString &name) const
    {
        T *found = view->sectionPage()->findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    // Appearance is built on defaults and the view on appearance. Members are destroyed in reverse
    // order, so this order must stay.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    // The audio service the view narrates through; it outlives the view.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<DesktopLandingView> view;
    // Filled by the callbacks passed in makeView, in the order of the clicks, and kept when the
    // view is replaced.
    QStringList opened;
    QList<Shelf> shelves;
    QStringList features;
};

TEST_F(DiscoverPageTest, ShowsTheDiscoverPageInPlaceOfThePendingPanel)
{
    makeView();
    // An ASSERT, since the next line dereferences the page.
    ASSERT_TRUE(view->sectionPage());
    EXPECT_EQ(view->sectionPage()->objectName(), u"discover-page"_s);
    EXPECT_FALSE(view->findChild<QWidget *>(u"pending-discover"_s));
    EXPECT_TRUE(child<QAbstractButton>(u"desktop-discover-about"_s));
    EXPECT_TRUE(child<QAbstractButton>(u"desktop-discover-ai"_s));
}

TEST_F(DiscoverPageTest, FeaturesTheNewestLatestEntryAndListsTheRest)
{
    makeView();
    const QList<LandingFeatureCard *> featured = view->sectionPage()->findChildren<LandingFeatureCard *>();
    ASSERT_EQ(featured.size(), 1);
    // Computed from the model's own library, so the test follows the fixture's content. The check
    // against firstLight below keeps it from passing merely because both sides changed alike.
    const QList<Entry> expected = latestEntries(shelfEntries(m_model->database().get(), Language::en, Shelf::journal),
        shelfEntries(m_model->database().get(), Language::en, Shelf::blog));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(featured[0]->entry().key, expected[0].key);
    EXPECT_EQ(featured[0]->entry().key.path, modeltest::firstLight);
    QStringList rows;
    for (const LandingArticleRow *row : view->sectionPage()->findChildren<LandingArticleRow *>())
        rows.append(row->entry().key.path);
    // The featured entry is left out with mid(1): the rows must hold the rest in the same order,
    // without repeating it.
    EXPECT_EQ(rows, entryPaths(expected.mid(1)));
}

TEST_F(DiscoverPageTest, ActionsReachTheirDestinations)
{
    makeView();
    child<QAbstractButton>(u"offline"_s)->click();
    EXPECT_TRUE(m_model->showSettings());
    // Closed again so that the second button has to open the settings by itself.
    m_model->setShowSettings(false);
    child<QAbstractButton>(u"discover-settings"_s)->click();
    EXPECT_TRUE(m_model->showSettings());

    child<QAbstractButton>(u"services"_s)->click();
    child<QAbstractButton>(u"solutions"_s)->click();
    child<QAbstractButton>(u"desktop-discover-about"_s)->click();
    // The author's card reports a feature, while the AI card below asks for the tools shelf.
    EXPECT_EQ(features, (QStringList {u"services"_s, u"solutions"_s, u"about"_s}));

    child<QAbstractButton>(u"journal"_s)->click();
    child<QAbstractButton>(u"papers"_s)->click();
    child<QAbstractButton>(u"desktop-discover-ai"_s)->click();
    EXPECT_EQ(shelves, (QList<Shelf> {Shelf::journal, Shelf::papers, Shelf::tools}));

    child<QAbstractButton>(u"desktop-book-"_s + modeltest::slowCraft)->click();
    EXPECT_EQ(opened, QStringList {modeltest::slowCraft});
    view->sectionPage()->findChildren<LandingFeatureCard *>().value(0)->click();
    // The book card's path is already at index 0, so this click adds the second. value(1) gives an
    // empty string if nothing was added, which fails the comparison without reading out of range.
    EXPECT_EQ(opened.value(1), modeltest::firstLight);
}

TEST_F(DiscoverPageTest, StacksResearchAndBooksInANarrowWindow)
{
    makeView(1000);
    auto *split = view->sectionPage()->findChild<DiscoverSplit *>();
    ASSERT_TRUE(split);
    // The split has its real width only after layout has run, and the geometry checks below depend
    // on it.
    waitUntil([split] { return split->width() > DiscoverSplit::leadingMinimum; });
    EXPECT_TRUE(split->isSideBySide());
    QWidget *research = child<QWidget>(u"discover-research"_s);
    QWidget *books = child<QWidget>(u"discover-books"_s);
    // Positions are relative to the parent widget, so these comparisons hold as long as both
    // columns share one.
    EXPECT_EQ(research->y(), books->y());
    EXPECT_LT(research->x(), books->x());

    view->resize(560, 900);
    waitUntil([split] { return split->width() < 560; });
    EXPECT_FALSE(split->isSideBySide());
    EXPECT_EQ(research->x(), books->x());
    EXPECT_GE(books->y(), research->y() + research->height() + DiscoverSplit::spacing);
}

// The page reads the library as it is built: a new library shows at once, without a
// visit to another section.
TEST_F(DiscoverPageTest, ShowsTheTitlesOfANewlyInstalledLibrary)
{
    makeView();
    // Looks the cards up on each call and keeps no pointers, as a new library may replace the
    // widgets.
    const auto shownTitles = [this] {
        QStringList titles;
        for (const LandingFeatureCard *card : view->findChildren<LandingFeatureCard *>())
            titles.append(card->entry().title);
        for (const DiscoverBookCard *card : view->findChildren<DiscoverBookCard *>())
            titles.append(card->entry().title);
        return titles;
    };
    ASSERT_TRUE(shownTitles().contains(u"First light"_s));

    package::PackageContent content = modeltest::modelPackageContent();
    // Only the English titles change, and everything else stays as in the library already open.
    // The edits must come before the package is written.
    for (package::PackageEntry &entry : content.entries) {
        if (entry.locale == u"en"_s && (entry.id == modeltest::firstLight || entry.id == modeltest::slowCraft))
            entry.title += u" (revised)"_s;
    }
    testing::updateCounts(content);
    // A later build than the open one, which the model takes in its place.
    content.setMeta(u"releaseId"_s, u"2026.09.27-1"_s);
    content.setMeta(u"builtAt"_s, u"2026-09-27T08:15:30Z"_s);
    const QUrl package = testing::writeFixturePackage(m_dir, content, u"Revised.sqlite"_s);
    m_model->chooseLibrary();
    ASSERT_TRUE(m_panels->isOpen()) << "no import panel";
    ASSERT_TRUE(m_panels->answer(package));
    // Failure ends the wait too, so a rejected package shows at once in the next assertion instead
    // of as a timeout.
    waitUntil([this] { return m_model->status() == "libraryDone"_copy || m_model->status() == "libraryFailed"_copy; });
    ASSERT_EQ(m_model->status(), "libraryDone"_copy);

    // The import being done doesn't mean the page has been rebuilt, so the title itself is awaited
    // before the list is taken.
    waitUntil([&] { return shownTitles().contains(u"First light (revised)"_s); });
    const QStringList titles = shownTitles();
    EXPECT_EQ(view->section(), u"discover"_s);
    EXPECT_TRUE(titles.contains(u"First light (revised)"_s)) << titles.join(u", "_s).toStdString();
    // contains compares whole strings, so the revised title doesn't count as the old one.
    EXPECT_FALSE(titles.contains(u"First light"_s));
    EXPECT_TRUE(titles.contains(u"Slow craft (revised)"_s)) << "the book cards follow too";
}

// The whole page in each scheme: the page ground behind it, the title and the latest
// writing legible on it, and the author's card dark in both.
TEST_F(DiscoverPageTest, ScreenshotsInEnglishThaiAndChineseLightAndDark)
{
    // Maps a widget into the view's coordinates. They are used directly as pixel positions in the
    // shot, which agrees at a device pixel ratio of 1.
    const auto areaIn
        = [this](const QWidget *widget) { return QRect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size()); };
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        m_model->setLanguage(language);
        for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
            SCOPED_TRACE(raw(language).toStdString() + " " + raw(setting).toStdString());
            appearance->setSetting(setting);
            // Built anew for each combination, after language and scheme are set, so no shot shows
            // leftovers of the previous one.
            makeView(1000);
            fitHeight();
            const QString name
                = u"discover-"_s + raw(language) + (setting == AppearanceSetting::dark ? u"-dark"_s : u"-light"_s);
            const QImage shot = view->grab().toImage();
            testing::saveScreenshot(shot, name);

            const QColor ground = setting == AppearanceSetting::dark ? QColor::fromRgb(0x1F2022) : QColor(Qt::white);
            EXPECT_EQ(shot.pixelColor(2, 2), ground);
            // Near the bottom as well as the top: a ground that ended early would show only here.
            EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), ground);
            EXPECT_GE(testing::highestContrast(shot, areaIn(child<QWidget>(u"discover-title"_s)), ground), 4.5);
            const QList<LandingFeatureCard *> featured = view->sectionPage()->findChildren<LandingFeatureCard *>();
            ASSERT_EQ(featured.size(), 1);
            EXPECT_GE(testing::highestContrast(shot, areaIn(featured[0]), ground), 4.5);
            const QRect card = areaIn(child<QWidget>(u"desktop-discover-about"_s));
            // Sampled 8 pixels in from the card's lower left corner, to get its ground and not its
            // edge. The contrast below is measured against this sample.
            const QColor cardGround = shot.pixelColor(card.left() + 8, card.bottom() - 8);
            EXPECT_LT(testing::relativeLuminance(cardGround), 0.02) << "the author's card is dark in both schemes";
            // Only the left half is measured: for a card 900 wide, the right edge moves in by 450.
            EXPECT_GE(testing::highestContrast(shot, card.adjusted(0, 0, -card.width() / 2, 0), cardGround), 7)
                << "its white texts stand out";
        }
    }
    // The loops end in Chinese and dark, so both are set back before the narrow shot.
    m_model->setLanguage(Language::en);
    appearance->setSetting(AppearanceSetting::light);
    makeView(560);
    fitHeight();
    const QImage narrow = view->grab().toImage();
    testing::saveScreenshot(narrow, u"discover-en-narrow"_s);
    const QRect research = child<QWidget>(u"discover-research"_s)->geometry();
    const QRect books = child<QWidget>(u"discover-books"_s)->geometry();
    EXPECT_GT(books.top(), research.bottom()) << "stacked in a narrow window";
}

} // namespace
} // namespace nvl
