#pragma once

#include "library/Language.h"
#include "reader/pdf/DesktopPDFBlock.h"
#include "reader/pdf/DesktopPDFTagging.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace nvl {

// One font of the writer: the name it was asked for (mapped to an installed family by
// the writer's fontconfig configuration) with the traits added to it.
struct DesktopPDFFont
{
    QString name; // "Helvetica", "Helvetica-Bold", "Menlo-Regular", "Menlo-Bold" or "ArialUnicodeMS"
    double size = 0;
    bool boldTrait = false; // the bold copy of a name that has no bold face of its own
    bool italicTrait = false;
    std::shared_ptr<PangoFontDescription> description;

    bool operator==(const DesktopPDFFont &other) const
    {
        return name == other.name && size == other.size && boldTrait == other.boldTrait
            && italicTrait == other.italicTrait;
    }
};

// Writes the pages of an exported article into memory: A4 pages with a running header
// and footer, text laid out by pango line by line in one column, each drawn frame tagged
// as a paragraph with its actual text and language, links annotated.
//
// Coordinates are PDF points with the origin at the bottom-left corner of the page, as
// in the written file; `cursor` is the top edge of the next content. `context()` draws in
// cairo's own space (origin top-left): convert with cairoY().
class DesktopPDFDocument
{
public:
    using Style = DesktopPDFStyle;

    static constexpr double pageWidth = 595.2755905511812;
    static constexpr double pageHeight = 841.8897637795276;
    static constexpr double columnLeft = 52;
    static constexpr double columnWidth = 491.27559055118115;
    static constexpr double columnRight = 543.2755905511812;
    static constexpr double bottomMargin = 61;
    static constexpr double textTop = 771.8897637795276;
    static constexpr double headerBaseline = 798.8897637795276;
    static constexpr double hairlineY = 47;
    static constexpr double hairlineHeight = 0.65;
    static constexpr double footerBaseline = 32;

    struct Colour
    {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const Colour &) const = default;
    };
    static constexpr Colour ink {0.10, 0.12, 0.14};
    static constexpr Colour muted {0.30, 0.34, 0.38};
    static constexpr Colour accent {0.11, 0.31, 0.53};
    static constexpr Colour line {0.83, 0.86, 0.89};

    enum class Wrapping { word, character };
    struct ParagraphSettings
    {
        double lineSpacing = 4;
        double firstLineHeadIndent = 0;
        double headIndent = 0;
        Wrapping wrapping = Wrapping::word;
        bool operator==(const ParagraphSettings &) const = default;
    };
    // The four attributes of one run's text.
    struct RunAttributes
    {
        DesktopPDFFont font;
        Colour colour;
        ParagraphSettings paragraph;
        QString language; // "zh-CN" for Chinese, else the language code
        bool operator==(const RunAttributes &) const = default;
    };

    // Throws DesktopPDFWriteError when the PDF surface cannot be made or the font
    // configuration cannot be loaded. No page is open afterwards.
    DesktopPDFDocument(const QString &title, Language language);
    ~DesktopPDFDocument();
    DesktopPDFDocument(const DesktopPDFDocument &) = delete;
    DesktopPDFDocument &operator=(const DesktopPDFDocument &) = delete;

    // Called before every text frame; throws the task's cancellation error to stop.
    void setCancellationCheck(std::function<void()> check) { m_checkCancelled = std::move(check); }

    // Ends the open page, if any, with its header and footer, and begins the next.
    // Throws DesktopPDFWriteError when cairo reports a failure for the ended page.
    void startPage();
    // Lays `runs` out from `cursor` down, breaking pages between lines, and leaves
    // `cursor` at the bottom of the last line minus `gap`. Blank text draws nothing.
    // Throws DesktopPDFWriteError when a line does not fit a fresh page, and whatever
    // the cancellation check throws.
    void write(const QList<DesktopPDFRun> &runs, const Style &style, double gap);
    // Ends the last page and closes the file; returns the finished PDF with every
    // paragraph tag carrying its actual text and language. Throws DesktopPDFWriteError.
    QByteArray finish();

    // The file as cairo closed it, the paragraph texts its tags still need and the
    // document's language for its catalogue (the code the tags carry).
    struct Drawn
    {
        QByteArray pdf;
        QList<DesktopPDFParagraphTag> paragraphs;
        QString language;
    };
    // finish() in two steps: this one ends the last page and closes the file (it needs
    // the document); completing the tags (DesktopPDFTagging::addParagraphTexts) works on
    // the bytes alone, so an export can leave it to a worker thread.
    Drawn finishDrawing();

    // A link annotation to `url` over a rectangle of the open page (bottom-left origin);
    // nothing for a scheme other than "https", "http" or "mailto".
    void annotateLink(const QUrl &url, double left, double bottom, double width, double height);

    RunAttributes attributes(const Style &style, const DesktopPDFRun &run);
    DesktopPDFFont font(const QString &text, double size, bool bold, bool mono, bool italic);
    // The font name for a text by the selection rules (script first, then the flags).
    static QString fontName(const QString &text, bool bold, bool mono);

    double cursor() const { return m_cursor; }
    void setCursor(double cursor) { m_cursor = cursor; }
    int pageNumber() const { return m_pageNumber; }
    Language language() const { return m_language; }
    cairo_t *context() const { return m_context; }
    static double cairoY(double y) { return pageHeight - y; }
    static void setSourceColour(cairo_t *context, const Colour &colour);

private:
    struct Line;
    void endOpenPage();
    void drawPageFurniture();
    void drawSingleLine(
        const QString &text, const DesktopPDFFont &font, const Colour &colour, double x, double baseline);
    double singleLineWidth(const QString &text, const DesktopPDFFont &font);
    void checkStatus() const;

    QByteArray m_output;
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_context = nullptr;
    PangoContext *m_pango = nullptr;
    Language m_language;
    int m_pageNumber = 0;
    double m_cursor = textTop;
    QHash<QString, DesktopPDFFont> m_fonts;
    QList<DesktopPDFParagraphTag> m_paragraphs;
    std::function<void()> m_checkCancelled;
    bool m_finished = false;
};

} // namespace nvl
