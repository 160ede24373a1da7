#include "WrittenPDF.h"
#include "library/LibraryDatabase.h"
#include "library/ReaderBytes.h"
#include "platform/AtomicFile.h"
#include "reader/pdf/DesktopPDFDocument.h"
#include "reader/pdf/DesktopPDFExport.h"
#include "reader/pdf/DesktopPDFHTML.h"
#include "support/FixturePackage.h"
#include "support/TaskOutcome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stop_token>

using namespace Qt::StringLiterals;
using namespace nvl;

using nvl::testing::runTool;
using nvl::testing::screensDirectory;
using nvl::testing::ToolResult;
using nvl::testing::WrittenPDF;

namespace {

using Style = DesktopPDFDocument::Style;
using Export = DesktopPDFExport;

constexpr double tolerance = 1e-9;

Entry makeEntry()
{
    Entry entry;
    entry.key = RecordKey {Language::en, u"/journal/small-things/"_s};
    entry.shelf = Shelf::journal;
    entry.title = u"Small Things Done Well"_s;
    entry.summary = u"Notes on patience in ordinary work."_s;
    entry.category = u"Craft"_s;
    entry.date = u"2026-03-14"_s;
    entry.url = Url(u"https://norvale.example/journal/small-things/"_s);
    return entry;
}

Article makeArticle(const QString &body)
{
    Article article;
    article.body = body;
    return article;
}

QByteArray png(int width, int height, QColor colour = QColor(40, 90, 160))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString assetSource(const QByteArray &bytes)
{
    return u"nvl://asset/"_s + ReaderBytes::digest(bytes);
}

QString paragraphs(int count)
{
    QString body;
    for (int index = 0; index < count; ++index)
        body += u"<p>Paragraph number %1 of the body.</p>"_s.arg(index + 1);
    return body;
}

DesktopPDFBlock imageBlock(const QString &source, const QString &alt = {}, std::optional<QUrl> link = std::nullopt)
{
    return DesktopPDFBlock::image(QUrl(source), alt, std::move(link));
}

// -- Masthead ---------------------------------------------------------------------------

struct MetadataCase
{
    const char *name;
    QString category;
    QString date;
    QString expected;
};

TEST(DesktopPDFExport, MetadataLineTakesCategoryOrShelfTextAndDate)
{
    const Copy copy(Language::en);
    const QString shelfText = copy[CopyKey(u"journal"_s)];
    ASSERT_NE(shelfText, u"journal"_s) << "the shelf's interface text is missing";
    const MetadataCase cases[] = {
        {"category and date", u"Craft"_s, u"2026-03-14"_s, u"Craft  \u00B7  2026-03-14"_s},
        {"shelf text when no category", {}, u"2026-03-14"_s, shelfText + u"  \u00B7  2026-03-14"_s},
        {"shelf text alone", {}, {}, shelfText},
        {"category alone", u"Craft"_s, {}, u"Craft"_s},
    };
    for (const MetadataCase &item : cases) {
        Entry entry = makeEntry();
        entry.category = item.category;
        entry.date = item.date;
        EXPECT_EQ(Export::metadataLine(entry, copy), item.expected) << item.name;
    }
}

TEST(DesktopPDFExport, EmptyBodyGivesOnePageWithTheMasthead)
{
    const auto outcome = nvl::testing::finish(Export::make(makeEntry(), makeArticle({}), nullptr, Copy(Language::en)));
    ASSERT_TRUE(outcome.value) << outcome.describe();

    const WrittenPDF pdf(*outcome.value);
    EXPECT_EQ(pdf.qpdfCheck(), 0);
    EXPECT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    qsizetype at = 0;
    for (const QString &part : {u"Craft"_s, u"Small Things Done Well"_s, u"Notes on patience in ordinary work."_s,
             u"https://norvale.example/journal/small-things/"_s}) {
        const qsizetype found = text.indexOf(part, at);
        EXPECT_GE(found, at) << "missing or out of order: " << part.toStdString() << "\n" << text.toStdString();
        at = std::max(at, found);
    }
}

TEST(DesktopPDFExport, SummaryEqualToTitleIsNotWritten)
{
    Entry entry = makeEntry();
    entry.summary = entry.title;
    const auto outcome = nvl::testing::finish(Export::make(entry, makeArticle({}), nullptr, Copy(Language::en)));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(WrittenPDF(*outcome.value).text(1).count(entry.title), 1);
}

// -- Yields and cancellation ------------------------------------------------------------

TEST(DesktopPDFExport, TwentyFiveBlocksYieldBeforeTheFirstAndTheTwentyFifth)
{
    ASSERT_EQ(DesktopPDFHTML::blocks(paragraphs(25), QUrl(u"https://norvale.example/"_s)).size(), 25);
    QList<qsizetype> yields;
    Export::Control control;
    control.yielded = [&](qsizetype offset) { yields.append(offset); };

    const auto outcome = nvl::testing::start(
        Export::make(makeEntry(), makeArticle(paragraphs(25)), nullptr, Copy(Language::en), {}, control));
    // The export gave the main thread back before its first block.
    EXPECT_FALSE(outcome->finished);
    EXPECT_TRUE(yields.isEmpty());

    ASSERT_TRUE(nvl::testing::spinUntil([&] { return outcome->finished; })) << outcome->describe();
    ASSERT_TRUE(outcome->value) << outcome->describe();
    EXPECT_EQ(yields, (QList<qsizetype> {0, 24}));
    const WrittenPDF pdf(*outcome->value);
    EXPECT_EQ(pdf.qpdfCheck(), 0);
    EXPECT_TRUE(pdf.text().contains(u"Paragraph number 25 of the body."_s));
}

TEST(DesktopPDFExport, EachYieldRunsTheEventsPostedBeforeIt)
{
    // Blocks 0, 24 and 48 yield. An event posted at one yield must have run by the next:
    // the export really returned to the main thread's event loop in between, and did not
    // merely report a yield.
    QObject receiver;
    QList<qsizetype> yields;
    QList<qsizetype> ran;
    QList<QList<qsizetype>> ranAtYield;
    Export::Control control;
    control.yielded = [&](qsizetype offset) {
        yields.append(offset);
        ranAtYield.append(ran);
        QMetaObject::invokeMethod(
            &receiver, [&ran, offset] { ran.append(offset); }, Qt::QueuedConnection);
    };

    const auto outcome = nvl::testing::start(
        Export::make(makeEntry(), makeArticle(paragraphs(49)), nullptr, Copy(Language::en), {}, control));
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return outcome->finished; })) << outcome->describe();
    ASSERT_TRUE(outcome->value) << outcome->describe();
    ASSERT_EQ(yields, (QList<qsizetype> {0, 24, 48}));
    EXPECT_EQ(ranAtYield, (QList<QList<qsizetype>> {{}, {0}, {0, 24}}));
}

TEST(DesktopPDFExport, CancelInsideALongBlockGivesTheCancellationErrorAndNoBytes)
{
    QString longText;
    for (int index = 0; index < 600; ++index)
        longText += u"Word%1 of a paragraph that runs over several pages. "_s.arg(index);
    const Article article = makeArticle(u"<p>"_s + longText + u"</p>"_s);

    // A run without a stop counts the checks: the last one follows the last block, the
    // ones before it are the frames of the long block.
    int masthead = 0;
    {
        Export::Control counting;
        counting.checking = [&] { ++masthead; };
        ASSERT_TRUE(
            nvl::testing::finish(Export::make(makeEntry(), makeArticle({}), nullptr, Copy(Language::en), {}, counting))
                .value);
    }
    int total = 0;
    {
        Export::Control counting;
        counting.checking = [&] { ++total; };
        ASSERT_TRUE(
            nvl::testing::finish(Export::make(makeEntry(), article, nullptr, Copy(Language::en), {}, counting)).value);
    }
    // Masthead frames, the check before the block, at least three frames, the last check.
    ASSERT_GE(total, masthead + 1 + 3);

    std::stop_source stop;
    int checks = 0;
    Export::Control control;
    control.stop = stop.get_token();
    // The stop comes just before the long block's second-to-last frame.
    control.checking = [&] {
        if (++checks == total - 2)
            stop.request_stop();
    };
    const auto outcome
        = nvl::testing::finish(Export::make(makeEntry(), article, nullptr, Copy(Language::en), {}, control));
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.value);
    EXPECT_EQ(checks, total - 2) << "the export went on after the stop";
    bool cancelled = false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const DesktopPDFExportCancelled &) {
        cancelled = true;
    } catch (...) {
    }
    EXPECT_TRUE(cancelled) << outcome.describe();
}

TEST(DesktopPDFExport, RefusedBodyGivesTheReadersError)
{
    const auto outcome
        = nvl::testing::finish(Export::make(makeEntry(), makeArticle(u"<p>open"_s), nullptr, Copy(Language::en)));
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.value);
    bool refused = false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const FileError &error) {
        refused = QString::fromUtf8(error.what()).contains(DesktopPDFHTML::corruptFileReason());
    } catch (...) {
    }
    EXPECT_TRUE(refused) << outcome.describe();
}

// -- Page breaks ------------------------------------------------------------------------

struct BreakCase
{
    const char *name;
    DesktopPDFBlock block;
    double cursor;
    int expectedPage;
};

TEST(DesktopPDFExport, BlocksBreakThePageWhereTheirKindAsks)
{
    const QList<DesktopPDFRun> words {DesktopPDFRun {u"A short line"_s, false, false, false, std::nullopt}};
    const BreakCase cases[] = {
        {"rule with 19 points left", DesktopPDFBlock::rule(), 80, 2},
        {"rule with 26 points left", DesktopPDFBlock::rule(), 87, 1},
        {"heading with 50 points left", DesktopPDFBlock::text(Style::heading(2), words), 111, 2},
        {"heading with 56 points left", DesktopPDFBlock::text(Style::heading(2), words), 117, 1},
        {"paragraph with 50 points left", DesktopPDFBlock::text(Style::body(), words), 111, 1},
    };
    for (const BreakCase &item : cases) {
        DesktopPDFDocument document(u"Breaks"_s, Language::en);
        document.startPage();
        document.setCursor(item.cursor);
        Export::layOutBlock(document, item.block, makeEntry(), Copy(Language::en), {});
        EXPECT_EQ(document.pageNumber(), item.expectedPage) << item.name;
        EXPECT_EQ(WrittenPDF(document.finish()).qpdfCheck(), 0) << item.name;
    }
}

TEST(DesktopPDFExport, RuleOnAFreshPageIsDrawnBelowTheTopAndLowersTheCursor)
{
    DesktopPDFDocument document(u"Rule"_s, Language::en);
    document.startPage();
    document.setCursor(80);
    Export::layOutBlock(document, DesktopPDFBlock::rule(), makeEntry(), Copy(Language::en), {});
    EXPECT_NEAR(document.cursor(), 747.8897637795276, tolerance);
}

// -- Images -----------------------------------------------------------------------------

struct SizeCase
{
    QSize pixels;
    QRectF expected; // x, width and height; y follows the cursor
};

TEST(DesktopPDFExport, ImagesFillTheColumnOrTheHeightLimit)
{
    const SizeCase cases[] = {
        {{400, 600}, {157.63779527559058, 0, 280, 420}},
        {{100, 50}, {52, 0, 491.27559055118115, 245.6377952755906}},
    };
    for (const SizeCase &item : cases) {
        const QByteArray bytes = png(item.pixels.width(), item.pixels.height());
        Export::ImageSources images;
        images.readerPreviews.insert(ReaderBytes::digest(bytes), bytes);
        DesktopPDFDocument document(u"Image"_s, Language::en);
        document.startPage();
        const double top = document.cursor();
        const auto drawn = Export::layOutBlock(
            document, imageBlock(assetSource(bytes), u"A caption"_s), makeEntry(), Copy(Language::en), images);
        ASSERT_TRUE(drawn) << item.pixels.width();
        EXPECT_NEAR(drawn->x(), item.expected.x(), tolerance);
        EXPECT_NEAR(drawn->width(), item.expected.width(), tolerance);
        EXPECT_NEAR(drawn->height(), item.expected.height(), tolerance);
        EXPECT_NEAR(drawn->y(), top - item.expected.height(), tolerance);
        const WrittenPDF pdf(document.finish());
        EXPECT_EQ(pdf.qpdfCheck(), 0);
        EXPECT_EQ(pdf.imageCount(), 1);
        EXPECT_TRUE(pdf.text().contains(u"A caption"_s));
    }
}

TEST(DesktopPDFExport, ImageWithoutRoomStartsANewPage)
{
    const QByteArray bytes = png(400, 600);
    Export::ImageSources images;
    images.readerPreviews.insert(ReaderBytes::digest(bytes), bytes);
    DesktopPDFDocument document(u"Image"_s, Language::en);
    document.startPage();
    // 420 + 34 = 454 points needed; 453 left.
    document.setCursor(61 + 453);
    const auto drawn
        = Export::layOutBlock(document, imageBlock(assetSource(bytes)), makeEntry(), Copy(Language::en), images);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(document.pageNumber(), 2);
    EXPECT_NEAR(drawn->y(), DesktopPDFDocument::textTop - 420, tolerance);
    EXPECT_NEAR(document.cursor(), DesktopPDFDocument::textTop - 420 - 7, tolerance);
}

TEST(DesktopPDFExport, ImagesComeFromThePackageWhenNotInThePreviews)
{
    QTemporaryDir dir;
    package::PackageContent content = nvl::testing::fixturePackageContent();
    ASSERT_FALSE(content.assets.isEmpty());
    const QString digest = content.assets.first().id;
    Export::ImageSources images;
    images.database = std::make_shared<const LibraryDatabase>(nvl::testing::writeFixturePackage(dir, content), false);
    EXPECT_TRUE(Export::imageBytes(QUrl(u"nvl://asset/"_s + digest), images));
    EXPECT_TRUE(Export::imageBytes(QUrl(u"nvl://image/"_s + digest + u"?title=x&figure=1"_s), images));
}

TEST(DesktopPDFExport, ImagesThatCannotBeDrawnGiveTheTwoFallbackLines)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                           "<rect width=\"40\" height=\"40\" fill=\"red\"/></svg>";
    const QString svgDigest = ReaderBytes::digest(svg);
    const QByteArray raster = png(40, 40);
    QTemporaryDir dir;
    package::PackageContent content = nvl::testing::fixturePackageContent();
    content.assets.append({svgDigest, u"image/svg+xml"_s, svg});
    Export::ImageSources images;
    images.database = std::make_shared<const LibraryDatabase>(nvl::testing::writeFixturePackage(dir, content), false);
    images.readerPreviews.insert(ReaderBytes::digest(raster), raster);

    struct FallbackCase
    {
        const char *name;
        DesktopPDFBlock block;
        QString label;
        QString target;
    };
    const QString article = u"https://norvale.example/journal/small-things/"_s;
    const FallbackCase cases[] = {
        {"SVG asset", imageBlock(u"nvl://asset/"_s + svgDigest, u"A diagram"_s), u"A diagram"_s, article},
        {"https source", imageBlock(u"https://norvale.example/a.png"_s), u"Image preview"_s, article},
        {"unknown digest",
            imageBlock(u"nvl://asset/"_s + QString(64, u'a'), u"Lost"_s, QUrl(u"https://norvale.example/big.png"_s)),
            u"Lost"_s, u"https://norvale.example/big.png"_s},
    };
    ASSERT_EQ(Copy(Language::en)["imagePreview"_copy], u"Image preview"_s);
    for (const FallbackCase &item : cases) {
        DesktopPDFDocument document(u"Fallback"_s, Language::en);
        document.startPage();
        const auto drawn = Export::layOutBlock(document, item.block, makeEntry(), Copy(Language::en), images);
        EXPECT_FALSE(drawn) << item.name;
        const WrittenPDF pdf(document.finish());
        EXPECT_EQ(pdf.qpdfCheck(), 0) << item.name;
        EXPECT_EQ(pdf.imageCount(), 0) << item.name;
        const QString text = pdf.text();
        const qsizetype label = text.indexOf(item.label);
        EXPECT_GE(label, 0) << item.name << "\n" << text.toStdString();
        EXPECT_GT(text.indexOf(item.target), label) << item.name << "\n" << text.toStdString();
    }
}

TEST(DesktopPDFExport, LargeImagesAreDecodedAtMost1900PixelsLong)
{
    EXPECT_EQ(Export::decodedImage(png(3800, 100)).size(), QSize(1900, 50));
    EXPECT_EQ(Export::decodedImage(png(100, 200)).size(), QSize(100, 200));
    EXPECT_TRUE(Export::decodedImage("not an image").isNull());
}

// A JPEG whose EXIF data says "turn 90 degrees clockwise to show" (orientation 6).
QByteArray rotatedJPEG(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // TIFF header (little-endian), one IFD entry: Orientation (0x0112), SHORT, 1, value 6.
    const QByteArray tiff = QByteArray("II*\0", 4) + QByteArray("\x08\0\0\0", 4) + QByteArray("\x01\0", 2)
        + QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) + QByteArray("\0\0\0\0", 4);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return bytes.left(2) + segment + bytes.mid(2);
}

TEST(DesktopPDFExport, DecodedImagesHaveTheirOrientationApplied)
{
    const QByteArray bytes = rotatedJPEG(40, 10);
    ASSERT_EQ(QImage::fromData(bytes).size(), QSize(40, 10));
    EXPECT_EQ(Export::decodedImage(bytes).size(), QSize(10, 40));
    // The cap keeps the shape of a turned image.
    EXPECT_EQ(Export::decodedImage(rotatedJPEG(3800, 100)).size(), QSize(50, 1900));
}

// -- Whole documents --------------------------------------------------------------------

TEST(DesktopPDFExport, WholeArticleReadsInOrderAndRendersPageOne)
{
    const QByteArray picture = png(400, 600, QColor(200, 120, 40));
    QHash<QString, QByteArray> previews;
    previews.insert(ReaderBytes::digest(picture), picture);
    const QString body = u"<h2>First heading</h2><p>Opening paragraph with a <a href=\"https://example.org/\">link</a>."
                         u"</p><ul><li>One item</li><li>Another item</li></ul><hr/>"
                         u"<figure><img src=\"%1\" alt=\"An orange block\"/></figure>"
                         u"<p>Closing paragraph.</p>"_s.arg(assetSource(picture));
    const auto outcome
        = nvl::testing::finish(Export::make(makeEntry(), makeArticle(body), nullptr, Copy(Language::en), previews));
    ASSERT_TRUE(outcome.value) << outcome.describe();

    const WrittenPDF pdf(*outcome.value);
    EXPECT_EQ(pdf.qpdfCheck(), 0);
    EXPECT_EQ(pdf.imageCount(), 1);
    const QString text = pdf.text();
    qsizetype at = 0;
    for (const QString &part : {u"Small Things Done Well"_s, u"First heading"_s, u"Opening paragraph with a link."_s,
             u"One item"_s, u"Another item"_s, u"An orange block"_s, u"Closing paragraph."_s}) {
        const qsizetype found = text.indexOf(part, at);
        EXPECT_GE(found, at) << "missing or out of order: " << part.toStdString() << "\n" << text.toStdString();
        at = std::max(at, found);
    }

    const QString prefix = screensDirectory() + u"/pdf-export-article"_s;
    ASSERT_EQ(runTool(u"pdftoppm"_s,
                  {u"-png"_s, u"-r"_s, u"80"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, pdf.path(), prefix})
                  .exitCode,
        0);
    EXPECT_TRUE(QFile::exists(prefix + u".png"_s));
}

} // namespace
