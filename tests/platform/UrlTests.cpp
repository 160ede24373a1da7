/*
 * Checks a URL type that keeps the text it was given next to the parsed QUrl, and answers
 * questions about the parts as they were written. QUrl changes what it parses, for example the
 * case of a host, so the tests hold the written parts and the parsed form against each other.
 * Equality and hashing go by the text. UrlOrigin reads pages on a known origin, and its results
 * must be the same as those of parsing the full address.
 */
#include "platform/Url.h"
#include "support/QtPrinting.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nvl::Url;

TEST(Url, ReadsThePartsAsWritten)
{
    struct Case
    {
        const char *text;
        bool valid;
        const char *scheme;
        bool authority;
        const char *host;
        bool port;
        bool userInfo;
    };
    // clang-format off
    const Case cases[] = {
        // text                                       valid  scheme    auth   host                 port   user
        {"https://norvale.example/",                  true,  "https",  true,  "norvale.example",   false, false},
        {"https://norvale.example:443/",              true,  "https",  true,  "norvale.example",   true,  false},
        {"https://norvale.example:/",                 true,  "https",  true,  "norvale.example",   true,  false},
        {"https://norvale.example",                   true,  "https",  true,  "norvale.example",   false, false},
        {"https://a@norvale.example/",                true,  "https",  true,  "norvale.example",   false, true},
        {"https://a:b@norvale.example/",              true,  "https",  true,  "norvale.example",   false, true},
        {"https://@norvale.example/",                 true,  "https",  true,  "norvale.example",   false, true},
        {"https://a:b@norvale.example:8443/",         true,  "https",  true,  "norvale.example",   true,  true},
        {"HTTPS://norvale.example/",                  true,  "HTTPS",  true,  "norvale.example",   false, false},
        {"https://Norvale.example/",                  true,  "https",  true,  "Norvale.example",   false, false},
        {"https://[::1]:8080/",                       true,  "https",  true,  "[::1]",             true,  false},
        {"https://[::1]/",                            true,  "https",  true,  "[::1]",             false, false},
        {"mailto:x@y",                                true,  "mailto", false, "",                  false, false},
        {"https://norvale.example/p?a=b@c:d#x:y",     true,  "https",  true,  "norvale.example",   false, false},
        {"https://norvale.example?q=a@b:1",           true,  "https",  true,  "norvale.example",   false, false},
        {"https://norvale.example#a@b:1",             true,  "https",  true,  "norvale.example",   false, false},
        {"norvale.example/a:b",                       true,  "",       false, "",                  false, false},
        {"1https://norvale.example/",                 false, "",       false, "",                  false, false},
        {"https://ho st/",                            false, "https",  true,  "ho st",             false, false},
        {"",                                          false, "",       false, "",                  false, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Url url(QString::fromUtf8(c.text));
        EXPECT_EQ(url.text(), QString::fromUtf8(c.text)) << "the text is kept even when it does not parse";
        EXPECT_EQ(url.isValid(), c.valid);
        EXPECT_EQ(url.writtenScheme(), QString::fromUtf8(c.scheme));
        EXPECT_EQ(url.hasAuthority(), c.authority);
        EXPECT_EQ(url.writtenHost(), QString::fromUtf8(c.host));
        EXPECT_EQ(url.hasWrittenPort(), c.port);
        EXPECT_EQ(url.hasWrittenUserInfo(), c.userInfo);
    }
}

TEST(Url, KeepsTheHostSpellingThatQUrlFolds)
{
    const Url url(u"https://Norvale.example/Path"_s);
    EXPECT_EQ(url.url().host(), u"norvale.example"_s) << "QUrl lower-cases the host";
    EXPECT_EQ(url.writtenHost(), u"Norvale.example"_s);
}

TEST(Url, ComparesAndHashesByText)
{
    const Url lower(u"https://norvale.example/"_s);
    const Url upper(u"https://Norvale.example/"_s);
    // The premise of the test: if QUrl told these two apart, the inequality below would prove
    // nothing about comparing by text.
    ASSERT_EQ(lower.url(), upper.url()) << "the parsed forms are equal, the texts are not";
    EXPECT_FALSE(lower == upper);
    EXPECT_TRUE(lower == Url(u"https://norvale.example/"_s));
    // Both hashes take the same seed; equal keys need equal hashes only under one seed.
    EXPECT_EQ(qHash(lower, 7), qHash(Url(u"https://norvale.example/"_s), 7));

    // Three entries with two different texts: the repeated one collapses, and the two that differ
    // only in the case of the host both stay.
    const QSet<Url> set {lower, upper, Url(u"https://norvale.example/"_s)};
    EXPECT_EQ(set.size(), 2);
}

TEST(Url, FromQUrlUsesTheFullyEncodedForm)
{
    // Built from parts, so there is no written text to keep. The encoded form stands in for it:
    // the space becomes %20 and "ü" its two UTF-8 bytes, %C3%BC.
    QUrl built;
    built.setScheme(u"https"_s);
    built.setHost(u"norvale.example"_s);
    built.setPath(u"/a b/ü"_s);
    const Url url = Url::fromQUrl(built);
    EXPECT_EQ(url.text(), u"https://norvale.example/a%20b/%C3%BC"_s);
    EXPECT_TRUE(url.isValid());
    // Parsing the encoded text must lead back to an equal QUrl, or the text and the parsed form
    // would describe different addresses.
    EXPECT_EQ(url.url(), built);
    EXPECT_EQ(url.writtenHost(), u"norvale.example"_s);
}

// A page read on its origin is the address parsed whole, wherever its path is
// plain and wherever it is not.
TEST(Url, OnOriginIsTheAddressParsedWhole)
{
    const nvl::UrlOrigin origin(u"https://norvale.example/"_s);
    const QString texts[] {
        u"https://norvale.example/vi/blog/post-12/"_s,
        u"https://norvale.example/"_s,
        u"https://norvale.example/a.b_c~d/e-f"_s,
        u"https://norvale.example//x"_s,
        u"https://norvale.example/a%20b/"_s,
        u"https://norvale.example/a b/"_s,
        u"https://norvale.example/a?q=1"_s,
        u"https://norvale.example/a#top"_s,
        u"https://norvale.example/ü/"_s,
        u"https://norvale.example/a%zz"_s,
        u"https://norvale.example.other/a/"_s,
        u"https://norvale.example:8443/a/"_s,
        u"HTTPS://norvale.example/a/"_s,
        u"https://norvale.example"_s,
        u"http://norvale.example/a/"_s,
        u""_s,
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const Url parsed(text);
        const Url read = origin.page(text);
        EXPECT_EQ(read.text(), parsed.text());
        EXPECT_EQ(read.url(), parsed.url());
        EXPECT_EQ(read.isValid(), parsed.isValid());
        // Compared on top of the QUrl equality, since callers also use the address as text: the
        // encoded string and the path must come out the same.
        EXPECT_EQ(read.url().toString(QUrl::FullyEncoded), parsed.url().toString(QUrl::FullyEncoded));
        EXPECT_EQ(read.url().path(), parsed.url().path());
    }
}

// An origin with more than a scheme, a host and "/" is no prefix to read a path on.
TEST(Url, OnOriginWithAPathOrQueryParsesWhole)
{
    // Both origins end in "/", but the slash of the second lies in its query. Adding "post/" there
    // gives the query "a=b/post/" and leaves the path at "/".
    for (const QString &origin : {u"https://norvale.example/en/"_s, u"https://norvale.example/?a=b/"_s}) {
        const QString text = origin + u"post/"_s;
        EXPECT_EQ(nvl::UrlOrigin(origin).page(text).url(), Url(text).url()) << origin.toStdString();
    }
}

TEST(Url, DefaultIsInvalidAndEmpty)
{
    const Url url;
    EXPECT_FALSE(url.isValid());
    EXPECT_TRUE(url.text().isEmpty());
    EXPECT_FALSE(url.hasAuthority());
}

TEST(Url, PathExtensionIsTheLastSegmentsTextAfterItsLastDot)
{
    // The dot is looked for in the last segment of the path only, so "a.md/notes" has no
    // extension, and a query or fragment does not count. "%2E" is read as a dot. The case is kept,
    // and a text ending in a dot gives the same empty result as one without a dot.
    const struct
    {
        const char *text;
        const char *extension;
    } cases[] = {
        {"https://norvale.example/en/a/notes.md", "md"},
        {"https://norvale.example/en/a/notes.MD", "MD"},
        {"https://norvale.example/en/a/flow.v2.drawio", "drawio"},
        {"https://norvale.example/en/a.md/notes", ""},
        {"https://norvale.example/en/a/notes.md/", ""},
        {"https://norvale.example/en/a/notes.md?x=1.txt#b.html", "md"},
        {"https://norvale.example/en/a/notes%2Emd", "md"},
        {"https://norvale.example/en/a/notes.", ""},
        {"https://norvale.example", ""},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(Url(QString::fromUtf8(testCase.text)).pathExtension(), QString::fromUtf8(testCase.extension))
            << testCase.text;
}
