#include "DesktopNarrationText.h"

#include "library/GraphemeClusters.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Elements whose content is never spoken, nested content included.
constexpr std::array<QStringView, 7> ignoredElements {
    u"script", u"style", u"noscript", u"svg", u"math", u"head", u"nav"};

// Elements that stand on lines of their own: a line feed at their start and their end.
constexpr std::array<QStringView, 16> blockElements {u"p", u"div", u"section", u"article", u"aside", u"blockquote",
    u"li", u"tr", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"br", u"hr"};

// The named entities articles use that XML does not know, as numeric references.
constexpr std::array<std::pair<QLatin1StringView, QLatin1StringView>, 11> entityReplacements {{
    {"&nbsp;"_L1, "&#160;"_L1},
    {"&ndash;"_L1, "&#8211;"_L1},
    {"&mdash;"_L1, "&#8212;"_L1},
    {"&hellip;"_L1, "&#8230;"_L1},
    {"&ldquo;"_L1, "&#8220;"_L1},
    {"&rdquo;"_L1, "&#8221;"_L1},
    {"&lsquo;"_L1, "&#8216;"_L1},
    {"&rsquo;"_L1, "&#8217;"_L1},
    {"&copy;"_L1, "&#169;"_L1},
    {"&reg;"_L1, "&#174;"_L1},
    {"&bull;"_L1, "&#8226;"_L1},
}};

// Characters after which a piece may end once it is long enough.
constexpr std::array<char16_t, 7> chunkEndings {u'。', u'！', u'？', u'.', u'!', u'?', u'\n'};

constexpr qsizetype shortestPiece = 1000;
constexpr qsizetype longestPiece = 1600;

template<size_t size> bool isIn(const std::array<QStringView, size> &names, QStringView name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A document type or entity declaration could make the reader expand text without bound
// or reach outside the article, so such input is refused outright.
bool declaresTypeOrEntity(const QString &html)
{
    return html.contains(u"<!DOCTYPE"_s, Qt::CaseInsensitive) || html.contains(u"<!ENTITY"_s, Qt::CaseInsensitive);
}

// HTML writes void elements without a closing slash, which an XML reader takes as an
// element left open.
QString closingVoidElements(const QString &html)
{
    static const QRegularExpression voidTag(
        u"<(img|hr|br|wbr|input|source)\\b([^>]*?)(?<!/)>"_s, QRegularExpression::CaseInsensitiveOption);
    QString closed = html;
    closed.replace(voidTag, u"<\\1\\2/>"_s);
    return closed;
}

QString withNumericEntities(QString html)
{
    for (const auto &[entity, reference] : entityReplacements)
        html.replace(entity, reference);
    return html;
}

// Gathers the text of one document as the reader walks it; lives for one extraction.
class TextGatherer
{
public:
    // False when the document is not well-formed or holds an entity the reader cannot
    // resolve.
    bool read(const QString &document)
    {
        QXmlStreamReader reader(document);
        // Prefixed names ("svg:rect", "xlink:href") are plain names here, not namespaces
        // that must be declared.
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement(reader.qualifiedName(), reader.attributes());
                break;
            case QXmlStreamReader::EndElement:
                endElement(reader.qualifiedName());
                break;
            case QXmlStreamReader::Characters:
                if (!reader.isCDATA())
                    characters(reader.text());
                break;
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::DTD:
                return false;
            default:
                // Comments and processing instructions say nothing.
                break;
            }
        }
        return !reader.hasError();
    }

    QString text;

private:
    void startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes)
    {
        ++m_depth;
        if (m_skipDepth)
            return;
        const QString name = qualifiedName.toString().toLower();
        if (isIn(ignoredElements, name) || isHidden(attributes)) {
            m_skipDepth = m_depth;
            return;
        }
        if (isIn(blockElements, name))
            text += u'\n';
        else if (name == u"td" || name == u"th")
            text += u' ';
    }

    void characters(QStringView characters)
    {
        if (!m_skipDepth)
            text += characters;
    }

    void endElement(QStringView qualifiedName)
    {
        if (!m_skipDepth) {
            if (isIn(blockElements, qualifiedName.toString().toLower()))
                text += u'\n';
        } else if (*m_skipDepth == m_depth) {
            m_skipDepth.reset();
        }
        --m_depth;
    }

    static bool isHidden(const QXmlStreamAttributes &attributes)
    {
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringView name = attribute.qualifiedName();
            if (name == u"hidden")
                return true;
            if (name == u"aria-hidden" && attribute.value() == u"true")
                return true;
            if (name == u"style") {
                const QString style = attribute.value().toString().toLower().remove(u' ');
                if (style.contains(u"display:none") || style.contains(u"visibility:hidden"))
                    return true;
            }
        }
        return false;
    }

    qsizetype m_depth = 0;
    std::optional<qsizetype> m_skipDepth;
};

// Markup leaves runs of blanks and empty lines behind; speech wants single spaces and at
// most one empty line between paragraphs.
QString normalised(QString text)
{
    static const QRegularExpression blanks(u"[ \\t]+"_s);
    static const QRegularExpression emptyLines(u"\\n[ \\t]*\\n+"_s);
    text.replace(blanks, u" "_s);
    text.replace(emptyLines, u"\n\n"_s);
    return text.trimmed();
}

bool endsChunk(QStringView character)
{
    return character.size() == 1
        && std::find(chunkEndings.begin(), chunkEndings.end(), character.front().unicode()) != chunkEndings.end();
}

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.isSpace(); });
}

} // namespace

std::optional<QString> DesktopNarrationText::extract(const QString &html)
{
    if (declaresTypeOrEntity(html))
        return std::nullopt;
    const QString document = u"<root>"_s + withNumericEntities(closingVoidElements(html)) + u"</root>"_s;
    TextGatherer gatherer;
    if (!gatherer.read(document))
        return std::nullopt;
    return normalised(std::move(gatherer.text));
}

QStringList DesktopNarrationText::chunks(const QString &text)
{
    QStringList pieces;
    const std::vector<qsizetype> boundaries = GraphemeClusters::boundaries(text);
    qsizetype pieceStart = 0;
    qsizetype pieceLength = 0;
    for (size_t index = 0; index + 1 < boundaries.size(); ++index) {
        const qsizetype end = boundaries[index + 1];
        ++pieceLength;
        const QStringView character = QStringView(text).sliced(boundaries[index], end - boundaries[index]);
        if ((pieceLength >= shortestPiece && endsChunk(character)) || pieceLength == longestPiece) {
            pieces.append(text.sliced(pieceStart, end - pieceStart));
            pieceStart = end;
            pieceLength = 0;
        }
    }
    const QStringView rest = QStringView(text).sliced(pieceStart);
    if (!isBlank(rest))
        pieces.append(rest.toString());
    return pieces;
}

} // namespace nvl
