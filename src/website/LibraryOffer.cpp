/*
 * Reads a library offer from JSON and tests it as two separate steps: fromJson() does not call
 * valid(), so a parsed offer may still carry a malformed release id or an unacceptable download.
 */
#include "website/LibraryOffer.h"

#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

bool LibraryOffer::valid() const
{
    return validReleaseID(releaseId) && download.valid(u"sqlite", LibraryDatabase::sizeLimit);
}

LibraryOffer LibraryOffer::fromJson(const QJsonValue &value, const QString &path)
{
    const json::Object object(value, path);
    LibraryOffer offer;
    offer.releaseId = object.string(u"releaseId"_s);
    const json::Object download = object.object(u"download"_s);
    offer.download = UpdatePayload::fromJson(download.raw(), download.path());
    return offer;
}

} // namespace nvl
