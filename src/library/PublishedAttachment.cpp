/*
 * Turns attachment records into JSON and back, decides what may be done with one, and delivers its
 * bytes. fromJson checks only that a record can be read; resource() is the stricter gate that
 * canSave, canEditCopy, validate and fetch pass through. fetch hands a copy of the record to a
 * coroutine, which checks the permission, tries the cache and then the network, and returns bytes
 * from either only after validate accepts them.
 */
#include "library/PublishedAttachment.h"

#include "library/DrawIOFile.h"
#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/ReaderHTTP.h"
#include "library/RecordJson.h"
#include "platform/Json.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString markdownMIME = u"text/markdown"_s;
const QString drawioMIME = u"application/vnd.jgraph.mxfile"_s;

// The MIME type is compared whole: an "md" path with "text/markdown; charset=utf-8" does not fit.
bool fitsKind(PublishedAttachment::Kind kind, const Url &url, const QString &mimeType)
{
    switch (kind) {
    case PublishedAttachment::Kind::markdown:
        return url.pathExtension() == u"md" && mimeType == markdownMIME;
    case PublishedAttachment::Kind::drawio:
        return url.pathExtension() == u"drawio" && mimeType == drawioMIME;
    }
    return false;
}

bool grants(const std::optional<PublishedAttachment::Permission> &permissions,
    std::optional<bool> PublishedAttachment::Permission::*flag)
{
    return permissions && ((*permissions).*flag).value_or(false);
}

// Strict UTF-8: one decoding of the whole file, so a sequence cut off at the end is an error too.
std::optional<QString> utf8Text(const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily; storing the result as a QString runs the conversion here, so
    // hasError() below can report on it. Malformed bytes would otherwise pass as replacement
    // characters.
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A Markdown file that is really an HTML page (a document type or an html start tag
// first, in any letter case) is refused.
bool looksLikeHTMLPage(const QString &text)
{
    // The match is anchored at offset 0, so "<html>" after other Markdown text is accepted; \b
    // keeps a tag such as "<htmlx>" from counting.
    static const QRegularExpression pattern(uR"(\s*<(?:!doctype|html\b))"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

QCoro::Task<QByteArray> fetchAttachment(
    PublishedAttachment attachment, bool editCopy, std::optional<QString> cache, QNetworkAccessManager *session)
{
    // The two permissions are independent: an edit copy needs no download grant, and a download
    // grant does not open an edit copy.
    const bool permitted = editCopy
        ? attachment.canEditCopy()
        : grants(attachment.permissions, &PublishedAttachment::Permission::download) && attachment.resource();
    if (!permitted)
        throw LibraryError(LibraryError::Kind::unavailable);
    const std::optional<ReaderResource> resource = attachment.resource();
    if (!resource)
        throw LibraryError(LibraryError::Kind::unavailable);

    if (cache) {
        // A cached copy that fails any check is passed over, never an error.
        const std::optional<QByteArray> cached = resource->readCache(*cache);
        if (cached && attachment.validate(*cached, attachment.mimeType))
            co_return *cached;
    }
    if (!resource->valid())
        throw LibraryError(LibraryError::Kind::unavailable);

    // The recorded size is the read limit: with 1000 recorded, a body of 1001 bytes is refused
    // during the transfer, one of 999 only by the checks below.
    const QByteArray data = co_await ReaderHTTP::read(resource->url, resource->mimeType, resource->bytes, session);
    if (!resource->matches(data, resource->mimeType) || !attachment.validate(data, attachment.mimeType))
        throw LibraryError(LibraryError::Kind::corrupt);
    co_return data;
}

} // namespace

QString raw(PublishedAttachment::Kind kind)
{
    switch (kind) {
    case PublishedAttachment::Kind::markdown:
        return u"markdown"_s;
    case PublishedAttachment::Kind::drawio:
        return u"drawio"_s;
    }
    // Reaching this is undefined behaviour, so kind must hold one of the enumerators; fitsKind and
    // validate return false instead.
    Q_UNREACHABLE();
    return {};
}

std::optional<PublishedAttachment::Kind> attachmentKindFromRaw(QStringView text)
{
    // A new kind must be added to this list too, or toJson would write a name that fromJson
    // refuses.
    for (const auto kind : {PublishedAttachment::Kind::markdown, PublishedAttachment::Kind::drawio}) {
        if (text == raw(kind))
            return kind;
    }
    return std::nullopt;
}

QJsonObject PublishedAttachment::Permission::toJson() const
{
    // An absent flag and a false one grant the same but compare unequal, so the difference is kept
    // in the JSON.
    QJsonObject object;
    if (download)
        object.insert(u"download"_s, *download);
    if (edit)
        object.insert(u"edit"_s, *edit);
    return object;
}

PublishedAttachment::Permission PublishedAttachment::Permission::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    // Filled by position in declaration order; both members have the same type, so a swap would
    // compile and exchange the two rights.
    return {object.optionalBoolean(u"download"_s), object.optionalBoolean(u"edit"_s)};
}

QJsonObject PublishedAttachment::toJson() const
{
    QJsonObject object {
        {u"kind"_s, raw(kind)},
        {u"url"_s, url.text()},
        {u"locale"_s, nvl::raw(locale)},
        {u"mimeType"_s, mimeType},
    };
    if (bytes)
        object.insert(u"bytes"_s, *bytes);
    if (sha256)
        object.insert(u"sha256"_s, *sha256);
    if (version)
        object.insert(u"version"_s, *version);
    if (permissions)
        object.insert(u"permissions"_s, permissions->toJson());
    return object;
}

PublishedAttachment PublishedAttachment::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    PublishedAttachment attachment;
    const QString kindText = object.string(u"kind"_s);
    const std::optional<Kind> kind = attachmentKindFromRaw(kindText);
    if (!kind)
        throw json::JsonError(u"kind"_s, u"\""_s + kindText + u"\" is not an attachment kind"_s);
    attachment.kind = *kind;
    attachment.url = recordjson::url(object, u"url"_s);
    attachment.locale = recordjson::language(object, u"locale"_s);
    attachment.mimeType = object.string(u"mimeType"_s);
    // No upper limit is applied here: an oversized record still loads, and resource() then yields
    // nothing for it.
    attachment.bytes = object.optionalInteger(u"bytes"_s);
    attachment.sha256 = object.optionalString(u"sha256"_s);
    attachment.version = object.optionalString(u"version"_s);
    if (const std::optional<json::Object> permissions = object.optionalObject(u"permissions"_s))
        attachment.permissions = Permission::fromJson(permissions->raw());
    return attachment;
}

std::optional<ReaderResource> PublishedAttachment::resource() const
{
    if (!bytes || !sha256 || !version)
        return std::nullopt;
    // 16777216 bytes still pass, 16777217 do not.
    if (!ReaderBytes::isVersion(*version) || *bytes > maximumBytes)
        return std::nullopt;
    ReaderResource file {url, mimeType, *bytes, *sha256, std::nullopt, std::nullopt};
    if (!file.valid() || !fitsKind(kind, url, mimeType))
        return std::nullopt;
    return file;
}

bool PublishedAttachment::canSave() const
{
    return grants(permissions, &Permission::download) && resource();
}

bool PublishedAttachment::canEditCopy() const
{
    // Markdown is refused even when its record grants edit.
    return kind == Kind::drawio && grants(permissions, &Permission::edit) && resource();
}

bool PublishedAttachment::validate(const QByteArray &data, const QString &mime) const
{
    const std::optional<ReaderResource> file = resource();
    if (!file || !file->matches(data, mime))
        return false;
    const std::optional<QString> text = utf8Text(data);
    // NUL is valid UTF-8, so the decoder lets it through and it needs its own test.
    if (!text || text->contains(QChar(u'\0')) || text->trimmed().isEmpty())
        return false;
    switch (kind) {
    case Kind::drawio:
        return DrawIOFile::matches(data);
    case Kind::markdown:
        return !looksLikeHTMLPage(*text);
    }
    return false;
}

// A plain function rather than a coroutine: a coroutine would keep only the this pointer, which
// dangles if the record dies during the download. A refused permission therefore surfaces when the
// task is awaited, not at this call.
QCoro::Task<QByteArray> PublishedAttachment::fetch(
    bool editCopy, std::optional<QString> cache, QNetworkAccessManager *session) const
{
    // The task may outlive this record: it works on its own copy.
    return fetchAttachment(*this, editCopy, std::move(cache), session);
}

} // namespace nvl
