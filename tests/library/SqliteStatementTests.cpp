// Decoding of SQLite's UTF-8 text: every character kept, a byte-order mark at the start
// included; malformed input as Qt decodes it.

#include "QtPrinting.h"
#include "library/SqliteStatement.h"

#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Qt's decoding after a first character, where no byte-order mark is dropped.
QString qtDecoded(const std::string &bytes)
{
    return QString::fromUtf8(QByteArray("x") + QByteArray(bytes.data(), qsizetype(bytes.size()))).mid(1);
}

TEST(SqliteStatementDecoded, KeepsEveryCharacter)
{
    const struct
    {
        const char *name;
        std::string utf8;
        QString expected;
    } cases[] = {
        {"empty", "", QString()},
        {"a byte-order mark alone", "\xef\xbb\xbf", u"\uFEFF"_s},
        {"a byte-order mark that starts the text", "\xef\xbb\xbfTitle", u"\uFEFFTitle"_s},
        {"two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbfT", u"\uFEFF\uFEFFT"_s},
        {"a byte-order mark inside the text", "T\xef\xbb\xbf", u"T\uFEFF"_s},
        {"a byte-order mark before a malformed byte", "\xef\xbb\xbf\xff", u"\uFEFF\uFFFD"_s},
        {"Thai, CJK and a character outside the BMP", "\xe0\xb8\x81\xe4\xb8\xad\xf0\x9f\x91\x8d",
            u"\u0E01\u4E2D\U0001F44D"_s},
        {"a cut sequence at the end, as Qt decodes it", "ab\xe4\xb8", u"ab\uFFFD\uFFFD"_s},
        {"Vietnamese, ASCII and letters of two and three bytes one after the other",
            "Ng\xc6\xb0\xe1\xbb\x9di Vi\xe1\xbb\x87t \xc4\x91\xc3\xa3 \xc4\x91\xe1\xba\xbfn th\xe1\xbb\xa9 hai",
            u"Người Việt đã đến thứ hai"_s},
        {"a sequence cut by the end after fifteen bytes of ASCII", "abcdefghijklmno\xe4\xb8",
            u"abcdefghijklmno\uFFFD\uFFFD"_s},
        {"a continuation byte where a character starts, past sixteen bytes", "Vi\xe1\xbb\x87t Nam abcdefgh\x87xyz",
            u"Việt Nam abcdefgh\uFFFDxyz"_s},
    };
    for (const auto &decodeCase : cases) {
        SCOPED_TRACE(decodeCase.name);
        EXPECT_EQ(SqliteStatement::decoded(decodeCase.utf8), decodeCase.expected);
    }
}

TEST(SqliteStatementDecoded, DecodesEveryCodePointAsQtDoes)
{
    // Near the end of the text, and where sixteen bytes and more follow, at the first
    // place and after other text.
    const QString tails[] = {u"bcdefghij"_s, u"bcdefghijklmnopqrstuvwxyz"_s};
    for (char32_t character = 0; character <= 0x10FFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        for (const QString &tail : tails) {
            const QString expected = u"a"_s + QString::fromUcs4(&character, 1) + tail;
            const QByteArray utf8 = expected.toUtf8();
            const std::string bytes(utf8.constData(), std::size_t(utf8.size()));
            ASSERT_EQ(SqliteStatement::decoded(bytes), expected) << "U+" << std::hex << unsigned(character);
            ASSERT_EQ(SqliteStatement::decoded(bytes.substr(1)), expected.mid(1))
                << "U+" << std::hex << unsigned(character);
            ASSERT_EQ(qtDecoded(bytes), expected) << "U+" << std::hex << unsigned(character);
        }
    }
}

TEST(SqliteStatementDecoded, DecodesMalformedInputAsQtDoes)
{
    static const std::vector<std::string> pieces {"a", "Z", "abcdefghijklmnop", "\xc3\xa9", "\xe4\xb8\xad",
        "\xe0\xb8\x81", "\xf0\x9f\x91\x8d", "\xef\xbb\xbf", "\xef\xbf\xbf", "\x80", "\xbf", "\xc0\xaf", "\xc1\xa1",
        "\xc3", "\xe4\xb8", "\xe0\x80\xaf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xf0\x8f\xbf\xbf",
        "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf8\x88\x80\x80\x80", "\xfe", "\xff", "\xf0\x9f\x91",
        std::string(1, '\0')};
    std::mt19937 random(1216);
    for (int round = 0; round < 50000; ++round) {
        std::string bytes;
        const int count = std::uniform_int_distribution<int>(0, 12)(random);
        for (int index = 0; index < count; ++index)
            bytes += pieces.at(std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random));
        ASSERT_EQ(SqliteStatement::decoded(bytes), qtDecoded(bytes)) << "round " << round;
    }
}

} // namespace
} // namespace nvl
