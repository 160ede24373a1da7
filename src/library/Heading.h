#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace nvl {

// One item of an article's contents.
struct Heading
{
    QString id;
    QString title;
    int level = 2;
    bool hasPublicAnchor = false;

    bool operator==(const Heading &) const = default;

    // The array form [id, title, level, hasPublicAnchor?]: the first three are required
    // and typed; the fourth is read leniently (missing, null or not a boolean: false).
    static Heading fromJson(const QJsonValue &value);
    // A JSON array of headings in the array form.
    static QList<Heading> listFromJson(const QJsonValue &value);
};

size_t qHash(const Heading &heading, size_t seed = 0) noexcept;

} // namespace nvl
