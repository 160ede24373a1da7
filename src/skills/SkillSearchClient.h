#pragma once

#include "library/Language.h"
#include "platform/Clock.h"
#include "skills/SkillSearchHit.h"
#include "website/UpdateTransport.h"

#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace nvl {

// The website's published skill search: a manifest under "research-search/v1" that
// announces one shard per language, each shard holding every skill page of that
// language cut into passages. The manifest and the shard are checked against each
// other and against themselves, and a verified shard is kept for two minutes.
//
// Lives on the thread that creates it, which needs an event loop; its calls run there.
// Its code runs for one call at a time: the cache is touched only between waits for
// the transport, never across one, so calls may overlap while they fetch. Two searches
// of one language that both miss the cache each fetch, and the later one to finish
// leaves its shard in the cache. A task keeps what it uses alive, so it may outlive
// the client.
//
// Errors: refusals are UpdateErrors (`invalid` for records that break a rule,
// `integrity` for a shard of another size or digest than announced); the transport's
// errors and json::JsonError for a file that is not the expected JSON pass through
// unchanged. A failure never changes the cache.
class SkillSearchClient
{
public:
    static constexpr qint64 maxManifestBytes = 0x40000; // 256 KiB
    static constexpr qint64 maxShardBytes = 0x500000; // 5 MiB
    static constexpr qint64 maxDocuments = 1000;
    static constexpr qint64 maxPassages = 10000;
    // A verified shard answers searches for this long after it was stored.
    static constexpr std::chrono::seconds cacheLifetime {120};

    // Nothing is fetched until the first search. `clock` dates the cache; it must
    // outlive the client and its searches.
    explicit SkillSearchClient(std::shared_ptr<UpdateTransport> transport, const Clock &clock = Clock::system());
    ~SkillSearchClient();
    Q_DISABLE_COPY_MOVE(SkillSearchClient)

    // Searches started later use the new transport; running ones keep theirs.
    const std::shared_ptr<UpdateTransport> &transport() const;
    void setTransport(std::shared_ptr<UpdateTransport> transport);

    // One hit per skill page of `language` that has a passage holding every term of
    // `query` (SkillSearchHit::matches), in the shard's order, with the first such
    // passage as excerpt. A blank query gives no hits and fetches nothing; so does a
    // language for which the website announces no skills shard.
    QCoro::Task<QList<SkillSearchHit>> search(QString query, Language language);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace nvl
