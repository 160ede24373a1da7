#include "home/explore/LandingSearchScope.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace nvl {

LandingSearchScope LandingSearchScope::of(const QString &searchShelf)
{
    LandingSearchScope scope;
    scope.skills = listsCatalogue(searchShelf);
    scope.library = searchShelf != u"skill"_s;
    scope.shelf = shelfFromRaw(searchShelf).value_or(Shelf::all);
    return scope;
}

bool LandingSearchScope::listsCatalogue(const QString &searchShelf)
{
    return searchShelf == u"all"_s || searchShelf == u"skill"_s;
}

QList<SkillSearchHit> mergedSkillHits(const QList<SkillSearchHit> &listed, const QList<SkillSearchHit> &published)
{
    QSet<QString> pages;
    for (const SkillSearchHit &hit : listed)
        pages.insert(hit.id().text());
    QList<SkillSearchHit> merged = listed;
    for (const SkillSearchHit &hit : published) {
        if (!pages.contains(hit.id().text()))
            merged.append(hit);
    }
    return merged;
}

} // namespace nvl
