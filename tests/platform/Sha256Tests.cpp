/*
 * Checks the hash against known digests, then checks that the streaming object gives the same
 * result as the one-shot call however the input is cut. A hash object takes add() calls until
 * finish() or finishHex(), after which both adding and finishing throw. The last test covers the
 * check for digest text: exactly 64 lower-case hex digits.
 */
#include "platform/Sha256.h"
#include "support/QtPrinting.h"

#include <QList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;
using nvl::Sha256;

namespace {

struct Vector
{
    QByteArray input;
    QString hex;
};

const QList<Vector> &knownVectors()
{
    static const QList<Vector> vectors = {
        {QByteArray(), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s},
        {QByteArray("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s},
        {QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            u"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"_s},
        {QByteArray(1000000, 'a'), u"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"_s},
    };
    return vectors;
}

} // namespace

TEST(Sha256, MatchesKnownVectors)
{
    for (const Vector &vector : knownVectors()) {
        // Only the first 16 bytes go into the trace, since one input is a million bytes long.
        SCOPED_TRACE(vector.input.left(16).toStdString());
        EXPECT_EQ(Sha256::hex(vector.input), vector.hex);
        const QByteArray digest = Sha256::digest(vector.input);
        EXPECT_EQ(digest.size(), 32);
        EXPECT_EQ(QString::fromLatin1(digest.toHex()), vector.hex);
    }
}

TEST(Sha256, StreamingInPiecesEqualsOneShot)
{
    QByteArray data;
    // 31 is odd, so any 256 consecutive steps give every byte value once.
    for (int i = 0; i < 10000; ++i)
        data.append(char(i * 31 + 7));
    const QString expected = Sha256::hex(data);

    // SHA-256 works on blocks of 64 bytes. These sizes stop short of a block, fill one exactly, or
    // span many with a rest: 4099 is 64 blocks and 3 bytes. The last piece is shortened to what is
    // left, 1802 bytes for that size.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(63), qsizetype(64), qsizetype(4099)}) {
        SCOPED_TRACE(piece);
        Sha256 hash;
        hash.add(QByteArrayView()); // an empty piece changes nothing
        for (qsizetype offset = 0; offset < data.size(); offset += piece)
            hash.add(QByteArrayView(data).sliced(offset, std::min(piece, data.size() - offset)));
        EXPECT_EQ(hash.finishHex(), expected);
    }
}

TEST(Sha256, CannotBeUsedAfterFinishing)
{
    Sha256 hash;
    hash.add("abc");
    hash.finish();
    EXPECT_THROW(hash.add("more"), std::logic_error);
    EXPECT_THROW(hash.finish(), std::logic_error);
}

TEST(Sha256, RecognisesOnlyLowerCaseDigestHex)
{
    const QString valid = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
    struct Case
    {
        QString text;
        bool expected;
    };
    // The texts built from 63 valid digits and one more character have the right length, so only
    // the character check can refuse them.
    const Case cases[] = {
        {valid, true},
        {QString(64, u'0'), true},
        {valid.left(63), false},
        {valid + u'a', false},
        {valid.toUpper(), false},
        {valid.left(63) + u'A', false},
        {valid.left(63) + u'g', false},
        {valid.left(63) + u' ', false},
        {valid.left(63) + u'\n', false},
        {u" "_s + valid.left(63), false},
        {valid.left(63) + QChar(0xFF10), false}, // a full-width digit zero
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Sha256::isDigestHex(c.text), c.expected);
    }
}
