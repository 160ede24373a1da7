#include "library/SqliteStatement.h"

#include <optional>
#include <sqlite3.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nvl {

namespace {

// Well-formed UTF-8 as UTF-16, or nothing at the first malformed sequence (left to Qt,
// whose replacement characters follow rules of their own). Bodies are decoded here for
// every search result: ASCII sixteen bytes at a time, and the two- and three-byte
// characters of Latin with diacritics, Thai, CJK and Hangul in place, where Qt's decoder
// starts its ASCII path anew after each of them.
std::optional<QString> decodedIfWellFormed(std::string_view utf8)
{
    // No more UTF-16 units than bytes.
    QString result(qsizetype(utf8.size()), Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(result.data());
    char16_t *out = start;
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = in + utf8.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (in < end) {
        if (*in < 0x80) {
#if defined(__SSE2__)
            // Sixteen units are written for sixteen bytes read: `out` stays at or before
            // the place of `in`, so they fit even where fewer of them are kept.
            const __m128i zero = _mm_setzero_si128();
            while (end - in >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
                const unsigned pastAscii = unsigned(_mm_movemask_epi8(chunk));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(chunk, zero));
                const int ascii = pastAscii == 0 ? 16 : __builtin_ctz(pastAscii);
                in += ascii;
                out += ascii;
                if (ascii < 16)
                    break;
            }
#endif
            while (in < end && *in < 0x80)
                *out++ = *in++;
            continue;
        }
        const unsigned char lead = *in;
        const std::ptrdiff_t left = end - in;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (left < 2 || !continuation(in[1]))
                return std::nullopt;
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if ((lead & 0xF0) == 0xE0) {
            if (left < 3 || !continuation(in[1]) || !continuation(in[2]))
                return std::nullopt;
            const char16_t character = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            // Overlong forms and encoded surrogates are malformed.
            if (character < 0x800 || (character >= 0xD800 && character <= 0xDFFF))
                return std::nullopt;
            *out++ = character;
            in += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (left < 4 || !continuation(in[1]) || !continuation(in[2]) || !continuation(in[3]))
                return std::nullopt;
            const char32_t character = (char32_t(lead & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12)
                | (char32_t(in[2] & 0x3F) << 6) | char32_t(in[3] & 0x3F);
            if (character < 0x10000 || character > 0x10FFFF)
                return std::nullopt;
            *out++ = QChar::highSurrogate(character);
            *out++ = QChar::lowSurrogate(character);
            in += 4;
        } else {
            return std::nullopt;
        }
    }
    result.truncate(out - start);
    return result;
}

} // namespace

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
    std::optional<QString> wellFormed = utf8.empty() ? std::nullopt : decodedIfWellFormed(utf8);
    const QString rest = wellFormed ? std::move(*wellFormed) : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (marks == 0)
        return rest;
    return QString(marks, QChar(0xFEFF)) + rest;
}

void SqliteStatement::finalize() noexcept
{
    sqlite3_finalize(std::exchange(m_statement, nullptr));
}

} // namespace nvl
