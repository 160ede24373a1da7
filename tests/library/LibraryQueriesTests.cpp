/*
 * Checks what an opened library answers: listings and searches with their excerpts, categories,
 * chapters, links, articles and assets, and how a search is stopped. Most tests add entries to the
 * fixture package, write and open it through the fixture's open(), and compare whole results, in
 * order where order matters. SearchTest shares one set of journal entries that hold their words in
 * different fields, so a hit shows which field was read. Searches listed in two parts are compared
 * with the same search made in one call. The last test asks the seed library.
 */
#include "QtPrinting.h"
#include "library/Article.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/SearchCancelled.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Sha256.h"
#include "support/BuildTree.h"
#include "support/FixturePackage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

using namespace Qt::StringLiterals;
using nvl::package::PackageContent;
using nvl::package::PackageEntry;

namespace nvl {
namespace {

// The path brings its own leading slash: "/books/x/" in Thai becomes the website's address
// followed by "/th/books/x/".
QString pageURL(Language language, const QString &path)
{
    return u"https://"_s + websiteHost() + u'/' + raw(language) + path;
}

// The paths of a listing, in order: what most listing tests compare.
QStringList paths(const QList<Entry> &entries)
{
    // The language is part of each item, so a row of the wrong language shows up even when its
    // path is the expected one.
    QStringList result;
    for (const Entry &entry : entries)
        result.append(raw(entry.key.locale) + u':' + entry.key.path);
    return result;
}

// Takes the fixture's entry and lets the caller change single fields of it. The change comes last
// and is not followed up: a new locale, for example, leaves the url as it was built.
PackageEntry entryWith(Language language, Shelf shelf, const QString &path, const QString &title,
    const std::function<void(PackageEntry &)> &change = {})
{
    PackageEntry entry = testing::fixtureEntry(language, shelf, path, title);
    // The default is an empty std::function, and calling one throws std::bad_function_call.
    if (change)
        change(entry);
    return entry;
}

class LibraryQueriesTest : public ::testing::Test
{
protected:
    // Opens `content` (with its counts brought up to date) without validation.
    std::unique_ptr<LibraryDatabase> open(PackageContent content)
    {
        // `content` is a copy, so bringing the counts up to date does not touch the caller's
        // package. Rows that extra SQL statements add are not counted, which matters to nobody
        // here because the package is opened without validation.
        testing::updateCounts(content);
        // The number gives every package of a test its own file, Library1.sqlite first, so a
        // library that is still open is not overwritten by the next.
        const QUrl url = testing::writeFixturePackage(directory, content, u"Library%1.sqlite"_s.arg(++written));
        return std::make_unique<LibraryDatabase>(url, false);
    }

    // Belongs to the fixture and so outlives the libraries that tests keep in local variables.
    QTemporaryDir directory;
    int written = 0;
};

// --- Listing -------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, ListsTopLevelRecordsNewestFirstThenByRankThenTitle)
{
    PackageContent content = testing::fixturePackageContent();
    // Returns a change for entryWith that sets the two fields which decide the order before the
    // title does.
    const auto dated = [](const QString &date, int rank) {
        return [date, rank](PackageEntry &entry) {
            entry.date = date;
            entry.rank = rank;
        };
    };
    // The rows go in out of order, so the listing cannot be right by following the order of
    // insertion.
    content.entries.append(entryWith(Language::en, Shelf::blog, u"/blog/b/"_s, u"b"_s, dated(u"2026-10-01"_s, 2)));
    content.entries.append(entryWith(Language::en, Shelf::blog, u"/blog/z/"_s, u"z"_s, dated(u"2026-10-01"_s, 1)));
    content.entries.append(entryWith(Language::en, Shelf::blog, u"/blog/a/"_s, u"A"_s, dated(u"2026-10-01"_s, 2)));
    content.entries.append(entryWith(Language::en, Shelf::blog, u"/blog/mid/"_s, u"m"_s, dated(u"2026-09-15"_s, 0)));
    // This row has a parent, which makes it a chapter and keeps it out of a listing without search
    // words.
    content.entries.append(entryWith(Language::en, Shelf::blog, u"/blog/child/"_s, u"c"_s,
        [](PackageEntry &entry) { entry.parent = u"/blog/mid/"_s; }));
    content.entries.append(entryWith(Language::ja, Shelf::blog, u"/blog/ja-only/"_s, u"j"_s));
    const auto library = open(content);

    // The first of October comes before the fifteenth of September. Within that day z leads with
    // rank 1, and the two rows of rank 2 follow by title, A before b. The child and the Japanese
    // row are missing.
    EXPECT_EQ(paths(library->browse(Language::en, Shelf::blog, QString(), std::nullopt, false)),
        (QStringList {
            u"en:/blog/z/"_s, u"en:/blog/a/"_s, u"en:/blog/b/"_s, u"en:/blog/mid/"_s, u"en:/blog/fixture-blog/"_s}));

    // Five entries are the blog's from above, the other four are the fixture's single entries on
    // the remaining shelves.
    const QList<Entry> all = library->browse(Language::en, Shelf::all, QString(), std::nullopt, false);
    EXPECT_EQ(all.size(), 5 + 4) << "every shelf of the language, top level only";
}

TEST_F(LibraryQueriesTest, ReadsEveryFieldOfAnEntry)
{
    PackageContent content = testing::fixturePackageContent();
    // Every field gets a value of its own, so two columns mixed up in reading would show. The rank
    // is negative to check that its sign survives.
    content.entries.append(
        entryWith(Language::th, Shelf::books, u"/books/x/read/one/"_s, u"หนึ่ง"_s, [](PackageEntry &entry) {
            entry.summary = u"สรุป"_s;
            entry.category = u"หมวด"_s;
            entry.date = u"2026-01-02"_s;
            entry.parent = u"/books/x/"_s;
            entry.rank = -7;
        }));
    const auto library = open(content);

    const std::optional<Entry> entry = library->entry({Language::th, u"/books/x/read/one/"_s});
    ASSERT_TRUE(entry);
    // Comparing the whole object also covers the fields not set here: an entry read by its key has
    // to come without an excerpt, as a new Entry does.
    Entry expected;
    expected.key = {Language::th, u"/books/x/read/one/"_s};
    expected.shelf = Shelf::books;
    expected.title = u"หนึ่ง"_s;
    expected.summary = u"สรุป"_s;
    expected.category = u"หมวด"_s;
    expected.date = u"2026-01-02"_s;
    expected.url = Url(pageURL(Language::th, u"/books/x/read/one/"_s));
    expected.parent = u"/books/x/"_s;
    expected.order = -7;
    EXPECT_EQ(*entry, expected);
    // The path alone does not identify a record; the same path under another language finds
    // nothing.
    EXPECT_FALSE(library->entry({Language::en, u"/books/x/read/one/"_s})) << "another language";
}

TEST_F(LibraryQueriesTest, ListsAtMostTwoThousandEntries)
{
    PackageContent content = testing::fixturePackageContent();
    // One row more than a listing holds, in addition to whatever the fixture has on this shelf.
    for (int index = 0; index < 2001; ++index)
        content.entries.append(entryWith(Language::vi, Shelf::papers, u"/papers/p%1/"_s.arg(index), u"p"_s));
    const auto library = open(content);

    EXPECT_EQ(library->browse(Language::vi, Shelf::papers, QString(), std::nullopt, false).size(), 2000);
}

TEST_F(LibraryQueriesTest, SkipsRowsItCannotShowButStillReadsTheirArticles)
{
    PackageContent content = testing::fixturePackageContent();
    // Each change spoils one field of an otherwise good row, so a row that is listed after all
    // points to the check that let it pass.
    const struct
    {
        const char *name;
        std::function<void(PackageEntry &)> change;
    } unshowable[] = {
        {"unknown language", [](PackageEntry &entry) { entry.locale = u"fr"_s; }},
        {"upper-case language", [](PackageEntry &entry) { entry.locale = u"EN"_s; }},
        {"unknown shelf", [](PackageEntry &entry) { entry.section = u"podcasts"_s; }},
        {"shelf in other case", [](PackageEntry &entry) { entry.section = u"Journal"_s; }},
        {"foreign host", [](PackageEntry &entry) { entry.url = u"https://other.example/en/journal/x/"_s; }},
        {"plain http", [](PackageEntry &entry) { entry.url = u"http://"_s + websiteHost() + u"/en/journal/x/"_s; }},
        {"explicit port", [](PackageEntry &entry) { entry.url = u"https://"_s + websiteHost() + u":443/en/x/"_s; }},
        {"not a URL", [](PackageEntry &entry) { entry.url = u"journal/x"_s; }},
    };
    QStringList ids;
    for (const auto &row : unshowable) {
        // The number in the path is the row's position in the table above, because one id is added
        // per round. ids.at(2) below is thus the unknown shelf and ids.at(4) the foreign host.
        const QString path = u"/journal/skipped-%1/"_s.arg(ids.size());
        PackageEntry entry = entryWith(Language::en, Shelf::journal, path, u"Skipped"_s, row.change);
        // One word shared by all the spoiled rows lets a single search show that none of them
        // comes back as a hit either.
        entry.search = u"skippedrow"_s;
        entry.body = u"<p>Body of "_s + path + u"</p>"_s;
        content.entries.append(entry);
        ids.append(path);
    }
    const auto library = open(content);

    EXPECT_EQ(paths(library->browse(Language::en, Shelf::journal, QString(), std::nullopt, false)),
        QStringList {u"en:/journal/fixture-journal/"_s});
    EXPECT_TRUE(library->browse(Language::en, Shelf::all, u"skippedrow"_s, std::nullopt, true).isEmpty());
    for (qsizetype index = 0; index < ids.size(); ++index) {
        SCOPED_TRACE(unshowable[index].name);
        // The first two rows cannot be found under English because their language text differs.
        // The others do match the key and are left out for what they hold.
        EXPECT_FALSE(library->entry({Language::en, ids.at(index)}));
    }
    // The article is read by key, whatever its row holds (the unknown-language rows
    // have no key to ask with).
    EXPECT_EQ(library->article({Language::en, ids.at(2)}).body, u"<p>Body of "_s + ids.at(2) + u"</p>"_s);
    EXPECT_EQ(library->article({Language::en, ids.at(4)}).body, u"<p>Body of "_s + ids.at(4) + u"</p>"_s);
}

TEST_F(LibraryQueriesTest, SkipsChaptersWithUnshowableRowsToo)
{
    PackageContent content = testing::fixturePackageContent();
    content.entries.append(testing::fixtureChapter(Language::en, u"/books/b/"_s, u"one"_s, u"One"_s, 1));
    // The url is changed after the chapter was built, so language, parent and rank still fit and
    // the foreign host is the one reason to leave it out.
    PackageEntry foreign = testing::fixtureChapter(Language::en, u"/books/b/"_s, u"two"_s, u"Two"_s, 2);
    foreign.url = u"https://other.example/en/books/b/read/two/"_s;
    content.entries.append(foreign);
    const auto library = open(content);

    EXPECT_EQ(paths(library->chapters(u"/books/b/"_s, Language::en)), QStringList {u"en:/books/b/read/one/"_s});
}

TEST_F(LibraryQueriesTest, AFailingStepIsCorrupt)
{
    PackageContent content = testing::fixturePackageContent();
    // Enough rows for the entries table to need interior pages.
    for (int index = 0; index < 400; ++index) {
        content.entries.append(entryWith(Language::en, Shelf::papers, u"/papers/p%1/"_s.arg(index), u"Paper"_s,
            [](PackageEntry &entry) { entry.body = QString(u'x').repeated(200); }));
    }
    testing::updateCounts(content);
    // Written here and not through open(), because the file has to be damaged after it is written
    // and before it is opened.
    const QUrl url = testing::writeFixturePackage(directory, content);
    testing::damageRootPage(url.toLocalFile(), u"entries"_s);
    // Opening without validation does not read the entries, so the damage is left for the queries
    // below to meet.
    const LibraryDatabase library(url, false);

    // Gives the kind of LibraryError a query ended with, or nothing when it returned normally.
    // Nothing compares unequal to any kind, so a query that wrongly succeeds fails the check.
    const auto kindOf = [](const std::function<void()> &query) -> std::optional<LibraryError::Kind> {
        try {
            query();
        } catch (const LibraryError &error) {
            return error.kind();
        }
        return std::nullopt;
    };
    EXPECT_EQ(kindOf([&] { library.browse(Language::en, Shelf::papers, QString(), std::nullopt, false); }),
        LibraryError::Kind::corrupt);
    EXPECT_EQ(kindOf([&] { library.browse(Language::en, Shelf::papers, u"paper"_s, std::nullopt, true); }),
        LibraryError::Kind::corrupt);
    EXPECT_EQ(kindOf([&] { library.categories(Language::en, Shelf::papers); }), LibraryError::Kind::corrupt);
    EXPECT_EQ(kindOf([&] { library.entry({Language::en, u"/papers/p1/"_s}); }), LibraryError::Kind::corrupt);
    // The book does not exist, but looking for its chapters still has to read the damaged table.
    // The failure must not be taken for a book without chapters.
    EXPECT_EQ(kindOf([&] { library.chapters(u"/books/x/"_s, Language::en); }), LibraryError::Kind::corrupt);
    // An article that cannot be read is reported as unavailable, even when the cause is the same
    // damaged page that makes the other queries corrupt.
    EXPECT_EQ(kindOf([&] { library.article({Language::en, u"/papers/p1/"_s}); }), LibraryError::Kind::unavailable);
}

// --- Search words and matching ---------------------------------------------------------

TEST(SearchWords, TakesEightWordsOfTheFirst160Characters)
{
    // Each repetition is a letter and a combining accent: two code units, but one character to a
    // reader. Cutting by code units would end the query far too early.
    const QString decomposed = u"e\u0301"_s.repeated(154); // 154 characters, 308 code units
    // The limit counts the spaces as well. 155 letters and a space make 156 characters, which
    // leaves four of "bcdefgh", so "bcde". The x, 154 accented letters and a space also make 156
    // and leave "abcd". After 159 emoji and a space nothing is left, and "ab" disappears
    // altogether.
    const struct
    {
        const char *name;
        QString query;
        QStringList words;
    } cases[] = {
        {"empty", QString(), {}},
        {"white space only", u" \t\n\u3000\u2028\u00A0 "_s, {}},
        {"Unicode white space separates", u"slow\u3000reading\u2029notes\u00A0now\u0085then"_s,
            {u"slow"_s, u"reading"_s, u"notes"_s, u"now"_s, u"then"_s}},
        {"words as typed", u"  Café   NOTES "_s, {u"Café"_s, u"NOTES"_s}},
        {"nine words use eight", u"1 2 3 4 5 6 7 8 9"_s,
            {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}},
        {"cut inside a word", QString(u'a').repeated(155) + u" bcdefgh"_s, {QString(u'a').repeated(155), u"bcde"_s}},
        {"counted in user-perceived characters", u"x"_s + decomposed + u" abcdXYZ"_s, {u"x"_s + decomposed, u"abcd"_s}},
        {"emoji sequences are one character each", u"👩\u200D👩\u200D👧"_s.repeated(159) + u" ab"_s,
            {u"👩\u200D👩\u200D👧"_s.repeated(159)}},
    };
    for (const auto &wordsCase : cases) {
        SCOPED_TRACE(wordsCase.name);
        // The words come back as typed, without a change of case or composition. The function is
        // static, so no package is needed.
        EXPECT_EQ(LibraryDatabase::searchWords(wordsCase.query), wordsCase.words);
    }
}

class SearchTest : public LibraryQueriesTest
{
protected:
    // Builds one library for all the tests of this class. Apart from the rows that test NULL, each
    // word sought stands in one field of one entry, so the path of a hit tells which field
    // matched.
    void SetUp() override
    {
        PackageContent content = testing::fixturePackageContent();
        const auto add = [&content](const QString &slug, const std::function<void(PackageEntry &)> &change) {
            content.entries.append(
                entryWith(Language::en, Shelf::journal, u"/journal/"_s + slug + u'/', u"Plain title"_s, change));
        };
        add(u"title"_s, [](PackageEntry &e) { e.title = u"Slow Reading"_s; });
        add(u"decomposed-title"_s, [](PackageEntry &e) { e.title = u"Cafe\u0301 NOTES"_s; });
        add(u"summary"_s, [](PackageEntry &e) { e.summary = u"ÄRGER im Büro"_s; });
        add(u"category"_s, [](PackageEntry &e) { e.category = u"Thinking"_s; });
        add(u"search-column"_s, [](PackageEntry &e) { e.search = u"hidden keyword Ωmega"_s; });
        // Holds a word that stands in the body and nowhere else, to show that a search does not
        // look there.
        add(u"body"_s, [](PackageEntry &e) { e.body = u"<p>bodyonly</p>"_s; });
        // These two rows carry their word in the title, which is searched. What keeps them from
        // being found is the NULL set in another column further down.
        add(u"null-summary"_s, [](PackageEntry &e) { e.title = u"nullword"_s; });
        add(u"null-search"_s, [](PackageEntry &e) { e.title = u"nullsearch"_s; });
        add(u"eight-words"_s,
            [](PackageEntry &e) { e.search = u"alpha bravo charlie delta echo foxtrot golf hotel"_s; });
        // The x, 154 accented letters, the space and "abcd" are exactly 160 characters. The
        // letters are composed here and decomposed in the query that looks for them.
        add(u"long-word"_s, [](PackageEntry &e) { e.search = u"x"_s + u"\u00E9"_s.repeated(154) + u" abcd"_s; });
        // A chapter of the fixture's own book, which a search can find and a plain listing of the
        // shelf leaves out.
        content.entries.append(testing::fixtureChapter(
            Language::en, u"/books/fixture-books/"_s, u"ch"_s, u"Chapter about gardening"_s, 1));
        // The columns are set to NULL in the written package. The counts stay right, because title
        // and body are what makes an entry count.
        content.extraStatements = {u"UPDATE entries SET summary=NULL WHERE id='/journal/null-summary/'"_s,
            u"UPDATE entries SET search=NULL WHERE id='/journal/null-search/'"_s};
        library = open(content);
    }

    QStringList found(Shelf shelf, const QString &query)
    {
        return paths(library->browse(Language::en, shelf, query, std::nullopt, false));
    }

    std::unique_ptr<LibraryDatabase> library;
};

TEST_F(SearchTest, MatchesTitleSummaryCategoryAndSearchTextIgnoringCaseAndComposition)
{
    // Both sides are brought to lower case and composed form before they are compared, but accents
    // are kept, so "cafe" does not find "café". All words have to occur, in any order. In the last
    // row the cut leaves "abcd" of "abcdXYZ"; uncut, that word would occur nowhere and the entry
    // would not be found.
    const struct
    {
        const char *name;
        QString query;
        QStringList expected;
    } cases[] = {
        {"title, other case", u"reading"_s, {u"en:/journal/title/"_s}},
        {"title, query in upper case", u"READING"_s, {u"en:/journal/title/"_s}},
        {"decomposed title, composed query", u"café notes"_s, {u"en:/journal/decomposed-title/"_s}},
        {"decomposed title, decomposed query", u"CAFE\u0301"_s, {u"en:/journal/decomposed-title/"_s}},
        {"summary, non-ASCII capitals", u"ärger BÜRO"_s, {u"en:/journal/summary/"_s}},
        {"category", u"THINKING"_s, {u"en:/journal/category/"_s}},
        {"search column", u"ωMEGA hidden"_s, {u"en:/journal/search-column/"_s}},
        {"words in any order, across fields", u"reading slow"_s, {u"en:/journal/title/"_s}},
        {"a word inside a longer word", u"ead"_s, {u"en:/journal/title/"_s}},
        {"every word must occur", u"reading notes"_s, {}},
        {"the body is not searched", u"bodyonly"_s, {}},
        {"a NULL summary never matches", u"nullword"_s, {}},
        {"a NULL search text never matches", u"nullsearch"_s, {}},
        {"diacritics count", u"cafe notes"_s, {}},
        {"nine words use the first eight", u"alpha bravo charlie delta echo foxtrot golf hotel nomatch"_s,
            {u"en:/journal/eight-words/"_s}},
        {"all eight are used", u"alpha bravo charlie delta echo foxtrot golf nomatch"_s, {}},
        {"the query is cut after 160 characters", u"x"_s + u"e\u0301"_s.repeated(154) + u" abcdXYZ"_s,
            {u"en:/journal/long-word/"_s}},
    };
    for (const auto &searchCase : cases) {
        SCOPED_TRACE(searchCase.name);
        EXPECT_EQ(found(Shelf::journal, searchCase.query), searchCase.expected);
    }
}

TEST_F(SearchTest, AQueryOfWhiteSpaceListsTopLevelRecordsAndASearchAlsoFindsChapters)
{
    // The chapter about gardening also lies on this shelf. Its absence here is what sets a listing
    // apart from the searches below.
    const QStringList topLevel = found(Shelf::books, QString());
    EXPECT_EQ(topLevel, QStringList {u"en:/books/fixture-books/"_s});
    // A query of white space holds no words and has to behave like an empty one, not like a search
    // that finds nothing.
    EXPECT_EQ(found(Shelf::books, u" \n\t\u3000"_s), topLevel);
    EXPECT_EQ(found(Shelf::books, u"gardening"_s), QStringList {u"en:/books/fixture-books/read/ch/"_s});
    EXPECT_EQ(found(Shelf::all, u"gardening"_s), QStringList {u"en:/books/fixture-books/read/ch/"_s});
}

TEST_F(SearchTest, HitsCarryTheirExcerptOnlyWhenAsked)
{
    const QList<Entry> plain = library->browse(Language::en, Shelf::journal, u"reading"_s, std::nullopt, false);
    ASSERT_EQ(plain.size(), 1);
    // The excerpt costs extra work per hit, so it has to be left out unless the caller asks for
    // it.
    EXPECT_FALSE(plain.first().searchSnippet);

    const QList<Entry> withSnippets = library->browse(Language::en, Shelf::journal, u"reading"_s, std::nullopt, true);
    ASSERT_EQ(withSnippets.size(), 1);
    // The lines below read through the optional, so the test must stop here if there is no
    // excerpt.
    ASSERT_TRUE(withSnippets.first().searchSnippet);
    EXPECT_EQ(withSnippets.first().searchSnippet->text, u"Slow Reading"_s) << "found in the title";
    EXPECT_EQ(withSnippets.first().searchSnippet->findTerm, u"reading"_s);
    // Ranges count UTF-8 bytes and leave out their end: "Slow " takes bytes 0 to 4, and the seven
    // letters of "Reading" reach from 5 up to 12.
    EXPECT_EQ(withSnippets.first().searchSnippet->highlights, (QList<Utf8Range> {{5, 12}}));

    const QList<Entry> hidden = library->browse(Language::en, Shelf::journal, u"hidden"_s, std::nullopt, true);
    ASSERT_EQ(hidden.size(), 1);
    // The word stands in the search column, which is not shown to readers. The entry is a hit, but
    // there is no visible text to take an excerpt from.
    EXPECT_FALSE(hidden.first().searchSnippet) << "found through the search text alone";

    const QList<Entry> listing = library->browse(Language::en, Shelf::journal, u" "_s, std::nullopt, true);
    // none_of is true for an empty list, so the list has to be shown to have entries first.
    EXPECT_FALSE(listing.isEmpty());
    EXPECT_TRUE(std::none_of(listing.begin(), listing.end(), [](const Entry &e) { return e.searchSnippet; }))
        << "a listing without words has no excerpts";
}

// A chapter's body that opens with a heading repeating the chapter's title (which the
// reader leaves out) gives its excerpt from below that heading, never the title again;
// a first heading that says something else, or a book that is no chapter, is read as it is.
TEST_F(LibraryQueriesTest, AChaptersExcerptIsNotItsRepeatedTitle)
{
    PackageContent content = testing::fixturePackageContent();
    const QString book = u"/books/method/"_s;
    // Replaces the body that the helper wrote, since the excerpt is taken from there.
    const auto chapter = [&](const QString &slug, const QString &title, const QString &body, int rank) {
        PackageEntry entry = testing::fixtureChapter(Language::en, book, slug, title, rank);
        entry.body = body;
        content.entries.append(entry);
    };
    // White space before the heading does not keep it from being recognised as the repeated title.
    chapter(u"what"_s, u"What a method is"_s,
        u"\n  <h2 id=\"what\">What a method is</h2>\n<p>A habit is not a method, which is chosen.</p>"_s, 1);
    // The heading differs from the title in its source only. With the entities decoded, the em
    // element removed and the double space reduced to one, the two are equal, so the heading is
    // left out.
    chapter(u"quoted"_s, u"Method \"enough\" & more"_s,
        u"<h3 id=\"q\">Method &quot;enough&quot; <em>&amp;</em>  more</h3><p>Each method stops.</p>"_s, 2);
    // The heading shares a word with the title but is not the same text. It stays in the body and,
    // holding the search word, supplies the excerpt.
    chapter(u"other"_s, u"Method steps"_s, u"<h2 id=\"o\">A method in steps</h2><p>Then a method.</p>"_s, 3);
    // The heading repeats the title, but at level five it is read as ordinary text. The two
    // headings left out above are of levels two and three.
    chapter(u"deep"_s, u"Method depth"_s, u"<h5 id=\"d\">Method depth</h5><p>A method below.</p>"_s, 4);
    // Without a parent this is a book and no chapter, so its first heading counts even though it
    // repeats the title.
    content.entries.append(entryWith(Language::en, Shelf::books, u"/books/own/"_s, u"A method book"_s,
        [](PackageEntry &e) { e.body = u"<h2 id=\"t\">A method book</h2><p>The method within.</p>"_s; }));
    nvl::testing::updateCounts(content);
    const std::unique_ptr<LibraryDatabase> library = open(content);

    const QHash<QString, QString> expected {
        {u"en:/books/method/read/what/"_s, u"A habit is not a method, which is chosen."_s},
        {u"en:/books/method/read/quoted/"_s, u"Each method stops."_s},
        {u"en:/books/method/read/other/"_s, u"A method in steps"_s},
        {u"en:/books/method/read/deep/"_s, u"Method depth"_s},
        {u"en:/books/own/"_s, u"A method book"_s},
    };
    // Compares by key, since the order is not the point here. A hit without an excerpt is entered
    // as "-", so it differs from a missing hit, and an unexpected hit fails the comparison too.
    const auto check = [&expected](const QList<Entry> &hits) {
        QHash<QString, QString> excerpts;
        for (const Entry &hit : hits)
            excerpts.insert(
                raw(hit.key.locale) + u':' + hit.key.path, hit.searchSnippet ? hit.searchSnippet->text : u"-"_s);
        EXPECT_EQ(excerpts, expected);
    };
    check(library->browse(Language::en, Shelf::books, u"method"_s, std::nullopt, true));
    // With no rows excerpted at first, all excerpts come from the second call, which reads the
    // bodies again. The rule about repeated titles has to hold on that path as well.
    SearchListing inParts = library->browseExcerptingFirst(Language::en, Shelf::books, u"method"_s, std::nullopt, 0);
    library->addRemainingSnippets(inParts);
    check(inParts.entries);
}

TEST_F(SearchTest, SearchTermsReachSqlOnlyAsParameters)
{
    // Put into the SQL text, these words would end the string and the call around them. As bound
    // parameters they are plain text that no entry contains, so the search is empty and raises no
    // error.
    EXPECT_TRUE(found(Shelf::journal, u"')--"_s).isEmpty());
    EXPECT_TRUE(found(Shelf::journal, u"x'),1)=1"_s).isEmpty());
    // The category takes a path of its own into the query. Read as SQL, this value would make the
    // condition true for every row.
    const QList<Entry> byCategory = library->browse(Language::en, Shelf::journal, QString(), u"' OR 1=1 --"_s, false);
    EXPECT_TRUE(byCategory.isEmpty());
}

// A package may hold its entries without a key, without any index, without a rowid,
// or with a column that takes a name of the rowid: each hit's excerpt still comes from
// its own row's body.
TEST_F(LibraryQueriesTest, EachHitsExcerptComesFromItsOwnRow)
{
    // Names the columns in the order in which `declared` creates them, because the rows are copied
    // by position.
    const QString columns = u"locale,id,section,title,summary,category,date,url,parent,rank,body,search,headings"_s;
    const QString declared = u"locale TEXT, id, section TEXT, title TEXT, summary TEXT, category TEXT, date TEXT, "
                             "url TEXT, parent TEXT, rank INTEGER, body TEXT, search TEXT, headings TEXT"_s;
    // Gives the entries table another shape after it was filled: a new table is created, the rows
    // are copied, the old table is dropped and the new one takes its name. Columns that only the
    // new table has stand at its end, and `extraColumns` supplies a constant for each of them.
    const auto rebuilt = [&](const QString &create, const QString &extraColumns = QString()) {
        return QStringList {create, u"INSERT INTO rebuilt SELECT "_s + columns + extraColumns + u" FROM entries"_s,
            u"DROP TABLE entries"_s, u"ALTER TABLE rebuilt RENAME TO entries"_s};
    };
    // A second row under the key of the first, listed after it, with a body of its own.
    const QString duplicate = u"INSERT INTO entries("_s + columns
        + u") SELECT locale,id,section,title,summary,category,date,url,"
          "parent,2,'<p>second marker body</p>',search,headings FROM entries "
          "WHERE id='/journal/twice/'"_s;
    // Turns the key of one row into a BLOB. SQLite does not treat a BLOB and a TEXT of the same
    // bytes as equal, so fetching this row's body by its text key would find nothing.
    const QString blobID = u"UPDATE entries SET id=CAST(id AS BLOB) WHERE id='/journal/blob/'"_s;
    const struct
    {
        // The tables differ in what identifies a row. Two rows can share a key, and the name rowid
        // can belong to an ordinary column that holds 1 in every row, so neither the key nor that
        // name is enough to find a hit's body again.
        const char *name;
        QStringList statements;
        bool duplicates; // a table without rowid cannot hold two rows of one key
    } cases[] = {
        {"no key and no index", rebuilt(u"CREATE TABLE rebuilt("_s + declared + u')') + QStringList {duplicate, blobID},
            true},
        {"an index on locale and section only",
            rebuilt(u"CREATE TABLE rebuilt("_s + declared + u')')
                + QStringList {u"CREATE INDEX by_section ON entries(locale, section)"_s, duplicate, blobID},
            true},
        {"without rowid",
            rebuilt(u"CREATE TABLE rebuilt("_s + declared + u", PRIMARY KEY(locale, id)) WITHOUT ROWID"_s)
                + QStringList {blobID},
            false},
        {"a column named rowid",
            rebuilt(u"CREATE TABLE rebuilt("_s + declared + u", rowid INTEGER)"_s, u",1"_s)
                + QStringList {duplicate, blobID},
            true},
        {"columns named rowid, _rowid_ and oid",
            rebuilt(u"CREATE TABLE rebuilt("_s + declared + u", RowID INTEGER, _rowid_ INTEGER, oid INTEGER)"_s,
                u",1,1,1"_s)
                + QStringList {duplicate, blobID},
            true},
    };
    for (const auto &tableCase : cases) {
        SCOPED_TRACE(tableCase.name);
        PackageContent content = testing::fixturePackageContent();
        for (const QString &slug : {u"twice"_s, u"blob"_s}) {
            content.entries.append(
                entryWith(Language::en, Shelf::journal, u"/journal/"_s + slug + u'/', slug, [&slug](PackageEntry &e) {
                    // Both rows are found through the same word, and each body names its own row,
                    // so an excerpt taken from the wrong row can be recognised.
                    e.search = u"marker"_s;
                    // The duplicate gets rank 2 in the SQL above. With rank 1 here the original is
                    // listed before it, and "blob" comes before "twice" by title.
                    e.rank = 1;
                    e.body = u"<p>"_s + slug + u" marker body</p>"_s;
                }));
        }
        content.extraStatements = tableCase.statements;
        const std::unique_ptr<LibraryDatabase> library = open(content);

        QStringList excerpts;
        // Here the excerpts are made in the same call as the listing; the second half of the loop
        // checks the path that goes back for them.
        for (const Entry &entry : library->browse(Language::en, Shelf::journal, u"marker"_s, std::nullopt, true))
            excerpts.append(entry.key.path + u": "_s + (entry.searchSnippet ? entry.searchSnippet->text : u"-"_s));
        QStringList expected {u"/journal/blob/: blob marker body"_s, u"/journal/twice/: twice marker body"_s};
        if (tableCase.duplicates)
            expected.append(u"/journal/twice/: second marker body"_s);
        EXPECT_EQ(excerpts, expected);

        // The rest's bodies, read again after the listing, are still each row's own.
        SearchListing inParts
            = library->browseExcerptingFirst(Language::en, Shelf::journal, u"marker"_s, std::nullopt, 1);
        // One row already has its excerpt. The one or two that are left have to be found again
        // without help from the key, which the duplicate shares with its original.
        library->addRemainingSnippets(inParts);
        EXPECT_EQ(inParts.entries, library->browse(Language::en, Shelf::journal, u"marker"_s, std::nullopt, true));
    }
}

// A search listed in two parts: the first part lists every hit of browse, the first
// rows with browse's excerpts and the rest without; completed, it is browse's listing.
TEST_F(LibraryQueriesTest, ASearchInTwoPartsCompletesToTheListingOfOneSearch)
{
    PackageContent content = testing::fixturePackageContent();
    // Six of these rows are skipped for their foreign url, those numbered 9, 19 and so on up to
    // 59. That leaves 54 hits, more than the forty that the first cases excerpt.
    constexpr int hits = 60;
    for (int index = 0; index < hits; ++index) {
        // Found in the body, in the title only, or through the search text alone; every
        // tenth row is one the listing skips.
        content.entries.append(entryWith(Language::en, Shelf::journal, u"/journal/e%1/"_s.arg(index),
            index % 3 == 1 ? u"Marker title %1"_s.arg(index) : u"Title %1"_s.arg(index), [index](PackageEntry &e) {
                // The remainder keeps the day between 01 and 28. Rows 0, 28 and 56 share the first
                // of January, so rank has to decide among them and both listings must do it alike.
                e.date = u"2026-01-%1"_s.arg(1 + index % 28, 2, 10, QChar(u'0'));
                e.rank = index;
                e.search = u"marker word"_s;
                e.category = index % 2 ? u"Method"_s : u"Notes"_s;
                // The remainder by three decides where the word is visible: 0 in the body, 1 in
                // the title, 2 in neither. The last kind is a hit without an excerpt.
                e.body = index % 3 == 0 ? u"<p>Lead.</p><p>Line %1 with the MARKER and a word.</p>"_s.arg(index)
                                        : u"<p>Nothing to find.</p>"_s;
                if (index % 10 == 9)
                    e.url = u"https://elsewhere.example/"_s;
            }));
    }
    const std::unique_ptr<LibraryDatabase> library = open(content);

    // The row counts cover both ends: none first, fewer than the hits, and more than there are,
    // where the first part is already the whole listing.
    const struct
    {
        const char *name;
        QString query;
        std::optional<QString> category;
        qsizetype excerptedRows;
    } cases[] = {
        {"the first forty", u"marker"_s, std::nullopt, 40},
        {"two words", u"word marker"_s, std::nullopt, 40},
        {"none first", u"marker"_s, std::nullopt, 0},
        {"one", u"MARKER"_s, std::nullopt, 1},
        {"more rows than hits", u"marker"_s, std::nullopt, 100},
        {"with a category", u"marker"_s, u"Method"_s, 5},
        {"no hit", u"absent"_s, std::nullopt, 40},
        {"no words", u" "_s, std::nullopt, 40},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        const QList<Entry> whole = library->browse(Language::en, Shelf::journal, item.query, item.category, true);
        SearchListing inParts = library->browseExcerptingFirst(
            Language::en, Shelf::journal, item.query, item.category, item.excerptedRows);

        EXPECT_EQ(paths(inParts.entries), paths(whole)) << "every hit in the first part, in order";
        const qsizetype excerpted = std::min(item.excerptedRows, whole.size());
        // Without words there is nothing to excerpt, so the listing counts as complete from the
        // start and all its rows as done, though none has an excerpt. With words and a wish for
        // 100 rows, the count stops at the number of hits.
        ASSERT_EQ(inParts.excerpted, item.query.trimmed().isEmpty() ? whole.size() : excerpted);
        EXPECT_EQ(inParts.complete(), inParts.excerpted == whole.size());
        for (qsizetype index = 0; index < whole.size(); ++index) {
            // The value is compared with the whole listing and not just tested for being there,
            // because a row that is done may still have no excerpt. Rows beyond the first part
            // must have none yet.
            const std::optional<SearchSnippet> expected
                = index < inParts.excerpted ? whole.at(index).searchSnippet : std::nullopt;
            EXPECT_EQ(inParts.entries.at(index).searchSnippet, expected) << "row " << index;
        }

        // This is also called on listings that are complete already, where it has to leave
        // everything as it is.
        library->addRemainingSnippets(inParts);
        EXPECT_TRUE(inParts.complete());
        EXPECT_EQ(inParts.entries, whole);
    }
    ASSERT_GT(library->browse(Language::en, Shelf::journal, u"marker"_s, std::nullopt, false).size(), 50)
        << "the fixture lists more hits than the first part excerpts";
}

TEST_F(LibraryQueriesTest, AStopLeavesTheRestOfATwoPartSearchWithoutExcerpts)
{
    PackageContent content = testing::fixturePackageContent();
    for (int index = 0; index < 5; ++index) {
        content.entries.append(entryWith(Language::en, Shelf::journal, u"/journal/e%1/"_s.arg(index), u"Marker"_s,
            [](PackageEntry &e) { e.body = u"<p>marker body</p>"_s; }));
    }
    const std::unique_ptr<LibraryDatabase> library = open(content);
    SearchListing inParts = library->browseExcerptingFirst(Language::en, Shelf::journal, u"marker"_s, std::nullopt, 2);
    ASSERT_FALSE(inParts.complete());
    // A copy taken before the stop, so that the check below can show that the cancelled call
    // changed nothing.
    const SearchListing firstPart = inParts;

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(library->addRemainingSnippets(inParts, stop.get_token()), SearchCancelled);
    // The call either completes the listing or leaves it alone. A caller that was cancelled can go
    // on showing the first part.
    EXPECT_EQ(inParts, firstPart);
    // A token that is already stopped cancels the first part too, so no listing comes back from
    // it.
    EXPECT_THROW(
        library->browseExcerptingFirst(Language::en, Shelf::journal, u"marker"_s, std::nullopt, 2, stop.get_token()),
        SearchCancelled);
}

// Qt's UTF-8 decoding drops a byte-order mark that starts a text; stored text keeps it,
// in what is read and in what a search compares.
TEST_F(LibraryQueriesTest, TextKeepsAByteOrderMarkThatStartsIt)
{
    PackageContent content = testing::fixturePackageContent();
    // One field starts with two marks, because dropping just the first would still leave one and
    // could pass unnoticed in a looser comparison.
    content.entries.append(
        entryWith(Language::en, Shelf::journal, u"/journal/marked/"_s, u"\uFEFFMarked title"_s, [](PackageEntry &e) {
            e.summary = u"\uFEFF\uFEFFTwo marks"_s;
            e.category = u"\uFEFFCategory"_s;
            e.body = u"\uFEFF<p>Body</p>"_s;
        }));
    // The same word without any mark, to show that a mark in the query is compared and not
    // ignored.
    content.entries.append(entryWith(Language::en, Shelf::journal, u"/journal/plain/"_s, u"Plain title"_s));
    const std::unique_ptr<LibraryDatabase> library = open(content);

    const RecordKey marked {Language::en, u"/journal/marked/"_s};
    const std::optional<Entry> entry = library->entry(marked);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, u"\uFEFFMarked title"_s);
    EXPECT_EQ(entry->summary, u"\uFEFF\uFEFFTwo marks"_s);
    EXPECT_EQ(entry->category, u"\uFEFFCategory"_s);
    EXPECT_EQ(library->article(marked).body, u"\uFEFF<p>Body</p>"_s);

    // The mark counts as a character like any other. "title" with a mark before it finds nothing,
    // as in the marked entry a space stands before that word and the mark is further ahead.
    const struct
    {
        const char *name;
        QString query;
        QStringList expected;
    } cases[] = {
        {"the mark alone", u"\uFEFF"_s, {u"en:/journal/marked/"_s}},
        {"a word that starts with the mark", u"\uFEFFmarked"_s, {u"en:/journal/marked/"_s}},
        {"two marks", u"\uFEFF\uFEFFtwo"_s, {u"en:/journal/marked/"_s}},
        {"the mark where the text has none", u"\uFEFFtitle"_s, {}},
        {"a word without the mark", u"title"_s, {u"en:/journal/marked/"_s, u"en:/journal/plain/"_s}},
    };
    for (const auto &searchCase : cases) {
        SCOPED_TRACE(searchCase.name);
        QStringList found = paths(library->browse(Language::en, Shelf::journal, searchCase.query, std::nullopt, false));
        // The rows are sorted because this test is about what is found and not about the order of
        // the listing.
        found.sort();
        EXPECT_EQ(found, searchCase.expected);
    }

    const QList<Entry> hits = library->browse(Language::en, Shelf::journal, u"marked"_s, std::nullopt, true);
    ASSERT_EQ(hits.size(), 1);
    ASSERT_TRUE(hits.first().searchSnippet);
    EXPECT_EQ(hits.first().searchSnippet->text, u"\uFEFFMarked title"_s);
    // The mark takes three bytes in UTF-8, so the six letters of "Marked" are bytes 3 up to 9. Had
    // it been dropped, the range would start at 0.
    EXPECT_EQ(hits.first().searchSnippet->highlights, (QList<Utf8Range> {{3, 9}}));
}

// --- Categories ---------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, ACategoryOnTheBlogAlsoFindsItsSubCategoriesElsewhereOnlyItself)
{
    PackageContent content = testing::fixturePackageContent();
    const auto categorised
        = [](const QString &category) { return [category](PackageEntry &entry) { entry.category = category; }; };
    // The same four categories go onto three shelves, so a difference in the results comes from
    // the shelf's own rule.
    for (const Shelf shelf : {Shelf::blog, Shelf::meditation, Shelf::papers}) {
        const QString prefix = u'/' + raw(shelf) + u'/';
        content.entries.append(entryWith(Language::en, shelf, prefix + u"life/"_s, u"t"_s, categorised(u"Life"_s)));
        content.entries.append(
            entryWith(Language::en, shelf, prefix + u"kyoto/"_s, u"t"_s, categorised(u"Life · Kyoto"_s)));
        // Begins with the letters of "Life" but is no part of it. A comparison by prefix alone
        // would list it.
        content.entries.append(
            entryWith(Language::en, shelf, prefix + u"style/"_s, u"t"_s, categorised(u"Lifestyle"_s)));
        // The separator is a dot with a space on each side. Here the second space is missing, so
        // this is a category of its own and not one below "Life".
        content.entries.append(
            entryWith(Language::en, shelf, prefix + u"dot/"_s, u"t"_s, categorised(u"Life ·Kyoto"_s)));
    }
    const auto library = open(content);

    const auto listed = [&library](Shelf shelf, const QString &category) {
        QStringList found = paths(library->browse(Language::en, shelf, QString(), category, false));
        found.sort();
        return found;
    };
    // The main category brings its sub-category along on the blog and on the meditation shelf; on
    // the papers shelf the name has to be equal. Asking for the sub-category itself leaves out the
    // main one.
    EXPECT_EQ(listed(Shelf::blog, u"Life"_s), (QStringList {u"en:/blog/kyoto/"_s, u"en:/blog/life/"_s}));
    EXPECT_EQ(
        listed(Shelf::meditation, u"Life"_s), (QStringList {u"en:/meditation/kyoto/"_s, u"en:/meditation/life/"_s}));
    EXPECT_EQ(listed(Shelf::papers, u"Life"_s), QStringList {u"en:/papers/life/"_s});
    EXPECT_EQ(listed(Shelf::papers, u"Life · Kyoto"_s), QStringList {u"en:/papers/kyoto/"_s});
    EXPECT_EQ(listed(Shelf::blog, u"Life · Kyoto"_s), QStringList {u"en:/blog/kyoto/"_s});
}

TEST_F(LibraryQueriesTest, CategoriesComeInTheirDisplayOrder)
{
    PackageContent content = testing::fixturePackageContent();
    const auto add = [&content](Language language, Shelf shelf, const QString &category, const QString &parent = {}) {
        // Each call adds one entry, so the current number of entries gives a path that no other
        // entry added here has.
        const QString path = u'/' + raw(shelf) + u"/c"_s + QString::number(content.entries.size()) + u'/';
        content.entries.append(entryWith(language, shelf, path, u"t"_s, [&](PackageEntry &entry) {
            entry.category = category;
            entry.parent = parent;
        }));
    };
    add(Language::en, Shelf::blog, u"Essays"_s);
    add(Language::en, Shelf::blog, u"Reading"_s);
    add(Language::en, Shelf::blog, u"Life · Kyoto"_s);
    add(Language::en, Shelf::blog, u"Zeta"_s);
    // An entry with a parent is a chapter, and its category does not appear among those of the
    // shelf.
    add(Language::en, Shelf::blog, u"Chapter category"_s, u"/blog/c0/"_s);
    add(Language::en, Shelf::journal, u"Methods"_s);
    // Numbers in a name are compared by their value and case is ignored: "Item 2" comes before
    // "item 10", although by characters the 1 would come first.
    add(Language::en, Shelf::journal, u"item 10"_s);
    add(Language::en, Shelf::journal, u"Item 2"_s);
    add(Language::en, Shelf::journal, u"beta"_s);
    add(Language::en, Shelf::journal, u"Thinking"_s);
    add(Language::en, Shelf::journal, u"Methods · Sub"_s);
    add(Language::en, Shelf::meditation, u"Mind & Practice · Breath"_s);
    add(Language::ja, Shelf::blog, u"読書"_s);
    const auto library = open(content);

    // The blog lists its fixed categories whether used or not, with the reading label fifth and
    // only where the language has an entry in it, which Korean here has not. The journal lists
    // those in use. Names unknown to the order, such as Zeta, follow at the end. On the blog and
    // the meditation shelf a sub-category counts as its main category, while the journal keeps
    // "Methods · Sub" as a name of its own.
    const struct
    {
        const char *name;
        Language language;
        Shelf shelf;
        QStringList expected;
    } cases[] = {
        {"blog: the whole order list, the reading label fifth, then the rest", Language::en, Shelf::blog,
            {u"Work"_s, u"Marketing"_s, u"Essays"_s, u"Notes"_s, u"Reading"_s, u"Field Notes"_s, u"Life"_s, u"Travel"_s,
                u"Zeta"_s}},
        {"blog in Japanese", Language::ja, Shelf::blog,
            {u"仕事"_s, u"マーケティング"_s, u"随筆"_s, u"ノート"_s, u"読書"_s, u"現場"_s, u"暮らし"_s, u"旅行"_s}},
        {"blog without the reading label", Language::ko, Shelf::blog,
            {u"업무"_s, u"마케팅"_s, u"에세이"_s, u"노트"_s, u"현장"_s, u"일상"_s, u"여행"_s}},
        {"journal: used categories in list order, unknown ones after, numbers by value", Language::en, Shelf::journal,
            {u"Thinking"_s, u"Methods"_s, u"beta"_s, u"Item 2"_s, u"item 10"_s, u"Methods · Sub"_s}},
        {"meditation: main categories only", Language::en, Shelf::meditation, {u"Mind & Practice"_s}},
        {"papers: nothing categorised", Language::en, Shelf::papers, {}},
    };
    for (const auto &categoryCase : cases) {
        SCOPED_TRACE(categoryCase.name);
        EXPECT_EQ(library->categories(categoryCase.language, categoryCase.shelf), categoryCase.expected);
    }
}

// --- Chapters -------------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, ChaptersInRankOrderFallingBackToChinese)
{
    PackageContent content = testing::fixturePackageContent();
    const QString zhOnly = u"/books/zh-only/"_s;
    const QString translated = u"/books/translated/"_s;
    // The second chapter goes in first, so the order of the result has to come from the rank.
    content.entries.append(testing::fixtureChapter(Language::zh, zhOnly, u"two"_s, u"二"_s, 2));
    content.entries.append(testing::fixtureChapter(Language::zh, zhOnly, u"one"_s, u"一"_s, 1));
    content.entries.append(testing::fixtureChapter(Language::zh, translated, u"one"_s, u"一"_s, 1));
    content.entries.append(testing::fixtureChapter(Language::en, translated, u"one"_s, u"One"_s, 1));
    const auto library = open(content);

    const QStringList chinese {u"zh:/books/zh-only/read/one/"_s, u"zh:/books/zh-only/read/two/"_s};
    EXPECT_EQ(paths(library->chapters(zhOnly, Language::zh)), chinese);
    EXPECT_EQ(paths(library->chapters(zhOnly, Language::en)), chinese) << "fallback to Chinese";
    // One chapter in the language asked for is enough to leave the Chinese ones out; the two
    // languages are not mixed in one list.
    EXPECT_EQ(paths(library->chapters(translated, Language::en)), QStringList {u"en:/books/translated/read/one/"_s});
    // When Chinese has no chapters either, the result is an empty list and not an error.
    EXPECT_TRUE(library->chapters(u"/books/none/"_s, Language::th).isEmpty());
}

// --- Links ------------------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, LinksResolveToTheirEntries)
{
    PackageContent content = testing::fixturePackageContent();
    // The fragment is part of this entry's own path. It has to be told apart from a fragment that
    // points into a page.
    content.entries.append(
        entryWith(Language::en, Shelf::meditation, u"/meditation/stillness/#beginning"_s, u"Stillness"_s));
    content.entries.append(entryWith(Language::en, Shelf::books, u"/books/craft/"_s, u"Craft"_s));
    // The two chapters exist in one language each, so one link can be answered directly and the
    // other through the Chinese fallback.
    content.entries.append(testing::fixtureChapter(Language::zh, u"/books/craft/"_s, u"start"_s, u"开始"_s, 1));
    content.entries.append(testing::fixtureChapter(Language::en, u"/books/craft/"_s, u"middle"_s, u"Middle"_s, 2));
    const auto library = open(content);

    const QString host = websiteHost();
    const struct
    {
        const char *name;
        QString url;
        Language preferred;
        std::optional<QString> expectedID; // RecordKey id
        std::optional<QString> anchor;
    } cases[] = {
        {"a page", u"https://"_s + host + u"/en/blog/fixture-blog/"_s, Language::en, u"en:/blog/fixture-blog/"_s,
            std::nullopt},
        {"a fragment is the anchor", u"https://"_s + host + u"/en/blog/fixture-blog/#part-2"_s, Language::en,
            u"en:/blog/fixture-blog/"_s, u"part-2"_s},
        {"the language segment overrides the preferred language", u"https://"_s + host + u"/ja/blog/fixture-blog/"_s,
            Language::en, u"ja:/blog/fixture-blog/"_s, std::nullopt},
        {"no language segment: the preferred language", u"https://"_s + host + u"/blog/fixture-blog/"_s, Language::ja,
            u"ja:/blog/fixture-blog/"_s, std::nullopt},
        {"index.html resolves like its folder", u"https://"_s + host + u"/en/blog/fixture-blog/index.html"_s,
            Language::en, u"en:/blog/fixture-blog/"_s, std::nullopt},
        {"without the final slash", u"https://"_s + host + u"/en/blog/fixture-blog"_s, Language::en,
            u"en:/blog/fixture-blog/"_s, std::nullopt},
        {"the www alias", u"https://www."_s + host + u"/en/blog/fixture-blog/"_s, Language::en,
            u"en:/blog/fixture-blog/"_s, std::nullopt},
        {"the host in other case", u"https://WWW."_s + host.toUpper() + u"/en/blog/fixture-blog/"_s, Language::en,
            u"en:/blog/fixture-blog/"_s, std::nullopt},
        {"plain http is a web link too", u"http://"_s + host + u"/en/blog/fixture-blog/"_s, Language::en,
            u"en:/blog/fixture-blog/"_s, std::nullopt},
        {"a reflection and its fragment are one id, with no anchor",
            u"https://"_s + host + u"/en/meditation/stillness/#beginning"_s, Language::en,
            u"en:/meditation/stillness/#beginning"_s, std::nullopt},
        {"a reflection without its fragment", u"https://"_s + host + u"/en/meditation/stillness/"_s, Language::en,
            std::nullopt, std::nullopt},
        {"a book's reading page opens the book at its chapters", u"https://"_s + host + u"/en/books/craft/read/"_s,
            Language::en, u"en:/books/craft/"_s, u"offline-chapters"_s},
        {"a chapter of this language", u"https://"_s + host + u"/en/books/craft/read/middle/#p"_s, Language::en,
            u"en:/books/craft/read/middle/"_s, u"p"_s},
        {"a chapter found in Chinese", u"https://"_s + host + u"/en/books/craft/read/start/#p"_s, Language::en,
            u"zh:/books/craft/read/start/"_s, u"p"_s},
        {"no Chinese fallback outside books", u"https://"_s + host + u"/en/journal/read/fixture-journal/"_s,
            Language::en, std::nullopt, std::nullopt},
        {"an unknown path", u"https://"_s + host + u"/en/blog/unknown/"_s, Language::en, std::nullopt, std::nullopt},
        {"only a language segment", u"https://"_s + host + u"/en/"_s, Language::en, std::nullopt, std::nullopt},
        {"only index.html", u"https://"_s + host + u"/en/index.html"_s, Language::en, std::nullopt, std::nullopt},
        {"the origin", u"https://"_s + host, Language::en, std::nullopt, std::nullopt},
        {"a foreign host", u"https://other.example/en/blog/fixture-blog/"_s, Language::en, std::nullopt, std::nullopt},
        {"a host that ends like the website's", u"https://not"_s + host + u"/en/blog/fixture-blog/"_s, Language::en,
            std::nullopt, std::nullopt},
        {"another sub-domain", u"https://blog."_s + host + u"/en/blog/fixture-blog/"_s, Language::en, std::nullopt,
            std::nullopt},
        {"not a web link", u"ftp://"_s + host + u"/en/blog/fixture-blog/"_s, Language::en, std::nullopt, std::nullopt},
        {"a user name", u"https://reader@"_s + host + u"/en/blog/fixture-blog/"_s, Language::en, std::nullopt,
            std::nullopt},
    };
    for (const auto &linkCase : cases) {
        SCOPED_TRACE(linkCase.name);
        const std::optional<LinkedEntry> linked = library->linkedEntry(Url(linkCase.url), linkCase.preferred);
        // Ends the test when one side has a value and the other has not, as the lines below read
        // through both.
        ASSERT_EQ(linked.has_value(), linkCase.expectedID.has_value());
        if (linked) {
            EXPECT_EQ(linked->entry.key.id(), *linkCase.expectedID);
            EXPECT_EQ(linked->anchor, linkCase.anchor);
        }
    }
}

// --- Articles ----------------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, ArticlesCarryBodyHeadingsAndReadingDetails)
{
    PackageContent content = testing::fixturePackageContent();
    for (PackageEntry &entry : content.entries) {
        // A heading is an array of id, text, level and a flag. The second one has three items and
        // leaves the flag out, which has to read as false.
        if (entry.locale == u"en"_s && entry.id == u"/blog/fixture-blog/"_s)
            entry.headings = u"[[\"method\",\"Method\",2,true],[\"notes\",\"Notes\",3]]"_s;
    }
    const auto library = open(content);

    const Article article = library->article({Language::en, u"/blog/fixture-blog/"_s});
    EXPECT_EQ(article.body, u"<p>blog fixture (en)</p>"_s);
    EXPECT_EQ(
        article.headings, (QList<Heading> {{u"method"_s, u"Method"_s, 2, true}, {u"notes"_s, u"Notes"_s, 3, false}}));
    EXPECT_FALSE(article.titleAnchor);
    EXPECT_EQ(article.details.contentID, u"blog:fixture-blog"_s);
    EXPECT_EQ(article.details.readingLocale, Language::en);

    // The Japanese entry exists but has no reading details. That gives the empty details and is no
    // reason to refuse the article.
    const Article withoutDetails = library->article({Language::ja, u"/blog/fixture-blog/"_s});
    EXPECT_EQ(withoutDetails.details, ArticleReadingDetails::empty);

    try {
        library->article({Language::en, u"/blog/missing/"_s});
        // Reached when the call returns although there is no such article; without it the test
        // would pass with no exception at all.
        ADD_FAILURE() << "expected LibraryError::unavailable";
    } catch (const LibraryError &error) {
        EXPECT_EQ(error.kind(), LibraryError::Kind::unavailable);
    }
}

TEST_F(LibraryQueriesTest, BrokenHeadingsFailButBrokenReadingDetailsAreLeftOut)
{
    // The two parts of an article are treated differently. Broken headings make the whole call
    // fail, while details that cannot be read are dropped as if there were none. The two flags say
    // which of these a row expects.
    const struct
    {
        const char *name;
        QString headings;
        std::optional<QString> details; // none: no row
        bool withTable;
        bool headingsFail;
        bool detailsRead;
    } cases[] = {
        {"valid", u"[]"_s, u"{\"contentID\":\"c\"}"_s, true, false, true},
        {"headings not an array", u"{\"id\":\"x\"}"_s, u"{}"_s, true, true, false},
        {"a heading without a level", u"[[\"x\",\"X\"]]"_s, u"{}"_s, true, true, false},
        {"empty headings text", QString(), u"{}"_s, true, true, false},
        {"details not JSON", u"[]"_s, u"{"_s, true, false, false},
        {"details of the wrong type", u"[]"_s, u"{\"contentID\":7}"_s, true, false, false},
        {"an unknown reading language", u"[]"_s, u"{\"readingLocale\":\"fr\"}"_s, true, false, false},
        {"no details row", u"[]"_s, std::nullopt, true, false, false},
        {"no details table", u"[]"_s, std::nullopt, false, false, false},
    };
    for (const auto &articleCase : cases) {
        SCOPED_TRACE(articleCase.name);
        PackageContent content = testing::fixturePackageContent();
        for (PackageEntry &entry : content.entries) {
            if (entry.locale == u"en"_s && entry.id == u"/blog/fixture-blog/"_s)
                entry.headings = articleCase.headings;
        }
        // Removes the fixture's own details, so what is read can come from the row added below and
        // from nowhere else.
        content.readingDetails.clear();
        content.hasReadingDetailsTable = articleCase.withTable;
        if (articleCase.details)
            content.readingDetails.append({u"en"_s, u"/blog/fixture-blog/"_s, *articleCase.details});
        const auto library = open(content);

        try {
            const Article article = library->article({Language::en, u"/blog/fixture-blog/"_s});
            // This line is reached when the article was read and the catch block when it was not.
            // Checking the flag in both places covers a missing error as well as an unexpected
            // one.
            EXPECT_FALSE(articleCase.headingsFail) << "expected the JSON reader's error";
            EXPECT_EQ(article.details.contentID.has_value(), articleCase.detailsRead);
        } catch (const json::JsonError &error) {
            EXPECT_TRUE(articleCase.headingsFail) << "unexpected JSON error: " << error.what();
        }
    }
}

// --- Assets ----------------------------------------------------------------------------------------

TEST_F(LibraryQueriesTest, AssetsOfAcceptedTypesAndSizesOnly)
{
    PackageContent content = testing::fixturePackageContent();
    // Ids are 64 hexadecimal digits, as a SHA-256 gives them. Repeating one digit makes distinct
    // ids of the right form without any hashing.
    const auto id = [](char digit) { return QString(64, QChar::fromLatin1(digit)); };
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    // Exactly as many bytes as an asset may have; adding one more below gives the first size that
    // is refused.
    const QByteArray limit(int(LibraryDatabase::assetSizeLimit), 'x');
    content.assets.append({id('1'), u"image/svg+xml"_s, svg});
    content.assets.append({id('2'), u"text/html"_s, svg});
    content.assets.append({id('3'), u"image/png"_s, QByteArray()});
    content.assets.append({id('4'), u"image/jpeg"_s, limit});
    content.assets.append({id('5'), u"image/jpeg"_s, limit + 'x'});
    content.assets.append({id('6'), u"image/webp"_s, "webp"});
    content.assets.append({id('7'), u"IMAGE/PNG"_s, "png"});
    content.assets.append({id('8'), u"image/gif"_s, "gif"});
    // This asset really is in the table, with an accepted type and a body. Getting nothing for it
    // shows that the id itself was refused.
    content.assets.append({id('A').toUpper(), u"image/png"_s, "png"});
    content.assets.append({id('a'), u"image/avif"_s, "avif"});
    // Written with a body first and set to NULL by the statement below. The type is an accepted
    // one, so the NULL is what the refusal rests on.
    content.assets.append({id('b'), u"image/gif"_s, "null"});
    content.extraStatements = {u"UPDATE assets SET body=NULL WHERE id='"_s + id('b') + u'\''};
    const auto library = open(content);

    const QByteArray png = content.assets.first().body;
    // What is refused looks to the caller just like what does not exist: nothing comes back and
    // nothing is thrown. An id that is too short or not hexadecimal ends the same way.
    const struct
    {
        const char *name;
        QString id;
        std::optional<LibraryAsset> expected;
    } cases[] = {
        {"the fixture image", Sha256::hex(png), LibraryAsset {u"image/png"_s, png}},
        {"SVG", id('1'), LibraryAsset {u"image/svg+xml"_s, svg}},
        {"WebP", id('6'), LibraryAsset {u"image/webp"_s, "webp"}},
        {"GIF", id('8'), LibraryAsset {u"image/gif"_s, "gif"}},
        {"AVIF", id('a'), LibraryAsset {u"image/avif"_s, "avif"}},
        {"exactly 5 MiB", id('4'), LibraryAsset {u"image/jpeg"_s, limit}},
        {"one byte over 5 MiB", id('5'), std::nullopt},
        {"not an image type", id('2'), std::nullopt},
        {"type in other case", id('7'), std::nullopt},
        {"empty", id('3'), std::nullopt},
        {"NULL body", id('b'), std::nullopt},
        {"no such asset", id('9'), std::nullopt},
        {"upper-case id, never looked up", id('A').toUpper(), std::nullopt},
        {"too short", id('1').chopped(1), std::nullopt},
        {"not hex", QString(64, u'g'), std::nullopt},
        {"a pattern", u"%"_s, std::nullopt},
    };
    for (const auto &assetCase : cases) {
        SCOPED_TRACE(assetCase.name);
        EXPECT_EQ(library->asset(assetCase.id), assetCase.expected);
    }
}

// --- Cancellation ------------------------------------------------------------------------------------

TEST_F(SearchTest, AStopBeforeTheSearchCancelsItOrEmptiesIt)
{
    std::stop_source stop;
    stop.request_stop();
    // With excerpts a stopped search throws, so a caller cannot take a half-finished result for
    // the answer. Without them, as the next check shows, it returns the rows it has.
    EXPECT_THROW(library->browse(Language::en, Shelf::journal, u"reading"_s, std::nullopt, true, stop.get_token()),
        SearchCancelled);
    EXPECT_TRUE(
        library->browse(Language::en, Shelf::journal, u"reading"_s, std::nullopt, false, stop.get_token()).isEmpty())
        << "without excerpts the rows matched so far (none) come back";
    // The same stopped token has no effect on a plain listing, even with excerpts asked for,
    // because there are no words to search.
    EXPECT_FALSE(
        library->browse(Language::en, Shelf::journal, QString(), std::nullopt, true, stop.get_token()).isEmpty())
        << "a listing without words is no search";
    // The library and the thread are the same as before, so a stop that stayed behind in either
    // would show here as an empty result.
    EXPECT_EQ(found(Shelf::journal, u"reading"_s).size(), 1) << "the stop belonged to those calls only";
}

TEST_F(LibraryQueriesTest, AStopFromAnotherThreadEndsARunningSearch)
{
    // Decomposed, mixed-case text takes the slow path of the search function for every
    // row, so the scan takes far longer than the stop needs to arrive.
    PackageContent content = testing::fixturePackageContent();
    const QString text = u"Cafe\u0301 Ærger Ωmega "_s.repeated(60);
    // Has to stay below the 2,000 entries of a listing. Otherwise that limit and not the stop
    // could explain a shorter result.
    constexpr int rows = 1500; // within one listing
    for (int index = 0; index < rows; ++index) {
        content.entries.append(entryWith(
            Language::en, Shelf::papers, u"/papers/p%1/"_s.arg(index), u"Paper"_s, [&text](PackageEntry &entry) {
                entry.search = text;
                entry.body = u"<p>"_s + text + u"</p>"_s;
            }));
    }
    const auto library = open(content);
    // All four words occur in every row, the last one through its title, so no row drops out early
    // and each one costs the full comparison.
    const QString query = u"café ærger ωmega paper"_s;
    // The unstopped search finds all the rows. A smaller number further down can then come from
    // the stop alone.
    ASSERT_EQ(library->browse(Language::en, Shelf::papers, query, std::nullopt, false).size(), rows);

    for (const bool includeSnippets : {true, false}) {
        SCOPED_TRACE(includeSnippets ? "with excerpts" : "without excerpts");
        std::stop_source stop;
        // Holds the other thread back until the search is about to begin, so that the stop arrives
        // during the search and not long before it.
        std::latch started(1);
        std::thread stopper([&] {
            started.wait();
            stop.request_stop();
        });
        // Left empty when the search throws, which tells that case from a search that returned no
        // rows.
        std::optional<qsizetype> listed;
        bool cancelled = false;
        try {
            started.count_down();
            listed
                = library->browse(Language::en, Shelf::papers, query, std::nullopt, includeSnippets, stop.get_token())
                      .size();
        } catch (const SearchCancelled &) {
            cancelled = true;
        }
        // Joined before anything is checked, as a failed ASSERT_ would otherwise leave the
        // function with the thread still joinable and end the program.
        stopper.join();
        if (includeSnippets) {
            EXPECT_TRUE(cancelled);
        } else {
            // Without excerpts the stop is no exception: the search returns normally with the rows
            // it had matched. How many there are depends on timing, so only the upper bound is
            // checked.
            ASSERT_TRUE(listed);
            EXPECT_LT(*listed, rows) << "only the rows matched before the stop";
        }
    }
}

// --- The seed library ---------------------------------------------------------------------------------

TEST(SeedLibraryQueries, AnswersRealQueries)
{
    const LibraryDatabase library(QUrl::fromLocalFile(nvl::testing::seedLibraryPath()), false);

    const QList<Entry> chinese = library.browse(Language::zh, Shelf::all, u"读书"_s, std::nullopt, true);
    ASSERT_FALSE(chinese.isEmpty());
    // The search runs over all shelves, but it has to stay within the one language.
    for (const Entry &entry : chinese)
        EXPECT_EQ(entry.key.locale, Language::zh);
    EXPECT_TRUE(paths(chinese).contains(u"zh:/blog/reading-in-the-morning/"_s));

    const QList<Entry> english
        = library.browse(Language::en, Shelf::journal, u"decision JOURNAL"_s, std::nullopt, true);
    ASSERT_EQ(paths(english), QStringList {u"en:/journal/decision-journals/"_s});
    ASSERT_TRUE(english.first().searchSnippet);
    // The excerpt keeps the spelling of the text, which need not be that of the query, so case is
    // ignored here.
    EXPECT_TRUE(english.first().searchSnippet->text.contains(u"decision journal"_s, Qt::CaseInsensitive));

    // English was asked for, but the keys are Chinese: the book's chapters come through the
    // fallback, in the order of their rank and not of their paths.
    EXPECT_EQ(paths(library.chapters(u"/books/the-slow-craft/"_s, Language::en)),
        (QStringList {u"zh:/books/the-slow-craft/read/starting-small/"_s,
            u"zh:/books/the-slow-craft/read/the-long-middle/"_s, u"zh:/books/the-slow-craft/read/finishing-well/"_s}));

    // The preferred language is Chinese and the link names English. The English book comes back,
    // since the language in the link decides.
    const std::optional<LinkedEntry> book
        = library.linkedEntry(Url(u"https://"_s + websiteHost() + u"/en/books/the-slow-craft/read/"_s), Language::zh);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->entry.key.id(), u"en:/books/the-slow-craft/"_s);
    EXPECT_EQ(book->anchor, u"offline-chapters"_s);

    // Position 4 is the fifth place, where the blog puts its reading label when the language has
    // entries in it.
    EXPECT_EQ(library.categories(Language::en, Shelf::blog).at(4), u"Reading"_s);
    EXPECT_FALSE(library.article({Language::en, u"/journal/decision-journals/"_s}).headings.isEmpty());
}

} // namespace
} // namespace nvl
