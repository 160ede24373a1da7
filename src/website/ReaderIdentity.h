#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace nvl {

struct Entry;

// The reader feed's name for a blog or journal entry: its article id ("blog:my-post"),
// its path ("/blog/my-post/"), its language and its canonical page on the website.
struct ReaderIdentity
{
    QString id;
    QString path;
    Language locale = Language::en;
    Url url;

    bool operator==(const ReaderIdentity &) const = default;

    // The identity of an entry, or nothing when the entry is not published in the feed:
    // another shelf, a path that is not "/blog/<slug>/" or "/journal/<slug>/" with a slug
    // of a-z, 0-9 and "-", or an address that is not the article's canonical page.
    static std::optional<ReaderIdentity> of(const Entry &entry);

    // True when `url`, exactly as written, is the website origin + "/" + language code +
    // the article's path: official, no query and no fragment (not even empty ones).
    static bool canonical(const Url &url, const QString &id, Language locale);

    // "blog" or "journal", ":", and a non-empty slug of a-z, 0-9 and "-", as a whole.
    static bool isArticleId(QStringView text);
    // "/", "blog" or "journal", "/", a non-empty slug of a-z, 0-9 and "-", "/", as a whole.
    static bool isArticlePath(QStringView text);
    // The website path of an article id: "blog:my-post" → "/blog/my-post/".
    static QString pathOf(const QString &id);
};

} // namespace nvl
