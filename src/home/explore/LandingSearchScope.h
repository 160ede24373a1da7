#pragma once

#include "library/Shelf.h"
#include "skills/SkillSearchHit.h"

#include <QList>
#include <QString>

namespace nvl {

// What one explore search asks, decided by its scope: "all" asks the skills and every
// shelf of the library, "skill" the skills alone, a shelf's raw value that shelf of the
// library alone, and any other text every shelf of the library alone.
struct LandingSearchScope
{
    bool skills = false;
    bool library = true;
    Shelf shelf = Shelf::all;

    static LandingSearchScope of(const QString &searchShelf);
    // Whether the bundled catalogue is filtered for this scope text ("all" and "skill").
    static bool listsCatalogue(const QString &searchShelf);

    bool operator==(const LandingSearchScope &) const = default;
};

// The skill hits after the published search: `listed` (the offline hits) followed by
// the published hits whose page is not among them, in their order. Published hits that
// repeat each other stay; only an offline hit hides a published one.
QList<SkillSearchHit> mergedSkillHits(const QList<SkillSearchHit> &listed, const QList<SkillSearchHit> &published);

} // namespace nvl
