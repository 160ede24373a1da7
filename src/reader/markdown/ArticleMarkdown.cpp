#include "reader/markdown/ArticleMarkdown.h"

#include "library/GraphemeClusters.h"
#include "library/Site.h"
#include "platform/HtmlEscape.h"
#include "platform/Patterns.h"
#include "platform/Url.h"
#include "reader/markdown/MarkdownInlineText.h"
#include "reader/markdown/MarkdownLines.h"

#include <QSet>
#include <QStringList>
#include <unordered_map>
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

// The mark of an emphasis element, or nothing for any other tag.
QStringView emphasisMark(const QString &tag)
{
    if (tag == u"b" || tag == u"strong")
        return u"**";
    if (tag == u"i" || tag == u"em")
        return u"*";
    if (tag == u"del" || tag == u"s")
        return u"~~";
    return {};
}

// start + position as a decimal, exact for every start: a negative start plus a
// position never overflows, and two non-negative 64-bit values fit an unsigned sum.
QString listNumber(qint64 start, qint64 position)
{
    if (start < 0)
        return QString::number(start + position);
    return QString::number(quint64(start) + quint64(position));
}

} // namespace

// The web images that the links below an element point at: none, one (however often), or
// more than one.
struct ArticleMarkdown::LinkedImages
{
    enum class Kind { none, one, several };
    Kind kind = Kind::none;
    QUrl url;

    void add(const QUrl &linked)
    {
        if (kind == Kind::none) {
            kind = Kind::one;
            url = linked;
        } else if (kind == Kind::one && url != linked) {
            kind = Kind::several;
        }
    }

    void add(const LinkedImages &other)
    {
        if (other.kind == Kind::several)
            kind = Kind::several;
        else if (other.kind == Kind::one)
            add(other.url);
    }
};

struct ArticleMarkdown::Pass
{
    MarkdownLines lines;
    // Filled for the elements below figures, each once, so nested figures share the work.
    std::unordered_map<const Node *, LinkedImages> linkedImages;
};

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
    // A summary of nothing but white space is no block: it would leave an empty line.
    if (!summary.isEmpty() && summary != title) {
        if (QString paragraphText = paragraph(text(summary)); !paragraphText.isEmpty())
            parts.append(std::move(paragraphText));
    }

    QString bodyBlock;
    const std::unique_ptr<Node> root = Node::parse(body);
    if (root) {
        Pass pass;
        // The Markdown of a body is rarely much longer than the body.
        pass.lines.reserve(body.size() + body.size() / 4);
        blocks(pass, root->children, std::nullopt);
        bodyBlock = pass.lines.take();
    } else {
        bodyBlock = fallbackBlock(body);
    }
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

// Each block is written straight into the lines, under the quotations and list items
// around it, and only when it has something to say, so that no level copies the text of
// the levels inside it.
void ArticleMarkdown::blocks(Pass &pass, const std::vector<Part> &parts, const ImageContext &context) const
{
    MarkdownLines &lines = pass.lines;
    bool wroteBlock = false;
    const auto add = [&](const auto &write) {
        lines.beginBlock(wroteBlock ? 2 : 0);
        write();
        wroteBlock = lines.endBlock() || wroteBlock;
    };
    QString pending;
    MarkdownInlineText pendingInline(pending);
    const auto flush = [&] {
        const QString text = paragraph(pending);
        pending.clear();
        if (!text.isEmpty())
            add([&] { lines.write(text); });
    };
    for (const Part &part : parts) {
        if (const QString *piece = std::get_if<QString>(&part)) {
            pendingInline.write(text(*piece));
            continue;
        }
        const Node &node = *std::get<std::unique_ptr<Node>>(part);
        if (!isBlockTag(node.tag)) {
            element(pendingInline, node, context);
            continue;
        }
        flush();
        if (const QString *identifier = node.attribute(u"id"))
            add([&] { lines.write(elementAnchor(*identifier)); });
        add([&] { block(pass, node, context); });
    }
    flush();
}

void ArticleMarkdown::block(Pass &pass, const Node &node, const ImageContext &context) const
{
    MarkdownLines &lines = pass.lines;
    const QString &tag = node.tag;
    if (const int level = headingLevel(tag)) {
        const QString content = paragraph(inlines(node.children, context));
        if (!content.isEmpty())
            lines.write(QString(QString(level, u'#') + u' ' + content));
    } else if (tag == u"p" || tag == u"figcaption" || tag == u"dt" || tag == u"dd" || tag == u"summary") {
        lines.write(paragraph(inlines(node.children, context)));
    } else if (tag == u"blockquote") {
        lines.openQuote();
        blocks(pass, node.children, context);
        lines.close();
    } else if (tag == u"pre") {
        const QString plain = node.plain();
        const QString fence = backticks(plain, 3);
        lines.write(
            QString(fence + u'\n' + plain + (plain.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + fence));
    } else if (tag == u"hr") {
        lines.write(u"---");
    } else if (tag == u"ol" || tag == u"ul") {
        list(pass, node, context);
    } else if (tag == u"table") {
        lines.write(table(node, context));
    } else if (tag == u"figure") {
        blocks(pass, node.children, figureContext(pass, node, context));
    } else {
        blocks(pass, node.children, context);
    }
}

// A tight list: items one line break apart, each under its marker.
void ArticleMarkdown::list(Pass &pass, const Node &node, const ImageContext &context) const
{
    MarkdownLines &lines = pass.lines;
    const bool ordered = node.tag == u"ol";
    qint64 start = 1;
    if (const QString *written = node.attribute(u"start")) {
        if (const std::optional<qint64> number = patterns::decimalInteger(*written))
            start = *number;
    }
    bool wroteItem = false;
    qint64 position = 0;
    for (const Part &part : node.children) {
        const auto *child = std::get_if<std::unique_ptr<Node>>(&part);
        if (!child || (*child)->tag != u"li")
            continue;
        // An empty item is left out, but keeps its number.
        const qint64 itemPosition = position++;
        lines.beginBlock(wroteItem ? 1 : 0);
        lines.openItem(ordered ? listNumber(start, itemPosition) + QStringLiteral(". ") : QStringLiteral("- "));
        blocks(pass, (*child)->children, context);
        lines.close();
        wroteItem = lines.endBlock() || wroteItem;
    }
}

// A figure whose one image is held in the library and which links to its full-size
// picture on the web shows that picture.
ArticleMarkdown::ImageContext ArticleMarkdown::figureContext(
    Pass &pass, const Node &figure, const ImageContext &received) const
{
    const LinkedImages &linked = linkedImagesBelow(pass, figure);
    if (linked.kind != LinkedImages::Kind::one || figure.imagesBelow != 1)
        return received;
    return linked.url;
}

const ArticleMarkdown::LinkedImages &ArticleMarkdown::linkedImagesBelow(Pass &pass, const Node &node) const
{
    if (const auto known = pass.linkedImages.find(&node); known != pass.linkedImages.end())
        return known->second;
    LinkedImages linked;
    for (const Part &part : node.children) {
        const auto *child = std::get_if<std::unique_ptr<Node>>(&part);
        if (!child)
            continue;
        if ((*child)->tag == u"a") {
            if (const std::optional<QUrl> url = target((*child)->attribute(u"href")); url && isWebImageURL(*url))
                linked.add(*url);
        }
        linked.add(linkedImagesBelow(pass, **child));
    }
    return pass.linkedImages.emplace(&node, std::move(linked)).first->second;
}

QString ArticleMarkdown::inlines(const std::vector<Part> &parts, const ImageContext &context) const
{
    QString markdown;
    MarkdownInlineText out(markdown);
    inlines(out, parts, context);
    return markdown;
}

void ArticleMarkdown::inlines(
    MarkdownInlineText &out, const std::vector<Part> &parts, const ImageContext &context) const
{
    for (const Part &part : parts) {
        if (const QString *piece = std::get_if<QString>(&part))
            out.write(text(*piece));
        else
            element(out, *std::get<std::unique_ptr<Node>>(part), context);
    }
}

void ArticleMarkdown::element(MarkdownInlineText &out, const Node &node, const ImageContext &context) const
{
    const QString &tag = node.tag;
    if (tag == u"img")
        return out.write(image(node, context));
    if (tag == u"a")
        return anchorLink(out, node, context);
    if (tag == u"code" || tag == u"kbd" || tag == u"samp")
        return out.write(codeSpan(node));
    if (tag == u"br")
        return out.write(u"<br>");
    if (const QStringView mark = emphasisMark(tag); !mark.isEmpty()) {
        // Spaces at the ends of the content go outside the marks, where Markdown expects them.
        out.openEmphasis(mark);
        inlines(out, node.children, context);
        return out.closeEmphasis();
    }
    if (tag == u"sub" || tag == u"sup")
        return out.write(QString(u'<' + tag + u'>' + escapeHTML(node.plain()) + QStringLiteral("</") + tag + u'>'));
    if (tag == u"script" || tag == u"style" || tag == u"template")
        return;
    if (const QString *identifier = node.attribute(u"id"))
        out.write(elementAnchor(*identifier));
    inlines(out, node.children, context);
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

void ArticleMarkdown::anchorLink(MarkdownInlineText &out, const Node &node, const ImageContext &context) const
{
    const QString *href = node.attribute(u"href");
    const std::optional<QUrl> linked = target(href);
    const ImageContext inner = childContext(context, linked);
    // Each image inside carries the link through its context.
    if (node.imagesBelow > 0) {
        inlines(out, node.children, inner);
        return;
    }
    // A link inside the article keeps its fragment as written; a link without a target
    // keeps only its text. A link with an empty label writes nothing.
    std::optional<QString> written;
    if (href && href->startsWith(u'#') && GraphemeClusters::nextBoundary(*href, 0) < href->size())
        written = angleBracketTarget(*href);
    else if (linked)
        written = angleBracketTarget(absoluteString(*linked));
    if (!written) {
        inlines(out, node.children, inner);
        return;
    }
    out.openLink();
    inlines(out, node.children, inner);
    out.closeLink(*written);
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
