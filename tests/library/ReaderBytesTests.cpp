/*
 * Checks the ReaderBytes helpers: the SHA-256 digest and its text form, the form of a version
 * label, the MIME type of an image, and the lookup of a cached image by digest. The tests run
 * tables of cases, with SCOPED_TRACE naming the row that failed. Input is built in memory: Qt
 * encodes the real images, while the GIF and SVG are written out by hand. The cached-image test
 * joins the digest and image rules, since an entry has to pass both.
 */
#include "QtPrinting.h"
#include "library/ReaderBytes.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <array>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// A failed save, for instance when the plugin for the format is not installed, marks the test as
// failed but does not stop it; whatever was written so far is still returned.
QByteArray encodedImage(const char *format, int width = 100, int height = 50)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        ADD_FAILURE() << "Qt could not write a " << format << " image";
    return bytes;
}

// The CRC-32 that PNG puts after each chunk, worked out from the lowest bit up. The term 0u - (crc
// & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is mixed in only
// for a set bit.
quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose IHDR claims another size, with a correct CRC, so that only the
// size makes the difference. The pixel data stays that of the real image: the probe
// must never get that far.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = encodedImage("png", 4, 4);
    // Signature (8), IHDR length (4) and type (4), then width and height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The CRC covers the chunk's type and its 13 data bytes but not its length: 17 bytes, offsets
    // 12 to 28, so it is stored at 29. Computed before the sizes are written, it would still match
    // 4 x 4.
    qToBigEndian(crc32(QByteArrayView(png).sliced(12, 4 + 13)), png.data() + 29);
    return png;
}

QByteArray gif100x50()
{
    // Header, logical screen descriptor (100 × 50, no colour table), image descriptor,
    // a tiny LZW stream, trailer.
    return QByteArray::fromHex("474946383961"
                               "640032000000"
                               "2c00000000640032000002024401003b");
}

QByteArray svg100x50()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
           "<rect width=\"100\" height=\"50\" fill=\"teal\"/></svg>";
}

// Expects a size no smaller than the present length.
QByteArray paddedTo(QByteArray bytes, qsizetype size)
{
    // Decoders ignore what follows the image's end, so only the total size changes.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Turns an absent value into visible text, so that a failed comparison prints two strings.
QString orNothing(const std::optional<QString> &value)
{
    return value.value_or(u"(nothing)"_s);
}

} // namespace

TEST(ReaderBytesDigest, IsLowerCaseHexOfSha256)
{
    struct Case
    {
        QByteArray bytes;
        QString digest;
    };
    const std::array cases {
        Case {"", u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s},
        Case {"abc", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s},
        Case {QByteArray(1000, 'a'), u"41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.left(8).toStdString());
        EXPECT_EQ(ReaderBytes::digest(c.bytes), c.digest);
    }
}

TEST(ReaderBytesDigest, FormIsExactly64LowerCaseHexDigits)
{
    const QString good = ReaderBytes::digest("abc");
    struct Case
    {
        QString text;
        bool accepted;
    };
    // Only the form counts: 64 zeros pass without being the digest of anything here. The rows with
    // a g, a newline or a leading space are 64 characters long too, so a length check alone would
    // let them through.
    const std::array cases {
        Case {good, true},
        Case {QString(64, u'0'), true},
        Case {good.toUpper(), false},
        Case {good.left(63), false},
        Case {good + u'0', false},
        Case {good.left(63) + u'g', false},
        Case {u" "_s + good.left(63), false},
        Case {good.left(63) + u"\n"_s, false},
        Case {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ReaderBytes::isDigest(c.text), c.accepted);
    }
}

TEST(ReaderBytesVersion, AcceptsLabelsOfOneTo64AllowedCharacters)
{
    struct Case
    {
        QString text;
        bool accepted;
    };
    // The first character has to be an ASCII letter or digit; space, dot, hyphen, underscore and
    // middle dot are accepted only after it. The longest accepted row has 1 + 63 = 64 characters,
    // the refused one 1 + 64 = 65. Accented letters are refused both in first place and later.
    const std::array cases {
        Case {u"1.2.3"_s, true},
        Case {u"v2 \u00B7 Spring_Edition-3"_s, true},
        Case {u"7"_s, true},
        Case {u"a"_s + QString(63, u'-'), true},
        Case {QString(), false},
        Case {u"-1.0"_s, false},
        Case {u".1"_s, false},
        Case {u" 1"_s, false},
        Case {u"_1"_s, false},
        Case {u"\u00B71"_s, false},
        Case {u"a"_s + QString(64, u'1'), false},
        Case {u"1/2"_s, false},
        Case {u"1.\u00E9"_s, false},
        Case {u"\u00C91"_s, false},
        Case {u"1.0\n"_s, false},
        Case {u"1.0\t"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ReaderBytes::isVersion(c.text), c.accepted);
    }
}

TEST(ReaderBytesImageMIME, NamesOnlyJpegPngAndWebpOfAllowedSizes)
{
    const QByteArray png = encodedImage("png");
    const QByteArray jpeg = encodedImage("jpeg");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // An empty width or height means that side is not checked.
        std::optional<qint64> width;
        std::optional<qint64> height;
        std::optional<QString> mime;
    };
    // A side of 32768 is accepted and 32769 refused. The total size is bounded as well: 0x500000
    // is 5 * 1024 * 1024 bytes, and one more is refused. The rows that put one format's signature
    // before another's bytes show that the first bytes alone do not decide.
    const std::array cases {
        Case {"PNG 100x50", png, {}, {}, u"image/png"_s},
        Case {"PNG 100x50, width 100 expected", png, 100, {}, u"image/png"_s},
        Case {"PNG 100x50, both sizes expected", png, 100, 50, u"image/png"_s},
        Case {"PNG 100x50, height 51 expected", png, {}, 51, {}},
        Case {"PNG 100x50, width 50 expected", png, 50, {}, {}},
        Case {"JPEG 100x50", jpeg, 100, 50, u"image/jpeg"_s},
        Case {"WebP 100x50", encodedImage("webp"), 100, 50, u"image/webp"_s},
        Case {"GIF 100x50", gif100x50(), {}, {}, {}},
        Case {"SVG 100x50", svg100x50(), {}, {}, {}},
        Case {"TIFF 100x50", encodedImage("tiff"), {}, {}, {}},
        Case {"BMP 100x50", encodedImage("bmp"), {}, {}, {}},
        Case {"PNG claiming 0x0", pngClaiming(0, 0), {}, {}, {}},
        Case {"PNG claiming 40000x10", pngClaiming(40000, 10), {}, {}, {}},
        Case {"PNG claiming 32768x1", pngClaiming(32768, 1), {}, {}, u"image/png"_s},
        Case {"PNG claiming 1x32769", pngClaiming(1, 32769), {}, {}, {}},
        Case {"PNG cut inside its header", png.left(20), {}, {}, {}},
        Case {"PNG signature alone", png.left(8), {}, {}, {}},
        Case {"PNG signature on JPEG bytes", png.left(8) + jpeg, {}, {}, {}},
        Case {"JPEG magic on PNG bytes", QByteArray("\xFF\xD8\xFF") + png, {}, {}, {}},
        Case {"WebP container around PNG bytes", QByteArray("RIFF\x10\x00\x00\x00WEBP", 12) + png, {}, {}, {}},
        Case {"PNG padded to exactly 5 MiB", paddedTo(png, 0x500000), {}, {}, u"image/png"_s},
        Case {"PNG padded to 5 MiB and a byte", paddedTo(png, 0x500001), {}, {}, {}},
        Case {"empty", QByteArray(), {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orNothing(ReaderBytes::imageMIME(c.bytes, c.width, c.height)), orNothing(c.mime));
    }
}

TEST(ReaderBytesCachedImage, GivesOnlyImagesWhoseBytesHashToTheirKey)
{
    const QByteArray png = encodedImage("png");
    const QByteArray jpeg = encodedImage("jpeg");
    const QByteArray text = "not an image";
    // The text is filed under its own digest, so only the image check can refuse it; the misfiled
    // PNG is a valid image, so only the hash check can.
    const QHash<QString, QByteArray> previews {
        {ReaderBytes::digest(png), png},
        // A good image filed under another image's digest.
        {ReaderBytes::digest(jpeg), png},
        {ReaderBytes::digest(text), text},
    };

    const std::optional<ReaderBytes::CachedImage> found = ReaderBytes::cachedImage(ReaderBytes::digest(png), previews);
    // Has to stop the test when nothing came, as the next lines read through found.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->mime, u"image/png"_s);
    EXPECT_EQ(found->data, png);

    struct Case
    {
        const char *name;
        QString key;
        QHash<QString, QByteArray> map;
    };
    const std::array cases {
        Case {"entry whose bytes hash to another key", ReaderBytes::digest(jpeg), previews},
        Case {"entry that is no image", ReaderBytes::digest(text), previews},
        Case {"key not in the map", ReaderBytes::digest("other"), previews},
        Case {"empty map", ReaderBytes::digest(png), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderBytes::CachedImage> image = ReaderBytes::cachedImage(c.key, c.map);
        // The message is evaluated only when the check fails, which is when image holds a value to
        // read.
        EXPECT_FALSE(image.has_value()) << "came: " << image->mime.toStdString();
    }
}
