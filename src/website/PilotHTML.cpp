#include "website/PilotHTML.h"

#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/HtmlEscape.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Node = PilotRichText::Node;

const QString assetScheme = u"nvl://asset/"_s;

// The largest spans a table cell may claim; larger values make browsers lay out huge
// empty grids.
constexpr qint64 largestRowSpan = 65534;
constexpr qint64 largestColSpan = 1000;

QString number(qint64 value)
{
    return QString::number(value);
}

QString escapedURL(const Url &url)
{
    return escapeHTML(url.text());
}

QString element(QLatin1StringView tag, const QString &content)
{
    return u'<' + tag + u'>' + content + u"</"_s + tag + u'>';
}

QString heading(qint64 level, const QString &id, const QString &content)
{
    return u"<h"_s + number(level) + u" id=\""_s + escapeHTML(id) + u"\">"_s + content + u"</h"_s + number(level)
        + u'>';
}

// Every text that stands between `id="` and the next double quote in `html`. An escaped
// value holds no double quote, so `html` contains `id="` + value + `"` exactly when the
// value is among them. Such spans never overlap (each ends at the first quote after its
// start), so the whole is one pass over the text. The views point into `html`; room is
// made for `expected` of them.
QSet<QStringView> quotedIDs(const QString &html, qsizetype expected)
{
    const QString opening = u"id=\""_s;
    QSet<QStringView> ids;
    ids.reserve(expected);
    qsizetype at = html.indexOf(opening);
    while (at >= 0) {
        const qsizetype valueStart = at + opening.size();
        const qsizetype valueEnd = html.indexOf(u'"', valueStart);
        if (valueEnd < 0)
            break;
        ids.insert(QStringView(html).sliced(valueStart, valueEnd - valueStart));
        // The next `id="` may end with this value's closing quote.
        at = html.indexOf(opening, valueEnd - opening.size() + 1);
    }
    return ids;
}

// One evaluation of the rich rendering: the figures grouped by the address of their
// image block, and the ids of the figures already placed.
class RichRendering
{
public:
    explicit RichRendering(const PilotHTML &html)
        : m_html(html)
        , m_edition(html.edition)
    {
        indexSections();
        groupFigures();
    }

    std::optional<QString> run()
    {
        QString result;
        for (const Node &node : m_edition.richText->nodes)
            result += render(node);
        if (!placedEveryFigure() || !keptEverySection(result))
            return std::nullopt;
        return result;
    }

private:
    // A heading takes the first section of its anchor's id.
    void indexSections()
    {
        m_sections.reserve(m_edition.publication.sections.size());
        for (const ReaderPilotEdition::Section &section : m_edition.publication.sections) {
            const ReaderPilotEdition::Section *&first = m_sections[section.id];
            if (!first)
                first = &section;
        }
    }

    void groupFigures()
    {
        const QList<PublishedFigure> &figures = m_edition.publication.figures;
        if (figures.isEmpty())
            return;
        // A figure's address is that of the first block with its block id.
        QHash<qint64, const ReaderPilotEdition::Block *> blockWithID;
        blockWithID.reserve(m_edition.blocks.size());
        for (const ReaderPilotEdition::Block &block : m_edition.blocks) {
            const ReaderPilotEdition::Block *&first = blockWithID[block.id];
            if (!first)
                first = &block;
        }
        for (qsizetype index = 0; index < figures.size(); ++index) {
            // A figure whose block is missing or has no address falls into the group of
            // no address, which no node can name: it is never placed.
            const ReaderPilotEdition::Block *block = blockWithID.value(figures[index].blockId);
            if (block && block->url)
                m_groups[block->url->text()].append(index);
        }
    }

    bool placedEveryFigure() const { return m_placed.size() == m_edition.publication.figures.size(); }

    bool keptEverySection(const QString &result) const
    {
        const QList<ReaderPilotEdition::Section> &sections = m_edition.publication.sections;
        if (sections.isEmpty())
            return true;
        const QSet<QStringView> ids = quotedIDs(result, sections.size());
        return std::all_of(sections.cbegin(), sections.cend(),
            [&](const ReaderPilotEdition::Section &section) { return ids.contains(escapeHTML(section.id)); });
    }

    // The published figure a "figure" node stands for: the only figure of its image's
    // address, when not placed yet.
    const PublishedFigure *figureToPlace(const Node &node) const
    {
        const std::optional<QString> address = imageURL(node);
        if (!address)
            return nullptr;
        const auto group = m_groups.constFind(*address);
        if (group == m_groups.constEnd() || group->size() != 1)
            return nullptr;
        const PublishedFigure &figure = m_edition.publication.figures.at(group->first());
        return m_placed.contains(figure.id) ? nullptr : &figure;
    }

    static std::optional<QString> imageURL(const Node &node)
    {
        if (node.type == u"image")
            return node.url ? std::optional(node.url->text()) : std::nullopt;
        if (node.children) {
            for (const Node &child : *node.children) {
                if (std::optional<QString> address = imageURL(child))
                    return address;
            }
        }
        return std::nullopt;
    }

    QString renderAll(const QList<Node> &nodes)
    {
        QString result;
        for (const Node &node : nodes)
            result += render(node);
        return result;
    }

    // The content is rendered only by the kinds that show it, so a figure inside
    // content that is dropped is never counted as placed.
    QString content(const Node &node)
    {
        const QList<Node> *nodes = node.content();
        return nodes ? renderAll(*nodes) : QString();
    }

    QString render(const Node &node)
    {
        if (node.type == u"figure") {
            if (const PublishedFigure *figure = figureToPlace(node)) {
                m_placed.insert(figure->id);
                return m_html.figure(*figure);
            }
        }
        return markup(node);
    }

    QString markup(const Node &node)
    {
        const QString &type = node.type;
        if (type == u"text")
            return escapeHTML(node.text.value_or(QString()));
        if (type == u"image")
            return image(node);
        if (type == u"media")
            return media(node);
        if (type == u"heading")
            return headingNode(node);
        if (type == u"paragraph")
            return element("p"_L1, content(node));
        if (type == u"strong")
            return element("strong"_L1, content(node));
        if (type == u"emphasis")
            return element("em"_L1, content(node));
        if (type == u"sup")
            return element("sup"_L1, content(node));
        if (type == u"sub")
            return element("sub"_L1, content(node));
        if (type == u"strike")
            return element("del"_L1, content(node));
        if (type == u"break")
            return u"<br>"_s;
        if (type == u"inlineCode")
            return element("code"_L1, escapeHTML(node.text.value_or(QString())));
        if (type == u"rule")
            return u"<hr>"_s;
        if (type == u"anchor" || type == u"span")
            return anchor(node);
        if (type == u"quote")
            return element("blockquote"_L1, content(node));
        if (type == u"figure")
            return plainFigure(node);
        if (type == u"link")
            return link(node);
        if (type == u"code")
            return u"<pre>"_s + element("code"_L1, escapeHTML(node.text.value_or(QString()))) + u"</pre>"_s;
        if (type == u"list")
            return list(node);
        if (type == u"listItem")
            return listItem(node);
        if (type == u"table")
            return u"<div class=\"table-scroll\">"_s + element("table"_L1, content(node)) + u"</div>"_s;
        if (type == u"tableRow")
            return element("tr"_L1, content(node));
        if (type == u"tableCell")
            return tableCell(node);
        return content(node);
    }

    static QString image(const Node &node)
    {
        const Node::Details &details = node.details();
        const QString alt = escapeHTML(details.alt.value_or(QString()));
        if (details.cachedImage && ReaderBytes::isDigest(*details.cachedImage))
            return u"<img src=\""_s + assetScheme + *details.cachedImage + u"\" alt=\""_s + alt + u"\">"_s;
        if (node.url && isOfficialURL(*node.url))
            return u"<a href=\""_s + escapedURL(*node.url) + u"\">"_s + alt + u"</a>"_s;
        return alt;
    }

    QString media(const Node &node)
    {
        if (!node.url || node.url->writtenScheme() != u"https" || !isWebLink(*node.url))
            return content(node);
        const Node::Details &details = node.details();
        const QString label = details.title ? *details.title : details.alt ? *details.alt : node.url->writtenHost();
        return u"<a href=\""_s + escapedURL(*node.url) + u"\">"_s + escapeHTML(label) + u"</a>"_s;
    }

    QString headingNode(const Node &node)
    {
        if (node.anchor) {
            if (const ReaderPilotEdition::Section *section = m_sections.value(*node.anchor))
                return heading(section->level, section->id, content(node));
        }
        const qint64 level = std::clamp<qint64>(node.details().level.value_or(2), 2, 6);
        return u"<h"_s + number(level) + u'>' + content(node) + u"</h"_s + number(level) + u'>';
    }

    QString anchor(const Node &node)
    {
        if (!node.anchor || node.anchor->isEmpty())
            return content(node);
        return u"<span id=\""_s + escapeHTML(*node.anchor) + u"\">"_s + content(node) + u"</span>"_s;
    }

    QString plainFigure(const Node &node)
    {
        const QString inner = content(node);
        const std::optional<QList<Node>> &captionNodes = node.details().caption;
        const QString caption = captionNodes ? renderAll(*captionNodes) : QString();
        if (caption.isEmpty())
            return element("figure"_L1, inner);
        return u"<figure>"_s + inner + element("figcaption"_L1, caption) + u"</figure>"_s;
    }

    QString link(const Node &node)
    {
        if (!node.url || !(isWebLink(*node.url) || node.url->text().startsWith(u'#')))
            return content(node);
        return u"<a href=\""_s + escapedURL(*node.url) + u"\">"_s + content(node) + u"</a>"_s;
    }

    QString list(const Node &node)
    {
        const Node::Details &details = node.details();
        if (details.ordered.value_or(false)) {
            const QString start = details.start ? u" start=\""_s + number(*details.start) + u'"' : QString();
            return u"<ol"_s + start + u'>' + content(node) + u"</ol>"_s;
        }
        return element("ul"_L1, content(node));
    }

    QString listItem(const Node &node)
    {
        const std::optional<qint64> &given = node.details().value;
        const QString value = given ? u" value=\""_s + number(*given) + u'"' : QString();
        return u"<li"_s + value + u'>' + content(node) + u"</li>"_s;
    }

    QString tableCell(const Node &node)
    {
        const Node::Details &details = node.details();
        const QLatin1StringView tag = details.header.value_or(false) ? "th"_L1 : "td"_L1;
        QString attributes;
        if (details.rowSpan)
            attributes += u" rowspan=\""_s + number(std::clamp<qint64>(*details.rowSpan, 1, largestRowSpan)) + u'"';
        if (details.colSpan)
            attributes += u" colspan=\""_s + number(std::clamp<qint64>(*details.colSpan, 1, largestColSpan)) + u'"';
        return u'<' + tag + attributes + u'>' + content(node) + u"</"_s + tag + u'>';
    }

    const PilotHTML &m_html;
    const ReaderPilotEdition &m_edition;
    QHash<QString, const ReaderPilotEdition::Section *> m_sections;
    QHash<QString, QList<qsizetype>> m_groups;
    QSet<QString> m_placed;
};

QString tableBlock(const QString &text)
{
    QString rows;
    bool first = true;
    for (const QString &row : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QLatin1StringView tag = first ? "th"_L1 : "td"_L1;
        first = false;
        QString cells;
        for (const QString &cell : row.split(u'\t', Qt::KeepEmptyParts))
            cells += element(tag, escapeHTML(cell));
        rows += element("tr"_L1, cells);
    }
    return u"<div class=\"table-scroll\">"_s + element("table"_L1, rows) + u"</div>"_s;
}

QString plainBlock(const ReaderPilotEdition::Block &block)
{
    const QString text = escapeHTML(block.text);
    const QString &kind = block.kind;
    if (kind == u"heading")
        return element("h3"_L1, text);
    if (kind == u"bullet")
        return u"<ul>"_s + element("li"_L1, text) + u"</ul>"_s;
    if (kind == u"quote")
        return element("blockquote"_L1, text);
    if (kind == u"code")
        return u"<pre>"_s + element("code"_L1, text) + u"</pre>"_s;
    if (kind == u"table")
        return tableBlock(block.text);
    if ((kind == u"link" || kind == u"image") && block.url && isWebLink(*block.url))
        return u"<p><a href=\""_s + escapedURL(*block.url) + u"\">"_s + text + u"</a></p>"_s;
    return element("p"_L1, text);
}

} // namespace

QString PilotHTML::figure(const PublishedFigure &figure) const
{
    const QString caption = figure.caption.isEmpty() ? QString() : element("figcaption"_L1, escapeHTML(figure.caption));
    // Only a well-formed digest goes into an image address unescaped; anything else is
    // treated as no preview at all.
    const QString media = figure.cachedPreview && ReaderBytes::isDigest(*figure.cachedPreview)
        ? u"<img src=\""_s + assetScheme + *figure.cachedPreview + u"\" data-nvl-figure=\""_s + escapeHTML(figure.id)
            + u"\" alt=\""_s + escapeHTML(figure.alt) + u"\">"_s
        : escapeHTML(figure.alt);
    return u"<figure id=\""_s + escapeHTML(figure.id) + u"\"><a href=\""_s + escapedURL(figure.viewerUrl) + u"\">"_s
        + media + u"</a>"_s + caption + u"</figure>"_s;
}

std::optional<QString> PilotHTML::richHTML() const
{
    if (!edition.richText || edition.richText->schemaVersion != 1)
        return std::nullopt;
    return RichRendering(*this).run();
}

QString PilotHTML::blocksHTML() const
{
    // Only the first figure and the first section of a block are shown.
    QHash<qint64, const PublishedFigure *> figureOfBlock;
    for (const PublishedFigure &figure : edition.publication.figures) {
        if (!figureOfBlock.contains(figure.blockId))
            figureOfBlock.insert(figure.blockId, &figure);
    }
    QHash<qint64, const ReaderPilotEdition::Section *> sectionOfBlock;
    for (const ReaderPilotEdition::Section &section : edition.publication.sections) {
        if (!sectionOfBlock.contains(section.blockId))
            sectionOfBlock.insert(section.blockId, &section);
    }

    QString result;
    for (const ReaderPilotEdition::Block &block : edition.blocks) {
        if (const PublishedFigure *figure = figureOfBlock.value(block.id))
            result += this->figure(*figure);
        else if (const ReaderPilotEdition::Section *section = sectionOfBlock.value(block.id))
            result += heading(section->level, section->id, escapeHTML(section->title));
        else
            result += plainBlock(block);
    }
    return result;
}

} // namespace nvl
