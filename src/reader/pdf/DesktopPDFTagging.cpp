#include "reader/pdf/DesktopPDFTagging.h"

#include "reader/pdf/DesktopPDFWriteError.h"

#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

namespace nvl::DesktopPDFTagging {

namespace {

// Structure elements are reached through /K only; marked-content and object
// references (annotations) hang off it as dictionaries without /S and end the walk.
void collectParagraphs(QPDFObjectHandle element, std::vector<QPDFObjectHandle> &paragraphs, int depth)
{
    if (depth > 64)
        throw DesktopPDFWriteError();
    if (element.isArray()) {
        for (QPDFObjectHandle kid : element.aitems())
            collectParagraphs(kid, paragraphs, depth + 1);
        return;
    }
    if (!element.isDictionary())
        return;
    QPDFObjectHandle kind = element.getKey("/S");
    if (kind.isName() && kind.getName() == "/P")
        paragraphs.push_back(element);
    collectParagraphs(element.getKey("/K"), paragraphs, depth + 1);
}

} // namespace

QByteArray addParagraphTexts(const QByteArray &pdf, const QList<DesktopPDFParagraphTag> &tags, const QString &language)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("article.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));

        QPDFObjectHandle catalogue = document.getRoot();
        // cairo writes no structure tree for a file without tagged text.
        QPDFObjectHandle structure = catalogue.getKey("/StructTreeRoot");
        std::vector<QPDFObjectHandle> paragraphs;
        collectParagraphs(structure, paragraphs, 0);
        if (paragraphs.size() != static_cast<size_t>(tags.size()))
            throw DesktopPDFWriteError();
        for (size_t index = 0; index < paragraphs.size(); ++index) {
            const DesktopPDFParagraphTag &tag = tags.at(static_cast<qsizetype>(index));
            paragraphs[index].replaceKey(
                "/ActualText", QPDFObjectHandle::newUnicodeString(tag.actualText.toStdString()));
            paragraphs[index].replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(tag.language.toStdString()));
        }
        catalogue.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(language.toStdString()));
        if (structure.isDictionary()) {
            QPDFObjectHandle markInfo = QPDFObjectHandle::newDictionary();
            markInfo.replaceKey("/Marked", QPDFObjectHandle::newBool(true));
            catalogue.replaceKey("/MarkInfo", markInfo);
        }

        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.write();
        // cairo's own output must read without repairs: anything qpdf had to mend is a
        // file the user would get broken.
        if (document.anyWarnings())
            throw DesktopPDFWriteError();
        const auto buffer = writer.getBufferSharedPointer();
        return QByteArray(
            reinterpret_cast<const char *>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
    } catch (const DesktopPDFWriteError &) {
        throw;
    } catch (const std::exception &) {
        throw DesktopPDFWriteError();
    }
}

} // namespace nvl::DesktopPDFTagging
