#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

struct sqlite3_stmt;

namespace nvl {

// Owns one prepared statement and finalises it when it goes out of scope, so that no
// way out of a query (an early return, a thrown error) leaves a statement behind on
// the shared connection.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt *statement) noexcept
        : m_statement(statement)
    {
    }
    ~SqliteStatement() { finalize(); }

    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }
    explicit operator bool() const { return m_statement != nullptr; }

    // sqlite3_step's result code (SQLITE_ROW, SQLITE_DONE or an error).
    int step();

    // Column values of the current row. SQL NULL reads as the empty text, 0 and an empty blob.
    // Text keeps every character it holds (see decoded).
    QString text(int column) const;
    // The column's UTF-8 text as SQLite holds it, valid until the statement steps or is reset.
    std::string_view utf8(int column) const;
    int int32(int column) const;
    qint64 int64(int column) const;
    QByteArray blob(int column) const;

    void finalize() noexcept;

    // SQLite's UTF-8 text as a QString with every character it holds, a byte-order mark
    // at the start included (QString::fromUtf8 drops one there). Malformed sequences
    // become replacement characters, as in QString::fromUtf8.
    static QString decoded(std::string_view utf8);

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace nvl
