/*
 * Checks what happens when a library package is opened: which files are refused, with which kind
 * of error, and what the opened database then reports about itself. Most tests start from a
 * complete fixture package, change one thing, write it to a temporary folder and reduce the
 * opening to an Outcome. Many do so with and without validation, which shows the faults that
 * opening alone lets through. Damage below the level of SQL is made by overwriting a page of the
 * written file. The last tests leave packages aside and call the SQL function reader_matches on an
 * in-memory connection, where the thread's cancellation scope decides whether it still matches.
 */
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/ReaderMatches.h"
#include "library/SearchCancellationScope.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "support/FixturePackage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <optional>
#include <sqlite3.h>
#include <thread>

using namespace Qt::StringLiterals;
using nvl::package::PackageContent;

namespace nvl {
namespace {

// What opening a package ended with, so that tables of cases can name the expected
// result and a failure prints what came instead.
enum class Outcome { opens, fileError, open, format, corrupt, jsonError };

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Outcome. Moved elsewhere it would compile, but failures would no longer print the names.
void PrintTo(Outcome outcome, std::ostream *out)
{
    // The value of the enumerator is the index, so the names must keep the order of Outcome:
    // format has the value 3 and prints "LibraryError::format". An enumerator added without a name
    // here would read past the end of the array.
    constexpr const char *names[]
        = {"opens", "FileError", "LibraryError::open", "LibraryError::format", "LibraryError::corrupt", "JsonError"};
    *out << names[static_cast<int>(outcome)];
}

// Turns the way the constructor ends into a value that can be compared. An exception of a type not
// caught here passes through and fails the test that called.
Outcome outcomeOfOpening(const QUrl &url, bool validate)
{
    try {
        // The object is destroyed on leaving the block, before the caller goes on to write over or
        // damage the same file.
        const LibraryDatabase database(url, validate);
        return Outcome::opens;
    } catch (const LibraryError &error) {
        switch (error.kind()) {
        case LibraryError::Kind::open:
            return Outcome::open;
        case LibraryError::Kind::format:
            return Outcome::format;
        case LibraryError::Kind::corrupt:
            return Outcome::corrupt;
        // ADD_FAILURE records the failure but does not leave the function, so a value is still
        // needed. The test has failed by then, whatever the caller compares.
        default:
            ADD_FAILURE() << "unexpected LibraryError: " << error.what();
            return Outcome::open;
        }
    } catch (const json::JsonError &) {
        return Outcome::jsonError;
    } catch (const FileError &) {
        return Outcome::fileError;
    }
}

// Reads the counts back out of the meta text. A missing row gives an empty object, and so does
// text that is no JSON object, because QJsonDocument::object() is empty then.
QJsonObject countsObject(const PackageContent &content)
{
    for (const auto &[key, value] : content.meta) {
        if (key == u"counts"_s)
            return QJsonDocument::fromJson(value.toUtf8()).object();
    }
    return {};
}

void setCounts(PackageContent &content, const QJsonObject &counts)
{
    content.setMeta(u"counts"_s, QString::fromUtf8(QJsonDocument(counts).toJson(QJsonDocument::Compact)));
}

// Changes one count of meta "counts", or removes it when `count` is undefined.
void setCount(PackageContent &content, const QString &language, const QString &shelf, const QJsonValue &count)
{
    QJsonObject languages = countsObject(content);
    // A language that is not there yet gives an empty object here, so setting "notes" of "fr" on
    // the fixture adds {"fr":{"notes":0}} and needs no case of its own.
    QJsonObject shelves = languages.value(language).toObject();
    if (count.isUndefined())
        shelves.remove(shelf);
    else
        shelves.insert(shelf, count);
    // QJsonObject hands out values as copies. Without putting the changed shelves back, and then
    // the languages into the meta text, the edit would be lost.
    languages.insert(language, shelves);
    setCounts(content, languages);
}

// One row of a table for expectOutcomes. Different outcomes in the two last fields mark a fault
// that opening alone does not notice: a wrong count, for example, opens without validation and is
// corrupt with it.
struct PackageCase
{
    const char *name;
    std::function<void(PackageContent &)> change;
    Outcome withoutValidation;
    Outcome withValidation;
};

// GoogleTest makes a new object of this class for each test, so files written by one test are not
// seen by another.
class LibraryDatabaseTest : public ::testing::Test
{
protected:
    QUrl write(const PackageContent &content, const QString &name = u"Library.sqlite"_s)
    {
        return testing::writeFixturePackage(directory, content, name);
    }

    // Runs each row on a package of its own and opens that package twice. Both openings read the
    // same file, so a difference between the two outcomes comes from the validation flag.
    void expectOutcomes(const std::vector<PackageCase> &cases)
    {
        for (const PackageCase &packageCase : cases) {
            SCOPED_TRACE(packageCase.name);
            // The content is built anew for each row. A row's change must not be carried into the
            // next one, which would then be refused for the wrong reason.
            PackageContent content = testing::fixturePackageContent();
            packageCase.change(content);
            // The rows share the default file name, so this relies on the new package replacing
            // the one of the row before.
            const QUrl url = write(content);
            EXPECT_EQ(outcomeOfOpening(url, false), packageCase.withoutValidation) << "validate=false";
            EXPECT_EQ(outcomeOfOpening(url, true), packageCase.withValidation) << "validate=true";
        }
    }

    QUrl writeBytes(const QString &name, qint64 size)
    {
        QFile file(directory.filePath(name));
        // An ASSERT_ macro returns without a value and cannot be used in a function that returns a
        // QUrl, hence EXPECT_TRUE.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        // The file is flushed and closed when `file` goes out of scope on return, so the caller
        // finds all `size` bytes on disk.
        return QUrl::fromLocalFile(file.fileName());
    }

    // Deletes the folder and the packages in it when the fixture object is destroyed.
    QTemporaryDir directory;
};

TEST_F(LibraryDatabaseTest, OpensTheFixturePackageAndReadsItsRevision)
{
    const LibraryDatabase database(write(testing::fixturePackageContent()), true);

    EXPECT_EQ(database.revision().releaseID, testing::fixtureReleaseID());
    EXPECT_EQ(database.revision().builtAt, QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30), Qt::UTC));
    EXPECT_EQ(database.revision().commit, testing::fixtureCommit());
    EXPECT_EQ(database.counts().size(), 7);
    // The counts are nested: the outer key is the language, the inner one the shelf.
    EXPECT_EQ(database.counts().value(u"en"_s).value(u"blog"_s), 1);
    EXPECT_FALSE(database.hasReaderV1());
}

TEST_F(LibraryDatabaseTest, BuildTimeWithFractionAndOffsetIsReadAsTheSameInstant)
{
    PackageContent content = testing::fixturePackageContent();
    content.setMeta(u"builtAt"_s, u"2026-09-26T08:15:30.250+08:00"_s);

    const LibraryDatabase database(write(content), false);

    // 08:15:30.250 at an offset of eight hours is 00:15:30.250 UTC on the same day. QDateTime
    // compares instants, so the check does not depend on the zone in which the value is kept.
    EXPECT_EQ(database.revision().builtAt, QDateTime(QDate(2026, 9, 26), QTime(0, 15, 30, 250), Qt::UTC))
        << database.revision().builtAt.toString(Qt::ISODateWithMs).toStdString();
}

TEST_F(LibraryDatabaseTest, KeepsExtraCountsWhole)
{
    PackageContent content = testing::fixturePackageContent();
    setCount(content, u"fr"_s, u"notes"_s, 0);

    const LibraryDatabase database(write(content), false);

    ASSERT_TRUE(database.counts().contains(u"fr"_s));
    // The default of -1 tells a stored zero from a shelf that was dropped, which would otherwise
    // read as 0 too.
    EXPECT_EQ(database.counts().value(u"fr"_s).value(u"notes"_s, -1), 0);
}

TEST_F(LibraryDatabaseTest, ChecksTheSizeBeforeSQLiteReadsTheFile)
{
    // Junk is refused by SQLite as "not a database" when a query first reads it; a
    // refusal for the size comes earlier and is a format error.
    struct SizeCase
    {
        qint64 size;
        Outcome expected;
    };
    // The outcome shows which check refused the file: format is the size check, corrupt is SQLite
    // reading the junk. One byte below the minimum gives the first, the minimum itself the second,
    // so the lower bound is inclusive.
    const SizeCase cases[] = {
        {0, Outcome::format},
        {LibraryDatabase::minimumSize - 1, Outcome::format},
        {LibraryDatabase::minimumSize, Outcome::corrupt},
        {65536, Outcome::corrupt},
    };
    for (const SizeCase &sizeCase : cases) {
        SCOPED_TRACE(sizeCase.size);
        const QUrl url = writeBytes(u"junk-%1"_s.arg(sizeCase.size), sizeCase.size);
        EXPECT_EQ(outcomeOfOpening(url, false), sizeCase.expected);
    }
}

TEST_F(LibraryDatabaseTest, AcceptsPackagesUpToTheSizeLimit)
{
    // SQLite reads the page count from the header, so a valid package extended with
    // zeros still opens: only the size check can refuse it. The files are sparse.
    struct SizeCase
    {
        qint64 size;
        Outcome expected;
    };
    // The two sizes lie on both sides of the limit: a package of exactly sizeLimit bytes opens,
    // one byte more is refused.
    const SizeCase cases[] = {
        {LibraryDatabase::sizeLimit, Outcome::opens},
        {LibraryDatabase::sizeLimit + 1, Outcome::format},
    };
    for (const SizeCase &sizeCase : cases) {
        SCOPED_TRACE(sizeCase.size);
        const QUrl url = write(testing::fixturePackageContent(), u"padded-%1.sqlite"_s.arg(sizeCase.size));
        QFile file(url.toLocalFile());
        // If the file could not be extended, it would stay a small valid package and the first row
        // would pass without testing anything. The test therefore ends here.
        ASSERT_TRUE(file.resize(sizeCase.size)) << file.errorString().toStdString();
        EXPECT_EQ(outcomeOfOpening(url, false), sizeCase.expected);
    }
}

TEST_F(LibraryDatabaseTest, UnreadableFilesAreTheFileSystemsError)
{
    // A file that cannot be reached is reported by the platform's FileError, not by a
    // LibraryError. A URL that names no local file, as in the next check, counts as the same
    // failure.
    EXPECT_EQ(
        outcomeOfOpening(QUrl::fromLocalFile(directory.filePath(u"missing.sqlite"_s)), false), Outcome::fileError);
    EXPECT_EQ(outcomeOfOpening(QUrl(u"https://norvale.example/Library.sqlite"_s), false), Outcome::fileError);
    // A folder has no file size.
    EXPECT_EQ(outcomeOfOpening(QUrl::fromLocalFile(directory.path()), false), Outcome::format);
}

TEST_F(LibraryDatabaseTest, RefusesWrongHeaderAndSchema)
{
    // The inner lambda runs later, from expectOutcomes, when `sql` as a parameter is long gone. It
    // has to hold its own copy.
    const auto extra
        = [](const QString &sql) { return [sql](PackageContent &content) { content.extraStatements.append(sql); }; };
    // The fixture's own reading_details table is switched off first, because a second CREATE TABLE
    // of the same name would fail. The columns passed in are then the whole definition that the
    // schema check sees.
    const auto readingDetailsTable = [](const QString &columns) {
        return [columns](PackageContent &content) {
            content.hasReadingDetailsTable = false;
            content.extraStatements.append(u"CREATE TABLE reading_details("_s + columns + u')');
        };
    };
    // Header and schema are checked whether or not validation is asked for, so both outcomes agree
    // in every row. A table, view or trigger too many is refused, while an additional index is
    // accepted; of the tables, reading_details may be absent but assets may not.
    expectOutcomes({
        {"application id of another program", [](PackageContent &c) { c.applicationID = 1314278477; }, Outcome::format,
            Outcome::format},
        {"no application id", [](PackageContent &c) { c.applicationID = 0; }, Outcome::format, Outcome::format},
        {"user version 2", [](PackageContent &c) { c.userVersion = 2; }, Outcome::format, Outcome::format},
        {"user version 0", [](PackageContent &c) { c.userVersion = 0; }, Outcome::format, Outcome::format},
        {"additional table", extra(u"CREATE TABLE notes(text TEXT)"_s), Outcome::format, Outcome::format},
        {"view", extra(u"CREATE VIEW recent AS SELECT id FROM entries"_s), Outcome::format, Outcome::format},
        {"trigger", extra(u"CREATE TRIGGER stamp AFTER INSERT ON meta BEGIN SELECT 1; END"_s), Outcome::format,
            Outcome::format},
        {"missing assets table", extra(u"DROP TABLE assets"_s), Outcome::format, Outcome::format},
        {"additional index", extra(u"CREATE INDEX entries_by_section ON entries(locale, section)"_s), Outcome::opens,
            Outcome::opens},
        {"no reading details table",
            [](PackageContent &c) {
                c.hasReadingDetailsTable = false;
                c.readingDetails.clear();
            },
            Outcome::opens, Outcome::opens},
        // SQLite (since 3.37) reports the standard type names it recognises in upper case,
        // whatever the spelling in the CREATE statement, so a lower-case "text" reads as
        // "TEXT"; a type name SQLite does not normalise must be "TEXT" itself.
        {"reading details with lower-case types", readingDetailsTable(u"locale text, id text, data text"_s),
            Outcome::opens, Outcome::opens},
        {"reading details with another type name", readingDetailsTable(u"locale TEXT, id VARCHAR, data TEXT"_s),
            Outcome::format, Outcome::format},
        {"reading details in another column order", readingDetailsTable(u"id TEXT, locale TEXT, data TEXT"_s),
            Outcome::format, Outcome::format},
        {"reading details with an extra column", readingDetailsTable(u"locale TEXT, id TEXT, data TEXT, x TEXT"_s),
            Outcome::format, Outcome::format},
        {"reading details without types", readingDetailsTable(u"locale, id, data"_s), Outcome::format, Outcome::format},
    });
}

TEST_F(LibraryDatabaseTest, ChecksTheIdentityInMeta)
{
    // Both the key and the value are stored in the returned lambda by value, since it is called
    // after this one has returned.
    const auto meta = [](const char *key, const QString &value) {
        return [key = QString::fromLatin1(key), value](PackageContent &c) { c.setMeta(key, value); };
    };
    const auto missing
        = [](const char *key) { return [key = QString::fromLatin1(key)](PackageContent &c) { c.removeMeta(key); }; };
    // Makes a row whose value is NULL, which is a different case from the row being absent. The
    // UPDATE has an effect because extra statements run on a package that already holds its meta
    // rows.
    const auto null = [](const char *key) {
        return [key = QString::fromLatin1(key)](PackageContent &c) {
            c.extraStatements.append(u"UPDATE meta SET value=NULL WHERE key='"_s + key + u'\'');
        };
    };
    // The row in capitals is a real case as long as the fixture's commit contains a letter,
    // because digits do not change in toUpper().
    const QString commit = testing::fixtureCommit();
    // The rows mark the edges of what is accepted. A release id may have 10 to 96 characters, so 9
    // and 97 are refused, and a commit of 39 or 41 digits is refused as well. The rows with a
    // trailing line feed are there because `$` in a Qt regular expression also matches before a
    // final line feed; a check written that way would let them through.
    expectOutcomes({
        {"source with a trailing slash", meta("source", website().text() + u'/'), Outcome::format, Outcome::format},
        {"source with the host in capitals", meta("source", u"https://"_s + websiteHost().toUpper()), Outcome::format,
            Outcome::format},
        {"source missing", missing("source"), Outcome::format, Outcome::format},
        {"source NULL", null("source"), Outcome::format, Outcome::format},

        {"release id of 9 characters", meta("releaseId", u"2026.09.2"_s), Outcome::format, Outcome::format},
        {"release id of 10 characters", meta("releaseId", u"2026.09.26"_s), Outcome::opens, Outcome::opens},
        {"release id of 96 characters", meta("releaseId", QString(96, u'a')), Outcome::opens, Outcome::opens},
        {"release id of 97 characters", meta("releaseId", QString(97, u'a')), Outcome::format, Outcome::format},
        {"release id with a trailing line feed", meta("releaseId", u"2026.09.26-fixture\n"_s), Outcome::format,
            Outcome::format},
        {"release id with an underscore", meta("releaseId", u"2026_09_26-fixture"_s), Outcome::format, Outcome::format},
        {"release id missing", missing("releaseId"), Outcome::format, Outcome::format},
        {"release id NULL", null("releaseId"), Outcome::format, Outcome::format},

        {"build time with fraction and offset", meta("builtAt", u"2026-09-26T08:15:30.250+08:00"_s), Outcome::opens,
            Outcome::opens},
        {"build date without a time", meta("builtAt", u"2026-09-26"_s), Outcome::format, Outcome::format},
        {"build time without a zone", meta("builtAt", u"2026-09-26T08:15:30"_s), Outcome::format, Outcome::format},
        {"build time missing", missing("builtAt"), Outcome::format, Outcome::format},
        {"build time NULL", null("builtAt"), Outcome::format, Outcome::format},

        {"commit in capitals", meta("commit", commit.toUpper()), Outcome::format, Outcome::format},
        {"commit of 39 digits", meta("commit", commit.left(39)), Outcome::format, Outcome::format},
        {"commit of 41 digits", meta("commit", commit + u'0'), Outcome::format, Outcome::format},
        {"commit with a trailing line feed", meta("commit", commit + u'\n'), Outcome::format, Outcome::format},
        {"commit missing", missing("commit"), Outcome::format, Outcome::format},
    });
}

TEST_F(LibraryDatabaseTest, ChecksTheCounts)
{
    const auto meta
        = [](const QString &value) { return [value](PackageContent &c) { c.setMeta(u"counts"_s, value); }; };
    // The lambda copies the pointers and not the characters. That works for the string literals
    // passed below, which live as long as the program.
    const auto count = [](const char *language, const char *shelf, QJsonValue value) {
        return
            [=](PackageContent &c) { setCount(c, QString::fromLatin1(language), QString::fromLatin1(shelf), value); };
    };
    // Three kinds of fault give three results. Text that does not parse, or values of the wrong
    // JSON type, give the JSON error; a count that is missing, zero or negative where the library
    // expects a shelf gives format. Counts that read well but disagree with the rows show up with
    // validation alone, as corrupt. A counts row that is absent is format, while one that is NULL
    // gets as far as the JSON reader.
    expectOutcomes({
        {"counts missing", [](PackageContent &c) { c.removeMeta(u"counts"_s); }, Outcome::format, Outcome::format},
        {"counts NULL",
            [](PackageContent &c) { c.extraStatements.append(u"UPDATE meta SET value=NULL WHERE key='counts'"_s); },
            Outcome::jsonError, Outcome::jsonError},
        {"counts not JSON", meta(u"{\"en\":"_s), Outcome::jsonError, Outcome::jsonError},
        {"counts an array", meta(u"[1]"_s), Outcome::jsonError, Outcome::jsonError},
        {"a count as text", count("en", "blog", u"1"_s), Outcome::jsonError, Outcome::jsonError},
        {"a count with a fraction", count("en", "blog", 1.5), Outcome::jsonError, Outcome::jsonError},
        {"a language without shelves", meta(u"{\"en\":[]}"_s), Outcome::jsonError, Outcome::jsonError},

        {"one shelf missing for one language", count("id", "meditation", QJsonValue::Undefined), Outcome::format,
            Outcome::format},
        {"one shelf zero for one language", count("zh", "journal", 0), Outcome::format, Outcome::format},
        {"one shelf negative", count("ko", "papers", -1), Outcome::format, Outcome::format},

        // Extra keys are kept and, when validating, expected among the entries.
        {"extra language without entries", count("fr", "blog", 1), Outcome::opens, Outcome::corrupt},
        {"extra language with its entry",
            [](PackageContent &c) {
                package::PackageEntry entry = testing::fixtureEntry(Language::en, Shelf::blog, u"/blog/fr/"_s, u"Fr"_s);
                // The helper takes a Language, so a language it does not know is written over the
                // text afterwards.
                entry.locale = u"fr"_s;
                c.entries.append(entry);
                // Brings the counts in line with the added row. Without this the package would
                // hold one entry more than it counts and would be corrupt under validation.
                testing::updateCounts(c);
            },
            Outcome::opens, Outcome::opens},
        {"extra shelf with its entry",
            [](PackageContent &c) {
                package::PackageEntry entry
                    = testing::fixtureEntry(Language::en, Shelf::blog, u"/notes/one/"_s, u"Note"_s);
                entry.section = u"notes"_s;
                c.entries.append(entry);
                testing::updateCounts(c);
            },
            Outcome::opens, Outcome::opens},

        {"more entries than counted",
            [](PackageContent &c) {
                // The counts are left as they were on purpose, so the package now holds one entry
                // more than they say.
                c.entries.append(testing::fixtureEntry(Language::en, Shelf::blog, u"/blog/uncounted/"_s, u"U"_s));
            },
            Outcome::opens, Outcome::corrupt},
        {"fewer entries than counted", count("en", "blog", 2), Outcome::opens, Outcome::corrupt},
        // Only entries with a title and a body are counted.
        {"an entry without a body is not counted",
            [](PackageContent &c) {
                package::PackageEntry entry
                    = testing::fixtureEntry(Language::en, Shelf::blog, u"/blog/empty/"_s, u"Empty"_s);
                // The counts are not updated here either, and the package still validates: the row
                // without a body adds nothing to either side.
                entry.body.clear();
                c.entries.append(entry);
            },
            Outcome::opens, Outcome::opens},
    });
}

TEST_F(LibraryDatabaseTest, ACountTotalBeyondTheIntegerRangeIsCorrupt)
{
    // 1,100 counts of 2^53 add up past the largest 64-bit integer.
    PackageContent content = testing::fixturePackageContent();
    // Each single count is a whole number that a double holds exactly, so reading them succeeds.
    // The sum is what fails: 1,024 times 2^53 is already 2^63, one more than the largest 64-bit
    // integer.
    QJsonObject languages = countsObject(content);
    QJsonObject huge;
    for (int index = 0; index < 1100; ++index)
        huge.insert(u"shelf%1"_s.arg(index), 9007199254740992.0);
    languages.insert(u"xx"_s, huge);
    setCounts(content, languages);
    const QUrl url = write(content);

    // Nothing adds the counts up without validation, so the package opens. With validation the sum
    // has to end as corrupt and must not wrap round to a number that could be compared.
    EXPECT_EQ(outcomeOfOpening(url, false), Outcome::opens);
    EXPECT_EQ(outcomeOfOpening(url, true), Outcome::corrupt);
}

TEST_F(LibraryDatabaseTest, ReaderV1IsSetOnlyByTheTextOne)
{
    struct ReaderV1Case
    {
        const char *name;
        std::function<void(PackageContent &)> change;
        bool expected;
    };
    const auto meta
        = [](const QString &value) { return [value](PackageContent &c) { c.setMeta(u"readerV1"_s, value); }; };
    const ReaderV1Case cases[] = {
        {"absent", [](PackageContent &) {}, false},
        {"0", meta(u"0"_s), false},
        {"true", meta(u"true"_s), false},
        {"1 with a line feed", meta(u"1\n"_s), false},
        {"NULL",
            [](PackageContent &c) {
                // The row has to exist before the UPDATE can set it to NULL; otherwise this case
                // would be the same as "absent".
                c.setMeta(u"readerV1"_s, u"1"_s);
                c.extraStatements.append(u"UPDATE meta SET value=NULL WHERE key='readerV1'"_s);
            },
            false},
        {"1", meta(u"1"_s), true},
    };
    for (const ReaderV1Case &readerCase : cases) {
        SCOPED_TRACE(readerCase.name);
        PackageContent content = testing::fixturePackageContent();
        readerCase.change(content);
        // The database is closed at the end of each round, before the next round writes a package
        // under the same name.
        const LibraryDatabase database(write(content), false);
        EXPECT_EQ(database.hasReaderV1(), readerCase.expected);
    }
}

// Fills a page of a written package with junk, leaving the file header intact.
void damageRootPage(const QString &path, const char *table)
{
    sqlite3 *db = nullptr;
    // The connection serves to look up where the page lies, so it is opened for reading. A failed
    // ASSERT_ leaves this function but not the calling test.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *query = nullptr;
    const QByteArray sql = "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name='"
        + QByteArray(table) + '\'';
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    const qint64 rootPage = sqlite3_column_int64(query, 0);
    const qint64 pageSize = sqlite3_column_int64(query, 1);
    // SQLite refuses to close a connection that still has an open statement, so the statement goes
    // first. Both are gone before the file is written behind SQLite's back.
    sqlite3_finalize(query);
    sqlite3_close(db);
    // Page 1 holds the file header and the schema. Overwriting it would make the file fail at once
    // as no database, which is another case than a damaged table.
    ASSERT_GT(rootPage, 1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1. With pages of 4,096 bytes, page 3 starts at byte 8,192.
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    // The first byte of a page is its type, and 0xff is not one of the types SQLite knows. Half a
    // page is enough, as the page's own header stands at its beginning.
    file.write(QByteArray(int(pageSize / 2), '\xff'));
}

TEST_F(LibraryDatabaseTest, ADamagedPageIsFoundOnlyByValidation)
{
    PackageContent content = testing::fixturePackageContent();
    // Enough rows for the entries table and its key index to need interior pages.
    for (int index = 0; index < 400; ++index) {
        // The titles alone come to more than 80,000 characters, while the largest page SQLite
        // allows has 65,536 bytes, so the table cannot fit into its root page.
        content.entries.append(testing::fixtureEntry(Language::en, Shelf::journal, u"/journal/bulk-%1/"_s.arg(index),
            u"Bulk entry %1 "_s.arg(index) + QString(200, u'x')));
    }
    testing::updateCounts(content);

    // The entry count reads the table but not its index: a damaged index is found by
    // the quick check alone.
    for (const char *damaged : {"entries", "sqlite_autoindex_entries_1"}) {
        SCOPED_TRACE(damaged);
        const QUrl url = write(content, QString::fromLatin1(damaged) + u".sqlite"_s);
        // Shows that the intact package passes validation. Without this, the corrupt result
        // further down could come from something other than the damage.
        ASSERT_EQ(outcomeOfOpening(url, true), Outcome::opens);

        damageRootPage(url.toLocalFile(), damaged);

        // Opening without validation reads neither the entries nor their index, so the damage goes
        // unnoticed until a query meets it.
        EXPECT_EQ(outcomeOfOpening(url, false), Outcome::opens);
        EXPECT_EQ(outcomeOfOpening(url, true), Outcome::corrupt);
    }
}

TEST_F(LibraryDatabaseTest, ADamagedMetaPageFailsTheStepThatReadsIt)
{
    const QUrl url = write(testing::fixturePackageContent());

    damageRootPage(url.toLocalFile(), "meta");

    // In contrast to the entries, meta is read on every opening, so its damage is found without
    // validation. The page fails while a query is stepped, and that is reported as corrupt, not as
    // a missing value.
    EXPECT_EQ(outcomeOfOpening(url, false), Outcome::corrupt);
}

// reader_matches is tested on a connection of its own: the package's connection is
// private to LibraryDatabase, and the function does not depend on the package.
class ReaderMatchesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // SQLite keeps functions per connection, so each test's new connection needs the
        // registration again.
        ASSERT_TRUE(detail::registerReaderMatches(db));
    }
    // GoogleTest calls TearDown even when SetUp failed half-way. Closing a null connection does
    // nothing in SQLite, so that case needs no check.
    void TearDown() override { sqlite3_close(db); }

    // reader_matches(arguments…) with each argument bound as text, or NULL for nothing.
    int matches(const QList<std::optional<QString>> &arguments)
    {
        // Two arguments give "SELECT reader_matches(?,?)" and none gives "SELECT
        // reader_matches()", which the function must accept as well.
        QStringList placeholders;
        for (qsizetype index = 0; index < arguments.size(); ++index)
            placeholders.append(u"?"_s);
        const QByteArray sql = "SELECT reader_matches(" + placeholders.join(u',').toUtf8() + ")";
        sqlite3_stmt *query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        for (qsizetype index = 0; index < arguments.size(); ++index) {
            if (arguments.at(index)) {
                const QByteArray utf8 = arguments.at(index)->toUtf8();
                // `utf8` is gone at the end of this block, before the statement runs.
                // SQLITE_TRANSIENT makes SQLite take a copy of the bytes; parameters are numbered
                // from 1, hence index + 1.
                sqlite3_bind_text(query, int(index + 1), utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(query, int(index + 1));
            }
        }
        EXPECT_EQ(sqlite3_step(query), SQLITE_ROW) << sqlite3_errmsg(db);
        // The value belongs to the current row and has to be read before the statement is
        // finalized.
        const int result = sqlite3_column_int(query, 0);
        sqlite3_finalize(query);
        return result;
    }

    sqlite3 *db = nullptr;
};

TEST_F(ReaderMatchesTest, MatchesEveryTermInTheComposedLowerCaseText)
{
    struct MatchCase
    {
        const char *name;
        QList<std::optional<QString>> arguments;
        int expected;
    };
    // The text is lower-cased and composed, the terms are compared as they come. "Cafe" with a
    // combining accent therefore matches the composed "café", while a decomposed or upper-case
    // term finds nothing: the caller has to prepare its terms. NULL anywhere, or no term at all,
    // gives 0 and no error.
    const MatchCase cases[] = {
        {"upper-case text, lower-case term", {u"Slow Reading"_s, u"reading"_s}, 1},
        {"non-ASCII capital in the text", {u"ÄRGER IM BÜRO"_s, u"ärger"_s, u"büro"_s}, 1},
        {"terms are not lower-cased", {u"ärger"_s, u"Ä"_s}, 0},
        {"decomposed text, composed term", {u"Cafe\u0301 notes"_s, u"café"_s}, 1},
        {"composed text, decomposed term", {u"café notes"_s, u"cafe\u0301"_s}, 0},
        {"terms in any order", {u"notes on slow reading"_s, u"reading"_s, u"notes"_s}, 1},
        {"every term required", {u"notes on slow reading"_s, u"reading"_s, u"writing"_s}, 0},
        {"term inside a longer word", {u"understanding"_s, u"stand"_s}, 1},
        {"CJK text", {u"思维与方法"_s, u"方法"_s}, 1},
        {"NULL text", {std::nullopt, u"reading"_s}, 0},
        {"NULL term", {u"slow reading"_s, u"reading"_s, std::nullopt}, 0},
        {"text alone", {u"slow reading"_s}, 0},
        {"no arguments", {}, 0},
    };
    for (const MatchCase &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        EXPECT_EQ(matches(matchCase.arguments), matchCase.expected);
    }
}

TEST_F(ReaderMatchesTest, MatchesNothingWhileTheSearchOnThisThreadIsCancelled)
{
    const QList<std::optional<QString>> matching {u"slow reading"_s, u"reading"_s};
    std::stop_source search;
    {
        // The scope makes this token the one that the function looks at on the current thread. The
        // same arguments give three results below, so the change comes from the token and the
        // scope alone.
        const SearchCancellationScope scope(search.get_token());
        EXPECT_EQ(matches(matching), 1) << "a running search";
        search.request_stop();
        // A stop during the scope takes effect at the next call. The function answers 0 and raises
        // no SQL error, so a running query goes on without further hits.
        EXPECT_EQ(matches(matching), 0) << "a cancelled search";
    }
    EXPECT_EQ(matches(matching), 1) << "after the cancelled search's scope ended";
}

TEST_F(ReaderMatchesTest, ACancelledSearchOnAnotherThreadDoesNotStopThisOne)
{
    std::stop_source otherSearch;
    otherSearch.request_stop();
    // `cancelled` tells this thread that the other one has its stopped scope in place, and
    // `checked` keeps that scope open until the match has been made. Without both, the two might
    // not overlap and the test would prove nothing.
    std::latch cancelled(1);
    std::latch checked(1);
    std::thread other([&] {
        const SearchCancellationScope scope(otherSearch.get_token());
        cancelled.count_down();
        checked.wait();
    });
    cancelled.wait();

    // An ASSERT_ would return here and leave the other thread waiting; destroying a std::thread
    // that was not joined ends the program.
    EXPECT_EQ(matches({u"slow reading"_s, u"reading"_s}), 1);

    // The release has to come before join(), or both threads would wait for each other.
    checked.count_down();
    other.join();
}

TEST_F(ReaderMatchesTest, CannotBeCalledFromTheSchema)
{
    // Creating the view succeeds; the refusal comes when a query uses it.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE VIEW found AS SELECT reader_matches('a b', 'a') AS hit", nullptr, nullptr, nullptr),
        SQLITE_OK);
    char *message = nullptr;
    EXPECT_NE(sqlite3_exec(db, "SELECT hit FROM found", nullptr, nullptr, &message), SQLITE_OK);
    // Looks for SQLite's own wording, so that a failure for another reason, such as an unknown
    // function, does not pass. A null message becomes an empty QByteArray and is simply not found.
    EXPECT_NE(QByteArray(message).indexOf("unsafe use of reader_matches"), -1) << (message ? message : "no message");
    sqlite3_free(message);
}

} // namespace
} // namespace nvl
