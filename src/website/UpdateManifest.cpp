/*
 * Turns the manifest's JSON into a value, and separately judges whether its schema and application
 * build can be used.
 */
#include "website/UpdateManifest.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

bool UpdateManifest::usable() const
{
    return schema == 1 && (!application || application->build);
}

UpdateManifest UpdateManifest::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    UpdateManifest manifest;
    manifest.schema = object.integer(u"schema"_s);
    // A missing key leaves the offer empty, which usable() accepts for either offer.
    if (object.has(u"application"_s))
        manifest.application = ApplicationRelease::fromJson(object.value(u"application"_s), u"application"_s);
    if (object.has(u"library"_s))
        manifest.library = LibraryOffer::fromJson(object.value(u"library"_s), u"library"_s);
    return manifest;
}

} // namespace nvl
