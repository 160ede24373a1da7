#pragma once

#include "library/Entry.h"
#include "library/Language.h"
#include "library/Shelf.h"
#include "skills/SkillSearchHit.h"

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

class LibraryDatabase;
class ReaderModel;

// The three sources the explore search asks, one after the other: the skills kept
// offline, the open library and the website's published skill search. The landing view
// asks the model's services; tests put their own sources in their place.
struct LandingSearchSources
{
    using SkillSearch = std::function<QCoro::Task<QList<SkillSearchHit>>(QString query, Language language)>;
    // Runs on a worker thread, never on the main thread; it may throw (a cancelled
    // search throws SearchCancelled once `stop` is requested).
    using LibrarySearch = std::function<QList<Entry>(
        const LibraryDatabase &database, Language language, Shelf shelf, const QString &query, std::stop_token stop)>;

    SkillSearch offlineSkills;
    LibrarySearch library;
    SkillSearch publishedSkills;

    // The model's offline skill store, the open package's search with snippets (no
    // category) and the model's skill search client.
    static LandingSearchSources of(const ReaderModel &model);
};

} // namespace nvl
