#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "model/Copy.h"
#include "reader/pdf/DesktopPDFBlock.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

class DesktopPDFDocument;
class LibraryDatabase;

// Thrown by an export whose task was asked to stop; no bytes come back. A user who
// cancels is no failure to report.
class DesktopPDFExportCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The export was cancelled."; }
};

// Turns one library entry and its article into the bytes of an A4 PDF: a masthead from
// the entry's fields, the body's blocks laid out by the page writer, and the article's
// images from the reader's previews or the package. Works only from its arguments and
// the package; never the network or the web view.
class DesktopPDFExport
{
public:
    // How the calling task stops the export, and observation points for tests; nothing
    // in the program depends on the two callbacks.
    struct Control
    {
        std::stop_token stop;
        std::function<void(qsizetype offset)> yielded; // after the yield before block `offset`
        std::function<void()> checking; // at every cancellation check, before `stop` is read
    };

    // Where the export reads the article's images: previews by digest first, then the
    // package's assets.
    struct ImageSources
    {
        std::shared_ptr<const LibraryDatabase> database;
        QHash<QString, QByteArray> readerPreviews;
    };

    // The finished PDF. Runs on the main thread and gives it back before blocks 0, 24, 48…;
    // reading the body before them and completing the tags after them run on a worker.
    // Throws FileError when the body is refused, DesktopPDFWriteError when the file cannot
    // be written, DesktopPDFExportCancelled when `control.stop` is requested by a check
    // (before each block, before each text frame and after the last block).
    static QCoro::Task<QByteArray> make(Entry entry, Article article, std::shared_ptr<const LibraryDatabase> database,
        Copy copy, QHash<QString, QByteArray> readerPreviews = {}, Control control = {});

    // The steps of make(), open for tests.

    // Category (or the shelf's interface text) and date, the empty ones dropped.
    static QString metadataLine(const Entry &entry, const Copy &copy);
    static void writeMasthead(DesktopPDFDocument &document, const Entry &entry, const Copy &copy);
    // One block at the writer's cursor, breaking the page first where the block's kind
    // asks for it. Returns the rectangle an image was drawn in (bottom-left origin);
    // none for text, rules and an image replaced by its fallback lines.
    static std::optional<QRectF> layOutBlock(DesktopPDFDocument &document, const DesktopPDFBlock &block,
        const Entry &entry, const Copy &copy, const ImageSources &images);

    // The bytes of an image source ("nvl://asset/<digest>" or "nvl://image/<digest>?…"),
    // none when it cannot be drawn: another address, an unknown digest, a failed lookup,
    // or SVG.
    static std::optional<QByteArray> imageBytes(const std::optional<QUrl> &source, const ImageSources &images);
    // The bitmap with its orientation applied, at most `thumbnailLimit` pixels on the
    // longer side; the full decode only when the capped one fails. Null when neither works.
    static QImage decodedImage(const QByteArray &bytes);
    // The size an image of `pixels` is drawn at: filling the column's width or the height
    // limit, whichever comes first, enlarged or reduced.
    static QSizeF drawnSize(QSize pixels);

    static constexpr int thumbnailLimit = 1900;
    static constexpr double imageHeightLimit = 420;
    static constexpr qsizetype yieldInterval = 24;

private:
    static std::optional<QRectF> layOutImage(DesktopPDFDocument &document, const DesktopPDFBlock::Image &image,
        const Entry &entry, const Copy &copy, const ImageSources &images);
    static void layOutRule(DesktopPDFDocument &document);
    static void drawImage(DesktopPDFDocument &document, const QImage &image, const QRectF &rectangle);
    static void checkCancelled(const Control &control);
};

} // namespace nvl
