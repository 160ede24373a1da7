#include "library/ReaderResource.h"

#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/ReaderHTTP.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nvl {

namespace {

const QString urlKey = QStringLiteral("url");
const QString mimeTypeKey = QStringLiteral("mimeType");
const QString bytesKey = QStringLiteral("bytes");
const QString sha256Key = QStringLiteral("sha256");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");

QString cachePath(const QString &folder, const QString &sha256)
{
    return QDir(folder).filePath(sha256);
}

// The coroutines work on their own copy of the resource: the object a caller started
// them on may be gone before they resume.
QCoro::Task<QByteArray> fetchResource(ReaderResource resource, QNetworkAccessManager *session)
{
    if (!resource.valid())
        throw LibraryError(LibraryError::Kind::unavailable);
    QByteArray data = co_await ReaderHTTP::read(resource.url, resource.mimeType, resource.bytes, session);
    if (!resource.matches(data, resource.mimeType))
        throw LibraryError(LibraryError::Kind::corrupt);
    co_return data;
}

QCoro::Task<QByteArray> availableResource(ReaderResource resource, QString folder)
{
    if (std::optional<QByteArray> cached = resource.readCache(folder))
        co_return std::move(*cached);
    QByteArray data = co_await fetchResource(resource, ReaderHTTP::session());
    // The cache only saves a later download: the verified bytes are the result either way.
    try {
        AtomicFile::ensureDirectory(folder);
        AtomicFile::removeLeftovers(folder);
        AtomicFile::write(cachePath(folder, resource.sha256), data);
    } catch (const FileError &) {
    }
    co_return data;
}

} // namespace

QJsonObject ReaderResource::toJson() const
{
    QJsonObject object {
        {urlKey, url.text()},
        {mimeTypeKey, mimeType},
        {bytesKey, bytes},
        {sha256Key, sha256},
    };
    if (width)
        object.insert(widthKey, *width);
    if (height)
        object.insert(heightKey, *height);
    return object;
}

ReaderResource ReaderResource::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    ReaderResource resource;
    resource.url = Url(object.string(urlKey));
    resource.mimeType = object.string(mimeTypeKey);
    resource.bytes = object.integer(bytesKey);
    resource.sha256 = object.string(sha256Key);
    resource.width = object.optionalInteger(widthKey);
    resource.height = object.optionalInteger(heightKey);
    return resource;
}

bool ReaderResource::valid() const
{
    if (!isOfficialURL(url))
        return false;
    // The written text decides: QUrl may fold away an empty query ("…/file?").
    if (url.text().contains(u'#') || url.text().contains(u'?') || url.url().hasFragment() || url.url().hasQuery())
        return false;
    if (bytes < 1 || bytes > maximumBytes)
        return false;
    return ReaderBytes::isDigest(sha256);
}

bool ReaderResource::matches(const QByteArray &data, const QString &mime) const
{
    return valid() && data.size() == bytes && mime == mimeType && ReaderBytes::digest(data) == sha256;
}

std::optional<QByteArray> ReaderResource::readCache(const QString &folder) const
{
    if (!valid())
        return std::nullopt;
    const QString path = cachePath(folder, sha256);
    // The size comes from the file system first, so a wrong file is never read whole.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() != bytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than expected shows a file that grew since its size was read.
    const QByteArray data = file.read(bytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (!matches(data, mimeType))
        return std::nullopt;
    return data;
}

QCoro::Task<QByteArray> ReaderResource::fetch(QNetworkAccessManager *session) const
{
    return fetchResource(*this, session);
}

QCoro::Task<QByteArray> ReaderResource::available(const QString &folder) const
{
    return availableResource(*this, folder);
}

} // namespace nvl
