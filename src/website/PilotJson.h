#pragma once

#include "platform/Json.h"
#include "platform/Url.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Reading and writing the fields that the records of an edition share. Every reading
// failure is a json::JsonError naming the place.
namespace nvl::pilotjson {

// A string that parses as a URL. Relative references are kept: an in-page link of the
// rich text ("#notes") is one. The Url keeps the text as written.
Url url(const json::Object &object, const QString &key);
std::optional<Url> optionalUrl(const json::Object &object, const QString &key);

template<typename Record> QJsonArray array(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// Optional fields are left out when they hold no value, never written as null.
template<typename Value> void insertOptional(QJsonObject &object, const QString &key, const std::optional<Value> &value)
{
    if (value)
        object.insert(key, *value);
}

inline void insertOptional(QJsonObject &object, const QString &key, const std::optional<Url> &value)
{
    if (value)
        object.insert(key, value->text());
}

} // namespace nvl::pilotjson
