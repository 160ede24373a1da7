#pragma once

#include "library/WebsiteRelease.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderPilotCache.h"
#include "website/ReaderPilotEdition.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace nvl {

// The last step of fetching an article: every image its page shows without the network
// (each figure's preview, each inline image of the rich text) checked and stored by
// SHA-256, and the edition rewritten to name them.
//
// Without a pack the images are read one at a time through the client's read operation,
// figures first in publication order, then inline images in document order; an inline
// image URL is read at most once per call. With a pack nothing is read: the pack's
// images are the only source, and only JPEG entries are taken from it.
//
// Errors: LibraryError::format for a release without a readable build time or an item
// without a revision (before any read); LibraryError::corrupt for a figure preview that
// is not its pinned file, not a JPEG of its declared pixel size or missing from the
// pack, and for a fetched inline image that is not its pinned file or not of its
// declared type. Read errors pass through. Inline images that cannot be taken (not an
// accepted type, an invalid or too large asset, a pack without a JPEG for them) are
// skipped and keep what the edition carried. Nothing is written anywhere.
class FigurePreviewCache
{
public:
    using Read = ReaderCatalogClient::Read;
    using PackageImages = ReaderCatalogClient::PackageImages;
    using Item = ReaderCatalogClient::Snapshot::Item;

    // The cache value of `edition`, an edition that already passed the body and block
    // checks of the catalog client.
    static QCoro::Task<ReaderPilotCache> cache(
        Read read, ReaderPilotEdition edition, Item item, WebsiteRelease release, std::optional<PackageImages> package);
};

} // namespace nvl
