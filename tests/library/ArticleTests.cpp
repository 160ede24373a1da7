/*
 * Checks how an article chooses its web address and how it drops a heading that repeats its title.
 * Most tests are tables: a row names a situation and gives its inputs and expected result, and a
 * loop runs the row under its name, so a failure tells which situation broke. The small helpers
 * build the addresses and a fixed journal entry, so rows need to spell out just what differs. The
 * address of the original page is tested on its own at the end, while the first test covers it
 * together with anchors and the fallback to the entry's address.
 */
#include "QtPrinting.h"
#include "library/Article.h"
#include "library/ArticleReadingDetails.h"
#include "library/Entry.h"
#include "library/Heading.h"
#include "library/Site.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// An address on the website: "{site}" stands for the origin.
Url address(QStringView pattern)
{
    // A pattern without "{site}" passes through unchanged, which is how rows name a foreign host
    // or plain http.
    return Url(pattern.toString().replace(u"{site}"_s, website().text()));
}

// The language goes into the key alone. The address is not derived from it, so a caller can pair
// an English entry with an address under /zh/.
Entry journalEntry(Language language = Language::en, QStringView url = u"{site}/en/journal/kyoto/")
{
    Entry entry;
    entry.key = {language, u"/journal/kyoto/"_s};
    entry.shelf = Shelf::journal;
    entry.title = u"Kyoto"_s;
    entry.url = address(url);
    return entry;
}

// Joins the ids in list order, so one string comparison checks which headings are left and their
// order. An empty list gives an empty string.
QString headingIds(const QList<Heading> &headings)
{
    QStringList ids;
    for (const Heading &heading : headings)
        ids.append(heading.id);
    return ids.join(u',');
}

} // namespace

// The address is settled first, from the original page or else the entry, and the anchor is then
// added to it under further conditions. The rows vary these two steps separately and together.
TEST(ArticleReadingURL, AddsThePublicAnchorOfTheFirstMatchingHeading)
{
    // The id "shared" occurs twice, first private and then public. The row for it expects
    // "#shared", so a lookup that stopped at the first heading with that id and found it private
    // would fail.
    const QList<Heading> headings {
        {u"intro"_s, u"Intro"_s, 2, true},
        {u"shared"_s, u"Shared, private"_s, 2, false},
        {u"shared"_s, u"Shared, public"_s, 3, true},
        {u"private"_s, u"Private"_s, 2, false},
        {u"two words"_s, u"Two words"_s, 2, true},
    };
    // No reading language is set here, so the original is judged against the entry's own language,
    // English, which matches its /en/ segment.
    ArticleReadingDetails original;
    original.originalURL = address(u"{site}/en/papers/kyoto/");
    // Carries a reading language but no original address. The result is the plain entry address
    // without "#intro": headings read in Chinese do not supply an anchor for the English page.
    ArticleReadingDetails otherLanguage;
    otherLanguage.readingLocale = Language::zh;
    // Copied after the original address is set, so it differs from the details above just by the
    // explicit reading language. Both must give the same address.
    ArticleReadingDetails sameLanguage = original;
    sameLanguage.readingLocale = Language::en;
    // The foreign host makes this original unusable. The row expects the entry's address with
    // "#intro", so a refused original must not cost the reader the anchor.
    ArticleReadingDetails refusedOriginal;
    refusedOriginal.originalURL = Url(u"https://elsewhere.example/en/papers/kyoto/"_s);

    struct Case
    {
        const char *name;
        ArticleReadingDetails details;
        const char16_t *entryURL;
        std::optional<QString> anchor;
        const char16_t *expected;
    };
    // An address that already has a fragment keeps it, even an empty one: ".../kyoto/#" stays as
    // it is and "intro" is not appended. An unknown or private anchor is dropped without failing,
    // leaving the page address. The id "two words" has to come out as "#two%20words".
    const Case cases[] = {
        {"public anchor on the entry URL", {}, u"{site}/en/journal/kyoto/", u"intro"_s,
            u"{site}/en/journal/kyoto/#intro"},
        {"public anchor on the original page", original, u"{site}/en/journal/kyoto/", u"intro"_s,
            u"{site}/en/papers/kyoto/#intro"},
        {"reading language that confirms the entry's", sameLanguage, u"{site}/en/journal/kyoto/", u"intro"_s,
            u"{site}/en/papers/kyoto/#intro"},
        {"heading without a public anchor", {}, u"{site}/en/journal/kyoto/", u"private"_s, u"{site}/en/journal/kyoto/"},
        {"shared id, only the second public", {}, u"{site}/en/journal/kyoto/", u"shared"_s,
            u"{site}/en/journal/kyoto/#shared"},
        {"unknown anchor", {}, u"{site}/en/journal/kyoto/", u"nowhere"_s, u"{site}/en/journal/kyoto/"},
        {"no anchor", original, u"{site}/en/journal/kyoto/", std::nullopt, u"{site}/en/papers/kyoto/"},
        {"entry URL with a fragment", {}, u"{site}/en/journal/kyoto/#top", u"intro"_s, u"{site}/en/journal/kyoto/#top"},
        {"entry URL with an empty fragment", {}, u"{site}/en/journal/kyoto/#", u"intro"_s,
            u"{site}/en/journal/kyoto/#"},
        {"details in another language", otherLanguage, u"{site}/en/journal/kyoto/", u"intro"_s,
            u"{site}/en/journal/kyoto/"},
        {"refused original falls back to the entry URL", refusedOriginal, u"{site}/en/journal/kyoto/", u"intro"_s,
            u"{site}/en/journal/kyoto/#intro"},
        {"anchor encoded as a fragment", {}, u"{site}/en/journal/kyoto/", u"two words"_s,
            u"{site}/en/journal/kyoto/#two%20words"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Article article {u"<p>Body</p>"_s, headings, std::nullopt, testCase.details};
        const Url url = article.readingURL(journalEntry(Language::en, testCase.entryURL), testCase.anchor);
        // Compares the text of the addresses, so a difference in spelling, such as another form of
        // escape, counts as a failure.
        EXPECT_EQ(url.text(), address(testCase.expected).text());
    }
}

TEST(ArticleReadingURL, KeepsTheAddressAsWrittenWhenNoFragmentIsAdded)
{
    // An upper-case escape that a rebuilt address would spell differently.
    const Entry entry = journalEntry(Language::en, u"{site}/en/journal/kyoto%2Dnotes/");
    // The heading exists but is private, so asking for "intro" adds no fragment. Both calls below
    // therefore take the path that must hand back the entry's address character for character.
    const Article article {u""_s, {{u"intro"_s, u"Intro"_s, 2, false}}, std::nullopt, {}};
    EXPECT_EQ(article.readingURL(entry, u"intro"_s).text(), entry.url.text());
    EXPECT_EQ(article.readingURL(entry, std::nullopt).text(), entry.url.text());
}

// The heading goes only when the heading list, the given title and the start of the body all
// agree. The rows that expect no change each start from a matching article and spoil one of these
// conditions.
TEST(ArticleWithoutRepeatedTitle, TakesOutTheLeadingTitleHeadingOnlyWhenItIsExactlyThere)
{
    // A content id is set so that the details differ from default ones. Otherwise the check that
    // they are carried over would also pass for an article that had lost them.
    ArticleReadingDetails details;
    details.contentID = u"journal:kyoto"_s;
    // A second heading that follows the title heading in each row. It must survive, which shows
    // that one heading is removed and not the whole list.
    const Heading more {u"more"_s, u"More"_s, 3, true};

    struct Case
    {
        const char *name;
        QString body;
        Heading first;
        QString title;
        std::optional<QString> expectedBody; // nothing: the article comes back unchanged
    };
    // The line break that followed the heading stays, because white space is trimmed at the outer
    // ends of the body and not where the tag was cut out. "\n  <h2
    // ...>Kyoto</h2>\n<p>First.</p>\n" thus becomes "\n<p>First.</p>".
    const QString paragraph = u"\n<p>First.</p>"_s;
    // Levels 2 and 4 are accepted, 1 and 5 refused. Titles match by canonical equivalence, so
    // "Café" with one code point for the last letter equals the form with a separate accent, but
    // letter case still counts. The tag has to be written exactly as expected: the id "a&b" is
    // compared without escaping, and an extra attribute or an upper-case H2 prevents the match.
    // Whether the heading is public does not matter, as the level 4 row shows.
    const Case cases[] = {
        {"level 2 with a paragraph after", u"\n  <h2 id=\"kyoto\">Kyoto</h2>\n<p>First.</p>\n"_s,
            {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"Kyoto"_s, paragraph},
        {"level 4", u"<h4 id=\"kyoto\">Kyoto</h4>\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 4, false}, u"Kyoto"_s,
            paragraph},
        {"Unicode white space around the body", u"\u3000\u2028<h2 id=\"kyoto\">Kyoto</h2>\n<p>First.</p>\u00a0\r\n"_s,
            {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"Kyoto"_s, paragraph},
        {"canonically equivalent title", u"<h2 id=\"cafe\">Caf\u00e9</h2>\n<p>First.</p>"_s,
            {u"cafe"_s, u"Caf\u00e9"_s, 2, true}, u"Cafe\u0301"_s, paragraph},
        {"id taken as written", u"<h2 id=\"a&b\">A</h2>\n<p>First.</p>"_s, {u"a&b"_s, u"A"_s, 2, true}, u"A"_s,
            paragraph},
        {"level 1", u"<h1 id=\"kyoto\">Kyoto</h1>\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 1, true}, u"Kyoto"_s,
            std::nullopt},
        {"level 5", u"<h5 id=\"kyoto\">Kyoto</h5>\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 5, true}, u"Kyoto"_s,
            std::nullopt},
        {"another title", u"<h2 id=\"kyoto\">Kyoto</h2>\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 2, true},
            u"Osaka"_s, std::nullopt},
        {"title differing only in letter case", u"<h2 id=\"kyoto\">Kyoto</h2>\n<p>First.</p>"_s,
            {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"kyoto"_s, std::nullopt},
        {"another id in the tag", u"<h2 id=\"osaka\">Kyoto</h2>\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 2, true},
            u"Kyoto"_s, std::nullopt},
        {"a further attribute", u"<h2 id=\"kyoto\" class=\"title\">Kyoto</h2>\n<p>First.</p>"_s,
            {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"Kyoto"_s, std::nullopt},
        {"tag level other than the heading's", u"<h3 id=\"kyoto\">Kyoto</h3>\n<p>First.</p>"_s,
            {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"Kyoto"_s, std::nullopt},
        {"body not beginning with the tag", u"<p>Intro</p><h2 id=\"kyoto\">Kyoto</h2>\n<p>First.</p>"_s,
            {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"Kyoto"_s, std::nullopt},
        {"upper-case tag", u"<H2 id=\"kyoto\">Kyoto</H2>\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 2, true},
            u"Kyoto"_s, std::nullopt},
        {"no closing tag", u"<h2 id=\"kyoto\">Kyoto\n<p>First.</p>"_s, {u"kyoto"_s, u"Kyoto"_s, 2, true}, u"Kyoto"_s,
            std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Article article {testCase.body, {testCase.first, more}, std::nullopt, details};
        const Article result = article.withoutRepeatedTitle(testCase.title);
        if (!testCase.expectedBody) {
            // Compares the whole article, so a refused removal may not alter the headings, the
            // title anchor or the details either.
            EXPECT_EQ(result, article) << "body came out as " << result.body.toStdString();
            continue;
        }
        EXPECT_EQ(result.body, *testCase.expectedBody);
        EXPECT_EQ(headingIds(result.headings), u"more"_s);
        // The removed heading's id is kept as the title anchor; without it the id would be gone
        // from both the body and the heading list.
        EXPECT_EQ(result.titleAnchor, testCase.first.id);
        EXPECT_EQ(result.details, details);
    }
}

// The body opens with a heading that matches the title, but the heading list is empty. The match
// needs a first heading, so the body alone is not enough, and the empty list must be handled.
TEST(ArticleWithoutRepeatedTitle, LeavesAnArticleWithoutHeadingsAlone)
{
    const Article article {u"<h2 id=\"x\">X</h2><p>Text</p>"_s, {}, std::nullopt, {}};
    EXPECT_EQ(article.withoutRepeatedTitle(u"X"_s), article);
}

// The wanted language is the reading language if there is one, otherwise the entry's. The first
// path segment of both addresses must be that language's code, and the original must also lie on
// the website's own origin.
TEST(ArticleReadingDetailsOriginal, GivesTheOriginalOnlyForTheSameLanguageSegmentWithoutQueryOrForeignFragment)
{
    struct Case
    {
        const char *name;
        std::optional<Language> readingLocale;
        Language entryLanguage;
        const char16_t *entryURL;
        const char16_t *originalURL; // nullptr: absent
        bool given;
    };
    // The segment is compared whole, so "eng" does not pass for "en". An empty query ("?") is
    // refused like a filled one, and fragments must be equal or both absent. The host is checked
    // for the original alone: an entry on another site still gets its original when the language
    // segments agree.
    const Case cases[] = {
        {"same language segment, no fragments", std::nullopt, Language::en, u"{site}/en/journal/kyoto/",
            u"{site}/en/papers/kyoto/", true},
        {"query", std::nullopt, Language::en, u"{site}/en/journal/kyoto/", u"{site}/en/papers/kyoto/?v=2", false},
        {"empty query", std::nullopt, Language::en, u"{site}/en/journal/kyoto/", u"{site}/en/papers/kyoto/?", false},
        {"fragment the entry URL lacks", std::nullopt, Language::en, u"{site}/en/journal/kyoto/",
            u"{site}/en/papers/kyoto/#top", false},
        {"entry fragment the original lacks", std::nullopt, Language::en, u"{site}/en/journal/kyoto/#top",
            u"{site}/en/papers/kyoto/", false},
        {"equal fragments", std::nullopt, Language::en, u"{site}/en/journal/kyoto/#top", u"{site}/en/papers/kyoto/#top",
            true},
        {"different fragments", std::nullopt, Language::en, u"{site}/en/journal/kyoto/#top",
            u"{site}/en/papers/kyoto/#end", false},
        {"another host", std::nullopt, Language::en, u"{site}/en/journal/kyoto/",
            u"https://elsewhere.example/en/papers/kyoto/", false},
        {"plain http", std::nullopt, Language::en, u"{site}/en/journal/kyoto/", u"http://norvale.example/en/x/", false},
        {"segment not the entry's language", std::nullopt, Language::en, u"{site}/en/journal/kyoto/",
            u"{site}/zh/papers/kyoto/", false},
        {"segment only as long as a code", std::nullopt, Language::en, u"{site}/en/journal/kyoto/",
            u"{site}/eng/papers/kyoto/", false},
        {"root only", std::nullopt, Language::en, u"{site}/en/journal/kyoto/", u"{site}/", false},
        {"no path", std::nullopt, Language::en, u"{site}/en/journal/kyoto/", u"{site}", false},
        {"absent", std::nullopt, Language::en, u"{site}/en/journal/kyoto/", nullptr, false},
        {"entry's language when the reading locale is absent", std::nullopt, Language::zh, u"{site}/zh/journal/kyoto/",
            u"{site}/zh/papers/kyoto/", true},
        {"reading locale over the entry's language", Language::zh, Language::en, u"{site}/zh/journal/kyoto/",
            u"{site}/zh/papers/kyoto/", true},
        {"reading locale matching, entry URL in another language", Language::zh, Language::en,
            u"{site}/en/journal/kyoto/", u"{site}/zh/papers/kyoto/", false},
        {"reading locale not matching the original", Language::zh, Language::en, u"{site}/en/journal/kyoto/",
            u"{site}/en/papers/kyoto/", false},
        {"entry URL on another site with the same segment", std::nullopt, Language::en,
            u"https://elsewhere.example/en/journal/kyoto/", u"{site}/en/papers/kyoto/", true},
        {"entry URL without a language segment", std::nullopt, Language::en, u"{site}/", u"{site}/en/papers/kyoto/",
            false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ArticleReadingDetails details;
        details.readingLocale = testCase.readingLocale;
        // A null pointer leaves the address unset. It must not reach the helper, which would turn
        // it into an address made from an empty pattern.
        if (testCase.originalURL)
            details.originalURL = address(testCase.originalURL);
        const std::optional<Url> original = details.original(journalEntry(testCase.entryLanguage, testCase.entryURL));
        // A given original comes back unchanged, equal to the address stored in the details.
        EXPECT_EQ(original, testCase.given ? details.originalURL : std::nullopt);
    }
}
