#pragma once

#include "library/LibraryRevision.h"
#include "library/SqliteStatement.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace nvl {

// An open, checked library package: one read-only SQLite connection in serialised
// mode, shared as std::shared_ptr<const LibraryDatabase> by every reader.
//
// The constructor proves that the file is a package of this program (size, header
// fields, schema, meta values, counts) and throws LibraryError at the first
// failure; with `validate` it also runs SQLite's quick check and compares the
// entries with the announced counts. Start-up opens without `validate`;
// installation of a downloaded package validates.
class LibraryDatabase
{
public:
    // language code -> shelf raw value -> number of records, as announced by meta `counts`.
    using Counts = QMap<QString, QMap<QString, qint64>>;

    static constexpr qint64 minimumSize = 4096;
    static constexpr qint64 sizeLimit = 241172480; // 230 MiB
    static constexpr int lengthLimit = 8 * 1024 * 1024;
    static constexpr int applicationID = 1314278476; // "NVLL" read as a big-endian integer

    LibraryDatabase(const QUrl &url, bool validate);
    ~LibraryDatabase();
    LibraryDatabase(const LibraryDatabase &) = delete;
    LibraryDatabase &operator=(const LibraryDatabase &) = delete;

    const LibraryRevision &revision() const { return m_revision; }
    const Counts &counts() const { return m_counts; }
    bool hasReaderV1() const { return m_hasReaderV1; }

private:
    // Prepares `sql` and binds `args` as text to parameters 1, 2, … (SQLite copies them).
    // Throws LibraryError::format when preparing or binding fails. The statement is
    // finalised when the returned owner goes out of scope.
    static SqliteStatement statement(sqlite3 *db, const QString &sql, const QStringList &args = {});
    // Steps once: no row gives nothing, a row gives column 0 as text (NULL as empty text);
    // a failing step throws LibraryError::corrupt.
    static std::optional<QString> value(sqlite3 *db, const QString &sql);
    // Registers the "reader_matches" SQL function on the connection.
    static bool registerSearch(sqlite3 *db);

    // The checks after the file is open, in the order they run.
    void checkPackage(bool validate);
    static void configureConnection(sqlite3 *db);
    static void checkHeader(sqlite3 *db);
    static bool checkSchema(sqlite3 *db); // true when the package has reading details
    static LibraryRevision readRevision(sqlite3 *db);
    static Counts readCounts(sqlite3 *db);
    static void checkRequiredCounts(const Counts &counts);
    static void checkIntegrity(sqlite3 *db);
    static void checkEntryTotal(sqlite3 *db, const Counts &counts);

    sqlite3 *m_db = nullptr;
    LibraryRevision m_revision;
    Counts m_counts;
    bool m_hasReadingDetails = false;
    bool m_hasReaderV1 = false;
};

} // namespace nvl
