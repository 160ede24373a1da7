/*
 * Reads headings from their positional JSON form, alone or as a list, through one shared reader,
 * so both entry points accept exactly the same element layout.
 */
#include "library/Heading.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

Heading headingFromArray(const QJsonValue &value, const QString &path)
{
    const json::Array array(value, path);
    Heading heading;
    heading.id = array.string(0);
    heading.title = array.string(1);
    heading.level = array.int32(2);
    // Older packages leave the flag out or write something else there; the heading stays usable.
    const QJsonValue anchor = array.size() > 3 ? array.raw().at(3) : QJsonValue();
    heading.hasPublicAnchor = anchor.isBool() && anchor.toBool();
    return heading;
}

} // namespace

Heading Heading::fromJson(const QJsonValue &value)
{
    return headingFromArray(value, {});
}

QList<Heading> Heading::listFromJson(const QJsonValue &value)
{
    const json::Array array(value);
    QList<Heading> headings;
    headings.reserve(array.size());
    // The element's index travels along as its path, "[2]" for the third heading, whereas a lone
    // heading is read with an empty path.
    for (qsizetype index = 0; index < array.size(); ++index)
        headings.append(headingFromArray(array.raw().at(index), u'[' + QString::number(index) + u']'));
    return headings;
}

// Covers the same four fields as the defaulted operator==; hashing a field that equality ignored
// would give equal headings different hashes.
size_t qHash(const Heading &heading, size_t seed) noexcept
{
    return qHashMulti(seed, heading.id, heading.title, heading.level, heading.hasPublicAnchor);
}

} // namespace nvl
