#include "reader/pdf/DesktopPDFDocument.h"

#include "library/Site.h"
#include "reader/pdf/DesktopPDFFonts.h"
#include "reader/pdf/DesktopPDFWriteError.h"

#include <QLocale>
#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <optional>
#include <pango/pangocairo.h>
#include <vector>

namespace nvl {

namespace {

constexpr double minimumFrameHeight = 18;

cairo_status_t appendToOutput(void *closure, const unsigned char *data, unsigned int length)
{
    try {
        static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), length);
    } catch (const std::bad_alloc &) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool isNewline(char32_t character)
{
    return (character >= 0x0a && character <= 0x0d) || character == 0x85 || character == 0x2028 || character == 0x2029;
}

bool isTrimmable(QChar character, bool newlinesOnly)
{
    if (isNewline(character.unicode()))
        return true;
    return !newlinesOnly && (character.category() == QChar::Separator_Space || character == u'\t');
}

bool inUnicodeFontRanges(char32_t c)
{
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0x20000 && c <= 0x2fa1f)
        || (c >= 0xac00 && c <= 0xd7af) || (c >= 0x1100 && c <= 0x11ff) || (c >= 0x0e00 && c <= 0x0e7f);
}

// A size as a cache key: the shortest decimal form, with at least one decimal.
QString sizeKey(double size)
{
    QString text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// cairo reads tag attributes as its own small language: a string is single-quoted and a
// backslash takes the next character literally. An address holding either would end the
// string early and let the rest be read as further attributes.
QString tagString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'\'';
    for (const QChar character : text) {
        if (character == u'\\' || character == u'\'')
            escaped += u'\\';
        escaped += character;
    }
    escaped += u'\'';
    return escaped;
}

struct StyleSettings
{
    double size = 11.5;
    bool heavy = false; // medium, semibold or bold
    DesktopPDFDocument::Colour colour = DesktopPDFDocument::ink;
    DesktopPDFDocument::ParagraphSettings paragraph;
};

StyleSettings settings(const DesktopPDFStyle &style)
{
    using Case = DesktopPDFStyle::Case;
    StyleSettings result;
    switch (style.kind) {
    case Case::heading:
        result.size = style.value < 3 ? 14 : 12.5;
        result.heavy = true;
        result.colour = DesktopPDFDocument::accent;
        break;
    case Case::bullet:
        result.paragraph.firstLineHeadIndent = std::min(std::max(style.value, 0), 10) * 14.0;
        result.paragraph.headIndent = result.paragraph.firstLineHeadIndent + 14;
        break;
    case Case::metadata:
        result.size = 9.5;
        result.heavy = true;
        result.colour = DesktopPDFDocument::accent;
        break;
    case Case::title:
        result.size = 25;
        result.heavy = true;
        result.paragraph.lineSpacing = 5;
        break;
    case Case::summary:
        result.size = 12;
        result.heavy = true;
        result.colour = DesktopPDFDocument::muted;
        break;
    case Case::source:
        result.size = 8.5;
        result.colour = DesktopPDFDocument::accent;
        result.paragraph.wrapping = DesktopPDFDocument::Wrapping::character;
        break;
    case Case::quote:
        result.colour = DesktopPDFDocument::muted;
        result.paragraph.firstLineHeadIndent = 12;
        result.paragraph.headIndent = 12;
        break;
    case Case::preformatted:
        result.size = 9.5;
        result.paragraph.wrapping = DesktopPDFDocument::Wrapping::character;
        break;
    case Case::link:
        result.colour = DesktopPDFDocument::accent;
        break;
    case Case::caption:
        result.size = 9;
        result.colour = DesktopPDFDocument::muted;
        break;
    case Case::body:
        break;
    }
    return result;
}

guint16 colourChannel(double value)
{
    return static_cast<guint16>(std::lround(value * 65535));
}

void insertAttribute(PangoAttrList *list, PangoAttribute *attribute, guint start, guint end)
{
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

// One run of the kept text, in bytes of its UTF-8 form.
struct Piece
{
    int start = 0;
    int end = 0;
    DesktopPDFDocument::RunAttributes attributes;
    std::optional<QUrl> link;
};

// A stretch of the kept text that links to one address.
struct LinkStretch
{
    int start = 0;
    int end = 0;
    QUrl url;
};

struct LayoutDeleter
{
    void operator()(PangoLayout *layout) const { g_object_unref(layout); }
};
using LayoutPointer = std::unique_ptr<PangoLayout, LayoutDeleter>;

} // namespace

// One laid-out line, in pango units from the top of the layout.
struct DesktopPDFDocument::Line
{
    PangoLayoutLine *line = nullptr;
    int top = 0;
    int bottom = 0;
    int baseline = 0;
    int x = 0;
    int start = 0;
    int length = 0;
};

DesktopPDFDocument::DesktopPDFDocument(const QString &title, Language language)
    : m_language(language)
{
    PangoFontMap *fontMap = DesktopPDFFonts::fontMap();
    m_surface = cairo_pdf_surface_create_for_stream(appendToOutput, &m_output, pageWidth, pageHeight);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        throw DesktopPDFWriteError();
    }
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "K.M. Reader · CoreText");
    m_context = cairo_create(m_surface);
    if (cairo_status(m_context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_context);
        cairo_surface_destroy(m_surface);
        throw DesktopPDFWriteError();
    }
    m_pango = pango_font_map_create_context(fontMap);
    pango_cairo_update_context(m_context, m_pango);
    // Layout in PDF points, with unhinted metrics: the page is not a pixel grid.
    pango_cairo_context_set_resolution(m_pango, 72);
    pango_context_set_round_glyph_positions(m_pango, FALSE);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_pango, options);
    cairo_font_options_destroy(options);
}

DesktopPDFDocument::~DesktopPDFDocument()
{
    g_object_unref(m_pango);
    cairo_destroy(m_context);
    cairo_surface_destroy(m_surface);
}

void DesktopPDFDocument::setSourceColour(cairo_t *context, const Colour &colour)
{
    cairo_set_source_rgba(context, colour.red, colour.green, colour.blue, 1);
}

void DesktopPDFDocument::checkStatus() const
{
    if (cairo_status(m_context) != CAIRO_STATUS_SUCCESS || cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        throw DesktopPDFWriteError();
}

void DesktopPDFDocument::endOpenPage()
{
    cairo_restore(m_context);
    drawPageFurniture();
    cairo_show_page(m_context);
    checkStatus();
}

void DesktopPDFDocument::startPage()
{
    if (m_pageNumber > 0)
        endOpenPage();
    cairo_save(m_context);
    m_pageNumber += 1;
    m_cursor = textTop;
}

QByteArray DesktopPDFDocument::finish()
{
    const Drawn drawn = finishDrawing();
    return DesktopPDFTagging::addParagraphTexts(drawn.pdf, drawn.paragraphs, drawn.language);
}

DesktopPDFDocument::Drawn DesktopPDFDocument::finishDrawing()
{
    if (m_finished)
        throw DesktopPDFWriteError();
    m_finished = true;
    if (m_pageNumber > 0)
        endOpenPage();
    cairo_surface_finish(m_surface);
    checkStatus();
    return {m_output, m_paragraphs, raw(m_language)};
}

QString DesktopPDFDocument::fontName(const QString &text, bool bold, bool mono)
{
    const auto scalars = text.toUcs4();
    if (std::any_of(scalars.cbegin(), scalars.cend(), inUnicodeFontRanges))
        return QStringLiteral("ArialUnicodeMS");
    if (mono)
        return bold ? QStringLiteral("Menlo-Bold") : QStringLiteral("Menlo-Regular");
    return bold ? QStringLiteral("Helvetica-Bold") : QStringLiteral("Helvetica");
}

DesktopPDFFont DesktopPDFDocument::font(const QString &text, double size, bool bold, bool mono, bool italic)
{
    const QString name = fontName(text, bold, mono);
    const QString key = QStringList {name, sizeKey(size), bold ? QStringLiteral("true") : QStringLiteral("false"),
        italic ? QStringLiteral("true") : QStringLiteral("false")}
                            .join(u'|');
    const auto cached = m_fonts.constFind(key);
    if (cached != m_fonts.cend())
        return *cached;

    DesktopPDFFont made;
    made.name = name;
    made.size = size;
    // Only the Unicode font lacks a bold face of its own name; the others are chosen bold
    // by name.
    made.boldTrait = bold && name == QStringLiteral("ArialUnicodeMS");
    made.italicTrait = italic;
    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, name.toUtf8().constData());
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    if (made.boldTrait)
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (made.italicTrait)
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    made.description = std::shared_ptr<PangoFontDescription>(description, pango_font_description_free);
    return *m_fonts.insert(key, made);
}

DesktopPDFDocument::RunAttributes DesktopPDFDocument::attributes(const Style &style, const DesktopPDFRun &run)
{
    const StyleSettings styleSettings = settings(style);
    const bool heavy = styleSettings.heavy || run.bold;
    const bool mono = style.kind == Style::Case::preformatted || run.mono;
    return RunAttributes {
        .font = font(run.text, styleSettings.size, heavy, mono, run.italic),
        .colour = run.link ? accent : styleSettings.colour,
        .paragraph = styleSettings.paragraph,
        .language = m_language == Language::zh ? QStringLiteral("zh-CN") : raw(m_language),
    };
}

void DesktopPDFDocument::write(const QList<DesktopPDFRun> &runs, const Style &style, double gap)
{
    // Trim the joined text, then cut the runs to what is kept.
    QString joined;
    for (const DesktopPDFRun &run : runs)
        joined += run.text;
    const bool newlinesOnly = style.kind == Style::Case::preformatted;
    qsizetype first = 0;
    while (first < joined.size() && isTrimmable(joined.at(first), newlinesOnly))
        ++first;
    if (first == joined.size())
        return;
    qsizetype last = joined.size() - 1;
    while (isTrimmable(joined.at(last), newlinesOnly))
        --last;

    QByteArray text;
    std::vector<Piece> pieces;
    std::vector<LinkStretch> stretches;
    qsizetype offset = 0;
    for (const DesktopPDFRun &run : runs) {
        const qsizetype from = std::max(first, offset);
        const qsizetype to = std::min(last + 1, offset + run.text.size());
        offset += run.text.size();
        if (from >= to)
            continue;
        const QByteArray bytes = run.text.mid(from - (offset - run.text.size()), to - from).toUtf8();
        Piece piece {.start = static_cast<int>(text.size()),
            .end = static_cast<int>(text.size() + bytes.size()),
            .attributes = attributes(style, run),
            .link = run.link};
        text += bytes;
        if (piece.link) {
            if (!stretches.empty() && stretches.back().end == piece.start && stretches.back().url == *piece.link)
                stretches.back().end = piece.end;
            else
                stretches.push_back({piece.start, piece.end, *piece.link});
        }
        pieces.push_back(std::move(piece));
    }

    // One layout per block: its lines are the block's lines on every page it touches.
    const ParagraphSettings paragraph = pieces.front().attributes.paragraph;
    const double indentOffset = std::min(paragraph.firstLineHeadIndent, paragraph.headIndent);
    const LayoutPointer layout(pango_layout_new(m_pango));
    pango_layout_set_text(layout.get(), text.constData(), static_cast<int>(text.size()));
    pango_layout_set_width(layout.get(), static_cast<int>((columnWidth - indentOffset) * PANGO_SCALE));
    pango_layout_set_indent(
        layout.get(), static_cast<int>((paragraph.firstLineHeadIndent - paragraph.headIndent) * PANGO_SCALE));
    pango_layout_set_spacing(layout.get(), static_cast<int>(paragraph.lineSpacing * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), paragraph.wrapping == Wrapping::word ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
    PangoAttrList *list = pango_attr_list_new();
    insertAttribute(list, pango_attr_insert_hyphens_new(FALSE), 0, static_cast<guint>(text.size()));
    for (const Piece &piece : pieces) {
        const auto start = static_cast<guint>(piece.start);
        const auto end = static_cast<guint>(piece.end);
        insertAttribute(list, pango_attr_font_desc_new(piece.attributes.font.description.get()), start, end);
        const Colour &colour = piece.attributes.colour;
        insertAttribute(list,
            pango_attr_foreground_new(
                colourChannel(colour.red), colourChannel(colour.green), colourChannel(colour.blue)),
            start, end);
        insertAttribute(list,
            pango_attr_language_new(pango_language_from_string(piece.attributes.language.toUtf8().constData())), start,
            end);
    }
    pango_layout_set_attributes(layout.get(), list);
    pango_attr_list_unref(list);

    std::vector<Line> lines;
    PangoLayoutIter *iterator = pango_layout_get_iter(layout.get());
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iterator, nullptr, &logical);
        PangoLayoutLine *layoutLine = pango_layout_iter_get_line_readonly(iterator);
        lines.push_back(Line {.line = layoutLine,
            .top = logical.y,
            .bottom = logical.y + logical.height,
            .baseline = pango_layout_iter_get_baseline(iterator),
            .x = logical.x,
            .start = layoutLine->start_index,
            .length = layoutLine->length});
    } while (pango_layout_iter_next_line(iterator));
    pango_layout_iter_free(iterator);

    if (m_pageNumber == 0)
        startPage();
    const QString tagLanguage = raw(m_language);
    size_t next = 0;
    while (next < lines.size()) {
        if (m_checkCancelled)
            m_checkCancelled();
        const double available = m_cursor - bottomMargin;
        if (available < minimumFrameHeight) {
            startPage();
            continue;
        }
        // The frame: the longest run of whole lines from `next` that fits.
        const int frameTop = lines[next].top;
        size_t end = next;
        while (end < lines.size() && double(lines[end].bottom - frameTop) / PANGO_SCALE <= available)
            ++end;
        if (end == next) {
            if (m_cursor < textTop) {
                startPage();
                continue;
            }
            throw DesktopPDFWriteError();
        }

        const auto baselineOf
            = [&](const Line &line) { return m_cursor - double(line.baseline - frameTop) / PANGO_SCALE; };
        const int frameStart = lines[next].start;
        const int frameEnd = end < lines.size() ? lines[end].start : static_cast<int>(text.size());
        m_paragraphs.append({QString::fromUtf8(text.constData() + frameStart, frameEnd - frameStart), tagLanguage});

        cairo_save(m_context);
        cairo_tag_begin(m_context, "P", nullptr);
        for (size_t index = next; index < end; ++index) {
            const Line &line = lines[index];
            cairo_move_to(
                m_context, columnLeft + indentOffset + double(line.x) / PANGO_SCALE, cairoY(baselineOf(line)));
            pango_cairo_show_layout_line(m_context, line.line);
        }
        cairo_tag_end(m_context, "P");
        cairo_restore(m_context);

        // One annotation per line a link covers.
        for (size_t index = next; index < end; ++index) {
            const Line &line = lines[index];
            if (line.length == 0)
                continue;
            const double ascent = double(line.baseline - line.top) / PANGO_SCALE;
            const double descent = double(line.bottom - line.baseline) / PANGO_SCALE;
            for (const LinkStretch &stretch : stretches) {
                const int from = std::max(stretch.start, line.start);
                const int to = std::min(stretch.end, line.start + line.length);
                if (from >= to)
                    continue;
                int x1 = 0;
                int x2 = 0;
                pango_layout_line_index_to_x(line.line, from, FALSE, &x1);
                const char *lastCharacter = g_utf8_find_prev_char(text.constData(), text.constData() + to);
                pango_layout_line_index_to_x(line.line, static_cast<int>(lastCharacter - text.constData()), TRUE, &x2);
                annotateLink(stretch.url, columnLeft + indentOffset + double(line.x + std::min(x1, x2)) / PANGO_SCALE,
                    baselineOf(line) - descent, std::max(double(std::abs(x2 - x1)) / PANGO_SCALE, 1.0),
                    ascent + descent);
            }
        }

        const Line &lastLine = lines[end - 1];
        const double bottom = baselineOf(lastLine) - double(lastLine.bottom - lastLine.baseline) / PANGO_SCALE;
        next = end;
        m_cursor = bottom - gap;
        if (next < lines.size())
            startPage();
    }
}

void DesktopPDFDocument::annotateLink(const QUrl &url, double left, double bottom, double width, double height)
{
    const QString scheme = url.scheme();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http") && scheme != QStringLiteral("mailto"))
        return;
    const QString attributes = QStringLiteral("uri=%1 rect=[%2 %3 %4 %5]")
                                   .arg(tagString(QString::fromLatin1(url.toEncoded())), number(left),
                                       number(cairoY(bottom + height)), number(width), number(height));
    const QByteArray attributeBytes = attributes.toUtf8();
    cairo_tag_begin(m_context, CAIRO_TAG_LINK, attributeBytes.constData());
    cairo_tag_end(m_context, CAIRO_TAG_LINK);
}

double DesktopPDFDocument::singleLineWidth(const QString &text, const DesktopPDFFont &font)
{
    const LayoutPointer layout(pango_layout_new(m_pango));
    const QByteArray bytes = text.toUtf8();
    pango_layout_set_text(layout.get(), bytes.constData(), static_cast<int>(bytes.size()));
    pango_layout_set_font_description(layout.get(), font.description.get());
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout.get(), 0), nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

void DesktopPDFDocument::drawSingleLine(
    const QString &text, const DesktopPDFFont &font, const Colour &colour, double x, double baseline)
{
    const LayoutPointer layout(pango_layout_new(m_pango));
    const QByteArray bytes = text.toUtf8();
    pango_layout_set_text(layout.get(), bytes.constData(), static_cast<int>(bytes.size()));
    pango_layout_set_font_description(layout.get(), font.description.get());
    setSourceColour(m_context, colour);
    cairo_move_to(m_context, x, cairoY(baseline));
    pango_cairo_show_layout_line(m_context, pango_layout_get_line_readonly(layout.get(), 0));
}

void DesktopPDFDocument::drawPageFurniture()
{
    cairo_save(m_context);
    const QString header = websiteHost().toUpper();
    drawSingleLine(header, font(header, 9, true, false, false), accent, columnLeft, headerBaseline);

    setSourceColour(m_context, line);
    cairo_rectangle(m_context, columnLeft, cairoY(hairlineY + hairlineHeight), columnWidth, hairlineHeight);
    cairo_fill(m_context);

    const QString mark = QStringLiteral("K.M.");
    drawSingleLine(mark, font(mark, 8, false, false, false), muted, columnLeft, footerBaseline);
    const QString page = QString::number(m_pageNumber);
    const DesktopPDFFont pageFont = font(page, 8, false, false, false);
    drawSingleLine(page, pageFont, muted, columnRight - singleLineWidth(page, pageFont), footerBaseline);
    cairo_restore(m_context);
}

} // namespace nvl
