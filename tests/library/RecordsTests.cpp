/*
 * Checks the small value types of the library: how they are read from JSON, how they compare and
 * hash, and the texts and patterns they supply. JSON literals are parsed first and then handed to
 * a type's own reader, which must give the expected value or throw json::JsonError. Equality and
 * hashing are tested by building a baseline value, changing one field at a time and expecting both
 * results to change. The search patterns are run over short pieces of HTML, and the first match,
 * or its absence, is compared.
 */
#include "QtPrinting.h"
#include "library/Entry.h"
#include "library/Heading.h"
#include "library/LibraryError.h"
#include "library/LibraryRevision.h"
#include "library/RecordKey.h"
#include "library/SearchSnippet.h"
#include "platform/Json.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// The literals in the refusal tests have to be valid JSON themselves, so that the error comes from
// the type's reader and not from this parsing step.
QJsonValue recordJson(const char *text)
{
    return json::parse(QByteArray(text));
}

Entry blogEntry()
{
    // The parent and search snippet are left unset, so that tests can add them as a change. The
    // builder is called again wherever a test needs a separate copy to alter.
    Entry entry;
    entry.key = {Language::en, u"/blog/kyoto/"_s};
    entry.shelf = Shelf::blog;
    entry.title = u"Kyoto"_s;
    entry.summary = u"A week in Kyoto."_s;
    // Two parts joined by a middle dot, which lets the primary category be told apart from the
    // whole text.
    entry.category = u"Life · Kyoto"_s;
    entry.date = u"2026-09-26"_s;
    entry.url = Url(u"https://norvale.example/en/blog/kyoto/"_s);
    entry.order = 3;
    return entry;
}

SearchSnippet snippet()
{
    // The highlight counts from zero with an exclusive end: in this text the K of Kyoto is at
    // index 12 and its last letter at 16, which gives 12 to 17.
    return {u"… a week in Kyoto …"_s, {{12, 17}}, u"Kyoto"_s};
}

} // namespace

TEST(RecordKey, IdIsCodeColonPath)
{
    // The id starts with the lower-case language code and keeps the path as it is, including its
    // slashes. ReadingState's maps are keyed by strings of this form.
    EXPECT_EQ((RecordKey {Language::zh, u"/journal/example/"_s}).id(), u"zh:/journal/example/"_s);
    EXPECT_EQ((RecordKey {Language::id, u"/x/"_s}).id(), u"id:/x/"_s);
}

TEST(RecordKey, ReadsJsonInEitherKeyOrder)
{
    const RecordKey expected {Language::ja, u"/x/"_s};
    EXPECT_EQ(RecordKey::fromJson(recordJson(R"({"path": "/x/", "locale": "ja"})")), expected);
    EXPECT_EQ(RecordKey::fromJson(recordJson(R"({"locale": "ja", "path": "/x/"})")), expected);
    // Members the reader does not know are ignored, whatever their type.
    EXPECT_EQ(RecordKey::fromJson(recordJson(R"({"locale": "ja", "path": "/x/", "extra": [1]})")), expected);
}

TEST(RecordKey, RefusesBrokenJson)
{
    // Locale codes must match exactly, so a capitalised JA and a code with a region such as zh-CN
    // are refused. The last two rows show that neither a pair in an array nor the id string is
    // accepted in place of the object.
    const char *broken[] = {
        R"({"path": "/x/", "locale": "fr"})",
        R"({"locale": "ja"})",
        R"({"path": "/x/"})",
        R"({"path": "/x/", "locale": "JA"})",
        R"({"path": "/x/", "locale": "zh-CN"})",
        R"({"path": "/x/", "locale": 1})",
        R"({"path": 7, "locale": "ja"})",
        R"({"path": null, "locale": "ja"})",
        R"({"path": "/x/", "locale": null})",
        R"(["ja", "/x/"])",
        R"("ja:/x/")",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RecordKey::fromJson(recordJson(text)), json::JsonError);
    }
}

TEST(RecordKey, WritesLocaleThenPathAndReadsItBack)
{
    const RecordKey key {Language::th, u"/journal/ภาษา/"_s};
    EXPECT_EQ(json::write(key.toJson()), QByteArray(R"({"locale":"th","path":"/journal/ภาษา/"})"));
    EXPECT_EQ(RecordKey::fromJson(key.toJson()), key);
}

TEST(RecordKey, EqualityAndHashUseLocaleAndPath)
{
    const RecordKey key {Language::en, u"/a/"_s};
    EXPECT_EQ(key, (RecordKey {Language::en, u"/a/"_s}));
    // Equal keys must have equal hashes, or hashed containers would keep duplicates. The set below
    // depends on this.
    EXPECT_EQ(qHash(key), qHash(RecordKey {Language::en, u"/a/"_s}));
    EXPECT_NE(key, (RecordKey {Language::zh, u"/a/"_s}));
    EXPECT_NE(key, (RecordKey {Language::en, u"/b/"_s}));
    // Three keys go in, but the second repeats the first, so two remain. The third shares the path
    // and differs only in language, which is enough to keep it apart.
    const QSet<RecordKey> keys {key, {Language::en, u"/a/"_s}, {Language::zh, u"/a/"_s}};
    EXPECT_EQ(keys.size(), 2);
}

TEST(Entry, ChapterAndBookFollowShelfAndParent)
{
    struct Case
    {
        Shelf shelf;
        QString parent;
        bool chapter;
        bool book;
    };
    // A parent makes an entry a chapter on either shelf shown. A book needs both the books shelf
    // and no parent, so an entry is never both in these rows.
    const Case cases[] = {
        {Shelf::journal, {}, false, false},
        {Shelf::books, {}, false, true},
        {Shelf::books, u"/books/guide/"_s, true, false},
        {Shelf::journal, u"/books/guide/"_s, true, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(raw(testCase.shelf).toStdString() + " parent " + testCase.parent.toStdString());
        // Only the shelf and parent are set, since the two answers should follow from these alone.
        Entry entry;
        entry.shelf = testCase.shelf;
        entry.parent = testCase.parent;
        EXPECT_EQ(entry.isChapter(), testCase.chapter);
        EXPECT_EQ(entry.isBook(), testCase.book);
    }
}

TEST(Entry, PrimaryCategoryFollowsTheShelf)
{
    Entry entry = blogEntry();
    // On the blog shelf only the part before the middle dot counts, so "Life · Kyoto" gives
    // "Life".
    EXPECT_EQ(entry.primaryCategory(), u"Life"_s);
    // Changing only the shelf makes the same category come back whole, dot included.
    entry.shelf = Shelf::journal;
    EXPECT_EQ(entry.primaryCategory(), u"Life · Kyoto"_s);
}

TEST(Entry, SnippetMakesEntriesUnequalButKeepsTheId)
{
    const Entry plain = blogEntry();
    Entry found = blogEntry();
    // An entry found by a search differs from the same entry without a snippet, yet both refer to
    // one article. Code that needs to know whether two entries are the same article has to compare
    // ids, not entries.
    found.searchSnippet = snippet();
    EXPECT_NE(plain, found);
    EXPECT_EQ(plain.id(), found.id());
    EXPECT_NE(qHash(plain), qHash(found));
    EXPECT_EQ(plain.searchSnippet, std::nullopt);
}

TEST(Entry, EveryFieldTakesPartInEqualityAndHash)
{
    // One row for each field, with the name used in failure messages. A field added to Entry needs
    // a row here, or nothing would notice its absence from the comparison or the hash.
    const std::pair<const char *, std::function<void(Entry &)>> changes[] = {
        {"key", [](Entry &e) { e.key.path = u"/blog/osaka/"_s; }},
        {"shelf", [](Entry &e) { e.shelf = Shelf::meditation; }},
        {"title", [](Entry &e) { e.title = u"Osaka"_s; }},
        {"summary", [](Entry &e) { e.summary.clear(); }},
        {"category", [](Entry &e) { e.category = u"Life"_s; }},
        {"date", [](Entry &e) { e.date = u"2026-09-27"_s; }},
        {"url", [](Entry &e) { e.url = Url(u"https://norvale.example/en/blog/osaka/"_s); }},
        {"parent", [](Entry &e) { e.parent = u"/blog/"_s; }},
        {"order", [](Entry &e) { e.order = 4; }},
        {"searchSnippet", [](Entry &e) { e.searchSnippet = snippet(); }},
    };
    const Entry original = blogEntry();
    // Two separately built entries must agree first; otherwise the inequalities below would say
    // nothing about the changed field.
    EXPECT_EQ(original, blogEntry());
    EXPECT_EQ(qHash(original), qHash(blogEntry()));
    for (const auto &[field, change] : changes) {
        SCOPED_TRACE(field);
        Entry changed = blogEntry();
        change(changed);
        EXPECT_NE(changed, original);
        // Different values may in principle share a hash, so this relies on the chosen samples not
        // colliding.
        EXPECT_NE(qHash(changed), qHash(original));
    }
}

TEST(SearchSnippet, EqualityAndHashUseAllThreeFields)
{
    const SearchSnippet original = snippet();
    EXPECT_EQ(original, snippet());
    EXPECT_EQ(qHash(original), qHash(snippet()));
    SearchSnippet otherText = snippet();
    otherText.text += u'x';
    SearchSnippet otherRange = snippet();
    // Moves the end from 17 to 18 and leaves the text alone, so the comparison has to look inside
    // the ranges and not just count them.
    otherRange.highlights[0].end = 18;
    SearchSnippet otherTerm = snippet();
    // Differs only in the case of one letter, so the search term is compared case-sensitively.
    otherTerm.findTerm = u"kyoto"_s;
    for (const SearchSnippet &changed : {otherText, otherRange, otherTerm}) {
        EXPECT_NE(changed, original);
        EXPECT_NE(qHash(changed), qHash(original));
    }
}

TEST(SearchSnippet, PatternsAreCompiledOnce)
{
    // Comparing addresses shows that repeated calls return the same object and do not build a new
    // expression each time.
    EXPECT_EQ(&SearchSnippet::blockTags(), &SearchSnippet::blockTags());
    EXPECT_EQ(&SearchSnippet::lineBreaks(), &SearchSnippet::lineBreaks());
    EXPECT_EQ(&SearchSnippet::tags(), &SearchSnippet::tags());
    // QRegularExpression does not throw on a faulty pattern, it just never matches. Without this
    // check such a pattern would pass the rows that expect no match.
    EXPECT_TRUE(SearchSnippet::blockTags().isValid());
    EXPECT_TRUE(SearchSnippet::lineBreaks().isValid());
    EXPECT_TRUE(SearchSnippet::tags().isValid());
}

namespace {

struct PatternCase
{
    const char16_t *html;
    const char16_t *match; // the whole match, or nullptr for none
};

void expectMatches(const QRegularExpression &pattern, std::initializer_list<PatternCase> cases)
{
    for (const PatternCase &testCase : cases) {
        const QString html = QString::fromUtf16(testCase.html);
        SCOPED_TRACE(html.toStdString());
        // Searches the whole text and stops at the first match, so a row with an opening and a
        // closing tag expects only the opening one.
        const QRegularExpressionMatch match = pattern.match(html);
        if (testCase.match == nullptr) {
            EXPECT_FALSE(match.hasMatch()) << "matched " << match.captured().toStdString();
        } else {
            // A fatal failure leaves this helper and skips the remaining rows, but the calling
            // test goes on.
            ASSERT_TRUE(match.hasMatch());
            EXPECT_EQ(match.captured(), QString::fromUtf16(testCase.match));
        }
    }
}

} // namespace

TEST(SearchSnippet, LineBreaksMatchBrTagsOnly)
{
    // The tag name has to end after br, so <brand> and <br-x> do not count, while attributes, a
    // slash or an em space may follow. Capitals and a tag without its closing bracket are not
    // matched.
    expectMatches(SearchSnippet::lineBreaks(),
        {
            {u"a<br>b", u"<br>"},
            {u"a<br/>b", u"<br/>"},
            {u"a<br />b", u"<br />"},
            {u"a<br class=\"x\">b", u"<br class=\"x\">"},
            {u"a<br\u2003/>b", u"<br\u2003/>"},
            {u"<brand>", nullptr},
            {u"<br-x>", nullptr},
            {u"<BR>", nullptr},
            {u"<Br/>", nullptr},
            {u"<br", nullptr},
        });
}

TEST(SearchSnippet, BlockTagsMatchBlockLevelTagsOnly)
{
    // Opening, closing and self-closing forms all match, and a line break or a no-break space may
    // separate the name from its attributes. <prefix> and <preview> begin like p and pre but are
    // other names, <h7> is not a heading level, and <br> is left to the line break pattern.
    expectMatches(SearchSnippet::blockTags(),
        {
            {u"<p>text", u"<p>"},
            {u"text</p>", u"</p>"},
            {u"<h2 id=\"method\">Method</h2>", u"<h2 id=\"method\">"},
            {u"<td>1</td>", u"<td>"},
            {u"<hr/>", u"<hr/>"},
            {u"<blockquote\ncite=x>", u"<blockquote\ncite=x>"},
            {u"<figcaption>", u"<figcaption>"},
            {u"<p\u00A0class=x>", u"<p\u00A0class=x>"},
            {u"<prefix>", nullptr},
            {u"<preview>", nullptr},
            {u"<span>", nullptr},
            {u"<P>", nullptr},
            {u"<h7>", nullptr},
            {u"<br>", nullptr},
            {u"<table", nullptr},
        });
}

TEST(SearchSnippet, TagsMatchAnyTag)
{
    // Even an empty pair of brackets counts as a tag. A lone < in running text does not, because
    // no closing bracket follows it.
    expectMatches(SearchSnippet::tags(),
        {
            {u"a <span class=\"x\">b", u"<span class=\"x\">"},
            {u"a</em>", u"</em>"},
            {u"<>", u"<>"},
            {u"a < b", nullptr},
        });
}

TEST(Heading, ReadsTheArrayForm)
{
    struct Case
    {
        const char *json;
        Heading expected;
    };
    // The fourth element sets the flag only when it is the JSON value true; null, 1 and the text
    // "true" all read as false without an error. Elements after the fourth are ignored, and 4.0 is
    // accepted as the whole number 4.
    const Case cases[] = {
        {R"(["method", "Method", 2, true])", {u"method"_s, u"Method"_s, 2, true}},
        {R"(["notes", "Notes", 3])", {u"notes"_s, u"Notes"_s, 3, false}},
        {R"(["a", "A", 2, null])", {u"a"_s, u"A"_s, 2, false}},
        {R"(["a", "A", 2, "true"])", {u"a"_s, u"A"_s, 2, false}},
        {R"(["a", "A", 2, 1])", {u"a"_s, u"A"_s, 2, false}},
        {R"(["a", "A", 2, false])", {u"a"_s, u"A"_s, 2, false}},
        {R"(["a", "A", 2, true, "fifth", 6])", {u"a"_s, u"A"_s, 2, true}},
        {R"(["a", "A", 4.0])", {u"a"_s, u"A"_s, 4, false}},
        {R"(["", "", 1])", {{}, {}, 1, false}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.json);
        EXPECT_EQ(Heading::fromJson(recordJson(testCase.json)), testCase.expected);
    }
}

TEST(Heading, RefusesMissingOrMistypedRequiredElements)
{
    // Unlike the optional flag, the first three elements are strict: a missing one or one of
    // another type is an error. The level must also be whole and in range, so 2.5 is refused, as
    // is 3000000000, which exceeds the 2147483647 a signed 32-bit integer can hold.
    const char *broken[] = {
        R"(["a", "A", "2"])",
        R"(["a", "A"])",
        R"([])",
        R"(["a", 1, 2])",
        R"([1, "A", 2])",
        R"([null, "A", 2])",
        R"(["a", "A", null])",
        R"(["a", "A", 2.5])",
        R"(["a", "A", 3000000000])",
        R"(["a", "A", true])",
        R"({"id": "a", "title": "A", "level": 2})",
        R"("a")",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Heading::fromJson(recordJson(text)), json::JsonError);
    }
}

TEST(Heading, ReadsAListAndFailsAsAWhole)
{
    EXPECT_EQ(Heading::listFromJson(recordJson(R"([["a", "A", 2], ["b", "B", 3, true]])")),
        (QList<Heading> {{u"a"_s, u"A"_s, 2, false}, {u"b"_s, u"B"_s, 3, true}}));
    EXPECT_TRUE(Heading::listFromJson(recordJson("[]")).isEmpty());
    // One faulty heading makes the whole list fail, and the valid one before it is not returned.
    EXPECT_THROW(Heading::listFromJson(recordJson(R"([["a", "A", 2], ["b", "B", "3"]])")), json::JsonError);
    EXPECT_THROW(Heading::listFromJson(recordJson(R"({"a": ["a", "A", 2]})")), json::JsonError);
    // A single heading is itself an array, but its elements are not headings, so it must not pass
    // as a list.
    EXPECT_THROW(Heading::listFromJson(recordJson(R"(["a", "A", 2])")), json::JsonError);
    try {
        Heading::listFromJson(recordJson(R"([["a", "A", 2], ["b", "B", "3"]])"));
        FAIL() << "a mistyped level was read";
    } catch (const json::JsonError &error) {
        // The path counts from zero and includes the position in the list: [1] is the second
        // heading and [2] its third element, the level.
        EXPECT_EQ(error.path(), u"[1][2]"_s);
    }
}

TEST(Heading, EqualityAndHashUseAllFourFields)
{
    const Heading heading {u"a"_s, u"A"_s, 2, true};
    EXPECT_EQ(qHash(heading), qHash(Heading {u"a"_s, u"A"_s, 2, true}));
    // Each row differs from the original in one field, in the order id, title, level and flag.
    const Heading changed[]
        = {{u"b"_s, u"A"_s, 2, true}, {u"a"_s, u"B"_s, 2, true}, {u"a"_s, u"A"_s, 3, true}, {u"a"_s, u"A"_s, 2, false}};
    for (const Heading &other : changed) {
        EXPECT_NE(other, heading);
        EXPECT_NE(qHash(other), qHash(heading));
    }
}

TEST(LibraryRevision, EqualOnlyWhenAllFieldsAre)
{
    const QDateTime builtAt(QDate(2026, 9, 26), QTime(8, 0), Qt::UTC);
    // The last value is the letter a repeated 40 times, which makes it easy to change in full
    // below.
    const LibraryRevision revision {u"2026.09.26-1"_s, builtAt, QString(40, u'a')};
    EXPECT_EQ(revision, (LibraryRevision {u"2026.09.26-1"_s, builtAt, QString(40, u'a')}));
    EXPECT_NE(revision, (LibraryRevision {u"2026.09.26-2"_s, builtAt, QString(40, u'a')}));
    // A build time one second later is enough to make two revisions differ, even when the other
    // fields agree.
    EXPECT_NE(revision, (LibraryRevision {u"2026.09.26-1"_s, builtAt.addSecs(1), QString(40, u'a')}));
    EXPECT_NE(revision, (LibraryRevision {u"2026.09.26-1"_s, builtAt, QString(40, u'b')}));
}

TEST(LibraryError, DescribesEachKindInFixedEnglish)
{
    using Kind = LibraryError::Kind;
    // The wording is part of what is tested, so changing a message means changing its row here,
    // and the one for older also in the last test.
    const std::pair<Kind, const char *> kinds[] = {
        {Kind::open, "Could not open the offline library."},
        {Kind::format, "The library file uses an unsupported format."},
        {Kind::corrupt, "The library file did not pass its integrity check."},
        {Kind::unavailable, "The selected article is not in the library."},
        {Kind::older, "The library package is older than the installed library."},
    };
    for (const auto &[kind, description] : kinds) {
        SCOPED_TRACE(description);
        const LibraryError error(kind);
        EXPECT_EQ(error.kind(), kind);
        EXPECT_STREQ(error.what(), description);
        // The same text has to come from the static lookup, from what() and from
        // errorDescription(), so a message can be had with or without an error object.
        EXPECT_STREQ(LibraryError::description(kind), description);
        EXPECT_EQ(error.errorDescription(), QString::fromLatin1(description));
    }
}

TEST(LibraryError, EqualWhenTheKindIs)
{
    EXPECT_EQ(LibraryError(LibraryError::Kind::corrupt), LibraryError(LibraryError::Kind::corrupt));
    EXPECT_NE(LibraryError(LibraryError::Kind::corrupt), LibraryError(LibraryError::Kind::format));
}

TEST(LibraryError, CaughtAsAStandardExceptionItStillSaysWhatHappened)
{
    try {
        // Thrown as its own type and caught by reference to the base class. This keeps the object
        // whole, so what() still gives the specific message.
        throw LibraryError(LibraryError::Kind::older);
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "The library package is older than the installed library.");
        return;
    }
    // Reached only if the handler above did not run, as the handler returns from the test.
    FAIL() << "nothing was thrown";
}
