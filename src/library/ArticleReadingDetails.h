#pragma once

#include "library/Entry.h"
#include "library/Language.h"
#include "library/PublishedAttachment.h"
#include "library/PublishedFigure.h"
#include "platform/Url.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// The publication record the website attaches to an article. Every field is optional;
// a default-constructed record (`empty`) has none.
struct ArticleReadingDetails
{
    std::optional<Language> readingLocale;
    std::optional<Url> originalURL;
    std::optional<Url> markdownURL; // carried, not interpreted here
    std::optional<QString> contentID;
    std::optional<QString> version;
    std::optional<QString> revision;
    std::optional<QList<PublishedFigure>> figures;
    std::optional<QList<PublishedAttachment>> attachments;

    static const ArticleReadingDetails empty;

    bool operator==(const ArticleReadingDetails &) const = default;

    // Every key may be missing or null; unknown keys are ignored. A present key of the
    // wrong type, an unknown language code, or a figure or attachment that fails to
    // decode fails the whole record with json::JsonError.
    static ArticleReadingDetails fromJson(const QJsonValue &value);

    // The article's page on the website when it may be opened for this entry: an
    // official address without query, whose language segment is the reading language
    // and the entry URL's too, and whose fragment agrees with the entry URL's.
    std::optional<Url> original(const Entry &entry) const;

    // The attachments offered for this entry, in their order: diagrams, and the one
    // Markdown file of the list when it is in the reading language and of this
    // version; never an attachment whose URL occurs twice. Empty without a content
    // id or a version.
    QList<PublishedAttachment> publicFiles(const Entry &entry) const;
    // The first offered Markdown file that may be downloaded and has a resource.
    std::optional<PublishedAttachment> publishedMarkdown(const Entry &entry) const;

    // The language the article is read in: readingLocale, else the entry's.
    Language readingLanguage(const Entry &entry) const;
};

inline const ArticleReadingDetails ArticleReadingDetails::empty {};

} // namespace nvl
