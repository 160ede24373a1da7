/*
 * Runs two queries in turn on one short-lived connection and compares their first values as text,
 * so a failed open, a failed statement and a wrong answer all end in the same exception.
 */
#include "PlainPackageCheck.h"

#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace nvl::bench {

namespace {

// What the product's connection asks for (LibraryDatabase::configureConnection).
constexpr char connectionPragmas[] = "PRAGMA mmap_size=241172480; PRAGMA temp_store=MEMORY;";

// The first column of the first row as text; nothing when the statement fails.
std::optional<QByteArray> firstValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    std::optional<QByteArray> value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // SQLite frees the column text here, so the value above is already a copy.
    sqlite3_finalize(statement);
    return value;
}

} // namespace

void checkPackagePlainly(const QByteArray &path, qint64 expectedEntries)
{
    sqlite3 *db = nullptr;
    const bool opened
        = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK
        && sqlite3_exec(db, connectionPragmas, nullptr, nullptr, nullptr) == SQLITE_OK;
    // An empty optional equals neither text, so a failed statement does not pass; a count of 35000
    // must read "35000".
    const bool passed = opened && firstValue(db, "PRAGMA quick_check(1)") == "ok"
        && firstValue(db, "SELECT COUNT(*) FROM entries WHERE title <> '' AND body <> ''")
            == QByteArray::number(expectedEntries);
    // Closed before the throw, and also after a failed open, which usually still leaves a handle
    // to release.
    sqlite3_close(db);
    if (!passed)
        throw std::runtime_error("the plain check did not pass or counted other entries");
}

} // namespace nvl::bench
