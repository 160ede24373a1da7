/*
 * Tests how ReaderCatalogClient::offlineCollections turns two published packs of articles into
 * cache values, or into one error and no values. A Plan describes the editions and packs, a case
 * changes it, and publish() writes it to a FakeWebsite and returns the release that pins the
 * manifest and the offline index. The client reads that site through a FakeTransport, and the
 * tests compare the outcome, the article ids and the requested files. The plan's hooks run at
 * fixed points of publish(), before or after a digest is taken, which decides whether a change is
 * met as bad content or as damaged bytes.
 */
#include "library/LibraryError.h"
#include "library/QtPrinting.h"
#include "platform/Json.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/ReaderCacheFixtures.h"
#include "support/TaskOutcome.h"
#include "website/OfflineCollections.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderFeed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::cachetest;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

using OfflineIndex = ReaderCatalogClient::OfflineIndex;

// The two ids the loader needs in the index: without updates-picks, or with research-picks twice,
// the cases below expect format.
const QString researchPicks = u"research-picks"_s;
const QString updatesPicks = u"updates-picks"_s;

// One pack as it will be published: its record, then what a case does to its bytes, to
// its index entry and to the site once it is stored.
struct PackPlan
{
    QString id;
    QString kind = u"collection"_s;
    QJsonArray articles; // whole edition objects
    // Picture bytes by their address text; publish() writes them into the pack as base64.
    QHash<QString, QByteArray> images;
    QJsonObject record = {}; // keys that replace those of the pack record
    // Runs on the finished bytes before their digest is taken, so the changed pack still matches
    // its index entry and reaches the decoder.
    std::function<void(QByteArray &)> rewrite = {};
    // Runs after the pack is stored, so it changes what the index says about the pack and leaves
    // the pack alone.
    std::function<void(QJsonObject &)> entry = {};
    // Runs last for its pack, when the index entry already holds the digest, so damage done here
    // shows up as a mismatch.
    std::function<void(FakeWebsite &, const QByteArray &target)> fault = {};
};

// The feed of one language: the editions whose bodies are published (in catalog order),
// the packs and the offline index.
struct Plan
{
    QList<ReaderPilotEdition> editions;
    QSet<QString> unversioned; // catalog items published without a version
    QList<PackPlan> packs;
    // The index's packages are the packs' entries in order; a case may rework the list.
    std::function<void(QJsonObject &index, const QList<QJsonObject> &entries)> index = {};

    // The failure is recorded without stopping, since a function that returns a value cannot use
    // ASSERT; the fallback to the first edition then needs a list that is not empty. pack() works
    // the same way.
    const ReaderPilotEdition &edition(const QString &slug) const
    {
        for (const ReaderPilotEdition &edition : editions) {
            if (edition.id == u"blog:"_s + slug)
                return edition;
        }
        ADD_FAILURE() << "no edition " << slug.toStdString();
        return editions.first();
    }
    // The same JSON that publish() writes as the body, so an unchanged copy agrees with its
    // edition.
    QJsonObject copy(const QString &slug) const { return edition(slug).toJson(); }
    // Returns a reference into the plan, so a case can set hooks or edit articles in place.
    PackPlan &pack(const QString &id)
    {
        for (PackPlan &pack : packs) {
            if (pack.id == id)
                return pack;
        }
        ADD_FAILURE() << "no pack " << id.toStdString();
        return packs.first();
    }
};

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Describes a body by its exact bytes: revision and the content digest are the same value, and
// both go wrong if body is not what was stored. Without a version the item stays in the catalog,
// but its article is left out of the collections.
QJsonObject itemJson(const ReaderPilotEdition &edition, const QByteArray &body, bool versioned)
{
    const QString path = ReaderFeed::bodyPath(Language::en, edition.id);
    const QString sha256 = ReaderBytes::digest(body);
    QJsonObject item {{u"id"_s, edition.id}, {u"readingLocale"_s, raw(edition.readingLocale)},
        {u"url"_s, edition.url.text()}, {u"revision"_s, sha256},
        {u"content"_s, QJsonObject {{u"path"_s, path}, {u"bytes"_s, body.size()}, {u"sha256"_s, sha256}}}};
    if (versioned)
        item.insert(u"version"_s, edition.publication.version);
    return item;
}

QByteArray target(const QString &path)
{
    return path.toUtf8();
}

// Stores everything the plan describes and returns the release that pins it.
WebsiteRelease publish(FakeWebsite &site, const Plan &plan)
{
    // Files are written from the inside out, because each one quotes the digest of the one before:
    // bodies, then the catalog, then the manifest.
    QJsonArray items;
    for (const ReaderPilotEdition &edition : plan.editions) {
        // Serialized once, so the stored bytes and the digest in the catalog item cannot differ.
        const QByteArray body = json::write(edition.toJson());
        site.put(target(ReaderFeed::bodyPath(Language::en, edition.id)), body, "application/json");
        items.append(itemJson(edition, body, !plan.unversioned.contains(edition.id)));
    }
    const QByteArray catalogTarget = target(ReaderFeed::catalogPath(Language::en));
    site.putJson(catalogTarget, QJsonObject {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"items"_s, items}});
    // The catalog has to be stored before it is pinned, and the manifest needs the pin's size and
    // digest.
    const FakeWebsite::Pin catalog = site.pin(catalogTarget);
    const QJsonObject locale {{u"code"_s, u"en"_s}, {u"catalogPath"_s, ReaderFeed::catalogPath(Language::en)},
        {u"bytes"_s, catalog.bytes}, {u"sha256"_s, catalog.sha256}};
    site.putJson("/reader/v1/manifest.json",
        QJsonObject {{u"schemaVersion"_s, 1}, {u"defaultLocale"_s, u"zh"_s}, {u"locales"_s, QJsonArray {locale}}});

    QList<QJsonObject> entries;
    for (const PackPlan &pack : plan.packs) {
        QJsonObject images;
        for (auto it = pack.images.constBegin(); it != pack.images.constEnd(); ++it)
            images.insert(it.key(), base64(it.value()));
        QJsonObject record {{u"schemaVersion"_s, 1}, {u"id"_s, pack.id}, {u"locale"_s, u"en"_s}, {u"kind"_s, pack.kind},
            {u"articles"_s, pack.articles}, {u"images"_s, images}};
        // insert() replaces a key that exists, so a case can give one wrong value and keep the
        // rest of the record valid.
        for (auto it = pack.record.constBegin(); it != pack.record.constEnd(); ++it)
            record.insert(it.key(), it.value());
        QByteArray bytes = json::write(record);
        if (pack.rewrite)
            pack.rewrite(bytes);
        // The path is built from this revision, so the bytes have to be final before the pack can
        // be stored.
        const QString revision = ReaderBytes::digest(bytes);
        const QString path = ReaderFeed::packPath(Language::en, pack.id, revision);
        site.put(target(path), bytes, "application/json");
        // The count comes from the articles of the plan, not from the record, so a case that
        // appends an article keeps the count right and fails for its own reason.
        QJsonObject entry {{u"id"_s, pack.id}, {u"kind"_s, pack.kind}, {u"path"_s, path}, {u"revision"_s, revision},
            {u"bytes"_s, bytes.size()}, {u"count"_s, pack.articles.size()}};
        if (pack.entry)
            pack.entry(entry);
        // Gets the path the pack was stored under, even when the entry hook has put another one in
        // the index.
        if (pack.fault)
            pack.fault(site, target(path));
        entries.append(entry);
    }
    QJsonArray packages;
    for (const QJsonObject &entry : std::as_const(entries))
        packages.append(entry);
    QJsonObject index {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"packages"_s, packages}};
    // Runs before the index is stored and pinned, so a reworked index has a matching digest and is
    // judged by its content.
    if (plan.index)
        plan.index(index, entries);
    const QByteArray indexTarget = "/reader/v1/en/offline.json";
    site.putJson(indexTarget, index);

    // Two pins are enough to cover the feed files: the manifest holds the catalog's digest, the
    // catalog those of the bodies, and the index those of the packs.
    return release(QMap<QString, QString> {{u"reader/v1/manifest.json"_s, site.pin("/reader/v1/manifest.json").sha256},
        {u"reader/v1/en/offline.json"_s, site.pin(indexTarget).sha256}});
}

// alpha (a figure and an inline image) and beta (a figure) in research-picks, gamma (an
// inline image) in updates-picks; the catalog lists them in the other order, and delta,
// in no pack, first.
Plan standardPlan(FakeWebsite &site)
{
    // The preview sizes are repeated in the putPreview calls below, so the two have to be changed
    // together.
    const QByteArray alphaPreview = jpeg(40, 30, 1);
    const QByteArray betaPreview = jpeg(40, 30, 2);
    const QByteArray alphaImage = jpeg(20, 20, 3);
    const QByteArray gammaImage = jpeg(20, 20, 4);
    const QByteArray deltaPreview = jpeg(40, 30, 5);
    const Url alphaImageURL = siteURL(u"/images/alpha.jpg"_s);
    const Url gammaImageURL = siteURL(u"/images/gamma.jpg"_s);

    const ReaderResource alphaFigure = putPreview(site, alphaPreview, 40, 30);
    const ReaderResource betaFigure = putPreview(site, betaPreview, 40, 30);
    const ReaderResource deltaFigure = putPreview(site, deltaPreview, 40, 30);
    // The pictures are put on the site as well as in the packs, so a loader that fetched one from
    // the site would find it there and show up in the request list.
    const auto alphaAsset = putImage(site, u"/images/alpha.jpg"_s, alphaImage, u"image/jpeg"_s);
    const auto gammaAsset = putImage(site, u"/images/gamma.jpg"_s, gammaImage, u"image/jpeg"_s);

    Plan plan;
    // Editions come first: the packs below copy their JSON from this list.
    plan.editions = {article(u"delta"_s, {deltaFigure}),
        article(u"gamma"_s, {}, {imageNode(gammaImageURL, gammaAsset)}), article(u"beta"_s, {betaFigure}),
        article(u"alpha"_s, {alphaFigure}, {imageNode(alphaImageURL, alphaAsset)})};
    // research-picks carries four pictures for its two articles: delta's preview is there though
    // delta is not, which lets a test see that a cache value takes just its own. updates-picks
    // lacks that preview, and the case that adds delta to it depends on this.
    plan.packs = {
        PackPlan {researchPicks, u"collection"_s, {plan.copy(u"alpha"_s), plan.copy(u"beta"_s)},
            {{alphaFigure.url.text(), alphaPreview}, {betaFigure.url.text(), betaPreview},
                {alphaImageURL.text(), alphaImage}, {deltaFigure.url.text(), deltaPreview}}},
        PackPlan {updatesPicks, u"collection"_s, {plan.copy(u"gamma"_s)}, {{gammaImageURL.text(), gammaImage}}},
    };
    return plan;
}

// The ends that the cases tell apart; noEnd is a task that did not finish.
enum class CollectionOutcome { loaded, format, corrupt, decodingFailed, otherError, noEnd };

const char *outcomeName(CollectionOutcome outcome)
{
    switch (outcome) {
    case CollectionOutcome::loaded:
        return "cache values";
    case CollectionOutcome::format:
        return "LibraryError::format";
    case CollectionOutcome::corrupt:
        return "LibraryError::corrupt";
    case CollectionOutcome::decodingFailed:
        return "json::JsonError";
    case CollectionOutcome::otherError:
        return "another error";
    case CollectionOutcome::noEnd:
        return "no end";
    }
    return "?";
}

CollectionOutcome outcomeOf(const TaskOutcome<QList<ReaderPilotCache>> &result)
{
    if (!result.finished)
        return CollectionOutcome::noEnd;
    if (result.value)
        return CollectionOutcome::loaded;
    // A library error of another kind falls through to the rethrow below.
    if (const auto kind = result.libraryError()) {
        if (*kind == LibraryError::Kind::format)
            return CollectionOutcome::format;
        if (*kind == LibraryError::Kind::corrupt)
            return CollectionOutcome::corrupt;
    }
    try {
        // Rethrowing is how the type behind a stored exception is found. The pointer must not be
        // null, so runs that did not finish or gave a value have to return earlier.
        std::rethrow_exception(result.error);
    } catch (const json::JsonError &) {
        return CollectionOutcome::decodingFailed;
    } catch (...) {
        return CollectionOutcome::otherError;
    }
}

QStringList idsOf(const QList<ReaderPilotCache> &values)
{
    QStringList ids;
    for (const ReaderPilotCache &value : values)
        ids.append(value.edition.id);
    return ids;
}

// Looks for the part anywhere in the target, so "/packs/" finds pack files whatever their
// language, id or digest.
qsizetype countContaining(const QList<QByteArray> &targets, QByteArrayView part)
{
    return std::count_if(targets.cbegin(), targets.cend(), [part](const QByteArray &t) { return t.contains(part); });
}

struct CollectionCase
{
    const char *name;
    std::function<void(Plan &)> change;
    CollectionOutcome expected;
    // Compared when a list came back, so failing cases leave it empty.
    QStringList ids = {}; // of the values returned, in order
    // Shows how far the loader got: 0 means that no pack was requested, 1 that it stopped after
    // research-picks, 2 that it also requested updates-picks.
    qsizetype packReads = -1; // how many pack files were requested; -1: not checked
};

// Has the form of a lower-case SHA-256, 64 hex digits, so a path built with it is well formed and
// wrong only in its value.
QString otherDigest()
{
    return QString(64, u'f');
}

// Takes the object by value, so the caller's entry or article stays as it was.
QJsonObject withKey(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

// Each case gets a fresh standard plan, with alpha and beta in the first pack and gamma in the
// second, and applies its change, if it has one. The loaded cases share one id list, since nothing
// they change may alter which articles come back. A failing case expects no values even when the
// first pack was good.
const CollectionCase collectionCases[] = {
    {"both collections load in index order and each in its articles order, not catalog order", [](Plan &) {},
        CollectionOutcome::loaded, {u"blog:alpha"_s, u"blog:beta"_s, u"blog:gamma"_s}, 2},
    {"a third collection with another id and packages of another kind are ignored",
        [](Plan &plan) {
            plan.index = [](QJsonObject &index, const QList<QJsonObject> &entries) {
                // The first extra entry keeps the path of research-picks under an unknown id; the
                // second keeps the id updates-picks under another kind. Counting the second would
                // make updates-picks appear twice, so a match needs both id and kind.
                QJsonObject other = withKey(entries.at(0), u"id"_s, u"other-picks"_s);
                QJsonObject archive = withKey(entries.at(1), u"kind"_s, u"archive"_s);
                index.insert(u"packages"_s, QJsonArray {other, entries.at(0), archive, entries.at(1)});
            };
        },
        CollectionOutcome::loaded, {u"blog:alpha"_s, u"blog:beta"_s, u"blog:gamma"_s}, 2},
    {"an index without updates-picks fails with format",
        [](Plan &plan) {
            // research-picks is intact and still not requested, so both ids have to be looked up
            // before the first pack is read.
            plan.index = [](QJsonObject &index, const QList<QJsonObject> &entries) {
                index.insert(u"packages"_s, QJsonArray {entries.at(0)});
            };
        },
        CollectionOutcome::format, {}, 0},
    {"an index that lists research-picks twice besides updates-picks fails with format",
        [](Plan &plan) {
            // Three entries match here. In the next case two do, the right number, but with one id
            // between them, so a check that merely counted entries would miss it.
            plan.index = [](QJsonObject &index, const QList<QJsonObject> &entries) {
                index.insert(u"packages"_s, QJsonArray {entries.at(0), entries.at(0), entries.at(1)});
            };
        },
        CollectionOutcome::format, {}, 0},
    {"an index that lists research-picks twice and nothing else fails with format",
        [](Plan &plan) {
            plan.index = [](QJsonObject &index, const QList<QJsonObject> &entries) {
                index.insert(u"packages"_s, QJsonArray {entries.at(0), entries.at(0)});
            };
        },
        CollectionOutcome::format, {}, 0},
    {"an index of schema version 2 fails with format",
        [](Plan &plan) {
            plan.index = [](QJsonObject &index, const QList<QJsonObject> &) { index.insert(u"schemaVersion"_s, 2); };
        },
        CollectionOutcome::format, {}, 0},
    {"an index of another language fails with format",
        [](Plan &plan) {
            plan.index = [](QJsonObject &index, const QList<QJsonObject> &) { index.insert(u"locale"_s, u"ja"_s); };
        },
        CollectionOutcome::format, {}, 0},
    {"a pack path with another language code fails with format before any download",
        [](Plan &plan) {
            // The revision and the entry's other keys still fit the stored pack; the path alone
            // names another language.
            plan.pack(researchPicks).entry = [](QJsonObject &entry) {
                entry.insert(u"path"_s, entry.value(u"path"_s).toString().replace(u"/en/"_s, u"/ja/"_s));
            };
        },
        CollectionOutcome::format, {}, 0},
    {"a pack path with another revision fails with format before any download",
        [](Plan &plan) {
            // The entry's revision stays true, so the path and the revision contradict each other.
            plan.pack(researchPicks).entry = [](QJsonObject &entry) {
                entry.insert(u"path"_s, ReaderFeed::packPath(Language::en, researchPicks, otherDigest()));
            };
        },
        CollectionOutcome::format, {}, 0},
    {"a pack path with an extra segment fails with format before any download",
        [](Plan &plan) {
            // The second entry is the bad one. research-picks has been read by the time this path
            // is judged, which is why one pack request is expected here and none in the cases that
            // spoil the first entry's path.
            plan.pack(updatesPicks).entry = [](QJsonObject &entry) {
                entry.insert(u"path"_s, entry.value(u"path"_s).toString().replace(u"/packs/"_s, u"/packs/more/"_s));
            };
        },
        CollectionOutcome::format, {}, 1},
    {"a pack path with a current-directory segment fails with format before any download",
        [](Plan &plan) {
            // Resolving the address would fold /./packs/ back into /packs/ and reach the real
            // file, so the path has to be judged as written.
            plan.pack(researchPicks).entry = [](QJsonObject &entry) {
                entry.insert(u"path"_s, entry.value(u"path"_s).toString().replace(u"/packs/"_s, u"/./packs/"_s));
            };
        },
        CollectionOutcome::format, {}, 0},
    {"a pack revision in upper-case hex fails with format before any download",
        [](Plan &plan) {
            // The path is rebuilt from the upper-case revision so that the two agree; what remains
            // to refuse is the letter case.
            plan.pack(researchPicks).entry = [](QJsonObject &entry) {
                const QString revision = entry.value(u"revision"_s).toString().toUpper();
                entry.insert(u"revision"_s, revision);
                entry.insert(u"path"_s, ReaderFeed::packPath(Language::en, researchPicks, revision));
            };
        },
        CollectionOutcome::format, {}, 0},
    {"a pack announced over 32 MiB fails with format before any download",
        [](Plan &plan) {
            // 0x2000001 is 33554433, one more than 32 * 1024 * 1024 = 33554432.
            plan.pack(researchPicks).entry = [](QJsonObject &entry) { entry.insert(u"bytes"_s, 0x2000001); };
        },
        CollectionOutcome::format, {}, 0},
    {"pack bytes one byte longer than announced fail with corrupt",
        [](Plan &plan) {
            // The pack and its digest stay right and the announced size is one too small, so the
            // length by itself has to cause the failure.
            plan.pack(researchPicks).entry
                = [](QJsonObject &entry) { entry.insert(u"bytes"_s, entry.value(u"bytes"_s).toInteger() - 1); };
        },
        CollectionOutcome::corrupt, {}, 1},
    {"pack bytes with a changed byte fail with corrupt",
        [](Plan &plan) {
            // The length is unchanged, so this damage has to be found by the digest.
            plan.pack(researchPicks).fault
                = [](FakeWebsite &site, const QByteArray &target) { site.flipByte(target, 40); };
        },
        CollectionOutcome::corrupt, {}, 1},
    {"a pack that is not a pack record fails with the decoder's error",
        [](Plan &plan) { plan.pack(researchPicks).rewrite = [](QByteArray &bytes) { bytes = "[]"; }; },
        CollectionOutcome::decodingFailed, {}, 1},
    {"a pack of schema version 2 fails with format",
        [](Plan &plan) {
            // Record changes are made before the digest is taken, so this pack and those of the
            // next three cases pass the byte checks and are refused for what they say.
            plan.pack(researchPicks).record = {{u"schemaVersion"_s, 2}};
        },
        CollectionOutcome::format, {}, 1},
    {"a pack whose id differs from its index entry fails with format",
        [](Plan &plan) {
            // The index entry and the path keep research-picks, because publish() builds them from
            // the plan's id.
            plan.pack(researchPicks).record = {{u"id"_s, updatesPicks}};
        },
        CollectionOutcome::format, {}, 1},
    {"a pack whose kind differs from its index entry fails with format",
        [](Plan &plan) {
            plan.pack(researchPicks).record = {{u"kind"_s, u"archive"_s}};
        },
        CollectionOutcome::format, {}, 1},
    {"a pack of another language fails with format",
        [](Plan &plan) {
            plan.pack(researchPicks).record = {{u"locale"_s, u"ja"_s}};
        },
        CollectionOutcome::format, {}, 1},
    {"a pack with another number of articles than its index entry fails with format",
        [](Plan &plan) { plan.pack(researchPicks).entry = [](QJsonObject &entry) { entry.insert(u"count"_s, 3); }; },
        CollectionOutcome::format, {}, 1},
    {"a pack that holds one article twice fails with format",
        [](Plan &plan) { plan.pack(researchPicks).articles.append(plan.copy(u"alpha"_s)); }, CollectionOutcome::format,
        {}, 1},
    {"the same article in both packs fails with format when the second pack reaches it, and nothing is returned",
        [](Plan &plan) { plan.pack(updatesPicks).articles.append(plan.copy(u"beta"_s)); }, CollectionOutcome::format,
        {}, 2},
    {"an article that is not in the catalog fails with format",
        [](Plan &plan) {
            // The copy is gamma in all but its id, and the announced count becomes 2 along with
            // the list, so the failed catalog lookup is what remains.
            plan.pack(updatesPicks).articles.append(withKey(plan.copy(u"gamma"_s), u"id"_s, u"blog:missing"_s));
        },
        CollectionOutcome::format, {}, 2},
    {"an article whose catalog item has no version is skipped, in either pack",
        [](Plan &plan) {
            // delta now sits in both packs, and updates-picks has no preview for it, which would
            // otherwise mean format or corrupt. To load, the article has to be dropped before
            // either check counts it.
            plan.unversioned.insert(u"blog:delta"_s);
            plan.pack(researchPicks).articles.append(plan.copy(u"delta"_s));
            plan.pack(updatesPicks).articles.prepend(plan.copy(u"delta"_s));
        },
        CollectionOutcome::loaded, {u"blog:alpha"_s, u"blog:beta"_s, u"blog:gamma"_s}, 2},
    {"a pack copy with an extra key the edition lacks is accepted",
        [](Plan &plan) {
            // A reference into the plan, so assigning to element 1, which is beta, changes the
            // pack to be published.
            QJsonArray &articles = plan.pack(researchPicks).articles;
            articles[1] = withKey(articles[1].toObject(), u"summary"_s, u"not in the body"_s);
        },
        CollectionOutcome::loaded, {u"blog:alpha"_s, u"blog:beta"_s, u"blog:gamma"_s}, 2},
    {"a pack copy with a different text fails with corrupt",
        [](Plan &plan) {
            // This is a copy: the plan's edition, and so the published body, keeps the old text.
            ReaderPilotEdition changed = plan.edition(u"beta"_s);
            changed.blocks[0].text = u"another text"_s;
            plan.pack(researchPicks).articles[1] = changed.toJson();
        },
        CollectionOutcome::corrupt, {}, 1},
    {"a pack copy missing a key of the edition fails with corrupt",
        [](Plan &plan) {
            // gamma is in the second pack, so both packs are requested before this copy is
            // compared.
            QJsonObject copy = plan.copy(u"gamma"_s);
            copy.remove(u"richText"_s);
            plan.pack(updatesPicks).articles[0] = copy;
        },
        CollectionOutcome::corrupt, {}, 2},
    {"a pack copy that writes a number as 10.0 where the edition writes 10 is accepted",
        [](Plan &plan) {
            // Done on the bytes because Qt does not keep how a number was spelled: a 10.0 put into
            // the JSON object would be written as 10.
            plan.pack(researchPicks).rewrite = [](QByteArray &bytes) {
                // The count guards the case itself: if the key were written differently, replace()
                // would do nothing and the case would pass without testing anything. alpha and
                // beta have one figure each, hence two.
                const qsizetype found = bytes.count("\"blockId\":10,");
                ASSERT_EQ(found, 2) << "the pack should name block 10 once per figure article";
                bytes.replace("\"blockId\":10,", "\"blockId\":10.0,");
            };
        },
        CollectionOutcome::loaded, {u"blog:alpha"_s, u"blog:beta"_s, u"blog:gamma"_s}, 2},
    {"a pack that lacks an article's figure preview fails with corrupt, discarding the other pack's values",
        [](Plan &plan) { plan.pack(updatesPicks).articles.append(plan.copy(u"delta"_s)); }, CollectionOutcome::corrupt,
        {}, 2},
    {"a pack that lacks an inline image still loads, the image left out",
        [](Plan &plan) { plan.pack(updatesPicks).images.clear(); }, CollectionOutcome::loaded,
        {u"blog:alpha"_s, u"blog:beta"_s, u"blog:gamma"_s}, 2},
};

// GoogleTest finds this through argument-dependent lookup and prints the name; without it a
// failing parameter is shown as raw bytes.
void PrintTo(const CollectionCase &test, std::ostream *out)
{
    *out << test.name;
}

class OfflineCollectionsCase : public ::testing::TestWithParam<CollectionCase>
{
};

// The order of steps matters: the case changes the plan before publish() freezes it into files and
// digests, and the recorded requests are cleared before the loader runs, so the counts are its
// own.
TEST_P(OfflineCollectionsCase, LoadsAllOrNothing)
{
    const CollectionCase &test = GetParam();
    FakeWebsite site;
    FakeTransport transport(site);
    const ReaderCatalogClient client(transport.readFunction());
    Plan plan = standardPlan(site);
    test.change(plan);
    const WebsiteRelease published = publish(site, plan);
    site.clearRequests();

    const auto result = finish(client.offlineCollections(Language::en, published));

    const CollectionOutcome outcome = outcomeOf(result);
    EXPECT_EQ(outcome, test.expected) << "expected " << outcomeName(test.expected) << ", came " << result.describe();
    if (result.value) {
        EXPECT_EQ(idsOf(*result.value), test.ids);
    }
    const QList<QByteArray> requests = site.requestedTargets();
    if (test.packReads >= 0) {
        EXPECT_EQ(countContaining(requests, "/packs/"), test.packReads) << "requests: " << requests.join(' ').data();
    }
    // The pack is the only image source.
    EXPECT_EQ(countContaining(requests, "/media/") + countContaining(requests, "/images/"), 0);
}

// GoogleTest wants unique names of letters, digits and underscores, so the sentences in the table
// cannot be used as they are.
INSTANTIATE_TEST_SUITE_P(OfflineCollections, OfflineCollectionsCase, ::testing::ValuesIn(collectionCases),
    [](const ::testing::TestParamInfo<CollectionCase> &info) { return caseName(info.param.name); });

// A pack is followed by the bodies of its articles before the next pack is requested. After that
// sequence, the test checks where the parts of a cache value come from.
TEST(OfflineCollections, RequestsEachFileOnceInOrderAndBuildsCacheValuesFromThePacks)
{
    FakeWebsite site;
    FakeTransport transport(site);
    const ReaderCatalogClient client(transport.readFunction());
    const Plan plan = standardPlan(site);
    const WebsiteRelease published = publish(site, plan);
    site.clearRequests();

    const auto result = finish(client.offlineCollections(Language::en, published));
    ASSERT_TRUE(result.value) << result.describe();

    // The pack paths contain digests, so they are looked up among the requests by id. A pack that
    // was not requested gives an empty target, which makes the list comparison fail.
    const auto packTarget = [&](const QString &id) {
        for (const QByteArray &target : site.requestedTargets()) {
            if (target.contains(id.toUtf8()))
                return target;
        }
        return QByteArray();
    };
    const auto bodyTarget
        = [](const QString &slug) { return target(ReaderFeed::bodyPath(Language::en, QString(u"blog:"_s + slug))); };
    // The catalog lists gamma before beta and alpha, so this order of bodies has to come from the
    // packs; delta, in neither pack, is not read at all.
    EXPECT_EQ(site.requestedTargets(),
        (QList<QByteArray> {"/reader/v1/manifest.json", "/reader/v1/en/catalog.json", "/reader/v1/en/offline.json",
            packTarget(researchPicks), bodyTarget(u"alpha"_s), bodyTarget(u"beta"_s), packTarget(updatesPicks),
            bodyTarget(u"gamma"_s)}));

    const QList<ReaderPilotCache> &values = *result.value;
    ASSERT_EQ(values.size(), 3);
    // Cuts the digest out of the file name. The id has a hyphen too, so the part after the last
    // one is taken: research-picks-ab12.json gives ab12.json, and the section before the dot gives
    // ab12.
    const QString researchRevision = QString::fromUtf8(packTarget(researchPicks)).section(u'-', -1).section(u'.', 0, 0);
    const ReaderPilotCache &alpha = values.at(0);
    EXPECT_EQ(alpha.packageRevision, researchRevision);
    // Two revisions live side by side: packageRevision is the digest of the whole pack, this one
    // that of the article's own body.
    EXPECT_EQ(alpha.revision, ReaderBytes::digest(json::write(plan.edition(u"alpha"_s).toJson())));
    EXPECT_EQ(alpha.releaseDate, *published.date());
    const PublishedFigure &figure = alpha.edition.publication.figures.at(0);
    // A picture is referred to by its digest, the same kind of key under which previews holds the
    // bytes.
    EXPECT_EQ(figure.cachedPreview, figure.preview.sha256);
    EXPECT_EQ(figure.offlinePreview, figure.cachedPreview);
    const auto &alphaImage = alpha.edition.richText->nodes.at(0);
    EXPECT_EQ(alphaImage.details().cachedImage, alphaImage.details().asset->sha256);
    // The figure and the inline image of alpha, out of the four pictures in the pack.
    EXPECT_EQ(alpha.previews.size(), 2);
    // The digests are recomputed from the bytes, so a picture stored under another's key would be
    // noticed.
    for (auto it = alpha.previews.constBegin(); it != alpha.previews.constEnd(); ++it)
        EXPECT_EQ(ReaderBytes::digest(it.value()), it.key());
    EXPECT_NE(values.at(2).packageRevision, alpha.packageRevision);
}

// The damage is done after publish(), so the digests do not follow it: a changed byte gives
// corrupt, while a missing pin leaves nothing to compare with and gives format.
TEST(OfflineCollections, CatalogAndIndexErrorsPassThroughBeforeAnyPackIsRead)
{
    struct Failure
    {
        const char *name;
        // The release is passed by reference because one case edits its pins instead of the site.
        std::function<void(FakeWebsite &, WebsiteRelease &)> breakIt;
        CollectionOutcome expected;
    };
    const Failure failures[] = {
        {"release without a pin for the offline index",
            [](FakeWebsite &, WebsiteRelease &release) {
                release.verificationFiles->remove(u"reader/v1/en/offline.json"_s);
            },
            CollectionOutcome::format},
        {"offline index with a changed byte",
            [](FakeWebsite &site, WebsiteRelease &) { site.flipByte("/reader/v1/en/offline.json", 5); },
            CollectionOutcome::corrupt},
        {"catalog with a changed byte",
            [](FakeWebsite &site, WebsiteRelease &) { site.flipByte("/reader/v1/en/catalog.json", 5); },
            CollectionOutcome::corrupt},
    };
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        // A new site for each failure, so one broken file cannot affect the next row.
        FakeWebsite site;
        FakeTransport transport(site);
        const ReaderCatalogClient client(transport.readFunction());
        WebsiteRelease published = publish(site, standardPlan(site));
        failure.breakIt(site, published);
        site.clearRequests();

        const auto result = finish(client.offlineCollections(Language::en, published));

        EXPECT_EQ(outcomeOf(result), failure.expected) << "came " << result.describe();
        EXPECT_EQ(countContaining(site.requestedTargets(), "/packs/"), 0);
    }
}

// The comparison is one-sided: the copy must hold each key of the edition with an equal value and
// may hold more, but this allowance ends at the top level. Inside a nested object an extra key is
// a difference.
TEST(OfflineCollections, PackCopyAgreesByJsonValue)
{
    struct Row
    {
        const char *name;
        const char *packCopy;
        const char *edition;
        bool agrees;
    };
    // Numbers are compared by value, not by spelling: 2.0 equals 2 and 1e1 equals 10.
    // 9007199254740993 is 2^53 + 1 and rounds to 2^53 as a double, so large integers must not be
    // compared through double. A null is a value of its own and does not match a missing key.
    const Row rows[] = {
        {"equal objects", R"({"a":1,"b":[1,{"c":"x"}]})", R"({"a":1,"b":[1,{"c":"x"}]})", true},
        {"extra key in the copy", R"({"a":1,"z":null})", R"({"a":1})", true},
        {"integer written as a decimal", R"({"a":[2.0,{"b":1e1}]})", R"({"a":[2,{"b":10}]})", true},
        {"missing key", R"({"a":1})", R"({"a":1,"b":2})", false},
        {"null against a missing key", R"({"a":1})", R"({"a":1,"b":null})", false},
        {"string against a number", R"({"a":"1"})", R"({"a":1})", false},
        {"extra key inside a nested object", R"({"a":{"b":1,"c":2}})", R"({"a":{"b":1}})", false},
        {"array of another length", R"({"a":[1,2]})", R"({"a":[1]})", false},
        {"array in another order", R"({"a":[2,1]})", R"({"a":[1,2]})", false},
        {"large integers that a double cannot tell apart", R"({"a":9007199254740993})", R"({"a":9007199254740992})",
            false},
        {"true against 1", R"({"a":true})", R"({"a":1})", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The argument order counts: with the two swapped, the rows for a top-level extra key and
        // a missing key would give the opposite answers.
        EXPECT_EQ(OfflineCollections::agrees(json::parse(row.packCopy).toObject(), json::parse(row.edition).toObject()),
            row.agrees);
    }
}

} // namespace
