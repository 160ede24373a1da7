#include "library/SqliteStatement.h"

#include <cstdint>
#include <cstring>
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

namespace {

// Qt's decoding, with the byte-order marks that start the text kept one by one: the
// rest starts with none, so fromUtf8 keeps all of it.
QString decodedByQt(std::string_view utf8)
{
    static constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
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

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

QString SqliteStatement::decoded(std::string_view utf8)
{
    // Bodies are decoded for every search hit, mostly text of two- and three-byte
    // characters, which Qt's decoder takes one at a time at about half this speed.
    // Well-formed UTF-8 is decoded here; at the first malformed sequence the whole
    // text goes to Qt, whose replacement characters are the rule.
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const std::size_t size = utf8.size();
    QString text(qsizetype(size), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    std::size_t index = 0;
    while (index < size) {
        if (index + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, in + index, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int offset = 0; offset < 8; ++offset)
                    *out++ = in[index + std::size_t(offset)];
                index += 8;
                continue;
            }
        }
        const unsigned char lead = in[index];
        if (lead < 0x80) {
            *out++ = lead;
            index += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF && index + 1 < size && isContinuation(in[index + 1])) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[index + 1] & 0x3F));
            index += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && index + 2 < size && isContinuation(in[index + 1])
            && isContinuation(in[index + 2]) && (lead != 0xE0 || in[index + 1] >= 0xA0)
            && (lead != 0xED || in[index + 1] <= 0x9F)) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((in[index + 1] & 0x3F) << 6) | (in[index + 2] & 0x3F));
            index += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && index + 3 < size && isContinuation(in[index + 1])
            && isContinuation(in[index + 2]) && isContinuation(in[index + 3]) && (lead != 0xF0 || in[index + 1] >= 0x90)
            && (lead != 0xF4 || in[index + 1] <= 0x8F)) {
            const char32_t character = ((lead & 0x07) << 18) | ((in[index + 1] & 0x3F) << 12)
                | ((in[index + 2] & 0x3F) << 6) | (in[index + 3] & 0x3F);
            *out++ = QChar::highSurrogate(character);
            *out++ = QChar::lowSurrogate(character);
            index += 4;
        } else {
            return decodedByQt(utf8);
        }
    }
    text.truncate(out - begin);
    return text;
}

void SqliteStatement::finalize() noexcept
{
    sqlite3_finalize(std::exchange(m_statement, nullptr));
}

} // namespace nvl
