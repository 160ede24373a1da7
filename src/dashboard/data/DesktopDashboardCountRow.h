#pragma once

#include <QString>
#include <optional>

namespace nvl {

// One counted item of a site's lists ("sources", "countries", "devices", "languages",
// "events"); the report reuses it for its own rows. A row is identified by its name, or
// by its label when it has no name.
struct DesktopDashboardCountRow
{
    // The item's machine key (an event name, say); not limited in length.
    std::optional<QString> name {};
    // The item's display text, at most 4,096 characters in an accepted snapshot.
    QString label {};
    // The count; absent means not reported, never 0.
    std::optional<qint64> value {};

    bool operator==(const DesktopDashboardCountRow &) const = default;
};

} // namespace nvl
