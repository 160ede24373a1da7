/*
 * Checks the generated seed library against the sources it was built from, and for records the
 * tests expect by name. The seed is reached by two routes: openSeed() loads it through
 * LibraryDatabase, while SeedRows runs plain SQL on the same file and sees the stored columns
 * directly. Expected values are either written into the tests or worked out from the source tree
 * by counting record files, parsing meta.json and hashing images. The tests share no state beyond
 * those two paths, so their order does not matter, but the seed has to be built from the current
 * sources before they run.
 */
#include "QtPrinting.h"
#include "library/Heading.h"
#include "library/Language.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Patterns.h"
#include "platform/Sha256.h"
#include "support/BuildTree.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The generated seed and the sources it was generated from.
QString seedLibraryPath()
{
    return nvl::testing::seedLibraryPath();
}

QString seedSourceDir()
{
    // The path climbs out of the tests directory; cleanPath folds the ".." away so that paths
    // shown in failures stay readable.
    return QDir::cleanPath(nvl::testing::testSourceDirectory() + u"/../resources/library"_s);
}

// One list serves both the counting of source files and the minimum per shelf. A shelf left out
// here is not counted, and the comparison of the whole table then fails if the seed has rows on
// it.
const QList<Shelf> &recordShelves()
{
    static const QList<Shelf> shelves {Shelf::journal, Shelf::papers, Shelf::books, Shelf::blog, Shelf::meditation};
    return shelves;
}

// One record file is one row, chapters included.
LibraryDatabase::Counts countsOfSourceFiles()
{
    LibraryDatabase::Counts counts;
    for (Language language : allLanguages) {
        for (Shelf shelf : recordShelves()) {
            const QString folder = seedSourceDir() + u'/' + raw(language) + u'/' + raw(shelf);
            qint64 files = QDir(folder).entryList({u"*.html"_s}, QDir::Files).size();
            // Chapters lie one folder below the shelf, in a folder per book: one book file with
            // three chapters counts as 1 + 3 = 4. Deeper folders are not visited.
            for (const QString &book : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                files += QDir(folder + u'/' + book).entryList({u"*.html"_s}, QDir::Files).size();
            // An empty shelf leaves no cell, not even a zero, because the result is compared for
            // equality with the counts of the seed.
            if (files > 0)
                counts[raw(language)][raw(shelf)] = files;
        }
    }
    return counts;
}

json::Object sourceMeta()
{
    QFile file(seedSourceDir() + u"/meta.json"_s);
    // EXPECT, not ASSERT: an ASSERT returns without a value, which does not compile in a function
    // that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return json::Object(json::parse(file.readAll()));
}

// Rows of the seed read through SQLite directly, every column as text.
class SeedRows
{
public:
    SeedRows()
    {
        sqlite3 *db = nullptr;
        // Opening read-only without the create flag makes a missing seed an error instead of a
        // new, empty database.
        const int opened
            = sqlite3_open_v2(QFile::encodeName(seedLibraryPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // SQLite normally hands back a handle even when opening fails, and that one needs closing
        // too, so ownership is taken before the result is looked at.
        m_db.reset(db);
        if (opened != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << seedLibraryPath().toStdString();
    }

    // Columns are addressed by their position in the SELECT, and args fill the ? marks from left
    // to right. SQL NULL comes back as an empty string, so it cannot be told from stored empty
    // text. A statement that cannot be prepared fails the test and yields no rows, so code that
    // picks a row by number has to check the size first.
    QList<QStringList> query(const QString &sql, const QStringList &args = {}) const
    {
        QList<QStringList> rows;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot prepare " << sql.toStdString() << ": " << sqlite3_errmsg(m_db.get());
            return rows;
        }
        // SQLite numbers parameters from 1, hence index + 1. SQLITE_TRANSIENT makes it copy the
        // bytes, which is needed because the array from toUtf8() dies at the end of this
        // statement.
        for (int index = 0; index < args.size(); ++index)
            sqlite3_bind_text(statement, index + 1, args[index].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // Passing the byte count keeps text with an embedded zero byte whole.
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                    sqlite3_column_bytes(statement, column)));
            }
            rows.append(row);
        }
        // An unfinalized statement would keep the connection alive after sqlite3_close_v2.
        sqlite3_finalize(statement);
        return rows;
    }

private:
    struct Closer
    {
        void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

// Turns a LibraryError into a test failure carrying its message and returns null, so callers
// assert the pointer before using it. Other exceptions pass through to the test framework.
std::unique_ptr<LibraryDatabase> openSeed()
{
    try {
        return std::make_unique<LibraryDatabase>(QUrl::fromLocalFile(seedLibraryPath()), true);
    } catch (const LibraryError &error) {
        ADD_FAILURE() << "the seed was refused: " << error.what();
    }
    return nullptr;
}

TEST(SeedLibrary, OpensWithFullValidation)
{
    const std::unique_ptr<LibraryDatabase> seed = openSeed();
    ASSERT_TRUE(seed);
    EXPECT_TRUE(seed->hasReaderV1());
}

TEST(SeedLibrary, RevisionIsTheSourcesMeta)
{
    const std::unique_ptr<LibraryDatabase> seed = openSeed();
    ASSERT_TRUE(seed);
    const json::Object meta = sourceMeta();
    EXPECT_EQ(seed->revision().releaseID, meta.string(u"releaseId"_s));
    // Compared as a point in time, not as text, so the ISO string of the sources is parsed first.
    EXPECT_EQ(seed->revision().builtAt, QDateTime::fromString(meta.string(u"builtAt"_s), Qt::ISODate));
    EXPECT_EQ(seed->revision().commit, meta.string(u"commit"_s));
}

TEST(SeedLibrary, CountsAreTheRecordFilesOfTheSources)
{
    const std::unique_ptr<LibraryDatabase> seed = openSeed();
    ASSERT_TRUE(seed);
    const LibraryDatabase::Counts expected = countsOfSourceFiles();
    // Going cell by cell names the language and shelf that differ. A cell missing from the seed
    // reads as 0 through value(), so it fails with its name in the trace.
    for (auto language = expected.cbegin(); language != expected.cend(); ++language) {
        for (auto shelf = language->cbegin(); shelf != language->cend(); ++shelf) {
            SCOPED_TRACE(QString(language.key() + u'/' + shelf.key()).toStdString());
            EXPECT_EQ(seed->counts().value(language.key()).value(shelf.key()), shelf.value());
        }
    }
    // The loop walks the expected cells alone; this also catches a language or shelf that only the
    // seed has.
    EXPECT_EQ(seed->counts(), expected);
}

TEST(SeedLibrary, EveryLanguageHasAtLeastTwoRecordsOnEveryShelf)
{
    const std::unique_ptr<LibraryDatabase> seed = openSeed();
    ASSERT_TRUE(seed);
    for (Language language : allLanguages) {
        for (Shelf shelf : recordShelves()) {
            SCOPED_TRACE(QString(raw(language) + u'/' + raw(shelf)).toStdString());
            // A missing language or shelf reads as 0 and fails here as well.
            EXPECT_GE(seed->counts().value(raw(language)).value(raw(shelf)), 2);
        }
    }
}

TEST(SeedLibrary, BodiesReferOnlyToStoredAssetsAndEveryAssetIsUsed)
{
    const SeedRows seed;
    QSet<QString> stored;
    for (const QStringList &asset : seed.query(u"SELECT id, mime FROM assets"_s)) {
        EXPECT_TRUE(Sha256::isDigestHex(asset[0])) << asset[0].toStdString();
        stored.insert(asset[0]);
    }
    // Captures up to the next quote of either kind, whatever the characters are, so a malformed id
    // is still captured and then fails the lookup in stored.
    const QRegularExpression reference(u"nvl://asset/([^\"']*)"_s);
    QSet<QString> used;
    for (const QStringList &entry : seed.query(u"SELECT locale, id, body FROM entries"_s)) {
        SCOPED_TRACE(QString(entry[0] + u':' + entry[1]).toStdString());
        // Finds source references that were not rewritten. A rewritten one has a slash after
        // "asset", not a colon, and does not trip this.
        EXPECT_FALSE(entry[2].contains(u"asset:"_s));
        QRegularExpressionMatchIterator matches = reference.globalMatch(entry[2]);
        while (matches.hasNext()) {
            const QString id = matches.next().captured(1);
            EXPECT_TRUE(stored.contains(id)) << "no asset " << id.toStdString();
            used.insert(id);
        }
    }
    // References without a row were already reported above; the equality adds the other direction,
    // stored assets that no body uses.
    EXPECT_EQ(used, stored);
    // Two empty sets are equal too, so the lower bound keeps a seed without images from passing.
    EXPECT_GE(stored.size(), 3);
}

TEST(SeedLibrary, AssetsAreTheSourceImagesByDigest)
{
    const SeedRows seed;
    const struct
    {
        const char16_t *file;
        const char16_t *mime;
    } images[] = {
        {u"thinking-map.svg", u"image/svg+xml"}, {u"notebook.png", u"image/png"}, {u"kyoto-street.jpg", u"image/jpeg"}};
    for (const auto &image : images) {
        const QString name = QString::fromUtf16(image.file);
        SCOPED_TRACE(name.toStdString());
        QFile file(seedSourceDir() + u"/assets/"_s + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The digest of the source file is the lookup key, so finding its row already ties the id
        // to the file's bytes. Type and byte length are then checked on that row.
        const QList<QStringList> rows
            = seed.query(u"SELECT mime, length(body) FROM assets WHERE id=?"_s, {Sha256::hex(bytes)});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0], QString::fromUtf16(image.mime));
        EXPECT_EQ(rows[0][1].toLongLong(), bytes.size());
    }
}

TEST(SeedLibrary, HeadingsAreValidArraysOfTheBodysIdentifiedHeadings)
{
    const SeedRows seed;
    for (const QStringList &entry : seed.query(u"SELECT locale, id, body, headings FROM entries"_s)) {
        SCOPED_TRACE(QString(entry[0] + u':' + entry[1]).toStdString());
        QList<Heading> headings;
        ASSERT_NO_THROW(headings = Heading::listFromJson(json::parse(entry[3].toUtf8())));
        for (const Heading &heading : headings) {
            // Looks for the double-quoted form of the attribute; a single-quoted id in a stored
            // body would fail here.
            EXPECT_TRUE(entry[2].contains(u"id=\""_s + heading.id + u'"')) << heading.id.toStdString();
            EXPECT_GE(heading.level, 2);
            EXPECT_LE(heading.level, 4);
            EXPECT_FALSE(heading.title.isEmpty());
        }
    }
}

TEST(SeedLibrary, ArticlesOfJournalPapersAndBlogCarryTheirReadingDetails)
{
    const SeedRows seed;
    // The LEFT JOIN keeps an article that has no details row. Its data column is then NULL, reads
    // as empty and is caught by the assertion in the loop; an inner join would drop the article
    // unnoticed.
    const QList<QStringList> articles
        = seed.query(u"SELECT e.locale, e.id, e.section, e.url, e.body, d.data FROM entries e "
                     "LEFT JOIN reading_details d ON d.locale = e.locale AND d.id = e.id "
                     "WHERE e.section IN ('journal', 'papers', 'blog')"_s);
    // Seven languages with three shelves of at least two records each: 7 * 3 * 2 = 42.
    EXPECT_GE(articles.size(), 7 * 6);
    for (const QStringList &article : articles) {
        SCOPED_TRACE(QString(article[0] + u':' + article[1]).toStdString());
        ASSERT_FALSE(article[5].isEmpty());
        const json::Object details(json::parse(article[5].toUtf8()));
        // The path starts with a slash, so field 0 is empty, field 1 the shelf and field 2 the
        // slug: /journal/first-steps/ gives first-steps.
        const QString slug = article[1].section(u'/', 2, 2);
        EXPECT_EQ(details.string(u"readingLocale"_s), article[0]);
        EXPECT_EQ(details.string(u"originalURL"_s), article[3]);
        EXPECT_EQ(details.string(u"contentID"_s), article[2] + u':' + slug);
        // The hash covers the body as stored, with image digests already in it, so replacing an
        // image also changes the revision of the articles that show it.
        EXPECT_EQ(details.string(u"revision"_s), Sha256::hex(article[4].toUtf8()));
        EXPECT_FALSE(details.string(u"version"_s).isEmpty());
    }
    // The opposite direction: books and reflections must have no details row.
    EXPECT_TRUE(seed.query(u"SELECT d.id FROM reading_details d JOIN entries e ON d.locale = e.locale "
                           "AND d.id = e.id WHERE e.section NOT IN ('journal', 'papers', 'blog')"_s)
                    .isEmpty());
}

TEST(SeedLibrary, ReflectionsAreKeyedWithTheirFragment)
{
    const SeedRows seed;
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const QList<QStringList> rows = seed.query(
            u"SELECT id, url FROM entries WHERE locale=? AND section='meditation' ORDER BY id"_s, {raw(language)});
        ASSERT_GE(rows.size(), 12);
        const QString prefix = website().text() + u'/' + raw(language);
        for (const QStringList &row : rows) {
            // For the key /meditation/stillness/#beginning, mid() from the "#" gives #beginning,
            // and the url has to end with the same text.
            EXPECT_TRUE(row[1].endsWith(row[0].mid(row[0].indexOf(u'#')))) << "the url carries the key's fragment";
            EXPECT_TRUE(row[1].startsWith(prefix)) << row[1].toStdString();
        }
        const QStringList kept {u"/meditation/return-to-work/#morning"_s, u"/meditation/stillness/#beginning"_s};
        for (const QString &path : kept)
            EXPECT_TRUE(std::any_of(rows.cbegin(), rows.cend(), [&path](const QStringList &row) {
                return row[0] == path;
            })) << path.toStdString();
        // Ties a whole url to its key for one known record: site and language followed by the key.
        // The checks on start and end above would let a wrong path in between pass.
        EXPECT_TRUE(std::any_of(rows.cbegin(), rows.cend(), [&prefix](const QStringList &row) {
            return row[0] == u"/meditation/stillness/#beginning"_s
                && row[1] == prefix + u"/meditation/stillness/#beginning"_s;
        }));
    }
}

// The reflections page has a featured reflection, themes of the meditation order and
// one beyond it, a sub-themed category and a reflection without summary in every language.
TEST(SeedLibrary, EveryLanguageHasTheReflectionsThePageShows)
{
    const SeedRows seed;
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const QList<QStringList> rows
            = seed.query(u"SELECT id, url, category, summary FROM entries WHERE locale=? AND section='meditation'"_s,
                {raw(language)});
        EXPECT_GE(rows.size(), 12);
        int featured = 0;
        int subThemed = 0;
        int withoutSummary = 0;
        int hexKeys = 0;
        QSet<QString> themes;
        for (const QStringList &row : rows) {
            // A bool adds 0 or 1, so these sums count the matching rows.
            featured += row[0] == u"/meditation/#072062ac"_s && row[1].endsWith(u"/meditation/#072062ac"_s);
            subThemed += row[2].contains(u" · "_s);
            withoutSummary += row[3].isEmpty();
            // Cuts off the first 13 characters whether or not they match, so the startsWith check
            // on the next line is what rules out keys with a page of their own, such as
            // /meditation/stillness/#beginning. The featured key leaves 072062ac and is counted.
            const QString key = row[0].mid(QStringLiteral("/meditation/#").size());
            hexKeys += row[0].startsWith(u"/meditation/#"_s) && key.size() == 8 && patterns::isLowerHex(key, 8);
            // The theme is the part before the separator: "Life · Kyoto" and "Life" are one theme.
            // A category without separator is taken whole.
            themes.insert(row[2].section(u" · "_s, 0, 0));
        }
        EXPECT_EQ(featured, 1);
        EXPECT_EQ(subThemed, 1);
        EXPECT_EQ(withoutSummary, 1);
        EXPECT_GE(hexKeys, 10);
        const QStringList ordered = categoryOrder(Shelf::meditation, language);
        // The set holds each theme once. With four or five of them in the category order and
        // exactly one outside it, a language has five or six themes in total.
        const qsizetype inOrder = std::count_if(
            themes.cbegin(), themes.cend(), [&ordered](const QString &theme) { return ordered.contains(theme); });
        EXPECT_GE(inOrder, 4);
        EXPECT_LE(inOrder, 5);
        EXPECT_EQ(themes.size() - inOrder, 1) << "one theme beyond the category order";
    }
}

TEST(SeedLibrary, TheSlowCraftHasItsThreeChaptersOnlyInChinese)
{
    const SeedRows seed;
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const QList<QStringList> chapters
            = seed.query(u"SELECT rank FROM entries WHERE locale=? AND parent='/books/the-slow-craft/' ORDER BY rank"_s,
                {raw(language)});
        // Ranks come back as text, hence the strings. Comparing the whole list fixes the number of
        // chapters and rules out gaps and repeated ranks.
        if (language == Language::zh)
            EXPECT_EQ(chapters, (QList<QStringList> {{u"1"_s}, {u"2"_s}, {u"3"_s}}));
        else
            EXPECT_TRUE(chapters.isEmpty());
    }
}

TEST(SeedLibrary, NotesOnMethodOpensAChapterWithItsOwnTitle)
{
    const SeedRows seed;
    for (Language language : {Language::zh, Language::en}) {
        SCOPED_TRACE(raw(language).toStdString());
        const QList<QStringList> chapters = seed.query(u"SELECT title, body, headings FROM entries WHERE locale=? "
                                                       "AND parent='/books/notes-on-method/' ORDER BY rank"_s,
            {raw(language)});
        EXPECT_GE(chapters.size(), 2);
        int opensWithTitle = 0;
        for (const QStringList &chapter : chapters) {
            // The stored heading list gives the first heading's id, title and level; the body is
            // then checked to really begin with that heading.
            const QList<Heading> headings = Heading::listFromJson(json::parse(chapter[2].toUtf8()));
            if (headings.isEmpty() || headings.first().title != chapter[0])
                continue;
            // The title is inserted as plain text and the tag has the id as its only attribute. A
            // chapter whose heading is written with entities, inner tags or further attributes is
            // therefore not counted, even if its title matches.
            const QString tag = u"<h2 id=\""_s + headings.first().id + u"\">"_s;
            if (headings.first().level == 2 && chapter[1].trimmed().startsWith(tag + chapter[0] + u"</h2>"_s))
                ++opensWithTitle;
        }
        EXPECT_GE(opensWithTitle, 1);
    }
}

} // namespace
} // namespace nvl
