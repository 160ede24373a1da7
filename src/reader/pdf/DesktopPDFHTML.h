#pragma once

#include "reader/pdf/DesktopPDFBlock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QXmlStreamReader;

namespace nvl {

// Reads an article body into the flat list of blocks that the PDF page writer lays out.
//
// The reader is strict: the body must be well-formed XML once void elements are closed
// and a few common named entities are written as numbers; anything else refuses the
// whole article, so an export never shows half a body. No lenient HTML recovery, no DTD,
// no external entities, and CDATA sections, comments and processing instructions are
// dropped rather than shown.
class DesktopPDFHTML
{
public:
    // The blocks of `html` in document order, with links and image sources resolved
    // against `source`. Throws FileError (no path, "The file isn't in the correct
    // format.") when the body is refused or does not parse; nothing partial is returned.
    static QList<DesktopPDFBlock> blocks(const QString &html, const QUrl &source);

    // The message of the refusal.
    static QString corruptFileReason();

private:
    // One element of the parsed body: its name lower-cased, its attributes with names as
    // written (matching is case-sensitive), its children in order.
    struct Node
    {
        using Child = std::variant<QString, std::unique_ptr<Node>>;
        QString tag;
        QHash<QString, QString> attributes;
        std::vector<Child> children;
    };

    explicit DesktopPDFHTML(const QUrl &source);

    static QString rewritten(const QString &html);
    void parse(const QString &body);
    void startElement(const QXmlStreamReader &reader);
    void characters(const QString &text);
    void endElement();

    void visit(
        const Node &node, const DesktopPDFStyle &style, const DesktopPDFRun &inherited, int listDepth, bool listItem);
    void visitChildren(const Node &node, const DesktopPDFStyle &style, const DesktopPDFRun &run, int listDepth,
        bool listItem, bool collapse = true);
    void visitListItemParagraph(
        const Node &node, const DesktopPDFStyle &style, const DesktopPDFRun &run, int listDepth);
    void visitPreformatted(const Node &node, const DesktopPDFRun &run, int listDepth);
    void emitImage(const Node &node, const DesktopPDFRun &run);
    void emitList(const Node &list, int depth, const DesktopPDFRun &inherited);
    void emitTable(const Node &table, const DesktopPDFRun &inherited);
    void emitTableRow(const Node &row, const DesktopPDFRun &inherited);
    void append(const DesktopPDFStyle &style, const DesktopPDFRun &run, const QString &text);
    void flush();

    static bool isHidden(const Node &node);
    std::optional<QUrl> resolved(const Node &node, const QString &attribute) const;

    std::vector<Node *> m_stack;
    std::unique_ptr<Node> m_root;
    QList<DesktopPDFBlock> m_output;
    QList<DesktopPDFRun> m_pending;
    DesktopPDFStyle m_currentStyle = DesktopPDFStyle::body();
    QUrl m_source;
};

} // namespace nvl
