/*
 * Reads one payload from JSON and decides whether it may be downloaded. Parsing checks only the
 * keys, their types and that the URL parses. valid() then applies the download rules, reducing the
 * decoded path to a bare file name before it looks at extension, size and digest.
 */
#include "website/UpdatePayload.h"

#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Sha256.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

bool isFileNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_'
        || c == u'-';
}

// The file name when `path` names a file directly inside one of the download
// folders for this extension, else nothing (an empty view).
QStringView downloadFileName(QStringView path, QStringView extension)
{
    static const QString folder = u"/downloads/macos/"_s;
    static const QString imageFolder = u"/downloads/apps/macos/"_s;
    QStringView name;
    if (path.startsWith(folder))
        name = path.sliced(folder.size());
    else if (extension == u"dmg" && path.startsWith(imageFolder))
        name = path.sliced(imageFolder.size());
    // A slash is not an allowed character, so subfolders are refused. When no folder matched, the
    // name is empty and passes this test, and the empty view is returned below.
    if (!std::all_of(name.cbegin(), name.cend(), isFileNameCharacter))
        return {};
    return name;
}

bool hasExtension(QStringView fileName, QStringView extension)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Of "a.b.dmg" only "dmg" is compared, and case counts: "a.DMG" does not match "dmg".
    return dot >= 0 && fileName.sliced(dot + 1) == extension;
}

} // namespace

bool UpdatePayload::valid(QStringView extension, qint64 limit) const
{
    // An empty "?" or "#" counts: QUrl keeps them apart from no query or fragment.
    if (!isOfficialURL(url) || url.url().hasQuery() || url.url().hasFragment())
        return false;
    // Decoded first, so that "%2F" counts as a slash. The string must stay a named local because
    // fileName is a view into it.
    const QString path = url.url().path(QUrl::FullyDecoded);
    const QStringView fileName = downloadFileName(path, extension);
    return !fileName.isEmpty() && hasExtension(fileName, extension) && bytes > 0 && bytes <= limit
        && Sha256::isDigestHex(sha256);
}

UpdatePayload UpdatePayload::fromJson(const QJsonValue &value, const QString &path)
{
    const json::Object object(value, path);
    UpdatePayload payload;
    const QString text = object.string(u"url"_s);
    payload.url = Url(text);
    // For the path "library" the error names "library.url".
    if (!payload.url.isValid())
        throw json::JsonError(path.isEmpty() ? u"url"_s : path + u".url"_s, u"\""_s + text + u"\" is not a URL"_s);
    payload.sha256 = object.string(u"sha256"_s);
    payload.bytes = object.integer(u"bytes"_s);
    return payload;
}

} // namespace nvl
