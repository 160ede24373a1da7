#pragma once

#include "library/Language.h"
#include "platform/Json.h"
#include "platform/Url.h"

#include <QList>
#include <QString>
#include <optional>

// Reading the fields that the published records share: addresses, language codes
// and lists of records. Every failure is a json::JsonError naming the place.
namespace nvl::recordjson {

// A string that parses as an absolute URL; the Url keeps the text as written.
Url url(const json::Object &object, const QString &key);
std::optional<Url> optionalUrl(const json::Object &object, const QString &key);

// One of the seven language codes, exactly.
Language language(const json::Object &object, const QString &key);
std::optional<Language> optionalLanguage(const json::Object &object, const QString &key);

// Each element decoded with Record::fromJson; one failing element fails the list,
// with its index in the error's path.
template<typename Record> QList<Record> list(const json::Array &array)
{
    QList<Record> records;
    records.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QString elementPath = array.path() + u'[' + QString::number(index) + u']';
        try {
            records.append(Record::fromJson(array.raw().at(index)));
        } catch (const json::JsonError &error) {
            // The record decodes without knowing where it sits; put its place in front.
            const QString inner = error.path();
            const QString path = inner.isEmpty()
                ? elementPath
                : elementPath + (inner.startsWith(u'[') ? QString() : QStringLiteral(".")) + inner;
            throw json::JsonError(path, error.problem());
        }
    }
    return records;
}

template<typename Record> std::optional<QList<Record>> optionalList(const json::Object &object, const QString &key)
{
    const std::optional<json::Array> array = object.optionalArray(key);
    if (!array)
        return std::nullopt;
    return list<Record>(*array);
}

} // namespace nvl::recordjson
