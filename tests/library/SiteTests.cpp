#include "QtPrinting.h"
#include "library/Site.h"

#include <QUrlQuery>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

QString patternText(const char16_t *characters)
{
    return QString::fromUtf16(characters);
}

// "{host}" in a case stands for the website host, so the tables hold whatever the build chose.
QString withHost(const char16_t *pattern)
{
    return patternText(pattern).replace(u"{host}"_s, websiteHost());
}

QString withHost(const char16_t *pattern, const QString &host)
{
    return patternText(pattern).replace(u"{host}"_s, host);
}

} // namespace

TEST(Website, OriginIsHttpsAndTheHostWithNothingElse)
{
    EXPECT_FALSE(websiteHost().isEmpty());
    EXPECT_EQ(website().text(), u"https://"_s + websiteHost());
    EXPECT_TRUE(website().isValid());
    EXPECT_TRUE(website().url().path().isEmpty());
    EXPECT_TRUE(isOfficialURL(website()));
}

TEST(Website, HostCannotChangeOnceTheOriginExists)
{
    const QString before = website().text();
    EXPECT_FALSE(setWebsiteHostBeforeFirstUse(u"elsewhere.example"_s));
    EXPECT_EQ(website().text(), before);
}

TEST(WebsiteDeathTest, HostChosenBeforeFirstUseBecomesTheOrigin)
{
    // A fresh process: nothing there has made the origin yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool chosen = setWebsiteHostBeforeFirstUse(u"reader.test"_s);
            const bool used = website().text() == u"https://reader.test"_s && websiteHost() == u"reader.test"_s;
            const bool fixed = !setWebsiteHostBeforeFirstUse(u"late.test"_s) && websiteHost() == u"reader.test"_s;
            const bool official = isOfficialURL(Url(u"https://reader.test/en/"_s));
            std::exit(chosen && used && fixed && official ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WebsiteDeathTest, InvalidHostStopsTheProgramAtFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char16_t *invalid[] = {u"", u"two words.example", u"Norvale.Example", u"norvale.example:8443",
        u"norvale.example/path", u"user@norvale.example"};
    for (const char16_t *host : invalid) {
        SCOPED_TRACE(patternText(host).toStdString());
        EXPECT_DEATH(
            {
                setWebsiteHostBeforeFirstUse(patternText(host));
                website();
            },
            "website host");
    }
}

TEST(OfficialUrl, AcceptsOnlyHttpsOnTheExactHostWithoutPortOrUser)
{
    struct Case
    {
        const char16_t *url;
        bool official;
    };
    const Case cases[] = {
        {u"https://{host}", true},
        {u"https://{host}/", true},
        {u"https://{host}/en/journal/example/", true},
        {u"https://{host}/a?b=c&d#fragment", true},
        {u"https://{host}?", true},
        {u"https://{host}#top", true},
        {u"https://{host}:443/", false}, // even the default port written out
        {u"https://{host}:/", false}, // an empty port
        {u"https://{host}:8443/", false},
        {u"https://user@{host}/", false},
        {u"https://user:secret@{host}/", false},
        {u"https://:secret@{host}/", false},
        {u"https://@{host}/", false},
        {u"http://{host}/", false},
        {u"HTTPS://{host}/", false},
        {u"Https://{host}/", false},
        {u"wss://{host}/", false},
        {u"https:/{host}/", false},
        {u"https:{host}/", false},
        {u"https://other.example/", false},
        {u"https://www.{host}/", false},
        {u"https://{host}.attacker.example/", false},
        {u"https://{host}./", false},
        {u"https://attacker.example/{host}/", false},
        {u"https://attacker.example?{host}", false},
        {u"", false},
    };
    for (const Case &testCase : cases) {
        const Url url(withHost(testCase.url));
        SCOPED_TRACE(url.text().toStdString());
        EXPECT_EQ(isOfficialURL(url), testCase.official);
    }
}

TEST(OfficialUrl, RejectsTheHostInAnotherLetterCase)
{
    const QString upper = websiteHost().toUpper();
    ASSERT_NE(upper, websiteHost());
    EXPECT_FALSE(isOfficialURL(Url(withHost(u"https://{host}/", upper))));
    QString mixed = websiteHost();
    mixed[0] = mixed[0].toUpper();
    EXPECT_FALSE(isOfficialURL(Url(withHost(u"https://{host}/", mixed))));
}

TEST(OfficialUrl, AcceptsAddressesTheProgramBuilds)
{
    QUrl built = website().url();
    built.setPath(u"/zh/journal/例子/"_s);
    EXPECT_TRUE(isOfficialURL(Url::fromQUrl(built)));
}

TEST(WebLink, AcceptsHttpAndHttpsWithAHostAndNoUser)
{
    struct Case
    {
        const char16_t *url;
        bool webLink;
    };
    const Case cases[] = {
        {u"http://example.org:8080/some/path", true},
        {u"https://example.org", true},
        {u"https://{host}/en/", true},
        {u"https://{host}:443/", true},
        {u"http://127.0.0.1/", true},
        {u"ftp://example.org/file", false},
        {u"https://user:secret@example.org/", false},
        {u"https://user@example.org/", false},
        {u"http://:secret@example.org/", false},
        {u"HTTP://example.org/", false},
        {u"mailto:someone@example.org", false},
        {u"file:///etc/hosts", false},
        {u"http:///path", false},
        {u"https:example.org", false},
        {u"javascript:alert(1)", false},
        {u"", false},
    };
    for (const Case &testCase : cases) {
        const Url url(withHost(testCase.url));
        SCOPED_TRACE(url.text().toStdString());
        EXPECT_EQ(isWebLink(url), testCase.webLink);
    }
}

TEST(SiteDate, ReadsInternetDateTimesAsUtc)
{
    struct Case
    {
        const char16_t *text;
        QDateTime expected;
    };
    const QDate day(2026, 9, 26);
    const Case cases[] = {
        {u"2026-09-26T08:15:30.250Z", QDateTime(day, QTime(8, 15, 30, 250), Qt::UTC)},
        {u"2026-09-26T08:15:30+08:00", QDateTime(day, QTime(0, 15, 30), Qt::UTC)},
        {u"2026-09-26T08:15:30Z", QDateTime(day, QTime(8, 15, 30), Qt::UTC)},
        {u"2026-09-26T08:15:30.5-02:30", QDateTime(day, QTime(10, 45, 30, 500), Qt::UTC)},
        {u"2026-09-26T08:15:30.123999Z", QDateTime(day, QTime(8, 15, 30, 123), Qt::UTC)},
        {u"2026-09-26T08:15:30.000+00:00", QDateTime(day, QTime(8, 15, 30), Qt::UTC)},
        {u"2026-12-31T23:30:00-01:00", QDateTime(QDate(2027, 1, 1), QTime(0, 30), Qt::UTC)},
        {u"2028-02-29T00:00:00Z", QDateTime(QDate(2028, 2, 29), QTime(0, 0), Qt::UTC)},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(patternText(testCase.text).toStdString());
        const std::optional<QDateTime> parsed = siteDate(patternText(testCase.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, testCase.expected);
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
    }
}

TEST(SiteDate, RefusesEverythingElse)
{
    const char16_t *refused[] = {
        u"2026-09-26",
        u"2026-09-26T08:15:30", // no zone
        u"2026-09-26T08:15:30.250", // no zone
        u"2026-09-26T08:15:30+0800", // offset without colon
        u"2026-09-26T08:15:30+08", // offset without minutes
        u"2026-09-26 08:15:30Z",
        u"2026-09-26t08:15:30z",
        u"2026-09-26T08:15Z",
        u"2026-09-26T08:15:30.Z",
        u"20260926T081530Z",
        u"2026-9-26T08:15:30Z",
        u"2026-13-01T00:00:00Z",
        u"2026-02-29T00:00:00Z",
        u"2026-09-26T24:00:00Z",
        u"2026-09-26T08:60:00Z",
        u"2026-09-26T08:15:30+24:00",
        u"2026-09-26T08:15:30+08:60",
        u"2026-09-26T08:15:30Z\n",
        u" 2026-09-26T08:15:30Z",
        u"２０２６-09-26T08:15:30Z",
        u"Sat, 26 Sep 2026 08:15:30 GMT",
        u"",
    };
    for (const char16_t *candidate : refused) {
        SCOPED_TRACE(patternText(candidate).toStdString());
        EXPECT_EQ(siteDate(patternText(candidate)), std::nullopt);
    }
}

TEST(ReleaseId, AcceptsTenToNinetySixLettersDigitsDotsAndDashes)
{
    struct Case
    {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QString(9, u'a'), false},
        {QString(10, u'a'), true},
        {QString(96, u'Z'), true},
        {QString(97, u'0'), false},
        {u"2026.09.26-a1B2"_s, true},
        {u"----------"_s, true},
        {u"2026-09-26_01"_s, false},
        {u"2026-09-26 01"_s, false},
        {u"2026-09-26-01\n"_s, false},
        {u"\n2026-09-26-01"_s, false},
        {u"2026-09-26/01"_s, false},
        {u"2026-09-26-é1"_s, false},
        {u"２０２６-09-26-01"_s, false},
        {QString(), false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.text.toStdString());
        EXPECT_EQ(validReleaseID(testCase.text), testCase.valid);
    }
}

TEST(FullTextUrl, BlankQueryGivesNothing)
{
    const char16_t *blank[] = {u"", u"   \n", u"\t \r\n", u"\u00A0\u0085\u3000\u2028"};
    for (const char16_t *query : blank) {
        SCOPED_TRACE(patternText(query).toStdString());
        EXPECT_EQ(websiteFullTextURL(patternText(query), Language::en), std::nullopt);
    }
}

TEST(FullTextUrl, EncodesPlusAndSpacesAndCollapsesWhiteSpace)
{
    struct Case
    {
        const char16_t *query;
        Language language;
        const char16_t *encodedQuery;
    };
    const Case cases[] = {
        {u"a+b   c", Language::en, u"lang=en&q=a%2Bb%20c"},
        {u"  hello \t\n world  ", Language::ja, u"lang=ja&q=hello%20world"},
        {u"a\u00A0\u0085b\u3000c", Language::ko, u"lang=ko&q=a%20b%20c"},
        {u"&=#?%", Language::en, u"lang=en&q=%26%3D%23%3F%25"},
        {u"思维 方法", Language::zh, u"lang=zh&q=%E6%80%9D%E7%BB%B4%20%E6%96%B9%E6%B3%95"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(patternText(testCase.query).toStdString());
        const std::optional<Url> url = websiteFullTextURL(patternText(testCase.query), testCase.language);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->text(), website().text() + u"/research-search/?"_s + patternText(testCase.encodedQuery));
        EXPECT_TRUE(url->isValid());
        EXPECT_TRUE(isOfficialURL(*url));
    }
}

TEST(FullTextUrl, SearchTermDecodesBackToTheCollapsedQuery)
{
    const std::optional<Url> url = websiteFullTextURL(u" C++  & 1+1=2 "_s, Language::en);
    ASSERT_TRUE(url.has_value());
    const QUrlQuery items(url->url());
    EXPECT_EQ(items.queryItemValue(u"lang"_s), u"en"_s);
    EXPECT_EQ(items.queryItemValue(u"q"_s, QUrl::FullyDecoded), u"C++ & 1+1=2"_s);
}

TEST(FullTextUrl, KeepsTheFirst160ScalarValues)
{
    const std::optional<Url> url = websiteFullTextURL(QString(200, u'x'), Language::en);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->text(), website().text() + u"/research-search/?lang=en&q="_s + QString(160, u'x'));

    // Each emoji is one scalar value but two UTF-16 units: counting units would keep five.
    QString query = QString(150, u'x');
    for (int index = 0; index < 20; ++index)
        query += u"\U0001F600";
    const std::optional<Url> emoji = websiteFullTextURL(query, Language::en);
    ASSERT_TRUE(emoji.has_value());
    EXPECT_EQ(emoji->text(),
        website().text() + u"/research-search/?lang=en&q="_s + QString(150, u'x') + u"%F0%9F%98%80"_s.repeated(10));
}

TEST(FullTextUrl, CutsAfterCollapsingWhiteSpace)
{
    // 100 words of one letter: 199 characters once collapsed, cut to 160 (80 letters, 80 spaces).
    QString query;
    for (int index = 0; index < 100; ++index)
        query += u"a   "_s;
    const std::optional<Url> url = websiteFullTextURL(query, Language::en);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->text(), website().text() + u"/research-search/?lang=en&q="_s + u"a%20"_s.repeated(80));
}
