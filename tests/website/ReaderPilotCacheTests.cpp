/*
 * Tests how ReaderPilotCache is turned into JSON and back, how load picks a file for an identity,
 * and when save replaces the file already on disk. The helpers build an identity, an edition and a
 * cache that agree with each other; a test then breaks one property, writes the bytes into a
 * temporary folder and checks the result of load or save. Many tests also compare the bytes or the
 * folder listing before and after, because load must change nothing and save must leave no stray
 * file. Articles with a legacy file name get their own tests, since load has two files to choose
 * from there.
 */
#include "library/LibraryError.h"
#include "library/ReferenceDate.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "website/ReaderIdentity.h"
#include "website/ReaderPilotCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// Gives 64 copies of one character. The lower-case letters 'a' to 'f' make a digest that load
// accepts; the tests pass 'A' or 'F' to get one of the right length that it refuses.
QString digestOf(char digit)
{
    return QString(64, QLatin1Char(digit));
}

// Works on a copy, because QString::replace changes the string it is called on. "blog:my-post"
// becomes "/blog/my-post/".
QString pathOf(const QString &id)
{
    return u'/' + QString(id).replace(u':', u'/') + u'/';
}

Url canonicalURL(const QString &id, Language locale)
{
    return Url(website().text() + u'/' + raw(locale) + pathOf(id));
}

// Fills the identity directly instead of calling ReaderIdentity::of, so no check runs on the id
// and a test can also pair an identity with any language.
ReaderIdentity identityOf(const QString &id, Language locale = Language::en)
{
    return {id, pathOf(id), locale, canonicalURL(id, locale)};
}

// Sets locale, readingLocale and the language in the address to the same value. load compares them
// with the identity, so a test that changes one of them afterwards knows which mismatch it is
// testing.
ReaderPilotEdition editionOf(const QString &id, Language locale = Language::en)
{
    ReaderPilotEdition edition;
    edition.id = id;
    edition.locale = locale;
    edition.readingLocale = locale;
    edition.url = canonicalURL(id, locale);
    edition.blocks = {{1, u"heading"_s, u"Notes"_s, std::nullopt}, {2, u"paragraph"_s, u"Text."_s, std::nullopt}};
    edition.publication.version = u"1.0"_s;
    edition.publication.sections = {{u"notes"_s, 2, u"Notes"_s, 1}};
    return edition;
}

QDateTime releaseAt(double seconds)
{
    // The optional is dereferenced without a test, so callers must pass seconds that convert to a
    // date.
    return *dateFromReferenceSeconds(seconds);
}

// The defaults give a cache without a package revision and without previews, in English. revision
// and packageRevision are single characters that digestOf expands, so a table row can name a
// digest by one letter.
ReaderPilotCache cacheOf(const QString &id, double releaseSeconds, char revision = 'a',
    std::optional<char> packageRevision = std::nullopt, Language locale = Language::en)
{
    ReaderPilotCache cache;
    cache.releaseDate = releaseAt(releaseSeconds);
    cache.revision = digestOf(revision);
    if (packageRevision)
        cache.packageRevision = digestOf(*packageRevision);
    cache.edition = editionOf(id, locale);
    return cache;
}

// The tests of save compare the file on disk with these bytes, so a change in how save writes
// JSON, such as added indentation, makes them fail.
QByteArray encoded(const ReaderPilotCache &cache)
{
    return json::write(cache.toJson());
}

// Returns void because ASSERT needs it. A fatal failure leaves only this helper, and the calling
// test goes on. The file is closed when it goes out of scope, so the bytes are on disk for the
// load or save that follows.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker differs from the contents the tests expect, so a missing file shows up as a
    // failed comparison.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Every entry below `root`, with symbolic links and hidden files, as relative paths.
QStringList listing(const QString &root)
{
    QStringList names;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(root).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the tests compare whole lists.
    names.sort();
    return names;
}

std::string text(const QStringList &names)
{
    return names.join(u", "_s).toStdString();
}

// A valid cache padded with spaces (JSON allows them) to exactly `size` bytes.
QByteArray paddedTo(const QByteArray &json, qint64 size)
{
    // `size` must be at least json.size(). Trailing spaces keep the JSON valid, so a refusal of
    // the padded bytes can come only from their number.
    QByteArray bytes = json;
    bytes.append(QByteArray(qsizetype(size - json.size()), ' '));
    return bytes;
}

// Gives each test its own temporary root, deleted with the fixture, and the cache folder below it.
// The folder exists before the test body starts, so files can be written there without calling
// save first.
class ReaderPilotCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folder = ReaderPilotCache::folder(root.path());
        QDir().mkpath(folder);
    }

    QString fileIn(const QString &name) const { return folder + u'/' + name; }

    // Finds the legacy article by the prefix before the colon, so the tests need not repeat its
    // id. The colon is part of the prefix, which keeps a shelf name from matching a longer one
    // that starts the same way.
    const ReaderPilotCache::LegacyArticle &legacyOn(const QString &shelf) const
    {
        for (const ReaderPilotCache::LegacyArticle &article : ReaderPilotCache::legacyArticles()) {
            if (article.id.startsWith(shelf + u':'))
                return article;
        }
        // GoogleTest reports an exception that leaves a test as a failure, so a missing shelf
        // cannot pass unnoticed.
        throw std::logic_error("no legacy article on the shelf");
    }

    QTemporaryDir root;
    QString folder;
};

} // namespace

TEST(ReaderPilotCacheJson, RoundTripsEveryField)
{
    ReaderPilotCache cache = cacheOf(u"journal:my-paper"_s, 812345678.25, 'b', 'c');
    // The length is given because the bytes contain a zero, at which the constructor would
    // otherwise stop: 8 bytes instead of 10. The zero and 0xff also show that previews survive as
    // binary data and not as text.
    cache.previews = {{digestOf('d'), QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)}, {digestOf('e'), QByteArray("x")}};

    const QJsonValue written = json::parse(encoded(cache));
    // 0.25 is a power of two, so the number is stored exactly and can be compared without a
    // tolerance. The single byte "x" encodes to "eA==", which fixes the padded form of Base64 on
    // the next line.
    EXPECT_EQ(written.toObject().value(u"releaseDate"_s).toDouble(), 812345678.25);
    EXPECT_EQ(written.toObject().value(u"previews"_s).toObject().value(digestOf('e')).toString(), u"eA=="_s);
    EXPECT_EQ(ReaderPilotCache::fromJson(written), cache);

    // The second half repeats the round trip with the optional parts absent. The two are treated
    // differently: the package revision loses its key, while the previews keep theirs with an
    // empty object.
    cache.packageRevision.reset();
    cache.previews.clear();
    const QJsonObject bare = json::parse(encoded(cache)).toObject();
    EXPECT_FALSE(bare.contains(u"packageRevision"_s)) << "an absent package revision is left out, not null";
    EXPECT_EQ(bare.value(u"previews"_s).toObject(), QJsonObject()) << "an empty map is still written";
    EXPECT_EQ(ReaderPilotCache::fromJson(bare), cache);
}

TEST(ReaderPilotCacheJson, RefusesBrokenFields)
{
    const QJsonObject good = cacheOf(u"blog:my-post"_s, 1000).toJson();
    struct Case
    {
        const char *name;
        const char16_t *key;
        QJsonValue value; // undefined: the key is removed
    };
    // Each row replaces or removes one field of an otherwise good object. "eA" is the Base64 of
    // "x" without its padding, and "e*==" contains a character outside the alphabet; a lenient
    // decoder would take both. 1e300 is a valid JSON number that cannot become a date.
    const Case cases[] = {
        {"release date missing", u"releaseDate", QJsonValue::Undefined},
        {"release date as text", u"releaseDate", u"1000"_s},
        {"release date out of range", u"releaseDate", 1e300},
        {"revision missing", u"revision", QJsonValue::Undefined},
        {"revision a number", u"revision", 5},
        {"package revision a number", u"packageRevision", 5},
        {"edition missing", u"edition", QJsonValue::Undefined},
        {"edition without an id", u"edition", QJsonObject {{u"schemaVersion"_s, 1}}},
        {"previews missing", u"previews", QJsonValue::Undefined},
        {"preview not a string", u"previews", QJsonObject {{digestOf('d'), 1}}},
        {"preview without padding", u"previews", QJsonObject {{digestOf('d'), u"eA"_s}}},
        {"preview not Base64", u"previews", QJsonObject {{digestOf('d'), u"e*=="_s}}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        QJsonObject object = good;
        if (item.value.isUndefined())
            object.remove(QString::fromUtf16(item.key));
        else
            object.insert(QString::fromUtf16(item.key), item.value);
        EXPECT_THROW(ReaderPilotCache::fromJson(object), json::JsonError);
    }
    // Shows that the object the rows start from is accepted, so each exception above comes from
    // the changed field.
    EXPECT_NO_THROW(ReaderPilotCache::fromJson(good));
}

// The file name is the language, a hyphen and the id with its colon turned into a hyphen: "ko" and
// "journal:my-paper" give "ko-journal-my-paper.json". The same id in English looks for another
// name and finds nothing.
TEST_F(ReaderPilotCacheTest, LoadsTheCurrentFileByLanguageAndId)
{
    const ReaderPilotCache cache = cacheOf(u"journal:my-paper"_s, 5000, 'b', std::nullopt, Language::ko);
    writeBytes(fileIn(u"ko-journal-my-paper.json"_s), encoded(cache));

    EXPECT_EQ(ReaderPilotCache::load(identityOf(u"journal:my-paper"_s, Language::ko), folder), cache);
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(u"journal:my-paper"_s, Language::en), folder));
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(u"journal:my-paper"_s, Language::ko), root.path()))
        << "only the folder given is searched";
}

TEST_F(ReaderPilotCacheTest, IgnoresInvalidFilesAndLeavesThemUntouched)
{
    const QString id = u"blog:my-post"_s;
    const QByteArray valid = encoded(cacheOf(id, 1000));
    // Starts from a fresh valid object on each call, so a row has just the one changed field.
    const auto with = [&](const QString &key, const QJsonValue &value) {
        QJsonObject object = cacheOf(id, 1000).toJson();
        object.insert(key, value);
        return json::write(object);
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The rows cover three stages: bytes that do not parse, fields that parse but break a rule,
    // such as a revision of 63 characters, and a sound edition that belongs to another article or
    // language. The last row is the valid cache with spaces added, one byte over the limit, so
    // only its size can rule it out.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"not JSON", QByteArray("{\"releaseDate\": ")},
        {"a JSON array", QByteArray("[]")},
        {"upper-case revision", with(u"revision"_s, digestOf('A'))},
        {"short revision", with(u"revision"_s, digestOf('a').left(63))},
        {"empty package revision", with(u"packageRevision"_s, u""_s)},
        {"upper-case package revision", with(u"packageRevision"_s, digestOf('F'))},
        {"edition of another article", encoded(cacheOf(u"blog:other-post"_s, 1000))},
        {"edition of another language", encoded(cacheOf(id, 1000, 'a', std::nullopt, Language::ja))},
        {"unpadded preview", with(u"previews"_s, QJsonObject {{digestOf('d'), u"eA"_s}})},
        {"over the size limit", paddedTo(valid, ReaderPilotCache::maximumBytes + 1)},
    };
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        writeBytes(path, item.bytes);
        // Taken after the write, so the comparison below shows only what load did, such as
        // renaming or deleting a file it could not use.
        const QStringList before = listing(root.path());

        EXPECT_FALSE(ReaderPilotCache::load(identityOf(id), folder));
        // Comparing inside EXPECT_TRUE keeps a failure from printing both byte arrays, one of
        // which is over 40 MiB.
        EXPECT_TRUE(readBytes(path) == item.bytes) << "the file was changed";
        EXPECT_EQ(listing(root.path()), before) << text(listing(root.path()));
    }
    // The same path and identity now succeed, so the refusals were not caused by a wrong file
    // name.
    writeBytes(path, valid);
    EXPECT_TRUE(ReaderPilotCache::load(identityOf(id), folder)) << "the valid file the cases are made from";
}

TEST_F(ReaderPilotCacheTest, ReadsAFileOfExactlyTheLimit)
{
    const ReaderPilotCache cache = cacheOf(u"blog:my-post"_s, 1000);
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    writeBytes(path, paddedTo(encoded(cache), ReaderPilotCache::maximumBytes));
    // The number is 40 * 1024 * 1024. Writing it out means that a change of maximumBytes fails
    // here, while the rest of the test would follow the constant. Together with the row of one
    // byte more in the test above, this fixes the limit as inclusive.
    ASSERT_EQ(QFileInfo(path).size(), 41943040);

    EXPECT_EQ(ReaderPilotCache::load(identityOf(u"blog:my-post"_s), folder), cache);
}

TEST_F(ReaderPilotCacheTest, IgnoresWhatIsNotARegularFile)
{
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    // A pipe could block a reader that opened it; a folder cannot be read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing. If load
    // stopped checking the kind of file before opening it, this test would hang instead of
    // failing.
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(u"blog:my-post"_s), folder));
    EXPECT_TRUE(QFileInfo(path).exists());
    // The three parts share one path, so each object has to go before the next is made.
    ASSERT_TRUE(QFile::remove(path));

    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(u"blog:my-post"_s), folder));
    EXPECT_TRUE(QFileInfo(path).isDir());
    ASSERT_TRUE(QDir().rmdir(path));

    // A device reports no size and never ends.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path));
    // The link is followed to a device whose size does not exceed the limit, so a check of the
    // size alone would let it through to a read without end.
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(u"blog:my-post"_s), folder));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST_F(ReaderPilotCacheTest, ReturnsOnlyTheEditionOfTheIdentitysPageAndLanguage)
{
    const QString id = u"blog:my-post"_s;
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    struct Case
    {
        const char *name;
        std::function<void(ReaderPilotEdition &)> change;
    };
    // The id and locale of the edition stay right in each row, and the file has the right name.
    // What differs is the language of the text or the address, which load has to compare with the
    // identity separately.
    const Case cases[] = {
        {"text in another language", [](ReaderPilotEdition &edition) { edition.readingLocale = Language::ja; }},
        {"page in another language",
            [&](ReaderPilotEdition &edition) { edition.url = canonicalURL(id, Language::ja); }},
        {"page with a fragment",
            [&](ReaderPilotEdition &edition) { edition.url = Url(canonicalURL(id, Language::en).text() + u"#a"_s); }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        ReaderPilotCache cache = cacheOf(id, 1000);
        item.change(cache.edition);
        writeBytes(path, encoded(cache));
        EXPECT_FALSE(ReaderPilotCache::load(identityOf(id), folder));
    }
}

TEST_F(ReaderPilotCacheTest, RefusesAnIdentityWhoseIdIsNoArticleId)
{
    // With the id "/../x" the file name "en-/../x.json" would lead out of "en-" to x.json.
    const QString id = u"/../x"_s;
    // The system resolves "en-/.." only if "en-" exists. Without this folder load would find no
    // file, and the test would pass even if the id were not checked.
    ASSERT_TRUE(QDir().mkdir(fileIn(u"en-"_s)));
    ReaderPilotCache cache = cacheOf(u"blog:x"_s, 1000);
    // The edition carries the same odd id as the identity, and both keep the address of "blog:x".
    // The comparisons between them therefore succeed, which leaves the form of the id as the
    // reason to refuse.
    cache.edition.id = id;
    writeBytes(fileIn(u"x.json"_s), encoded(cache));
    ReaderIdentity identity = identityOf(u"blog:x"_s);
    identity.id = id;

    EXPECT_FALSE(ReaderPilotCache::load(identity, folder));
}

// Runs six combinations for two shelves and two languages, 24 loads in all. The later release
// wins, and on equal dates the file with the current name does: 1500 against 1500 gives 'c'. A
// difference of a millisecond in the JSON number has no part in the tie.
TEST_F(ReaderPilotCacheTest, LegacyAndCurrentFilesCompeteByReleaseDate)
{
    struct Case
    {
        const char *name;
        std::optional<double> current; // release date of the current-name file, if any
        std::optional<double> legacy;
        char expected; // revision of the winner; 0 for none
    };
    // The current file has revision 'c', the legacy file 'e'.
    const Case cases[] = {
        {"current later", 2000, 1000, 'c'},
        {"legacy later", 1000, 2000.001, 'e'},
        {"equal dates", 1500, 1500, 'c'},
        {"legacy only", std::nullopt, 1000, 'e'},
        {"current only", 1000, std::nullopt, 'c'},
        {"neither", std::nullopt, std::nullopt, 0},
    };
    for (const QString &shelf : {u"blog"_s, u"journal"_s}) {
        const ReaderPilotCache::LegacyArticle &legacy = legacyOn(shelf);
        for (const Language language : {Language::en, Language::th}) {
            // The two names differ only after the language: the current one is built from the id,
            // the legacy one from the fixed name of the article.
            const QString currentPath
                = fileIn(raw(language) + u'-' + QString(legacy.id).replace(u':', u'-') + u".json"_s);
            const QString legacyPath = fileIn(raw(language) + u'-' + legacy.name + u".json"_s);
            for (const Case &item : cases) {
                SCOPED_TRACE(legacy.id.toStdString() + " " + raw(language).toStdString() + ": " + item.name);
                // Both files of the previous row are removed first, or "neither" would find what
                // "current only" left behind. The result is ignored because a file may be absent.
                QFile::remove(currentPath);
                QFile::remove(legacyPath);
                if (item.current)
                    writeBytes(currentPath, encoded(cacheOf(legacy.id, *item.current, 'c', std::nullopt, language)));
                if (item.legacy)
                    writeBytes(legacyPath, encoded(cacheOf(legacy.id, *item.legacy, 'e', std::nullopt, language)));
                const QStringList before = listing(root.path());

                const std::optional<ReaderPilotCache> loaded
                    = ReaderPilotCache::load(identityOf(legacy.id, language), folder);
                if (item.expected == 0) {
                    EXPECT_FALSE(loaded);
                } else {
                    // Leaves the test if nothing was loaded, because the next line reads the
                    // optional.
                    ASSERT_TRUE(loaded);
                    EXPECT_EQ(loaded->revision, digestOf(item.expected));
                }
                EXPECT_EQ(listing(root.path()), before) << "legacy files are never moved or removed";
            }
        }
    }
}

TEST_F(ReaderPilotCacheTest, ReadsALegacyFileOnlyForItsArticleAndLanguage)
{
    const ReaderPilotCache::LegacyArticle &legacy = legacyOn(u"blog"_s);
    // Under the legacy name, but the edition inside is of another article.
    writeBytes(fileIn(u"en-updates-picks.json"_s), encoded(cacheOf(u"blog:other-post"_s, 1000)));
    // The edition inside does match this identity, so only the name of the file keeps it from
    // being found.
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(u"blog:other-post"_s), folder))
        << "an article without a legacy name does not read legacy files";
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(legacy.id), folder))
        << "the legacy file must hold the legacy article";

    writeBytes(fileIn(u"en-updates-picks.json"_s), encoded(cacheOf(legacy.id, 1000)));
    // Vietnamese looks for a name that starts with "vi-", and the journal article has another
    // legacy name, so neither reaches this file. The last call shows that the file itself is good.
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(legacy.id, Language::vi), folder));
    EXPECT_FALSE(ReaderPilotCache::load(identityOf(legacyOn(u"journal"_s).id), folder));
    EXPECT_TRUE(ReaderPilotCache::load(identityOf(legacy.id), folder));

    // A save writes the current name only; the legacy file stays as it was.
    const QByteArray legacyBytes = readBytes(fileIn(u"en-updates-picks.json"_s));
    const ReaderPilotCache newer = cacheOf(legacy.id, 2000, 'b');
    newer.save(folder);
    EXPECT_TRUE(readBytes(fileIn(u"en-updates-picks.json"_s)) == legacyBytes);
    // Both files are present now. The release at 2000 beats the legacy one at 1000, so load
    // returns what was just saved.
    EXPECT_EQ(ReaderPilotCache::load(identityOf(legacy.id), folder), newer);
}

// Fixes the order as well as the names, since the articles are read by index. The size is asserted
// first, which keeps the index in range.
TEST(ReaderPilotCacheLegacy, NamesOneBlogAndOneJournalArticle)
{
    const QList<ReaderPilotCache::LegacyArticle> &articles = ReaderPilotCache::legacyArticles();
    ASSERT_EQ(articles.size(), 2);
    EXPECT_TRUE(articles[0].id.startsWith(u"blog:"_s)) << articles[0].id.toStdString();
    EXPECT_EQ(articles[0].name, u"updates-picks"_s);
    EXPECT_TRUE(articles[1].id.startsWith(u"journal:"_s)) << articles[1].id.toStdString();
    EXPECT_EQ(articles[1].name, u"research-picks"_s);
    for (const ReaderPilotCache::LegacyArticle &article : articles)
        EXPECT_TRUE(ReaderIdentity::isArticleId(article.id)) << article.id.toStdString();
}

TEST_F(ReaderPilotCacheTest, SaveWritesTheFileThatLoadReads)
{
    ReaderPilotCache cache = cacheOf(u"journal:my-paper"_s, 812345678.125, 'b', 'c');
    cache.previews = {{digestOf('d'), QByteArray("image bytes")}};
    // Neither "support" nor "ReaderV1" below it exists yet, so save has to make both levels.
    const QString nested = root.path() + u"/support/ReaderV1"_s;

    cache.save(nested);

    EXPECT_EQ(listing(nested), QStringList {u"en-journal-my-paper.json"_s}) << "the folder and its parents are made";
    EXPECT_EQ(readBytes(nested + u"/en-journal-my-paper.json"_s), encoded(cache)) << "compact JSON";
    EXPECT_EQ(ReaderPilotCache::load(identityOf(u"journal:my-paper"_s), nested), cache);
}

// Each row puts one file on disk, saves another cache over it and checks which bytes remain. In a
// row with `existing` set, `disk` is not used.
TEST_F(ReaderPilotCacheTest, SaveReplacesTheFileUnlessItIsToStay)
{
    struct Side
    {
        double release;
        char revision;
        std::optional<char> packageRevision;
    };
    struct Case
    {
        const char *name;
        QByteArray existing; // empty: from `disk`
        Side disk;
        Side incoming;
        bool replaced;
    };
    const QString id = u"blog:my-post"_s;
    const QByteArray undecodable("{\"releaseDate\": 9e9");
    QJsonObject upperCase = cacheOf(id, 9000).toJson();
    upperCase.insert(u"revision"_s, digestOf('A'));
    // The old file stays in two cases. Its release is later, even by a millisecond (1000.001
    // against 1000), or it has the same revision and a package revision that the new cache lacks.
    // The second case holds even against a newer release: 1000 with 'e' stays when 3000 comes
    // without one. A file that cannot be decoded, breaks a rule or belongs to another language
    // never stays, whatever date it claims, as the rows with 9000 show.
    const Case cases[] = {
        {"older file", {}, {1000, 'a', {}}, {2000, 'b', {}}, true},
        {"later file", {}, {2000, 'a', {}}, {1000, 'b', {}}, false},
        {"later by a millisecond", {}, {1000.001, 'a', {}}, {1000, 'b', {}}, false},
        {"equal dates", {}, {1000, 'a', {}}, {1000, 'b', {}}, true},
        {"equal dates, same revision", {}, {1000, 'a', {}}, {1000, 'a', {}}, true},
        {"same revision, only the file from a package", {}, {1000, 'a', 'e'}, {1000, 'a', {}}, false},
        {"same revision, newer release, only the file from a package", {}, {1000, 'a', 'e'}, {3000, 'a', {}}, false},
        {"same revision, both from packages", {}, {1000, 'a', 'e'}, {1000, 'a', 'f'}, true},
        {"same revision, only the new cache from a package", {}, {1000, 'a', {}}, {1000, 'a', 'e'}, true},
        {"other revision, only the file from a package", {}, {1000, 'a', 'e'}, {1000, 'b', {}}, true},
        {"undecodable file", undecodable, {}, {1000, 'b', {}}, true},
        {"later file with an upper-case revision", json::write(upperCase), {}, {1000, 'b', {}}, true},
        {"later file of another language", encoded(cacheOf(id, 9000, 'a', std::nullopt, Language::ja)), {},
            {1000, 'b', {}}, true},
    };
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const QByteArray existing = item.existing.isEmpty()
            ? encoded(cacheOf(id, item.disk.release, item.disk.revision, item.disk.packageRevision))
            : item.existing;
        writeBytes(path, existing);
        const ReaderPilotCache incoming
            = cacheOf(id, item.incoming.release, item.incoming.revision, item.incoming.packageRevision);

        EXPECT_NO_THROW(incoming.save(folder));

        const QByteArray after = readBytes(path);
        if (item.replaced) {
            EXPECT_TRUE(after == encoded(incoming)) << "expected the new cache, found the old file";
        } else {
            EXPECT_TRUE(after == existing) << "expected the old file to stay";
        }
        // One name in the folder means that save left no temporary file, both when it replaced the
        // file and when it kept it.
        EXPECT_EQ(listing(folder), QStringList {u"en-blog-my-post.json"_s}) << text(listing(folder));
    }
}

TEST_F(ReaderPilotCacheTest, SaveKeepsALaterFileWhoseTextIsInAnotherLanguage)
{
    // The file is valid for its article and language; load would not show it, but save
    // must not replace it with an older release.
    ReaderPilotCache onDisk = cacheOf(u"blog:my-post"_s, 9000);
    // Only readingLocale changes; locale and the address remain English. save therefore has to
    // judge the old file by a looser rule than load does, and 9000 against 1000 keeps it.
    onDisk.edition.readingLocale = Language::ja;
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    writeBytes(path, encoded(onDisk));

    cacheOf(u"blog:my-post"_s, 1000, 'b').save(folder);
    EXPECT_TRUE(readBytes(path) == encoded(onDisk));
}

TEST_F(ReaderPilotCacheTest, SaveReplacesAnOversizedFile)
{
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    {
        // Sparse: only the metadata says how large it is.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize extends the file without writing its contents. The enclosing braces close it
        // before save runs.
        ASSERT_TRUE(file.resize(ReaderPilotCache::maximumBytes + 1));
    }
    const ReaderPilotCache cache = cacheOf(u"blog:my-post"_s, 1000);
    cache.save(folder);
    EXPECT_TRUE(readBytes(path) == encoded(cache));
}

TEST_F(ReaderPilotCacheTest, SaveReplacesASymbolicLinkWithoutWritingThroughIt)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.path() + u"/victim"_s;
    // The target lies in a second temporary folder, outside the one that save is given, so its
    // bytes show whether anything was written through the link.
    writeBytes(victim, "not to be changed");
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    ASSERT_TRUE(QFile::link(victim, path));

    const ReaderPilotCache cache = cacheOf(u"blog:my-post"_s, 1000);
    cache.save(folder);

    // This check is needed besides the next one: readBytes follows links, so the new bytes would
    // be read back even if the link were still there.
    EXPECT_FALSE(QFileInfo(path).isSymLink()) << "the link itself is replaced";
    EXPECT_TRUE(readBytes(path) == encoded(cache));
    EXPECT_TRUE(readBytes(victim) == "not to be changed") << "the write went through the link";
    EXPECT_EQ(listing(folder), QStringList {u"en-blog-my-post.json"_s}) << "no temporary file is left";
}

TEST_F(ReaderPilotCacheTest, SaveRefusesIdsThatAreNotArticleIdsAndWritesNothing)
{
    // The ids include relative and absolute paths, a slug with a slash, an empty slug, an unknown
    // shelf and a final line feed. save builds the file name from the id, so it has to refuse
    // these before it touches the disk.
    const char16_t *ids[]
        = {u"../x", u"blog:A", u"blog:a/b", u"journal:", u"blog:a\n", u"blog:../../x", u"papers:a", u"", u"/tmp/x"};
    const QString target = root.path() + u"/new/ReaderV1"_s;
    for (const char16_t *raw : ids) {
        const QString id = QString::fromUtf16(raw);
        SCOPED_TRACE(id.toStdString());
        ReaderPilotCache cache = cacheOf(u"blog:a"_s, 1000);
        // Changes the id after cacheOf has built the rest for "blog:a", so the address and the
        // other fields stay valid and the id alone is wrong.
        cache.edition.id = id;
        try {
            cache.save(target);
            ADD_FAILURE() << "saved under a hostile id";
        } catch (const LibraryError &error) {
            EXPECT_EQ(error.kind(), LibraryError::Kind::format);
        }
        // "ReaderV1" is the folder made by SetUp. Its being the only entry shows that the id is
        // checked before the target folder "new" and its child are created.
        EXPECT_EQ(listing(root.path()), QStringList {u"ReaderV1"_s}) << text(listing(root.path()));
    }
}

TEST_F(ReaderPilotCacheTest, SaveRefusesAnEncodingOverTheLimit)
{
    const QString path = fileIn(u"en-blog-my-post.json"_s);
    const QByteArray old = encoded(cacheOf(u"blog:my-post"_s, 1000));
    writeBytes(path, old);
    // The release is later than that of the old file, so the date would allow the replacement and
    // only the size can prevent it.
    ReaderPilotCache cache = cacheOf(u"blog:my-post"_s, 2000, 'b');
    // Base64 makes 31 MiB of image bytes more than 41 MiB of text.
    cache.previews.insert(digestOf('d'), QByteArray(31 * 1024 * 1024, 'x'));

    try {
        cache.save(folder);
        ADD_FAILURE() << "an oversized cache was saved";
    } catch (const LibraryError &error) {
        EXPECT_EQ(error.kind(), LibraryError::Kind::format);
    }
    // The old file is intact and alone, so the size is checked before anything is replaced.
    EXPECT_TRUE(readBytes(path) == old);
    EXPECT_EQ(listing(folder), QStringList {u"en-blog-my-post.json"_s});
}

TEST_F(ReaderPilotCacheTest, SaveReportsAFolderThatCannotBeMade)
{
    // A plain file stands where a parent folder would be needed, so creating the folder fails
    // whatever permissions the test runs with. The failure arrives as FileError, unlike the
    // LibraryError for a cache that may not be saved.
    writeBytes(root.path() + u"/plain-file"_s, "x");
    EXPECT_THROW(cacheOf(u"blog:my-post"_s, 1000).save(root.path() + u"/plain-file/ReaderV1"_s), FileError);
}
