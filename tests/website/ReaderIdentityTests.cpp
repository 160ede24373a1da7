/*
 * Checks which library entries get a ReaderIdentity, which addresses count as an article's own
 * page, and which texts have the form of an article id. The first test runs a table of entries
 * through ReaderIdentity::of and compares the fields of the result, or expects no result. Two more
 * tests pass an address, an id and a language to canonical, and the last one calls isArticleId.
 * The tables write addresses with placeholders, which caseURL fills in before use.
 */
#include "library/Entry.h"
#include "library/Site.h"
#include "website/ReaderIdentity.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// "{site}" stands for the website origin and "{host}" for its host, so the tables hold
// whatever host the build chose.
Url caseURL(const char16_t *pattern)
{
    // The pattern supplies the slash after the origin, so the accepted rows rely on
    // website().text() ending without one: "{site}/en/blog/my-post/" becomes the origin followed
    // by "/en/blog/my-post/".
    return Url(QString::fromUtf16(pattern).replace(u"{site}"_s, website().text()).replace(u"{host}"_s, websiteHost()));
}

Entry entry(Shelf shelf, Language locale, const QString &path, const Url &url)
{
    Entry entry;
    entry.key = {locale, path};
    entry.shelf = shelf;
    entry.title = u"Title"_s;
    entry.url = url;
    return entry;
}

struct IdentityCase
{
    const char *name;
    Shelf shelf;
    Language locale;
    const char16_t *path;
    const char16_t *url;
    const char16_t *expectedId; // nullptr: no identity
};

// The rows from "query" on repeat the shelf, language and path of the accepted first row and
// change the address alone, so the address has to cause the refusal. Two of them differ only in
// spelling: "%2D" decodes to "-" and 443 is the default https port, so a comparison that
// normalised these would accept them. The refused rows before "query" vary the shelf or the path;
// "papers shelf with a blog path" shows that a good path and address do not make up for the shelf.
const IdentityCase identityCases[] = {
    {"blog entry", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/", u"blog:my-post"},
    {"journal entry", Shelf::journal, Language::zh, u"/journal/first-principles-thinking/",
        u"{site}/zh/journal/first-principles-thinking/", u"journal:first-principles-thinking"},
    {"slug of digits and hyphens", Shelf::blog, Language::id, u"/blog/2026-a-1/", u"{site}/id/blog/2026-a-1/",
        u"blog:2026-a-1"},
    {"papers shelf", Shelf::papers, Language::en, u"/papers/my-paper/", u"{site}/en/papers/my-paper/", nullptr},
    {"papers shelf with a blog path", Shelf::papers, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/",
        nullptr},
    {"books shelf", Shelf::books, Language::en, u"/books/a-book/", u"{site}/en/books/a-book/", nullptr},
    {"meditation shelf", Shelf::meditation, Language::en, u"/meditation/calm/", u"{site}/en/meditation/calm/", nullptr},
    {"upper-case slug", Shelf::blog, Language::en, u"/blog/My-Post/", u"{site}/en/blog/My-Post/", nullptr},
    {"two slug segments", Shelf::blog, Language::en, u"/blog/a/b/", u"{site}/en/blog/a/b/", nullptr},
    {"no closing slash", Shelf::blog, Language::en, u"/blog/my-post", u"{site}/en/blog/my-post", nullptr},
    {"empty slug", Shelf::blog, Language::en, u"/blog//", u"{site}/en/blog//", nullptr},
    {"underscore in slug", Shelf::blog, Language::en, u"/blog/my_post/", u"{site}/en/blog/my_post/", nullptr},
    {"non-ASCII slug", Shelf::blog, Language::en, u"/blog/caf\u00e9/", u"{site}/en/blog/caf%C3%A9/", nullptr},
    {"path with a line feed", Shelf::blog, Language::en, u"/blog/my-post/\n", u"{site}/en/blog/my-post/", nullptr},
    {"query", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/?a=1", nullptr},
    {"empty query", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/?", nullptr},
    {"fragment", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/#top", nullptr},
    {"empty fragment", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/#", nullptr},
    {"other host", Shelf::blog, Language::en, u"/blog/my-post/", u"https://other.example/en/blog/my-post/", nullptr},
    {"http scheme", Shelf::blog, Language::en, u"/blog/my-post/", u"http://{host}/en/blog/my-post/", nullptr},
    {"explicit port", Shelf::blog, Language::en, u"/blog/my-post/", u"https://{host}:443/en/blog/my-post/", nullptr},
    {"wrong language segment", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/ja/blog/my-post/", nullptr},
    {"no language segment", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/blog/my-post/", nullptr},
    {"trailing segment", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post/extra/", nullptr},
    {"no closing slash in the address", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my-post",
        nullptr},
    {"other shelf in the address", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/journal/my-post/",
        nullptr},
    {"other slug in the address", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/other/", nullptr},
    {"encoded character in the address", Shelf::blog, Language::en, u"/blog/my-post/", u"{site}/en/blog/my%2Dpost/",
        nullptr},
};

} // namespace

TEST(ReaderIdentity, FollowsTheFeedRulesForEveryEntry)
{
    for (const IdentityCase &item : identityCases) {
        SCOPED_TRACE(item.name);
        const Url url = caseURL(item.url);
        const QString path = QString::fromUtf16(item.path);
        const std::optional<ReaderIdentity> identity = ReaderIdentity::of(entry(item.shelf, item.locale, path, url));
        if (!item.expectedId) {
            // The streamed message is evaluated only when the check fails, and then the optional
            // holds a value, so identity->id can be read here.
            EXPECT_FALSE(identity.has_value()) << "expected no identity, got " << identity->id.toStdString();
            continue;
        }
        // ASSERT leaves the test at the first missing identity. That keeps the lines below from
        // reading an empty optional, but it also skips the remaining rows.
        ASSERT_TRUE(identity.has_value()) << "expected " << QString::fromUtf16(item.expectedId).toStdString();
        EXPECT_EQ(identity->id, QString::fromUtf16(item.expectedId));
        EXPECT_EQ(identity->path, path);
        EXPECT_EQ(identity->locale, item.locale);
        EXPECT_EQ(identity->url, url);
    }
}

// Pairs the page of each language with every language, so n languages give n accepted calls and n
// * (n - 1) refused ones. A language added to allLanguages is covered without a change here.
TEST(ReaderIdentity, GivesEveryLanguageItsOwnCanonicalPage)
{
    for (const Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const Url own(website().text() + u'/' + raw(language) + u"/journal/my-paper/"_s);
        EXPECT_TRUE(ReaderIdentity::canonical(own, u"journal:my-paper"_s, language));
        for (const Language other : allLanguages) {
            if (other != language) {
                EXPECT_FALSE(ReaderIdentity::canonical(own, u"journal:my-paper"_s, other)) << raw(other).toStdString();
            }
        }
    }
}

// Replacing the colons of "blog:a:b" with slashes gives "/blog/a/b/", the path in its row after
// the language. The empty id likewise leaves nothing between the last two slashes of "/en//".
TEST(ReaderIdentity, CanonicalRefusesIdsThatAreNotArticleIds)
{
    struct Case
    {
        const char16_t *id;
        const char16_t *url;
    };
    // Each address is what a careless join of the id would give, so only the id check can refuse it.
    const Case cases[] = {
        {u"blog/my-post", u"{site}/en/blog/my-post/"},
        {u"blog:a/b", u"{site}/en/blog/a/b/"},
        {u"blog:a:b", u"{site}/en/blog/a/b/"},
        {u"papers:x", u"{site}/en/papers/x/"},
        {u"blog:", u"{site}/en/blog//"},
        {u"blog:My-Post", u"{site}/en/blog/My-Post/"},
        {u"", u"{site}/en//"},
    };
    for (const Case &item : cases) {
        const QString id = QString::fromUtf16(item.id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(ReaderIdentity::canonical(caseURL(item.url), id, Language::en));
    }
    // An accepted call shows that the refusals above do not come from a function that refuses
    // everything.
    EXPECT_TRUE(ReaderIdentity::canonical(caseURL(u"{site}/en/blog/my-post/"), u"blog:my-post"_s, Language::en));
}

TEST(ReaderIdentity, ArticleIdFormIsCheckedAsAWhole)
{
    struct Case
    {
        const char16_t *text;
        bool valid;
    };
    // Several refused rows hold a valid id as a part: " blog:a" after its first character,
    // "blog:a/b" and "blog:a b" at the start. "blog:a\n" matters because "$" in a Perl-style
    // regular expression also matches before a final line feed. "journal:" shows that the slug
    // needs at least one character.
    const Case cases[] = {
        {u"blog:a", true},
        {u"journal:first-principles-thinking", true},
        {u"blog:0-9", true},
        {u"journal:", false},
        {u"blog", false},
        {u"../x", false},
        {u"blog:A", false},
        {u"blog:a/b", false},
        {u"blog:a\n", false},
        {u"blog:a b", false},
        {u"blog:a:b", false},
        {u"papers:a", false},
        {u" blog:a", false},
        {u"blogs:a", false},
        {u"blog-a", false},
    };
    for (const Case &item : cases) {
        const QString text = QString::fromUtf16(item.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ReaderIdentity::isArticleId(text), item.valid);
    }
}
