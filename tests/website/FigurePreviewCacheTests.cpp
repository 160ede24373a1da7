/*
 * Runs ReaderCatalogClient::cache() against a fake website and checks three things: how the call
 * ended, which targets were requested in which order, and what the returned value holds. A table
 * row's make function fills an empty site and returns the arguments with the expected requests.
 * The parameterized test passes those arguments to cache(), reduces the result to one
 * PreviewOutcome, compares the request log and runs the row's further checks if there is a value.
 * Images come either from the site or from a package handed in, and the rows cover both paths. The
 * test at the end instead reads the stored images back through ReaderBytes::cachedImage.
 */
#include "library/LibraryError.h"
#include "library/QtPrinting.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/ReaderCacheFixtures.h"
#include "support/TaskOutcome.h"
#include "website/ReaderCatalogClient.h"

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::cachetest;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

using PackageImages = ReaderCatalogClient::PackageImages;

// The two revisions differ, so a check can tell the item's revision from the pack's in the
// returned value.
const QString itemRevision = QString(64, u'b');
const QString packRevision = QString(64, u'd');
// 5 * 1,048,576 = 5,242,880 bytes, the largest inline image that is still fetched. Two cases sit
// on either side of it: exactly this size is requested, one byte more is skipped.
constexpr qint64 inlineLimit = 0x500000;

// What one call of cache() is given, and the requests it must make, in order.
struct Scenario
{
    // Also the reference for the checks: they compare the returned edition with this one, so it
    // must still hold what make put there after the call.
    ReaderPilotEdition edition;
    Item item;
    WebsiteRelease release;
    // Without a value the images are fetched from the site. With one they are taken from it alone,
    // even when it holds no images, so an empty pack is not the same as no pack.
    std::optional<PackageImages> package;
    // Compared for equality with the site's log, so an empty list is itself an assertion: nothing
    // may be requested.
    QList<QByteArray> requests;
};

// No case expects otherError or noEnd. They give an unforeseen error and a task that did not
// finish a value of their own, so that neither can pass for an expected outcome.
enum class PreviewOutcome { cached, format, corrupt, transferFailed, otherError, noEnd };

// Names the expected side of a failure message; the actual side comes from the result's own
// describe(), which is given the whole result instead of this coarse outcome.
const char *name(PreviewOutcome outcome)
{
    switch (outcome) {
    case PreviewOutcome::cached:
        return "a cache value";
    case PreviewOutcome::format:
        return "LibraryError::format";
    case PreviewOutcome::corrupt:
        return "LibraryError::corrupt";
    case PreviewOutcome::transferFailed:
        return "a TransferError";
    case PreviewOutcome::otherError:
        return "another error";
    case PreviewOutcome::noEnd:
        return "no end";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new outcome is not named above.
    return "?";
}

// The order of the questions matters: an unfinished task is sorted out first, then a value, then
// the errors. A library error of a kind other than format or corrupt falls through both inner
// tests and ends as otherError, provided it is not a transfer error as well.
PreviewOutcome outcomeOf(const TaskOutcome<ReaderPilotCache> &result)
{
    if (!result.finished)
        return PreviewOutcome::noEnd;
    if (result.value)
        return PreviewOutcome::cached;
    if (const auto kind = result.libraryError()) {
        if (*kind == LibraryError::Kind::format)
            return PreviewOutcome::format;
        if (*kind == LibraryError::Kind::corrupt)
            return PreviewOutcome::corrupt;
    }
    if (result.transferError())
        return PreviewOutcome::transferFailed;
    return PreviewOutcome::otherError;
}

// Copies the identifying fields from the edition so that item and edition agree. A case that needs
// a mismatch or a gap changes the finished scenario, as the one without a revision does.
Item itemFor(const ReaderPilotEdition &edition)
{
    Item item;
    item.id = edition.id;
    item.readingLocale = edition.readingLocale;
    item.url = edition.url;
    item.version = edition.publication.version;
    item.revision = itemRevision;
    return item;
}

// Builds a scenario without a pack. Leaving out the requests means that none are expected, which
// suits both the early failures and the images that are skipped.
Scenario scenario(ReaderPilotEdition edition, QList<QByteArray> requests = {})
{
    // Must come before the return, which moves the edition away; built afterwards, the item could
    // be read from an emptied edition.
    Item item = itemFor(edition);
    return {std::move(edition), std::move(item), release(), std::nullopt, std::move(requests)};
}

// Passes no requests on, so each pack case also asserts that the site is left alone. The images
// are keyed by the text of their full URL, not by the request target.
Scenario packed(ReaderPilotEdition edition, QHash<QString, QByteArray> images)
{
    Scenario result = scenario(std::move(edition));
    result.package = PackageImages {packRevision, std::move(images)};
    return result;
}

// The rich text's nodes in document order, each before its children.
void walk(const QList<Node> &nodes, QList<const Node *> &out)
{
    // The collected pointers point into the caller's lists, so they hold only while those lists
    // are neither changed nor destroyed.
    for (const Node &node : nodes) {
        out.append(&node);
        const Node::Details &details = node.details();
        // The order here decides the order of the results. A table's rows come before its caption,
        // so an image in a cell is listed ahead of one in the caption. Each list may be unset and
        // is tested before it is opened.
        for (const auto *list : {&node.children, &details.items, &details.rows, &details.cells, &details.caption}) {
            if (*list)
                walk(**list, out);
        }
    }
}

// Gives one entry per image node in walk order, with an empty entry for a node that has no cached
// image. Comparing the whole list therefore checks the number and position of the images along
// with their keys.
QList<std::optional<QString>> cachedImages(const ReaderPilotEdition &edition)
{
    QList<const Node *> nodes;
    // An edition without rich text gives an empty list.
    if (edition.richText)
        walk(edition.richText->nodes, nodes);
    QList<std::optional<QString>> images;
    // as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
    // container may do.
    for (const Node *node : std::as_const(nodes)) {
        // Goes by the node's type alone: a node of another type is left out even if it carries a
        // URL and an asset.
        if (node->type == "image"_L1)
            images.append(node->details().cachedImage);
    }
    return images;
}

using Images = QList<std::optional<QString>>;

// One row of the table. The name is a full sentence because it serves both as the printed value
// and as the source of the test's name.
struct PreviewCase
{
    const char *name;
    // Runs inside the test, not when the table is built, and gets that test's own site, so rows
    // cannot affect each other through its files.
    std::function<Scenario(FakeWebsite &)> make;
    PreviewOutcome expected;
    // Further checks of a returned value.
    std::function<void(const Scenario &, const ReaderPilotCache &)> check = {};
};

// The paths must match those given to putImage, such as /images/a.jpg; otherwise a request for the
// node's URL would not find the file placed for it.
const Url inlineA = siteURL(u"/images/a.jpg"_s);
const Url inlineB = siteURL(u"/images/b.png"_s);

// Feed fixtures are built per case, so every case starts from an empty site.
const PreviewCase previewCases[] = {
    {"an edition without figures and rich text gives no previews and keeps the release date and revision",
        [](FakeWebsite &) { return scenario(article(u"plain"_s, {})); }, PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            EXPECT_TRUE(cache.previews.isEmpty());
            // The release fixture's build time, read as UTC and kept to the second.
            EXPECT_EQ(cache.releaseDate, QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30), QTimeZone::utc()));
            EXPECT_EQ(cache.revision, itemRevision);
            EXPECT_EQ(cache.packageRevision, std::nullopt);
            // With nothing to gather, the edition must come back equal to the one passed in.
            EXPECT_EQ(cache.edition, given.edition);
        }},
    {"a release whose build time does not parse fails with format before any request",
        [](FakeWebsite &site) {
            // The figure is there to give the call something to fetch; the empty request list then
            // shows that the failure came first.
            Scenario given = scenario(article(u"a"_s, {putPreview(site, jpeg(), 40, 30)}));
            // A blank stands between date and time, and no zone follows.
            given.release.builtAt = u"2026-09-26 08:15:30"_s;
            return given;
        },
        PreviewOutcome::format},
    {"an item without a revision fails with format before any request",
        [](FakeWebsite &site) {
            // As above, a figure that could be fetched makes the absence of requests meaningful.
            Scenario given = scenario(article(u"a"_s, {putPreview(site, jpeg(), 40, 30)}));
            given.item.revision.reset();
            return given;
        },
        PreviewOutcome::format},
    {"a fetched figure preview is stored under its digest and loses a stale offline preview",
        [](FakeWebsite &site) {
            const ReaderResource preview = putPreview(site, jpeg(), 40, 30);
            ReaderPilotEdition edition = article(u"a"_s, {preview});
            // A digest that belongs to no image here. Without a pack there is no offline preview,
            // so the old value has to be cleared and not carried over.
            edition.publication.figures[0].offlinePreview = QString(64, u'e');
            return scenario(edition, {targetOf(preview.url)});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            const ReaderResource &preview = given.edition.publication.figures.at(0).preview;
            const PublishedFigure &figure = cache.edition.publication.figures.at(0);
            EXPECT_EQ(figure.cachedPreview, preview.sha256);
            EXPECT_EQ(figure.offlinePreview, std::nullopt);
            EXPECT_EQ(cache.previews.keys(), QList<QString> {preview.sha256});
            // Hashes the stored bytes again, so the key is shown to fit the content and not just
            // to repeat the declared digest.
            EXPECT_EQ(ReaderBytes::digest(cache.previews.value(preview.sha256)), preview.sha256);
        }},
    {"figures come first in publication order, then inline images depth first through every child list",
        [](FakeWebsite &site) {
            // The last argument varies the bytes. Were two images identical, they would share a
            // digest and the count of seven below would not be reached.
            const ReaderResource first = putPreview(site, jpeg(40, 30, 1), 40, 30);
            const ReaderResource second = putPreview(site, jpeg(40, 30, 2), 40, 30);
            QList<Url> urls;
            QList<PilotRichText::ImageAsset> assets;
            for (int i = 0; i < 5; ++i) {
                urls.append(siteURL(u"/images/%1.jpg"_s.arg(i)));
                assets.append(putImage(site, u"/images/%1.jpg"_s.arg(i), jpeg(20, 20, 10 + i), u"image/jpeg"_s));
            }
            // The tree puts one image in each kind of child list: 0 in a paragraph's children with
            // 4 beneath it, 1 in a list's items, 2 in a row's cells, 3 in the table's caption. The
            // numbers differ from the document order, so requests sorted by name would not pass.
            Node list = bare(u"list"_s);
            list.editDetails().items = QList<Node> {container(u"listItem"_s, {imageNode(urls[1], assets[1])})};
            Node table = bare(u"table"_s);
            Node row = bare(u"row"_s);
            row.editDetails().cells = QList<Node> {container(u"cell"_s, {imageNode(urls[2], assets[2])})};
            table.editDetails().rows = QList<Node> {row};
            table.editDetails().caption = QList<Node> {imageNode(urls[3], assets[3])};
            // An image node's own children come after it.
            Node outer = imageNode(urls[0], assets[0]);
            outer.children = QList<Node> {imageNode(urls[4], assets[4])};
            // Expected order: both figures, then 0 and its child 4, then 1 from the list, then 2
            // from the table's row, then 3 from its caption.
            return scenario(article(u"a"_s, {first, second},
                                {container(u"paragraph"_s, {cachetest::textNode(u"x"_s), outer}), list, table}),
                {targetOf(first.url), targetOf(second.url), "/images/0.jpg", "/images/4.jpg", "/images/1.jpg",
                    "/images/2.jpg", "/images/3.jpg"});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            // Two figures and five inline images, all with different bytes.
            EXPECT_EQ(cache.previews.size(), 7);
            for (const std::optional<QString> &image : cachedImages(cache.edition)) {
                // ASSERT because the next line reads the value; it leaves just this lambda.
                ASSERT_TRUE(image.has_value());
                EXPECT_TRUE(cache.previews.contains(*image));
            }
            EXPECT_EQ(cache.edition.blocks, given.edition.blocks);
            // The caller's edition shares its lists with the one rewritten: it must stay as it was.
            EXPECT_EQ(cachedImages(given.edition), Images(5, std::nullopt));
        }},
    {"two image nodes with the same URL cause one request and get the same cached image",
        [](FakeWebsite &site) {
            // Both nodes share one asset and one URL, with a text node between them, so the repeat
            // is not directly adjacent.
            const auto asset = putImage(site, u"/images/a.jpg"_s, jpeg(), u"image/jpeg"_s);
            return scenario(article(u"a"_s, {},
                                {imageNode(inlineA, asset), cachetest::textNode(u"x"_s), imageNode(inlineA, asset)}),
                {"/images/a.jpg"});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            const QString sha256 = given.edition.richText->nodes.at(0).details().asset->sha256;
            EXPECT_EQ(cachedImages(cache.edition), (Images {sha256, sha256}));
            EXPECT_EQ(cache.previews.size(), 1);
        }},
    {"an inline image at a figure preview's address is fetched again",
        [](FakeWebsite &site) {
            // The asset describes the very bytes of the figure preview: same length, digest and
            // type. The target is still expected twice, since a URL already fetched for a figure
            // is not reused for inline images. The cache ends with one entry because it is keyed
            // by digest.
            const QByteArray bytes = jpeg();
            const ReaderResource preview = putPreview(site, bytes, 40, 30);
            const PilotRichText::ImageAsset asset {bytes.size(), preview.sha256, u"image/jpeg"_s};
            return scenario(article(u"a"_s, {preview}, {imageNode(preview.url, asset)}),
                {targetOf(preview.url), targetOf(preview.url)});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            const QString sha256 = given.edition.publication.figures.at(0).preview.sha256;
            EXPECT_EQ(cachedImages(cache.edition), Images {sha256});
            EXPECT_EQ(cache.previews.size(), 1);
        }},
    {"image nodes that do not qualify or whose asset is invalid are left unchanged and cause no request",
        [](FakeWebsite &site) {
            // Each node departs from a good one in one respect: type GIF, a query, a fragment, no
            // asset, no URL, an upper-case digest, another host, or a node type other than image.
            // The call still succeeds, because such nodes are passed over and are not errors.
            const QByteArray bytes = jpeg();
            const auto asset = putImage(site, u"/images/a.jpg"_s, bytes, u"image/jpeg"_s);
            // These two files exist on the site, so a wrongly made request for them would be
            // answered; it is the request log that would give it away.
            site.put("/images/a.gif", bytes, "image/gif");
            site.put("/images/a.jpg?size=2", bytes, "image/jpeg");
            QList<Node> nodes;
            Node gif = imageNode(siteURL(u"/images/a.gif"_s), asset);
            gif.editDetails().asset->mimeType = u"image/gif"_s;
            nodes.append(gif);
            nodes.append(imageNode(siteURL(u"/images/a.jpg?size=2"_s), asset));
            nodes.append(imageNode(siteURL(u"/images/a.jpg#top"_s), asset));
            nodes.append(imageNode(inlineA, std::nullopt));
            Node noUrl = imageNode(inlineA, asset);
            noUrl.url.reset();
            nodes.append(noUrl);
            Node unpinned = imageNode(siteURL(u"/images/c.jpg"_s), asset);
            // Changes the case of the digest's letters and nothing else, so a comparison that
            // ignored case would still accept it.
            unpinned.editDetails().asset->sha256 = unpinned.details().asset->sha256.toUpper();
            nodes.append(unpinned);
            nodes.append(imageNode(Url(u"https://elsewhere.example/a.jpg"_s), asset));
            // Has a usable URL and asset, so its type is the one thing that rules it out.
            Node figureLike = bare(u"figure"_s);
            figureLike.url = inlineA;
            figureLike.editDetails().asset = asset;
            nodes.append(figureLike);
            // A value set beforehand shows a node that was cleared as well as one that was filled.
            // It must come after the last append to reach all nodes.
            for (Node &node : nodes)
                node.editDetails().cachedImage = u"kept"_s;
            return scenario(article(u"a"_s, {}, nodes));
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            EXPECT_EQ(cache.edition, given.edition);
            EXPECT_TRUE(cache.previews.isEmpty());
        }},
    {"an inline image of exactly 5,242,880 bytes is fetched",
        [](FakeWebsite &site) {
            // Padded to the limit itself, so the comparison has to include it: 5,242,880 is
            // accepted.
            const auto asset = putImage(site, u"/images/a.jpg"_s, paddedTo(jpeg(), inlineLimit), u"image/jpeg"_s);
            return scenario(article(u"a"_s, {}, {imageNode(inlineA, asset)}), {"/images/a.jpg"});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            const QString sha256 = given.edition.richText->nodes.at(0).details().asset->sha256;
            EXPECT_EQ(cachedImages(cache.edition), Images {sha256});
            EXPECT_EQ(cache.previews.value(sha256).size(), inlineLimit);
        }},
    {"an inline image of 5,242,881 bytes is not fetched",
        [](FakeWebsite &site) {
            // One byte over the limit. The image is skipped without a request and its node stays
            // without a cached image, yet the call returns a value.
            const auto asset = putImage(site, u"/images/a.jpg"_s, paddedTo(jpeg(), inlineLimit + 1), u"image/jpeg"_s);
            return scenario(article(u"a"_s, {}, {imageNode(inlineA, asset)}));
        },
        PreviewOutcome::cached,
        [](const Scenario &, const ReaderPilotCache &cache) {
            EXPECT_EQ(cachedImages(cache.edition), Images {std::nullopt});
            EXPECT_TRUE(cache.previews.isEmpty());
        }},
    {"inline PNG and JPEG images are both taken when their bytes are of their declared type",
        [](FakeWebsite &site) {
            // Each file is of the type its node declares, which shows that the fetched path takes
            // PNG as well as JPEG. A figure preview, by contrast, must be a JPEG.
            const auto a = putImage(site, u"/images/a.jpg"_s, jpeg(), u"image/jpeg"_s);
            const auto b = putImage(site, u"/images/b.png"_s, png(), u"image/png"_s);
            return scenario(article(u"a"_s, {}, {imageNode(inlineA, a), imageNode(inlineB, b)}),
                {"/images/a.jpg", "/images/b.png"});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            const QList<Node> &nodes = given.edition.richText->nodes;
            EXPECT_EQ(cachedImages(cache.edition),
                (Images {nodes.at(0).details().asset->sha256, nodes.at(1).details().asset->sha256}));
        }},
    {"an inline image declared PNG whose bytes are a JPEG fails with corrupt",
        [](FakeWebsite &site) {
            // JPEG bytes under a PNG declaration. The request is expected, as the mismatch shows
            // only once the bytes have arrived, and it then ends the whole call instead of
            // skipping the image.
            const auto asset = putImage(site, u"/images/b.png"_s, jpeg(), u"image/png"_s);
            return scenario(article(u"a"_s, {}, {imageNode(inlineB, asset)}), {"/images/b.png"});
        },
        PreviewOutcome::corrupt},
    {"an inline image with a changed byte fails with corrupt",
        [](FakeWebsite &site) {
            const auto asset = putImage(site, u"/images/a.jpg"_s, jpeg(), u"image/jpeg"_s);
            // Must follow putImage: the asset was made from the unchanged bytes, so what the site
            // now serves no longer fits its digest.
            site.flipByte("/images/a.jpg", 200);
            return scenario(article(u"a"_s, {}, {imageNode(inlineA, asset)}), {"/images/a.jpg"});
        },
        PreviewOutcome::corrupt},
    {"a figure preview one pixel wider than declared fails with corrupt",
        [](FakeWebsite &site) {
            // The image is 41 by 30 while the resource declares 40 by 30, so the dimensions are
            // checked against the picture itself.
            const ReaderResource preview = putPreview(site, jpeg(41, 30), 40, 30);
            return scenario(article(u"a"_s, {preview}), {targetOf(preview.url)});
        },
        PreviewOutcome::corrupt},
    {"a figure preview with a changed byte fails with corrupt",
        [](FakeWebsite &site) {
            const ReaderResource preview = putPreview(site, jpeg(), 40, 30);
            // Flipped after putPreview for the same reason as with the inline image: the declared
            // digest stays that of the original bytes.
            site.flipByte(targetOf(preview.url), 200);
            return scenario(article(u"a"_s, {preview}), {targetOf(preview.url)});
        },
        PreviewOutcome::corrupt},
    {"a figure preview that is a PNG fails with corrupt, and the figures after it are not fetched",
        [](FakeWebsite &site) {
            // The bad figure stands first, and the good one's target is missing from the expected
            // requests, so the first failure ends the gathering.
            const ReaderResource bad = putPreview(site, png(), 40, 30);
            const ReaderResource good = putPreview(site, jpeg(), 40, 30);
            return scenario(article(u"a"_s, {bad, good}), {targetOf(bad.url)});
        },
        PreviewOutcome::corrupt},
    {"a stalled preview read fails with the transfer's own error",
        [](FakeWebsite &site) {
            const ReaderResource preview = putPreview(site, jpeg(), 40, 30);
            // The read begins, so its target is logged, but it does not complete. The error must
            // arrive as a TransferError and not be turned into corrupt, which outcomeOf would
            // report first.
            site.stall(targetOf(preview.url), 10);
            return scenario(article(u"a"_s, {preview}), {targetOf(preview.url)});
        },
        PreviewOutcome::transferFailed},
    {"a stalled inline image read fails with the transfer's own error",
        [](FakeWebsite &site) {
            const auto asset = putImage(site, u"/images/a.jpg"_s, jpeg(), u"image/jpeg"_s);
            site.stall("/images/a.jpg", 10);
            return scenario(article(u"a"_s, {}, {imageNode(inlineA, asset)}), {"/images/a.jpg"});
        },
        PreviewOutcome::transferFailed},
    {"with a pack every image comes from it, nothing is requested and offline equals cached preview",
        [](FakeWebsite &site) {
            // The pack holds the same preview bytes as the site but a different inline image:
            // variant 3 against variant 2. The digest found in the result therefore tells which
            // source was used.
            const QByteArray previewBytes = jpeg(40, 30, 1);
            const ReaderResource preview = putPreview(site, previewBytes, 40, 30);
            const auto asset = putImage(site, u"/images/a.jpg"_s, jpeg(20, 20, 2), u"image/jpeg"_s);
            return packed(article(u"a"_s, {preview}, {imageNode(inlineA, asset), imageNode(inlineA, asset)}),
                {{preview.url.text(), previewBytes}, {inlineA.text(), jpeg(20, 20, 3)}});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            // The pack is trusted as a whole: its bytes are stored under their own digest.
            const QString previewDigest = ReaderBytes::digest(
                given.package->images.value(given.edition.publication.figures.at(0).preview.url.text()));
            // Taken from the pack's bytes, not from the asset's digest, which belongs to the
            // site's variant.
            const QString imageDigest = ReaderBytes::digest(given.package->images.value(inlineA.text()));
            const PublishedFigure &figure = cache.edition.publication.figures.at(0);
            EXPECT_EQ(figure.cachedPreview, previewDigest);
            EXPECT_EQ(figure.offlinePreview, previewDigest);
            EXPECT_EQ(cachedImages(cache.edition), (Images {imageDigest, imageDigest}));
            EXPECT_EQ(cache.packageRevision, packRevision);
            // One entry for the figure and one shared by both image nodes.
            EXPECT_EQ(cache.previews.size(), 2);
        }},
    {"a pack that lacks a figure's preview fails with corrupt",
        [](FakeWebsite &site) {
            // The preview is on the site, but the pack holds just another address. There is no
            // falling back to the site: a figure missing from the pack fails the call.
            const ReaderResource preview = putPreview(site, jpeg(), 40, 30);
            return packed(article(u"a"_s, {preview}), {{inlineA.text(), jpeg()}});
        },
        PreviewOutcome::corrupt},
    {"a pack with no images at all fails with corrupt for a figure",
        [](FakeWebsite &site) { return packed(article(u"a"_s, {putPreview(site, jpeg(), 40, 30)}), {}); },
        PreviewOutcome::corrupt},
    {"a pack whose figure preview is a PNG fails with corrupt",
        [](FakeWebsite &site) {
            // The site's copy is a proper JPEG, so the failure can come only from the pack's
            // bytes.
            const ReaderResource preview = putPreview(site, jpeg(), 40, 30);
            return packed(article(u"a"_s, {preview}), {{preview.url.text(), png()}});
        },
        PreviewOutcome::corrupt},
    {"a pack that lacks an inline image leaves the node's cached image as it was",
        [](FakeWebsite &site) {
            const auto asset = putImage(site, u"/images/a.jpg"_s, jpeg(), u"image/jpeg"_s);
            Node node = imageNode(inlineA, asset);
            // An earlier value makes the difference between leaving a node alone and resetting it
            // visible. Unlike a missing figure, a missing inline image is no error.
            node.editDetails().cachedImage = u"earlier"_s;
            return packed(article(u"a"_s, {}, {node}), {{inlineB.text(), jpeg()}});
        },
        PreviewOutcome::cached,
        [](const Scenario &given, const ReaderPilotCache &cache) {
            EXPECT_EQ(cache.edition, given.edition);
            EXPECT_TRUE(cache.previews.isEmpty());
        }},
    {"a pack's inline image that is not a JPEG is skipped, even for a node declared PNG",
        [](FakeWebsite &site) {
            // Declaration and bytes agree here, and the same image would be taken from the site.
            // From a pack an inline image has to be a JPEG, whatever the node declares.
            const auto asset = putImage(site, u"/images/b.png"_s, png(), u"image/png"_s);
            return packed(article(u"a"_s, {}, {imageNode(inlineB, asset)}), {{inlineB.text(), png()}});
        },
        PreviewOutcome::cached,
        [](const Scenario &, const ReaderPilotCache &cache) {
            EXPECT_EQ(cachedImages(cache.edition), Images {std::nullopt});
            EXPECT_TRUE(cache.previews.isEmpty());
        }},
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PreviewCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const PreviewCase &test, std::ostream *out)
{
    *out << test.name;
}

// Holds nothing, as the site, transport and client are locals of the test and thus new for each
// row.
class FigurePreviewCacheCase : public ::testing::TestWithParam<PreviewCase>
{
};

TEST_P(FigurePreviewCacheCase, GathersImagesAsTheEditionPins)
{
    const PreviewCase &test = GetParam();
    // Each object is built from the one before it. Locals are destroyed in reverse order, so the
    // site outlives the transport and the client.
    FakeWebsite site;
    FakeTransport transport(site);
    const ReaderCatalogClient client(transport.readFunction());
    const Scenario given = test.make(site);
    // Empties the log once make is done, so the comparison below covers the requests of cache()
    // alone.
    site.clearRequests();

    const auto result = finish(client.cache(given.edition, given.item, given.release, given.package));

    const PreviewOutcome outcome = outcomeOf(result);
    // EXPECT and not ASSERT, so the requests are still compared after a wrong outcome and help to
    // explain it.
    EXPECT_EQ(outcome, test.expected) << "expected " << name(test.expected) << ", came " << result.describe();
    EXPECT_EQ(site.requestedTargets(), given.requests);
    // A missing value needs no report here: if the row expected one, the outcome comparison has
    // already failed.
    if (test.check && result.value)
        test.check(given, *result.value);
}

// GoogleTest accepts just letters, digits and underscores in a test name and requires names to be
// unique, so the sentences go through caseName. Two rows must not end up with the same result.
INSTANTIATE_TEST_SUITE_P(FigurePreviewCache, FigurePreviewCacheCase, ::testing::ValuesIn(previewCases),
    [](const ::testing::TestParamInfo<PreviewCase> &info) { return caseName(info.param.name); });

TEST(FigurePreviewCache, EveryImageTheEditionNamesIsReadableFromThePreviews)
{
    FakeWebsite site;
    FakeTransport transport(site);
    const ReaderCatalogClient client(transport.readFunction());
    const ReaderResource preview = putPreview(site, jpeg(), 40, 30);
    const auto asset = putImage(site, u"/images/b.png"_s, png(), u"image/png"_s);
    // One image of each type, so both kinds of key are followed. The requests are left out because
    // this test does not compare them.
    const Scenario given = scenario(article(u"saved"_s, {preview}, {imageNode(inlineB, asset)}));

    const auto result = finish(client.cache(given.edition, given.item, given.release, given.package));
    // ASSERT because everything after it reads the value.
    ASSERT_TRUE(result.value) << result.describe();

    // Every key the edition names is an image the page can show from the cache alone.
    const ReaderPilotEdition &edition = result.value->edition;
    // The lookup gets a key and the map of previews, nothing else from the edition, so the type it
    // reports below cannot be copied from the edition's declaration.
    const auto previewImage
        = ReaderBytes::cachedImage(*edition.publication.figures.at(0).cachedPreview, result.value->previews);
    ASSERT_TRUE(previewImage);
    EXPECT_EQ(previewImage->mime, u"image/jpeg"_s);
    // The edition has a single image node, so its key is at index 0; it must be set, as it is
    // dereferenced here.
    const auto inlineImage = ReaderBytes::cachedImage(*cachedImages(edition).at(0), result.value->previews);
    ASSERT_TRUE(inlineImage);
    EXPECT_EQ(inlineImage->mime, u"image/png"_s);
}

} // namespace
