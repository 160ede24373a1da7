#include "model/ReaderModelFixture.h"
#include "platform/Json.h"
#include "support/ReaderCacheFixtures.h"
#include "support/TaskOutcome.h"
#include "website/ReaderFeed.h"
#include "website/ReaderIdentity.h"
#include "website/ReaderPilotCache.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <qcoro/qcorosignal.h>

namespace nvl {

inline void PrintTo(const CopyKey &key, std::ostream *out)
{
    *out << key.text.toStdString();
}

} // namespace nvl

namespace nvl::modeltest {

namespace {

using testing::spinUntil;

const QByteArray releaseTarget = "/release.json";
const QByteArray manifestTarget = "/reader/v1/manifest.json";
const QByteArray catalogTarget = "/reader/v1/en/catalog.json";
const QByteArray blogBodyTarget = "/reader/v1/en/body/blog/fixture-blog.json";

// Holds the reads of one target until it is opened, so that a test can act while the
// model waits for that file.
class ReadGate : public QObject
{
    Q_OBJECT

public:
    explicit ReadGate(QByteArray target)
        : target(std::move(target))
    {
    }

    void open() { Q_EMIT opened(); }

    const QByteArray target;
    bool waiting = false;
    bool delivered = false;

Q_SIGNALS:
    void opened();
};

QCoro::Task<QByteArray> gatedRead(ReadGate *gate, ReaderCatalogClient::Read read, Url url, QString mime, qint64 limit)
{
    const bool held = testing::FakeWebsite::targetOf(url) == gate->target;
    if (held) {
        gate->waiting = true;
        co_await qCoro(gate, &ReadGate::opened);
    }
    QByteArray bytes = co_await read(std::move(url), std::move(mime), limit);
    if (held)
        gate->delivered = true;
    co_return bytes;
}

// refreshReader() as a task with a value, for testing::finish.
QCoro::Task<bool> refreshed(ReaderModel &model)
{
    co_await model.refreshReader();
    co_return true;
}

QJsonObject releaseJson(const WebsiteRelease &release)
{
    QJsonObject files;
    for (auto it = release.verificationFiles->cbegin(); it != release.verificationFiles->cend(); ++it)
        files.insert(it.key(), it.value());
    return {{u"releaseId"_s, release.releaseId}, {u"builtAt"_s, release.builtAt}, {u"target"_s, release.target},
        {u"domain"_s, release.domain}, {u"source"_s, QJsonObject {{u"commit"_s, release.source.commit}}},
        {u"verificationFiles"_s, files}};
}

class ReaderModelPublishedTest : public ReaderModelTest
{
protected:
    // The edition of the English fixture blog entry on the feed: a paragraph, the
    // heading "a" and a figure whose preview the site serves.
    ReaderPilotEdition blogEdition()
    {
        const ReaderResource preview = cachetest::putPreview(m_site, m_preview, 40, 30);
        ReaderPilotEdition edition = cachetest::article(u"fixture-blog"_s, {preview});
        edition.blocks.append({2, u"heading"_s, u"Alpha"_s, std::nullopt});
        edition.blocks.append({3, u"paragraph"_s, u"The web edition."_s, std::nullopt});
        edition.publication.sections = {{u"a"_s, 2, u"Alpha"_s, 2}};
        return edition;
    }

    // Publishes the offline index of English with its two packs: "research-picks" holding
    // `edition` and its figure preview, and an empty "updates-picks". Returns the pin of
    // the index for the release.
    QMap<QString, QString> publishPacks(const ReaderPilotEdition &edition)
    {
        QJsonObject images;
        for (const PublishedFigure &figure : edition.publication.figures)
            images.insert(figure.preview.url.text(), QString::fromLatin1(m_preview.toBase64()));
        const QJsonArray entries {
            publishPack(u"research-picks"_s, {edition.toJson()}, images), publishPack(u"updates-picks"_s, {}, {})};
        const QByteArray indexTarget = "/reader/v1/en/offline.json";
        m_site.putJson(
            indexTarget, QJsonObject {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"packages"_s, entries}});
        return {{ReaderFeed::offlineIndexPath(Language::en), m_site.pin(indexTarget).sha256}};
    }

    // Stores one pack and returns its entry of the offline index.
    QJsonObject publishPack(const QString &id, const QJsonArray &articles, const QJsonObject &images)
    {
        const QByteArray pack = json::write(QJsonObject {{u"schemaVersion"_s, 1}, {u"id"_s, id}, {u"locale"_s, u"en"_s},
            {u"kind"_s, u"collection"_s}, {u"articles"_s, articles}, {u"images"_s, images}});
        const QString revision = ReaderBytes::digest(pack);
        const QString path = ReaderFeed::packPath(Language::en, id, revision);
        m_site.put(path.toUtf8(), pack, "application/json");
        return {{u"id"_s, id}, {u"kind"_s, u"collection"_s}, {u"path"_s, path}, {u"revision"_s, revision},
            {u"bytes"_s, pack.size()}, {u"count"_s, articles.size()}};
    }

    // Publishes the English reader feed of `editions` bottom-up: each body, the catalog
    // listing them, the manifest pinning the catalog and "release.json" pinning the
    // manifest, built at `builtAt`. The request log starts empty afterwards.
    void publishFeed(const QList<ReaderPilotEdition> &editions, const QString &builtAt = testing::fixtureBuiltAt(),
        QMap<QString, QString> pins = {})
    {
        QJsonArray items;
        for (const ReaderPilotEdition &edition : editions) {
            const QString path = ReaderFeed::bodyPath(Language::en, edition.id);
            m_site.putJson(path.toUtf8(), edition.toJson());
            const testing::FakeWebsite::Pin body = m_site.pin(path.toUtf8());
            items.append(QJsonObject {{u"id"_s, edition.id}, {u"readingLocale"_s, raw(edition.readingLocale)},
                {u"url"_s, edition.url.text()}, {u"version"_s, edition.publication.version},
                {u"revision"_s, body.sha256},
                {u"content"_s, QJsonObject {{u"path"_s, path}, {u"bytes"_s, body.bytes}, {u"sha256"_s, body.sha256}}}});
        }
        m_site.putJson(
            catalogTarget, QJsonObject {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"items"_s, items}});
        const testing::FakeWebsite::Pin catalog = m_site.pin(catalogTarget);
        const QJsonObject locale {{u"code"_s, u"en"_s}, {u"catalogPath"_s, QString::fromLatin1(catalogTarget)},
            {u"bytes"_s, catalog.bytes}, {u"sha256"_s, catalog.sha256}};
        m_site.putJson(manifestTarget,
            QJsonObject {{u"schemaVersion"_s, 1}, {u"defaultLocale"_s, u"zh"_s}, {u"locales"_s, QJsonArray {locale}}});
        pins.insert(ReaderFeed::manifestPath(), m_site.pin(manifestTarget).sha256);

        WebsiteRelease release = cachetest::release(pins);
        release.builtAt = builtAt;
        m_site.putJson(releaseTarget, releaseJson(release));
        m_site.clearRequests();
    }

    // The model in English with the fixture blog entry open and the reader hidden.
    ReaderModel &openBlog()
    {
        writeState(englishState());
        ReaderModel &model = start();
        model.select(entry(Language::en, fixtureBlog));
        m_site.clearRequests();
        return model;
    }

    std::optional<ReaderPilotCache> cachedBlog() const
    {
        const std::optional<ReaderIdentity> identity = ReaderIdentity::of(entry(Language::en, fixtureBlog));
        EXPECT_TRUE(identity);
        return ReaderPilotCache::load(*identity, m_model->readerFeedCache());
    }

    QString blogRevision() const { return m_site.pin(blogBodyTarget).sha256; }

    std::optional<QString> shownRevision() const
    {
        return m_model->article() ? m_model->article()->details.revision : std::nullopt;
    }

    // Reads the blog entry at 0.4 under `section` (with its anchor), then shows the reader
    // and waits for the web edition.
    void adoptAfterReadingIn(const QString &section)
    {
        publishFeed({blogEdition()});
        ReaderModel &model = openBlog();
        const RecordKey blog = key(Language::en, fixtureBlog);
        model.recordProgress(0.4, ReadingAnchor {section, 12}, section, blog);
        ASSERT_EQ(model.currentSection(), section);

        model.setReaderIsVisible(true);
        ASSERT_TRUE(spinUntil([&] { return shownRevision() == blogRevision(); })) << "the edition was not adopted";

        EXPECT_TRUE(model.article()->body.contains(u"The web edition."_s));
        EXPECT_EQ(model.article()->details.contentID, u"blog:fixture-blog"_s);
        EXPECT_EQ(model.active()->key, blog);
        EXPECT_EQ(model.progress(), 0.4);
        EXPECT_EQ(model.initialProgress(), 0.4) << "the reloaded page returns to where the reader was";
        const std::optional<ReaderPilotCache> cache = cachedBlog();
        ASSERT_TRUE(cache) << "the edition is kept in the reader feed's cache";
        EXPECT_EQ(cache->revision, blogRevision());
        EXPECT_EQ(model.readerPreviews(), cache->previews);
        EXPECT_EQ(model.readerPreviews().size(), 1);
        EXPECT_EQ(m_site.requestedTargets().count(blogBodyTarget), 1);
    }

    const QByteArray m_preview = cachetest::jpeg(40, 30, 7);
};

TEST_F(ReaderModelPublishedTest, AdoptionKeepsTheSectionTheNewEditionHas)
{
    adoptAfterReadingIn(u"a"_s);
    EXPECT_EQ(m_model->currentSection(), u"a"_s);
    EXPECT_EQ(m_model->initialAnchor(), (ReadingAnchor {u"a"_s, 12}));
}

TEST_F(ReaderModelPublishedTest, AdoptionClearsASectionTheNewEditionLacks)
{
    adoptAfterReadingIn(u"b"_s);
    EXPECT_EQ(m_model->currentSection(), std::nullopt);
    EXPECT_EQ(m_model->initialAnchor(), std::nullopt) << "the anchor is judged against the new edition";
}

TEST_F(ReaderModelPublishedTest, TheCatalogIsReusedFor300SecondsAndAnUnchangedRevisionFetchesNoEdition)
{
    publishFeed({blogEdition()});
    ReaderModel &model = openBlog();
    model.setReaderIsVisible(true);
    ASSERT_TRUE(spinUntil([&] { return shownRevision() == blogRevision(); }));
    EXPECT_EQ(m_site.requestedTargets().mid(0, 3), (QList<QByteArray> {releaseTarget, manifestTarget, catalogTarget}));

    const auto showAgain = [&] {
        m_site.clearRequests();
        model.setReaderIsVisible(false);
        // The in-memory site answers before the call returns: the look-up has ended
        // when showing the reader returns.
        model.setReaderIsVisible(true);
    };
    m_clock.advance(std::chrono::seconds(299));
    showAgain();
    EXPECT_EQ(m_site.requestedTargets(), QList<QByteArray> {}) << "a catalog 299 s old is reused";

    m_clock.advance(std::chrono::seconds(1));
    showAgain();
    EXPECT_EQ(m_site.requestedTargets(), (QList<QByteArray> {releaseTarget, manifestTarget, catalogTarget}))
        << "at 300 s release and catalog are fetched again, and the shown revision needs no edition";
    EXPECT_EQ(shownRevision(), blogRevision());
}

TEST_F(ReaderModelPublishedTest, TheCatalogsAgeIsMeasuredOnTheMonotonicClock)
{
    // The wall clock is set while the catalog is kept; its age counts the time that
    // really passed.
    struct Case
    {
        const char *name;
        std::chrono::seconds wallShift;
        std::chrono::seconds elapsed;
        bool fetchesAgain;
    };
    const Case cases[] = {
        {"wall clock set back an hour, 300 s later", -std::chrono::hours(1), std::chrono::seconds(300), true},
        {"wall clock set back a day, 299 s later", -std::chrono::hours(24), std::chrono::seconds(299), false},
        {"wall clock set forward a day, 299 s later", std::chrono::hours(24), std::chrono::seconds(299), false},
    };
    publishFeed({blogEdition()});
    ReaderModel &model = openBlog();
    model.setReaderIsVisible(true);
    ASSERT_TRUE(spinUntil([&] { return shownRevision() == blogRevision(); }));

    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh catalog to age: one fetched now.
        m_site.clearRequests();
        m_clock.advance(ReaderModel::catalogLifetime);
        model.setReaderIsVisible(false);
        model.setReaderIsVisible(true);
        ASSERT_TRUE(m_site.requestedTargets().contains(catalogTarget));

        m_site.clearRequests();
        m_clock.setWallTime(m_clock.now().addSecs(test.wallShift.count()));
        m_clock.advance(test.elapsed);
        model.setReaderIsVisible(false);
        model.setReaderIsVisible(true);
        EXPECT_EQ(m_site.requestedTargets().contains(catalogTarget), test.fetchesAgain);
    }
}

TEST_F(ReaderModelPublishedTest, EntriesOutsideTheFeedFetchNothing)
{
    const QString oddPath = u"/blog/2026/odd-path/"_s;
    package::PackageContent content = modelPackageContent();
    content.entries.append(testing::fixtureEntry(Language::en, Shelf::blog, oddPath, u"Odd path"_s));
    testing::updateCounts(content);
    writeSeed(content);
    publishFeed({blogEdition()});
    writeState(englishState());
    ReaderModel &model = start();
    model.setReaderIsVisible(true);

    for (const QString &path : {echoPaper, slowCraft, oddPath}) {
        SCOPED_TRACE(path.toStdString());
        m_site.clearRequests();
        model.select(entry(Language::en, path));
        ASSERT_EQ(model.active()->key.path, path);
        EXPECT_EQ(m_site.requestedTargets(), QList<QByteArray> {});
    }
    // The same model fetches for a feed entry, so the silence above is the rule's.
    model.select(entry(Language::en, fixtureBlog));
    EXPECT_TRUE(spinUntil([&] { return shownRevision() == blogRevision(); }));
}

TEST_F(ReaderModelPublishedTest, AReleaseOlderThanThePackageFetchesNoCatalog)
{
    publishFeed({blogEdition()}, u"2026-09-26T08:15:29Z"_s);
    ReaderModel &model = openBlog();
    const std::optional<Article> library = model.article();
    model.setReaderIsVisible(true);

    EXPECT_TRUE(spinUntil([&] { return m_site.requestedTargets().size() >= 1; }));
    EXPECT_EQ(m_site.requestedTargets(), QList<QByteArray> {releaseTarget});
    EXPECT_EQ(model.article(), library);
}

TEST_F(ReaderModelPublishedTest, AnEditionArrivingAfterTheReaderWasHiddenIsNotAdopted)
{
    ReadGate gate(blogBodyTarget);
    m_wrapFeedRead = [&gate](ReaderCatalogClient::Read read) {
        return [&gate, read](Url url, QString mime, qint64 limit) {
            return gatedRead(&gate, read, std::move(url), std::move(mime), limit);
        };
    };
    publishFeed({blogEdition()});
    ReaderModel &model = openBlog();
    const std::optional<Article> library = model.article();
    model.setReaderIsVisible(true);
    ASSERT_TRUE(spinUntil([&] { return gate.waiting; })) << "the look-up did not reach the edition";

    model.setReaderIsVisible(false);
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return gate.delivered; }));

    EXPECT_EQ(model.article(), library);
    EXPECT_TRUE(model.readerPreviews().isEmpty());
    EXPECT_EQ(cachedBlog(), std::nullopt) << "a stopped look-up stores nothing";
}

TEST_F(ReaderModelPublishedTest, AnEditionArrivingAfterTheEntryChangedIsNotAdopted)
{
    ReadGate gate(blogBodyTarget);
    m_wrapFeedRead = [&gate](ReaderCatalogClient::Read read) {
        return [&gate, read](Url url, QString mime, qint64 limit) {
            return gatedRead(&gate, read, std::move(url), std::move(mime), limit);
        };
    };
    publishFeed({blogEdition()});
    ReaderModel &model = openBlog();
    model.setReaderIsVisible(true);
    ASSERT_TRUE(spinUntil([&] { return gate.waiting; })) << "the look-up did not reach the edition";

    model.select(entry(Language::en, firstLight));
    const std::optional<Article> light = model.article();
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return gate.delivered; }));

    EXPECT_EQ(model.active()->key, key(Language::en, firstLight));
    EXPECT_EQ(model.article(), light);
    EXPECT_TRUE(model.readerPreviews().isEmpty());
    EXPECT_EQ(cachedBlog(), std::nullopt);
}

TEST_F(ReaderModelPublishedTest, RefreshWithAnUndatedReleaseFailsAndLowersItsFlag)
{
    publishFeed({blogEdition()}, u"soon"_s);
    ReaderModel &model = openBlog();
    QList<bool> flags;
    QObject::connect(&model, &ReaderModel::changed, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::refreshingReader)
            flags.append(model.refreshingReader());
    });

    const testing::TaskOutcome<bool> outcome = testing::finish(refreshed(model));

    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(model.status(), "readerPacksFailed"_copy);
    EXPECT_EQ(flags, (QList<bool> {true, false}));
    EXPECT_EQ(m_site.requestedTargets(), QList<QByteArray> {releaseTarget});
}

TEST_F(ReaderModelPublishedTest, RefreshKeepsThePacksAndShowsTheOpenArticlesEdition)
{
    const ReaderPilotEdition edition = blogEdition();
    publishFeed({edition}, testing::fixtureBuiltAt(), publishPacks(edition));
    ReaderModel &model = openBlog();
    const RecordKey blog = key(Language::en, fixtureBlog);
    model.recordProgress(0.25, std::nullopt, std::nullopt, blog);

    const testing::TaskOutcome<bool> outcome = testing::finish(refreshed(model));

    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(model.status(), "readerPacksDone"_copy);
    EXPECT_FALSE(model.refreshingReader());
    const std::optional<ReaderPilotCache> cache = cachedBlog();
    ASSERT_TRUE(cache) << "the pack's article is in the reader feed's cache";
    EXPECT_TRUE(cache->packageRevision) << "it came from a pack";
    EXPECT_EQ(shownRevision(), cache->revision) << "the open article shows the cached edition";
    EXPECT_EQ(model.readerPreviews(), cache->previews);
    EXPECT_EQ(model.initialProgress(), 0.25);
}

TEST_F(ReaderModelPublishedTest, NoSecondRefreshWhileOneRuns)
{
    ReadGate gate("/reader/v1/en/offline.json");
    m_wrapFeedRead = [&gate](ReaderCatalogClient::Read read) {
        return [&gate, read](Url url, QString mime, qint64 limit) {
            return gatedRead(&gate, read, std::move(url), std::move(mime), limit);
        };
    };
    const ReaderPilotEdition edition = blogEdition();
    publishFeed({edition}, testing::fixtureBuiltAt(), publishPacks(edition));
    ReaderModel &model = openBlog();

    const auto first = testing::start(refreshed(model));
    ASSERT_TRUE(spinUntil([&] { return gate.waiting; })) << "the refresh did not reach the packs";
    EXPECT_TRUE(model.refreshingReader());
    const qsizetype requests = m_site.requestedTargets().size();

    const testing::TaskOutcome<bool> second = testing::finish(refreshed(model));
    ASSERT_TRUE(second.value) << second.describe();
    EXPECT_EQ(m_site.requestedTargets().size(), requests) << "the second refresh fetched something";
    EXPECT_TRUE(model.refreshingReader());
    EXPECT_EQ(model.status(), "checkIdle"_copy);

    gate.open();
    ASSERT_TRUE(spinUntil([&] { return first->finished; }));
    EXPECT_EQ(model.status(), "readerPacksDone"_copy);
    EXPECT_FALSE(model.refreshingReader());
}

} // namespace

} // namespace nvl::modeltest

#include "ReaderModelPublishedTests.moc"
