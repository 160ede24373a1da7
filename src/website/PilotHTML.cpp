#include "website/PilotHTML.h"

#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/HtmlEscape.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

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

// Appends `text` as escapeHTML would give it, without a string of its own.
void appendEscaped(QString &out, QStringView text)
{
    const QChar *run = text.data();
    const QChar *const end = run + text.size();
    for (const QChar *at = run; at != end; ++at) {
        QLatin1StringView entity;
        switch (at->unicode()) {
        case u'&':
            entity = "&amp;"_L1;
            break;
        case u'<':
            entity = "&lt;"_L1;
            break;
        case u'>':
            entity = "&gt;"_L1;
            break;
        case u'"':
            entity = "&quot;"_L1;
            break;
        default:
            continue;
        }
        out.append(run, at - run);
        out += entity;
        run = at + 1;
    }
    out.append(run, end - run);
}

void appendNumber(QString &out, qint64 value)
{
    if (value >= 0 && value <= 9)
        out += QChar(char16_t(u'0' + value));
    else
        out += QString::number(value);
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

// Asks for the memory at `address` ahead of its use.
void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

// Asks for every cache line of the `bytes` bytes at `address`, up to a few lines.
void prefetchSpan(const void *address, std::size_t bytes)
{
    constexpr std::size_t line = 64;
    constexpr std::size_t mostBytes = 8 * line;
    const char *const start = static_cast<const char *>(address);
    const std::size_t span = std::min(bytes, mostBytes);
    for (std::size_t offset = 0; offset < span; offset += line)
        prefetch(start + offset);
    // The last line, which the steps above miss when the span starts inside a line.
    if (span > 0)
        prefetch(start + span - 1);
}

// How many places ahead the memory of sections and nodes is asked for.
constexpr qsizetype readAhead = 16;

// The position of the first section of each id, in one flat table of slots (hash and
// position) sized once: an edition holds many thousands of sections, and a table whose
// entries live in separate blocks costs a cache miss per insertion and per lookup.
class SectionTable
{
public:
    explicit SectionTable(const QList<ReaderPilotEdition::Section> &sections)
        : m_sections(sections)
    {
        // At most two thirds full, so probe runs stay short while the table stays small.
        const std::size_t count = std::size_t(sections.size());
        std::size_t capacity = 16;
        while (capacity < count + count / 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot {});
        m_mask = capacity - 1;
        m_first.reserve(count);
        // The ids are hashed a few places ahead of their entry, and their slots asked for
        // then: the slots of a large edition lie beyond the nearest cache.
        std::array<std::size_t, std::size_t(readAhead)> hashes {};
        const qsizetype size = sections.size();
        for (qsizetype index = -readAhead; index < size; ++index) {
            // The hash of `index` is used before that of `ahead` takes its place.
            if (index >= 0) {
                const std::size_t hash = hashes[std::size_t(index % readAhead)];
                Slot &slot = m_slots[slotOf(sections[index].id, hash)];
                if (slot.position < 0)
                    slot = Slot {quint32(hash), qint32(index)};
                m_first.push_back(slot.position);
            }
            const qsizetype ahead = index + readAhead;
            if (ahead < size) {
                if (ahead + readAhead < size)
                    prefetch(sections[ahead + readAhead].id.constData());
                const std::size_t hash = qHash(QStringView(sections[ahead].id));
                hashes[std::size_t(ahead % readAhead)] = hash;
                prefetch(&m_slots[hash & m_mask]);
            }
        }
    }

    // The position of the first section with `id`, or -1.
    qsizetype firstWithID(QStringView id) const { return m_slots[slotOf(id, qHash(id))].position; }

    // The position of the first section with the id of the section at `position`.
    qsizetype firstLike(qsizetype position) const { return m_first[std::size_t(position)]; }

private:
    // Positions fit in 32 bits: a list of 2^31 sections would not fit in memory.
    struct Slot
    {
        quint32 hash = 0;
        qint32 position = -1;
    };

    // The slot holding `id`, or the empty slot where it belongs.
    std::size_t slotOf(QStringView id, std::size_t hash) const
    {
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.position < 0 || (slot.hash == quint32(hash) && m_sections[slot.position].id == id))
                return at;
        }
    }

    const QList<ReaderPilotEdition::Section> &m_sections;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::vector<qint32> m_first;
};

// One evaluation of the rich rendering, written into one growing string: the figures
// grouped by the address of their image block, the ids of the figures already placed,
// and which sections have had their heading written.
class RichRendering
{
public:
    explicit RichRendering(const PilotHTML &html)
        : m_html(html)
        , m_edition(html.edition)
        , m_sections(html.edition.publication.sections)
        , m_sectionTable(m_sections)
        , m_headingWritten(std::size_t(m_sections.size()), false)
    {
        groupFigures();
    }

    std::optional<QString> run()
    {
        const QList<Node> &nodes = m_edition.richText->nodes;
        m_out.reserve(nodes.size() * 64);
        // The nodes' lists and texts live in blocks of their own; those of the nodes a few
        // places on are requested while one is rendered, so a large article does not wait
        // on memory node by node.
        const qsizetype count = nodes.size();
        for (qsizetype index = 0; index < count; ++index) {
            // The nodes themselves are larger than a cache line and their list larger than
            // the caches, so they are asked for further ahead still.
            if (index + 3 * readAhead < count)
                prefetchSpan(&nodes[index + 3 * readAhead], sizeof(Node));
            if (index + 2 * readAhead < count)
                prefetchOwned(nodes[index + 2 * readAhead]);
            if (index + readAhead < count && nodes[index + readAhead].children) {
                for (const Node &child : *nodes[index + readAhead].children)
                    prefetchOwned(child);
            }
            render(nodes[index]);
        }
        if (!placedEveryFigure() || !keptEverySection())
            return std::nullopt;
        return std::move(m_out);
    }

private:
    void groupFigures()
    {
        const QList<PublishedFigure> &figures = m_edition.publication.figures;
        if (figures.isEmpty())
            return;
        // A figure's address is that of the first block with its block id. Only the
        // figures' block ids are kept, so the table stays small while all blocks pass.
        // A bit per hash value tells most other blocks apart without a probe.
        QHash<qint64, const ReaderPilotEdition::Block *> blockWithID;
        blockWithID.reserve(figures.size());
        int bitsLog2 = 6;
        while ((std::size_t(1) << bitsLog2) < std::size_t(figures.size()) * 16)
            ++bitsLog2;
        std::vector<quint64> mayBeWanted((std::size_t(1) << bitsLog2) / 64);
        const auto bitOf
            = [&](qint64 id) { return std::size_t((quint64(id) * Q_UINT64_C(0x9E3779B97F4A7C15)) >> (64 - bitsLog2)); };
        for (const PublishedFigure &figure : figures) {
            blockWithID.insert(figure.blockId, nullptr);
            const std::size_t bit = bitOf(figure.blockId);
            mayBeWanted[bit / 64] |= quint64(1) << (bit % 64);
        }
        for (const ReaderPilotEdition::Block &block : m_edition.blocks) {
            const std::size_t bit = bitOf(block.id);
            if (!(mayBeWanted[bit / 64] >> (bit % 64) & 1))
                continue;
            const auto wanted = blockWithID.find(block.id);
            if (wanted != blockWithID.end() && !*wanted)
                *wanted = &block;
        }
        m_groups.reserve(figures.size());
        m_placed.reserve(figures.size());
        for (qsizetype index = 0; index < figures.size(); ++index) {
            // A figure whose block is missing or has no address falls into the group of
            // no address, which no node can name: it is never placed.
            const ReaderPilotEdition::Block *block = blockWithID.value(figures[index].blockId);
            if (block && block->url) {
                FigureGroup &group = m_groups[QStringView(block->url->text())];
                if (group.figure < 0)
                    group.figure = index;
                else
                    group.many = true;
            }
        }
    }

    static void prefetchOwned(const Node &node)
    {
        // A child node spans several cache lines, and the first child's fields sit in any
        // of them.
        if (node.children)
            prefetchSpan(node.children->constData(), std::size_t(node.children->size()) * sizeof(Node));
        if (node.text)
            prefetch(node.text->constData());
        if (node.anchor)
            prefetch(node.anchor->constData());
    }

    bool placedEveryFigure() const { return m_placed.size() == m_edition.publication.figures.size(); }

    // Every section's id must stand in the result as an element id. A heading written
    // for a section of the same id settles it; any section left is looked for in the
    // markup itself, where a span or a figure may carry its id.
    bool keptEverySection() const
    {
        bool allWritten = true;
        for (qsizetype index = 0; index < m_sections.size() && allWritten; ++index)
            allWritten = m_headingWritten[std::size_t(m_sectionTable.firstLike(index))];
        if (allWritten)
            return true;
        const QSet<QStringView> ids = quotedIDs(m_out, m_sections.size());
        return std::all_of(m_sections.cbegin(), m_sections.cend(),
            [&](const ReaderPilotEdition::Section &section) { return ids.contains(escapeHTML(section.id)); });
    }

    // The first section with the id `anchor`. Headings mostly come in the order of the
    // sections, so the section after the last one found is tried before the table.
    qsizetype sectionOfAnchor(const QString &anchor)
    {
        if (m_nextSection + readAhead < m_sections.size())
            prefetch(m_sections[m_nextSection + readAhead].id.constData());
        qsizetype position = -1;
        if (m_nextSection < m_sections.size() && m_sections[m_nextSection].id == anchor)
            position = m_sectionTable.firstLike(m_nextSection++);
        else if ((position = m_sectionTable.firstWithID(anchor)) >= 0)
            m_nextSection = position + 1;
        return position;
    }

    // The published figure a "figure" node stands for: the only figure of its image's
    // address, when not placed yet.
    const PublishedFigure *figureToPlace(const Node &node) const
    {
        const Url *address = imageURL(node);
        if (!address)
            return nullptr;
        const auto group = m_groups.constFind(QStringView(address->text()));
        if (group == m_groups.constEnd() || group->many)
            return nullptr;
        const PublishedFigure &figure = m_edition.publication.figures.at(group->figure);
        return m_placed.contains(QStringView(figure.id)) ? nullptr : &figure;
    }

    // The address of the first image with one in the node's subtree, or none.
    static const Url *imageURL(const Node &node)
    {
        if (node.type == u"image")
            return node.url ? &*node.url : nullptr;
        if (node.children) {
            for (const Node &child : *node.children) {
                if (const Url *address = imageURL(child))
                    return address;
            }
        }
        return nullptr;
    }

    void renderAll(const QList<Node> &nodes)
    {
        for (const Node &node : nodes)
            render(node);
    }

    // The content is rendered only by the kinds that show it, so a figure inside
    // content that is dropped is never counted as placed.
    void content(const Node &node)
    {
        if (const QList<Node> *nodes = node.content())
            renderAll(*nodes);
    }

    void open(QLatin1StringView tag)
    {
        m_out += u'<';
        m_out += tag;
        m_out += u'>';
    }

    void close(QLatin1StringView tag)
    {
        m_out += "</"_L1;
        m_out += tag;
        m_out += u'>';
    }

    void element(QLatin1StringView tag, const Node &node)
    {
        open(tag);
        content(node);
        close(tag);
    }

    void escapedText(const std::optional<QString> &text)
    {
        if (text)
            appendEscaped(m_out, *text);
    }

    void render(const Node &node)
    {
        if (node.type == u"figure") {
            if (const PublishedFigure *figure = figureToPlace(node)) {
                m_placed.insert(QStringView(figure->id));
                m_out += m_html.figure(*figure);
                return;
            }
        }
        markup(node);
    }

    void markup(const Node &node)
    {
        const QString &type = node.type;
        if (type == u"text")
            escapedText(node.text);
        else if (type == u"image")
            image(node);
        else if (type == u"media")
            media(node);
        else if (type == u"heading")
            headingNode(node);
        else if (type == u"paragraph")
            element("p"_L1, node);
        else if (type == u"strong")
            element("strong"_L1, node);
        else if (type == u"emphasis")
            element("em"_L1, node);
        else if (type == u"sup")
            element("sup"_L1, node);
        else if (type == u"sub")
            element("sub"_L1, node);
        else if (type == u"strike")
            element("del"_L1, node);
        else if (type == u"break")
            m_out += "<br>"_L1;
        else if (type == u"inlineCode") {
            open("code"_L1);
            escapedText(node.text);
            close("code"_L1);
        } else if (type == u"rule")
            m_out += "<hr>"_L1;
        else if (type == u"anchor" || type == u"span")
            anchor(node);
        else if (type == u"quote")
            element("blockquote"_L1, node);
        else if (type == u"figure")
            plainFigure(node);
        else if (type == u"link")
            link(node);
        else if (type == u"code") {
            m_out += "<pre><code>"_L1;
            escapedText(node.text);
            m_out += "</code></pre>"_L1;
        } else if (type == u"list")
            list(node);
        else if (type == u"listItem")
            listItem(node);
        else if (type == u"table") {
            m_out += "<div class=\"table-scroll\"><table>"_L1;
            content(node);
            m_out += "</table></div>"_L1;
        } else if (type == u"tableRow")
            element("tr"_L1, node);
        else if (type == u"tableCell")
            tableCell(node);
        else
            content(node);
    }

    void image(const Node &node)
    {
        const Node::Details &details = node.details();
        if (details.cachedImage && ReaderBytes::isDigest(*details.cachedImage)) {
            m_out += "<img src=\""_L1;
            m_out += assetScheme;
            m_out += *details.cachedImage;
            m_out += "\" alt=\""_L1;
            escapedText(details.alt);
            m_out += "\">"_L1;
        } else if (node.url && isOfficialURL(*node.url)) {
            m_out += "<a href=\""_L1;
            appendEscaped(m_out, node.url->text());
            m_out += "\">"_L1;
            escapedText(details.alt);
            m_out += "</a>"_L1;
        } else {
            escapedText(details.alt);
        }
    }

    void media(const Node &node)
    {
        if (!node.url || node.url->writtenScheme() != u"https" || !isWebLink(*node.url))
            return content(node);
        const Node::Details &details = node.details();
        const QString label = details.title ? *details.title : details.alt ? *details.alt : node.url->writtenHost();
        m_out += "<a href=\""_L1;
        appendEscaped(m_out, node.url->text());
        m_out += "\">"_L1;
        appendEscaped(m_out, label);
        m_out += "</a>"_L1;
    }

    void headingNode(const Node &node)
    {
        if (node.anchor) {
            const qsizetype position = sectionOfAnchor(*node.anchor);
            if (position >= 0) {
                const ReaderPilotEdition::Section &section = m_sections[position];
                m_headingWritten[std::size_t(position)] = true;
                m_out += "<h"_L1;
                appendNumber(m_out, section.level);
                m_out += " id=\""_L1;
                appendEscaped(m_out, section.id);
                m_out += "\">"_L1;
                content(node);
                m_out += "</h"_L1;
                appendNumber(m_out, section.level);
                m_out += u'>';
                return;
            }
        }
        const qint64 level = std::clamp<qint64>(node.details().level.value_or(2), 2, 6);
        m_out += "<h"_L1;
        appendNumber(m_out, level);
        m_out += u'>';
        content(node);
        m_out += "</h"_L1;
        appendNumber(m_out, level);
        m_out += u'>';
    }

    void anchor(const Node &node)
    {
        if (!node.anchor || node.anchor->isEmpty())
            return content(node);
        m_out += "<span id=\""_L1;
        appendEscaped(m_out, *node.anchor);
        m_out += "\">"_L1;
        content(node);
        m_out += "</span>"_L1;
    }

    void plainFigure(const Node &node)
    {
        m_out += "<figure>"_L1;
        content(node);
        // The caption element is written only around a caption that renders to something.
        const qsizetype withoutCaption = m_out.size();
        m_out += "<figcaption>"_L1;
        const qsizetype captionStart = m_out.size();
        if (const std::optional<QList<Node>> &captionNodes = node.details().caption)
            renderAll(*captionNodes);
        if (m_out.size() == captionStart)
            m_out.truncate(withoutCaption);
        else
            m_out += "</figcaption>"_L1;
        m_out += "</figure>"_L1;
    }

    void link(const Node &node)
    {
        if (!node.url || !(isWebLink(*node.url) || node.url->text().startsWith(u'#')))
            return content(node);
        m_out += "<a href=\""_L1;
        appendEscaped(m_out, node.url->text());
        m_out += "\">"_L1;
        content(node);
        m_out += "</a>"_L1;
    }

    void list(const Node &node)
    {
        const Node::Details &details = node.details();
        if (!details.ordered.value_or(false))
            return element("ul"_L1, node);
        m_out += "<ol"_L1;
        if (details.start) {
            m_out += " start=\""_L1;
            appendNumber(m_out, *details.start);
            m_out += u'"';
        }
        m_out += u'>';
        content(node);
        m_out += "</ol>"_L1;
    }

    void listItem(const Node &node)
    {
        const std::optional<qint64> &given = node.details().value;
        m_out += "<li"_L1;
        if (given) {
            m_out += " value=\""_L1;
            appendNumber(m_out, *given);
            m_out += u'"';
        }
        m_out += u'>';
        content(node);
        m_out += "</li>"_L1;
    }

    void tableCell(const Node &node)
    {
        const Node::Details &details = node.details();
        const QLatin1StringView tag = details.header.value_or(false) ? "th"_L1 : "td"_L1;
        m_out += u'<';
        m_out += tag;
        if (details.rowSpan) {
            m_out += " rowspan=\""_L1;
            appendNumber(m_out, std::clamp<qint64>(*details.rowSpan, 1, largestRowSpan));
            m_out += u'"';
        }
        if (details.colSpan) {
            m_out += " colspan=\""_L1;
            appendNumber(m_out, std::clamp<qint64>(*details.colSpan, 1, largestColSpan));
            m_out += u'"';
        }
        m_out += u'>';
        content(node);
        close(tag);
    }

    const PilotHTML &m_html;
    const ReaderPilotEdition &m_edition;
    const QList<ReaderPilotEdition::Section> &m_sections;
    SectionTable m_sectionTable;
    // By section position: whether a heading was written for it.
    std::vector<bool> m_headingWritten;
    qsizetype m_nextSection = 0;
    // The figures of one image address: the position of the first, and whether there
    // are others.
    struct FigureGroup
    {
        qsizetype figure = -1;
        bool many = false;
    };

    // The keys view the texts of the edition's block addresses and figure ids, which
    // outlive the rendering; the texts are neither copied nor counted.
    QHash<QStringView, FigureGroup> m_groups;
    QSet<QStringView> m_placed;
    QString m_out;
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
