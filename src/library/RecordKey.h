#pragma once

#include "library/Language.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

namespace nvl {

// The key of one library record and of everything stored per record.
struct RecordKey
{
    Language locale = Language::en;
    QString path;

    // locale code + ":" + path, e.g. "zh:/journal/example/".
    QString id() const;

    // {"locale": code, "path": path}; reading fails (json::JsonError) on a missing
    // key, a wrong type or an unknown language code.
    QJsonValue toJson() const;
    static RecordKey fromJson(const QJsonValue &value);

    bool operator==(const RecordKey &) const = default;
};

size_t qHash(const RecordKey &key, size_t seed = 0) noexcept;

} // namespace nvl
