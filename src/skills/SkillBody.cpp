#include "skills/SkillBody.h"

#include "platform/Json.h"
#include "skills/SkillManual.h"
#include "website/UpdateError.h"

#include <QHash>
#include <QJsonArray>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString linkKey = u"link"_s;
const QString blocksKey = u"blocks"_s;
const QString manualURLKey = u"manualURL"_s;
const QString kindKey = u"kind"_s;
const QString textKey = u"text"_s;

struct KindInfo
{
    SkillBody::Kind kind;
    QStringView raw;
    QStringView element;
};

// Indexed by the enumeration value.
constexpr KindInfo kindTable[] = {
    {SkillBody::Kind::title, u"title", u"h1"},
    {SkillBody::Kind::heading, u"heading", u"h2"},
    {SkillBody::Kind::subheading, u"subheading", u"h3"},
    {SkillBody::Kind::paragraph, u"paragraph", u"p"},
    {SkillBody::Kind::item, u"item", u"li"},
};

// Exactly as written: an element name in another case ("H2") names no kind.
std::optional<SkillBody::Kind> kindOfElement(QStringView name)
{
    for (const KindInfo &info : kindTable) {
        if (info.element == name)
            return info.kind;
    }
    return std::nullopt;
}

// The page expressions are matched as the website's template is written: without
// regard to case, and with \s, \b and case folding following Unicode.
QRegularExpression pagePattern(
    const QString &pattern, QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption)
{
    QRegularExpression expression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        throw std::invalid_argument(
            "invalid pattern \"" + pattern.toStdString() + "\": " + expression.errorString().toStdString());
    return expression;
}

const QRegularExpression &canonicalLinkPattern()
{
    static const QRegularExpression pattern
        = pagePattern(uR"re(<link\b[^>]*\brel=["']canonical["'][^>]*\bhref=["']([^"']+)["'][^>]*>)re"_s);
    return pattern;
}

// The main content expression "<main\b[^>]*\bdata-skills-root\b[^>]*>([\s\S]*?)</main>"
// and the manual section expression of the same shape, each as the three pieces that
// elementContent() puts together.
struct ElementExpression
{
    QRegularExpression opening; // "<" and the element name, up to the name's end
    QRegularExpression attribute; // what the opening tag must hold after the name
    QRegularExpression closing;
};

const ElementExpression &mainContentExpression()
{
    static const ElementExpression expression {
        pagePattern(uR"re(<main\b)re"_s),
        pagePattern(uR"re(\bdata-skills-root\b)re"_s),
        pagePattern(uR"re(</main>)re"_s),
    };
    return expression;
}

const ElementExpression &manualSectionExpression()
{
    static const ElementExpression expression {
        pagePattern(uR"re(<section\b)re"_s),
        pagePattern(uR"re(\bid=["']manual["'])re"_s),
        pagePattern(uR"re(</section>)re"_s),
    };
    return expression;
}

// Group 1 of the first match of the element expression in `text`, found in one pass.
// Matching the whole expression backtracks at every opening that cannot complete (no
// attribute before the tag's ">", no closing tag after it), each time through the rest
// of the tag or of the text: minutes for a 2 MiB page of repeated openings. The match is
// settled by positions instead: an opening's tag ends at the first ">" after its name
// (no piece of the tag may hold one), the attribute must lie before that ">", and the
// content ends at the first closing tag after it. An opening that fails leaves nothing
// for a later one inside the same tag, and a missing attribute or closing tag is missing
// for every later opening too. The pieces keep the expression's own case folding and
// word boundaries.
std::optional<QString> elementContent(const QString &text, const ElementExpression &expression)
{
    // The text comes from a strict UTF-8 decoding, so it is valid UTF-16 and need not be
    // checked again on every call.
    const QRegularExpression::MatchOptions options = QRegularExpression::DontCheckSubjectStringMatchOption;
    const auto find = [&](const QRegularExpression &pattern, qsizetype from) {
        return pattern.match(text, from, QRegularExpression::NormalMatch, options);
    };
    QRegularExpressionMatch attribute; // the first one at or after the latest opening's name
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch opening = find(expression.opening, from);
        if (!opening.hasMatch())
            return std::nullopt;
        const qsizetype nameEnd = opening.capturedEnd(0);
        const qsizetype tagEnd = text.indexOf(u'>', nameEnd);
        if (tagEnd < 0)
            return std::nullopt;
        if (!attribute.hasMatch() || attribute.capturedStart(0) < nameEnd) {
            attribute = find(expression.attribute, nameEnd);
            if (!attribute.hasMatch())
                return std::nullopt;
        }
        if (attribute.capturedEnd(0) <= tagEnd) {
            const QRegularExpressionMatch closing = find(expression.closing, tagEnd + 1);
            if (!closing.hasMatch())
                return std::nullopt;
            return text.sliced(tagEnd + 1, closing.capturedStart(0) - tagEnd - 1);
        }
        from = tagEnd + 1;
    }
}

const QRegularExpression &blockPattern()
{
    static const QRegularExpression pattern = pagePattern(uR"re(<(h1|h2|h3|p|li)\b[^>]*>([\s\S]*?)</\1>)re"_s);
    return pattern;
}

// What every match of the block expression begins with.
const QRegularExpression &blockStartPattern()
{
    static const QRegularExpression pattern = pagePattern(uR"re(<(h1|h2|h3|p|li)\b)re"_s);
    return pattern;
}

// The matches of the block expression in `text`, left to right and not overlapping, each
// as its two groups. For a start whose element has no closing tag after the start's first
// ">", the expression scans to the end of the text before it gives up, which makes a page
// of many unclosed elements quadratic; such starts cannot match and are skipped here.
// Every match itself is the block expression's own, anchored at its start.
QList<QStringList> blockMatches(const QString &text)
{
    // The expression's back-reference matches the closing name without regard to case;
    // for these ASCII names that is plain ASCII case folding.
    QHash<QString, qsizetype> lastClosingTag;
    for (const KindInfo &info : kindTable) {
        const QString name = info.element.toString();
        lastClosingTag.insert(name, text.lastIndexOf(u"</"_s + name + u'>', -1, Qt::CaseInsensitive));
    }
    // Each match() call would check the whole text for valid UTF-16 again; the text comes
    // from a strict UTF-8 decoding, so it is valid.
    const QRegularExpression::MatchOptions options = QRegularExpression::DontCheckSubjectStringMatchOption;
    QList<QStringList> matches;
    qsizetype offset = 0;
    qsizetype nextGreaterThan = -1; // the first ">" after the latest start, kept as starts advance
    while (offset <= text.size()) {
        const QRegularExpressionMatch start
            = blockStartPattern().match(text, offset, QRegularExpression::NormalMatch, options);
        if (!start.hasMatch())
            break;
        const qsizetype startEnd = start.capturedEnd(0);
        if (nextGreaterThan < startEnd)
            nextGreaterThan = text.indexOf(u'>', startEnd);
        if (nextGreaterThan < 0)
            break; // no later start has a ">" either
        const qsizetype closing = lastClosingTag.value(start.captured(1).toLower(), -1);
        const QRegularExpressionMatch match = closing > nextGreaterThan
            ? blockPattern().match(text, start.capturedStart(0), QRegularExpression::NormalMatch,
                options | QRegularExpression::AnchorAtOffsetMatchOption)
            : QRegularExpressionMatch();
        if (!match.hasMatch()) {
            offset = start.capturedStart(0) + 1;
            continue;
        }
        matches.append({match.captured(1), match.captured(2)});
        offset = match.capturedEnd(0);
    }
    return matches;
}

const QRegularExpression &anchorPattern()
{
    static const QRegularExpression pattern = pagePattern(uR"re(<a\b[^>]*\bhref=["']([^"']+)["'][^>]*>)re"_s);
    return pattern;
}

const QRegularExpression &tagPattern()
{
    static const QRegularExpression pattern = pagePattern(uR"re(<[^>]*>)re"_s);
    return pattern;
}

const QRegularExpression &whiteSpacePattern()
{
    static const QRegularExpression pattern = pagePattern(uR"re(\s+)re"_s);
    return pattern;
}

// Named references only in lower case, so this one is case-sensitive.
const QRegularExpression &characterReferencePattern()
{
    static const QRegularExpression pattern = pagePattern(
        uR"re(&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos|nbsp);)re"_s, QRegularExpression::NoPatternOption);
    return pattern;
}

[[noreturn]] void refuse()
{
    throw UpdateError::invalid();
}

QString decodedPage(const QByteArray &html)
{
    if (html.size() > SkillBody::maxHTML)
        refuse();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(html);
    if (decoder.hasError())
        refuse();
    return text;
}

// The character a numeric reference names ("#65", "#x41"), or nothing when the number
// does not fit 32 bits or is no Unicode scalar value.
std::optional<QString> numericReference(QStringView body)
{
    const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
    const QStringView digits = body.sliced(hex ? 2 : 1);
    quint64 value = 0;
    for (const QChar digit : digits) {
        const int unit = digit.unicode();
        const int digitValue = unit <= u'9' ? unit - u'0' : (unit | 0x20) - u'a' + 10;
        value = value * (hex ? 16 : 10) + digitValue;
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    const char32_t scalar = char32_t(value);
    return QString::fromUcs4(&scalar, 1);
}

std::optional<QString> namedReference(QStringView name)
{
    if (name == u"amp")
        return u"&"_s;
    if (name == u"lt")
        return u"<"_s;
    if (name == u"gt")
        return u">"_s;
    if (name == u"quot")
        return u"\""_s;
    if (name == u"apos")
        return u"'"_s;
    if (name == u"nbsp")
        return u" "_s; // an ordinary space, so it joins the white space around it
    return std::nullopt;
}

// One pass over the text as it stands: a replacement is never decoded again, so
// "&amp;lt;" gives "&lt;".
QString decodeCharacterReferences(const QString &text)
{
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = characterReferencePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QStringView body = match.capturedView(1);
        const std::optional<QString> replacement
            = body.startsWith(u'#') ? numericReference(body) : namedReference(body);
        if (!replacement)
            continue;
        decoded += QStringView(text).sliced(copied, match.capturedStart(0) - copied);
        decoded += *replacement;
        copied = match.capturedEnd(0);
    }
    decoded += QStringView(text).sliced(copied);
    return decoded;
}

QString blockText(const QString &innerHTML)
{
    QString text = innerHTML;
    text.replace(tagPattern(), u" "_s);
    text = decodeCharacterReferences(text);
    text.replace(whiteSpacePattern(), u" "_s);
    // QString::trimmed() trims Unicode white space and line breaks.
    return text.trimmed();
}

// The manual's address from an href in the page: an absolute one as written (the
// manual rules read the written host and path), a relative one resolved against the
// page. Nothing for a value that is no URL.
std::optional<Url> manualCandidate(const QString &href, const Url &page)
{
    const QUrl reference(href, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const Url written(href);
    if (!written.writtenScheme().isEmpty())
        return written.isValid() ? std::optional<Url>(written) : std::nullopt;
    if (href.startsWith(u"//"))
        return Url(page.writtenScheme() + u':' + href);
    // Resolution decodes escapes of unreserved characters in the path, which would turn
    // a written "%61" into an "a"; no escape can stand in a manual's address anyway.
    if (href.contains(u'%'))
        return std::nullopt;
    const QUrl resolved = page.url().resolved(reference);
    if (!resolved.isValid())
        return std::nullopt;
    return Url::fromQUrl(resolved);
}

} // namespace

QString SkillBody::title() const
{
    for (const Block &block : blocks) {
        if (block.kind == Kind::title)
            return block.text;
    }
    return {};
}

std::optional<QString> SkillBody::mainContent(const QString &page)
{
    return elementContent(page, mainContentExpression());
}

std::optional<QString> SkillBody::manualSection(const QString &main)
{
    return elementContent(main, manualSectionExpression());
}

QList<QStringList> SkillBody::captures(const QRegularExpression &pattern, const QString &text)
{
    QList<QStringList> entries;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QStringList groups;
        for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
            if (match.capturedStart(group) >= 0)
                groups.append(match.captured(group));
        }
        entries.append(std::move(groups));
    }
    return entries;
}

SkillBody SkillBody::parse(const QByteArray &html, const SkillLink &link)
{
    const QString page = decodedPage(html);

    const QRegularExpressionMatch canonical = canonicalLinkPattern().match(page);
    if (!canonical.hasMatch())
        refuse();
    const Url canonicalURL(canonical.captured(1));
    if (!canonicalURL.isValid() || canonicalURL != link.url)
        refuse();

    const std::optional<QString> mainContent = SkillBody::mainContent(page);
    if (!mainContent)
        refuse();
    const QString &main = *mainContent;
    if (!main.contains(u"id=\"skill-intro\""))
        refuse();

    SkillBody body;
    body.link = link;
    for (const QStringList &groups : blockMatches(main)) {
        if (groups.size() < 2)
            continue;
        const std::optional<Kind> kind = kindOfElement(groups.at(0));
        if (!kind)
            continue;
        QString text = blockText(groups.at(1));
        if (!text.isEmpty())
            body.blocks.append(Block {*kind, std::move(text)});
    }
    const auto hasKind = [&](Kind kind) {
        return std::any_of(
            body.blocks.cbegin(), body.blocks.cend(), [&](const Block &block) { return block.kind == kind; });
    };
    if (!hasKind(Kind::title) || !hasKind(Kind::paragraph))
        refuse();

    if (const std::optional<QString> section = manualSection(main)) {
        QList<Url> manuals; // in page order, each address once
        for (const QStringList &anchor : captures(anchorPattern(), *section)) {
            if (anchor.isEmpty())
                continue;
            const std::optional<Url> candidate = manualCandidate(anchor.first(), link.url);
            if (candidate && SkillManual::isAllowed(*candidate, link.url) && !manuals.contains(*candidate))
                manuals.append(*candidate);
        }
        if (manuals.size() > 1)
            refuse();
        if (main.contains(u"data-manual-status=\"available\"") && manuals.size() != 1)
            refuse();
        if (!manuals.isEmpty())
            body.manualURL = manuals.first();
    }
    return body;
}

QJsonObject SkillBody::Block::toJson() const
{
    return QJsonObject {
        {kindKey, raw(kind)},
        {textKey, text},
    };
}

SkillBody::Block SkillBody::Block::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    const QString kindText = object.string(kindKey);
    Block block;
    const std::optional<Kind> kind = skillKindFromRaw(kindText);
    if (!kind)
        throw json::JsonError(object.path().isEmpty() ? kindKey : object.path() + u'.' + kindKey,
            u"unknown block kind \""_s + kindText + u'"');
    block.kind = *kind;
    block.text = object.string(textKey);
    return block;
}

QJsonObject SkillBody::toJson() const
{
    QJsonArray blockArray;
    for (const Block &block : blocks)
        blockArray.append(block.toJson());
    QJsonObject object {
        {linkKey, link.toJson()},
        {blocksKey, blockArray},
    };
    if (manualURL)
        object.insert(manualURLKey, manualURL->text());
    return object;
}

SkillBody SkillBody::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    SkillBody body;
    body.link = SkillLink::fromJson(object.object(linkKey).raw());
    const json::Array blockArray = object.array(blocksKey);
    body.blocks.reserve(blockArray.size());
    for (qsizetype index = 0; index < blockArray.size(); ++index)
        body.blocks.append(Block::fromJson(blockArray.object(index).raw()));
    if (const std::optional<QString> manual = object.optionalString(manualURLKey)) {
        Url url(*manual);
        if (!url.isValid())
            throw json::JsonError(
                object.path().isEmpty() ? manualURLKey : object.path() + u'.' + manualURLKey, u"not a URL"_s);
        body.manualURL = std::move(url);
    }
    return body;
}

QString raw(SkillBody::Kind kind)
{
    return kindTable[static_cast<int>(kind)].raw.toString();
}

std::optional<SkillBody::Kind> skillKindFromRaw(QStringView text)
{
    for (const KindInfo &info : kindTable) {
        if (info.raw == text)
            return info.kind;
    }
    return std::nullopt;
}

} // namespace nvl
