#include "library/WebsiteRelease.h"

#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Patterns.h"

using namespace Qt::StringLiterals;

namespace nvl {

std::optional<QDateTime> WebsiteRelease::date() const
{
    return siteDate(builtAt);
}

bool WebsiteRelease::valid() const
{
    return target == u"international" && domain == website().text() && validReleaseID(releaseId) && date()
        && patterns::isLowerHex(source.commit, 40);
}

WebsiteRelease WebsiteRelease::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    WebsiteRelease release;
    release.releaseId = object.string(u"releaseId"_s);
    release.builtAt = object.string(u"builtAt"_s);
    release.target = object.string(u"target"_s);
    release.domain = object.string(u"domain"_s);
    release.source.commit = object.object(u"source"_s).string(u"commit"_s);
    if (const std::optional<json::Object> files = object.optionalObject(u"verificationFiles"_s)) {
        QMap<QString, QString> digests;
        for (const QString &path : files->keys())
            digests.insert(path, files->string(path));
        release.verificationFiles = digests;
    }
    return release;
}

} // namespace nvl
