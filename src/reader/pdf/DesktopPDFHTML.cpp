#include "reader/pdf/DesktopPDFHTML.h"

#include "platform/AtomicFile.h"
#include "platform/Patterns.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <limits>
#include <utility>

namespace nvl {

namespace {

// Deeper bodies are refused: the walk recurses once per open element, and a body made of
// nothing but nested tags must not exhaust the stack.
constexpr qsizetype maximumDepth = 256;

const QString refusedMarkers[] = {QStringLiteral("<!DOCTYPE"), QStringLiteral("<!ENTITY")};

// The named entities articles use beyond XML's own five; any other named entity fails the parse.
const std::pair<QString, QString> namedEntities[] = {
    {QStringLiteral("&nbsp;"), QStringLiteral("&#160;")},
    {QStringLiteral("&ndash;"), QStringLiteral("&#8211;")},
    {QStringLiteral("&mdash;"), QStringLiteral("&#8212;")},
    {QStringLiteral("&hellip;"), QStringLiteral("&#8230;")},
    {QStringLiteral("&ldquo;"), QStringLiteral("&#8220;")},
    {QStringLiteral("&rdquo;"), QStringLiteral("&#8221;")},
    {QStringLiteral("&lsquo;"), QStringLiteral("&#8216;")},
    {QStringLiteral("&rsquo;"), QStringLiteral("&#8217;")},
    {QStringLiteral("&copy;"), QStringLiteral("&#169;")},
    {QStringLiteral("&reg;"), QStringLiteral("&#174;")},
    {QStringLiteral("&bull;"), QStringLiteral("&#8226;")},
};

const QString blockTags[] = {
    QStringLiteral("p"),
    QStringLiteral("div"),
    QStringLiteral("section"),
    QStringLiteral("article"),
    QStringLiteral("main"),
    QStringLiteral("figure"),
    QStringLiteral("header"),
    QStringLiteral("footer"),
    QStringLiteral("dl"),
    QStringLiteral("dt"),
    QStringLiteral("dd"),
    QStringLiteral("root"),
};

[[noreturn]] void refuse()
{
    throw FileError(QString(), DesktopPDFHTML::corruptFileReason());
}

template<std::size_t N> bool isOneOf(const QString &tag, const QString (&tags)[N])
{
    for (const QString &candidate : tags) {
        if (tag == candidate)
            return true;
    }
    return false;
}

bool isDroppedTag(const QString &tag)
{
    return tag == u"script" || tag == u"style" || tag == u"noscript" || tag == u"head";
}

// "h1" to "h6" give their level; every other tag gives 0.
int headingLevel(const QString &tag)
{
    if (tag.size() != 2 || tag.at(0) != u'h' || tag.at(1) < u'1' || tag.at(1) > u'6')
        return 0;
    return tag.at(1).unicode() - u'0';
}

// White space in the Unicode sense (as the platform's patterns read "\s"), and the no-break space.
QString collapsed(const QString &text)
{
    static const QRegularExpression space(
        QStringLiteral("[\\s\\x{00A0}]+"), QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    return result.replace(space, QStringLiteral(" "));
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

DesktopPDFRun withText(const DesktopPDFRun &run, const QString &text)
{
    DesktopPDFRun copy = run;
    copy.text = text;
    return copy;
}

// "start" and "value": an optional sign and decimal digits, within the integer range.
std::optional<qint64> listNumber(const QHash<QString, QString> &attributes, const QString &name)
{
    const auto found = attributes.constFind(name);
    if (found == attributes.cend())
        return std::nullopt;
    return patterns::decimalInteger(*found);
}

// The scheme as the reference spells it, since a link counts only for exactly "http",
// "https" or "mailto"; a reference without a scheme of its own takes the base's.
QString writtenScheme(const QString &reference, const QUrl &resolved)
{
    const qsizetype colon = reference.indexOf(u':');
    if (colon <= 0)
        return resolved.scheme();
    const QStringView scheme = QStringView(reference).first(colon);
    const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!isLetter(scheme.front()))
        return resolved.scheme();
    for (const QChar c : scheme) {
        if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return resolved.scheme();
    }
    return scheme.toString();
}

bool isLinkScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace

QList<DesktopPDFBlock> DesktopPDFHTML::blocks(const QString &html, const QUrl &source)
{
    for (const QString &marker : refusedMarkers) {
        if (html.contains(marker, Qt::CaseInsensitive))
            refuse();
    }
    DesktopPDFHTML converter(source);
    converter.parse(rewritten(html));
    if (!converter.m_root)
        refuse();
    DesktopPDFRun empty;
    converter.visit(*converter.m_root, DesktopPDFStyle::body(), empty, 0, false);
    converter.flush();
    return std::move(converter.m_output);
}

QString DesktopPDFHTML::corruptFileReason()
{
    return QStringLiteral("The file isn't in the correct format.");
}

DesktopPDFHTML::DesktopPDFHTML(const QUrl &source)
    : m_source(source)
{
}

QString DesktopPDFHTML::rewritten(const QString &html)
{
    // Closes the void elements that HTML leaves open; a tag already ending in "/>" stays.
    static const QRegularExpression voidElement(
        QStringLiteral("<(img|hr|br|wbr|input|source)\\b([^>]*?)(?<!/)>"), QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.replace(voidElement, QStringLiteral("<\\1\\2/>"));
    for (const auto &[name, number] : namedEntities)
        text.replace(name, number);
    return QStringLiteral("<root>") + text + QStringLiteral("</root>");
}

void DesktopPDFHTML::parse(const QString &body)
{
    QXmlStreamReader reader(body.toUtf8());
    // Element and attribute names arrive as written, prefixes included.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader);
            break;
        case QXmlStreamReader::Characters:
            // The reader reports CDATA sections as characters; like comments and
            // processing instructions they are not part of the page.
            if (!reader.isCDATA())
                characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::DTD:
            refuse();
        default:
            break;
        }
    }
    if (reader.hasError())
        refuse();
}

void DesktopPDFHTML::startElement(const QXmlStreamReader &reader)
{
    if (qsizetype(m_stack.size()) >= maximumDepth)
        refuse();
    auto node = std::make_unique<Node>();
    node->tag = reader.qualifiedName().toString().toLower();
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        node->attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
    Node *open = node.get();
    if (m_stack.empty())
        m_root = std::move(node);
    else
        m_stack.back()->children.emplace_back(std::move(node));
    m_stack.push_back(open);
}

void DesktopPDFHTML::characters(const QString &text)
{
    if (!m_stack.empty())
        m_stack.back()->children.emplace_back(text);
}

void DesktopPDFHTML::endElement()
{
    if (!m_stack.empty())
        m_stack.pop_back();
}

void DesktopPDFHTML::visit(
    const Node &node, const DesktopPDFStyle &style, const DesktopPDFRun &inherited, int listDepth, bool listItem)
{
    const QString &tag = node.tag;
    if (isHidden(node) || isDroppedTag(tag))
        return;

    DesktopPDFRun run = inherited;
    if (tag == u"strong" || tag == u"b") {
        run.bold = true;
    } else if (tag == u"em" || tag == u"i") {
        run.italic = true;
    } else if (tag == u"code" || tag == u"kbd" || tag == u"samp") {
        run.mono = true;
    } else if (tag == u"a" && node.attributes.contains(QStringLiteral("href"))) {
        if (const std::optional<QUrl> target = resolved(node, QStringLiteral("href"));
            target && isLinkScheme(writtenScheme(node.attributes.value(QStringLiteral("href")), *target)))
            run.link = target;
    }

    if (tag == u"img") {
        emitImage(node, run);
        m_currentStyle = style;
    } else if (tag == u"br") {
        append(style, run, QStringLiteral("\n"));
    } else if (tag == u"hr") {
        flush();
        m_output.append(DesktopPDFBlock::rule());
        m_currentStyle = style;
    } else if (tag == u"ul" || tag == u"ol") {
        emitList(node, listDepth, run);
    } else if (tag == u"pre") {
        visitPreformatted(node, run, listDepth);
        m_currentStyle = style;
    } else if (tag == u"table") {
        flush();
        emitTable(node, run);
        m_currentStyle = style;
    } else if (const int level = headingLevel(tag);
               level > 0 || tag == u"blockquote" || tag == u"figcaption" || tag == u"caption") {
        const DesktopPDFStyle blockStyle = level > 0 ? DesktopPDFStyle::heading(level)
            : tag == u"blockquote"                   ? DesktopPDFStyle::quote()
                                                     : DesktopPDFStyle::caption();
        flush();
        m_currentStyle = blockStyle;
        visitChildren(node, blockStyle, run, listDepth, false);
        flush();
        m_currentStyle = style;
    } else if (isOneOf(tag, blockTags)) {
        if (listItem && tag == u"p") {
            visitListItemParagraph(node, style, run, listDepth);
        } else {
            flush();
            m_currentStyle = style;
            visitChildren(node, style, run, listDepth, listItem);
            flush();
        }
    } else {
        visitChildren(node, style, run, listDepth, listItem, style != DesktopPDFStyle::preformatted());
    }
}

void DesktopPDFHTML::visitChildren(const Node &node, const DesktopPDFStyle &style, const DesktopPDFRun &run,
    int listDepth, bool listItem, bool collapse)
{
    for (const Node::Child &child : node.children) {
        if (const auto *element = std::get_if<std::unique_ptr<Node>>(&child)) {
            visit(**element, style, run, listDepth, listItem);
        } else {
            m_currentStyle = style;
            const QString &text = std::get<QString>(child);
            const QString piece = collapse ? collapsed(text) : text;
            if (!piece.isEmpty())
                append(style, run, piece);
        }
    }
}

// Paragraphs inside one list item (or table cell) stay in its block, set apart by line
// breaks; none is added right after an item marker or a cell separator, which end in two spaces.
void DesktopPDFHTML::visitListItemParagraph(
    const Node &node, const DesktopPDFStyle &style, const DesktopPDFRun &run, int listDepth)
{
    if (!m_pending.isEmpty() && !m_pending.last().text.endsWith(QStringLiteral("  ")))
        append(style, run, QStringLiteral("\n"));
    visitChildren(node, style, run, listDepth, true);
    append(style, run, QStringLiteral("\n"));
}

void DesktopPDFHTML::visitPreformatted(const Node &node, const DesktopPDFRun &run, int listDepth)
{
    const DesktopPDFStyle preformatted = DesktopPDFStyle::preformatted();
    flush();
    m_currentStyle = preformatted;
    for (const Node::Child &child : node.children) {
        if (const auto *element = std::get_if<std::unique_ptr<Node>>(&child)) {
            visit(**element, preformatted, run, listDepth, false);
        } else if (const QString &text = std::get<QString>(child); !text.isEmpty()) {
            append(preformatted, run, text);
        }
    }
    flush();
}

void DesktopPDFHTML::emitImage(const Node &node, const DesktopPDFRun &run)
{
    flush();
    std::optional<QUrl> link = run.link ? run.link : resolved(node, QStringLiteral("data-original-src"));
    m_output.append(DesktopPDFBlock::image(
        resolved(node, QStringLiteral("src")), node.attributes.value(QStringLiteral("alt")), std::move(link)));
}

void DesktopPDFHTML::emitList(const Node &list, int depth, const DesktopPDFRun &inherited)
{
    flush();
    const bool ordered = list.tag == u"ol";
    const DesktopPDFStyle bullet = DesktopPDFStyle::bullet(depth);
    qint64 counter = listNumber(list.attributes, QStringLiteral("start")).value_or(1);
    for (const Node::Child &child : list.children) {
        if (const auto *text = std::get_if<QString>(&child)) {
            if (isBlank(*text))
                continue;
            // Stray text between items becomes a body block of its own.
            append(DesktopPDFStyle::body(), inherited, collapsed(*text));
            flush();
            continue;
        }
        const Node &element = *std::get<std::unique_ptr<Node>>(child);
        if (element.tag != u"li") {
            visit(element, DesktopPDFStyle::body(), inherited, depth, false);
            continue;
        }
        if (isHidden(element))
            continue; // and the counter does not advance
        const qint64 number = listNumber(element.attributes, QStringLiteral("value")).value_or(counter);
        append(
            bullet, inherited, ordered ? QString::number(number) + QStringLiteral(".  ") : QStringLiteral("\u2022  "));
        for (const Node::Child &part : element.children) {
            if (const auto *nested = std::get_if<std::unique_ptr<Node>>(&part)) {
                visit(**nested, bullet, inherited, depth + 1, true);
            } else {
                m_currentStyle = bullet;
                if (const QString piece = collapsed(std::get<QString>(part)); !piece.isEmpty())
                    append(bullet, inherited, piece);
            }
        }
        flush();
        // An item numbered at the top of the range has no successor: the count starts over
        // rather than overflowing.
        counter = number == std::numeric_limits<qint64>::max() ? 1 : number + 1;
    }
}

void DesktopPDFHTML::emitTable(const Node &table, const DesktopPDFRun &inherited)
{
    for (const Node::Child &child : table.children) {
        const auto *element = std::get_if<std::unique_ptr<Node>>(&child);
        if (!element)
            continue; // text directly inside a table, row group or row is not shown
        const Node &node = **element;
        if (isHidden(node))
            continue;
        if (node.tag == u"tr")
            emitTableRow(node, inherited);
        else if (node.tag == u"thead" || node.tag == u"tbody" || node.tag == u"tfoot")
            emitTable(node, inherited);
        else
            visit(node, DesktopPDFStyle::caption(), inherited, 0, false);
    }
}

// A row is one preformatted block, its cells set apart by "  |  ".
void DesktopPDFHTML::emitTableRow(const Node &row, const DesktopPDFRun &inherited)
{
    const DesktopPDFStyle preformatted = DesktopPDFStyle::preformatted();
    m_currentStyle = preformatted;
    bool first = true;
    for (const Node::Child &child : row.children) {
        const auto *element = std::get_if<std::unique_ptr<Node>>(&child);
        if (!element)
            continue;
        const Node &cell = **element;
        if (!first)
            append(preformatted, inherited, QStringLiteral("  |  "));
        first = false;
        DesktopPDFRun cellRun = inherited;
        if (cell.tag == u"th")
            cellRun.bold = true;
        for (const Node::Child &part : cell.children) {
            if (const auto *nested = std::get_if<std::unique_ptr<Node>>(&part)) {
                visit(**nested, preformatted, cellRun, 0, true);
            } else {
                m_currentStyle = preformatted;
                if (const QString piece = collapsed(std::get<QString>(part)); !piece.isEmpty())
                    append(preformatted, cellRun, piece);
            }
        }
    }
    flush();
}

// Every added run first makes its context's style current, so a flush emits in the style
// of the content collected last.
void DesktopPDFHTML::append(const DesktopPDFStyle &style, const DesktopPDFRun &run, const QString &text)
{
    m_currentStyle = style;
    m_pending.append(withText(run, text));
}

void DesktopPDFHTML::flush()
{
    if (m_pending.isEmpty())
        return;
    QString text;
    for (const DesktopPDFRun &run : std::as_const(m_pending))
        text += run.text;
    if (!isBlank(text))
        m_output.append(DesktopPDFBlock::text(m_currentStyle, m_pending));
    m_pending.clear();
}

bool DesktopPDFHTML::isHidden(const Node &node)
{
    if (node.attributes.contains(QStringLiteral("hidden")))
        return true;
    if (node.attributes.value(QStringLiteral("aria-hidden")) == u"true")
        return true;
    // Only U+0020 is removed: "display:\tnone" is not taken as hidden.
    const QString style = node.attributes.value(QStringLiteral("style")).toLower().remove(u' ');
    return style.contains(QStringLiteral("display:none")) || style.contains(QStringLiteral("visibility:hidden"));
}

std::optional<QUrl> DesktopPDFHTML::resolved(const Node &node, const QString &attribute) const
{
    const auto found = node.attributes.constFind(attribute);
    if (found == node.attributes.cend())
        return std::nullopt;
    const QUrl reference(*found, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    return m_source.resolved(reference);
}

} // namespace nvl
