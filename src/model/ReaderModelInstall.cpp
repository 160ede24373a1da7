#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"
#include "model/RunOnWorker.h"

#include <QFile>
#include <exception>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QCoro::Task<QUrl> downloadedPackage(UpdateClient updates, LibraryOffer offer)
{
    const QString file = co_await updates.downloadLibrary(std::move(offer));
    co_return QUrl::fromLocalFile(file);
}

QCoro::Task<QUrl> chosenPackage(QUrl file)
{
    co_return file;
}

// Installs the package at `file` and, for a download, removes the file afterwards
// whatever the outcome: done here on the worker, so that it also happens when the model
// is gone before the installation ends. A failure to remove is of no consequence.
std::shared_ptr<const LibraryDatabase> installPackage(const LibraryStorage &storage, const QUrl &file,
    const LibraryRevision &installed, const std::optional<WebsiteRelease> &expected)
{
    const bool downloaded = expected.has_value();
    try {
        std::shared_ptr<const LibraryDatabase> database = storage.install(file, installed, expected);
        if (downloaded)
            QFile::remove(file.toLocalFile());
        return database;
    } catch (const std::exception &) {
        if (downloaded)
            QFile::remove(file.toLocalFile());
        throw;
    }
}

} // namespace

QCoro::Task<> ReaderModel::installOfferedLibrary()
{
    if (!m_libraryOffer || !m_websiteOffer)
        co_return;
    // A copy of the client: the download does not depend on the model living on. The
    // arguments are named values: temporaries inside a co_await expression are not safe
    // with this compiler.
    PackageFile download = [updates = m_updates, offer = *m_libraryOffer] { return downloadedPackage(updates, offer); };
    std::optional<WebsiteRelease> expected = m_websiteOffer;
    co_await installLibrary(std::move(expected), std::move(download));
}

void ReaderModel::chooseLibrary()
{
    if (m_installingLibrary || m_refreshingReader || !m_filePanels)
        return;
    const FilePanels::OpenRequest request {copy()["importLibrary"_copy], {u"*.sqlite"_s}};
    // The panels answer only while this model exists.
    m_filePanels->chooseFileToOpen(request, this, [this](std::optional<QUrl> chosen) {
        if (chosen)
            installLibrary(std::nullopt, [file = *chosen] { return chosenPackage(file); });
    });
}

// Every model change happens here on the main thread; only the installation itself (copy,
// full check, replacement of the installed file) runs on a worker. The open package is
// replaced only on success, and the connection it held is closed when its last holder (a
// listing, a search, the reader) lets go.
QCoro::Task<> ReaderModel::installLibrary(std::optional<WebsiteRelease> expected, PackageFile file)
{
    if (m_installingLibrary || m_refreshingReader || !m_database)
        co_return;
    const LibraryRevision installed = m_database->revision();
    assign(Field::installingLibrary, m_installingLibrary, true);
    assign(Field::status, m_status, "libraryProgress"_copy);

    const QPointer<ReaderModel> model(this);
    QUrl package;
    try {
        package = co_await file();
    } catch (const std::exception &) {
        // Not shown or logged: the status says the installation failed.
        if (model) {
            assign(Field::status, m_status, "libraryFailed"_copy);
            assign(Field::installingLibrary, m_installingLibrary, false);
        }
        co_return;
    }
    if (!model) {
        if (expected)
            QFile::remove(package.toLocalFile());
        co_return;
    }

    runOnWorker<std::shared_ptr<const LibraryDatabase>>(
        this,
        [storage = m_storage, package, installed, expected] {
            return installPackage(storage, package, installed, expected);
        },
        [this](QFuture<std::shared_ptr<const LibraryDatabase>> result) { finishInstallation(std::move(result)); });
}

void ReaderModel::finishInstallation(QFuture<std::shared_ptr<const LibraryDatabase>> installed)
{
    std::shared_ptr<const LibraryDatabase> database;
    try {
        database = installed.result();
    } catch (const std::exception &) {
        // Rejected or not written: the installed package and the open one stay as they were.
        assign(Field::status, m_status, "libraryFailed"_copy);
        assign(Field::installingLibrary, m_installingLibrary, false);
        return;
    }
    assign(Field::database, m_database, std::move(database));
    assign(Field::websiteOffer, m_websiteOffer, std::nullopt);
    assign(Field::libraryOffer, m_libraryOffer, std::nullopt);
    refreshCategories();
    refresh();
    showEntryOfInstalledLibrary();
    assign(Field::status, m_status, "libraryDone"_copy);
    assign(Field::installingLibrary, m_installingLibrary, false);
}

// The open entry stays open when the new package has it; otherwise the first entry of the
// new listing opens once it has arrived, or nothing while a search is on its way.
void ReaderModel::showEntryOfInstalledLibrary()
{
    if (m_active) {
        std::optional<Entry> kept;
        try {
            kept = m_database->entry(m_active->key);
        } catch (const std::exception &) {
            // Counts as not found: the fallbacks below apply.
        }
        if (kept) {
            select(kept, false);
            return;
        }
    }
    if (m_searching) {
        select(std::nullopt, false);
        return;
    }
    m_pendingOpening = PendingOpening::firstListedEntry;
    if (!m_listing)
        openFirstListedEntry();
}

} // namespace nvl
