/*
 * Finds the headings of a body with regular expressions, not an HTML parser, and writes them out
 * as JSON. extractHeadings takes whole elements, reads the id from the opening tag's attributes
 * and makes a plain-text title; headingsJson then turns the finished list into the stored column.
 * Headings without a usable id are left out, so later checks on ids and anchors don't see them.
 */
#include "SeedBody.h"

#include "platform/Json.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace nvl::seed {

namespace {

// Heading elements are not nested in one another, so the lazy match up to the
// closing tag of the same level is the whole element.
const QRegularExpression &headingElement()
{
    // Group 1 is the level, group 2 the attributes, group 3 the content; \1 ties the closing tag
    // to the opening level.
    static const QRegularExpression pattern(u"<h([2-4])((?:\\s[^>]*)?)>(.*?)</h\\1\\s*>"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression &idAttribute()
{
    // The id must follow white space or the start, so data-id="x" doesn't count. The three groups
    // stand for double-quoted, single-quoted and bare values.
    static const QRegularExpression pattern(u"(?:^|\\s)id\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString idOf(const QString &attributes)
{
    const QRegularExpressionMatch match = idAttribute().match(attributes);
    if (!match.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group) {
        // A group that took no part in the match starts at -1, while id="" takes part with empty
        // text.
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return {};
}

QString withoutTags(const QString &html)
{
    static const QRegularExpression tag(u"<[^>]*>"_s);
    QString text = html;
    text.remove(tag);
    return text;
}

} // namespace

QList<Heading> extractHeadings(const QString &body, const QStringList &publicAnchors)
{
    QList<Heading> headings;
    QRegularExpressionMatchIterator elements = headingElement().globalMatch(body);
    while (elements.hasNext()) {
        const QRegularExpressionMatch element = elements.next();
        // An id="" attribute names nothing a reader could jump to.
        const QString id = idOf(element.captured(2));
        if (id.isEmpty())
            continue;
        Heading heading;
        heading.id = id;
        // Tags must go before decoding: "&lt;b&gt;" is visible text, and decoding it first would
        // turn it into a tag that withoutTags removes.
        heading.title = decodeBasicEntities(withoutTags(element.captured(3)));
        heading.level = element.captured(1).toInt();
        heading.hasPublicAnchor = publicAnchors.contains(id);
        headings.append(heading);
    }
    return headings;
}

QString headingsJson(const QList<Heading> &headings)
{
    QJsonArray array;
    for (const Heading &heading : headings)
        array.append(QJsonArray {heading.id, heading.title, heading.level, heading.hasPublicAnchor});
    return QString::fromUtf8(json::write(array));
}

QString decodeBasicEntities(const QString &text)
{
    static const QRegularExpression reference(u"&(amp|lt|gt|quot|#39);"_s);
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // In "&amp;lt;" the match ends at offset 5, so "lt;" is copied as plain text. Other
        // references, such as &nbsp;, stay as written.
        decoded += QStringView(text).sliced(copied, match.capturedStart() - copied);
        const QStringView name = match.capturedView(1);
        if (name == u"amp")
            decoded += u'&';
        else if (name == u"lt")
            decoded += u'<';
        else if (name == u"gt")
            decoded += u'>';
        else if (name == u"quot")
            decoded += u'"';
        else
            decoded += u'\'';
        copied = match.capturedEnd();
    }
    decoded += QStringView(text).sliced(copied);
    return decoded;
}

} // namespace nvl::seed
