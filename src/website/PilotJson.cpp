/*
 * Reads URL fields of JSON records; text that does not parse throws a JsonError, for an optional
 * field too once it is present.
 */
#include "website/PilotJson.h"

using namespace Qt::StringLiterals;

namespace nvl::pilotjson {

Url url(const json::Object &object, const QString &key)
{
    Url parsed(object.string(key));
    if (!parsed.isValid()) {
        // Path `nodes` and key `url` give `nodes.url`.
        const QString path = object.path().isEmpty() ? key : object.path() + u'.' + key;
        throw json::JsonError(path, u"\""_s + parsed.text() + u"\" is not a URL"_s);
    }
    return parsed;
}

std::optional<Url> optionalUrl(const json::Object &object, const QString &key)
{
    if (!object.has(key))
        return std::nullopt;
    return url(object, key);
}

} // namespace nvl::pilotjson
