/*
 * Derives a record key's id text, JSON form and hash from its locale and path.
 */
#include "library/RecordKey.h"

#include "platform/Json.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace nvl {

QString RecordKey::id() const
{
    return raw(locale) + u':' + path;
}

QJsonValue RecordKey::toJson() const
{
    return QJsonObject {{u"locale"_s, raw(locale)}, {u"path"_s, path}};
}

RecordKey RecordKey::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    const QString code = object.string(u"locale"_s);
    const std::optional<Language> locale = languageFromRaw(code);
    if (!locale)
        throw json::JsonError(u"locale"_s, u"\""_s + code + u"\" is not a language code"_s);
    return {*locale, object.string(u"path"_s)};
}

// Hashes the same two members that the defaulted operator== compares, so equal keys get equal
// hashes, as QHash requires; a new member compared there may be left out here, never the reverse.
size_t qHash(const RecordKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(key.locale), key.path);
}

} // namespace nvl
