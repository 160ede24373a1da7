#pragma once

#include "home/catalogue/MobileCatalogueItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nvl::LandingLists {

// The year key of a date text (its first 4 characters) and its month key (the first
// 7); a shorter text is its own key, and an absent date counts as the empty text.
QString yearKey(const QString &date);
QString monthKey(const QString &date);
QString monthKey(const std::optional<QString> &date);

// `keys` without repeats, in descending plain text order: 2025 before 2024, 2025-06
// before 2025-05, and a shorter key after the longer keys that begin with it (the
// empty key last).
QStringList descendingKeys(const QStringList &keys);

// The skill library's directory: the skills whose address does not hold
// "/skills/updates/", in catalogue order; the updates are the others.
QList<MobileCatalogueItem> skillDirectory(const QList<MobileCatalogueItem> &skills);
QList<MobileCatalogueItem> skillUpdates(const QList<MobileCatalogueItem> &skills);

// The distinct non-empty sections of `directory`, ascending.
QStringList skillSections(const QList<MobileCatalogueItem> &directory);

// The directory items of `section`, or every item when it is empty.
QList<MobileCatalogueItem> skillsOfSection(const QList<MobileCatalogueItem> &directory, const QString &section);

// The skill the directory features: with no section chosen, the first of `filtered`
// whose address parses and ends in the path component "drawio-mechanism-mapping" (a
// trailing slash ignored), else the first of `filtered`; nothing with a section chosen
// or nothing to choose from.
std::optional<MobileCatalogueItem> featuredSkill(const QList<MobileCatalogueItem> &filtered, const QString &section);

// The last component of the path of an address as written; empty when the text does
// not parse as an address or its path is empty. A trailing slash is not a component,
// and the root path's component is "/".
QString lastPathComponent(const QString &url);

} // namespace nvl::LandingLists
