#include "reader/pdf/DesktopPDFExport.h"

#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/Shelf.h"
#include "reader/pdf/DesktopPDFDocument.h"
#include "reader/pdf/DesktopPDFHTML.h"
#include "reader/pdf/DesktopPDFWriteError.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace nvl {

namespace {

using Style = DesktopPDFDocument::Style;

// Space a heading needs above the bottom margin, a rule needs, and an image needs below
// its own height (the gap and a caption line).
constexpr double headingRoom = 56;
constexpr double ruleRoom = 26;
constexpr double imageRoom = 34;

DesktopPDFRun plainRun(const QString &text, std::optional<QUrl> link = std::nullopt)
{
    DesktopPDFRun run;
    run.text = text;
    run.link = std::move(link);
    return run;
}

double spaceLeft(const DesktopPDFDocument &document)
{
    return document.cursor() - DesktopPDFDocument::bottomMargin;
}

double gapAfter(const DesktopPDFStyle &style)
{
    switch (style.kind) {
    case DesktopPDFStyle::Case::heading:
        return 8;
    case DesktopPDFStyle::Case::bullet:
        return 5;
    case DesktopPDFStyle::Case::preformatted:
    case DesktopPDFStyle::Case::caption:
        return 10;
    default:
        return 9;
    }
}

// Bytes filed under a raster type may still hold SVG, which Qt's plugin would render:
// SVG is never drawn, whatever its label says.
bool isRaster(QImageReader &reader)
{
    const QByteArray format = reader.format();
    return !format.isEmpty() && format != "svg" && format != "svgz";
}

// Decodes a raster image with its orientation applied. A capped decode is a bounded
// thumbnail: the whole image is never held at full size when it is larger than the limit.
QImage decode(const QByteArray &bytes, bool capped)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!isRaster(reader))
        return {};
    reader.setAutoTransform(true);
    if (capped) {
        const QSize stored = reader.size();
        if (!stored.isValid() || stored.isEmpty())
            return {};
        const int longer = std::max(stored.width(), stored.height());
        if (longer > DesktopPDFExport::thumbnailLimit)
            reader.setScaledSize(
                stored.scaled(DesktopPDFExport::thumbnailLimit, DesktopPDFExport::thumbnailLimit, Qt::KeepAspectRatio));
    }
    return reader.read();
}

// Runs `work` on a worker thread and gives back its result, or throws on the awaiting
// side what the work threw (a future would wrap a plain exception in QUnhandledException).
template<typename T, typename Work> QCoro::Task<T> onWorker(Work work)
{
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)] {
        Outcome outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace

QCoro::Task<QByteArray> DesktopPDFExport::make(Entry entry, Article article,
    std::shared_ptr<const LibraryDatabase> database, Copy copy, QHash<QString, QByteArray> readerPreviews,
    Control control)
{
    // Reading the body and completing the tags are work on values alone: they run on a
    // worker so that a long article never holds the main thread for them.
    QCoro::Task<QList<DesktopPDFBlock>> reading = onWorker<QList<DesktopPDFBlock>>(
        [body = article.body, source = entry.url.url()] { return DesktopPDFHTML::blocks(body, source); });
    const QList<DesktopPDFBlock> blocks = co_await std::move(reading);
    checkCancelled(control);
    DesktopPDFDocument document(entry.title, entry.key.locale);
    document.setCancellationCheck([&control] { checkCancelled(control); });
    const ImageSources images {std::move(database), std::move(readerPreviews)};

    document.startPage();
    writeMasthead(document, entry, copy);

    for (qsizetype offset = 0; offset < blocks.size(); ++offset) {
        checkCancelled(control);
        if (offset % yieldInterval == 0) {
            // A zero-delay timer: events queued meanwhile run before the next block, and
            // no event loop is nested inside the export.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (control.yielded)
                control.yielded(offset);
        }
        layOutBlock(document, blocks[offset], entry, copy, images);
    }

    checkCancelled(control);
    QCoro::Task<QByteArray> tagging = onWorker<QByteArray>([drawn = document.finishDrawing()] {
        return DesktopPDFTagging::addParagraphTexts(drawn.pdf, drawn.paragraphs, drawn.language);
    });
    QByteArray tagged = co_await std::move(tagging);
    checkCancelled(control);
    co_return tagged;
}

void DesktopPDFExport::checkCancelled(const Control &control)
{
    if (control.checking)
        control.checking();
    if (control.stop.stop_requested())
        throw DesktopPDFExportCancelled();
}

QString DesktopPDFExport::metadataLine(const Entry &entry, const Copy &copy)
{
    QStringList parts;
    parts.append(entry.category.isEmpty() ? copy[CopyKey(raw(entry.shelf))] : entry.category);
    parts.append(entry.date);
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  \u00B7  "));
}

void DesktopPDFExport::writeMasthead(DesktopPDFDocument &document, const Entry &entry, const Copy &copy)
{
    document.write({plainRun(metadataLine(entry, copy))}, Style::metadata(), 9);
    document.write({plainRun(entry.title)}, Style::title(), 13);
    if (!entry.summary.isEmpty() && entry.summary != entry.title)
        document.write({plainRun(entry.summary)}, Style::summary(), 12);
    document.write({plainRun(entry.url.text(), entry.url.url())}, Style::source(), 24);
}

std::optional<QRectF> DesktopPDFExport::layOutBlock(DesktopPDFDocument &document, const DesktopPDFBlock &block,
    const Entry &entry, const Copy &copy, const ImageSources &images)
{
    if (const auto *text = std::get_if<DesktopPDFBlock::Text>(&block.kind)) {
        // A heading never starts in the last lines of a page; other text is broken by
        // the writer between lines.
        if (text->style.kind == DesktopPDFStyle::Case::heading && spaceLeft(document) < headingRoom)
            document.startPage();
        document.write(block.runs, text->style, gapAfter(text->style));
        return std::nullopt;
    }
    if (const auto *image = std::get_if<DesktopPDFBlock::Image>(&block.kind))
        return layOutImage(document, *image, entry, copy, images);
    layOutRule(document);
    return std::nullopt;
}

void DesktopPDFExport::layOutRule(DesktopPDFDocument &document)
{
    if (spaceLeft(document) < ruleRoom)
        document.startPage();
    constexpr double thickness = 0.6;
    cairo_t *context = document.context();
    cairo_save(context);
    DesktopPDFDocument::setSourceColour(context, DesktopPDFDocument::line);
    const double bottom = document.cursor() - 9;
    cairo_rectangle(context, DesktopPDFDocument::columnLeft, DesktopPDFDocument::cairoY(bottom + thickness),
        DesktopPDFDocument::columnWidth, thickness);
    cairo_fill(context);
    cairo_restore(context);
    document.setCursor(document.cursor() - 24);
}

std::optional<QRectF> DesktopPDFExport::layOutImage(DesktopPDFDocument &document, const DesktopPDFBlock::Image &image,
    const Entry &entry, const Copy &copy, const ImageSources &images)
{
    const QUrl target = image.link ? *image.link : entry.url.url();
    const QString label = image.alternativeText.isEmpty() ? copy["imagePreview"_copy] : image.alternativeText;

    QImage bitmap;
    if (const std::optional<QByteArray> bytes = imageBytes(image.source, images))
        bitmap = decodedImage(*bytes);
    if (bitmap.isNull()) {
        // In place of the picture, a link to where it leads or to the article online.
        const QString address = QString::fromUtf8(target.toEncoded());
        document.write({plainRun(label, target)}, Style::link(), 5);
        document.write({plainRun(address, target)}, Style::source(), 12);
        return std::nullopt;
    }

    const QSizeF size = drawnSize(bitmap.size());
    if (size.height() + imageRoom > spaceLeft(document))
        document.startPage();
    const QRectF rectangle(DesktopPDFDocument::columnLeft + (DesktopPDFDocument::columnWidth - size.width()) / 2,
        document.cursor() - size.height(), size.width(), size.height());
    drawImage(document, bitmap, rectangle);
    document.annotateLink(target, rectangle.x(), rectangle.y(), rectangle.width(), rectangle.height());
    document.setCursor(rectangle.y() - 7);
    if (!image.alternativeText.isEmpty())
        document.write({plainRun(image.alternativeText, target)}, Style::caption(), 11);
    return rectangle;
}

std::optional<QByteArray> DesktopPDFExport::imageBytes(const std::optional<QUrl> &source, const ImageSources &images)
{
    if (!source || source->scheme() != QStringLiteral("nvl")
        || (source->host() != QStringLiteral("asset") && source->host() != QStringLiteral("image")))
        return std::nullopt;
    const QString identifier = source->path(QUrl::FullyEncoded).mid(1);
    std::optional<ReaderBytes::CachedImage> found = ReaderBytes::cachedImage(identifier, images.readerPreviews);
    if (!found && images.database) {
        try {
            if (const std::optional<LibraryAsset> asset = images.database->asset(identifier))
                found = ReaderBytes::CachedImage {asset->mime, asset->data};
        } catch (const LibraryError &) {
            // An unreadable asset is a missing image: the fallback lines stand in for it.
        }
    }
    // SVG is never drawn: its text could ask for anything, and a raster decoder is all
    // the export trusts with package bytes.
    if (!found || found->mime == QStringLiteral("image/svg+xml"))
        return std::nullopt;
    return found->data;
}

QImage DesktopPDFExport::decodedImage(const QByteArray &bytes)
{
    QImage image = decode(bytes, true);
    if (image.isNull())
        image = decode(bytes, false);
    return image;
}

QSizeF DesktopPDFExport::drawnSize(QSize pixels)
{
    const double width = pixels.width();
    const double height = pixels.height();
    const double scale = std::min(DesktopPDFDocument::columnWidth / width, imageHeightLimit / height);
    return {width * scale, height * scale};
}

void DesktopPDFExport::drawImage(DesktopPDFDocument &document, const QImage &image, const QRectF &rectangle)
{
    // cairo's ARGB32 and RGB24 are Qt's premultiplied ARGB32 and RGB32 in native byte
    // order; an opaque image gets no soft mask in the file.
    const bool opaque = !image.hasAlphaChannel();
    const QImage converted = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t *surface = cairo_image_surface_create(
        opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, converted.width(), converted.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw DesktopPDFWriteError();
    }
    // Copied, so the surface owns its pixels for as long as the PDF surface keeps it.
    cairo_surface_flush(surface);
    unsigned char *pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto rowBytes = static_cast<size_t>(converted.width()) * 4;
    for (int row = 0; row < converted.height(); ++row)
        std::memcpy(pixels + static_cast<qsizetype>(row) * stride, converted.constScanLine(row), rowBytes);
    cairo_surface_mark_dirty(surface);

    cairo_t *context = document.context();
    cairo_save(context);
    cairo_translate(context, rectangle.x(), DesktopPDFDocument::cairoY(rectangle.y() + rectangle.height()));
    cairo_scale(context, rectangle.width() / converted.width(), rectangle.height() / converted.height());
    cairo_set_source_surface(context, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BEST);
    cairo_paint(context);
    cairo_restore(context);
    cairo_surface_destroy(surface);
}

} // namespace nvl
