/*
 * Checks how a dashboard load arrives at its result: it asks for the country, orders the nodes,
 * takes the first download that decodes, and otherwise serves the stored copy or throws. The load
 * receives a fetcher, a decoder and a store. Earlier tests pass fakes kept in memory, later ones
 * the worker decoder or the store that writes a file. The preferred node is written before the
 * first fetch and the snapshot record after a good decode, so many tests compare the whole store
 * afterwards. The last group covers the file itself: exact bytes, damaged files, a failed write
 * and the size limit.
 */
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardSnapshotStore.h"
#include "library/Site.h"
#include "platform/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/TaskOutcome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Node = DesktopDashboardNode;
using Result = DesktopDashboardResult;

// Filled by position, so the three hosts must stay in this order.
snapshots::SiteHosts resultHosts()
{
    return {assetWebsiteHost(), unionWebsiteHost(), websiteHost()};
}

// Built on the first call and kept for the rest of the run, so the host functions aren't called
// while static objects are still being set up.
const QByteArray &validBytes()
{
    static const QByteArray bytes = snapshots::validMin(resultHosts());
    return bytes;
}

// Valid too, and told apart from validBytes() by its snapshot.
const QByteArray &otherValidBytes()
{
    static const QByteArray bytes = snapshots::typical(resultHosts());
    return bytes;
}

// Well-formed JSON, so what refuses it is the decoding of the snapshot and not the parsing of the
// text.
const QByteArray invalidBytes = R"({"not":"a snapshot"})";

// Answers from tables; a hook runs inside a call, where a test requests its stop.
class FakeFetcher final : public DesktopDashboardFetcher
{
public:
    QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token stop) override
    {
        calls.append(u"country"_s);
        // The hook runs before the check of the stop, so a stop requested inside it ends this same
        // call as a cancellation.
        if (onCountry)
            onCountry();
        if (stop.stop_requested())
            throw DesktopDashboardCancelled();
        // The local copy keeps the member whole for the next load with the same fetcher.
        std::optional<QString> answer = country; // QCoro moves what co_return names
        co_return answer;
    }

    QCoro::Task<std::optional<QByteArray>> snapshot(Node node, std::stop_token stop) override
    {
        // Noted before the hook and the stop check, so a call that ends cancelled is in the list
        // too.
        calls.append(dashboardNode::raw(node));
        if (onSnapshot)
            onSnapshot(node);
        if (stop.stop_requested())
            throw DesktopDashboardCancelled();
        // A node that isn't in the table gives an empty optional, the same as a node that didn't
        // answer. A test that sets no answers is therefore offline.
        co_return answers.value(node);
    }

    std::optional<QString> country;
    QHash<Node, std::optional<QByteArray>> answers;
    std::function<void()> onCountry;
    std::function<void(Node)> onSnapshot;
    // What was asked, in order: "country" for the lookup and the raw name of a node for a
    // download.
    QStringList calls;
};

// Decodes on the calling thread with the real decoding function, so tests without a worker still
// use real snapshots.
class FakeDecoder final : public DesktopDashboardDecoder
{
public:
    // The bytes are taken by value, so the coroutine has its own and doesn't depend on the
    // caller's.
    QCoro::Task<std::optional<DesktopDashboardSnapshot>> decode(QByteArray bytes) override
    {
        if (onDecode)
            onDecode();
        std::optional<DesktopDashboardSnapshot> snapshot;
        // Decoding throws on bytes that are no snapshot. This turns the exception into an empty
        // result, after which the load goes on to the next node or the stored copy.
        try {
            snapshot = DesktopDashboardSnapshot::decode(bytes);
        } catch (const std::exception &) {
        }
        co_return snapshot;
    }

    std::function<void()> onDecode;
};

// Keeps the values in a map that tests can fill beforehand and compare afterwards.
class FakeStore final : public DesktopDashboardStore
{
public:
    QCoro::Task<QVariantMap> values() override
    {
        // Copied for the same reason as the country above: naming the member in co_return would
        // move it away and leave the store changed by a mere read.
        QVariantMap copy = stored;
        co_return copy;
    }
    QCoro::Task<> change(QVariantMap values, QStringList removed) override
    {
        // Removes before it inserts, so a key found in both arguments ends with its new value.
        for (const QString &key : removed)
            stored.remove(key);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            stored.insert(it.key(), it.value());
        // Counts calls and not keys, so a change of several keys at once adds one. Zero means that
        // a load wrote nothing.
        ++changes;
        co_return;
    }

    QVariantMap stored;
    int changes = 0;
};

// The task of change() has no result. This one gives true after it, so a test can see from the
// outcome's value that the write ran to its end without an exception. The store is held by
// reference and must outlive the task.
QCoro::Task<bool> changed(DesktopDashboardStore &store, QVariantMap values)
{
    co_await store.change(std::move(values), {});
    co_return true;
}

// Builds the stored form of a snapshot. An invalid QVariant leaves its member out, so record({},
// node) makes a record without "data", which is how tests get incomplete ones.
QVariantMap record(const QVariant &data, const QVariant &node)
{
    QVariantMap map;
    if (data.isValid())
        map.insert(u"data"_s, data);
    if (node.isValid())
        map.insert(u"node"_s, node);
    return map;
}

// Holds one fetcher, decoder, store and stop source for a test. Loads made through load() share
// them, so the calls and stored values of one load are still there for the next.
class DesktopDashboardLoadTest : public ::testing::Test
{
public:
    testing::TaskOutcome<Result> load()
    {
        // The token is taken at the moment of the call, so a test that replaces the stop source
        // must do so before it loads.
        return testing::finish(Result::load(fetcher, decoder, store, stop.get_token()));
    }

    // Tells "can't load" apart from other exceptions by rethrowing the stored one. The helper
    // below does the same for a cancellation.
    static bool unavailable(const testing::TaskOutcome<Result> &outcome)
    {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const DesktopDashboardUnavailable &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    static bool cancelled(const testing::TaskOutcome<Result> &outcome)
    {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const DesktopDashboardCancelled &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    // Decodes the bytes afresh, so a comparison covers the whole snapshot together with its node
    // and both flags. The bytes must be valid, since the exception of the decoder isn't caught
    // here.
    static Result expected(const QByteArray &bytes, Node node, bool cached, bool fallback)
    {
        return {DesktopDashboardSnapshot::decode(bytes), node, cached, fallback};
    }

    FakeFetcher fetcher;
    FakeDecoder decoder;
    FakeStore store;
    std::stop_source stop;
};

TEST_F(DesktopDashboardLoadTest, FailureTable)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> first; // hongKong: no country, nothing stored
        std::optional<QByteArray> second;
        QVariantMap stored;
        std::optional<Result> result; // nothing: can't load
    };
    // Stored with hongKong, so the order stays hongKong, beijing.
    const QVariantMap storedCopy {{Result::lastSnapshotKey, record(otherValidBytes(), u"hongKong"_s)}};
    const QVariantMap storedInvalid {{Result::lastSnapshotKey, record(invalidBytes, u"hongKong"_s)}};
    // "Fallback" means that the second node answered, "cached" that the stored copy did. A stored
    // node that is a text but names no node makes the copy unusable, even though the older key
    // beside it names beijing. Data stored as text is not accepted as bytes, although the
    // characters are those of a valid snapshot.
    const Case cases[] = {
        {"first valid", validBytes(), otherValidBytes(), storedCopy,
            expected(validBytes(), Node::hongKong, false, false)},
        {"first fails, second valid", std::nullopt, validBytes(), {},
            expected(validBytes(), Node::beijing, false, true)},
        {"first invalid, second valid", invalidBytes, validBytes(), {},
            expected(validBytes(), Node::beijing, false, true)},
        {"both fail, stored copy", std::nullopt, invalidBytes, storedCopy,
            expected(otherValidBytes(), Node::hongKong, true, false)},
        {"both fail, nothing stored", std::nullopt, std::nullopt, {}, std::nullopt},
        {"both fail, stored bytes invalid", invalidBytes, std::nullopt, storedInvalid, std::nullopt},
        {"both fail, stored bytes without node", std::nullopt, std::nullopt,
            {{Result::lastSnapshotKey, record(validBytes(), {})}}, std::nullopt},
        {"both fail, stored node naming no node", std::nullopt, std::nullopt,
            {{Result::lastSnapshotKey, record(validBytes(), u"shanghai"_s)}, {Result::olderCacheNodeKey, u"beijing"_s}},
            std::nullopt},
        {"both fail, data not bytes", std::nullopt, std::nullopt,
            {{Result::lastSnapshotKey, record(QString::fromUtf8(validBytes()), u"hongKong"_s)}}, std::nullopt},
    };
    for (const Case &c : cases) {
        // The fetcher and the store are new for each case, so that the list of calls and the
        // stored values start from this case alone. The decoder keeps nothing between calls and is
        // shared.
        FakeFetcher caseFetcher;
        caseFetcher.answers = {{Node::hongKong, c.first}, {Node::beijing, c.second}};
        FakeStore caseStore;
        caseStore.stored = c.stored;
        const auto outcome = testing::finish(Result::load(caseFetcher, decoder, caseStore));
        ASSERT_TRUE(outcome.finished) << c.name;
        if (c.result) {
            ASSERT_TRUE(outcome.value) << c.name << ": " << outcome.describe();
            EXPECT_TRUE(*outcome.value == *c.result)
                << c.name << ": node " << dashboardNode::raw(outcome.value->node).toStdString() << ", cached "
                << outcome.value->cached << ", fallback " << outcome.value->fallback;
            EXPECT_FALSE(outcome.value->cached && outcome.value->fallback);
        } else {
            EXPECT_TRUE(unavailable(outcome)) << c.name << ": " << outcome.describe();
            // A failed load leaves the store as it was.
            EXPECT_EQ(caseStore.stored, c.stored) << c.name;
        }
        // The second node is asked when the first gave nothing usable. With the first served, the
        // calls are country and hongKong, the first 2 of the list; otherwise all 3. A cached
        // result has fallback false, so both flags have to be looked at.
        const bool firstServed = c.result && !c.result->fallback && !c.result->cached;
        const QStringList calls {u"country"_s, u"hongKong"_s, u"beijing"_s};
        EXPECT_EQ(caseFetcher.calls, calls.first(firstServed ? 2 : 3)) << c.name;
    }
}

TEST_F(DesktopDashboardLoadTest, AGoodDownloadReplacesTheRecordAndDropsTheOlderKeys)
{
    // The keys of the older form: the bytes under one and the node under the other, with no record
    // that holds both.
    store.stored = {{Result::olderCacheKey, otherValidBytes()}, {Result::olderCacheNodeKey, u"beijing"_s}};
    // While the nodes fail, the older keys serve.
    auto outcome = load();
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_TRUE(*outcome.value == expected(otherValidBytes(), Node::beijing, true, false));
    // Serving a stored copy writes nothing and doesn't turn the older keys into a record.
    EXPECT_EQ(store.changes, 0);

    // The older node key still puts beijing first here, so its answer counts as the first node's
    // and fallback stays false.
    fetcher.answers = {{Node::beijing, validBytes()}};
    outcome = load();
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_TRUE(*outcome.value == expected(validBytes(), Node::beijing, false, false));
    // The whole map is compared, which shows that both older keys are gone and that nothing
    // besides the record was added.
    const QVariantMap after {{Result::lastSnapshotKey, record(validBytes(), u"beijing"_s)}};
    EXPECT_EQ(store.stored, after);
}

TEST_F(DesktopDashboardLoadTest, RecordMembersFallBackOnTheOlderKeysOneByOne)
{
    // "node" without "data": the bytes of "dashboardCache".
    store.stored = {{Result::lastSnapshotKey, record({}, u"hongKong"_s)}, {Result::olderCacheKey, validBytes()},
        {Result::olderCacheNodeKey, u"beijing"_s}};
    auto outcome = load();
    ASSERT_TRUE(outcome.value) << outcome.describe();
    // The result is put together from two places: the bytes of the older key with the node of the
    // record, not with the older node beijing.
    EXPECT_TRUE(*outcome.value == expected(validBytes(), Node::hongKong, true, false));

    // "data" without a text "node": the node of "dashboardCacheNode".
    store.stored = {{Result::lastSnapshotKey, record(otherValidBytes(), QVariant(qint64(1)))},
        {Result::olderCacheKey, validBytes()}, {Result::olderCacheNodeKey, u"beijing"_s}};
    outcome = load();
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_TRUE(*outcome.value == expected(otherValidBytes(), Node::beijing, true, false));
    // The cached node orders the nodes when nothing else does.
    EXPECT_EQ(fetcher.calls.mid(fetcher.calls.size() - 2), (QStringList {u"beijing"_s, u"hongKong"_s}));
}

TEST_F(DesktopDashboardLoadTest, CountryChoosesAndIsRememberedBeforeAnyFetch)
{
    fetcher.country = u"CN"_s;
    // Beijing goes first for "CN" but has no answer, so hongKong serves as the fallback.
    fetcher.answers = {{Node::hongKong, validBytes()}};
    // A stored preference that contradicts the country. The country wins and replaces it.
    store.stored = {{Result::preferredNodeKey, u"hongKong"_s}};
    QVariant preferredAtFirstFetch;
    fetcher.onSnapshot = [&](Node) {
        // Keeps the value seen at the first fetch. Without this check the second fetch would
        // overwrite it, and the test could no longer tell that the write came before both.
        if (!preferredAtFirstFetch.isValid())
            preferredAtFirstFetch = store.stored.value(Result::preferredNodeKey);
    };
    const auto outcome = load();
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_TRUE(*outcome.value == expected(validBytes(), Node::hongKong, false, true));
    EXPECT_EQ(fetcher.calls, (QStringList {u"country"_s, u"beijing"_s, u"hongKong"_s}));
    EXPECT_EQ(preferredAtFirstFetch, QVariant(u"beijing"_s));
    EXPECT_EQ(store.stored.value(Result::preferredNodeKey), QVariant(u"beijing"_s));
}

TEST_F(DesktopDashboardLoadTest, WithoutACountryThePreferredNodeGoesFirst)
{
    // The preferred node and the node of the record differ, so the order of the calls shows which
    // of them decides when there is no country.
    store.stored
        = {{Result::preferredNodeKey, u"beijing"_s}, {Result::lastSnapshotKey, record(validBytes(), u"hongKong"_s)}};
    const QVariantMap before = store.stored;
    const auto outcome = load();
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(fetcher.calls, (QStringList {u"country"_s, u"beijing"_s, u"hongKong"_s}));
    // No node answers, so the stored copy is served with its own node, hongKong, although beijing
    // was asked first.
    EXPECT_TRUE(*outcome.value == expected(validBytes(), Node::hongKong, true, false));
    // No country: the preferred node is not written.
    EXPECT_EQ(store.stored, before);
    EXPECT_EQ(store.changes, 0);
}

TEST_F(DesktopDashboardLoadTest, AFirstRunOfflineWritesAtMostThePreferredNode)
{
    // "DE" makes hongKong the preferred node. Nothing can be downloaded and no copy is stored, so
    // the load fails, but that preference has been written by then.
    fetcher.country = u"DE"_s;
    const auto outcome = load();
    EXPECT_TRUE(unavailable(outcome)) << outcome.describe();
    const QVariantMap after {{Result::preferredNodeKey, u"hongKong"_s}};
    EXPECT_EQ(store.stored, after);
}

TEST_F(DesktopDashboardLoadTest, AStopAtAnyPointThrowsTheCancellationAndWritesNothingAfterIt)
{
    struct Case
    {
        const char *name;
        // Sets the hooks and answers of a case on the fixture. It runs after the reset in the
        // loop, which would otherwise clear them again.
        std::function<void(DesktopDashboardLoadTest &)> arm;
        QVariantMap expectedStore;
    };
    // Each case starts with a usable stored copy, so a load that took the stop for an ordinary
    // failure would serve it and not throw.
    const QVariantMap storedCopy {{Result::lastSnapshotKey, record(otherValidBytes(), u"beijing"_s)}};
    // What the store holds once the lookup has finished: the same copy and the preferred node for
    // "DE". A stop during the lookup comes before that write and leaves the store untouched.
    QVariantMap preferred = storedCopy;
    preferred.insert(Result::preferredNodeKey, u"hongKong"_s);
    const Case cases[] = {
        {"during the lookup",
            [](DesktopDashboardLoadTest &t) { t.fetcher.onCountry = [&t] { t.stop.request_stop(); }; }, storedCopy},
        {"before a node",
            [](DesktopDashboardLoadTest &t) {
                // The stop comes with the first node while the second has a good answer ready. A
                // load that went on would end with a result.
                t.fetcher.onSnapshot = [&t](Node node) {
                    if (node == Node::hongKong)
                        t.stop.request_stop();
                };
                t.fetcher.answers = {{Node::beijing, validBytes()}};
            },
            preferred},
        {"during a fetch",
            [](DesktopDashboardLoadTest &t) {
                t.fetcher.onSnapshot = [&t](Node) { t.stop.request_stop(); };
                t.fetcher.answers = {{Node::hongKong, validBytes()}};
            },
            preferred},
        {"during the decode",
            [](DesktopDashboardLoadTest &t) {
                // The fake decoder pays no heed to the stop and returns a good snapshot. The load
                // itself has to notice the stop after the decode, before it writes the record.
                t.decoder.onDecode = [&t] { t.stop.request_stop(); };
                t.fetcher.answers = {{Node::hongKong, validBytes()}};
            },
            preferred},
        {"before the stored copy",
            [](DesktopDashboardLoadTest &t) {
                // The stop comes with the last node, when the stored copy would be next.
                t.fetcher.onSnapshot = [&t](Node node) {
                    if (node == Node::beijing)
                        t.stop.request_stop();
                };
            },
            preferred},
    };
    for (const Case &c : cases) {
        // Assigning a new fetcher and store also drops the hooks, calls and counts of the previous
        // case. The decoder's hook is cleared by hand.
        fetcher = FakeFetcher();
        fetcher.country = u"DE"_s;
        decoder.onDecode = nullptr;
        store = FakeStore();
        store.stored = storedCopy;
        // A stop source can't be reset once stopped, so each case needs a new one.
        stop = std::stop_source();
        c.arm(*this);
        const auto outcome = load();
        EXPECT_TRUE(cancelled(outcome)) << c.name << ": " << outcome.describe();
        EXPECT_EQ(store.stored, c.expectedStore) << c.name;
    }
}

// The background decoder and the real store work off the main thread.
TEST(DesktopDashboardLoadThreads, DecodingAndTheStoreRunOffTheMainThread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DesktopDashboardSnapshotStore store(folder.filePath(u"DashboardSnapshot.json"_s));
    QList<QThread *> decodeThreads;
    // The function given here runs on the worker and appends to a list of this test. The list is
    // read after the load has finished, so the two threads don't use it at the same time.
    const std::unique_ptr<DesktopDashboardDecoder> decoder
        = DesktopDashboardDecoder::onWorker([&decodeThreads](const QByteArray &bytes) {
              decodeThreads.append(QThread::currentThread());
              return DesktopDashboardSnapshot::decode(bytes);
          });
    FakeFetcher fetcher;
    fetcher.country = u"CN"_s;
    fetcher.answers = {{Node::beijing, validBytes()}};
    const auto outcome = testing::finish(DesktopDashboardResult::load(fetcher, *decoder, store));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    ASSERT_EQ(decodeThreads.size(), 1);
    // The thread of the application object is the main thread.
    EXPECT_NE(decodeThreads.first(), QCoreApplication::instance()->thread());
    // Checked for null first, since a null pointer would also differ from the main thread and let
    // the next line pass.
    ASSERT_NE(store.workerThread(), nullptr);
    EXPECT_NE(store.workerThread(), QCoreApplication::instance()->thread());

    // What the store wrote is what a fresh store reads, with its types.
    DesktopDashboardSnapshotStore reopened(store.filePath());
    const auto values = testing::finish(reopened.values());
    ASSERT_TRUE(values.value) << values.describe();
    const QVariantMap expected {
        {Result::preferredNodeKey, u"beijing"_s}, {Result::lastSnapshotKey, record(validBytes(), u"beijing"_s)}};
    EXPECT_EQ(*values.value, expected);
}

// Loads one after another through the decoder's worker and the real store, as every visit
// of the screen makes them, some of them stopped while their decode runs and followed at
// once by the next (a refresh): each stopped load ends cancelled, every other one with
// the node's snapshot, and the store ends with the last good copy.
TEST(DesktopDashboardLoadThreads, RepeatedAndOverlappingLoadsThroughTheWorkersKeepEveryResult)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DesktopDashboardSnapshotStore store(folder.filePath(u"DashboardSnapshot.json"_s));
    // Atomic because the decoder's worker counts up while this thread reads it.
    std::atomic<int> decodesStarted = 0;
    const std::unique_ptr<DesktopDashboardDecoder> decoder
        = DesktopDashboardDecoder::onWorker([&decodesStarted](const QByteArray &bytes) {
              ++decodesStarted;
              return DesktopDashboardSnapshot::decode(bytes);
          });
    FakeFetcher fetcher;
    fetcher.country = u"CN"_s;
    fetcher.answers = {{Node::beijing, otherValidBytes()}};
    const Result expected = {DesktopDashboardSnapshot::decode(otherValidBytes()), Node::beijing, false, false};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::stop_source first;
        // Read before the load starts, so that a higher count means that a decode of this round
        // has begun.
        const int decodesBefore = decodesStarted;
        const auto running = testing::start(Result::load(fetcher, *decoder, store, first.get_token()));
        // Even rounds run one load to its end. Odd rounds stop theirs and start another at once.
        if (round % 2 == 1) {
            // Waits for the decode to start, so that the stop doesn't come during the lookup or
            // the fetch. The wait also ends if the load is over already.
            ASSERT_TRUE(testing::spinUntil([&] { return decodesStarted > decodesBefore || running->finished; }));
            first.request_stop();
            // The stopped load has not been waited for yet, so the two overlap on the same decoder
            // and store. The second has no stop token of its own and must succeed.
            const auto next = testing::finish(Result::load(fetcher, *decoder, store));
            ASSERT_TRUE(next.value) << next.describe();
            EXPECT_TRUE(*next.value == expected);
        }
        ASSERT_TRUE(testing::spinUntil([&] { return running->finished; }));
        // The stop can arrive after the decode has ended, and then the load may still finish with
        // its result. An odd round may therefore end in two ways: with an error, which must be the
        // cancellation, or with the full result.
        if (round % 2 == 1 && running->error) {
            bool cancelled = false;
            try {
                std::rethrow_exception(running->error);
            } catch (const DesktopDashboardCancelled &) {
                cancelled = true;
            } catch (...) {
            }
            EXPECT_TRUE(cancelled) << running->describe();
        } else {
            ASSERT_TRUE(running->value) << running->describe();
            EXPECT_TRUE(*running->value == expected);
        }
    }
    DesktopDashboardSnapshotStore reopened(store.filePath());
    const auto values = testing::finish(reopened.values());
    ASSERT_TRUE(values.value) << values.describe();
    EXPECT_EQ(values.value->value(Result::lastSnapshotKey), QVariant(record(otherValidBytes(), u"beijing"_s)));
}

// Returns an empty array when the file can't be opened. Two failures would compare equal, so the
// test checks that its first digest isn't empty.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The path of a store file in `folder` that holds a good copy from hongKong.
QString storedGoodCopy(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(u"DashboardSnapshot.json"_s);
    // The store is local, so it is gone before the caller opens or damages the file.
    DesktopDashboardSnapshotStore store(path);
    QVariantMap values {{Result::lastSnapshotKey, record(validBytes(), u"hongKong"_s)}};
    // EXPECT and not ASSERT, because this function returns a value.
    EXPECT_TRUE(testing::finish(changed(store, values)).value);
    return path;
}

TEST(DesktopDashboardSnapshotStore, OtherSettingsNeverRewriteTheSnapshotsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = storedGoodCopy(folder);
    const QByteArray before = fileDigest(path);
    ASSERT_FALSE(before.isEmpty());
    const QFileInfo beforeInfo(path);
    // The settings get a file of their own in the same folder as the snapshot.
    UserDefaults defaults(folder.filePath(u"UserDefaults.json"_s));
    defaults.set(u"profileMotionPaused"_s, true);
    // Flushed before the comparison, so the settings have been written out by the time the
    // snapshot's file is looked at again.
    defaults.flush();
    EXPECT_EQ(fileDigest(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), beforeInfo.lastModified());
    EXPECT_FALSE(defaults.contains(Result::lastSnapshotKey));
}

// Every byte value, at a size where the store's file runs to megabytes.
TEST(DesktopDashboardSnapshotStore, LargeBytesComeBackByteForByteAndTheFileIsTheGeneralStores)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"DashboardSnapshot.json"_s);
    // Base64 works in groups of three bytes. Sizes 0, 1 and 2 are an empty value and the two
    // incomplete groups, and the large size leaves one byte over after its full groups.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3 * 1024 * 1024 + 1)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        // The factor 131 is odd, so 256 bytes in a row take on all 256 values. Adding index / 256
        // shifts each block: index 0 gives 0 and index 256 gives 1. A block that was lost or
        // swapped would therefore show.
        for (qsizetype index = 0; index < size; ++index)
            bytes[index] = char((index * 131 + index / 256) & 0xff);
        const QVariantMap values {{Result::lastSnapshotKey, record(bytes, u"hongKong"_s)},
            {Result::olderCacheKey, bytes}, {Result::preferredNodeKey, u"beijing"_s}};
        {
            // The writing store is destroyed at the end of this block, so the next one reads what
            // is in the file and nothing kept in memory.
            DesktopDashboardSnapshotStore store(path);
            ASSERT_TRUE(testing::finish(changed(store, values)).value);
        }
        DesktopDashboardSnapshotStore reopened(path);
        const auto read = testing::finish(reopened.values());
        ASSERT_TRUE(read.value) << read.describe();
        EXPECT_EQ(*read.value, values);
        EXPECT_EQ(read.value->value(Result::lastSnapshotKey).toMap().value(u"data"_s).toByteArray(), bytes);

        // The general reader of the settings format reads the same file alike.
        const UserDefaults general(path, DesktopDashboardSnapshotStore::fileSizeLimit);
        EXPECT_EQ(general.values(), values);
    }
}

TEST(DesktopDashboardSnapshotStore, AFileCutInHalfStartsEmptyAndTheLoadCannotServe)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = storedGoodCopy(folder);
    QFile file(path);
    // ReadWrite keeps the content. WriteOnly alone would empty the file, and there would be no
    // half left to test.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();

    DesktopDashboardSnapshotStore store(path);
    const auto values = testing::finish(store.values());
    // A damaged file is no error for the reader: the task ends with a value, and that value is an
    // empty map.
    ASSERT_TRUE(values.value) << values.describe();
    EXPECT_TRUE(values.value->isEmpty());

    // This fetcher has neither a country nor an answer, so the load depends on the store alone.
    FakeFetcher fetcher;
    FakeDecoder decoder;
    const auto outcome = testing::finish(DesktopDashboardResult::load(fetcher, decoder, store));
    bool unavailable = false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const DesktopDashboardUnavailable &) {
        unavailable = true;
    } catch (...) {
    }
    EXPECT_TRUE(unavailable) << outcome.describe();
}

QByteArray storeFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The files beside the store's that keep one it could not read.
QStringList storeFilesKeptAside(const QString &path)
{
    // Matches the name of the store's file followed by ".unreadable-" and any ending, so the
    // store's own file isn't among the results.
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + u".unreadable-*"_s}, QDir::Files);
}

// A load that finds a country writes the preferred node, then no node answers.
bool offlineLoadWithACountry(DesktopDashboardStore &store)
{
    FakeFetcher fetcher;
    fetcher.country = u"CN"_s;
    FakeDecoder decoder;
    const auto outcome = testing::finish(DesktopDashboardResult::load(fetcher, decoder, store));
    // True when the load ended with an exception, whatever its type. By then the preferred node,
    // beijing for "CN", has been handed to the store, which is the write that the tests below
    // need.
    return outcome.finished && outcome.error;
}

// A good download replaces the older keys and stores the new copy in one write: when that
// write fails, the file keeps the older copy, which the next start serves, where a write per
// key would have left a file with neither.
TEST(DesktopDashboardSnapshotStore, AFailedWriteOfAGoodDownloadKeepsTheOlderCopy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"DashboardSnapshot.json"_s);
    // The size limit below is the size of the old file, and the write also drops the older keys.
    // The new copy must be longer by more than that saves, or it would fit and the write would
    // succeed.
    ASSERT_GT(otherValidBytes().size(), validBytes().size() + 100) << "the new copy must need the larger file";
    {
        DesktopDashboardSnapshotStore store(path);
        QVariantMap values {{Result::olderCacheKey, validBytes()}, {Result::olderCacheNodeKey, u"beijing"_s}};
        ASSERT_TRUE(testing::finish(changed(store, values)).value);
    }
    const QByteArray before = storeFileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    {
        DesktopDashboardSnapshotStore store(path);
        FakeFetcher fetcher;
        fetcher.answers = {{Node::beijing, otherValidBytes()}};
        FakeDecoder decoder;
        // Room for the file without the older keys, none for it with the new copy.
        const testing::FileSizeLimit limit(rlim_t(before.size()));
        const auto outcome = testing::finish(DesktopDashboardResult::load(fetcher, decoder, store));
        // The load still gives the downloaded snapshot: a failed write costs the stored copy and
        // not the result.
        ASSERT_TRUE(outcome.value) << outcome.describe();
    }
    // Compared after the block, when the limit and the store that failed to write are both gone.
    EXPECT_EQ(storeFileBytes(path), before);

    DesktopDashboardSnapshotStore restarted(path);
    FakeFetcher offline;
    FakeDecoder decoder;
    const auto outcome = testing::finish(DesktopDashboardResult::load(offline, decoder, restarted));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    // The older copy comes back from its two older keys, with beijing as its node and marked as
    // cached.
    EXPECT_TRUE(*outcome.value == Result({DesktopDashboardSnapshot::decode(validBytes()), Node::beijing, true, false}));
}

// A stored copy the store cannot read (here one byte too many) is kept beside the file,
// byte for byte, when the next load writes the preferred node.
TEST(DesktopDashboardSnapshotStore, AFileThatCannotBeReadIsKeptAsideWhenTheLoadWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = storedGoodCopy(folder);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One more brace after the complete object, so the text is no longer valid JSON although the
    // snapshot in it is whole.
    file.write("}");
    file.close();
    const QByteArray before = storeFileBytes(path);

    DesktopDashboardSnapshotStore store(path);
    // Writing the preferred node is what moves the file away. If it were overwritten instead, the
    // copy in it would be lost.
    ASSERT_TRUE(offlineLoadWithACountry(store));
    const QStringList aside = storeFilesKeptAside(path);
    ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
    EXPECT_EQ(storeFileBytes(folder.filePath(aside.first())), before);
    DesktopDashboardSnapshotStore restarted(path);
    const auto values = testing::finish(restarted.values());
    ASSERT_TRUE(values.value) << values.describe();
    // The new file starts from nothing and holds just the preferred node. No value of the
    // unreadable file was carried over.
    EXPECT_EQ(*values.value, (QVariantMap {{Result::preferredNodeKey, u"beijing"_s}}));
}

// 100 MB, more than the store writes for the largest snapshot a node may send, is refused
// and kept.
TEST(DesktopDashboardSnapshotStore, AFileLargerThanAnyTheStoreWritesIsRefusedAndKept)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"DashboardSnapshot.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(100'000'000)); // sparse: no disk and no time spent on it
    file.close();

    DesktopDashboardSnapshotStore store(path);
    const auto values = testing::finish(store.values());
    ASSERT_TRUE(values.value) << values.describe();
    // Too large a file reads as an empty store, the same as a damaged one.
    EXPECT_TRUE(values.value->isEmpty());
    ASSERT_TRUE(offlineLoadWithACountry(store));
    const QStringList aside = storeFilesKeptAside(path);
    ASSERT_EQ(aside.size(), 1);
    // The full size shows that the file was set aside whole and not cut down to the limit.
    EXPECT_EQ(QFileInfo(folder.filePath(aside.first())).size(), 100'000'000);
    // The new file holds the preferred node and little else.
    EXPECT_LT(QFileInfo(path).size(), 1000);
}

// The limit holds the file of the largest snapshot a node may send: its Base64 and the rest
// of the file, measured on a small one.
TEST(DesktopDashboardSnapshotStore, TheSizeLimitHoldsTheLargestCopyANodeMaySend)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"DashboardSnapshot.json"_s);
    {
        DesktopDashboardSnapshotStore store(path);
        // The longer of the two node names is used in both places, so that the rest of the file
        // isn't measured too small.
        QVariantMap values {{Result::lastSnapshotKey, record(QByteArray(3, 'x'), u"hongKong"_s)},
            {Result::preferredNodeKey, u"hongKong"_s}};
        ASSERT_TRUE(testing::finish(changed(store, values)).value);
    }
    // The three bytes become four Base64 characters. Taking these 4 away leaves the keys, the node
    // names and the punctuation.
    const qint64 rest = QFileInfo(path).size() - 4;
    // Rounds up to full groups of three bytes with four characters each: 3 bytes give 4 and 4
    // bytes give 8. For a limit of 64 MiB this comes to 89,478,488 characters.
    const qint64 largestBase64 = (DesktopDashboardNetwork::snapshotLimit + 2) / 3 * 4;
    EXPECT_GE(DesktopDashboardSnapshotStore::fileSizeLimit, largestBase64 + rest);
}

} // namespace
} // namespace nvl
