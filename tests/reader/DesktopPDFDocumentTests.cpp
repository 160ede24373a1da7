#include "WrittenPDF.h"
#include "library/Site.h"
#include "reader/pdf/DesktopPDFDocument.h"
#include "reader/pdf/DesktopPDFFonts.h"
#include "reader/pdf/DesktopPDFWriteError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;

using nvl::testing::runTool;
using nvl::testing::screensDirectory;
using nvl::testing::ToolResult;
using nvl::testing::WrittenPDF;

namespace {

using Style = DesktopPDFDocument::Style;

DesktopPDFRun run(const QString &text, bool bold = false, bool italic = false, bool mono = false)
{
    DesktopPDFRun made;
    made.text = text;
    made.bold = bold;
    made.italic = italic;
    made.mono = mono;
    return made;
}

DesktopPDFRun linked(const QString &text, const QString &url)
{
    DesktopPDFRun made = run(text);
    made.link = QUrl(url);
    return made;
}

struct Paragraph
{
    QString actualText;
    QString language;
};

void collectParagraphs(QPDFObjectHandle element, std::vector<Paragraph> &paragraphs)
{
    if (element.isArray()) {
        for (QPDFObjectHandle kid : element.aitems())
            collectParagraphs(kid, paragraphs);
        return;
    }
    if (!element.isDictionary())
        return;
    QPDFObjectHandle kind = element.getKey("/S");
    if (kind.isName() && kind.getName() == "/P") {
        QPDFObjectHandle actualText = element.getKey("/ActualText");
        QPDFObjectHandle language = element.getKey("/Lang");
        paragraphs.push_back({actualText.isString() ? QString::fromStdString(actualText.getUTF8Value()) : u"<none>"_s,
            language.isString() ? QString::fromStdString(language.getUTF8Value()) : u"<none>"_s});
    }
    collectParagraphs(element.getKey("/K"), paragraphs);
}

std::vector<Paragraph> paragraphs(const QByteArray &pdf)
{
    QPDF document;
    document.processMemoryFile("test.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    std::vector<Paragraph> result;
    collectParagraphs(document.getRoot().getKey("/StructTreeRoot"), result);
    return result;
}

struct Annotation
{
    int page = 0;
    QString uri;
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};

std::vector<Annotation> linkAnnotations(const QByteArray &pdf)
{
    QPDF document;
    document.processMemoryFile("test.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    std::vector<Annotation> result;
    int pageNumber = 0;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(document).getAllPages()) {
        ++pageNumber;
        QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
        if (!annotations.isArray())
            continue;
        for (QPDFObjectHandle annotation : annotations.aitems()) {
            QPDFObjectHandle subtype = annotation.getKey("/Subtype");
            if (!subtype.isName() || subtype.getName() != "/Link")
                continue;
            QPDFObjectHandle::Rectangle rect = annotation.getKey("/Rect").getArrayAsRectangle();
            QPDFObjectHandle action = annotation.getKey("/A");
            QPDFObjectHandle uri = action.isDictionary() ? action.getKey("/URI") : QPDFObjectHandle::newNull();
            result.push_back({pageNumber, uri.isString() ? QString::fromStdString(uri.getUTF8Value()) : QString(),
                rect.llx, rect.lly, rect.urx, rect.ury});
        }
    }
    return result;
}

QString documentInfo(const QByteArray &pdf, const char *key)
{
    QPDF document;
    document.processMemoryFile("test.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    QPDFObjectHandle value = document.getTrailer().getKey("/Info").getKey(key);
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

QString longSentence(int words)
{
    QStringList list;
    for (int index = 0; index < words; ++index)
        list << u"word%1"_s.arg(index);
    return list.join(u' ');
}

// --- fonts -----------------------------------------------------------------------------

struct MappingCase
{
    const char *name;
    char32_t character;
    const char *family;
    PangoWeight weight;
    const char *language = "en";
};

TEST(DesktopPDFDocumentTests, EveryFontNameReachesItsOwnFamily)
{
    const MappingCase cases[] = {
        {"Helvetica", U'a', "Nimbus Sans", PANGO_WEIGHT_NORMAL},
        {"Helvetica-Bold", U'a', "Nimbus Sans", PANGO_WEIGHT_BOLD},
        {"Menlo-Regular", U'a', "DejaVu Sans Mono", PANGO_WEIGHT_NORMAL},
        {"Menlo-Bold", U'a', "DejaVu Sans Mono", PANGO_WEIGHT_BOLD},
        {"ArialUnicodeMS", U'中', "Noto Sans CJK SC", PANGO_WEIGHT_NORMAL},
        {"ArialUnicodeMS", U'한', "Noto Sans CJK SC", PANGO_WEIGHT_NORMAL},
        {"ArialUnicodeMS", U'ก', "Noto Sans Thai", PANGO_WEIGHT_NORMAL},
        {"ArialUnicodeMS", U'中', "Noto Sans CJK SC", PANGO_WEIGHT_NORMAL, "zh-cn"},
        {"ArialUnicodeMS", U'中', "Noto Sans CJK JP", PANGO_WEIGHT_NORMAL, "ja"},
        {"ArialUnicodeMS", U'한', "Noto Sans CJK KR", PANGO_WEIGHT_NORMAL, "ko"},
        {"ArialUnicodeMS", U'ก', "Noto Sans Thai", PANGO_WEIGHT_NORMAL, "th"},
    };
    PangoFontMap *map = DesktopPDFFonts::fontMap();
    PangoContext *context = pango_font_map_create_context(map);
    for (const MappingCase &mapping : cases) {
        PangoFontDescription *description = pango_font_description_from_string("Sans 12");
        pango_font_description_set_family(description, mapping.name);
        PangoFontset *fontset
            = pango_font_map_load_fontset(map, context, description, pango_language_from_string(mapping.language));
        ASSERT_NE(fontset, nullptr) << mapping.name;
        PangoFont *font = pango_fontset_get_font(fontset, mapping.character);
        PangoFontDescription *found = pango_font_describe(font);
        EXPECT_STREQ(pango_font_description_get_family(found), mapping.family)
            << mapping.name << " " << mapping.language;
        EXPECT_EQ(pango_font_description_get_weight(found), mapping.weight) << mapping.name << " " << mapping.language;
        pango_font_description_free(found);
        g_object_unref(font);
        g_object_unref(fontset);
        pango_font_description_free(description);
    }
    g_object_unref(context);
}

struct FontCase
{
    const char *what;
    Style style;
    DesktopPDFRun run;
    DesktopPDFFont expected;
};

TEST(DesktopPDFDocumentTests, RunsPickTheirFontByScriptWeightAndStyle)
{
    const FontCase cases[] = {
        {"Chinese title", Style::title(), run(u"标题"_s), {u"ArialUnicodeMS"_s, 25, true, false, {}}},
        {"English title", Style::title(), run(u"Title"_s), {u"Helvetica-Bold"_s, 25, false, false, {}}},
        {"summary is medium", Style::summary(), run(u"Gist"_s), {u"Helvetica-Bold"_s, 12, false, false, {}}},
        {"bold code", Style::preformatted(), run(u"x = 1"_s, true), {u"Menlo-Bold"_s, 9.5, false, false, {}}},
        {"code", Style::preformatted(), run(u"x = 1"_s), {u"Menlo-Regular"_s, 9.5, false, false, {}}},
        {"inline code", Style::body(), run(u"f()"_s, false, false, true), {u"Menlo-Regular"_s, 11.5, false, false, {}}},
        {"italic body", Style::body(), run(u"so"_s, false, true), {u"Helvetica"_s, 11.5, false, true, {}}},
        {"Thai word in a Latin run", Style::body(), run(u"say สวัสดี now"_s),
            {u"ArialUnicodeMS"_s, 11.5, false, false, {}}},
        {"Latin run", Style::body(), run(u"plain"_s), {u"Helvetica"_s, 11.5, false, false, {}}},
        {"Hangul", Style::caption(), run(u"한국어"_s), {u"ArialUnicodeMS"_s, 9, false, false, {}}},
        {"heading 2", Style::heading(2), run(u"Head"_s), {u"Helvetica-Bold"_s, 14, false, false, {}}},
        {"heading 3", Style::heading(3), run(u"Head"_s), {u"Helvetica-Bold"_s, 12.5, false, false, {}}},
        {"source line", Style::source(), run(u"https://x"_s), {u"Helvetica"_s, 8.5, false, false, {}}},
    };
    DesktopPDFDocument document(u"Fonts"_s, Language::en);
    for (const FontCase &fontCase : cases)
        EXPECT_EQ(document.attributes(fontCase.style, fontCase.run).font, fontCase.expected) << fontCase.what;
}

struct StyleCase
{
    const char *what;
    Style style;
    bool linkedRun;
    DesktopPDFDocument::Colour colour;
    DesktopPDFDocument::ParagraphSettings paragraph;
};

TEST(DesktopPDFDocumentTests, StylesSetColourIndentsSpacingAndWrapping)
{
    using D = DesktopPDFDocument;
    const StyleCase cases[] = {
        {"heading", Style::heading(1), false, D::accent, {4, 0, 0, D::Wrapping::word}},
        {"bullet 0", Style::bullet(0), false, D::ink, {4, 0, 14, D::Wrapping::word}},
        {"bullet 12 stops at 10", Style::bullet(12), false, D::ink, {4, 140, 154, D::Wrapping::word}},
        {"title", Style::title(), false, D::ink, {5, 0, 0, D::Wrapping::word}},
        {"summary", Style::summary(), false, D::muted, {4, 0, 0, D::Wrapping::word}},
        {"metadata", Style::metadata(), false, D::accent, {4, 0, 0, D::Wrapping::word}},
        {"source", Style::source(), false, D::accent, {4, 0, 0, D::Wrapping::character}},
        {"quote", Style::quote(), false, D::muted, {4, 12, 12, D::Wrapping::word}},
        {"preformatted", Style::preformatted(), false, D::ink, {4, 0, 0, D::Wrapping::character}},
        {"link style", Style::link(), false, D::accent, {4, 0, 0, D::Wrapping::word}},
        {"caption", Style::caption(), false, D::muted, {4, 0, 0, D::Wrapping::word}},
        {"body", Style::body(), false, D::ink, {4, 0, 0, D::Wrapping::word}},
        {"linked run in a quote", Style::quote(), true, D::accent, {4, 12, 12, D::Wrapping::word}},
    };
    DesktopPDFDocument document(u"Styles"_s, Language::en);
    for (const StyleCase &styleCase : cases) {
        const DesktopPDFRun text = styleCase.linkedRun ? linked(u"a"_s, u"https://a.test/"_s) : run(u"a"_s);
        const DesktopPDFDocument::RunAttributes attributes = document.attributes(styleCase.style, text);
        EXPECT_EQ(attributes.colour, styleCase.colour) << styleCase.what;
        EXPECT_EQ(attributes.paragraph, styleCase.paragraph) << styleCase.what;
    }
}

TEST(DesktopPDFDocumentTests, TextLanguageIsRegionalForChineseOnlyAndTagsCarryTheCode)
{
    struct Case
    {
        Language language;
        QString text;
        QString tag;
    };
    for (const Case &languageCase : {Case {Language::zh, u"zh-CN"_s, u"zh"_s}, Case {Language::ja, u"ja"_s, u"ja"_s},
             Case {Language::th, u"th"_s, u"th"_s}, Case {Language::id, u"id"_s, u"id"_s}}) {
        DesktopPDFDocument document(u"t"_s, languageCase.language);
        EXPECT_EQ(document.attributes(Style::body(), run(u"字"_s)).language, languageCase.text);
        document.startPage();
        document.write({run(u"字 a"_s)}, Style::body(), 0);
        const std::vector<Paragraph> tags = paragraphs(document.finish());
        ASSERT_EQ(tags.size(), 1U);
        EXPECT_EQ(tags[0].language, languageCase.tag);
        EXPECT_EQ(tags[0].actualText, u"字 a"_s);
    }
}

// --- layout and pages ------------------------------------------------------------------

TEST(DesktopPDFDocumentTests, BlankTextDrawsNothingAndKeepsTheCursor)
{
    DesktopPDFDocument document(u"Blank"_s, Language::en);
    document.startPage();
    document.setCursor(70);
    document.write({run(u"  \n"_s), run(u"\u00a0\t"_s), run(u"\u2028"_s)}, Style::body(), 20);
    document.write({}, Style::body(), 20);
    EXPECT_EQ(document.cursor(), 70);
    EXPECT_EQ(document.pageNumber(), 1);
    EXPECT_EQ(paragraphs(document.finish()).size(), 0U);
}

TEST(DesktopPDFDocumentTests, WriteBreaksThePageBelowEighteenPointsLeft)
{
    struct Case
    {
        double cursor;
        int page;
    };
    for (const Case &threshold : {Case {78, 2}, Case {79, 1}}) {
        DesktopPDFDocument document(u"Threshold"_s, Language::en);
        document.startPage();
        document.setCursor(threshold.cursor);
        document.write({run(u"One short line."_s)}, Style::body(), 0);
        EXPECT_EQ(document.pageNumber(), threshold.page) << threshold.cursor;
        // One line of 11.5 points below the top it started from.
        const double top = threshold.page == 1 ? threshold.cursor : DesktopPDFDocument::textTop;
        EXPECT_LE(document.cursor(), top - 11.5) << threshold.cursor;
        EXPECT_GE(document.cursor(), top - 18) << threshold.cursor;
        EXPECT_EQ(document.finish().isEmpty(), false);
    }
}

TEST(DesktopPDFDocumentTests, ParagraphSplitAcrossPagesIsTaggedOncePerPage)
{
    QString text;
    for (int index = 0; index < 30; ++index)
        text += u"这是第%1句话，用来把段落拉长。"_s.arg(index);
    DesktopPDFDocument document(u"分页"_s, Language::zh);
    document.startPage();
    document.setCursor(DesktopPDFDocument::bottomMargin + 50); // a body paragraph with 50 points left
    document.write({run(u"  "_s + text + u" "_s)}, Style::body(), 10);
    EXPECT_EQ(document.pageNumber(), 2);
    const double cursorAfter = document.cursor();
    EXPECT_LT(cursorAfter, DesktopPDFDocument::textTop - 10);
    const QByteArray pdf = document.finish();

    const std::vector<Paragraph> tags = paragraphs(pdf);
    ASSERT_EQ(tags.size(), 2U);
    EXPECT_FALSE(tags[0].actualText.isEmpty());
    EXPECT_FALSE(tags[1].actualText.isEmpty());
    EXPECT_EQ(tags[0].actualText + tags[1].actualText, text);
    EXPECT_EQ(tags[0].language, u"zh"_s);
    EXPECT_EQ(tags[1].language, u"zh"_s);

    const WrittenPDF written(pdf);
    EXPECT_EQ(written.qpdfCheck(), 0);
    const QString first = written.text(1).remove(QRegularExpression(u"\\s"_s));
    const QString second = written.text(2).remove(QRegularExpression(u"\\s"_s));
    EXPECT_TRUE(first.contains(u"这是第0句话"_s)) << first.toStdString();
    EXPECT_TRUE(text.endsWith(tags[1].actualText));
    EXPECT_TRUE(second.contains(tags[1].actualText.right(10))) << second.toStdString();
    EXPECT_TRUE(written.fonts().contains(u"NotoSansCJK"_s)) << written.fonts().toStdString();
}

TEST(DesktopPDFDocumentTests, WrappedLinkGetsOneAnnotationPerLine)
{
    DesktopPDFDocument document(u"Links"_s, Language::en);
    document.startPage();
    const QString quoted = u"https://example.test/it's\\here"_s;
    document.write(
        {run(longSentence(12) + u" "_s), linked(longSentence(14), quoted), run(u" after"_s)}, Style::body(), 10);
    document.write({run(u"mail "_s), linked(u"me"_s, u"mailto:me@example.test"_s), run(u" or "_s),
                       linked(u"there"_s, u"ftp://example.test/file"_s)},
        Style::body(), 10);
    const QByteArray pdf = document.finish();

    const std::vector<Annotation> annotations = linkAnnotations(pdf);
    ASSERT_EQ(annotations.size(), 3U);
    const QString encoded = QString::fromLatin1(QUrl(quoted).toEncoded());
    EXPECT_EQ(annotations[0].uri, encoded);
    EXPECT_EQ(annotations[1].uri, encoded);
    EXPECT_EQ(annotations[2].uri, u"mailto:me@example.test"_s);
    // The first part ends the first line at the right, the second starts the next line at
    // the left edge of the column, one line lower.
    EXPECT_GT(annotations[0].left, DesktopPDFDocument::columnLeft + 50);
    EXPECT_NEAR(annotations[1].left, DesktopPDFDocument::columnLeft, 0.5);
    EXPECT_LT(annotations[1].top, annotations[0].top - 10);
    EXPECT_NEAR(annotations[0].top, DesktopPDFDocument::textTop, 0.5);
    EXPECT_LE(annotations[0].right, DesktopPDFDocument::columnRight + 0.5);
    EXPECT_EQ(WrittenPDF(pdf).qpdfCheck(), 0);
}

TEST(DesktopPDFDocumentTests, CancellationStopsBeforeTheNextFrame)
{
    struct Cancelled
    {
    };
    DesktopPDFDocument document(u"Cancel"_s, Language::en);
    document.startPage();
    int checks = 0;
    document.setCancellationCheck([&checks] {
        if (++checks == 2)
            throw Cancelled {};
    });
    document.setCursor(DesktopPDFDocument::bottomMargin + 40);
    EXPECT_THROW(document.write({run(longSentence(400))}, Style::body(), 0), Cancelled);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(document.pageNumber(), 2);
}

TEST(DesktopPDFDocumentTests, FooterNumbersEveryPageAtTheRightEdge)
{
    DesktopPDFDocument document(u"Pages"_s, Language::en);
    for (int page = 0; page < 12; ++page) {
        document.startPage();
        document.write({run(u"Page text %1"_s.arg(page + 1))}, Style::body(), 0);
    }
    const QByteArray pdf = document.finish();
    const WrittenPDF written(pdf);
    EXPECT_EQ(written.qpdfCheck(), 0);
    EXPECT_NEAR(written.wordRightEdge(12, u"12"_s), DesktopPDFDocument::columnRight, 0.3);
    EXPECT_NEAR(written.wordRightEdge(1, u"1"_s), DesktopPDFDocument::columnRight, 0.3);
    const QString first = written.text(1);
    EXPECT_TRUE(first.contains(websiteHost().toUpper())) << first.toStdString();
    EXPECT_TRUE(first.contains(u"K.M."_s));
}

TEST(DesktopPDFDocumentTests, ArticleInEveryScriptReadsBackInOrder)
{
    DesktopPDFDocument document(u"Seven scripts"_s, Language::en);
    document.startPage();
    document.write({run(u"Seven scripts"_s)}, Style::title(), 12);
    document.write({run(u"A summary of the page."_s)}, Style::summary(), 10);
    document.write({run(u"Opening heading"_s)}, Style::heading(2), 8);
    document.write({run(u"Latin body text, "_s), run(u"bold"_s, true), run(u" and "_s), run(u"italic"_s, false, true),
                       run(u"."_s)},
        Style::body(), 10);
    document.write({run(u"中文段落文字"_s)}, Style::body(), 10);
    document.write({run(u"日本語の文章です"_s)}, Style::body(), 10);
    document.write({run(u"한국어 문장입니다"_s)}, Style::body(), 10);
    document.write({run(u"ภาษาไทยสวัสดี"_s)}, Style::body(), 10);
    document.write({run(u"Tiếng Việt có dấu"_s)}, Style::body(), 10);
    document.write({run(u"•  "_s), run(u"First item"_s)}, Style::bullet(0), 4);
    document.write({run(u"•  "_s), run(u"Nested item"_s)}, Style::bullet(1), 10);
    document.write({run(u"  let x = 1\n  let y = 2"_s)}, Style::preformatted(), 10);
    document.write({run(u"A quoted line."_s)}, Style::quote(), 10);
    document.write({run(u"A caption."_s)}, Style::caption(), 10);
    const QByteArray pdf = document.finish();

    EXPECT_EQ(documentInfo(pdf, "/Title"), u"Seven scripts"_s);
    EXPECT_EQ(documentInfo(pdf, "/Creator"), u"K.M. Reader · CoreText"_s);
    const std::vector<Paragraph> tags = paragraphs(pdf);
    ASSERT_EQ(tags.size(), 14U);
    EXPECT_EQ(tags[0].actualText, u"Seven scripts"_s);
    EXPECT_EQ(tags[11].actualText, u"  let x = 1\n  let y = 2"_s);
    EXPECT_EQ(tags[7].language, u"en"_s);

    const WrittenPDF written(pdf);
    EXPECT_EQ(written.qpdfCheck(), 0);
    // pdftotext breaks Thai words where glyph advances leave a gap; order is what counts.
    const QString text = written.text(1).remove(QRegularExpression(u"[ \\t]"_s));
    const QStringList order = {u"Sevenscripts"_s, u"Asummary"_s, u"Openingheading"_s, u"boldanditalic"_s,
        u"中文段落文字"_s, u"日本語の文章です"_s, u"한국어문장입니다"_s, u"ภาษาไทยสวัสดี"_s, u"TiếngViệtcódấu"_s,
        u"Firstitem"_s, u"Nesteditem"_s, u"letx=1"_s, u"Aquotedline."_s, u"Acaption."_s};
    qsizetype from = 0;
    for (const QString &piece : order) {
        const qsizetype at = text.indexOf(piece, from);
        EXPECT_GE(at, from) << piece.toStdString() << "\n" << text.toStdString();
        if (at >= 0)
            from = at + piece.size();
    }
    const QString fonts = written.fonts();
    for (const QString &face : {u"NimbusSans-Regular"_s, u"NimbusSans-Bold"_s, u"NimbusSans-Italic"_s,
             u"DejaVuSansMono"_s, u"NotoSansCJK"_s, u"NotoSansThai"_s})
        EXPECT_TRUE(fonts.contains(face)) << face.toStdString() << "\n" << fonts.toStdString();

    const QString screen = screensDirectory() + u"/pdf-writer-page1"_s;
    const ToolResult render = runTool(u"pdftoppm"_s,
        {u"-png"_s, u"-r"_s, u"100"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, written.path(), screen});
    EXPECT_EQ(render.exitCode, 0);
    EXPECT_TRUE(QFile::exists(screen + u".png"_s));
}

} // namespace
