#pragma once

#include "library/LibraryRevision.h"
#include "library/WebsiteRelease.h"
#include "website/ApplicationRelease.h"
#include "website/DownloadCatalog.h"
#include "website/LibraryOffer.h"
#include "website/SystemDescription.h"
#include "website/UpdateManifest.h"
#include "website/UpdateTransport.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

// The update protocol: reads the live website release, the update manifest and the
// download page, decides which application image and which library package are worth
// offering, and downloads an offered package and verifies it byte for byte.
//
// A plain value holding only its transport: copies share it, nothing is kept between
// calls, and operations may overlap. Each task holds the transport for its own life,
// so it does not depend on the client that started it. Tasks run on the calling
// thread, which needs an event loop.
//
// Errors: refusals are UpdateErrors; the transport's errors (transfer errors
// included) and json::JsonError for a body that is not the expected JSON are passed
// on unchanged.
class UpdateClient
{
public:
    using Catalog = DownloadCatalog;

    // The largest update manifest read.
    static constexpr qint64 maxManifestBytes = 0x10000;
    // A downloaded package is read and digested in blocks of this size, and a stop
    // request is seen within one block.
    static constexpr qint64 verificationBlockBytes = 0x100000;

    // With a new WebsiteTransport of its own (built on the calling thread).
    UpdateClient();
    explicit UpdateClient(std::shared_ptr<UpdateTransport> transport);

    const std::shared_ptr<UpdateTransport> &transport() const { return m_transport; }

    // "release.json", valid as a whole, else UpdateError::invalid.
    QCoro::Task<WebsiteRelease> websiteRelease() const;

    // "downloads/macos/update.json"; nothing when the website answers 404. A manifest
    // of another schema, or with an application offer without a build, fails with
    // UpdateError::invalid. The offers themselves are judged by availableApp() and
    // availableLibrary().
    QCoro::Task<std::optional<UpdateManifest>> manifest() const;

    // The manifest's application image when it is valid, of a build above
    // `installedBuild`, and runs on `system`. Never fails.
    static std::optional<ApplicationRelease> availableApp(const std::optional<UpdateManifest> &manifest,
        qint64 installedBuild, const SystemDescription &system = SystemDescription::running());

    // The newest image of the download page above `installedVersion` that runs on
    // `system` (see DownloadCatalog::newestApplication), or nothing. A page over
    // DownloadCatalog::maxPageBytes or without its configuration element fails with
    // UpdateError::invalid; a configuration that is not a catalog with json::JsonError.
    QCoro::Task<std::optional<ApplicationRelease>> appFromDownloadPage(
        QString installedVersion, bool includePreview, SystemDescription system = SystemDescription::running()) const;

    // The manifest's library package when it is valid, belongs to the live website
    // release `website`, is another release than the installed one and was built
    // strictly after it. Never fails.
    static std::optional<LibraryOffer> availableLibrary(const std::optional<UpdateManifest> &manifest,
        const std::optional<WebsiteRelease> &website, const LibraryRevision &installed);

    // Downloads the offered package and checks its size and SHA-256, reading the file
    // in blocks on a worker thread. Returns the path of the verified file, which the
    // caller owns from then on. An offer that is not valid fails with
    // UpdateError::invalid before anything is fetched; a file of another size or
    // digest with UpdateError::integrity; an unreadable file with FileError. `stop` is
    // looked at before each block is counted, so a stop requested before or during the
    // check fails with DownloadCancelled within one block. After any failure of the
    // check the file is deleted. The transfer itself belongs to the transport and is
    // not stopped by `stop`.
    QCoro::Task<QString> downloadLibrary(LibraryOffer offer, std::stop_token stop = {}) const;

private:
    std::shared_ptr<UpdateTransport> m_transport;
};

} // namespace nvl
