/*
 * Exercises the term matching behind skill search hits and a client that searches a JSON shard
 * published on a fake website. The helpers build a corpus, store its bytes under a path derived
 * from their digest, and list that path with the digest, size and counts in a manifest. A search
 * reads the manifest first, then the shard announced for its language, and matches the query
 * against the passages. Tests therefore publish before they search, and judge the outcome by the
 * hits, the verdict string and the request log of the site. The tables of refusals give each case
 * a site and client of its own, so no cached shard can answer for a later case.
 */
#include "library/ReaderBytes.h"
#include "platform/ManualClock.h"
#include "skills/SkillFixtures.h"
#include "skills/SkillSearchClient.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace nvl;
using namespace nvl::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QByteArray manifestTarget = "/research-search/v1/manifest.json";

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Without an anchor the key is left out altogether rather than written as null, which is the form
// the client meets for passages that have no anchor of their own.
QJsonObject passage(const QString &text, const std::optional<QString> &anchor = std::nullopt)
{
    QJsonObject object {{u"text"_s, text}};
    if (anchor)
        object.insert(u"anchor"_s, *anchor);
    return object;
}

QJsonObject document(const QString &url, const QString &title, const QJsonArray &passages)
{
    return {{u"url"_s, url}, {u"title"_s, title}, {u"passages"_s, passages}};
}

QString pageURL(const QString &code, const QString &slug)
{
    // The slash at the end belongs to the page address. Tests append a fragment straight after it,
    // as in ".../speed-reading/#practice".
    return website().text() + u'/' + code + u"/skills/"_s + slug + u'/';
}

QJsonObject corpus(const QString &code, const QJsonArray &documents)
{
    return {{u"schemaVersion"_s, 1}, {u"locale"_s, code}, {u"section"_s, u"skills"_s}, {u"documents"_s, documents}};
}

// Counts over all documents, so the announced total agrees with the corpus unless a test changes
// it afterwards. The English corpus gives 3 + 1 + 1 = 5.
qint64 passageCount(const QJsonObject &corpus)
{
    qint64 count = 0;
    for (const QJsonValue &entry : corpus.value(u"documents"_s).toArray())
        count += entry.toObject().value(u"passages"_s).toArray().size();
    return count;
}

// The English shard used where a test does not build its own.
QJsonObject englishCorpus()
{
    // Several tests depend on these exact texts. "pdf" matches two of the three pages,
    // mind-mapping through its second and third passages and speed-reading through its single one,
    // while "margin" matches note-taking alone. The speed-reading page carries its fragment in the
    // document address and has no anchor on the passage, which exercises the fallback.
    return corpus(u"en"_s,
        {document(pageURL(u"en"_s, u"mind-mapping"_s), u"Mind mapping"_s,
             {passage(u"Start with one word in the centre."_s, u"start"_s),
                 passage(u"Export the map as PDF."_s, u"export"_s),
                 passage(u"Export to PDF from the share menu."_s, u"share"_s)}),
            document(
                pageURL(u"en"_s, u"note-taking"_s), u"Note taking"_s, {passage(u"Write questions in the margin."_s)}),
            document(pageURL(u"en"_s, u"speed-reading"_s) + u"#practice"_s, u"Speed reading"_s,
                {passage(u"Practice: export your notes as pdf files."_s)})});
}

// Stores the shard bytes under their digest's name and returns its announcement, as
// the website's build writes it.
QJsonObject publishShard(
    FakeWebsite &site, const QString &code, const QByteArray &bytes, qint64 documents, qint64 passages)
{
    // The digest is taken over the exact bytes that are stored, and its first 12 characters become
    // part of the file name. Changing the content therefore changes the path too, and a test that
    // wants a mismatch has to alter the stored bytes or the announcement after this call.
    const QString sha256 = ReaderBytes::digest(bytes);
    const QString path = u"/research-search/v1/"_s + code + u"/skills."_s + sha256.left(12) + u".json"_s;
    site.put(path.toUtf8(), bytes, "application/json");
    return {{u"section"_s, u"skills"_s}, {u"path"_s, path}, {u"sha256"_s, sha256}, {u"bytes"_s, bytes.size()},
        {u"documents"_s, documents}, {u"passages"_s, passages}};
}

QJsonObject publishShard(FakeWebsite &site, const QJsonObject &corpus)
{
    // Takes the language for the path and both counts from the corpus itself, so the returned
    // announcement describes the stored file. Tests of contradictions edit the returned object
    // before they put it in the manifest.
    return publishShard(site, corpus.value(u"locale"_s).toString(), compact(corpus),
        corpus.value(u"documents"_s).toArray().size(), passageCount(corpus));
}

void publishManifest(FakeWebsite &site, const QJsonArray &locales, int schema = 1)
{
    site.putJson(manifestTarget, QJsonObject {{u"schemaVersion"_s, schema}, {u"locales"_s, locales}});
}

// A record without a shard still lists the language. The client treats that as a language with
// nothing to search and gives no hits, whereas a language absent from the manifest is refused.
QJsonObject localeRecord(const QString &code, const std::optional<QJsonObject> &shard)
{
    QJsonObject record {{u"locale"_s, code}};
    if (shard)
        record.insert(u"skillsShard"_s, *shard);
    return record;
}

// Members are initialised in the order they are declared, so the site must come before the
// transport built on it, and the client last because it takes the transport and the clock. Tests
// publish to the site, inject faults and advance the clock after the client exists, and the client
// sees those changes.
class SkillSearchClientTest : public ::testing::Test
{
protected:
    QList<SkillSearchHit> search(const QString &query, Language language = Language::en)
    {
        TaskOutcome<QList<SkillSearchHit>> outcome = settle(client.search(query, language));
        // A failed search is reported here and then yields an empty list, so the calling test
        // carries on. An expectation of no hits cannot hide the failure, since this check has
        // already marked the test as failed.
        EXPECT_EQ(verdict(outcome), "value") << "query " << query.toStdString();
        return outcome.value.value_or(QList<SkillSearchHit> {});
    }

    // Returns the verdict as text for comparison with constants such as integrity. A search that
    // unexpectedly succeeds gives "value" and so fails the comparison.
    std::string failure(const QString &query, Language language = Language::en)
    {
        return verdict(settle(client.search(query, language)));
    }

    void publishEnglish()
    {
        // Japanese is listed without a shard so that the same site serves both a language with
        // hits and one with none.
        publishManifest(
            site, {localeRecord(u"ja"_s, std::nullopt), localeRecord(u"en"_s, publishShard(site, englishCorpus()))});
    }

    FakeWebsite site;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>(site);
    ManualClock clock;
    SkillSearchClient client {transport, clock};
};

TEST(SkillSearchHit, MatchesEveryTermInAnyOrderAndCase)
{
    struct Case
    {
        QString query;
        QString text;
        bool matches;
    };
    // Runs of white space separate the terms, including newlines and tabs, and each term must
    // occur somewhere in the text. "pdf  Export" matches "Export the map as PDF." but not "A PDF
    // file.", which lacks the second term. A query with no terms matches nothing, and the
    // ideographic space U+3000 counts as white space too.
    const Case cases[] {
        {u"pdf  Export"_s, u"Export the map as PDF."_s, true},
        {u"pdf  Export"_s, u"pdf export"_s, true},
        {u"pdf\nExport\t"_s, u"EXPORT, then PDF"_s, true},
        {u"pdf  Export"_s, u"Export the map."_s, false},
        {u"pdf  Export"_s, u"A PDF file."_s, false},
        {u"ÉCOLE"_s, u"une école"_s, true},
        {u"ecole"_s, u"une école"_s, false}, // diacritics are not folded
        {u"ｐｄｆ"_s, u"pdf"_s, false}, // nor are widths
        {u"map"_s, u"mapping"_s, true}, // terms are substrings, not words
        {u""_s, u"anything"_s, false},
        {u" \n\t\u3000"_s, u"anything"_s, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.query.toStdString() + " in " + entry.text.toStdString());
        EXPECT_EQ(SkillSearchHit::matches(entry.text, entry.query), entry.matches);
    }
}

TEST(SkillSearchHit, FollowsTheUserLocaleForCase)
{
    // The default locale is shared by the whole process, so it is saved here and put back before
    // the assertions. The results are held in variables because each match must run while its own
    // locale is in force.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // In Turkish the capital of a dotless ı is I, and the capital of i is İ.
    const bool dotless = SkillSearchHit::matches(u"KISA"_s, u"kısa"_s);
    const bool dotted = SkillSearchHit::matches(u"İZMİR"_s, u"izmir"_s);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The same capitals now match the dotted spelling: under Turkish rules "KISA" folds to "kısa",
    // under English rules to "kisa".
    const bool english = SkillSearchHit::matches(u"KISA"_s, u"kisa"_s);
    QLocale::setDefault(previous);
    EXPECT_TRUE(dotless);
    EXPECT_TRUE(dotted);
    EXPECT_TRUE(english);
}

TEST(SkillSearchHit, IdIsThePageAndWebsiteURLCarriesTheAnchor)
{
    // Both hits point at the same page and differ in the anchor alone. The id ignores the anchor,
    // while the website address appends it as a fragment, and without one the address is the plain
    // page.
    const SkillLink link = skillLink(u"en"_s, u"mind-mapping"_s);
    const SkillSearchHit withAnchor {link, u"Mind mapping"_s, u"text"_s, u"export"_s};
    const SkillSearchHit without {link, u"Mind mapping"_s, u"text"_s, std::nullopt};
    EXPECT_EQ(withAnchor.id(), link.url);
    EXPECT_EQ(withAnchor.websiteURL().text(), link.url.text() + u"#export"_s);
    EXPECT_EQ(without.websiteURL(), link.url);
}

TEST_F(SkillSearchClientTest, BlankQueryFetchesNothing)
{
    // A shard with content is published, so the empty results come from the query and not from an
    // empty site. The empty request log shows that a blank query is answered before even the
    // manifest is fetched.
    publishEnglish();
    EXPECT_TRUE(search(u" \n \t "_s).isEmpty());
    EXPECT_TRUE(search(u""_s).isEmpty());
    EXPECT_TRUE(site.requests().isEmpty()) << "requests: " << site.requestedTargets().size();
}

TEST_F(SkillSearchClientTest, GivesOneHitPerPageFromItsFirstMatchingPassage)
{
    publishEnglish();
    // On mind-mapping the first passage does not match and the second does. The third matches as
    // well but adds no second hit, so the excerpt and anchor are those of "export", not "share".
    // Hits keep the order of the documents in the shard.
    const QList<SkillSearchHit> hits = search(u"pdf  Export"_s);

    const QList<SkillSearchHit> expected {
        {skillLink(u"en"_s, u"mind-mapping"_s), u"Mind mapping"_s, u"Export the map as PDF."_s, u"export"_s},
        // No anchor on the passage: the fragment of the document's address stands in.
        {skillLink(u"en"_s, u"speed-reading"_s), u"Speed reading"_s, u"Practice: export your notes as pdf files."_s,
            u"practice"_s},
    };
    // Stops the test on a different size, because the loop and the check after it index into both
    // lists.
    ASSERT_EQ(hits.size(), expected.size());
    for (qsizetype index = 0; index < hits.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(hits.at(index).link, expected.at(index).link);
        EXPECT_EQ(hits.at(index).title, expected.at(index).title);
        EXPECT_EQ(hits.at(index).excerpt, expected.at(index).excerpt);
        EXPECT_EQ(hits.at(index).anchor, expected.at(index).anchor);
    }
    EXPECT_EQ(hits.at(1).websiteURL().text(), pageURL(u"en"_s, u"speed-reading"_s) + u"#practice"_s);
    // The passage reads "Write questions in the margin.", so this also shows that the order of the
    // terms is free when searching through the client.
    EXPECT_TRUE(search(u"margin questions"_s).size() == 1);
    EXPECT_TRUE(search(u"nowhere"_s).isEmpty());
}

TEST_F(SkillSearchClientTest, KeepsTheShardForTwoMinutes)
{
    publishEnglish();
    ASSERT_EQ(search(u"pdf"_s).size(), 2);
    ASSERT_EQ(site.requests().size(), 2) << "the manifest and the shard";

    // The limit is exclusive: at 119 seconds the entry still answers, and at 119 + 1 = 120 it has
    // expired. The query differs from the first one, which shows that the shard is cached and not
    // the result of a query.
    clock.advance(119s);
    EXPECT_EQ(search(u"margin"_s).size(), 1);
    EXPECT_EQ(site.requests().size(), 2) << "119 seconds after the fetch the cached shard answers";

    clock.advance(1s);
    EXPECT_EQ(search(u"margin"_s).size(), 1);
    EXPECT_EQ(site.requests().size(), 4) << "120 seconds after the fetch both files are fetched again";

    // This is 239 seconds after the first fetch but 119 after the second, so the age is counted
    // from the latest fetch.
    clock.advance(119s);
    search(u"margin"_s);
    EXPECT_EQ(site.requests().size(), 4) << "the refetch restarted the two minutes";
}

TEST_F(SkillSearchClientTest, CachesEachLanguageOnItsOwn)
{
    const QJsonObject japanese = corpus(
        u"ja"_s, {document(pageURL(u"ja"_s, u"mind-mapping"_s), u"マインドマップ"_s, {passage(u"PDF に書き出す"_s)})});
    publishManifest(site,
        {localeRecord(u"en"_s, publishShard(site, englishCorpus())),
            localeRecord(u"ja"_s, publishShard(site, japanese))});

    EXPECT_EQ(search(u"pdf"_s).size(), 2);
    const QList<SkillSearchHit> hits = search(u"pdf"_s, Language::ja);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().link.language, Language::ja);
    // Two requests for each language. The manifest fetched for English is not reused for Japanese,
    // because what is cached is the shard of a language.
    EXPECT_EQ(site.requests().size(), 4);
    // Both languages are asked once more to show that loading the second did not push out the
    // first.
    search(u"pdf"_s);
    search(u"pdf"_s, Language::ja);
    EXPECT_EQ(site.requests().size(), 4);
}

TEST_F(SkillSearchClientTest, NoShardForTheLanguageGivesNoHitsAndIsNotCached)
{
    publishEnglish();
    EXPECT_TRUE(search(u"pdf"_s, Language::ja).isEmpty());
    // With no shard announced the search ends after the manifest and succeeds with an empty list.
    // Nothing is stored, so the next search asks for the manifest again without the clock having
    // moved.
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {manifestTarget});
    EXPECT_TRUE(search(u"pdf"_s, Language::ja).isEmpty());
    EXPECT_EQ(site.requests().size(), 2) << "the manifest is asked again";
}

TEST_F(SkillSearchClientTest, AFailedFetchLeavesNothingInTheCache)
{
    const QJsonObject announcement = publishShard(site, englishCorpus());
    publishManifest(site, {localeRecord(u"en"_s, announcement)});
    const QByteArray shardTarget = announcement.value(u"path"_s).toString().toUtf8();

    // The manifest is sound and the fault lies in the shard as served, so the mismatch shows up
    // after both files were requested. Clearing the faults makes the original bytes available
    // again without publishing anew.
    site.flipByte(shardTarget, 10);
    EXPECT_EQ(failure(u"pdf"_s), integrity);
    site.clearAllFaults();
    EXPECT_EQ(search(u"pdf"_s).size(), 2);
    // Two requests for the failed search and two for the good one. The manifest is fetched again
    // as well, so a failure in the second step does not keep the result of the first.
    EXPECT_EQ(site.requests().size(), 4) << "the failed fetch cached nothing";

    // A stale entry stays unused while a refetch fails, and the next good fetch replaces it.
    clock.advance(120s);
    // The cached shard is now 120 seconds old and would still hold good content, yet the search
    // reports the failure instead of falling back on it. The total then grows from 4 to 6 and,
    // with the good fetch, to 8.
    site.flipByte(shardTarget, 10);
    EXPECT_EQ(failure(u"pdf"_s), integrity);
    site.clearAllFaults();
    EXPECT_EQ(search(u"pdf"_s).size(), 2);
    EXPECT_EQ(site.requests().size(), 8);
}

TEST_F(SkillSearchClientTest, ADocumentOnTheWwwAliasGivesTheCanonicalPage)
{
    const QJsonObject alias = corpus(u"en"_s,
        {document(u"https://www."_s + websiteHost() + u"/en/skills/mind-mapping/"_s, u"Mind mapping"_s,
            {passage(u"Export as PDF"_s)})});
    publishManifest(site, {localeRecord(u"en"_s, publishShard(site, alias))});
    const QList<SkillSearchHit> hits = search(u"pdf"_s);
    ASSERT_EQ(hits.size(), 1);
    // The hit carries the canonical link and not the address written in the corpus, so links
    // compare equal whichever of the two hosts the document named.
    EXPECT_EQ(hits.first().link, skillLink(u"en"_s, u"mind-mapping"_s));
    EXPECT_EQ(hits.first().anchor, std::nullopt);
    EXPECT_EQ(hits.first().websiteURL(), skillLink(u"en"_s, u"mind-mapping"_s).url);
}

TEST_F(SkillSearchClientTest, RefusesManifestsThatBreakTheRules)
{
    // Two kinds of refusal are kept apart. A file that is not JSON, lacks a required key or holds
    // a value of the wrong type gives jsonError, while one that can be read but breaks a rule
    // gives invalid.
    struct Case
    {
        const char *name;
        std::function<void(FakeWebsite &)> publish;
        std::string expected;
    };
    const auto shard = [](FakeWebsite &site) { return publishShard(site, englishCorpus()); };
    const Case cases[] {
        {"schema 2", [&](FakeWebsite &site) { publishManifest(site, {localeRecord(u"en"_s, shard(site))}, 2); },
            invalid},
        {"language listed twice",
            [&](FakeWebsite &site) {
                // The repeated language is refused although its second record has no shard, so the
                // client does not simply take the first record that fits.
                publishManifest(site, {localeRecord(u"en"_s, shard(site)), localeRecord(u"en"_s, std::nullopt)});
            },
            invalid},
        {"language not listed", [&](FakeWebsite &site) { publishManifest(site, {localeRecord(u"ja"_s, shard(site))}); },
            invalid},
        {"code in another case",
            [&](FakeWebsite &site) { publishManifest(site, {localeRecord(u"EN"_s, shard(site))}); }, invalid},
        {"not JSON", [](FakeWebsite &site) { site.put(manifestTarget, "{\"schemaVersion\":1,", "application/json"); },
            jsonError},
        {"no locales",
            [](FakeWebsite &site) {
                site.putJson(manifestTarget, QJsonObject {{u"schemaVersion"_s, 1}});
            },
            jsonError},
        {"a shard without its digest",
            [&](FakeWebsite &site) {
                QJsonObject announcement = shard(site);
                announcement.remove(u"sha256"_s);
                publishManifest(site, {localeRecord(u"en"_s, announcement)});
            },
            jsonError},
        {"a broken shard of another language",
            [&](FakeWebsite &site) {
                // The search is for English, whose record is sound. The number in place of the
                // Japanese shard still fails it, because the manifest is read as a whole.
                publishManifest(site,
                    {localeRecord(u"en"_s, shard(site)), QJsonObject {{u"locale"_s, u"ja"_s}, {u"skillsShard"_s, 5}}});
            },
            jsonError},
        {"missing", [](FakeWebsite &) {}, http(404)},
        {"over 256 KiB",
            [](FakeWebsite &site) {
                // The padding alone is as long as the limit, so the keys and braces around it take
                // the body over.
                site.putJson(manifestTarget,
                    QJsonObject {{u"schemaVersion"_s, 1}, {u"locales"_s, QJsonArray {}},
                        {u"padding"_s, QString(SkillSearchClient::maxManifestBytes, u'x')}});
            },
            invalid},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // The local site and client hide those of the fixture. A client kept from an earlier case
        // could answer from its cache, and a site kept from one could still serve that case's
        // files.
        FakeWebsite site;
        entry.publish(site);
        SkillSearchClient client(std::make_shared<FakeTransport>(site), clock);
        EXPECT_EQ(verdict(settle(client.search(u"pdf"_s, Language::en))), entry.expected);
    }
}

TEST_F(SkillSearchClientTest, RefusesShardAnnouncementsOutOfBounds)
{
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    };
    // Changes the path together with the digest. Otherwise the altered digest would already
    // disagree with the file name, and its own form would not be what is tested.
    const auto renamed = [](QJsonObject &announcement, const QString &sha256) {
        announcement[u"sha256"_s] = sha256;
        announcement[u"path"_s] = QString(u"/research-search/v1/en/skills."_s + sha256.left(12) + u".json"_s);
    };
    // The English corpus has 3 documents and 5 passages, so announcing 2 passages would leave a
    // document without one. The last three cases keep the digest and alter the path, which must
    // agree with the digest and the language and begin with a slash.
    const Case cases[] {
        {"bytes 0", [](QJsonObject &a) { a[u"bytes"_s] = 0; }},
        {"bytes over 5 MiB", [](QJsonObject &a) { a[u"bytes"_s] = SkillSearchClient::maxShardBytes + 1; }},
        {"more than 1000 documents", [](QJsonObject &a) { a[u"documents"_s] = 1001; }},
        {"negative documents", [](QJsonObject &a) { a[u"documents"_s] = -1; }},
        {"fewer passages than documents", [](QJsonObject &a) { a[u"passages"_s] = 2; }},
        {"more than 10000 passages", [](QJsonObject &a) { a[u"passages"_s] = 10001; }},
        {"another section", [](QJsonObject &a) { a[u"section"_s] = u"articles"_s; }},
        {"upper-case digest", [&](QJsonObject &a) { renamed(a, a.value(u"sha256"_s).toString().toUpper()); }},
        {"short digest", [&](QJsonObject &a) { renamed(a, a.value(u"sha256"_s).toString().left(63)); }},
        {"path of another digest",
            [](QJsonObject &a) { a[u"path"_s] = u"/research-search/v1/en/skills.000000000000.json"_s; }},
        {"path of another language",
            [](QJsonObject &a) { a[u"path"_s] = a.value(u"path"_s).toString().replace(u"/en/"_s, u"/ja/"_s); }},
        {"path without its leading slash", [](QJsonObject &a) { a[u"path"_s] = a.value(u"path"_s).toString().mid(1); }},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        FakeWebsite site;
        QJsonObject announcement = publishShard(site, englishCorpus());
        // Edits the announcement after the shard was stored, so the file on the site stays intact.
        entry.change(announcement);
        publishManifest(site, {localeRecord(u"en"_s, announcement)});
        SkillSearchClient client(std::make_shared<FakeTransport>(site), clock);
        EXPECT_EQ(verdict(settle(client.search(u"pdf"_s, Language::en))), invalid);
        // The log holds the manifest alone, so the announcement is checked before its path is ever
        // requested.
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {manifestTarget}) << "no shard is fetched";
    }
}

TEST_F(SkillSearchClientTest, RefusesAShardOfAnotherSizeOrDigest)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeWebsite &, QJsonObject &)> change;
        std::string expected;
    };
    const auto target
        = [](const QJsonObject &announcement) { return announcement.value(u"path"_s).toString().toUtf8(); };
    const Case cases[] {
        {"one byte shorter than announced",
            [&](FakeWebsite &site, QJsonObject &a) {
                // The shortened body goes back under the same target, so the announcement still
                // leads to it with the old size and digest.
                const QByteArray bytes = site.response(target(a))->body;
                site.put(target(a), bytes.chopped(1), "application/json");
            },
            integrity},
        {"announced one byte longer",
            [](FakeWebsite &, QJsonObject &a) { a[u"bytes"_s] = a.value(u"bytes"_s).toInteger() + 1; }, integrity},
        {"one byte changed", [&](FakeWebsite &site, QJsonObject &a) { site.flipByte(target(a), 20); }, integrity},
        // The transport refuses a body over its limit before the digest is looked at.
        {"one byte longer than announced",
            [&](FakeWebsite &site, QJsonObject &a) {
                // A trailing space leaves the JSON readable, so the size is what makes the
                // difference. The announced size serves as the limit for the body, which is why
                // one byte too many gives invalid where one byte too few gives integrity.
                site.put(target(a), site.response(target(a))->body + ' ', "application/json");
            },
            invalid},
        {"missing", [&](FakeWebsite &site, QJsonObject &a) { site.remove(target(a)); }, http(404)},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        FakeWebsite site;
        QJsonObject announcement = publishShard(site, englishCorpus());
        // The change may touch the stored file, the announcement or both, and has to come before
        // the manifest is published, since the manifest takes its own copy of the announcement.
        entry.change(site, announcement);
        publishManifest(site, {localeRecord(u"en"_s, announcement)});
        SkillSearchClient client(std::make_shared<FakeTransport>(site), clock);
        EXPECT_EQ(verdict(settle(client.search(u"pdf"_s, Language::en))), entry.expected);
    }
}

TEST_F(SkillSearchClientTest, RefusesCorporaThatContradictTheirAnnouncementOrHoldBadDocuments)
{
    const QString mindMapping = pageURL(u"en"_s, u"mind-mapping"_s);
    // A document that is acceptable by itself. Cases that add a second document put it next to
    // this one, so the second is the reason for the refusal.
    const QJsonObject one = document(mindMapping, u"Mind mapping"_s, {passage(u"Export as PDF"_s)});
    struct Case
    {
        const char *name;
        QJsonObject corpus;
        std::string expected;
        // Does nothing by default, so most cases can leave it out and keep the counts that
        // publishShard derived from the corpus.
        std::function<void(QJsonObject &)> announce = [](QJsonObject &) {};
    };
    // Works on its own copy of the object, and insert replaces a key that is already there, so the
    // result differs from the original in one field.
    const auto with = [](QJsonObject object, const QString &key, const QJsonValue &value) {
        object.insert(key, value);
        return object;
    };
    // Digest and size are computed from these very corpora, so the files pass the integrity check
    // and must be refused for what they say. The document without passages stands beside one with
    // two, which keeps the total at 2 passages for 2 documents and the announcement within bounds.
    // A missing text or an unreadable address gives jsonError, while an empty title or text gives
    // invalid.
    const Case cases[] {
        {"schema 2", with(corpus(u"en"_s, {one}), u"schemaVersion"_s, 2), invalid},
        {"another locale in the file", with(corpus(u"en"_s, {one}), u"locale"_s, u"ja"_s), invalid},
        {"another section", with(corpus(u"en"_s, {one}), u"section"_s, u"guides"_s), invalid},
        {"fewer documents than announced", corpus(u"en"_s, {one}), invalid,
            [](QJsonObject &a) {
                // Both counts are raised, because 2 documents with 1 passage would be refused from
                // the announcement alone, before the file was compared with it.
                a[u"documents"_s] = 2;
                a[u"passages"_s] = 2;
            }},
        {"fewer passages than announced", corpus(u"en"_s, {one}), invalid,
            [](QJsonObject &a) { a[u"passages"_s] = 2; }},
        {"two documents differing by fragment",
            corpus(u"en"_s, {one, document(mindMapping + u"#export"_s, u"Again"_s, {passage(u"PDF"_s)})}), invalid},
        {"a page of another language",
            corpus(u"en"_s, {one, document(pageURL(u"ja"_s, u"note-taking"_s), u"Notes"_s, {passage(u"PDF"_s)})}),
            invalid},
        {"a page that is no skill page",
            corpus(u"en"_s, {one, document(website().text() + u"/en/blog/notes/"_s, u"Notes"_s, {passage(u"PDF"_s)})}),
            invalid},
        {"an empty title", corpus(u"en"_s, {document(mindMapping, u""_s, {passage(u"PDF"_s)})}), invalid},
        {"an empty passage", corpus(u"en"_s, {document(mindMapping, u"Mind mapping"_s, {passage(u""_s)})}), invalid},
        {"a document without passages",
            corpus(u"en"_s,
                {document(mindMapping, u"Mind mapping"_s, {passage(u"PDF"_s), passage(u"more"_s)}),
                    document(pageURL(u"en"_s, u"note-taking"_s), u"Notes"_s, {})}),
            invalid},
        {"a passage without text",
            corpus(u"en"_s, {document(mindMapping, u"Mind mapping"_s, {QJsonObject {{u"anchor"_s, u"a"_s}}})}),
            jsonError},
        {"an address that is no URL",
            corpus(u"en"_s, {document(u"https://exa mple/en/skills/x/"_s, u"Mind mapping"_s, {passage(u"PDF"_s)})}),
            jsonError},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        FakeWebsite site;
        QJsonObject announcement = publishShard(site, entry.corpus);
        // Runs after publishShard, so it can change the announced counts while the path, digest
        // and size still fit the stored bytes.
        entry.announce(announcement);
        publishManifest(site, {localeRecord(u"en"_s, announcement)});
        SkillSearchClient client(std::make_shared<FakeTransport>(site), clock);
        EXPECT_EQ(verdict(settle(client.search(u"pdf"_s, Language::en))), entry.expected);
    }
}

} // namespace
