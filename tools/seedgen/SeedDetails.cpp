/*
 * Builds the reading details of one record as JSON and checks them. buildReadingDetails starts
 * from generated fields, lays the record's header over them and passes the merged object to
 * checkReadingDetails, which walks down through figures, resources and attachments. The check
 * functions return nothing: they report a fault by throwing json::JsonError, which
 * buildReadingDetails turns into a SeedError carrying the file name.
 */
#include "SeedDetails.h"

#include "SeedError.h"
#include "platform/Json.h"
#include "platform/Sha256.h"
#include "platform/Url.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace nvl::seed {

namespace {

// The reader ignores unknown keys, so a misspelt key would vanish without a trace;
// the sources may only use the keys the reader knows.
void checkKnownKeys(const json::Object &object, const QSet<QString> &known)
{
    // The key is reported with the path of its object in front, or alone when the object has no
    // path.
    for (const QString &key : object.keys()) {
        if (!known.contains(key))
            throw json::JsonError(object.path().isEmpty() ? key : object.path() + u'.' + key, u"unknown key"_s);
    }
}

void checkUrl(const json::Object &object, const QString &key, bool required)
{
    // An optional key that yields no value leaves `text` empty and skips the URL test below.
    const std::optional<QString> text
        = required ? std::optional<QString>(object.string(key)) : object.optionalString(key);
    // Being valid isn't enough: the scheme has to be written out, so a relative address is
    // refused.
    if (text && !(Url(*text).isValid() && !Url(*text).writtenScheme().isEmpty()))
        throw json::JsonError(object.path() + u'.' + key, u"not an absolute URL"_s);
}

void checkResource(const json::Object &resource)
{
    checkKnownKeys(resource, {u"url"_s, u"mimeType"_s, u"bytes"_s, u"sha256"_s, u"width"_s, u"height"_s});
    checkUrl(resource, u"url"_s, true);
    // The results of these calls are dropped on purpose; they are made for the type check, which
    // throws when the value doesn't fit.
    resource.string(u"mimeType"_s);
    resource.integer(u"bytes"_s);
    resource.string(u"sha256"_s);
    resource.optionalInteger(u"width"_s);
    resource.optionalInteger(u"height"_s);
}

void checkFigure(const json::Object &figure)
{
    checkKnownKeys(figure,
        {u"id"_s, u"alt"_s, u"caption"_s, u"blockId"_s, u"viewerUrl"_s, u"original"_s, u"preview"_s, u"cachedPreview"_s,
            u"offlinePreview"_s});
    figure.string(u"id"_s);
    figure.string(u"alt"_s);
    figure.string(u"caption"_s);
    figure.integer(u"blockId"_s);
    checkUrl(figure, u"viewerUrl"_s, true);
    // The original and the preview are both required and follow the same rules; the two offline
    // forms below are optional strings.
    checkResource(figure.object(u"original"_s));
    checkResource(figure.object(u"preview"_s));
    figure.optionalString(u"cachedPreview"_s);
    figure.optionalString(u"offlinePreview"_s);
}

void checkLanguage(const json::Object &object, const QString &key, bool required)
{
    const std::optional<QString> code
        = required ? std::optional<QString>(object.string(key)) : object.optionalString(key);
    if (code && !languageFromRaw(*code))
        throw json::JsonError(object.path() + u'.' + key, u"not a language code: "_s + *code);
}

void checkAttachment(const json::Object &attachment)
{
    checkKnownKeys(attachment,
        {u"kind"_s, u"url"_s, u"locale"_s, u"mimeType"_s, u"bytes"_s, u"sha256"_s, u"version"_s, u"permissions"_s});
    const QString kind = attachment.string(u"kind"_s);
    // Other kinds are refused here even when the rest of the attachment is complete.
    if (kind != u"markdown" && kind != u"drawio")
        throw json::JsonError(attachment.path() + u".kind"_s, u"neither \"markdown\" nor \"drawio\""_s);
    checkUrl(attachment, u"url"_s, true);
    checkLanguage(attachment, u"locale"_s, true);
    attachment.string(u"mimeType"_s);
    attachment.optionalInteger(u"bytes"_s);
    attachment.optionalString(u"sha256"_s);
    attachment.optionalString(u"version"_s);
    // Permissions may be left out, but when given they can hold just these two keys.
    if (const std::optional<json::Object> permissions = attachment.optionalObject(u"permissions"_s)) {
        checkKnownKeys(*permissions, {u"download"_s, u"edit"_s});
        permissions->optionalBoolean(u"download"_s);
        permissions->optionalBoolean(u"edit"_s);
    }
}

} // namespace

bool hasReadingDetails(Shelf shelf)
{
    // For the other shelves buildPackageContent refuses a "details" header, so a shelf added here
    // also starts to accept that header.
    return shelf == Shelf::journal || shelf == Shelf::papers || shelf == Shelf::blog;
}

QString buildReadingDetails(const DetailsSource &source, const QString &fileName)
{
    // These are defaults, which the header may replace. A blog record with the slug "slow-reading"
    // gets the content ID "blog:slow-reading".
    QJsonObject details {
        {u"readingLocale"_s, raw(source.language)},
        {u"originalURL"_s, source.url},
        {u"contentID"_s, QString(raw(source.shelf) + u':' + source.slug)},
        {u"version"_s, u"1.0"_s},
        {u"revision"_s, Sha256::hex(source.body.toUtf8())},
    };

    try {
        if (!source.header.isEmpty()) {
            const json::Object header(json::parse(source.header.toUtf8()), u"details"_s);
            // Keys are replaced whole, not merged: a header with "version" replaces "1.0", and
            // "figures" is taken over as one value.
            for (auto field = header.raw().constBegin(); field != header.raw().constEnd(); ++field)
                details.insert(field.key(), field.value());
        }
        // Checking after the merge covers generated and header values alike, and catches unknown
        // keys that came from the header.
        checkReadingDetails(details);
        return QString::fromUtf8(json::write(details));
    } catch (const json::JsonError &error) {
        // A JsonError knows the place inside the JSON but not the record, so the file name is
        // added here.
        throw SeedError(fileName, u"reading details: "_s + QString::fromUtf8(error.what()));
    }
}

void checkReadingDetails(const QJsonObject &details)
{
    const json::Object object(details, u"details"_s);
    checkKnownKeys(object,
        {u"readingLocale"_s, u"originalURL"_s, u"markdownURL"_s, u"contentID"_s, u"version"_s, u"revision"_s,
            u"figures"_s, u"attachments"_s});
    // No top-level key is required, but one that is present must have the right form.
    checkLanguage(object, u"readingLocale"_s, false);
    checkUrl(object, u"originalURL"_s, false);
    checkUrl(object, u"markdownURL"_s, false);
    object.optionalString(u"contentID"_s);
    object.optionalString(u"version"_s);
    object.optionalString(u"revision"_s);
    // A missing or empty list passes; each listed figure must be complete.
    if (const std::optional<json::Array> figures = object.optionalArray(u"figures"_s)) {
        for (qsizetype index = 0; index < figures->size(); ++index)
            checkFigure(figures->object(index));
    }
    if (const std::optional<json::Array> attachments = object.optionalArray(u"attachments"_s)) {
        for (qsizetype index = 0; index < attachments->size(); ++index)
            checkAttachment(attachments->object(index));
    }
}

} // namespace nvl::seed
