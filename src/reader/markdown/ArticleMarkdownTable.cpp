#include "platform/HtmlEscape.h"
#include "reader/markdown/ArticleMarkdown.h"

#include <QStringList>

// Tables: a simple table (one header row of "th" cells, body rows of "td" cells of the
// same width, no merged cells, no block content in cells) becomes a pipe table; every
// other table is written as HTML restricted to a few elements and attributes.

namespace nvl {

namespace {

using Row = std::vector<const MarkdownNode *>;

bool isCell(const MarkdownNode &node)
{
    return node.tag == u"th" || node.tag == u"td";
}

bool isKeptTag(const QString &tag)
{
    static const QString kept[] = {QStringLiteral("table"), QStringLiteral("caption"), QStringLiteral("thead"),
        QStringLiteral("tbody"), QStringLiteral("tfoot"), QStringLiteral("tr"), QStringLiteral("th"),
        QStringLiteral("td"), QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("strong"),
        QStringLiteral("i"), QStringLiteral("em"), QStringLiteral("s"), QStringLiteral("del"), QStringLiteral("code"),
        QStringLiteral("sup"), QStringLiteral("sub"), QStringLiteral("ol"), QStringLiteral("ul"), QStringLiteral("li")};
    for (const QString &candidate : kept) {
        if (tag == candidate)
            return true;
    }
    return false;
}

bool isFollowedByLineBreak(const QString &tag)
{
    return tag == u"table" || tag == u"tr" || tag == u"thead" || tag == u"tbody" || tag == u"tfoot";
}

Row cellsOf(const MarkdownNode &row)
{
    Row cells;
    for (const MarkdownNode *child : row.childElements()) {
        if (isCell(*child))
            cells.push_back(child);
    }
    return cells;
}

QString attribute(QStringView name, const QString &value)
{
    return u' ' + name + QStringLiteral("=\"") + escapeHTML(value) + u'"';
}

QString pipeRow(const QStringList &cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

} // namespace

QString ArticleMarkdown::table(const Node &node, const ImageContext &context) const
{
    std::vector<Row> rows;
    for (const Node *row : node.descendants(u"tr"))
        rows.push_back(cellsOf(*row));

    const auto isSimpleCell = [](const Node *cell) {
        if (cell->hasAttribute(u"colspan") || cell->hasAttribute(u"rowspan"))
            return false;
        for (const Node *child : cell->childElements()) {
            if (isBlockTag(child->tag))
                return false;
        }
        return true;
    };
    bool simple = !rows.empty() && !rows.front().empty();
    for (size_t index = 0; simple && index < rows.size(); ++index) {
        const Row &cells = rows[index];
        const QStringView cellTag = index == 0 ? u"th" : u"td";
        simple = cells.size() == rows.front().size();
        for (const Node *cell : cells)
            simple = simple && cell->tag == cellTag && isSimpleCell(cell);
    }
    return simple ? pipeTable(node, rows, context) : tableHTML(node, context);
}

QString ArticleMarkdown::pipeTable(
    const Node &node, const std::vector<std::vector<const Node *>> &rows, const ImageContext &context) const
{
    QStringList lines;
    if (const std::vector<const Node *> captions = node.descendants(u"caption"); !captions.empty()) {
        const QString caption = paragraph(inlines(captions.front()->children, context));
        if (!caption.isEmpty())
            lines << u'*' + caption + u'*' << QString();
    }
    for (size_t index = 0; index < rows.size(); ++index) {
        QStringList cells;
        for (const Node *cell : rows[index])
            cells.append(paragraph(inlines(cell->children, context)).replace(u'|', QStringLiteral("\\|")));
        lines.append(pipeRow(cells));
        if (index == 0)
            lines.append(pipeRow(QStringList(qsizetype(cells.size()), QStringLiteral("---"))));
    }
    return lines.join(u'\n');
}

QString ArticleMarkdown::tableHTML(const Node &node, const ImageContext &context) const
{
    QString html;
    tableHTMLElement(html, node, context);
    return html.trimmed();
}

void ArticleMarkdown::tableHTMLElement(QString &out, const Node &node, const ImageContext &context) const
{
    const QString &tag = node.tag;
    if (tag == u"img") {
        const ImageLinks links = imageLinks(node, context);
        const QString label = escapeHTML(links.label);
        if (links.resource) {
            out += QStringLiteral("<img src=\"") + escapeHTML(absoluteString(*links.resource))
                + QStringLiteral("\" alt=\"") + label + QStringLiteral("\">");
        } else {
            out += QStringLiteral("<a href=\"") + escapeHTML(absoluteString(links.fallback)) + QStringLiteral("\">")
                + label + QStringLiteral("</a>");
        }
        return;
    }
    if (tag == u"br" || tag == u"hr") {
        out += u'<' + tag + u'>';
        return;
    }

    const std::optional<QUrl> linked = tag == u"a" ? target(node.attribute(u"href")) : std::nullopt;
    const ImageContext inner = childContext(context, linked);
    // Dropped elements keep their content; a link around an image is carried by the image.
    const bool kept = isKeptTag(tag) && !(tag == u"a" && node.imagesBelow > 0);
    const QString lineBreak = kept && isFollowedByLineBreak(tag) ? QStringLiteral("\n") : QString();
    if (kept) {
        QString attributes;
        if (linked)
            attributes += attribute(u"href", absoluteString(*linked));
        for (const QStringView name : {u"id", u"rowspan", u"colspan", u"start"}) {
            if (const QString *value = node.attribute(name))
                attributes += attribute(name, *value);
        }
        out += u'<' + tag + attributes + u'>' + lineBreak;
    }
    for (const Part &part : node.children) {
        if (const QString *piece = std::get_if<QString>(&part))
            out += escapeHTML(collapsedWhiteSpace(*piece));
        else
            tableHTMLElement(out, *std::get<std::unique_ptr<Node>>(part), inner);
    }
    if (kept)
        out += QStringLiteral("</") + tag + u'>' + lineBreak;
}

} // namespace nvl
