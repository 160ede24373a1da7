#include "WrittenPDF.h"
#include "reader/pdf/DesktopPDFDocument.h"
#include "reader/pdf/DesktopPDFExport.h"
#include "reader/pdf/DesktopPDFTagging.h"
#include "reader/pdf/DesktopPDFWriteError.h"
#include "support/TaskOutcome.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

using namespace Qt::StringLiterals;
using namespace nvl;

using nvl::testing::runTool;
using nvl::testing::WrittenPDF;

namespace {

using Style = DesktopPDFDocument::Style;

DesktopPDFRun taggedRun(const QString &text)
{
    DesktopPDFRun made;
    made.text = text;
    return made;
}

// A document of two paragraphs as cairo closed it, its tags not yet completed.
DesktopPDFDocument::Drawn twoParagraphs()
{
    DesktopPDFDocument document(u"Two paragraphs"_s, Language::en);
    document.startPage();
    document.write({taggedRun(u"First paragraph."_s)}, Style::body(), 9);
    document.write({taggedRun(u"Second paragraph."_s)}, Style::body(), 9);
    return document.finishDrawing();
}

// The catalogue's /Lang and /MarkInfo /Marked of a finished file ("<none>" when absent).
struct Catalogue
{
    QString language;
    QString marked;
};

Catalogue catalogueOf(const QByteArray &pdf)
{
    QPDF document;
    document.processMemoryFile("test.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    QPDFObjectHandle root = document.getRoot();
    QPDFObjectHandle language = root.getKey("/Lang");
    QPDFObjectHandle marked = root.getKey("/MarkInfo").isDictionary() ? root.getKey("/MarkInfo").getKey("/Marked")
                                                                      : QPDFObjectHandle::newNull();
    return {language.isString() ? QString::fromStdString(language.getUTF8Value()) : u"<none>"_s,
        marked.isBool() ? (marked.getBoolValue() ? u"true"_s : u"false"_s) : u"<none>"_s};
}

// What pdfinfo says on its "Tagged:" line.
QString taggedLine(const WrittenPDF &pdf)
{
    const QStringList lines = runTool(u"pdfinfo"_s, {pdf.path()}).output.split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(u"Tagged:"_s))
            return line.sliced(7).trimmed();
    }
    return u"<no Tagged line>"_s;
}

TEST(DesktopPDFTagging, ExportIsTaggedInTheArticlesLanguage)
{
    const struct
    {
        Language language;
        QString title;
        QString expected;
    } cases[] = {
        {Language::en, u"Small Things Done Well"_s, u"en"_s},
        {Language::zh, u"小事做好"_s, u"zh"_s},
        {Language::th, u"ทำสิ่งเล็กๆ ให้ดี"_s, u"th"_s},
        {Language::ja, u"小さなことを丁寧に"_s, u"ja"_s},
    };
    for (const auto &item : cases) {
        Entry entry;
        entry.key = RecordKey {item.language, u"/journal/small-things/"_s};
        entry.shelf = Shelf::journal;
        entry.title = item.title;
        entry.url = Url(u"https://norvale.example/journal/small-things/"_s);
        Article article;
        article.body = u"<p>One paragraph of the body.</p>"_s;
        const auto outcome = nvl::testing::finish(DesktopPDFExport::make(entry, article, nullptr, Copy(Language::en)));
        ASSERT_TRUE(outcome.value) << outcome.describe();

        const WrittenPDF pdf(*outcome.value);
        EXPECT_EQ(pdf.qpdfCheck(), 0) << item.expected.toStdString();
        EXPECT_EQ(taggedLine(pdf), u"yes"_s) << item.expected.toStdString();
        const Catalogue catalogue = catalogueOf(*outcome.value);
        EXPECT_EQ(catalogue.language, item.expected);
        EXPECT_EQ(catalogue.marked, u"true"_s) << item.expected.toStdString();
    }
}

TEST(DesktopPDFTagging, CairosFileAloneIsNotMarkedTagged)
{
    // The pass is what marks the file: cairo's own output carries the structure tree but
    // neither the mark nor the language, which is why readers took it for untagged.
    const DesktopPDFDocument::Drawn drawn = twoParagraphs();
    const Catalogue before = catalogueOf(drawn.pdf);
    EXPECT_EQ(before.language, u"<none>"_s);
    EXPECT_EQ(before.marked, u"<none>"_s);
    EXPECT_EQ(taggedLine(WrittenPDF(drawn.pdf)), u"no"_s);
    EXPECT_EQ(taggedLine(WrittenPDF(DesktopPDFTagging::addParagraphTexts(drawn.pdf, drawn.paragraphs, drawn.language))),
        u"yes"_s);
}

TEST(DesktopPDFTagging, RefusesATagListThatDoesNotMatchTheDrawnParagraphs)
{
    const DesktopPDFDocument::Drawn drawn = twoParagraphs();
    ASSERT_EQ(drawn.paragraphs.size(), 2);
    const DesktopPDFParagraphTag extra {u"Not drawn."_s, u"en"_s};
    const struct
    {
        const char *name;
        QList<DesktopPDFParagraphTag> tags;
    } cases[] = {
        {"one more", drawn.paragraphs + QList<DesktopPDFParagraphTag> {extra}},
        {"one fewer", drawn.paragraphs.first(1)},
        {"empty", {}},
    };
    for (const auto &item : cases) {
        EXPECT_THROW(DesktopPDFTagging::addParagraphTexts(drawn.pdf, item.tags, drawn.language), DesktopPDFWriteError)
            << item.name;
    }
    // The matching list goes through.
    EXPECT_NO_THROW(DesktopPDFTagging::addParagraphTexts(drawn.pdf, drawn.paragraphs, drawn.language));
}

TEST(DesktopPDFTagging, AFileWithoutTextIsNotMarkedTaggedAndTakesNoTags)
{
    // A page with nothing tagged on it: cairo writes no structure tree, and a file that
    // claimed to be tagged without one would be a lie.
    DesktopPDFDocument document(u"Blank"_s, Language::ko);
    document.startPage();
    const DesktopPDFDocument::Drawn drawn = document.finishDrawing();
    ASSERT_TRUE(drawn.paragraphs.isEmpty());
    const QByteArray finished = DesktopPDFTagging::addParagraphTexts(drawn.pdf, {}, drawn.language);
    const Catalogue catalogue = catalogueOf(finished);
    EXPECT_EQ(catalogue.language, u"ko"_s);
    EXPECT_EQ(catalogue.marked, u"<none>"_s);
    EXPECT_EQ(taggedLine(WrittenPDF(finished)), u"no"_s);

    EXPECT_THROW(DesktopPDFTagging::addParagraphTexts(drawn.pdf, {{u"Not drawn."_s, u"ko"_s}}, drawn.language),
        DesktopPDFWriteError);
}

} // namespace
