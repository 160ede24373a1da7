#pragma once

#include <QString>
#include <optional>

namespace nvl {

// One item of the skill catalogue that comes with the application: mostly practical
// skills, and the cover pictures the discover page shows for books. Every field is
// text as the catalogue file holds it; `url` is kept as written because the views match
// it against skill links and entry addresses.
struct MobileCatalogueItem
{
    QString id;
    QString title;
    QString summary;
    // "Skill" for the skills; compared exactly.
    QString category;
    // The stage or group of work, shown as facet and eyebrow.
    std::optional<QString> section;
    std::optional<QString> detail;
    std::optional<QString> date;
    QString url;
    // A picture's file name inside the catalogue folder.
    std::optional<QString> cover;

    bool operator==(const MobileCatalogueItem &) const = default;
};

} // namespace nvl
