#include "library/SqliteStatement.h"

#include <sqlite3.h>
#include <utility>

namespace nvl {

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        finalize();
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

int SqliteStatement::step()
{
    return sqlite3_step(m_statement);
}

QString SqliteStatement::text(int column) const
{
    return decoded(utf8(column));
}

std::string_view SqliteStatement::utf8(int column) const
{
    // The text pointer must be fetched before the byte count: asking for the text may
    // convert the value and change its length.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return text ? std::string_view(text, std::size_t(bytes)) : std::string_view();
}

int SqliteStatement::int32(int column) const
{
    return sqlite3_column_int(m_statement, column);
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray SqliteStatement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(data, bytes) : QByteArray();
}

QString SqliteStatement::decoded(std::string_view utf8)
{
    static constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
    // Marks that start the text are kept one by one; the rest starts with none, so
    // fromUtf8 keeps all of it.
    qsizetype marks = 0;
    while (utf8.starts_with(byteOrderMark)) {
        utf8.remove_prefix(byteOrderMark.size());
        ++marks;
    }
    const QString rest = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (marks == 0)
        return rest;
    return QString(marks, QChar(0xFEFF)) + rest;
}

void SqliteStatement::finalize() noexcept
{
    sqlite3_finalize(std::exchange(m_statement, nullptr));
}

} // namespace nvl
