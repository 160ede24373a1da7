#include "website/ReaderPilotCache.h"

#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/ReferenceDate.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "website/ReaderIdentity.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString releaseDateKey = u"releaseDate"_s;
const QString pilotRevisionKey = u"revision"_s;
const QString packageRevisionKey = u"packageRevision"_s;
const QString editionKey = u"edition"_s;
const QString previewsKey = u"previews"_s;

QString childPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + u'.' + key;
}

QDateTime readDate(const json::Object &object, const QString &key)
{
    const std::optional<QDateTime> time = dateFromReferenceSeconds(object.number(key));
    if (!time)
        throw json::JsonError(childPath(object.path(), key), u"time point is out of range"_s);
    return *time;
}

QString fileName(Language locale, const QString &id)
{
    QString name = id;
    name.replace(u':', u'-');
    return raw(locale) + u'-' + name + u".json"_s;
}

QString filePath(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}

// The whole file, or nothing when it is not a regular file, cannot be read or is over
// the limit. The size comes from the metadata of the file opened, before any byte is read.
std::optional<QByteArray> readBoundedFile(const QString &path)
{
    // isFile() follows a symbolic link and refuses devices and pipes, which have no size
    // worth trusting and could block or never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size > ReaderPilotCache::maximumBytes)
        return std::nullopt;
    // One byte more than measured shows a file that grew while it was read.
    QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size)
        return std::nullopt;
    return bytes;
}

// A cache file that belongs to article `id` in `locale` and whose revisions are
// well formed, or nothing; nothing is reported.
std::optional<ReaderPilotCache> readCacheFile(const QString &path, const QString &id, Language locale)
{
    const std::optional<QByteArray> bytes = readBoundedFile(path);
    if (!bytes)
        return std::nullopt;
    std::optional<ReaderPilotCache> cache;
    try {
        cache = ReaderPilotCache::fromJson(json::parse(*bytes));
    } catch (const json::JsonError &) {
        // An undecodable file is not a candidate; the next save overwrites it.
        return std::nullopt;
    }
    if (cache->edition.locale != locale || cache->edition.id != id)
        return std::nullopt;
    if (!ReaderBytes::isDigest(cache->revision))
        return std::nullopt;
    if (cache->packageRevision && !ReaderBytes::isDigest(*cache->packageRevision))
        return std::nullopt;
    return cache;
}

// The existing file stays when it is of a later release, or when it is the same
// revision from an offline package, which carries the package's images.
bool keepsExistingFile(const ReaderPilotCache &existing, const ReaderPilotCache &incoming)
{
    if (existing.releaseDate > incoming.releaseDate)
        return true;
    return existing.revision == incoming.revision && existing.packageRevision && !incoming.packageRevision;
}

} // namespace

const QList<ReaderPilotCache::LegacyArticle> &ReaderPilotCache::legacyArticles()
{
    static const QList<LegacyArticle> articles {
        {QStringLiteral(NVL_LEGACY_READER_BLOG_ARTICLE), u"updates-picks"_s},
        {QStringLiteral(NVL_LEGACY_READER_JOURNAL_ARTICLE), u"research-picks"_s},
    };
    return articles;
}

QString ReaderPilotCache::folder(const QString &supportFolder)
{
    return filePath(supportFolder, u"ReaderV1"_s);
}

QJsonObject ReaderPilotCache::toJson() const
{
    if (!releaseDate.isValid())
        throw json::JsonError(releaseDateKey, u"time point is invalid"_s);
    QJsonObject previewsObject;
    for (auto it = previews.constBegin(); it != previews.constEnd(); ++it)
        previewsObject.insert(it.key(), QString::fromLatin1(it.value().toBase64()));

    QJsonObject object {
        {releaseDateKey, secondsSinceReferenceDate(releaseDate)},
        {pilotRevisionKey, revision},
        {editionKey, edition.toJson()},
        {previewsKey, previewsObject},
    };
    if (packageRevision)
        object.insert(packageRevisionKey, *packageRevision);
    return object;
}

ReaderPilotCache ReaderPilotCache::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    ReaderPilotCache cache;
    cache.releaseDate = readDate(object, releaseDateKey);
    cache.revision = object.string(pilotRevisionKey);
    cache.packageRevision = object.optionalString(packageRevisionKey);
    cache.edition = ReaderPilotEdition::fromJson(object.value(editionKey));
    cache.previews = json::toBytesMap(object.object(previewsKey));
    return cache;
}

std::optional<ReaderPilotCache> ReaderPilotCache::load(const ReaderIdentity &identity, const QString &folder)
{
    // The id names the file: one that is not an article id must not lead anywhere else.
    if (!ReaderIdentity::isArticleId(identity.id))
        return std::nullopt;

    QList<ReaderPilotCache> candidates;
    if (std::optional<ReaderPilotCache> current
        = readCacheFile(filePath(folder, fileName(identity.locale, identity.id)), identity.id, identity.locale))
        candidates.append(std::move(*current));
    for (const LegacyArticle &legacy : legacyArticles()) {
        if (ReaderIdentity::pathOf(legacy.id) != identity.path)
            continue;
        const QString name = raw(identity.locale) + u'-' + legacy.name + u".json"_s;
        if (std::optional<ReaderPilotCache> old = readCacheFile(filePath(folder, name), legacy.id, identity.locale))
            candidates.append(std::move(*old));
    }

    std::optional<ReaderPilotCache> best;
    for (ReaderPilotCache &candidate : candidates) {
        if (candidate.edition.url != identity.url || candidate.edition.readingLocale != identity.locale)
            continue;
        // Only a strictly later date replaces: on equal dates the current file, read first, stays.
        if (!best || candidate.releaseDate > best->releaseDate)
            best = std::move(candidate);
    }
    return best;
}

void ReaderPilotCache::save(const QString &folder) const
{
    // Nothing from the network decides where a file goes: the id must be an article id.
    if (!ReaderIdentity::isArticleId(edition.id))
        throw LibraryError(LibraryError::Kind::format);
    const QString path = filePath(folder, fileName(edition.locale, edition.id));

    if (const std::optional<ReaderPilotCache> existing = readCacheFile(path, edition.id, edition.locale)) {
        if (keepsExistingFile(*existing, *this))
            return;
    }

    const QByteArray bytes = json::write(toJson());
    if (bytes.size() > maximumBytes)
        throw LibraryError(LibraryError::Kind::format);
    AtomicFile::ensureDirectory(folder);
    AtomicFile::removeLeftovers(folder);
    AtomicFile::write(path, bytes);
}

} // namespace nvl
