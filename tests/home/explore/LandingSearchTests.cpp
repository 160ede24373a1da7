/*
 * Checks how the landing view runs a search: which sources a scope asks, the wait before the first
 * is asked, and what becomes of a run that a newer query, scope or language replaces. A run waits
 * for searchDelay, asks the offline skills, then the library, then the published skills, and puts
 * the hits into the view state. The tests start runs by changing that state, move time with the
 * fixture's clock and hold an answer back with a Gate to look at a run halfway. They read the
 * result from view->state() and from the call lists and counters of the fakes. The scope table and
 * the merging of hits are also checked alone, without a view.
 */
#include "LandingSearchFixture.h"
#include "home/explore/LandingSearchScope.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using landingtest::FakeSources;
using landingtest::LandingSearchTest;
using landingtest::skillHit;

TEST(LandingSearchScope, DecidesTheSourcesByScope)
{
    struct Case
    {
        QString scope;
        LandingSearchScope expected;
        bool catalogue;
    };
    // The expected scope lists skills, library and shelf in that order. Names are matched exactly:
    // "All" with a capital is not "all" but an unknown scope, which searches the whole library,
    // asks for no skills and lists no catalogue.
    const Case cases[] = {
        {u"all"_s, {true, true, Shelf::all}, true},
        {u"skill"_s, {true, false, Shelf::all}, true},
        {u"journal"_s, {false, true, Shelf::journal}, false},
        {u"meditation"_s, {false, true, Shelf::meditation}, false},
        {u"anything else"_s, {false, true, Shelf::all}, false},
        {u"All"_s, {false, true, Shelf::all}, false},
    };
    for (const Case &c : cases) {
        const LandingSearchScope scope = LandingSearchScope::of(c.scope);
        EXPECT_EQ(scope.skills, c.expected.skills) << c.scope.toStdString();
        EXPECT_EQ(scope.library, c.expected.library) << c.scope.toStdString();
        EXPECT_EQ(scope.shelf, c.expected.shelf) << c.scope.toStdString();
        EXPECT_EQ(LandingSearchScope::listsCatalogue(c.scope), c.catalogue) << c.scope.toStdString();
    }
}

TEST(LandingSearchMerge, ListsAPageOnceInTheOfflinePlaceAndKeepsPublishedRepeats)
{
    const SkillSearchHit offlineA = skillHit(u"https://norvale.example/skills/a/"_s, u"A offline"_s);
    const SkillSearchHit offlineB = skillHit(u"https://norvale.example/skills/b/"_s, u"B offline"_s);
    const SkillSearchHit publishedB = skillHit(u"https://norvale.example/skills/b/"_s, u"B published"_s);
    const SkillSearchHit publishedC = skillHit(u"https://norvale.example/skills/c/"_s, u"C published"_s);
    // Published hits are compared with the offline ones only, not with each other. From C, B, C
    // the B goes because its page is already listed offline, and both C stay, which gives A, B, C,
    // C.
    EXPECT_EQ(mergedSkillHits({offlineA, offlineB}, {publishedC, publishedB, publishedC}),
        (QList<SkillSearchHit> {offlineA, offlineB, publishedC, publishedC}));
    // With one side empty the other comes through unchanged.
    EXPECT_EQ(mergedSkillHits({}, {publishedB}), QList<SkillSearchHit> {publishedB});
    EXPECT_EQ(mergedSkillHits({offlineA}, {}), QList<SkillSearchHit> {offlineA});
}

TEST_F(LandingSearchTest, ThreeKeystrokesWithinTheWaitAskTheSourcesOnceForTheLastQuery)
{
    makeView(u"explore"_s);
    for (const QString &text : {u"l"_s, u"li"_s, u"lig"_s}) {
        type(text);
        // Each key starts the wait afresh. In all 3 x 120 = 360 ms pass, but only 120 ms since the
        // last key, so no source has been asked when the loop ends.
        m_clock.advance(std::chrono::milliseconds(120));
    }
    EXPECT_TRUE(sources.offlineCalls.isEmpty()) << "no source before the wait is over";
    EXPECT_TRUE(view->state().searching);
    finishSearch();
    ASSERT_EQ(sources.offlineCalls.size(), 1);
    EXPECT_EQ(sources.offlineCalls[0].query, u"lig"_s);
    ASSERT_EQ(sources.libraryCallsSoFar().size(), 1);
    EXPECT_EQ(sources.libraryCallsSoFar()[0].query, u"lig"_s);
    ASSERT_EQ(sources.publishedCalls.size(), 1);
    EXPECT_EQ(sources.publishedCalls[0].query, u"lig"_s);
}

TEST_F(LandingSearchTest, TrimsTheQueryAndAsksNoSourceForWhiteSpace)
{
    makeView(u"explore"_s);
    type(u"  light \n"_s);
    finishSearch();
    ASSERT_EQ(sources.offlineCalls.size(), 1);
    EXPECT_EQ(sources.offlineCalls[0].query, u"light"_s);

    // A blank query starts no run and ends the searching state at once, and the results of the run
    // before are emptied. The call counts below stay at one.
    type(u" \n\t "_s);
    EXPECT_FALSE(view->state().searching);
    // Leaves time for an unwanted run to show up in the call lists before they are read.
    m_clock.advance(std::chrono::seconds(1));
    settleWorkers();
    EXPECT_EQ(sources.offlineCalls.size(), 1);
    EXPECT_EQ(sources.libraryCallsSoFar().size(), 1);
    EXPECT_TRUE(view->state().searchResults.isEmpty());
    EXPECT_TRUE(view->state().skillSearchResults.isEmpty());
}

TEST_F(LandingSearchTest, AsksTheSourcesOfTheScope)
{
    sources.offlineHits = {skillHit(u"https://norvale.example/skills/a/"_s, u"A"_s)};
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);

    // Query and scope change in one step, so a single run covers both.
    view->changeState([](LandingViewState &state) {
        state.search = u"light"_s;
        state.searchShelf = u"skill"_s;
    });
    finishSearch();
    EXPECT_EQ(sources.offlineCalls.size(), 1);
    EXPECT_EQ(sources.publishedCalls.size(), 1);
    EXPECT_TRUE(sources.libraryCallsSoFar().isEmpty());
    EXPECT_TRUE(view->state().searchResults.isEmpty());
    EXPECT_EQ(view->state().skillSearchResults.size(), 1);

    // A change of scope alone starts a new run for the same query. The skill hit of the run before
    // must not linger, since this run asks no skill source that could replace it.
    view->changeState([](LandingViewState &state) { state.searchShelf = u"journal"_s; });
    finishSearch();
    EXPECT_EQ(sources.offlineCalls.size(), 1) << "no skills for a shelf";
    EXPECT_EQ(sources.publishedCalls.size(), 1);
    ASSERT_EQ(sources.libraryCallsSoFar().size(), 1);
    EXPECT_EQ(sources.libraryCallsSoFar()[0].shelf, Shelf::journal);
    EXPECT_EQ(sources.libraryCallsSoFar()[0].language, Language::en);
    EXPECT_TRUE(view->state().skillSearchResults.isEmpty());
    EXPECT_EQ(view->state().searchResults.size(), 1);

    // An unknown scope falls back to the whole library without the skills, so the library count
    // rises and the skill count does not.
    view->changeState([](LandingViewState &state) { state.searchShelf = u"no such scope"_s; });
    finishSearch();
    ASSERT_EQ(sources.libraryCallsSoFar().size(), 2);
    EXPECT_EQ(sources.libraryCallsSoFar()[1].shelf, Shelf::all);
    EXPECT_EQ(sources.offlineCalls.size(), 1);

    view->changeState([](LandingViewState &state) { state.searchShelf = u"all"_s; });
    finishSearch();
    // The library was asked for the journal, the unknown scope and "all", which makes three. The
    // skill searches ran for "skill" and "all", which makes two.
    EXPECT_EQ(sources.libraryCallsSoFar().size(), 3);
    EXPECT_EQ(sources.libraryCallsSoFar()[2].shelf, Shelf::all);
    EXPECT_EQ(sources.offlineCalls.size(), 2);
    EXPECT_EQ(sources.publishedCalls.size(), 2);
}

TEST_F(LandingSearchTest, MergesOfflineAndPublishedHitsListingAPageOnce)
{
    const SkillSearchHit offlineA = skillHit(u"https://norvale.example/skills/a/"_s, u"A offline"_s);
    const SkillSearchHit offlineB = skillHit(u"https://norvale.example/skills/b/"_s, u"B offline"_s);
    const SkillSearchHit publishedA = skillHit(u"https://norvale.example/skills/a/"_s, u"A published"_s);
    const SkillSearchHit publishedC = skillHit(u"https://norvale.example/skills/c/"_s, u"C published"_s);
    sources.offlineHits = {offlineA, offlineB};
    sources.publishedHits = {publishedA, publishedC};
    makeView(u"explore"_s);
    type(u"skill"_s);
    finishSearch();
    // The published A has the address of the offline A and is dropped, so the offline title stays
    // in its place; the published C is added at the end.
    EXPECT_EQ(view->state().skillSearchResults, (QList<SkillSearchHit> {offlineA, offlineB, publishedC}));
}

TEST_F(LandingSearchTest, AFailingPublishedSearchKeepsTheOfflineHits)
{
    sources.offlineHits = {skillHit(u"https://norvale.example/skills/a/"_s, u"A"_s),
        skillHit(u"https://norvale.example/skills/b/"_s, u"B"_s)};
    sources.publishedHits = {skillHit(u"https://norvale.example/skills/c/"_s, u"C"_s)};
    // The fake throws after it is asked, so the failure comes out where the run awaits the answer.
    // The hits set above are never delivered.
    sources.publishedFails = true;
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);
    type(u"light"_s);
    finishSearch();
    // The run treats the failed source as one without hits: what the earlier sources brought
    // stays, and searching still ends.
    EXPECT_EQ(view->state().skillSearchResults, sources.offlineHits);
    EXPECT_EQ(view->state().searchResults.size(), 1);
    EXPECT_FALSE(view->state().searching);
}

TEST_F(LandingSearchTest, AFailingLibraryListsNothingAndTheSearchGoesOn)
{
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    sources.libraryFails = true;
    sources.publishedHits = {skillHit(u"https://norvale.example/skills/c/"_s, u"C"_s)};
    makeView(u"explore"_s);
    type(u"light"_s);
    finishSearch();
    EXPECT_TRUE(view->state().searchResults.isEmpty());
    // The published skills are asked after the library, so their hit shows that the run went on
    // past the failed query.
    EXPECT_EQ(view->state().skillSearchResults, sources.publishedHits);
}

TEST_F(LandingSearchTest, ShowsEachSourceAsItAnswers)
{
    sources.offlineGate = std::make_shared<landingtest::Gate>();
    sources.offlineHits = {skillHit(u"https://norvale.example/skills/a/"_s, u"A"_s)};
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);
    type(u"light"_s);
    m_clock.advance(DesktopLandingView::searchDelay);
    // Waiting for the recorded call makes sure the run has reached the gate before its state is
    // examined.
    waitUntil([this] { return sources.offlineCalls.size() == 1; });
    ASSERT_EQ(sources.offlineCalls.size(), 1);
    // Lets background work finish first, so a library query started too early would be in the call
    // list.
    settleWorkers();
    EXPECT_TRUE(view->state().searching);
    EXPECT_TRUE(view->state().skillSearchResults.isEmpty());
    EXPECT_TRUE(sources.libraryCallsSoFar().isEmpty()) << "the library waits for the offline skills";

    // With the offline answer out, the run goes on through the library and the published skills by
    // itself, without another move of the clock.
    sources.offlineGate->open();
    waitUntil([this] { return !view->state().searching; });
    EXPECT_EQ(view->state().skillSearchResults, sources.offlineHits);
    EXPECT_EQ(view->state().searchResults.size(), 1);
}

TEST_F(LandingSearchTest, ACancelledRunWritesNothingAfterItsCancellation)
{
    sources.offlineGate = std::make_shared<landingtest::Gate>();
    sources.offlineHits = {skillHit(u"https://norvale.example/skills/a/"_s, u"A"_s)};
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);
    type(u"light"_s);
    m_clock.advance(DesktopLandingView::searchDelay);
    waitUntil([this] { return sources.offlineCalls.size() == 1; });
    ASSERT_EQ(sources.offlineCalls.size(), 1) << "the first run waits for the offline skills";

    // A new query cancels the waiting run; the new run waits for its own delay.
    type(u"lighter"_s);
    // A copy of the whole state, taken after the new query is in, so a write by the old run to any
    // compared part of it shows as a difference.
    const LandingViewState cancelledAt = view->state();
    EXPECT_TRUE(cancelledAt.searching);
    // Created after the change of query, so the signal for that change is not counted and the
    // expected number is zero.
    QSignalSpy changes(view.get(), &DesktopLandingView::stateChanged);
    // The clock has not moved since the new query, so the new run has asked nothing yet. An answer
    // that leaves now can only belong to the cancelled run.
    sources.offlineGate->open();
    waitUntil([this] { return sources.offlineAnswers == 1; }); // the answer arrives, and is dropped
    ASSERT_EQ(sources.offlineAnswers, 1) << "the held answer never came";
    settleWorkers();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(view->state(), cancelledAt);
    EXPECT_TRUE(sources.libraryCallsSoFar().isEmpty()) << "a cancelled run asks no further source";

    // The next search is asked without a gate and answers straight away.
    sources.offlineGate.reset();
    finishSearch();
    EXPECT_EQ(sources.offlineCalls.back().query, u"lighter"_s);
    EXPECT_EQ(view->state().skillSearchResults, sources.offlineHits);
}

// The published search is the last source and the slowest: a run cancelled while it
// waits drops its answer, before and after the new run has published its own hits.
TEST_F(LandingSearchTest, ACancelledRunsPublishedSkillHitsNeverReachTheNewRun)
{
    const SkillSearchHit stale = skillHit(u"https://norvale.example/skills/stale/"_s, u"Stale"_s);
    const SkillSearchHit fresh = skillHit(u"https://norvale.example/skills/fresh/"_s, u"Fresh"_s);
    sources.publishedGate = std::make_shared<landingtest::Gate>();
    // A second pointer to the gate is kept because the one in the sources is cleared below, and
    // the test still has to open this gate.
    const std::shared_ptr<landingtest::Gate> held = sources.publishedGate;
    sources.publishedHits = {stale};
    makeView(u"explore"_s);
    type(u"light"_s);
    m_clock.advance(DesktopLandingView::searchDelay);
    waitUntil([this] { return sources.publishedCalls.size() == 1; });
    ASSERT_EQ(sources.publishedCalls.size(), 1) << "the first run never asked the published search";
    ASSERT_TRUE(view->state().searching);

    // The scope changes while the published search is held; the new run asks again.
    sources.publishedGate.reset();
    // A search takes its hits when it is asked. The held answer therefore still carries the stale
    // hit, and only the next run gets the fresh one.
    sources.publishedHits = {fresh};
    view->changeState([](LandingViewState &state) { state.searchShelf = u"skill"_s; });
    // The old answer leaves while the new run is still in its wait, so any hit in the state now
    // would have come from the cancelled run.
    held->open();
    waitUntil([this] { return sources.publishedAnswers == 1; });
    ASSERT_EQ(sources.publishedAnswers, 1) << "the held answer never came";
    EXPECT_TRUE(view->state().skillSearchResults.isEmpty()) << "the new run has found nothing yet";
    EXPECT_TRUE(view->state().searching) << "the new run is still waiting";

    finishSearch();
    ASSERT_EQ(sources.publishedCalls.size(), 2);
    EXPECT_EQ(view->state().skillSearchResults, QList<SkillSearchHit> {fresh});

    // Held past the end of the next run too.
    sources.publishedGate = std::make_shared<landingtest::Gate>();
    const std::shared_ptr<landingtest::Gate> late = sources.publishedGate;
    sources.publishedHits = {stale};
    view->changeState([](LandingViewState &state) { state.searchShelf = u"all"_s; });
    m_clock.advance(DesktopLandingView::searchDelay);
    // The third call is the run that will be held; the two before it belong to the first part of
    // the test.
    waitUntil([this] { return sources.publishedCalls.size() == 3; });
    ASSERT_EQ(sources.publishedCalls.size(), 3);
    sources.publishedGate.reset();
    sources.publishedHits = {fresh};
    view->changeState([](LandingViewState &state) { state.searchShelf = u"skill"_s; });
    // The fourth run asks with no gate and ends while the third is still held, which sets up an
    // answer that arrives after a finished search.
    finishSearch();
    ASSERT_EQ(view->state().skillSearchResults, QList<SkillSearchHit> {fresh});
    late->open();
    // The answers so far are the held one of the first run, that of the second and that of the
    // fourth, which makes three. The late one of the third run is the fourth to leave.
    waitUntil([this] { return sources.publishedAnswers == 4; });
    ASSERT_EQ(sources.publishedAnswers, 4) << "the held answer never came";
    // The late answer must neither add to the finished results nor set searching again.
    EXPECT_EQ(view->state().skillSearchResults, QList<SkillSearchHit> {fresh});
    EXPECT_FALSE(view->state().searching);
}

TEST_F(LandingSearchTest, ACancelledLibraryQueryIsDropped)
{
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);
    type(u"light"_s);
    // Ends the wait of the first run, so the new key below meets a run that is already under way
    // and not one that still waits.
    m_clock.advance(DesktopLandingView::searchDelay);
    // The worker may already run: the new key drops whatever it brings.
    type(u"li"_s);
    settleWorkers();
    // The clock has not moved for the new query, so a hit found here could only come from the
    // dropped run. Searching is true on account of the new one.
    EXPECT_TRUE(view->state().searchResults.isEmpty());
    EXPECT_TRUE(view->state().searching);
    finishSearch();
    EXPECT_EQ(view->state().searchResults.size(), 1);
}

TEST_F(LandingSearchTest, SetsSearchingFromTheQueryCheckToTheEnd)
{
    makeView(u"explore"_s);
    EXPECT_FALSE(view->state().searching) << "the first run of an empty query";
    type(u"light"_s);
    EXPECT_TRUE(view->state().searching) << "before the wait";
    m_clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(view->state().searching) << "during the wait";
    finishSearch();
    EXPECT_FALSE(view->state().searching);
    // Emptying the query needs no move of the clock, as no run has to wait or end.
    type(u""_s);
    EXPECT_FALSE(view->state().searching);
}

TEST_F(LandingSearchTest, RestartsInTheNewLanguageWithTheSameQuery)
{
    sources.libraryHits = {entry(Language::en, modeltest::firstLight)};
    makeView(u"explore"_s);
    type(u"light"_s);
    finishSearch();
    ASSERT_EQ(view->state().searchResults.size(), 1);

    // The change of language alone starts the new run. The old hits go at once, so entries found
    // for one language are not listed under another while the new search waits.
    m_model->setLanguage(Language::zh);
    EXPECT_TRUE(view->state().searchResults.isEmpty()) << "emptied at once";
    EXPECT_TRUE(view->state().searching);
    EXPECT_EQ(view->state().search, u"light"_s);
    // The restarted run has its own wait, so the clock has to move again before the second calls
    // are recorded.
    finishSearch();
    ASSERT_EQ(sources.offlineCalls.size(), 2);
    EXPECT_EQ(sources.offlineCalls[1].language, Language::zh);
    ASSERT_EQ(sources.libraryCallsSoFar().size(), 2);
    EXPECT_EQ(sources.libraryCallsSoFar()[1].language, Language::zh);
    EXPECT_EQ(sources.libraryCallsSoFar()[1].query, u"light"_s);
}

TEST_F(LandingSearchTest, QueriesTheLibraryOffTheMainThread)
{
    makeView(u"explore"_s);
    type(u"light"_s);
    finishSearch();
    ASSERT_EQ(sources.libraryCallsSoFar().size(), 1);
    // The fake records the thread from inside the query, and it is compared here with the thread
    // that runs the test and the view. The list is read through its mutex because a worker writes
    // to it.
    EXPECT_NE(sources.libraryCallsSoFar()[0].thread, QThread::currentThread());
    EXPECT_NE(sources.libraryCallsSoFar()[0].thread, nullptr);
}

TEST_F(LandingSearchTest, ADestroyedViewReceivesNothing)
{
    sources.offlineGate = std::make_shared<landingtest::Gate>();
    makeView(u"explore"_s);
    type(u"light"_s);
    m_clock.advance(DesktopLandingView::searchDelay);
    // The run is held at the gate when its view goes. The gate and the counters belong to the
    // fixture, so the answer can still leave, but nothing below may use the view.
    view.reset();
    sources.offlineGate->open();
    waitUntil([this] { return sources.offlineAnswers == 1; });
    ASSERT_EQ(sources.offlineAnswers, 1) << "the held answer never came";
    settleWorkers();
    // The library would be asked next, so an empty list shows that the run ended with its view.
    EXPECT_TRUE(sources.libraryCallsSoFar().isEmpty());
}

// The model's own sources: the open package searched with snippets on a worker; the
// fake website publishes no skill search, so that source fails and adds nothing.
TEST_F(LandingSearchTest, SearchesTheOpenLibraryWithSnippets)
{
    // Passing false leaves the view with the sources of the model, so the call lists of the fakes
    // say nothing here.
    makeView(u"explore"_s, false);
    type(u"light"_s);
    finishSearch();
    // The results are read before the scope changes below; a new run replaces them, so neither
    // this list nor the iterator into it is used after that.
    const QList<Entry> &hits = view->state().searchResults;
    ASSERT_FALSE(hits.isEmpty());
    // The entry is looked up by its path, so the test does not depend on the order of the hits.
    const auto firstLight = std::find_if(
        hits.cbegin(), hits.cend(), [](const Entry &hit) { return hit.key.path == modeltest::firstLight; });
    ASSERT_NE(firstLight, hits.cend());
    EXPECT_TRUE(firstLight->searchSnippet.has_value());
    EXPECT_TRUE(view->state().skillSearchResults.isEmpty());

    // The same query runs again for one shelf, and every hit it brings has to come from that
    // shelf.
    view->changeState([](LandingViewState &state) { state.searchShelf = u"papers"_s; });
    finishSearch();
    for (const Entry &hit : view->state().searchResults)
        EXPECT_EQ(hit.shelf, Shelf::papers) << hit.key.path.toStdString();
}

} // namespace
} // namespace nvl
