/*
 * Converts a figure record to JSON and back. Both directions use the same nine keys, so a key
 * changed in one must change in the other; the two images are nested objects handled by
 * ReaderResource, and any error thrown while reading discards the half-filled figure.
 */
#include "library/PublishedFigure.h"

#include "library/RecordJson.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

QJsonObject PublishedFigure::toJson() const
{
    QJsonObject object {
        {u"id"_s, id},
        {u"alt"_s, alt},
        {u"caption"_s, caption},
        {u"blockId"_s, blockId},
        {u"viewerUrl"_s, viewerUrl.text()},
        {u"original"_s, original.toJson()},
        {u"preview"_s, preview.toJson()},
    };
    if (cachedPreview)
        object.insert(u"cachedPreview"_s, *cachedPreview);
    if (offlinePreview)
        object.insert(u"offlinePreview"_s, *offlinePreview);
    return object;
}

PublishedFigure PublishedFigure::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    PublishedFigure figure;
    figure.id = object.string(u"id"_s);
    figure.alt = object.string(u"alt"_s);
    figure.caption = object.string(u"caption"_s);
    figure.blockId = object.integer(u"blockId"_s);
    figure.viewerUrl = recordjson::url(object, u"viewerUrl"_s);
    figure.original = ReaderResource::fromJson(object.value(u"original"_s));
    figure.preview = ReaderResource::fromJson(object.value(u"preview"_s));
    // An absent key leaves the field unset and toJson leaves it out again; an empty string would
    // be written as a present key.
    figure.cachedPreview = object.optionalString(u"cachedPreview"_s);
    figure.offlinePreview = object.optionalString(u"offlinePreview"_s);
    return figure;
}

} // namespace nvl
