#include "package/LibraryPackageWriter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <memory>
#include <sqlite3.h>

namespace nvl::package {

namespace {

// Closes the connection when an exception unwinds writePackage. sqlite3_close_v2 accepts a
// connection that still has open statements and defers the real close, so cleanup can't be
// refused.
struct ConnectionCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Reads the connection's latest error, so call it before another SQLite call on the same
// connection replaces the message. The handle is null only when opening could not allocate one,
// hence the fixed text.
[[noreturn]] void fail(sqlite3 *db, const QString &step)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw PackageWriteError(QString(step + QStringLiteral(": ") + message).toStdString());
}

void execute(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

Statement prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *raw = nullptr;
    // SQL that is empty or only a comment compiles with SQLITE_OK but yields no statement, so the
    // null check is needed as well.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        fail(db, sql);
    }
    return Statement(raw);
}

// Binds through a copy: QByteArray::constData() of an empty array is "", never null,
// so an empty text is stored as '' and not as NULL.
void bindText(sqlite3 *db, sqlite3_stmt *statement, int index, const QString &text)
{
    // The UTF-8 copy dies when this function returns, before the statement is stepped.
    // SQLITE_TRANSIENT makes SQLite take its own copy during the bind.
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db, QStringLiteral("bind"));
}

void bindBlob(sqlite3 *db, sqlite3_stmt *statement, int index, const QByteArray &bytes)
{
    // A null pointer would bind NULL; an empty asset stays an empty blob.
    static const char empty = 0;
    const void *data = bytes.isEmpty() ? static_cast<const void *>(&empty) : bytes.constData();
    if (sqlite3_bind_blob(statement, index, data, int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db, QStringLiteral("bind"));
}

void bindInt(sqlite3 *db, sqlite3_stmt *statement, int index, int value)
{
    if (sqlite3_bind_int(statement, index, value) != SQLITE_OK)
        fail(db, QStringLiteral("bind"));
}

void stepAndReset(sqlite3 *db, sqlite3_stmt *statement)
{
    // A plain INSERT returns no rows, so success is SQLITE_DONE; a duplicate primary key, for
    // example, ends here as an error.
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(db, QStringLiteral("insert"));
    sqlite3_reset(statement);
    // Resetting keeps the old bindings. Clearing them makes a parameter that the next row forgets
    // to bind NULL instead of the previous row's value.
    sqlite3_clear_bindings(statement);
}

void createTables(sqlite3 *db, const PackageContent &content)
{
    // The same id may occur once per locale; a second entry with an equal locale and id fails the
    // insert and with it the whole package.
    execute(db,
        QStringLiteral("CREATE TABLE entries(locale TEXT, id TEXT, section TEXT, title TEXT, summary TEXT, "
                       "category TEXT, date TEXT, url TEXT, parent TEXT, rank INTEGER, body TEXT, search TEXT, "
                       "headings TEXT, PRIMARY KEY(locale, id))"));
    execute(db, QStringLiteral("CREATE TABLE assets(id TEXT PRIMARY KEY, mime TEXT, body BLOB)"));
    execute(db, QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)"));
    if (content.hasReadingDetailsTable) {
        // The reader insists on exactly these three upper-case TEXT columns, so the
        // key's uniqueness lives in a separate index.
        execute(db, QStringLiteral("CREATE TABLE reading_details(locale TEXT, id TEXT, data TEXT)"));
        execute(db, QStringLiteral("CREATE UNIQUE INDEX reading_details_key ON reading_details(locale, id)"));
    }
}

void insertMeta(sqlite3 *db, const PackageContent &content)
{
    const Statement insert = prepare(db, QStringLiteral("INSERT INTO meta(key, value) VALUES (?, ?)"));
    for (const auto &[key, value] : content.meta) {
        bindText(db, insert.get(), 1, key);
        bindText(db, insert.get(), 2, value);
        stepAndReset(db, insert.get());
    }
}

void insertEntries(sqlite3 *db, const PackageContent &content)
{
    const Statement insert = prepare(db,
        QStringLiteral("INSERT INTO entries(locale, id, section, title, summary, "
                       "category, date, url, parent, rank, body, search, headings) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Parameter numbers start at 1 and follow the column list in the INSERT above, so a new column
    // must be added to both in the same position. Only rank, number 10, is bound as an integer.
    for (const PackageEntry &entry : content.entries) {
        sqlite3_stmt *statement = insert.get();
        bindText(db, statement, 1, entry.locale);
        bindText(db, statement, 2, entry.id);
        bindText(db, statement, 3, entry.section);
        bindText(db, statement, 4, entry.title);
        bindText(db, statement, 5, entry.summary);
        bindText(db, statement, 6, entry.category);
        bindText(db, statement, 7, entry.date);
        bindText(db, statement, 8, entry.url);
        bindText(db, statement, 9, entry.parent);
        bindInt(db, statement, 10, entry.rank);
        bindText(db, statement, 11, entry.body);
        bindText(db, statement, 12, entry.search);
        bindText(db, statement, 13, entry.headings);
        stepAndReset(db, statement);
    }
}

void insertAssets(sqlite3 *db, const PackageContent &content)
{
    const Statement insert = prepare(db, QStringLiteral("INSERT INTO assets(id, mime, body) VALUES (?, ?, ?)"));
    for (const PackageAsset &asset : content.assets) {
        bindText(db, insert.get(), 1, asset.id);
        bindText(db, insert.get(), 2, asset.mime);
        bindBlob(db, insert.get(), 3, asset.body);
        stepAndReset(db, insert.get());
    }
}

void insertReadingDetails(sqlite3 *db, const PackageContent &content)
{
    // Without the flag createTables made no such table, so any details in the content are skipped.
    // With the flag and no details, the table exists but stays empty.
    if (!content.hasReadingDetailsTable)
        return;
    const Statement insert
        = prepare(db, QStringLiteral("INSERT INTO reading_details(locale, id, data) VALUES (?, ?, ?)"));
    for (const PackageReadingDetails &details : content.readingDetails) {
        bindText(db, insert.get(), 1, details.locale);
        bindText(db, insert.get(), 2, details.id);
        bindText(db, insert.get(), 3, details.data);
        stepAndReset(db, insert.get());
    }
}

// A missing file is fine, but one that can't be deleted stops the write before the database is
// opened. The tables are created without IF NOT EXISTS, so an old package left in place would make
// that step fail.
void removeExisting(const QString &path)
{
    // A leftover rollback journal next to a fresh file would be replayed into it.
    for (const QString &file : QStringList {path, path + QStringLiteral("-journal")}) {
        QFile existing(file);
        if (existing.exists() && !existing.remove())
            throw PackageWriteError(QString(file + QStringLiteral(": ") + existing.errorString()).toStdString());
    }
}

void write(sqlite3 *db, const PackageContent &content)
{
    // The journal mode can't change inside a transaction, so this precedes BEGIN. DELETE mode also
    // means the only side file is the "-journal" one that writePackage cleans up.
    execute(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    execute(db, QStringLiteral("PRAGMA application_id=%1").arg(content.applicationID));
    execute(db, QStringLiteral("PRAGMA user_version=%1").arg(content.userVersion));

    execute(db, QStringLiteral("BEGIN"));
    createTables(db, content);
    insertMeta(db, content);
    insertEntries(db, content);
    insertAssets(db, content);
    insertReadingDetails(db, content);
    execute(db, QStringLiteral("COMMIT"));

    // These run after COMMIT, so they see the finished tables and may include statements such as
    // VACUUM that SQLite refuses inside a transaction. A failure here still discards the package.
    for (const QString &sql : content.extraStatements)
        execute(db, sql);
}

} // namespace

// Keeps keys unique, as the meta table's primary key demands. A known key keeps its place: setting
// a to 3 in [a=1, b=2] gives [a=3, b=2].
void PackageContent::setMeta(const QString &key, const QString &value)
{
    for (auto &pair : meta) {
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    }
    meta.append({key, value});
}

void PackageContent::removeMeta(const QString &key)
{
    meta.removeIf([&key](const auto &pair) { return pair.first == key; });
}

void writePackage(const QString &path, const PackageContent &content)
{
    removeExisting(path);

    sqlite3 *raw = nullptr;
    const int opened
        = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Ownership is taken before the result is checked, because a failed open usually still returns
    // a handle that holds the error message and must be closed.
    Connection db(raw);
    if (opened != SQLITE_OK || !db)
        fail(db.get(), QStringLiteral("open ") + path);

    try {
        write(db.get(), content);
    } catch (const PackageWriteError &) {
        // A half-written package must not be mistaken for a finished one.
        db.reset();
        // The connection is closed first, since Windows won't delete a file that is still open.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }

    // Unlike sqlite3_close_v2, this reports SQLITE_BUSY if a statement is still open. The
    // connection then stays valid and owned by db, so fail can read its message.
    if (sqlite3_close(db.get()) != SQLITE_OK)
        fail(db.get(), QStringLiteral("close"));
    // The handle is already freed, so ownership is dropped to keep the destructor from closing it
    // twice.
    db.release();
}

QString countsJson(const QList<PackageEntry> &entries)
{
    // QMap keeps the keys sorted, so the same entries always give the same text.
    QMap<QString, QMap<QString, qint64>> counts;
    for (const PackageEntry &entry : entries) {
        // Entries lacking a title or body are not counted, and a locale or section with none
        // counted is absent, not zero. Two "en" entries in "news", one with an empty body, give
        // {"en":{"news":1}}; an empty list gives {}.
        if (!entry.title.isEmpty() && !entry.body.isEmpty())
            ++counts[entry.locale][entry.section];
    }

    QJsonObject object;
    for (auto language = counts.cbegin(); language != counts.cend(); ++language) {
        QJsonObject shelves;
        for (auto shelf = language->cbegin(); shelf != language->cend(); ++shelf)
            shelves.insert(shelf.key(), shelf.value());
        object.insert(language.key(), shelves);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace nvl::package
