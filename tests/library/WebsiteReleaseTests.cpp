#include "QtPrinting.h"
#include "library/Site.h"
#include "library/WebsiteRelease.h"
#include "platform/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

const QString commit = u"0123456789abcdef0123456789abcdef01234567"_s;
const QString digest = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;

WebsiteRelease goodRelease()
{
    WebsiteRelease release;
    release.releaseId = u"2026.09.26-1"_s;
    release.builtAt = u"2026-09-26T08:15:30Z"_s;
    release.target = u"international"_s;
    release.domain = website().text();
    release.source.commit = commit;
    return release;
}

QJsonObject goodReleaseJson()
{
    return QJsonObject {
        {u"releaseId"_s, u"2026.09.26-1"_s},
        {u"builtAt"_s, u"2026-09-26T08:15:30Z"_s},
        {u"target"_s, u"international"_s},
        {u"domain"_s, website().text()},
        {u"source"_s, QJsonObject {{u"commit"_s, commit}}},
    };
}

WebsiteRelease decoded(const QJsonObject &object)
{
    return WebsiteRelease::fromJson(json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

} // namespace

TEST(WebsiteRelease, ValidityFollowsEveryRule)
{
    struct Case
    {
        const char *name;
        std::function<void(WebsiteRelease &)> change;
        bool valid;
    };
    const Case cases[] = {
        {"a good release", [](WebsiteRelease &) {}, true},
        // target
        {"target in other letter case", [](WebsiteRelease &r) { r.target = u"International"_s; }, false},
        {"another target", [](WebsiteRelease &r) { r.target = u"china"_s; }, false},
        {"empty target", [](WebsiteRelease &r) { r.target.clear(); }, false},
        // domain
        {"domain with a trailing slash", [](WebsiteRelease &r) { r.domain = website().text() + u'/'; }, false},
        {"domain over http", [](WebsiteRelease &r) { r.domain = u"http://"_s + websiteHost(); }, false},
        {"domain on the www alias", [](WebsiteRelease &r) { r.domain = u"https://www."_s + websiteHost(); }, false},
        {"domain with the host in capitals",
            [](WebsiteRelease &r) { r.domain = u"https://"_s + websiteHost().toUpper(); }, false},
        {"domain on another host", [](WebsiteRelease &r) { r.domain = u"https://elsewhere.example"_s; }, false},
        {"domain with port 443", [](WebsiteRelease &r) { r.domain = website().text() + u":443"_s; }, false},
        {"bare host as domain", [](WebsiteRelease &r) { r.domain = websiteHost(); }, false},
        // release id
        {"release id of 9 characters", [](WebsiteRelease &r) { r.releaseId = u"2026.09.2"_s; }, false},
        {"release id of 10 characters", [](WebsiteRelease &r) { r.releaseId = u"2026.09.26"_s; }, true},
        {"release id of 96 characters", [](WebsiteRelease &r) { r.releaseId = QString(96, u'a'); }, true},
        {"release id of 97 characters", [](WebsiteRelease &r) { r.releaseId = QString(97, u'a'); }, false},
        {"release id with an underscore", [](WebsiteRelease &r) { r.releaseId = u"2026_09_26-1"_s; }, false},
        {"release id with a slash", [](WebsiteRelease &r) { r.releaseId = u"2026/09/26-1"_s; }, false},
        {"release id with a final line feed", [](WebsiteRelease &r) { r.releaseId = u"2026.09.26-1\n"_s; }, false},
        // build time
        {"build time with fractional seconds", [](WebsiteRelease &r) { r.builtAt = u"2026-09-26T08:15:30.250Z"_s; },
            true},
        {"build time with an offset", [](WebsiteRelease &r) { r.builtAt = u"2026-09-26T08:15:30+08:00"_s; }, true},
        {"build time with an offset and fraction",
            [](WebsiteRelease &r) { r.builtAt = u"2026-09-26T08:15:30.5-03:30"_s; }, true},
        {"bare calendar date", [](WebsiteRelease &r) { r.builtAt = u"2026-09-26"_s; }, false},
        {"date-time without a zone", [](WebsiteRelease &r) { r.builtAt = u"2026-09-26T08:15:30"_s; }, false},
        {"date-time with a final line feed", [](WebsiteRelease &r) { r.builtAt = u"2026-09-26T08:15:30Z\n"_s; }, false},
        {"impossible date", [](WebsiteRelease &r) { r.builtAt = u"2026-02-30T08:15:30Z"_s; }, false},
        {"empty build time", [](WebsiteRelease &r) { r.builtAt.clear(); }, false},
        // commit
        {"commit of 40 upper-case digits", [](WebsiteRelease &r) { r.source.commit = commit.toUpper(); }, false},
        {"commit with one upper-case digit", [](WebsiteRelease &r) { r.source.commit = u"A"_s + commit.sliced(1); },
            false},
        {"commit of 39 digits", [](WebsiteRelease &r) { r.source.commit = commit.left(39); }, false},
        {"commit of 41 digits", [](WebsiteRelease &r) { r.source.commit = commit + u'0'; }, false},
        {"commit with a final line feed", [](WebsiteRelease &r) { r.source.commit = commit + u'\n'; }, false},
        {"commit with a non-hex letter", [](WebsiteRelease &r) { r.source.commit = u"g"_s + commit.sliced(1); }, false},
        // verification files are checked by their users, not here
        {"verification files with odd paths and digests",
            [](WebsiteRelease &r) {
                r.verificationFiles = QMap<QString, QString> {
                    {u"/reader/v1/manifest.json"_s, digest.toUpper()}, {u"../x"_s, u"short"_s}};
            },
            true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        WebsiteRelease release = goodRelease();
        item.change(release);
        EXPECT_EQ(release.valid(), item.valid);
    }
}

TEST(WebsiteRelease, DateIsTheBuildTimeWhenItParses)
{
    WebsiteRelease release = goodRelease();
    release.builtAt = u"2026-09-26T08:15:30.250+08:00"_s;
    EXPECT_EQ(release.date(), QDateTime(QDate(2026, 9, 26), QTime(0, 15, 30, 250), Qt::UTC));
    release.builtAt = u"2026-09-26"_s;
    EXPECT_FALSE(release.date().has_value());
}

TEST(WebsiteRelease, DecodesAllKeys)
{
    QJsonObject object = goodReleaseJson();
    object[u"verificationFiles"_s] = QJsonObject {{u"reader/v1/manifest.json"_s, digest}};
    object[u"generator"_s] = u"site builder"_s; // unknown keys are ignored
    WebsiteRelease expected = goodRelease();
    expected.verificationFiles = QMap<QString, QString> {{u"reader/v1/manifest.json"_s, digest}};
    const WebsiteRelease release = decoded(object);
    EXPECT_EQ(release, expected);
    EXPECT_TRUE(release.valid());
}

TEST(WebsiteRelease, VerificationFilesAbsentDiffersFromEmpty)
{
    const WebsiteRelease without = decoded(goodReleaseJson());
    EXPECT_FALSE(without.verificationFiles.has_value());
    EXPECT_TRUE(without.valid());

    QJsonObject withNull = goodReleaseJson();
    withNull[u"verificationFiles"_s] = QJsonValue::Null;
    EXPECT_FALSE(decoded(withNull).verificationFiles.has_value());

    QJsonObject withEmpty = goodReleaseJson();
    withEmpty[u"verificationFiles"_s] = QJsonObject {};
    const WebsiteRelease empty = decoded(withEmpty);
    ASSERT_TRUE(empty.verificationFiles.has_value());
    EXPECT_TRUE(empty.verificationFiles->isEmpty());
}

TEST(WebsiteRelease, DecodingFailsOnAMissingKeyOrAWrongType)
{
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    };
    const Case cases[] = {
        {"releaseId missing", [](QJsonObject &o) { o.remove(u"releaseId"_s); }},
        {"builtAt missing", [](QJsonObject &o) { o.remove(u"builtAt"_s); }},
        {"target missing", [](QJsonObject &o) { o.remove(u"target"_s); }},
        {"domain missing", [](QJsonObject &o) { o.remove(u"domain"_s); }},
        {"source missing", [](QJsonObject &o) { o.remove(u"source"_s); }},
        {"releaseId null", [](QJsonObject &o) { o[u"releaseId"_s] = QJsonValue::Null; }},
        {"releaseId as a number", [](QJsonObject &o) { o[u"releaseId"_s] = 2026092601; }},
        {"builtAt as a number", [](QJsonObject &o) { o[u"builtAt"_s] = 812103330; }},
        {"source as text", [](QJsonObject &o) { o[u"source"_s] = commit; }},
        {"source without commit", [](QJsonObject &o) { o[u"source"_s] = QJsonObject {}; }},
        {"commit as a number",
            [](QJsonObject &o) {
                o[u"source"_s] = QJsonObject {{u"commit"_s, 1}};
            }},
        {"verificationFiles as an array", [](QJsonObject &o) { o[u"verificationFiles"_s] = QJsonArray {}; }},
        {"verification digest as a number",
            [](QJsonObject &o) {
                o[u"verificationFiles"_s] = QJsonObject {{u"reader/v1/manifest.json"_s, 1}};
            }},
        {"verification digest null",
            [](QJsonObject &o) {
                o[u"verificationFiles"_s] = QJsonObject {{u"reader/v1/manifest.json"_s, QJsonValue::Null}};
            }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        QJsonObject object = goodReleaseJson();
        item.change(object);
        EXPECT_THROW(decoded(object), json::JsonError);
    }
    EXPECT_THROW(WebsiteRelease::fromJson(QJsonArray {}), json::JsonError);
}

TEST(WebsiteRelease, LargestAcceptedFileIsFourMebibytes)
{
    EXPECT_EQ(WebsiteRelease::maxBytes, 4194304);
}
