/*
 * Builds the feed's paths as plain text and turns paths into website URLs under checks. The path
 * functions themselves check nothing. A location taken from a record goes through
 * exactLocationURL, which compares it with the computed path, then locationURL, which judges its
 * text, and then checkedURL, which judges the parsed address; a failure at any stage is the same
 * format error.
 */
#include "website/ReaderFeed.h"

#include "library/LibraryError.h"
#include "library/Site.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace nvl::ReaderFeed {

namespace {

[[noreturn]] void failFeedFormat()
{
    throw LibraryError(LibraryError::Kind::format);
}

// QUrl::path() decodes "%2e%2e" into "..", and a server would too: the components are
// judged in their decoded form, so no spelling of ".." leaves the folder it names.
bool hasParentComponent(const QUrl &url)
{
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/');
    return components.contains(u".."_s);
}

// The written text decides as well as the parsed address: QUrl drops an empty query ("…?").
bool hasQueryOrFragment(const Url &url)
{
    return url.text().contains(u'?') || url.text().contains(u'#') || url.url().hasQuery() || url.url().hasFragment();
}

Url checkedURL(const QString &text)
{
    const Url url(text);
    if (!url.isValid() || hasQueryOrFragment(url) || hasParentComponent(url.url()))
        failFeedFormat();
    return url;
}

} // namespace

QString prefix()
{
    return u"/reader/v1/"_s;
}

QString jsonMime()
{
    return u"application/json"_s;
}

QString previewMime()
{
    return u"image/jpeg"_s;
}

QString originalMime()
{
    return u"image/svg+xml"_s;
}

QString manifestPath()
{
    return u"reader/v1/manifest.json"_s;
}

QString offlineIndexPath(Language locale)
{
    return u"reader/v1/"_s + raw(locale) + u"/offline.json"_s;
}

QString catalogPath(Language locale)
{
    return prefix() + raw(locale) + u"/catalog.json"_s;
}

QString bodyPath(Language locale, QStringView id)
{
    // Each part of the id before the last becomes a folder: "a:b" ends in "/body/a/b.json".
    QString relative = id.toString();
    relative.replace(u':', u'/');
    return prefix() + raw(locale) + u"/body/"_s + relative + u".json"_s;
}

QString packPath(Language locale, QStringView id, QStringView revision)
{
    return prefix() + raw(locale) + u"/packs/"_s + id + u'-' + revision + u".json"_s;
}

QString previewPath(QStringView sha256)
{
    return prefix() + u"media/"_s + sha256 + u".jpg"_s;
}

Url releaseFileURL(const QString &path)
{
    // The slash is added here because release paths have none in front; locationURL adds none, as
    // its locations bring their own.
    return checkedURL(website().text() + u'/' + path);
}

Url locationURL(const QString &location)
{
    // Stricter than the component test in checkedURL: "/reader/v1/a..b.json" has no component ".."
    // but is refused here.
    if (!location.startsWith(prefix()) || location.contains(u".."_s))
        failFeedFormat();
    return checkedURL(website().text() + location);
}

Url exactLocationURL(const QString &location, const QString &expected)
{
    if (location != expected)
        failFeedFormat();
    return locationURL(location);
}

} // namespace nvl::ReaderFeed
