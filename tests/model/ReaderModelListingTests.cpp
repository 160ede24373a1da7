/*
 * Checks which listing, categories and open entry the reader model shows after a change of text,
 * shelf, category or language, and in what order they appear. A search passes three stages: its
 * delay on the hand-driven clock, a worker of the global thread pool, and an event that brings the
 * result to the main thread; other listings skip the delay. The tests stop between these stages
 * with PoolGate, m_clock and processEvents(), often making a newer change there to see the older
 * result dropped. Expected listings come from calling browse() on the model's database directly.
 */
#include "model/ListingQuery.h"
#include "model/ReaderModelFixture.h"

#include <QPointer>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <functional>

namespace nvl::modeltest {

namespace {

// Occupies every thread of the global pool, so that a search started meanwhile waits
// in the queue until open() is called: the test decides when the worker runs. It is
// destroyed only once its own tasks have left it, so a test may close another gate at
// once.
class PoolGate
{
public:
    // Returns once its tasks hold the whole pool. Work already running has to end first, and a
    // second gate would wait here for ever while another is closed, so one must be opened before
    // the next is made.
    PoolGate()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_count = pool->maxThreadCount();
        for (int index = 0; index < m_count; ++index) {
            pool->start([this] {
                m_started.fetch_add(1);
                m_release.acquire();
                // The task's last use of the gate: once m_left reaches m_count, none of the tasks
                // needs `this` any more, and the destructor may return.
                m_left.fetch_add(1);
            });
        }
        // With a pool of 8 threads this waits until 8 tasks have started. Until then a thread may
        // still be busy with earlier work and not yet be held by the gate.
        while (m_started.load() < m_count)
            QThread::yieldCurrentThread();
    }
    // Opens the gate first, because the tasks of a gate still closed would stay blocked and m_left
    // would not reach m_count.
    ~PoolGate()
    {
        open();
        while (m_left.load() < m_count)
            QThread::yieldCurrentThread();
    }

    void open()
    {
        if (!m_opened)
            m_release.release(m_count);
        m_opened = true;
    }

private:
    int m_count = 0;
    // A plain bool, as only the thread that owns the gate uses it; the counters are atomic because
    // the tasks raise them on pool threads.
    bool m_opened = false;
    std::atomic<int> m_started {0};
    std::atomic<int> m_left {0};
    // Starts without permits, so acquire() blocks until open() hands out one for each task.
    QSemaphore m_release;
};

// Compares two routes to a listing: the one the model publishes after its worker has run, kept in
// m_published, and the one browse() computes at once on the calling thread.
class ReaderModelListingTest : public ReaderModelTest
{
protected:
    ReaderModel &startInEnglish(ReadingState state = englishState())
    {
        writeState(state);
        return start();
    }

    // Every listing the model publishes from now on.
    void recordListings(ReaderModel &model)
    {
        QObject::connect(&model, &ReaderModel::changed, [this, &model](ReaderModel::Field field) {
            if (field == ReaderModel::Field::entries)
                m_published.append(titles(model.entries()));
        });
    }

    QStringList browsed(Language language, Shelf shelf, const QString &query) const
    {
        return titles(m_model->database()->browse(language, shelf, query, std::nullopt, true));
    }

    // One list of titles for each publication, in order. Tests that start a new model for each row
    // clear it themselves.
    QList<QStringList> m_published;
};

TEST_F(ReaderModelListingTest, KeystrokesWithinTheDelayRunOneSearchForTheWholeText)
{
    ReaderModel &model = startInEnglish();
    const QStringList before = titles(model.entries());
    recordListings(model);

    // The three texts are typed 60 ms apart. Each replaces the timer of the one before, so after
    // 180 ms in all a single timer is waiting and no search has run.
    for (const QString &text : {u"l"_s, u"li"_s, u"lig"_s}) {
        model.setQuery(text);
        EXPECT_TRUE(model.searching()) << "searching again after typing " << text.toStdString();
        m_clock.advance(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(m_clock.pendingTimers(), 1) << "one search is waiting";
    EXPECT_EQ(titles(model.entries()), before) << "the listing changes only when the search ends";

    finishSearch();
    ASSERT_EQ(m_published.size(), 1) << "one search result is shown";
    EXPECT_EQ(m_published.first(), browsed(Language::en, Shelf::all, u"lig"_s));
    // Guards the fixture: if "l" and "lig" found the same entries, a search for the first
    // keystroke alone would pass unnoticed.
    EXPECT_NE(m_published.first(), browsed(Language::en, Shelf::all, u"l"_s));
    EXPECT_TRUE(m_published.first().contains(u"First light"_s));
    ASSERT_FALSE(model.entries().isEmpty());
    EXPECT_TRUE(model.entries().first().searchSnippet) << "search hits carry their excerpt";
}

TEST_F(ReaderModelListingTest, AResultThatArrivesAfterANewerQueryIsNeverShown)
{
    ReaderModel &model = startInEnglish();
    recordListings(model);

    PoolGate gate;
    model.setQuery(u"fixture"_s);
    m_clock.advance(ReaderModel::searchDelay); // the search is queued behind the gate
    gate.open();
    // The worker is done, but its result is not handled until the main thread processes events.
    // Setting the next text before that makes the result outdated after it was computed, and
    // processEvents() then delivers it to be dropped.
    QThreadPool::globalInstance()->waitForDone(); // its result waits for the main thread
    model.setQuery(u"light"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_published.isEmpty()) << "the superseded result was shown";
    EXPECT_TRUE(model.searching()) << "the newer search is still pending";

    finishSearch();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first(), browsed(Language::en, Shelf::all, u"light"_s));
    EXPECT_FALSE(model.loadError());
}

TEST_F(ReaderModelListingTest, ASearchSupersededBeforeItRunsChangesNothing)
{
    ReaderModel &model = startInEnglish();
    const QStringList all = titles(model.entries());
    recordListings(model);

    PoolGate gate;
    model.setQuery(u"fixture"_s);
    m_clock.advance(ReaderModel::searchDelay);
    model.setQuery(u" "_s); // lists without the delay and cancels the queued search
    gate.open();
    finishListing();

    // One publication: the blank text lists the whole shelf, and the search it replaced adds
    // nothing.
    EXPECT_EQ(m_published, QList<QStringList> {all});
    EXPECT_FALSE(model.searching());
    EXPECT_FALSE(model.loadError()) << "a cancelled search is no failure";
}

TEST_F(ReaderModelListingTest, AReplacedListingsResultIsNeverShown)
{
    struct Case
    {
        const char *name;
        bool computedFirst; // the replaced listing's result waits for the main thread when it is replaced
    };
    const Case cases[] = {{"replaced while queued", false}, {"replaced after it was computed", true}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        m_published.clear();
        ReaderModel &model = startInEnglish();
        recordListings(model);

        std::optional<PoolGate> gate;
        gate.emplace();
        model.setShelf(Shelf::journal);
        if (item.computedFirst) {
            // Opening the gate lets the journal listing be computed while its result stays
            // undelivered. The second gate then holds back the papers listing, so the
            // processEvents() below can deliver the journal's result alone.
            gate.reset();
            QThreadPool::globalInstance()->waitForDone();
            gate.emplace();
        }
        model.setShelf(Shelf::papers);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_published.isEmpty()) << "the replaced listing was shown";
        EXPECT_TRUE(model.listing()) << "the newer listing is still on its way";

        gate.reset();
        finishListing();
        EXPECT_EQ(m_published, QList<QStringList> {browsed(Language::en, Shelf::papers, QString())});
        EXPECT_FALSE(model.loadError());
    }
}

// Clearing the text, switching shelf, category and language: each call returns with the
// previous listing still shown and `listing` set, and the new listing is computed by a
// worker (held back here until the gate opens) and published without the search delay.
TEST_F(ReaderModelListingTest, EveryListingIsComputedByAWorker)
{
    struct Case
    {
        const char *name;
        std::function<void(ReaderModel &)> change;
        Language language;
        Shelf shelf;
        std::optional<QString> category;
    };
    const Case cases[] = {
        {"clearing the search text", [](ReaderModel &model) { model.setQuery(QString()); }, Language::en, Shelf::all,
            std::nullopt},
        {"switching to the journal", [](ReaderModel &model) { model.setShelf(Shelf::journal); }, Language::en,
            Shelf::journal, std::nullopt},
        {"choosing a category", [](ReaderModel &model) { model.setCategory(u"Method"_s); }, Language::en,
            Shelf::journal, u"Method"_s},
        {"switching to the all shelf", [](ReaderModel &model) { model.setShelf(Shelf::all); }, Language::en, Shelf::all,
            std::nullopt},
        {"switching to Chinese", [](ReaderModel &model) { model.setLanguage(Language::zh); }, Language::zh, Shelf::all,
            std::nullopt},
    };
    // The rows share this model and build on one another, so their order matters: the category is
    // chosen on the journal shelf that the row before opened, and the switch to Chinese happens on
    // the all shelf.
    ReaderModel &model = startInEnglish();
    model.setQuery(u"light"_s);
    finishSearch();
    recordListings(model);

    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_published.clear();
        const QList<Entry> before = model.entries();
        {
            PoolGate gate;
            item.change(model);
            QCoreApplication::processEvents();
            EXPECT_TRUE(model.listing());
            EXPECT_FALSE(model.searching());
            // A search delay would be a waiting timer too, so zero proves that the listing went to
            // the pool without one. The one timer in the Chinese row is the save.
            EXPECT_EQ(m_clock.pendingTimers(), item.language == Language::zh ? 1 : 0)
                << "no search delay (a language change schedules a save)";
            EXPECT_TRUE(m_published.isEmpty()) << "listed on the main thread";
            EXPECT_EQ(model.entries(), before);
        }
        finishListing();
        const QStringList expected
            = titles(model.database()->browse(item.language, item.shelf, QString(), item.category, true));
        // Two empty listings would be equal whatever the model did.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(m_published, QList<QStringList> {expected});
        EXPECT_FALSE(model.searching());
        EXPECT_FALSE(model.loadError());
    }
}

TEST_F(ReaderModelListingTest, TheFirstListingAndTheFirstJournalEntryArriveFromAWorker)
{
    writeState(englishState());
    std::optional<PoolGate> gate;
    // Closed before the model exists, because the first listing is requested while it starts.
    gate.emplace();
    ReaderModel &model = startWithoutWaiting();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.database());
    EXPECT_TRUE(model.listing()) << "the first listing is on its way";
    EXPECT_FALSE(model.searching());
    EXPECT_TRUE(model.entries().isEmpty());
    EXPECT_TRUE(model.categories().isEmpty());
    EXPECT_FALSE(model.active()) << "the first journal entry is not known yet";
    EXPECT_FALSE(model.loadError());

    gate.reset();
    finishListing();
    EXPECT_EQ(titles(model.entries()), browsed(Language::en, Shelf::all, QString()));
    ASSERT_TRUE(model.active());
    // With no recent entry to resume, the model opens the first journal entry, although the shelf
    // it lists is the all shelf.
    EXPECT_EQ(model.active()->key,
        model.database()->browse(Language::en, Shelf::journal, QString(), std::nullopt, false).first().key);
    EXPECT_TRUE(model.article());
    EXPECT_TRUE(model.preferences().recent.isEmpty()) << "resuming is no visit";
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(ReaderModelListingTest, AnEntryOpenedBeforeTheFirstJournalEntryArrivesStaysOpen)
{
    writeState(englishState());
    std::optional<PoolGate> gate;
    gate.emplace();
    ReaderModel &model = startWithoutWaiting();
    ASSERT_FALSE(model.active());
    // Passing false opens the entry without counting a visit. The first journal entry is still
    // held back by the gate; it arrives when the reader is no longer empty and must not replace
    // this one.
    model.select(entry(Language::en, fixtureBlog), false);

    gate.reset();
    finishListing();
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, key(Language::en, fixtureBlog));
}

TEST_F(ReaderModelListingTest, ALanguageSwitchOpensTheFirstEntryOfItsListingWhenItArrives)
{
    struct Case
    {
        const char *name;
        std::function<void(ReaderModel &)> before; // done while the new listing is on its way
        std::optional<Shelf> listedShelf; // whose first entry opens; nothing: the reader is cleared
    };
    // The entry to open is taken from the listing on its way, so a shelf change moves the choice
    // to the new shelf. A search or a website page brings no such listing, and the reader is
    // cleared without waiting.
    const Case cases[] = {
        {"nothing else", [](ReaderModel &) {}, Shelf::all},
        {"a shelf change", [](ReaderModel &model) { model.setShelf(Shelf::journal); }, Shelf::journal},
        {"a search", [](ReaderModel &model) { model.setQuery(u"light"_s); }, std::nullopt},
        {"a website page", [](ReaderModel &model) { model.setShelf(Shelf::tools); }, std::nullopt},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        ReadingState state = englishState();
        state.recent = {key(Language::en, borrowed)}; // no Japanese page at that path
        ReaderModel &model = startInEnglish(state);

        {
            PoolGate gate;
            model.setLanguage(Language::ja);
            // Runs while the gate holds the Japanese listing, so the change meets a switch that is
            // not complete.
            item.before(model);
            QCoreApplication::processEvents();
            if (item.listedShelf) {
                ASSERT_TRUE(model.active());
                EXPECT_EQ(model.active()->key, key(Language::en, borrowed)) << "the reader stays until then";
            } else {
                EXPECT_FALSE(model.active()) << "no first entry to wait for: the reader is cleared at once";
            }
        }
        if (item.listedShelf) {
            finishListing();
            const QList<Entry> listed
                = model.database()->browse(Language::ja, *item.listedShelf, QString(), std::nullopt, true);
            ASSERT_FALSE(listed.isEmpty());
            ASSERT_TRUE(model.active());
            EXPECT_EQ(model.active()->key, listed.first().key);
            EXPECT_EQ(model.entries().first().key, listed.first().key);
        } else {
            // Brings pending work to its end, to show that a late result does not open an entry
            // once the reader was cleared.
            finishSearch();
            EXPECT_FALSE(model.active()) << "no entry opens later";
        }
        EXPECT_EQ(model.preferences().recent, state.recent) << "the opening is no visit";
    }
}

TEST_F(ReaderModelListingTest, ADiscardedModelReceivesNothing)
{
    ReaderModel &model = startInEnglish();
    const QPointer<ReaderModel> watched(&model);
    // Weak, so that the test itself does not keep the package alive; once the model is gone, the
    // queued search is what holds it.
    const std::weak_ptr<const LibraryDatabase> package = model.database();
    PoolGate gate;
    model.setQuery(u"fixture"_s);
    // Moves the search past its delay into the pool's queue, where it outlives the model destroyed
    // next.
    m_clock.advance(ReaderModel::searchDelay);
    m_model.reset();
    ASSERT_TRUE(watched.isNull());
    EXPECT_FALSE(package.expired()) << "the queued search holds the package it reads";

    gate.open();
    settleWorkers();
    EXPECT_TRUE(package.expired()) << "the search ended and nothing of it keeps the package alive";
}

TEST_F(ReaderModelListingTest, BlankAndPaddedTexts)
{
    ReaderModel &model = startInEnglish();
    const QStringList all = titles(model.entries());
    recordListings(model);

    // Space, newline and tab trim to nothing, so this is a plain listing. It is published although
    // its titles equal those already shown.
    model.setQuery(u" \n\t "_s);
    EXPECT_FALSE(model.searching()) << "a blank text is not searched";
    EXPECT_EQ(m_clock.pendingTimers(), 0) << "a blank text lists without the delay";
    finishListing();
    EXPECT_EQ(m_published, QList<QStringList> {all});

    model.setQuery(u"light"_s);
    finishSearch();
    // The added space is enough to start another search, though the text looked for is again
    // "light".
    model.setQuery(u"light "_s);
    EXPECT_TRUE(model.searching()) << "a trailing space is another text";
    finishSearch();
    ASSERT_EQ(m_published.size(), 3);
    EXPECT_EQ(m_published.at(2), m_published.at(1)) << "the same trimmed text is searched";
}

TEST_F(ReaderModelListingTest, AFailedSearchEmptiesTheListing)
{
    package::PackageContent content = modelPackageContent();
    writeSeed(content);
    // Damaged after the seed is written and before the model opens it. Opening does not depend on
    // the entries table and succeeds, while each listing that reads the table fails.
    testing::damageRootPage(m_seed.toLocalFile(), u"entries"_s);
    ReaderModel &model = startInEnglish();
    ASSERT_TRUE(model.database()) << "the damaged package still opens";
    EXPECT_TRUE(model.loadError()) << "the listing could not be read";
    recordListings(model);

    model.setQuery(u"light"_s);
    finishSearch();
    EXPECT_TRUE(model.loadError());
    // A failure is published too, as one empty listing, so a view that follows the signal does not
    // go on showing earlier entries.
    EXPECT_EQ(m_published, QList<QStringList> {QStringList()});
}

// The model package with more hits for "lantern" than a search excerpts before it is
// first shown: found in the body, in the title, or through the search text alone.
package::PackageContent packageWithManyLanterns()
{
    package::PackageContent content = modelPackageContent();
    // Half as many again as the rows excerpted at first, so some are left for the second part.
    // Besides the search text, the word stands in the body when index % 3 is 0, in the title when
    // it is 1, and nowhere else when it is 2.
    for (int index = 0; index < 3 * int(ListingQuery::firstExcerptedRows) / 2; ++index) {
        package::PackageEntry entry
            = testing::fixtureEntry(Language::en, Shelf::journal, u"/journal/lantern-%1/"_s.arg(index),
                index % 3 == 1 ? u"Lantern %1"_s.arg(index) : u"Lamp %1"_s.arg(index));
        // The day stays within 01 to 28 and repeats: index 0 gives 01, index 27 gives 28 and index
        // 28 gives 01 again. Width 2 with the fill character keeps the leading zero.
        entry.date = u"2026-08-%1"_s.arg(1 + index % 28, 2, 10, QChar(u'0'));
        entry.search = u"lantern"_s;
        entry.body = index % 3 == 0 ? u"<p>Lead.</p><p>A lantern at line %1.</p>"_s.arg(index) : u"<p>Dark.</p>"_s;
        content.entries.append(entry);
    }
    testing::updateCounts(content);
    return content;
}

TEST_F(ReaderModelListingTest, ASearchShowsEveryHitFirstThenEveryExcerpt)
{
    writeSeed(packageWithManyLanterns());
    ReaderModel &model = startInEnglish();
    QList<QList<Entry>> published;
    QList<bool> searchingWhenPublished;
    QObject::connect(&model, &ReaderModel::changed, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::entries) {
            published.append(model.entries());
            searchingWhenPublished.append(model.searching());
        }
    });

    model.setQuery(u"lantern"_s);
    finishSearch();
    const QList<Entry> whole = model.database()->browse(Language::en, Shelf::all, u"lantern"_s, std::nullopt, true);
    // With no more hits than firstExcerptedRows, no rows would be left for a second part.
    ASSERT_GT(whole.size(), ListingQuery::firstExcerptedRows);
    ASSERT_EQ(published.size(), 2) << "the hits, then the hits with every excerpt";
    EXPECT_EQ(published.at(1), whole) << "the listing finally shown is that of one search";
    EXPECT_EQ(model.entries(), whole);
    EXPECT_TRUE(searchingWhenPublished.first()) << "searching until every excerpt is built";
    EXPECT_FALSE(model.searching());

    const QList<Entry> &first = published.at(0);
    EXPECT_EQ(titles(first), titles(whole)) << "the first part lists every hit in order";
    for (qsizetype index = 0; index < whole.size(); ++index) {
        // Rows below the limit carry their final excerpt in the first part already; the rest have
        // none until the second.
        const std::optional<SearchSnippet> expected
            = index < ListingQuery::firstExcerptedRows ? whole.at(index).searchSnippet : std::nullopt;
        EXPECT_EQ(first.at(index).searchSnippet, expected) << "row " << index;
    }
    EXPECT_FALSE(model.loadError());
}

TEST_F(ReaderModelListingTest, ANewSearchDropsTheExcerptsOfTheOneItReplaces)
{
    writeSeed(packageWithManyLanterns());
    ReaderModel &model = startInEnglish();
    recordListings(model);
    // Typed while the first search's first part is shown: its excerpts are never built
    // into the listing.
    bool typed = false;
    // Connected after recordListings(). Qt calls slots in the order of connection, so the first
    // part is recorded before the new text is set.
    QObject::connect(&model, &ReaderModel::changed, [&](ReaderModel::Field field) {
        // The listing for "light" comes through this slot as well; the flag, raised before
        // setQuery(), keeps the text from being set again.
        if (field == ReaderModel::Field::entries && !typed) {
            typed = true;
            model.setQuery(u"light"_s);
        }
    });

    model.setQuery(u"lantern"_s);
    m_clock.advance(ReaderModel::searchDelay);
    waitUntil([&typed] { return typed; });
    finishSearch();
    // The first part for "lantern" and the listing for "light" make two. A third would be the
    // second part of the replaced search.
    ASSERT_EQ(m_published.size(), 2);
    EXPECT_EQ(m_published.at(0), browsed(Language::en, Shelf::all, u"lantern"_s));
    EXPECT_EQ(m_published.at(1), browsed(Language::en, Shelf::all, u"light"_s));
    EXPECT_EQ(model.entries(), model.database()->browse(Language::en, Shelf::all, u"light"_s, std::nullopt, true));
    EXPECT_FALSE(model.loadError()) << "a dropped part is no failure";
}

TEST_F(ReaderModelListingTest, SitePageShelvesShowNoListing)
{
    ReadingState state = englishState();
    state.recent = {key(Language::en, fixtureBlog)};
    ReaderModel &model = startInEnglish(state);
    model.setShelf(Shelf::journal);
    finishListing();
    ASSERT_FALSE(model.entries().isEmpty());
    ASSERT_FALSE(model.categories().isEmpty());
    model.recordProgress(0.5, ReadingAnchor {u"b"_s, 20}, u"b"_s, key(Language::en, fixtureBlog));
    // A page other than 0, so that the reset to 0 by the change of shelf can be seen.
    model.setSelectedSitePage(2);
    // Removed so that a file found later proves a save by the next change of shelf. The clock is
    // not advanced, so a delayed save cannot be what wrote it.
    QFile::remove(statePath());

    model.setShelf(Shelf::tools);
    EXPECT_TRUE(model.entries().isEmpty());
    EXPECT_TRUE(model.categories().isEmpty());
    EXPECT_EQ(model.selectedSitePage(), 0);
    EXPECT_EQ(model.initialProgress(), 0.5) << "the reader returns to the position reached";
    EXPECT_EQ(model.initialAnchor(), (ReadingAnchor {u"b"_s, 20}));
    const std::optional<ReadingState> saved = savedState();
    ASSERT_TRUE(saved) << "leaving for a website page saves at once";
    EXPECT_EQ(saved->progress.value(u"en:blog:fixture-blog"_s), 0.5);
    EXPECT_TRUE(model.active()) << "the open entry stays";

    // Removed again for the opposite check: the save belongs to leaving a listing shelf, and tools
    // to about is a move between website pages.
    QFile::remove(statePath());
    model.setSelectedSitePage(1);
    model.setShelf(Shelf::about);
    EXPECT_FALSE(QFile::exists(statePath())) << "moving between website pages does not save";
    EXPECT_EQ(model.selectedSitePage(), 0);

    model.setQuery(u"light"_s);
    EXPECT_FALSE(model.searching()) << "a website page is never searched";
    EXPECT_TRUE(model.entries().isEmpty());
}

TEST_F(ReaderModelListingTest, ChoosingTheCurrentShelfKeepsCategoryAndSitePage)
{
    ReaderModel &model = startInEnglish();
    model.setShelf(Shelf::journal);
    finishListing();
    EXPECT_TRUE(model.categories().contains(u"Method"_s));
    model.setCategory(u"Method"_s);
    finishListing();
    EXPECT_EQ(titles(model.entries()), QStringList {u"First light"_s});
    model.setSelectedSitePage(3);

    // Choosing the shelf already open resets nothing. The move to papers below is a real change,
    // after which the category is none and the site page 0.
    model.setShelf(Shelf::journal);
    EXPECT_EQ(model.category(), u"Method"_s);
    EXPECT_EQ(model.selectedSitePage(), 3);

    model.setShelf(Shelf::papers);
    EXPECT_EQ(model.category(), std::nullopt);
    EXPECT_EQ(model.selectedSitePage(), 0);
    model.setShelf(Shelf::all);
    EXPECT_TRUE(model.categories().isEmpty()) << "the all shelf offers no categories";
}

// A change of language or shelf returns with the previous categories still offered; the
// new ones arrive from a worker, and a look-up replaced before it arrived is never shown,
// so the categories offered always belong to one language and shelf.
TEST_F(ReaderModelListingTest, CategoriesArriveFromAWorkerAndAReplacedLookUpIsDropped)
{
    ReaderModel &model = startInEnglish();
    model.setShelf(Shelf::journal);
    finishListing();
    const QStringList english = model.database()->categories(Language::en, Shelf::journal);
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(model.categories(), english);

    QList<QStringList> offered;
    QObject::connect(&model, &ReaderModel::changed, [&offered, &model](ReaderModel::Field field) {
        if (field == ReaderModel::Field::categories)
            offered.append(model.categories());
    });
    // The look-ups replaced on the way would each show as a change of categories.
    const QStringList chinese = model.database()->categories(Language::zh, Shelf::journal);
    // Look-ups can be told apart only by their result. If the Chinese categories matched the
    // English ones, showing a replaced look-up would not appear as a change.
    ASSERT_NE(chinese, english);
    ASSERT_NE(model.database()->categories(Language::zh, Shelf::papers), english);
    {
        PoolGate gate;
        model.setLanguage(Language::zh);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.categories(), english) << "looked up on the main thread";
        // Going to papers and back replaces the look-up twice behind the closed gate. The last
        // asks for the same categories as the first, and still they may be published only once.
        model.setShelf(Shelf::papers);
        model.setShelf(Shelf::journal);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.categories(), english);
    }
    finishListing();
    EXPECT_EQ(offered, QList<QStringList> {chinese}) << "only the last look-up is shown";

    {
        PoolGate gate;
        model.setShelf(Shelf::journal);
        model.setShelf(Shelf::all);
        EXPECT_TRUE(model.categories().isEmpty()) << "a shelf without categories clears them at once";
    }
    finishListing();
    EXPECT_TRUE(model.categories().isEmpty()) << "the journal's look-up on its way is dropped";
}

TEST_F(ReaderModelListingTest, TheSavedShelfListsTheLanguagesKeysAndChineseChapters)
{
    ReadingState state = englishState();
    // Listing and count follow different rules. Listed are the Chinese chapter Two and the two
    // English entries that exist; the Chinese First light is left out. Counted are the English
    // keys, First light, Slow craft and the missing one, which also makes 3.
    state.saved = {key(Language::zh, chapterPath(u"two"_s)), key(Language::en, firstLight),
        key(Language::zh, firstLight), key(Language::en, slowCraft), key(Language::en, u"/journal/gone/"_s)};
    ReaderModel &model = startInEnglish(state);
    model.setShelf(Shelf::saved);
    finishListing();
    EXPECT_EQ(titles(model.entries()), (QStringList {u"Two"_s, u"First light"_s, u"Slow craft"_s}));
    EXPECT_EQ(model.itemCount(Shelf::saved), 3) << "only English keys count, the missing one too";
}

TEST_F(ReaderModelListingTest, ASearchOfTheRecentShelfKeepsItsOrder)
{
    ReadingState state = englishState();
    // The listing takes its order from these keys, and a search keeps it: One comes before First
    // light. The Chinese chapter appears although the language is English.
    state.recent = {key(Language::en, fixtureBlog), key(Language::zh, chapterPath(u"one"_s)),
        key(Language::en, firstLight), key(Language::en, slowCraft)};
    ReaderModel &model = startInEnglish(state);
    model.setShelf(Shelf::recent);
    model.setCategory(u"Method"_s);
    finishListing();
    EXPECT_EQ(
        titles(model.entries()), (QStringList {u"blog fixture (en)"_s, u"One"_s, u"First light"_s, u"Slow craft"_s}))
        << "the category does not narrow the recent shelf";

    model.setQuery(u"light"_s);
    finishSearch();
    EXPECT_EQ(titles(model.entries()), (QStringList {u"One"_s, u"First light"_s}));
    for (const Entry &entry : model.entries())
        EXPECT_TRUE(entry.searchSnippet) << entry.title.toStdString();
}

TEST_F(ReaderModelListingTest, ChoosingTheCurrentLanguageChangesNothing)
{
    ReaderModel &model = startInEnglish();
    int changes = 0;
    // Counting willChange catches a change that is announced even though the language stays the
    // same, which comparing values would miss.
    QObject::connect(&model, &ReaderModel::willChange, [&changes] { ++changes; });
    model.setLanguage(Language::en);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(ReaderModelListingTest, ALanguageSwitchReopensTheSamePath)
{
    ReadingState state = englishState();
    state.recent = {key(Language::en, firstLight)};
    ReaderModel &model = startInEnglish(state);
    model.setShelf(Shelf::journal);
    model.setCategory(u"Method"_s);

    // First light exists at the same path in Chinese, so the reader moves to that version instead
    // of the first entry of the new listing.
    model.setLanguage(Language::zh);
    EXPECT_EQ(model.language(), Language::zh);
    EXPECT_EQ(model.category(), std::nullopt);
    EXPECT_EQ(model.categories(), model.database()->categories(Language::zh, Shelf::journal));
    finishListing();
    EXPECT_EQ(titles(model.entries()), browsed(Language::zh, Shelf::journal, QString()));
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, key(Language::zh, firstLight));
    EXPECT_EQ(model.preferences().recent, state.recent) << "reopening in another language is no visit";
    // The language is saved after saveDelay and not at once, so the clock has to pass it before
    // the file is read.
    m_clock.advance(ReaderModel::saveDelay);
    ASSERT_TRUE(savedState());
    EXPECT_EQ(savedState()->language, Language::zh);
}

TEST_F(ReaderModelListingTest, ALanguageSwitchWithoutTheSamePath)
{
    struct Case
    {
        const char *name;
        RecordKey open;
        QString query;
        // Nothing: the reader is cleared; an empty path: the new listing's first entry opens.
        std::optional<RecordKey> opened;
    };
    // While a text is searched no first entry will arrive, so an entry without a Japanese page is
    // cleared. The chapter stays open under its Chinese key, whatever the interface language.
    const Case cases[] = {
        {"entry only in English, no search", key(Language::en, borrowed), QString(), key(Language::ja, QString())},
        {"entry only in English, while searching", key(Language::en, borrowed), u"light"_s, std::nullopt},
        {"chapter, while searching", key(Language::zh, chapterPath(u"two"_s)), u"light"_s,
            key(Language::zh, chapterPath(u"two"_s))},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        ReadingState state = englishState();
        state.recent = {item.open};
        ReaderModel &model = startInEnglish(state);
        ASSERT_EQ(model.active()->key, item.open);
        model.setQuery(item.query);
        model.setLanguage(Language::ja); // none of the paths exists in Japanese
        if (item.query.isEmpty())
            finishListing();

        if (!item.opened) {
            EXPECT_FALSE(model.active());
        } else if (item.opened->path.isEmpty()) {
            ASSERT_FALSE(model.entries().isEmpty());
            ASSERT_TRUE(model.active());
            EXPECT_EQ(model.active()->key, model.entries().first().key) << "the listing's first entry opens";
        } else {
            ASSERT_TRUE(model.active());
            EXPECT_EQ(model.active()->key, *item.opened);
        }
        // One timer is the save of the language. With a text, the search delay has not run out yet
        // and is the second.
        EXPECT_EQ(m_clock.pendingTimers(), item.query.isEmpty() ? 1 : 2) << "the new language is saved";
    }
}

TEST_F(ReaderModelListingTest, ShelfCountsComeFromThePackage)
{
    package::PackageContent content = modelPackageContent();
    QString counts;
    // Builds one JSON object keyed by language code. Each round puts the opening brace or a comma
    // in front, and the last brace is added after the loop.
    for (const Language language : allLanguages) {
        // English has a different number for each shelf, so a count read from the wrong shelf
        // shows; the other languages have 1 throughout, which reveals a wrong language.
        counts += (counts.isEmpty() ? u"{"_s : u","_s) + u'"' + raw(language) + u"\":"_s
            + (language == Language::en
                    ? u"{\"journal\":3,\"papers\":5,\"books\":7,\"blog\":11,\"meditation\":13,\"tools\":2}"_s
                    : u"{\"journal\":1,\"papers\":1,\"books\":1,\"blog\":1,\"meditation\":1}"_s);
    }
    content.setMeta(u"counts"_s, counts + u'}');
    writeSeed(content);
    ReadingState state = englishState();
    state.saved = {key(Language::en, firstLight), key(Language::zh, chapterPath(u"one"_s))};
    ReaderModel &model = startInEnglish(state);

    // The all shelf sums the five reading shelves, 3 + 5 + 7 + 11 + 13 = 39, and leaves out the 2
    // of tools. Recent and about have no count. Saved counts the English key and not the Chinese
    // chapter, hence 1.
    const std::pair<Shelf, std::optional<qint64>> expected[]
        = {{Shelf::all, 39}, {Shelf::journal, 3}, {Shelf::meditation, 13}, {Shelf::tools, 2},
            {Shelf::recent, std::nullopt}, {Shelf::about, std::nullopt}, {Shelf::saved, 1}};
    for (const auto &[shelf, count] : expected)
        EXPECT_EQ(model.itemCount(shelf), count) << raw(shelf).toStdString();
}

} // namespace

} // namespace nvl::modeltest
