/*
 * Reads one address or language code from a JSON object and reports unusable text with the field's
 * full path. The optional readers test for the key and then call the required ones, so a bad value
 * fails instead of counting as missing.
 */
#include "library/RecordJson.h"

using namespace Qt::StringLiterals;

namespace nvl::recordjson {

namespace {

QString childKeyPath(const json::Object &object, const QString &key)
{
    return object.path().isEmpty() ? key : object.path() + u'.' + key;
}

} // namespace

Url url(const json::Object &object, const QString &key)
{
    Url parsed(object.string(key));
    // Text such as "journal/a" can parse as a URL but has no scheme, so it is refused as relative.
    if (!parsed.isValid() || parsed.url().isRelative())
        throw json::JsonError(childKeyPath(object, key), u"\""_s + parsed.text() + u"\" is not an absolute URL"_s);
    return parsed;
}

std::optional<Url> optionalUrl(const json::Object &object, const QString &key)
{
    if (!object.has(key))
        return std::nullopt;
    return url(object, key);
}

Language language(const json::Object &object, const QString &key)
{
    const QString code = object.string(key);
    const std::optional<Language> parsed = languageFromRaw(code);
    if (!parsed)
        throw json::JsonError(childKeyPath(object, key), u"\""_s + code + u"\" is not a language code"_s);
    return *parsed;
}

std::optional<Language> optionalLanguage(const json::Object &object, const QString &key)
{
    if (!object.has(key))
        return std::nullopt;
    return language(object, key);
}

} // namespace nvl::recordjson
