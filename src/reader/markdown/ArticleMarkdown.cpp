#include "reader/markdown/ArticleMarkdown.h"

#include "library/GraphemeClusters.h"
#include "library/Site.h"
#include "platform/HtmlEscape.h"
#include "platform/Patterns.h"
#include "platform/Url.h"

#include <QSet>
#include <QStringList>
#include <utility>

namespace nvl {

bool ArticleMarkdown::isBlockTag(const QString &tag)
{
    static const QSet<QString> blocks = {
        QStringLiteral("root"),
        QStringLiteral("div"),
        QStringLiteral("section"),
        QStringLiteral("article"),
        QStringLiteral("figure"),
        QStringLiteral("figcaption"),
        QStringLiteral("p"),
        QStringLiteral("ol"),
        QStringLiteral("ul"),
        QStringLiteral("li"),
        QStringLiteral("dl"),
        QStringLiteral("dt"),
        QStringLiteral("dd"),
        QStringLiteral("details"),
        QStringLiteral("summary"),
        QStringLiteral("blockquote"),
        QStringLiteral("pre"),
        QStringLiteral("table"),
        QStringLiteral("hr"),
        QStringLiteral("h1"),
        QStringLiteral("h2"),
        QStringLiteral("h3"),
        QStringLiteral("h4"),
        QStringLiteral("h5"),
        QStringLiteral("h6"),
    };
    return blocks.contains(tag);
}

QString ArticleMarkdown::absoluteString(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString ArticleMarkdown::collapsedWhiteSpace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inSpace)
                result += u' ';
            inSpace = true;
        } else {
            result += c;
            inSpace = false;
        }
    }
    return result;
}

namespace {

bool isWebImageURL(const QUrl &url)
{
    static const QSet<QString> extensions = {QStringLiteral("svg"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("webp"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("avif")};
    if (url.host().isEmpty())
        return false;
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(name.sliced(dot + 1).toLower());
}

bool isWebImageContext(const std::optional<QUrl> &context)
{
    return context && isWebImageURL(*context);
}

// Space and tab in the sense of "white space other than line breaks".
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

// A leading "-" or "+" before white space, or a leading number with "." or ")" before
// white space, would start a list item: a backslash keeps it text.
QString withoutListMarker(QString text)
{
    if (text.size() > 1 && (text.front() == u'-' || text.front() == u'+') && text.at(1).isSpace())
        return text.prepend(u'\\');
    qsizetype position = 0;
    while (position < text.size()) {
        const char32_t codePoint = text.at(position).isHighSurrogate() && position + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(position), text.at(position + 1))
            : text.at(position).unicode();
        if (!QChar::isDigit(codePoint))
            break;
        position += QChar::requiresSurrogates(codePoint) ? 2 : 1;
    }
    if (position > 0 && position + 1 < text.size() && (text.at(position) == u'.' || text.at(position) == u')')
        && text.at(position + 1).isSpace())
        text.insert(position, u'\\');
    return text;
}

// A link target is written inside angle brackets. Only what could end the brackets early
// is escaped: "<", ">" and line breaks, and a final backslash, which would escape the
// closing bracket. Everything else stays as written.
QString angleBracketTarget(QStringView target)
{
    QString result;
    result.reserve(target.size());
    for (const QChar c : target) {
        switch (c.unicode()) {
        case u'<':
            result += QLatin1StringView("%3C");
            break;
        case u'>':
            result += QLatin1StringView("%3E");
            break;
        case u'\n':
            result += QLatin1StringView("%0A");
            break;
        case u'\r':
            result += QLatin1StringView("%0D");
            break;
        default:
            result += c;
        }
    }
    if (result.endsWith(u'\\')) {
        result.chop(1);
        result += QLatin1StringView("%5C");
    }
    return result;
}

QString markdownLink(const QString &label, QStringView target, bool image = false)
{
    return (image ? QStringLiteral("![") : QStringLiteral("[")) + label + QStringLiteral("](<")
        + angleBracketTarget(target) + QStringLiteral(">)");
}

QString elementAnchor(const QString &identifier)
{
    return QStringLiteral("<a id=\"") + escapeHTML(identifier) + QStringLiteral("\"></a>");
}

// "h1" to "h6" give their level; every other tag gives 0.
int headingLevel(const QString &tag)
{
    if (tag.size() != 2 || tag.at(0) != u'h' || tag.at(1) < u'1' || tag.at(1) > u'6')
        return 0;
    return tag.at(1).unicode() - u'0';
}

// start + position as a decimal, exact for every start: a negative start plus a
// position never overflows, and two non-negative 64-bit values fit an unsigned sum.
QString listNumber(qint64 start, qint64 position)
{
    if (start < 0)
        return QString::number(start + position);
    return QString::number(quint64(start) + quint64(position));
}

QString indentedLines(const QString &content, const QString &marker)
{
    const QStringList lines = content.split(u'\n');
    const QString indent(marker.size(), u' ');
    QString result = marker + lines.front();
    for (qsizetype index = 1; index < lines.size(); ++index) {
        result += u'\n';
        if (!lines.at(index).isEmpty())
            result += indent + lines.at(index);
    }
    return result;
}

} // namespace

ArticleMarkdown::ArticleMarkdown(QUrl source, QString imageLinkLabel)
    : m_source(std::move(source))
    , m_imageLinkLabel(std::move(imageLinkLabel))
{
}

QString ArticleMarkdown::render(
    const QString &title, const QString &summary, const QString &body, const std::optional<QString> &titleAnchor) const
{
    QStringList parts;
    QString head;
    if (titleAnchor && !titleAnchor->isEmpty())
        head = elementAnchor(*titleAnchor) + QStringLiteral("\n\n");
    parts.append(head + QStringLiteral("# ") + text(title));
    if (!summary.isEmpty() && summary != title)
        parts.append(paragraph(text(summary)));

    const std::unique_ptr<Node> root = Node::parse(body);
    const QString bodyBlock = root ? blocks(root->children, std::nullopt) : fallbackBlock(body);
    if (!bodyBlock.isEmpty())
        parts.append(bodyBlock);
    return parts.join(QStringLiteral("\n\n")) + u'\n';
}

QString ArticleMarkdown::link(const QString &label, const QUrl &url) const
{
    return markdownLink(text(label), absoluteString(url));
}

QString ArticleMarkdown::text(QStringView text)
{
    // Every occurrence of a mark is escaped, also where a combining mark or a variation
    // selector follows it in the same user-perceived character: Markdown readers take
    // "*" before a combining mark as emphasis all the same.
    const QString collapsed = collapsedWhiteSpace(text);
    QString result;
    result.reserve(collapsed.size() + collapsed.size() / 8);
    for (const QChar c : collapsed) {
        switch (c.unicode()) {
        case u'\\':
        case u'*':
        case u'_':
        case u'`':
        case u'[':
        case u']':
        case u'#':
        case u'~':
            result += u'\\';
            result += c;
            break;
        case u'<':
            result += QLatin1StringView("&lt;");
            break;
        case u'>':
            result += QLatin1StringView("&gt;");
            break;
        case u'&':
            result += QLatin1StringView("&amp;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString ArticleMarkdown::paragraph(QStringView markdown)
{
    return withoutListMarker(markdown.trimmed().toString());
}

QString ArticleMarkdown::backticks(QStringView text, qsizetype minimum)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return QString(std::max(longest + 1, minimum), u'`');
}

// A body that does not read is kept whole, exactly as received.
QString ArticleMarkdown::fallbackBlock(const QString &body) const
{
    const QString fence = backticks(body, 3);
    return fence + QStringLiteral("html\n") + body + (body.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + fence;
}

QString ArticleMarkdown::blocks(const std::vector<Part> &parts, const ImageContext &context) const
{
    QStringList output;
    QString pending;
    const auto flush = [&output, &pending] {
        QString text = paragraph(pending);
        if (!text.isEmpty())
            output.append(std::move(text));
        pending.clear();
    };
    for (const Part &part : parts) {
        if (const QString *piece = std::get_if<QString>(&part)) {
            pending += text(*piece);
            continue;
        }
        const Node &node = *std::get<std::unique_ptr<Node>>(part);
        if (!isBlockTag(node.tag)) {
            pending += element(node, context);
            continue;
        }
        flush();
        QString markdown = block(node, context);
        if (const QString *identifier = node.attribute(u"id"))
            output.append(elementAnchor(*identifier));
        if (!markdown.isEmpty())
            output.append(std::move(markdown));
    }
    flush();
    return output.join(QStringLiteral("\n\n"));
}

QString ArticleMarkdown::block(const Node &node, const ImageContext &context) const
{
    const QString &tag = node.tag;
    if (const int level = headingLevel(tag)) {
        const QString content = paragraph(inlines(node.children, context));
        return content.isEmpty() ? QString() : QString(level, u'#') + u' ' + content;
    }
    if (tag == u"p" || tag == u"figcaption" || tag == u"dt" || tag == u"dd" || tag == u"summary")
        return paragraph(inlines(node.children, context));
    if (tag == u"blockquote")
        return blockquote(node, context);
    if (tag == u"pre") {
        const QString plain = node.plain();
        const QString fence = backticks(plain, 3);
        return fence + u'\n' + plain + (plain.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + fence;
    }
    if (tag == u"hr")
        return QStringLiteral("---");
    if (tag == u"ol" || tag == u"ul")
        return list(node, context);
    if (tag == u"table")
        return table(node, context);
    if (tag == u"figure")
        return blocks(node.children, figureContext(node, context));
    return blocks(node.children, context);
}

QString ArticleMarkdown::blockquote(const Node &node, const ImageContext &context) const
{
    const QStringList lines = blocks(node.children, context).split(u'\n');
    QStringList quoted;
    quoted.reserve(lines.size());
    for (const QString &line : lines)
        quoted.append(line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line);
    return quoted.join(u'\n');
}

QString ArticleMarkdown::list(const Node &node, const ImageContext &context) const
{
    const bool ordered = node.tag == u"ol";
    qint64 start = 1;
    if (const QString *written = node.attribute(u"start")) {
        if (const std::optional<qint64> number = patterns::decimalInteger(*written))
            start = *number;
    }
    QStringList items;
    qint64 position = 0;
    for (const Node *item : node.childElements()) {
        if (item->tag != u"li")
            continue;
        const qint64 itemPosition = position++;
        // An empty item is left out, but keeps its number.
        const QString content = blocks(item->children, context);
        if (content.isEmpty())
            continue;
        const QString marker = ordered ? listNumber(start, itemPosition) + QStringLiteral(". ") : QStringLiteral("- ");
        items.append(indentedLines(content, marker));
    }
    return items.join(u'\n');
}

// A figure whose one image is held in the library and which links to its full-size
// picture on the web shows that picture.
ArticleMarkdown::ImageContext ArticleMarkdown::figureContext(const Node &figure, const ImageContext &received) const
{
    std::vector<QUrl> linked;
    for (const Node *anchor : figure.descendants(u"a")) {
        if (const std::optional<QUrl> url = target(anchor->attribute(u"href")); url && isWebImageURL(*url))
            linked.push_back(*url);
    }
    if (linked.empty() || figure.descendants(u"img").size() != 1)
        return received;
    for (const QUrl &url : linked) {
        if (url != linked.front())
            return received;
    }
    return linked.front();
}

QString ArticleMarkdown::inlines(const std::vector<Part> &parts, const ImageContext &context) const
{
    QString result;
    for (const Part &part : parts)
        result += inlineMarkdown(part, context);
    return result;
}

QString ArticleMarkdown::inlineMarkdown(const Part &part, const ImageContext &context) const
{
    if (const QString *piece = std::get_if<QString>(&part))
        return text(*piece);
    return element(*std::get<std::unique_ptr<Node>>(part), context);
}

QString ArticleMarkdown::element(const Node &node, const ImageContext &context) const
{
    const QString &tag = node.tag;
    if (tag == u"img")
        return image(node, context);
    if (tag == u"a")
        return anchorLink(node, context);
    if (tag == u"code" || tag == u"kbd" || tag == u"samp")
        return codeSpan(node);
    if (tag == u"br")
        return QStringLiteral("<br>");
    if (tag == u"b" || tag == u"strong")
        return emphasis(node, u"**", context);
    if (tag == u"i" || tag == u"em")
        return emphasis(node, u"*", context);
    if (tag == u"del" || tag == u"s")
        return emphasis(node, u"~~", context);
    if (tag == u"sub" || tag == u"sup")
        return u'<' + tag + u'>' + escapeHTML(node.plain()) + QStringLiteral("</") + tag + u'>';
    if (tag == u"script" || tag == u"style" || tag == u"template")
        return {};
    const QString *identifier = node.attribute(u"id");
    return (identifier ? elementAnchor(*identifier) : QString()) + inlines(node.children, context);
}

// Spaces at the ends of the content go outside the marks, where Markdown expects them.
QString ArticleMarkdown::emphasis(const Node &node, QStringView mark, const ImageContext &context) const
{
    const QString inner = inlines(node.children, context);
    const QString core = trimmedBlanks(inner);
    if (core.isEmpty())
        return inner;
    const QString before = inner.front().isSpace() ? QStringLiteral(" ") : QString();
    const QString after = inner.back().isSpace() ? QStringLiteral(" ") : QString();
    return before + mark + core + mark + after;
}

QString ArticleMarkdown::codeSpan(const Node &node)
{
    const QString code = node.plain().replace(u'\n', u' ');
    if (code.isEmpty())
        return {};
    const QString fence = backticks(code, 1);
    const bool padded = code.front() == u'`' || code.back() == u'`' || code.front() == u' ' || code.back() == u' ';
    const QString pad = padded ? QStringLiteral(" ") : QString();
    return fence + pad + code + pad + fence;
}

QString ArticleMarkdown::anchorLink(const Node &node, const ImageContext &context) const
{
    const QString *href = node.attribute(u"href");
    const std::optional<QUrl> linked = target(href);
    const QString label = inlines(node.children, childContext(context, linked));
    // Each image inside carries the link through its context.
    if (node.hasDescendant(u"img"))
        return label;
    // A link inside the article keeps its fragment as written.
    if (href && href->startsWith(u'#') && GraphemeClusters::nextBoundary(*href, 0) < href->size() && !label.isEmpty())
        return markdownLink(label, *href);
    if (!linked || label.isEmpty())
        return label;
    return markdownLink(label, absoluteString(*linked));
}

QString ArticleMarkdown::image(const Node &node, const ImageContext &context) const
{
    const ImageLinks links = imageLinks(node, context);
    if (links.resource)
        return markdownLink(text(links.label), absoluteString(*links.resource), true);
    return markdownLink(text(links.label), absoluteString(links.fallback));
}

// Only web pages and mail addresses are linked to; a user name in a web address could
// disguise its host.
std::optional<QUrl> ArticleMarkdown::target(const QString *value) const
{
    if (!value || value->isEmpty())
        return std::nullopt;
    const QUrl reference(*value, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = m_source.resolved(reference);
    if (!resolved.isValid())
        return std::nullopt;
    const QString scheme = resolved.scheme().toLower();
    if (scheme == u"mailto")
        return resolved;
    if ((scheme == u"https" || scheme == u"http") && isWebLink(Url::fromQUrl(resolved)))
        return resolved;
    return std::nullopt;
}

ArticleMarkdown::ImageLinks ArticleMarkdown::imageLinks(const Node &image, const ImageContext &context) const
{
    ImageLinks links;
    const QString *alternative = image.attribute(u"alt");
    links.label = alternative && !alternative->isEmpty() ? *alternative : m_imageLinkLabel;
    if (const std::optional<QUrl> source = target(image.attribute(u"src")); source && isWebImageURL(*source))
        links.resource = source;
    else if (isWebImageContext(context))
        links.resource = context;
    links.fallback = context ? *context : m_source;
    return links;
}

// What the content of a link points at: an enclosing web image wins over the link itself.
ArticleMarkdown::ImageContext ArticleMarkdown::childContext(
    const ImageContext &received, const std::optional<QUrl> &target)
{
    if (isWebImageContext(received))
        return received;
    return target ? target : received;
}

} // namespace nvl
