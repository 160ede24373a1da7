/*
 * Gets a dashboard snapshot from the first node whose bytes decode, or else from the stored copy.
 * The stored values are read first because the remembered node helps to order the nodes; the
 * visitor's country comes next, then the nodes one after the other, and the stored copy last. A
 * good answer is written to the store before it is returned. Network, decoding and store are
 * reached through interfaces, and the stop token is tested again after each wait.
 */
#include "dashboard/data/DesktopDashboardResult.h"

#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardNetwork.h"
#include "dashboard/data/DesktopDashboardSnapshotStore.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace nvl {

const QString DesktopDashboardResult::lastSnapshotKey = u"dashboardLastSnapshot"_s;
const QString DesktopDashboardResult::preferredNodeKey = u"dashboardPreferredNode"_s;
const QString DesktopDashboardResult::olderCacheKey = u"dashboardCache"_s;
const QString DesktopDashboardResult::olderCacheNodeKey = u"dashboardCacheNode"_s;

namespace {

class NetworkFetcher final : public DesktopDashboardFetcher
{
public:
    QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token stop) override
    {
        return DesktopDashboardNetwork::visitorCountry(std::move(stop));
    }
    QCoro::Task<std::optional<QByteArray>> snapshot(DesktopDashboardNode node, std::stop_token stop) override
    {
        return DesktopDashboardNetwork::snapshot(node, std::move(stop));
    }
};

class BackgroundDecoder final : public DesktopDashboardDecoder
{
public:
    explicit BackgroundDecoder(std::function<DesktopDashboardSnapshot(const QByteArray &)> decode)
        : m_decode(std::move(decode))
    {
    }

    QCoro::Task<std::optional<DesktopDashboardSnapshot>> decode(QByteArray bytes) override
    {
        co_return co_await decodeLater(std::move(bytes));
    }

private:
    // The lambda owns its copies of the function and the bytes, so the worker needs neither this
    // object nor the caller's buffer while it runs.
    QFuture<std::optional<DesktopDashboardSnapshot>> decodeLater(QByteArray bytes) const
    {
        return QtConcurrent::run(
            [decode = m_decode, bytes = std::move(bytes)]() -> std::optional<DesktopDashboardSnapshot> {
                try {
                    return decode(bytes);
                } catch (const std::exception &) {
                    // Any refusal of the strict reader or of the validity test: no snapshot.
                    return std::nullopt;
                }
            });
    }

    std::function<DesktopDashboardSnapshot(const QByteArray &)> m_decode;
};

void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw DesktopDashboardCancelled();
}

// Compares the type instead of letting QVariant convert: toString() would turn a stored number 5
// into "5", which must not pass for a stored text. An empty text still counts as present.
std::optional<QString> text(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> bytes(const QVariant &value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<DesktopDashboardNode> node(const std::optional<QString> &raw)
{
    return raw ? dashboardNode::fromRaw(*raw) : std::nullopt;
}

// What the store holds, read as the loader uses it.
struct StoredState
{
    // The bytes and the node are looked up apart from each other, and the loader uses the copy
    // only when both are present.
    std::optional<QByteArray> cachedBytes;
    std::optional<DesktopDashboardNode> cachedNode;
    std::optional<DesktopDashboardNode> preferred;
};

StoredState storedState(const QVariantMap &values)
{
    const QVariant recordValue = values.value(DesktopDashboardResult::lastSnapshotKey);
    // A value of another type reads as an empty record, so both lookups below go on to the older
    // keys.
    const QVariantMap record = recordValue.typeId() == QMetaType::QVariantMap ? recordValue.toMap() : QVariantMap();
    StoredState state;
    // A "node" text naming no node leaves the copy without a node: the older key is only
    // for a record without a text "node".
    const std::optional<QString> recordNode = text(record.value(u"node"_s));
    state.cachedNode = node(recordNode ? recordNode : text(values.value(DesktopDashboardResult::olderCacheNodeKey)));
    const std::optional<QByteArray> recordBytes = bytes(record.value(u"data"_s));
    state.cachedBytes = recordBytes ? recordBytes : bytes(values.value(DesktopDashboardResult::olderCacheKey));
    state.preferred = node(text(values.value(DesktopDashboardResult::preferredNodeKey)));
    return state;
}

} // namespace

DesktopDashboardFetcher &DesktopDashboardFetcher::network()
{
    static NetworkFetcher fetcher;
    return fetcher;
}

DesktopDashboardDecoder &DesktopDashboardDecoder::background()
{
    static BackgroundDecoder decoder(&DesktopDashboardSnapshot::decode);
    return decoder;
}

std::unique_ptr<DesktopDashboardDecoder> DesktopDashboardDecoder::onWorker(
    std::function<DesktopDashboardSnapshot(const QByteArray &)> decode)
{
    return std::make_unique<BackgroundDecoder>(std::move(decode));
}

QCoro::Task<DesktopDashboardResult> DesktopDashboardResult::load(std::stop_token stop)
{
    return load(DesktopDashboardFetcher::network(), DesktopDashboardDecoder::background(),
        DesktopDashboardSnapshotStore::standard(), std::move(stop));
}

// The coroutine keeps only references to the fetcher, decoder and store, so the caller must keep
// all three alive until the task ends; the stop token is its own copy.
QCoro::Task<DesktopDashboardResult> DesktopDashboardResult::load(DesktopDashboardFetcher &fetcher,
    DesktopDashboardDecoder &decoder, DesktopDashboardStore &store, std::stop_token stop)
{
    throwIfStopped(stop);
    const StoredState stored = storedState(co_await store.values());
    throwIfStopped(stop);

    const std::optional<QString> country = co_await fetcher.visitorCountry(stop);
    throwIfStopped(stop);
    // The remembered node goes before the node of the stored copy, which counts only when no known
    // node was remembered.
    const QList<DesktopDashboardNode> order
        = dashboardNode::order(country, stored.preferred ? stored.preferred : stored.cachedNode);
    // Remembered before any fetch, whether or not that node then answers.
    if (country) {
        // Plain locals: GCC 12 cannot keep braced lists alive across a co_await.
        QVariantMap preferred;
        // Needs an order with at least one node, as first() may not be called on an empty list.
        preferred.insert(preferredNodeKey, dashboardNode::raw(order.first()));
        co_await store.change(preferred, QStringList());
        throwIfStopped(stop);
    }

    for (qsizetype position = 0; position < order.size(); ++position) {
        throwIfStopped(stop);
        const DesktopDashboardNode node = order[position];
        const std::optional<QByteArray> answer = co_await fetcher.snapshot(node, stop);
        throwIfStopped(stop);
        if (!answer)
            continue;
        std::optional<DesktopDashboardSnapshot> snapshot = co_await decoder.decode(*answer);
        throwIfStopped(stop);
        // Bytes that arrive but are refused count like no answer: the next node is tried and the
        // stored copy stays as it is.
        if (!snapshot)
            continue;
        // The received bytes and their node go under one key, so a later load reads the two as a
        // pair; the older keys are dropped in the same change.
        QVariantMap record;
        record.insert(u"data"_s, *answer);
        record.insert(u"node"_s, dashboardNode::raw(node));
        QVariantMap lastSnapshot;
        lastSnapshot.insert(lastSnapshotKey, record);
        QStringList older;
        older << olderCacheKey << olderCacheNodeKey;
        co_await store.change(lastSnapshot, older);
        throwIfStopped(stop);
        // Position 0 is the first choice and gives fallback false; position 1 gives true.
        co_return DesktopDashboardResult {std::move(*snapshot), node, false, position != 0};
    }

    throwIfStopped(stop);
    // Bytes without a known node are not used, since the result has to name the node they came
    // from. They go through the same decoder as a fresh answer, so a stored copy that fails the
    // test is refused too.
    if (stored.cachedBytes && stored.cachedNode) {
        std::optional<DesktopDashboardSnapshot> snapshot = co_await decoder.decode(*stored.cachedBytes);
        throwIfStopped(stop);
        if (snapshot)
            co_return DesktopDashboardResult {std::move(*snapshot), *stored.cachedNode, true, false};
    }
    throw DesktopDashboardUnavailable();
}

} // namespace nvl
