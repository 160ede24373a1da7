#include "website/DownloadCatalog.h"

#include "library/Site.h"
#include "platform/Json.h"
#include "website/UpdateError.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

DownloadCatalog::File fileFromJson(const json::Object &object)
{
    DownloadCatalog::File file;
    file.url = object.string(u"url"_s);
    file.version = object.string(u"version"_s);
    file.format = object.string(u"format"_s);
    file.minimum = object.string(u"minimum"_s);
    file.channel = object.string(u"channel"_s);
    const json::Array architectures = object.array(u"architectures"_s);
    for (qsizetype i = 0; i < architectures.size(); ++i)
        file.architectures.append(architectures.string(i));
    file.bytes = object.integer(u"bytes"_s);
    file.sha256 = object.string(u"sha256"_s);
    return file;
}

// The page's own rules for a file worth a closer look: the image kind, the channel,
// the folder and the written form of the minimum system.
bool isListedImage(const DownloadCatalog::File &file, bool includePreview)
{
    static const QString imageFolder = u"/downloads/apps/macos/"_s;
    static const QString systemPrefix = u"macOS "_s;
    return file.format == u"DMG" && file.architectures.contains(u"x64"_s)
        && (file.channel == u"stable" || (includePreview && file.channel == u"preview"))
        && file.url.startsWith(imageFolder) && file.minimum.startsWith(systemPrefix) && file.minimum.endsWith(u'+');
}

// The release a listed image stands for: no build, no notes, the address made absolute
// on the website origin, the minimum without "macOS " and "+". Nothing when the address
// is not a URL reference.
std::optional<ApplicationRelease> releaseOf(const DownloadCatalog::File &file)
{
    const QUrl reference(file.url, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    ApplicationRelease release;
    release.version = file.version;
    release.minimumMacOS = file.minimum.sliced(6).chopped(1);
    release.download.url = Url::fromQUrl(website().url().resolved(reference));
    release.download.sha256 = file.sha256;
    release.download.bytes = file.bytes;
    return release;
}

} // namespace

QByteArray DownloadCatalog::configurationBlock(const QByteArray &page)
{
    // The element is matched as the website writes it, byte for byte: the page is
    // untrusted text, so it is searched, never parsed as HTML.
    static const QString opening = u"<script type=\"application/json\" id=\"app-download-config\">"_s;
    static const QString closing = u"</script>"_s;
    const QString text = QString::fromUtf8(QByteArrayView(page));
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        throw UpdateError::invalid();
    const qsizetype contentStart = start + opening.size();
    const qsizetype end = text.indexOf(closing, contentStart);
    if (end < 0)
        throw UpdateError::invalid();
    return QStringView(text).sliced(contentStart, end - contentStart).toUtf8();
}

DownloadCatalog DownloadCatalog::fromPage(const QByteArray &page)
{
    return fromJson(json::parse(configurationBlock(page)));
}

DownloadCatalog DownloadCatalog::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    const json::Object platforms = object.object(u"releases"_s);
    DownloadCatalog catalog;
    if (const std::optional<json::Array> files = platforms.optionalArray(u"macos"_s)) {
        for (qsizetype i = 0; i < files->size(); ++i)
            catalog.releases.macos.append(fileFromJson(files->object(i)));
    }
    return catalog;
}

std::optional<ApplicationRelease> DownloadCatalog::newestApplication(
    const QString &installedVersion, bool includePreview, const SystemDescription &system) const
{
    const AppVersion installed = ApplicationRelease::numbers(installedVersion);
    std::optional<ApplicationRelease> newest;
    for (const File &file : releases.macos) {
        if (!isListedImage(file, includePreview))
            continue;
        std::optional<ApplicationRelease> release = releaseOf(file);
        if (!release || !release->valid() || !release->compatible(system)
            || !(installed < ApplicationRelease::numbers(release->version)))
            continue;
        // Only a strictly newer version replaces the kept one: the first listed wins a tie.
        if (!newest || ApplicationRelease::numbers(newest->version) < ApplicationRelease::numbers(release->version))
            newest = std::move(release);
    }
    return newest;
}

} // namespace nvl
