#include "platform/Base64.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace nvl {
namespace {

// Every byte value in every position of a group, at sizes that end in each padding.
QByteArray mixedBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = char((index * 131 + index / 256 + 7) & 0xff);
    return bytes;
}

std::string shown(const std::optional<QByteArray> &bytes)
{
    return bytes ? "bytes of size " + std::to_string(bytes->size()) : std::string("nothing");
}

// Sizes around the widths the decoder works in (24 bytes from 32 characters), and large.
const qsizetype sizes[]
    = {0, 1, 2, 3, 4, 5, 23, 24, 25, 26, 47, 48, 49, 71, 72, 73, 95, 96, 97, 1000, 4096, 100'003, 3 * 1024 * 1024 + 1};

TEST(Base64, WritesWhatQtWritesAndReadsItBack)
{
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray bytes = mixedBytes(size);
        QByteArray text = "prefix:";
        base64::append(text, bytes);
        EXPECT_EQ(text, QByteArray("prefix:").append(bytes.toBase64()));
        const std::optional<QByteArray> decoded = base64::decodeStrict(bytes.toBase64());
        ASSERT_TRUE(decoded) << "expected the bytes back, found nothing";
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64, RefusesEveryCharacterOutsideTheAlphabetWhereverItStands)
{
    const QByteArray text = mixedBytes(199).toBase64(); // 268 characters, ending "=="
    ASSERT_TRUE(text.endsWith("=="));
    // Characters around and inside the alphabet's ranges, the quote and backslash of JSON,
    // a byte with its high bit set (its low bits those of 'A'), and padding in the middle.
    const char outside[] = {'"', '\\', '*', '-', '_', '.', ' ', '\n', '\0', '@', '[', '`', '{', ':', char(0xc1), '='};
    for (const qsizetype at : {qsizetype(0), qsizetype(5), qsizetype(31), qsizetype(32), qsizetype(63), qsizetype(100),
             qsizetype(255), qsizetype(263), qsizetype(264), qsizetype(265)}) {
        for (const char bad : outside) {
            SCOPED_TRACE(::testing::Message() << "position " << at << ", character " << int(bad));
            QByteArray damaged = text;
            damaged[at] = bad;
            EXPECT_EQ(shown(base64::decodeStrict(damaged)), "nothing");
        }
    }
}

TEST(Base64, RefusesOtherSpellingsOfBase64)
{
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"no padding", "QUI"},
        {"padding too long", "QQ==="},
        {"padding alone", "===="},
        {"a line break", "QUJD\nREVG"},
        {"the URL alphabet", "-_-_"},
        {"a character past the padding", "QQ==QUJD"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(shown(base64::decodeStrict(testCase.text)), "nothing");
    }
}

} // namespace
} // namespace nvl
