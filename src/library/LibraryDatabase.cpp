#include "library/LibraryDatabase.h"

#include "library/Language.h"
#include "library/LibraryError.h"
#include "library/ReaderMatches.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "platform/Patterns.h"

#include <QFile>
#include <QtNumeric>
#include <cerrno>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace nvl {

using namespace Qt::StringLiterals;

namespace {

struct ConnectionCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
// Holds the connection while the package is checked, so that every failure closes it.
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

[[noreturn]] void fail(LibraryError::Kind kind)
{
    throw LibraryError(kind);
}

// The size as the file system reports it, or nothing for something that is not a
// regular file (a folder has a size on disk but is no package). A file that cannot
// be examined is the file system's error.
std::optional<qint64> fileSize(const QUrl &url)
{
    if (!url.isLocalFile())
        throw FileError(url.toString(), QStringLiteral("not a file address"));
    const QString path = url.toLocalFile();
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw FileError(path, qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

// Runs before SQLite sees the file, so an oversized or truncated download is refused
// without being read.
void checkSize(const QUrl &url)
{
    const std::optional<qint64> size = fileSize(url);
    if (!size || *size < LibraryDatabase::minimumSize || *size > LibraryDatabase::sizeLimit)
        fail(LibraryError::Kind::format);
}

Connection openReadOnly(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int result = sqlite3_open_v2(
        QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    Connection db(raw);
    if (result != SQLITE_OK || !db)
        fail(LibraryError::Kind::open);
    // Bounds every text and blob a query can produce; the result is not needed.
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, LibraryDatabase::lengthLimit);
    return db;
}

QString metaQuery(QLatin1StringView key)
{
    return QStringLiteral("SELECT value FROM meta WHERE key='") + key + u'\'';
}

} // namespace

LibraryDatabase::LibraryDatabase(const QUrl &url, bool validate)
{
    checkSize(url);
    Connection connection = openReadOnly(url.toLocalFile());
    m_db = connection.get();
    checkPackage(validate);
    connection.release();
}

LibraryDatabase::~LibraryDatabase()
{
    sqlite3_close_v2(m_db);
}

void LibraryDatabase::checkPackage(bool validate)
{
    configureConnection(m_db);
    checkHeader(m_db);
    const bool hasReadingDetails = checkSchema(m_db);
    QString rowAddress = LibraryDatabase::rowAddress(m_db);
    const LibraryRevision revision = readRevision(m_db);
    const Counts counts = readCounts(m_db);
    checkRequiredCounts(counts);
    if (validate) {
        checkIntegrity(m_db);
        checkEntryTotal(m_db, counts);
    }
    const bool hasReaderV1 = value(m_db, metaQuery("readerV1"_L1)) == u"1"_s;

    m_revision = revision;
    m_counts = counts;
    m_hasReadingDetails = hasReadingDetails;
    m_hasReaderV1 = hasReaderV1;
    m_rowAddress = std::move(rowAddress);
}

void LibraryDatabase::configureConnection(sqlite3 *db)
{
    if (!registerSearch(db))
        fail(LibraryError::Kind::format);
    // The package is never written, and its schema is not trusted to call functions
    // with side effects from views or triggers.
    if (sqlite3_exec(db, "PRAGMA query_only=ON; PRAGMA trusted_schema=OFF;", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(LibraryError::Kind::format);
    // A search reads every row of a language, through each body to the search text
    // stored after it: mapping the file saves a copy and a system call per page, and
    // the listing's sort stays in memory. Packages are replaced by rename, never
    // rewritten in place, so the mapped file cannot shrink under a reader. Tuning only:
    // a connection that refuses it still answers every query.
    sqlite3_exec(db, "PRAGMA mmap_size=241172480; PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
}

void LibraryDatabase::checkHeader(sqlite3 *db)
{
    if (value(db, u"PRAGMA application_id"_s) != QString::number(applicationID))
        fail(LibraryError::Kind::format);
    if (value(db, u"PRAGMA user_version"_s) != u"1"_s)
        fail(LibraryError::Kind::format);
}

bool LibraryDatabase::checkSchema(sqlite3 *db)
{
    const std::optional<QString> signature = value(db,
        u"SELECT group_concat(type || ':' || name, ',') FROM (\n"
        "    SELECT type, name FROM sqlite_schema\n"
        "    WHERE name NOT LIKE 'sqlite_%' AND type <> 'index' ORDER BY name)"_s);
    bool hasReadingDetails = false;
    if (signature == u"table:assets,table:entries,table:meta,table:reading_details"_s)
        hasReadingDetails = true;
    else if (signature != u"table:assets,table:entries,table:meta"_s)
        fail(LibraryError::Kind::format);

    if (hasReadingDetails) {
        const std::optional<QString> columns = value(db,
            u"SELECT group_concat(name || ':' || type, ',') FROM (\n"
            "    SELECT name,type FROM pragma_table_info('reading_details') ORDER BY cid)"_s);
        if (columns != u"locale:TEXT,id:TEXT,data:TEXT"_s)
            fail(LibraryError::Kind::format);
    }
    return hasReadingDetails;
}

QString LibraryDatabase::rowAddress(sqlite3 *db)
{
    // A package may declare entries WITHOUT ROWID, or name a column after one of the
    // rowid's names, which then means that column.
    if (value(db, u"SELECT wr FROM pragma_table_list WHERE schema='main' AND name='entries'"_s) != u"0"_s)
        return QString();
    for (const QString &name : {u"rowid"_s, u"_rowid_"_s, u"oid"_s}) {
        if (!value(db, u"SELECT 1 FROM pragma_table_info('entries') WHERE name='"_s + name + u"' COLLATE NOCASE"_s))
            return name;
    }
    return QString();
}

LibraryRevision LibraryDatabase::readRevision(sqlite3 *db)
{
    if (value(db, metaQuery("source"_L1)) != website().text())
        fail(LibraryError::Kind::format);

    // The whole text must be a release id: a pattern anchored with "$" would also let
    // a trailing line feed through.
    const std::optional<QString> releaseID = value(db, metaQuery("releaseId"_L1));
    if (!releaseID || !validReleaseID(*releaseID))
        fail(LibraryError::Kind::format);

    const std::optional<QString> builtAtText = value(db, metaQuery("builtAt"_L1));
    const std::optional<QDateTime> builtAt = builtAtText ? siteDate(*builtAtText) : std::nullopt;
    if (!builtAt)
        fail(LibraryError::Kind::format);

    const std::optional<QString> commit = value(db, metaQuery("commit"_L1));
    if (!commit || !patterns::isLowerHex(*commit, 40))
        fail(LibraryError::Kind::format);

    return LibraryRevision {*releaseID, *builtAt, *commit};
}

LibraryDatabase::Counts LibraryDatabase::readCounts(sqlite3 *db)
{
    const std::optional<QString> text = value(db, metaQuery("counts"_L1));
    if (!text)
        fail(LibraryError::Kind::format);

    // A decoding failure is the JSON reader's own error and leaves here unchanged.
    const json::Object languages(json::parse(text->toUtf8()), u"counts"_s);
    Counts counts;
    for (const QString &language : languages.keys()) {
        const json::Object shelves = languages.object(language);
        QMap<QString, qint64> &shelfCounts = counts[language];
        for (const QString &shelf : shelves.keys())
            shelfCounts.insert(shelf, shelves.integer(shelf));
    }
    return counts;
}

void LibraryDatabase::checkRequiredCounts(const Counts &counts)
{
    for (const Language language : allLanguages) {
        const auto shelves = counts.constFind(raw(language));
        for (const Shelf shelf : collections()) {
            if (shelf == Shelf::all)
                continue;
            if (shelves == counts.cend() || shelves->value(raw(shelf), 0) < 1)
                fail(LibraryError::Kind::format);
        }
    }
}

void LibraryDatabase::checkIntegrity(sqlite3 *db)
{
    if (value(db, u"PRAGMA quick_check(1)"_s) != u"ok"_s)
        fail(LibraryError::Kind::corrupt);
}

void LibraryDatabase::checkEntryTotal(sqlite3 *db, const Counts &counts)
{
    qint64 expected = 0;
    for (const QMap<QString, qint64> &shelves : counts) {
        for (const qint64 count : shelves) {
            if (qAddOverflow(expected, count, &expected))
                fail(LibraryError::Kind::corrupt);
        }
    }

    const std::optional<QString> total = value(db, u"SELECT COUNT(*) FROM entries WHERE title <> '' AND body <> ''"_s);
    bool readable = false;
    const qint64 actual = total ? total->toLongLong(&readable) : 0;
    if (!readable || actual != expected)
        fail(LibraryError::Kind::corrupt);
}

SqliteStatement LibraryDatabase::statement(sqlite3 *db, const QString &sql, const QStringList &args)
{
    sqlite3_stmt *raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
    SqliteStatement owner(raw);
    if (prepared != SQLITE_OK || !owner)
        fail(LibraryError::Kind::format);

    for (qsizetype index = 0; index < args.size(); ++index) {
        const QByteArray utf8 = args.at(index).toUtf8();
        // SQLITE_TRANSIENT: SQLite copies the text, which dies with this loop turn.
        if (sqlite3_bind_text(raw, int(index + 1), utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail(LibraryError::Kind::format);
    }
    return owner;
}

std::optional<QString> LibraryDatabase::value(sqlite3 *db, const QString &sql)
{
    SqliteStatement query = statement(db, sql);
    switch (query.step()) {
    case SQLITE_ROW:
        return query.text(0);
    case SQLITE_DONE:
        return std::nullopt;
    default:
        fail(LibraryError::Kind::corrupt);
    }
}

bool LibraryDatabase::registerSearch(sqlite3 *db)
{
    return detail::registerReaderMatches(db);
}

} // namespace nvl
