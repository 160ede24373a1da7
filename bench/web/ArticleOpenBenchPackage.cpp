/*
 * Generates a reproducible illustrated article and the library package that holds copies of it.
 * The images are encoded first, because the body refers to each one by the SHA-256 of its bytes;
 * the text is then filled in from a seeded generator. A fresh copy changes the encoded bytes
 * without decoding them, then renames each image in both the list and the body. Packaging comes
 * last and takes finished articles. Only the word list is kept between calls.
 */
#include "web/ArticleOpenBenchPackage.h"

#include "library/Language.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "platform/Sha256.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace nvl::bench {

namespace {

// Measured against QString::size(), so in characters; the generated body is plain ASCII, which
// makes that equal to its UTF-8 bytes. The text stops at the first paragraph that reaches this
// length and so runs slightly over.
constexpr int articleBytes = 300 * 1024;
constexpr int headingCount = 12;

// The format has to be named because a buffer has no file suffix to derive it from. A quality of
// -1 leaves the setting to Qt.
QByteArray encoded(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A photograph stand-in: smooth light and colour over the frame with sensor-like
// grain, which JPEG compresses about as much as a real photograph of this size.
QByteArray photograph(int index)
{
    // One fixed seed per index: pictures differ from each other but repeat from run to run, and so
    // do their digests.
    std::mt19937 random(1000 + index);
    std::normal_distribution<double> grain(0, 7);
    QImage image(560, 360, QImage::Format_RGB32);
    const double phase = index * 0.7;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double u = x / 560.0;
            const double v = y / 360.0;
            const double light = 0.5 + 0.25 * std::sin(6 * u + phase) * std::cos(4 * v - phase) + 0.2 * v;
            // Light stays between 0.25 and 0.95, so the brightest channel reaches about 242 before
            // grain. Grain has no bound, hence the clamp: qRgb keeps only the low 8 bits, and 260
            // would wrap to 4.
            const auto channel
                = [&](double base) { return std::clamp(int(255 * base * light + grain(random)), 0, 255); };
            line[x] = qRgb(channel(0.9 + 0.1 * std::sin(phase)), channel(0.75), channel(0.6 + 0.3 * u));
        }
    }
    return encoded(image, "JPEG", 70);
}

// A drawing stand-in: flat shapes and lines on white, with a shaded plot area whose
// noise keeps PNG from compressing it to nothing.
QByteArray drawing(int index)
{
    std::mt19937 random(2000 + index);
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::uniform_int_distribution<int> height(40, 300);
    for (int bar = 0; bar < 12; ++bar) {
        const int h = height(random);
        painter.fillRect(
            QRect(40 + bar * 48, 360 - h, 36, h), QColor::fromHsv((index * 40 + bar * 25) % 360, 140, 220));
    }
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(30, 360, 620, 360);
    painter.drawLine(30, 20, 30, 360);
    // The painter must let go of the image before its pixels are written directly below.
    painter.end();
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 20; y < 360; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The noisy area widens by 3 pixels per index, from 130 pixels at index 0. It fits the 640
        // pixel row up to index 159.
        for (int x = 32; x < 32 + 130 + index * 3; ++x) {
            const QRgb pixel = line[x];
            // One offset for all three channels, so the noise changes brightness and not colour,
            // except where a channel is clamped.
            const int n = noise(random);
            line[x] = qRgb(std::clamp(qRed(pixel) + n, 0, 255), std::clamp(qGreen(pixel) + n, 0, 255),
                std::clamp(qBlue(pixel) + n, 0, 255));
        }
    }
    return encoded(image, "PNG", -1);
}

const QStringList &words()
{
    // Split at single spaces, so every literal but the last ends with one. A doubled or trailing
    // space would yield an empty word, and paragraph() reads the first character of whatever it
    // picks.
    static const QStringList list
        = u"the of and to in is that for it as with was on be by this are from at or an have not which but they "
          "reading notes habit book chapter slow craft attention model task focus learning feedback loop delay skill "
          "decision journal review judgement principle reason assumption question example limit morning routine "
          "quiet street travel walk pace careful world small start middle ending honest patience quality tool system "
          "process checklist experiment measure improve result rule difference version document record memory "
          "notebook plain budget cost fragment working day knowledge theory evidence pattern structure change growth"_s
              .split(u' ');
    return list;
}

// The CRC-32 that PNG requires, computed bit by bit. The subtraction turns the lowest bit into a
// mask of all ones or all zeros, which replaces a branch.
quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Without the cast, a negative char would be sign-extended into the upper 24 bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the lowest `bytes` bytes, highest first: 0x1234 with 2 gives 0x12 0x34. Higher bytes are
// dropped, and `bytes` may be 1 to 4.
QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray text;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        text.append(char((value >> shift) & 0xFF));
    return text;
}

// A "tEXt" chunk just before the final "IEND" chunk (12 bytes).
QByteArray withPngComment(const QByteArray &png, const QByteArray &comment)
{
    // Size 8 takes in the terminating zero, which PNG needs between keyword and text. The length
    // field excludes the 4 type bytes, while the CRC covers them. For "open 7" this is 4 + 8 + 6 =
    // 18 bytes, so the length says 14 and the chunk takes 26.
    const QByteArray typeAndData = "tEXt" + QByteArray("Comment", 8) + comment;
    const QByteArray chunk
        = bigEndian(quint32(typeAndData.size() - 4), 4) + typeAndData + bigEndian(crc32(typeAndData), 4);
    return png.first(png.size() - 12) + chunk + png.last(12);
}

// A comment segment after the start-of-image marker and the JFIF header, which must
// come first.
QByteArray withJpegComment(const QByteArray &jpeg, const QByteArray &comment)
{
    qsizetype at = 2;
    // The header's length field counts its own two bytes but not the marker, hence the extra 2. A
    // length of 16 puts the comment at 2 + 2 + 16 = 20. The comment's own length follows the same
    // rule, which limits its text to 65533 bytes.
    if (jpeg.sliced(2, 2) == "\xFF\xE0")
        at += 2 + (quint8(jpeg.at(4)) << 8 | quint8(jpeg.at(5)));
    return jpeg.first(at) + "\xFF\xFE" + bigEndian(quint32(comment.size() + 2), 2) + comment + jpeg.sliced(at);
}

// Advances the caller's generator, so successive paragraphs differ. Sentences have at least 8
// words, so the fourth word always exists and sentences 0, 2 and 4 each get one emphasis.
QString paragraph(std::mt19937 &random)
{
    std::uniform_int_distribution<qsizetype> pick(0, words().size() - 1);
    std::uniform_int_distribution<int> sentenceLength(8, 22);
    QString text = u"<p>"_s;
    for (int sentence = 0; sentence < 6; ++sentence) {
        const int length = sentenceLength(random);
        for (int word = 0; word < length; ++word) {
            QString next = words().at(pick(random));
            if (word == 0)
                next[0] = next[0].toUpper();
            if (word == 3 && sentence % 2 == 0)
                next = u"<em>"_s + next + u"</em>"_s;
            text += next;
            text += word + 1 == length ? u". "_s : u" "_s;
        }
    }
    text += u"</p>\n"_s;
    return text;
}

} // namespace

OpenArticle openArticle()
{
    OpenArticle article;
    for (int index = 0; index < openArticleImageCount; ++index) {
        const bool isPhotograph = index % 2 == 1;
        const QByteArray bytes = isPhotograph ? photograph(index) : drawing(index);
        article.images.append({Sha256::hex(bytes), isPhotograph ? u"image/jpeg"_s : u"image/png"_s, bytes});
    }

    std::mt19937 random(42);
    QStringList headings;
    int nextImage = 0;
    int nextHeading = 0;
    while (article.body.size() < articleBytes) {
        // Splits the target length into 32 steps of 9600 characters, one per heading or image.
        // Headings are tested first and take steps 0 to 11; images follow in steps 12 to 31. At
        // 115200 characters the share is 12, all headings are placed, and the first image goes in.
        const int share = article.body.size() * (headingCount + openArticleImageCount) / articleBytes;
        if (nextHeading < headingCount && share >= nextHeading + nextImage) {
            const QString id = u"part-"_s + QString::number(nextHeading + 1);
            const QString title = u"Part "_s + QString::number(nextHeading + 1);
            article.body += u"<h2 id=\""_s + id + u"\">"_s + title + u"</h2>\n"_s;
            // Every third heading, starting with Part 3, is marked not public, so both values
            // occur.
            headings.append(u"[\""_s + id + u"\",\""_s + title + u"\",2,"_s
                + (nextHeading % 3 == 2 ? u"false"_s : u"true"_s) + u']');
            ++nextHeading;
        }
        if (nextImage < openArticleImageCount && share >= nextHeading + nextImage) {
            article.body += u"<figure><img src=\"nvl://asset/"_s + article.images.at(nextImage).id
                + u"\" alt=\"Figure "_s + QString::number(nextImage + 1) + u"\"><figcaption>Figure "_s
                + QString::number(nextImage + 1) + u"</figcaption></figure>\n"_s;
            ++nextImage;
        }
        article.body += paragraph(random);
    }
    // Whatever the text length, every image is on the page.
    for (; nextImage < openArticleImageCount; ++nextImage)
        article.body
            += u"<figure><img src=\"nvl://asset/"_s + article.images.at(nextImage).id + u"\" alt=\"\"></figure>\n"_s;
    article.headingsJson = u'[' + headings.join(u',') + u']';
    return article;
}

// Pass the result of openArticle(), not an earlier copy: comments add up, they are not replaced.
// The original keeps its images and body.
OpenArticle freshCopy(const OpenArticle &article, int serial)
{
    OpenArticle copy = article;
    const QByteArray comment = "open " + QByteArray::number(serial);
    for (package::PackageAsset &image : copy.images) {
        image.body
            = image.mime == u"image/png"_s ? withPngComment(image.body, comment) : withJpegComment(image.body, comment);
        const QString id = Sha256::hex(image.body);
        // Must run before image.id is overwritten, since the old id is what finds the reference in
        // the body.
        copy.body.replace(u"nvl://asset/"_s + image.id, u"nvl://asset/"_s + id);
        image.id = id;
    }
    return copy;
}

QString openArticlePath(int index)
{
    return u"/journal/open-bench-"_s + QString::number(index + 1) + u'/';
}

package::PackageContent openArticlePackage(const QList<OpenArticle> &articles)
{
    package::PackageContent content;
    // The path has to begin with a slash, because the URL puts it directly after the language.
    const auto add = [&](Language language, Shelf shelf, const QString &path, const QString &title, const QString &body,
                         const QString &headings) {
        package::PackageEntry entry;
        entry.locale = raw(language);
        entry.id = path;
        entry.section = raw(shelf);
        entry.title = title;
        entry.summary = u"About "_s + title;
        entry.date = u"2026-09-01"_s;
        entry.url = u"https://"_s + websiteHost() + u'/' + raw(language) + path;
        entry.body = body;
        entry.headings = headings;
        content.entries.append(entry);
    };
    for (const Language language : allLanguages) {
        for (const Shelf shelf : collections()) {
            if (shelf != Shelf::all)
                add(language, shelf, u'/' + raw(shelf) + u"/filler/"_s, raw(shelf), u"<p>Filler.</p>"_s, u"[]"_s);
        }
    }
    // Each article brings its own images, so passing the same one twice would list the same ids
    // twice; freshCopy() with different serials avoids that. An empty list leaves just the filler
    // records.
    for (qsizetype index = 0; index < articles.size(); ++index) {
        const OpenArticle &article = articles.at(index);
        add(Language::en, Shelf::journal, openArticlePath(int(index)),
            u"Opening an article, copy "_s + QString::number(index + 1), article.body, article.headingsJson);
        content.assets += article.images;
    }
    content.setMeta(u"source"_s, website().text());
    content.setMeta(u"releaseId"_s, u"2026.09.26-open-bench"_s);
    content.setMeta(u"builtAt"_s, u"2026-09-26T08:15:30Z"_s);
    content.setMeta(u"commit"_s, u"0123456789abcdef0123456789abcdef01234567"_s);
    // Counts the entries present now. A caller that appends more has to set this again, as
    // CollectionSetup does.
    content.setMeta(u"counts"_s, package::countsJson(content.entries));
    return content;
}

} // namespace nvl::bench
