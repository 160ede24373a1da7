#pragma once

#include "library/ArticleReadingDetails.h"
#include "library/Entry.h"
#include "library/Heading.h"
#include "platform/Url.h"

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// An opened article: its HTML body, its contents headings, the id of a title heading
// taken out of the body, and its publication record.
struct Article
{
    QString body;
    QList<Heading> headings;
    std::optional<QString> titleAnchor;
    ArticleReadingDetails details;

    bool operator==(const Article &) const = default;

    // The address to open or share the article at: the validated original page, else
    // the entry's URL, with `anchor` as fragment when the heading has a public anchor,
    // the URL has no fragment yet and the details are in the entry's language.
    // Never throws.
    Url readingURL(const Entry &entry, const std::optional<QString> &anchor) const;

    // When the body begins with the first heading (level 2 to 4, written exactly as
    // `<hN id="ID">`) and its title equals `title` (canonically equivalent), the article
    // without that heading element, with the heading's id as titleAnchor; otherwise a
    // copy of this article.
    Article withoutRepeatedTitle(const QString &title) const;
};

} // namespace nvl
