#include "library/ArticleReadingDetails.h"

#include "library/RecordJson.h"
#include "library/Site.h"
#include "platform/Json.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The root "/" and the first segment of the decoded path, as far as they exist.
// Empty segments are skipped, so "//en/" leads with "/" and "en" like "/en/".
QStringList leadingPathComponents(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    QStringList components;
    if (path.startsWith(u'/'))
        components.append(u"/"_s);
    for (const QStringView segment : QStringView(path).split(u'/', Qt::SkipEmptyParts)) {
        components.append(segment.toString());
        break;
    }
    return components;
}

bool fragmentsAgree(const QUrl &first, const QUrl &second)
{
    if (first.hasFragment() != second.hasFragment())
        return false;
    return first.fragment(QUrl::FullyEncoded) == second.fragment(QUrl::FullyEncoded);
}

bool isEligible(const PublishedAttachment &attachment, Language reading, const QString &version)
{
    if (attachment.kind == PublishedAttachment::Kind::drawio)
        return true;
    return attachment.locale == reading && attachment.version == version;
}

// Exactly one attachment (itself) shares its URL and, for Markdown, is Markdown at all.
bool isUnambiguous(const PublishedAttachment &attachment, const QList<PublishedAttachment> &all)
{
    const bool markdown = attachment.kind == PublishedAttachment::Kind::markdown;
    const auto rivals = std::count_if(all.begin(), all.end(), [&](const PublishedAttachment &other) {
        return other.url == attachment.url || (markdown && other.kind == PublishedAttachment::Kind::markdown);
    });
    return rivals == 1;
}

} // namespace

ArticleReadingDetails ArticleReadingDetails::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    ArticleReadingDetails details;
    details.readingLocale = recordjson::optionalLanguage(object, u"readingLocale"_s);
    details.originalURL = recordjson::optionalUrl(object, u"originalURL"_s);
    details.markdownURL = recordjson::optionalUrl(object, u"markdownURL"_s);
    details.contentID = object.optionalString(u"contentID"_s);
    details.version = object.optionalString(u"version"_s);
    details.revision = object.optionalString(u"revision"_s);
    details.figures = recordjson::optionalList<PublishedFigure>(object, u"figures"_s);
    details.attachments = recordjson::optionalList<PublishedAttachment>(object, u"attachments"_s);
    return details;
}

Language ArticleReadingDetails::readingLanguage(const Entry &entry) const
{
    return readingLocale.value_or(entry.key.locale);
}

std::optional<Url> ArticleReadingDetails::original(const Entry &entry) const
{
    if (!originalURL || !isOfficialURL(*originalURL))
        return std::nullopt;
    const QUrl &address = originalURL->url();
    const QStringList components = leadingPathComponents(address);
    if (components.size() < 2 || components.at(1) != raw(readingLanguage(entry)))
        return std::nullopt;
    if (leadingPathComponents(entry.url.url()) != components)
        return std::nullopt;
    if (address.hasQuery())
        return std::nullopt;
    if (!fragmentsAgree(address, entry.url.url()))
        return std::nullopt;
    return originalURL;
}

QList<PublishedAttachment> ArticleReadingDetails::publicFiles(const Entry &entry) const
{
    if (!contentID || !version || !attachments)
        return {};
    const Language reading = readingLanguage(entry);
    QList<PublishedAttachment> offered;
    for (const PublishedAttachment &attachment : *attachments) {
        if (isEligible(attachment, reading, *version) && isUnambiguous(attachment, *attachments))
            offered.append(attachment);
    }
    return offered;
}

std::optional<PublishedAttachment> ArticleReadingDetails::publishedMarkdown(const Entry &entry) const
{
    for (const PublishedAttachment &attachment : publicFiles(entry)) {
        if (attachment.kind == PublishedAttachment::Kind::markdown && attachment.canSave())
            return attachment;
    }
    return std::nullopt;
}

} // namespace nvl
