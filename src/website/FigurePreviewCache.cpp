#include "website/FigurePreviewCache.h"

#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/ReaderResource.h"
#include "website/ReaderFeed.h"

#include <QHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Node = PilotRichText::Node;
using Previews = QHash<QString, QByteArray>;

[[noreturn]] void fail(LibraryError::Kind kind)
{
    throw LibraryError(kind);
}

bool isJPEG(
    const QByteArray &bytes, std::optional<qint64> width = std::nullopt, std::optional<qint64> height = std::nullopt)
{
    return ReaderBytes::imageMIME(bytes, width, height) == ReaderFeed::previewMime();
}

// A fetched preview must be exactly its pinned file and a JPEG of the declared size.
void storeFetchedPreview(PublishedFigure &figure, const QByteArray &bytes, Previews &previews)
{
    const ReaderResource &preview = figure.preview;
    if (!preview.matches(bytes, preview.mimeType))
        fail(LibraryError::Kind::corrupt);
    if (!isJPEG(bytes, preview.width, preview.height))
        fail(LibraryError::Kind::corrupt);
    previews.insert(preview.sha256, bytes);
    figure.cachedPreview = preview.sha256;
    figure.offlinePreview.reset();
}

// The digest under which a pack's image for `url` was stored, or nothing when the pack
// has no JPEG for it.
std::optional<QString> storePackedImage(const Url &url, const QHash<QString, QByteArray> &images, Previews &previews)
{
    const auto found = images.constFind(url.text());
    if (found == images.constEnd() || !isJPEG(*found))
        return std::nullopt;
    QString digest = ReaderBytes::digest(*found);
    previews.insert(digest, *found);
    return digest;
}

// A pack carries no pins for its images: the digest is taken from the bytes themselves,
// and the pixel size is not compared.
void storePackedPreview(PublishedFigure &figure, const QHash<QString, QByteArray> &images, Previews &previews)
{
    const std::optional<QString> digest = storePackedImage(figure.preview.url, images, previews);
    if (!digest)
        fail(LibraryError::Kind::corrupt);
    figure.cachedPreview = *digest;
    figure.offlinePreview = *digest;
}

bool isInlineImageMIME(const QString &mime)
{
    return mime == "image/jpeg"_L1 || mime == "image/png"_L1 || mime == "image/webp"_L1;
}

bool qualifies(const Node &node)
{
    const std::optional<PilotRichText::ImageAsset> &asset = node.details().asset;
    return node.type == "image"_L1 && node.url && asset && isInlineImageMIME(asset->mimeType);
}

// The image nodes that may receive a cached image, depth first, each node before its
// children, which is the order they are fetched in. The lists are walked through
// non-const access, so each is detached from the caller's copy before an address inside
// it is taken; the addresses stay valid while only the nodes' own fields change. Only
// the nodes whose details hold lists take their own details here; the others keep sharing.
void collectImages(QList<Node> &nodes, QList<Node *> &images)
{
    for (Node &node : nodes) {
        if (qualifies(node))
            images.append(&node);
        if (node.children)
            collectImages(*node.children, images);
        const Node::Details &details = std::as_const(node).details();
        if (!details.items && !details.rows && !details.cells && !details.caption)
            continue;
        Node::Details &own = node.editDetails();
        for (std::optional<QList<Node>> *list : {&own.items, &own.rows, &own.cells, &own.caption}) {
            if (*list)
                collectImages(**list, images);
        }
    }
}

ReaderResource inlineResource(const Node &node)
{
    const PilotRichText::ImageAsset &asset = *node.details().asset;
    return {*node.url, asset.mimeType, asset.bytes, asset.sha256, std::nullopt, std::nullopt};
}

// An inline image is read only when its pin is sound and its size within the limit.
bool fetchable(const ReaderResource &resource)
{
    return resource.valid() && resource.bytes <= ReaderFeed::maximumImageBytes;
}

void checkFetchedImage(const ReaderResource &resource, const QByteArray &bytes)
{
    if (!resource.matches(bytes, resource.mimeType))
        fail(LibraryError::Kind::corrupt);
    if (ReaderBytes::imageMIME(bytes) != resource.mimeType)
        fail(LibraryError::Kind::corrupt);
}

} // namespace

QCoro::Task<ReaderPilotCache> FigurePreviewCache::cache(
    Read read, ReaderPilotEdition edition, Item item, WebsiteRelease release, std::optional<PackageImages> package)
{
    const std::optional<QDateTime> releaseDate = release.date();
    if (!releaseDate || !item.revision)
        fail(LibraryError::Kind::format);

    Previews previews;
    for (PublishedFigure &figure : edition.publication.figures) {
        if (package) {
            storePackedPreview(figure, package->images, previews);
            continue;
        }
        auto request = read(figure.preview.url, figure.preview.mimeType, figure.preview.bytes);
        const QByteArray bytes = co_await std::move(request);
        storeFetchedPreview(figure, bytes, previews);
    }

    if (edition.richText) {
        QList<Node *> images;
        collectImages(edition.richText->nodes, images);
        // Figure previews stay out of this map: an inline image at a preview's address is
        // read again under its own pin.
        QHash<QString, QString> imagesByURL;
        for (Node *node : std::as_const(images)) {
            const QString address = node->url->text();
            if (const auto known = imagesByURL.constFind(address); known != imagesByURL.constEnd()) {
                node->editDetails().cachedImage = *known;
                continue;
            }
            if (package) {
                if (std::optional<QString> digest = storePackedImage(*node->url, package->images, previews)) {
                    imagesByURL.insert(address, *digest);
                    node->editDetails().cachedImage = std::move(*digest);
                }
                continue;
            }
            const ReaderResource resource = inlineResource(*node);
            if (!fetchable(resource))
                continue;
            auto request = read(resource.url, resource.mimeType, resource.bytes);
            const QByteArray bytes = co_await std::move(request);
            checkFetchedImage(resource, bytes);
            previews.insert(resource.sha256, bytes);
            imagesByURL.insert(address, resource.sha256);
            node->editDetails().cachedImage = resource.sha256;
        }
    }

    ReaderPilotCache result;
    result.releaseDate = *releaseDate;
    result.revision = *item.revision;
    if (package)
        result.packageRevision = package->revision;
    result.edition = std::move(edition);
    result.previews = std::move(previews);
    co_return result;
}

QCoro::Task<ReaderPilotCache> ReaderCatalogClient::cache(
    ReaderPilotEdition edition, Snapshot::Item item, WebsiteRelease release, std::optional<PackageImages> package) const
{
    return FigurePreviewCache::cache(read, std::move(edition), std::move(item), std::move(release), std::move(package));
}

} // namespace nvl
