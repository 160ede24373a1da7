#pragma once

#include "platform/Url.h"
#include "skills/SkillLink.h"

#include <QString>
#include <optional>

namespace nvl {

// One skill page found by a search, online or in the offline store. Hits of both
// searches for one page share their `id`, so a list can merge them.
struct SkillSearchHit
{
    SkillLink link;
    QString title;
    QString excerpt; // the whole passage or block that matched
    std::optional<QString> anchor; // where inside the page the match lies, when known

    bool operator==(const SkillSearchHit &) const = default;

    const Url &id() const { return link.url; }
    // The page on the website, at the anchor when there is one.
    Url websiteURL() const { return link.onlineURL(anchor); }

    // True when `text` contains every white-space-separated term of `query`, compared
    // case-insensitively under the user's locale (diacritics and widths are not
    // folded). A query without terms matches nothing.
    static bool matches(const QString &text, const QString &query);
};

} // namespace nvl
