#pragma once

#include "library/Language.h"
#include "library/WebsiteRelease.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderPilotCache.h"

#include <QJsonObject>
#include <QList>
#include <qcoro/qcorotask.h>

namespace nvl {

// The two offline collections of a language ("research-picks" and "updates-picks")
// turned into ready cache values, all or nothing.
//
// The language's offline index is pinned by the release and pins each pack by size and
// SHA-256. A pack's copies of the editions are not trusted on their own: every article
// is fetched again through the catalog and verified, its pack copy must agree with it,
// and only then do the pack's images serve as its preview source. Articles whose catalog
// item has no version are skipped. Results come in index order of the packs and, within
// a pack, in the order of its "articles".
//
// Errors: LibraryError::format for an index, pack location, pack record or article list
// out of rule (a pack location or pin is checked before the pack is requested);
// LibraryError::corrupt for pack bytes that are not the announced file and for a pack
// copy that disagrees with the verified edition. Errors of the catalog, the index, the
// read operation, decoding, the edition fetch and preview caching pass through. Requests
// run one after another; nothing is written.
class OfflineCollections
{
public:
    static QCoro::Task<QList<ReaderPilotCache>> load(
        ReaderCatalogClient client, Language locale, WebsiteRelease release);

    // True when every key of `edition` is in `packCopy` with an equal JSON value (objects
    // and arrays member by member, numbers by value); keys only the pack copy has do not
    // count.
    static bool agrees(const QJsonObject &packCopy, const QJsonObject &edition);
};

} // namespace nvl
