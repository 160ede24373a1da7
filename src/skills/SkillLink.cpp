/*
 * Turns a web address into a link to a skill page and carries that link to and from JSON, storage
 * and the browser. SkillLink::from() is the strict way in: it checks the address as written and as
 * parsed, then rebuilds it on the website's own base, so different accepted spellings of one page
 * end as one URL. The storage key, the hash and the address with an anchor all derive from that
 * URL. fromJson() reads back what toJson() wrote and reports a bad field by its path.
 */
#include "skills/SkillLink.h"

#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Patterns.h"
#include "skills/WrittenPath.h"

#include <QChar>
#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString urlKey = u"url"_s;
const QString languageKey = u"language"_s;

// The closing slash is required and hyphens stand only singly between letters or digits:
// "/en/skills/a-b/" matches, "/en/skills/a--b/" and "/en/skills/a-b" do not.
const QRegularExpression &skillPathPattern()
{
    static const QRegularExpression pattern = patterns::whole(u"/[a-z]{2}/skills/[a-z0-9]+(?:-[a-z0-9]+)*/"_s);
    return pattern;
}

bool isSkillHost(const Url &url)
{
    if (!url.url().isValid() || url.url().host().isEmpty())
        return false;
    const QString host = url.writtenHost().toLower();
    return host == websiteHost() || host == u"www."_s + websiteHost();
}

// The language named by the first non-empty segment of the decoded path.
std::optional<Language> pathLanguage(const QUrl &url)
{
    // Skipping empty parts drops the piece before the leading slash, so "/en/skills/a/" gives "en"
    // first.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return std::nullopt;
    return languageFromRaw(segments.first());
}

bool hasControlCharacter(const QString &text)
{
    // Whole code points are needed: a format character beyond U+FFFF is two surrogates in UTF-16,
    // and neither half has its category.
    const QList<uint> scalars = text.toUcs4();
    for (const uint scalar : scalars) {
        const QChar::Category category = QChar::category(char32_t(scalar));
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

} // namespace

std::optional<SkillLink> SkillLink::from(const Url &url)
{
    if (!url.isValid() || url.writtenScheme() != u"https" || !url.hasAuthority())
        return std::nullopt;
    if (url.hasWrittenUserInfo() || !url.url().userName().isEmpty() || !url.url().password().isEmpty())
        return std::nullopt;
    // QUrl reports -1 when no port is given, so even an explicit ":443" is refused.
    if (url.hasWrittenPort() || url.url().port() != -1)
        return std::nullopt;
    if (url.url().hasQuery())
        return std::nullopt;
    if (!isSkillHost(url))
        return std::nullopt;
    const std::optional<QString> path = writtenPath(url);
    if (!path || !patterns::matchesWhole(skillPathPattern(), *path))
        return std::nullopt;
    const std::optional<Language> language = pathLanguage(url.url());
    if (!language)
        return std::nullopt;
    // The path holds only a-z, 0-9, "-" and "/", so the rebuilt text is its own encoded form.
    const QUrl rebuilt(website().text() + *path, QUrl::StrictMode);
    if (!rebuilt.isValid())
        return std::nullopt;
    return SkillLink {Url::fromQUrl(rebuilt), *language};
}

// Depends on the URL's exact text and not on the language; OfflineSkillStore names folders by it,
// so a change in that text loses sight of skills already saved.
QString SkillLink::storageKey() const
{
    return ReaderBytes::digest(url.text().toUtf8());
}

Url SkillLink::onlineURL(const std::optional<QString> &anchor) const
{
    if (!anchor || anchor->isEmpty() || hasControlCharacter(*anchor))
        return url;
    if (!url.url().isValid())
        return url;
    QUrl withAnchor = url.url();
    // DecodedMode takes a percent sign literally, so the anchor "50%" is written as "50%25".
    withAnchor.setFragment(*anchor, QUrl::DecodedMode);
    if (!withAnchor.isValid())
        return url;
    return Url::fromQUrl(withAnchor);
}

QJsonObject SkillLink::toJson() const
{
    return QJsonObject {
        {urlKey, url.text()},
        {languageKey, raw(language)},
    };
}

SkillLink SkillLink::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    const QString urlText = object.string(urlKey);
    const QString code = object.string(languageKey);
    // Prefix for error paths: an object at "link" reports "link.url", one without a path just
    // "url".
    const QString path = object.path().isEmpty() ? QString() : object.path() + u'.';
    SkillLink link;
    link.url = Url(urlText);
    if (!link.url.isValid())
        throw json::JsonError(path + urlKey, u"not a URL"_s);
    const std::optional<Language> language = languageFromRaw(code);
    if (!language)
        throw json::JsonError(path + languageKey, u"unknown language code \""_s + code + u'"');
    link.language = *language;
    return link;
}

size_t qHash(const SkillLink &link, size_t seed) noexcept
{
    return qHashMulti(seed, link.url, static_cast<int>(link.language));
}

} // namespace nvl
