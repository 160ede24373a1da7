/*
 * Checks the explore section of the landing view: the start view that stays for a blank query, the
 * list of hits that replaces it, the count over that list and the ways the keyboard reaches the
 * field. A test sets the hits in the shared fake sources, builds the view with makeView, enters a
 * query and calls finishSearch, which moves the test clock past the search delay and waits until
 * the searching flag falls. A query goes in as key events to the field or as a direct change of
 * the view state. The checks then read both the widgets and view->state(), so the two have to
 * agree.
 */
#include "LandingSearchFixture.h"
#include "home/catalogue/MobileCatalogue.h"
#include "home/catalogue/MobileCatalogueView.h"
#include "home/explore/ExplorePage.h"
#include "home/explore/ExploreReflectionsCard.h"
#include "home/explore/ExploreSearchField.h"
#include "home/explore/ExploreSkillRow.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingEmptyState.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingFeatureLink.h"
#include "home/landing/LandingSectionHeading.h"
#include "platform/NotificationHub.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using landingtest::skillHit;

// Adds lookups that walk the live widget tree on each call instead of keeping pointers, since a
// new search or language can replace the rows. They go through the fixture's view, so makeView has
// to run before any of them.
class ExplorePageTest : public landingtest::LandingSearchTest
{
protected:
    // Throws when the page is missing, so the test fails with that message instead of running on
    // with a null reference.
    ExplorePage &page() const
    {
        auto *page = view->findChild<ExplorePage *>();
        if (!page)
            throw std::runtime_error("no explore page");
        return *page;
    }
    QLineEdit &edit() const { return *page().searchField()->edit(); }

    // Types into the field as the reader does.
    void typeInField(const QString &text) { QTest::keyClicks(&edit(), text); }

    // Searches the hit list at any depth and returns an empty list while there is no hit list. It
    // does not filter by visibility, so hitsArePlaced checks that for itself. Ask again after
    // anything that can rebuild the rows rather than keep the pointers.
    template<typename T> QList<T *> shownHits() const
    {
        return page().hits() ? page().hits()->findChildren<T *>() : QList<T *>();
    }
    // Every hit row built, shown and in its own place: what a screenshot of the results needs.
    bool hitsArePlaced() const
    {
        // Rows that are not built yet would be absent from the lists below, and the answer would
        // come out true too early.
        if (page().pendingRows() > 0)
            return false;
        QList<QWidget *> hitRows;
        for (QWidget *row : shownHits<LandingArticleRow>())
            hitRows.append(row);
        for (QWidget *row : shownHits<ExploreSkillRow>())
            hitRows.append(row);
        for (QWidget *row : shownHits<MobileCatalogueView>())
            hitRows.append(row);
        // Rows the layout has not reached yet share one position. Three rows still at 0 give a set
        // of one against a list of three, so the answer is false; rows at 0, 80 and 160 give three
        // against three. With no rows at all the sizes are equal too, so a caller that needs hits
        // checks for them separately.
        QSet<int> tops;
        for (const QWidget *row : hitRows) {
            if (!row->isVisible())
                return false;
            tops.insert(row->y());
        }
        return tops.size() == hitRows.size();
    }
    QStringList headings() const
    {
        QStringList numbers;
        // Looks only below the start view, so headings elsewhere in the landing view stay out. An
        // item reads like "01 Continue reading".
        for (const auto *heading : page().startView()->findChildren<LandingSectionHeading *>())
            numbers.append(heading->number() + u' ' + heading->title());
        return numbers;
    }
};

TEST_F(ExplorePageTest, AWhiteSpaceQueryKeepsTheStartView)
{
    makeView(u"explore"_s);
    EXPECT_TRUE(page().startView()->isVisible());
    EXPECT_FALSE(page().resultsView()->isVisible());
    EXPECT_FALSE(page().searchField()->clearButton()->isVisible());

    typeInField(u"   "_s);
    // The state keeps the spaces as typed; the query counts as blank only when it is judged, which
    // is why the clear button shows while the start view stays.
    EXPECT_EQ(view->state().search, u"   "_s);
    EXPECT_TRUE(page().startView()->isVisible());
    EXPECT_FALSE(page().resultsView()->isVisible()) << "no results view and no count";
    EXPECT_TRUE(page().searchField()->clearButton()->isVisible()) << "the field is not empty";
    // Gives a search started by mistake the time to reach its sources before the call lists are
    // read.
    m_clock.advance(std::chrono::seconds(1));
    settleWorkers();
    EXPECT_TRUE(sources.offlineCalls.isEmpty());
    EXPECT_TRUE(sources.libraryCallsSoFar().isEmpty());
}

// One hit is counted in the singular where the language has one; the count follows the
// language it is shown in.
TEST_F(ExplorePageTest, CountsOneHitAsOneResult)
{
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);
    // The query matches no catalogue item, as checked below, so the count comes from the library
    // hit alone.
    typeInField(u"qqzx"_s);
    finishSearch();
    const struct
    {
        Language language;
        QString count;
    } cases[] {{Language::en, u"1 result"_s}, {Language::zh, u"1 条结果"_s}, {Language::th, u"1 ผลลัพธ์"_s},
        {Language::id, u"1 hasil"_s}};
    for (const auto &row : cases) {
        SCOPED_TRACE(raw(row.language).toStdString());
        // A change of language restarts the search, so each round has to finish one again before
        // it reads the rows. The fake library answers with the same entry whatever the language.
        m_model->setLanguage(row.language);
        finishSearch();
        ASSERT_EQ(shownHits<LandingArticleRow>().size(), 1);
        EXPECT_TRUE(shownHits<MobileCatalogueView>().isEmpty());
        EXPECT_EQ(page().countLabel()->text(), row.count);
    }
    // The added hit shows only once a new search asks the library; the switch back from the last
    // language of the table starts that search.
    sources.libraryHits.append(entry(Language::en, modeltest::fixtureBlog));
    m_model->setLanguage(Language::en);
    finishSearch();
    EXPECT_EQ(page().countLabel()->text(), u"2 results"_s);
}

TEST_F(ExplorePageTest, ShowsTheMergedResultsWithTheCatalogueMatchesAndTheirCount)
{
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    sources.offlineHits = {skillHit(u"https://norvale.example/en/skills/offline/"_s, u"Offline mechanism"_s)};
    sources.publishedHits = {skillHit(u"https://norvale.example/en/skills/published/"_s, u"Published mechanism"_s)};
    makeView(u"explore"_s);
    // The clock has not moved yet, so no source has been asked. What shows up to finishSearch
    // comes from the catalogue, which is matched without the wait.
    typeInField(u"mechanism"_s);
    EXPECT_FALSE(page().startView()->isVisible());
    EXPECT_TRUE(page().resultsView()->isVisible());
    EXPECT_TRUE(page().findChild<QProgressBar *>(u"explore-searching"_s)->isVisible());
    EXPECT_EQ(page().countLabel()->text(), u"2 results"_s) << "the catalogue matches alone while searching";
    EXPECT_EQ(shownHits<MobileCatalogueView>().size(), 2);
    EXPECT_TRUE(shownHits<LandingEmptyState>().isEmpty()) << "no empty state while searching";
    EXPECT_TRUE(page().findChild<QWidget *>(u"desktop-website-full-text"_s)->isVisible());

    finishSearch();
    EXPECT_FALSE(page().findChild<QProgressBar *>(u"explore-searching"_s)->isVisible());
    // One library hit, two skill hits and two catalogue matches make 1 + 2 + 2 = 5. The skill
    // pages have addresses of their own, so no row is merged away.
    EXPECT_EQ(page().countLabel()->text(), u"5 results"_s);
    ASSERT_EQ(shownHits<LandingArticleRow>().size(), 1);
    EXPECT_EQ(shownHits<LandingArticleRow>()[0]->entry().key.path, modeltest::firstLight);
    ASSERT_EQ(shownHits<ExploreSkillRow>().size(), 2);
    // Offline hits come before published ones.
    EXPECT_EQ(shownHits<ExploreSkillRow>()[0]->hit().title, u"Offline mechanism"_s);
    EXPECT_EQ(shownHits<ExploreSkillRow>()[1]->hit().title, u"Published mechanism"_s);
    // Library hits, then skill hits, then catalogue matches, top to bottom, once laid out.
    waitUntil([this] { return shownHits<MobileCatalogueView>()[0]->y() > 0; });
    const int libraryY = shownHits<LandingArticleRow>()[0]->y();
    const int skillY = shownHits<ExploreSkillRow>()[0]->y();
    const int catalogueY = shownHits<MobileCatalogueView>()[0]->y();
    EXPECT_LT(libraryY, skillY);
    EXPECT_LT(skillY, catalogueY);
    EXPECT_TRUE(shownHits<LandingEmptyState>().isEmpty());
}

TEST_F(ExplorePageTest, BuildsTheRowsOfAManyHitSearchAsTheReaderScrolls)
{
    // The same entry a hundred times is enough, as library hits are not merged: each one gets its
    // own row and counts in the total of 101.
    sources.libraryHits = QList<Entry>(100, entry(Language::en, modeltest::firstLight));
    sources.publishedHits = {skillHit(u"https://norvale.example/en/skills/published/"_s, u"Published"_s)};
    makeView(u"explore"_s, true, {900, 700});
    typeInField(u"light"_s);
    finishSearch();
    EXPECT_EQ(page().countLabel()->text(), u"101 results"_s);
    const qsizetype first = shownHits<LandingArticleRow>().size();
    EXPECT_GE(first, ExplorePage::rowBatch);
    EXPECT_LT(first, 100) << "not every row at once";
    // The one skill row comes after the library rows, and some of those are still unbuilt, so it
    // is pending as well. With 40 library rows built, 101 - 40 = 61 would be left.
    EXPECT_EQ(page().pendingRows(), 101 - first);

    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    // Each scroll to the end brings the next rows within reach.
    waitUntil([&] {
        // The maximum is read anew on each poll because the page grows as rows are built; a value
        // taken once would stop short of the new end.
        bar->setValue(bar->maximum());
        return page().pendingRows() == 0;
    });
    EXPECT_EQ(page().pendingRows(), 0);
    EXPECT_EQ(shownHits<LandingArticleRow>().size(), 100);
    ASSERT_EQ(shownHits<ExploreSkillRow>().size(), 1);
    waitUntil([this] { return shownHits<ExploreSkillRow>()[0]->y() > 0; });
    EXPECT_GT(shownHits<ExploreSkillRow>()[0]->y(), shownHits<LandingArticleRow>().back()->y());
}

TEST_F(ExplorePageTest, FiltersTheCatalogueByScopeAndAgainstSkillHits)
{
    // The matching is a static function of the items, query, scope and skill hits, so this test
    // needs no view and no search.
    const QList<MobileCatalogueItem> skills = DesktopLandingView::skills(Language::en);
    const auto count = [&skills](const QString &search, const QString &scope, const QList<SkillSearchHit> &hits = {}) {
        return ExplorePage::catalogueMatches(skills, search, scope, hits).size();
    };
    ASSERT_EQ(count(u"mechanism"_s, u"all"_s), 2);
    EXPECT_EQ(count(u"mechanism"_s, u"skill"_s), 2);
    EXPECT_EQ(count(u"MAPPING   mechanism"_s, u"all"_s), 2) << "any case, any order";
    // These scopes list no catalogue items at all, even for a query that matches two of them under
    // "all".
    for (const QString &scope : {u"journal"_s, u"papers"_s, u"books"_s, u"blog"_s, u"meditation"_s, u"other"_s})
        EXPECT_EQ(count(u"mechanism"_s, scope), 0) << scope.toStdString();

    // Taking the first item relies on the check above that there are two matches. The hit made
    // from it shares only the address and has another title, so it is the address that removes the
    // item: 2 - 1 = 1 remains.
    const MobileCatalogueItem first = ExplorePage::catalogueMatches(skills, u"mechanism"_s, u"all"_s, {}).first();
    const SkillSearchHit same = skillHit(first.url, u"The same skill"_s);
    const QList<MobileCatalogueItem> remaining
        = ExplorePage::catalogueMatches(skills, u"mechanism"_s, u"all"_s, {same});
    ASSERT_EQ(remaining.size(), 1) << "a catalogue skill the search returned is listed once, as the hit";
    EXPECT_NE(remaining[0].url, first.url);
}

TEST_F(ExplorePageTest, ListsNoCatalogueItemForAShelfScope)
{
    makeView(u"explore"_s);
    typeInField(u"mechanism"_s);
    ASSERT_EQ(shownHits<MobileCatalogueView>().size(), 2);
    auto *journal = page().findChild<QAbstractButton *>(u"explore-scope-journal"_s);
    ASSERT_TRUE(journal);
    // The catalogue rows go at the click, before the search for the new scope has run. The empty
    // state has to wait until that search ends, as a source might still bring a hit.
    journal->click();
    EXPECT_EQ(view->state().searchShelf, u"journal"_s);
    EXPECT_TRUE(shownHits<MobileCatalogueView>().isEmpty());
    EXPECT_EQ(page().countLabel()->text(), u"0 results"_s);
    finishSearch();
    EXPECT_EQ(shownHits<LandingEmptyState>().size(), 1);
}

TEST_F(ExplorePageTest, ShowsTheEmptyStateOnceTheSearchEndsWithNothing)
{
    makeView(u"explore"_s);
    typeInField(u"zzzz"_s);
    // The count already says zero during the search while the empty state is held back; only the
    // end of the search tells "nothing yet" from "nothing found".
    EXPECT_EQ(page().countLabel()->text(), u"0 results"_s);
    EXPECT_TRUE(shownHits<LandingEmptyState>().isEmpty());
    finishSearch();
    ASSERT_EQ(shownHits<LandingEmptyState>().size(), 1);
    EXPECT_EQ(shownHits<LandingEmptyState>()[0]->title(), u"No results"_s);
    EXPECT_EQ(page().countLabel()->text(), u"0 results"_s);
}

TEST_F(ExplorePageTest, TheClearButtonBringsBackTheStartView)
{
    makeView(u"explore"_s);
    typeInField(u"light"_s);
    ASSERT_TRUE(page().resultsView()->isVisible());
    page().searchField()->clearButton()->click();
    EXPECT_EQ(view->state().search, QString());
    EXPECT_EQ(edit().text(), QString());
    EXPECT_TRUE(page().startView()->isVisible());
    EXPECT_FALSE(page().resultsView()->isVisible());
    // Clearing ends the pending search at once; the clock has not moved since the typing.
    EXPECT_FALSE(view->state().searching);
}

TEST_F(ExplorePageTest, ShowsTheShortcutHintOfThisPlatform)
{
    makeView(u"explore"_s);
    EXPECT_EQ(page().searchField()->shortcutHint()->text(), u"Ctrl+F"_s);
    EXPECT_EQ(edit().objectName(), u"desktop-explore-search"_s);
    EXPECT_EQ(edit().placeholderText(), u"Enter a title or keyword"_s);
}

TEST_F(ExplorePageTest, FocusesTheFieldOnTheSearchFocusNotification)
{
    makeView(u"explore"_s);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The field must not have the focus beforehand, or the check after the notification would pass
    // without it.
    ASSERT_NE(view->focusWidget(), &edit());
    NotificationHub::instance().post(NotificationName::desktopSearchFocus);
    waitUntil([this] { return view->focusWidget() == &edit(); });
    EXPECT_TRUE(view->state().searchFocused);
    EXPECT_EQ(view->focusWidget(), &edit());
}

// The search command brings the keyboard to the field wherever the reader clicked last,
// and selects the query so that typing replaces it.
TEST_F(ExplorePageTest, TheSearchCommandFocusesTheFieldAndSelectsItsTextAfterAClickElsewhere)
{
    makeView(u"explore"_s);
    // Only an active window has a widget that QApplication reports as focused, so the checks below
    // depend on this wait.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QWindow *window = view->windowHandle();
    // Keys go to the window, which passes them to whatever has the focus. Sending them to the
    // field, as typeInField does, would hide a lost focus. The conversion to Latin-1 limits the
    // text to plain letters.
    const auto typeKeys = [window](const QString &keys) {
        for (const QChar key : keys)
            QTest::keyClick(window, key.toLatin1());
    };
    QTest::mouseClick(&edit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), &edit());
    typeKeys(u"light"_s);
    ASSERT_EQ(view->state().search, u"light"_s);

    struct Click
    {
        const char *name;
        std::function<QWidget *()> target;
    };
    // The targets are functions, so each widget is looked up when its round comes and not before
    // the earlier clicks.
    const QList<Click> clicks {
        {"the masthead", [this] { return view->masthead(); }},
        {"a scope facet", [this] { return page().findChild<QWidget *>(u"explore-scope-all"_s); }},
        {"the field itself", [this] { return static_cast<QWidget *>(&edit()); }},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.name);
        QWidget *target = click.target();
        ASSERT_TRUE(target);
        // In the field itself a click places the cursor and drops the selection, so a selection
        // seen afterwards comes from the notification.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        NotificationHub::instance().post(NotificationName::desktopSearchFocus);
        waitUntil([this] { return QApplication::focusWidget() == &edit(); });
        EXPECT_EQ(QApplication::focusWidget(), &edit());
        EXPECT_TRUE(view->state().searchFocused);
        EXPECT_EQ(edit().selectedText(), view->state().search) << "the whole query is selected";

        // The first letter replaces the selected "light" and the rest follow it. Without the
        // selection the old query would still be part of the text.
        typeKeys(u"shade"_s);
        EXPECT_EQ(edit().text(), u"shade"_s) << "typing replaces the query";
        EXPECT_EQ(view->state().search, u"shade"_s);
        // Puts the old query back, so each round starts with text to select.
        view->changeState([](LandingViewState &state) { state.search = u"light"_s; });
    }
}

TEST_F(ExplorePageTest, OpeningASkillHitOpensItsPageAndTakesTheFocus)
{
    sources.offlineHits = {skillHit(u"https://norvale.example/en/skills/offline/"_s, u"Offline"_s)};
    makeView(u"explore"_s);
    // Set by hand so that the false expected after the click shows a change made by opening the
    // hit.
    view->changeState([](LandingViewState &state) { state.searchFocused = true; });
    typeInField(u"offline"_s);
    finishSearch();
    ASSERT_EQ(shownHits<ExploreSkillRow>().size(), 1);
    shownHits<ExploreSkillRow>()[0]->click();
    EXPECT_FALSE(view->state().searchFocused);
    ASSERT_TRUE(m_model->destination().has_value());
    EXPECT_EQ(*m_model->destination(), ReaderDestination::web(sources.offlineHits[0].websiteURL()));
}

TEST_F(ExplorePageTest, TheStartViewShowsMusicOnlyWithPlayableTracksAndTheLastReadEntry)
{
    makeView(u"explore"_s);
    for (const bool hasMusic : {true, false}) {
        // A separate page is built because the music flag is a constructor argument. It is gone at
        // the end of each round, before page() searches the view again.
        ExplorePage start(*view, m_clock, hasMusic);
        start.resize(800, 1200);
        const auto links = start.findChild<QWidget *>(u"explore-tools"_s)->findChildren<LandingFeatureLink *>();
        // Music comes first when there is any; without it only the navigation link is left.
        ASSERT_EQ(links.size(), hasMusic ? 2 : 1);
        EXPECT_EQ(links.first()->key(), hasMusic ? u"music"_s : u"navigation"_s);
    }

    // Selecting an entry puts it among the recent ones, and the start view then gains the card and
    // the third heading. The card may come later than the call, hence the wait.
    m_model->select(entry(Language::en, modeltest::echoPaper));
    waitUntil([this] { return page().findChild<LandingFeatureCard *>(u"explore-last-read"_s) != nullptr; });
    ASSERT_FALSE(m_model->preferences().recent.isEmpty());
    EXPECT_EQ(headings(), (QStringList {u"01 Continue reading"_s, u"02 Useful places"_s, u"03 Last read"_s}));
    auto *last = page().findChild<LandingFeatureCard *>(u"explore-last-read"_s);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->entry().key.path, modeltest::echoPaper);

    page().findChild<QAbstractButton *>(u"explore-reflections"_s)->click();
    page().findChild<QAbstractButton *>(u"explore-dashboard"_s)->click();
    page().findChild<QAbstractButton *>(u"explore-recent"_s)->click();
    // The reflections button reports the feature "meditation", and the recent button goes through
    // the shelf callback instead. Three clicks therefore leave two features and one shelf.
    EXPECT_EQ(openedFeatures, (QStringList {u"meditation"_s, u"dashboard"_s}));
    EXPECT_EQ(openedShelves, QList<Shelf> {Shelf::recent});
}

TEST_F(ExplorePageTest, LeavesOutTheLastReadEntryWhenTheLibraryLacksIt)
{
    // A model that starts with a recent key the library no longer has.
    ReadingState state = englishState();
    state.recent = {modeltest::key(Language::en, u"/journal/no-such-entry/"_s)};
    // The model from SetUp goes before the new state is written, and start() then builds one that
    // reads it. No view exists yet, which matters because a view refers to the model.
    m_model.reset();
    writeState(state);
    start();
    // The key stays in the preferences, so the missing card below is due to the lookup in the
    // library and not to a list that was emptied.
    ASSERT_FALSE(m_model->preferences().recent.isEmpty());
    ASSERT_EQ(m_model->preferences().recent.first().path, u"/journal/no-such-entry/"_s);
    makeView(u"explore"_s);
    EXPECT_FALSE(page().findChild<LandingFeatureCard *>(u"explore-last-read"_s));
    EXPECT_EQ(headings(), (QStringList {u"01 Continue reading"_s, u"02 Useful places"_s}));
}

TEST_F(ExplorePageTest, SavesScreenshotsOfTheStartViewAndTheResults)
{
    LandingSearchSources mixed = sources.sources();
    // Fake skill searches are joined to the model's own library search. The fakes read their hit
    // lists when asked, so the hits set after this copy still reach it.
    mixed.library = LandingSearchSources::of(*m_model).library;
    sources.offlineHits = {skillHit(u"https://norvale.example/en/skills/source-triage/"_s, u"Source triage"_s)};
    sources.publishedHits = {skillHit(u"https://norvale.example/en/skills/light-notes/"_s, u"Notes on light"_s)};
    m_model->select(entry(Language::en, modeltest::firstLight));
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        m_model->setLanguage(language);
        for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
            appearance->setSetting(setting);
            makeView(u"explore"_s, true, {1000, 800});
            // Each round makes a new view with the fake sources, so the mixed ones are put in
            // before the first query is entered.
            view->setSearchSources(mixed);
            const QString suffix = raw(language) + u'-' + raw(setting);
            testing::saveScreenshot(*view->column(), u"explore-start-"_s + suffix);
            // Every card is drawn at its whole height, none squeezed to fit the window.
            for (const LandingFeatureCard *card : view->column()->findChildren<LandingFeatureCard *>())
                EXPECT_GE(card->height(), card->sizeHint().height()) << card->objectName().toStdString();

            // QTest types ASCII only.
            type(language == Language::zh ? u"光"_s : u"light"_s);
            finishSearch();
            waitUntil([this] { return hitsArePlaced(); });
            ASSERT_TRUE(hitsArePlaced());
            ASSERT_FALSE(shownHits<ExploreSkillRow>().isEmpty());
            testing::saveScreenshot(*view->column(), u"explore-results-"_s + suffix);
            const QImage image = view->grab().toImage();
            const QColor ground = setting == AppearanceSetting::dark ? QColor::fromRgb(0x1F2022) : QColor(Qt::white);
            // The contrast further down is measured against this colour, so the corner first has
            // to prove that it is the real ground of the page.
            EXPECT_EQ(image.pixelColor(2, 2), ground);
            // The hits read on the page, the first one within the window.
            const QWidget *hit = shownHits<ExploreSkillRow>().first();
            // The row's position is turned into coordinates of the view, the widget that was
            // grabbed. They match the pixels of the image at a device pixel ratio of 1.
            const QRect hitArea(hit->mapTo(view.get(), QPoint(0, 0)), hit->size());
            // The row has to lie wholly inside the image before its pixels are measured.
            ASSERT_TRUE(image.rect().contains(hitArea));
            EXPECT_GE(testing::highestContrast(image, hitArea, ground), 4.5);
        }
    }
}

} // namespace
} // namespace nvl
