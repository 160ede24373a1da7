#include "reader/markdown/MarkdownNode.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace nvl {

namespace {

// The converter walks the tree recursively, a few calls per level; a body of nothing
// but nested tags must not exhaust the stack, so deeper bodies count as unreadable and
// are kept whole like any other.
constexpr size_t maximumDepth = 512;

// Builds the tree from the parser's events: an element start opens a node under the
// innermost open one (the first becomes the root), character data joins the innermost
// open node, an element end closes it.
class Fragment
{
public:
    bool start(const QXmlStreamReader &reader)
    {
        if (m_stack.size() >= maximumDepth)
            return false;
        auto node = std::make_unique<MarkdownNode>();
        node->tag = reader.qualifiedName().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        node->attributes.reserve(size_t(attributes.size()));
        for (const QXmlStreamAttribute &attribute : attributes)
            node->attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
        MarkdownNode *open = node.get();
        if (!m_stack.empty())
            m_stack.back()->children.emplace_back(std::move(node));
        else if (!m_root)
            m_root = std::move(node);
        else
            return false; // a second top-level element: XML allows one, and the wrapper is it
        m_stack.push_back(open);
        return true;
    }

    // Adjacent pieces are joined, so that a run of white space split by the parser (or
    // by a comment) still collapses to one space.
    void characters(QStringView text)
    {
        if (m_stack.empty())
            return;
        std::vector<MarkdownNode::Part> &children = m_stack.back()->children;
        if (!children.empty()) {
            if (QString *last = std::get_if<QString>(&children.back())) {
                last->append(text);
                return;
            }
        }
        children.emplace_back(text.toString());
    }

    void end()
    {
        if (m_stack.empty())
            return;
        const MarkdownNode *closed = m_stack.back();
        m_stack.pop_back();
        if (!m_stack.empty())
            m_stack.back()->imagesBelow += closed->imagesBelow + (closed->tag == u"img" ? 1 : 0);
    }

    std::unique_ptr<MarkdownNode> root() { return std::move(m_root); }

private:
    std::vector<MarkdownNode *> m_stack;
    std::unique_ptr<MarkdownNode> m_root;
};

bool isRefused(const QString &body)
{
    return body.contains(QLatin1StringView("<!DOCTYPE")) || body.contains(QLatin1StringView("<!ENTITY"));
}

// HTML leaves "img", "hr" and "br" open; XML needs them closed. A tag already ending in
// "/>" is left alone, and the match is case-sensitive on purpose.
QString withClosedVoidElements(const QString &body)
{
    static const QRegularExpression voidElement(QStringLiteral("<(img|hr|br)\\b([^>]*?)(?<!/)>"));
    QString text = body;
    return text.replace(voidElement, QStringLiteral("<\\1\\2/>"));
}

void collectPlain(const MarkdownNode &node, QString &text)
{
    for (const MarkdownNode::Part &part : node.children) {
        if (const QString *piece = std::get_if<QString>(&part))
            text += *piece;
        else
            collectPlain(*std::get<std::unique_ptr<MarkdownNode>>(part), text);
    }
}

void collectDescendants(const MarkdownNode &node, QStringView tag, std::vector<const MarkdownNode *> &found)
{
    for (const MarkdownNode::Part &part : node.children) {
        if (const auto *child = std::get_if<std::unique_ptr<MarkdownNode>>(&part)) {
            if ((*child)->tag == tag)
                found.push_back(child->get());
            collectDescendants(**child, tag, found);
        }
    }
}

} // namespace

std::unique_ptr<MarkdownNode> MarkdownNode::parse(const QString &body)
{
    if (isRefused(body))
        return nullptr;
    const QByteArray document
        = (QStringLiteral("<root>") + withClosedVoidElements(body) + QStringLiteral("</root>")).toUtf8();

    // The reader resolves no external entity and knows only XML's five named ones and
    // numeric references; with namespace processing off, names arrive as written.
    QXmlStreamReader reader(document);
    reader.setNamespaceProcessing(false);
    Fragment fragment;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!fragment.start(reader))
                return nullptr;
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections arrive as characters; like comments and processing
            // instructions they add nothing.
            if (!reader.isCDATA())
                fragment.characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            fragment.end();
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::DTD:
            return nullptr;
        default:
            break;
        }
    }
    if (reader.hasError())
        return nullptr;
    return fragment.root();
}

const QString *MarkdownNode::attribute(QStringView name) const
{
    for (const auto &[attributeName, value] : attributes) {
        if (attributeName == name)
            return &value;
    }
    return nullptr;
}

QString MarkdownNode::plain() const
{
    QString text;
    collectPlain(*this, text);
    return text;
}

std::vector<const MarkdownNode *> MarkdownNode::descendants(QStringView tag) const
{
    std::vector<const MarkdownNode *> found;
    collectDescendants(*this, tag, found);
    return found;
}

std::vector<const MarkdownNode *> MarkdownNode::childElements() const
{
    std::vector<const MarkdownNode *> elements;
    for (const Part &part : children) {
        if (const auto *child = std::get_if<std::unique_ptr<MarkdownNode>>(&part))
            elements.push_back(child->get());
    }
    return elements;
}

} // namespace nvl
