/*
 * Converts the user's remembered state to JSON and back. Both writers start from fieldsOf(), which
 * builds each member as a checked JSON value in a fixed order: toJson() collects the pairs in an
 * object, toJsonText() writes them out one after another. Reading goes through fromJson(), which
 * fills a local state and hands it over only once every member was accepted. Paths are passed down
 * through the map and element helpers, so that a json::JsonError names the exact place of a bad
 * value.
 */
#include "library/ReadingState.h"

#include "library/ReferenceDate.h"
#include "platform/Json.h"

#include <QJsonArray>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Field = std::pair<QString, QJsonValue>;

// An empty parent path stands for the root and adds no leading dot: "" and "offset" give "offset",
// "progress" and "zh:/a/" give "progress.zh:/a/".
QString childPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + u'.' + key;
}

// Checked while the value is built, so that toJson() refuses exactly what the text
// writer refuses and names the place.
QJsonValue finiteNumber(double number, const QString &path)
{
    if (!std::isfinite(number))
        throw json::JsonError(path, u"number is not finite"_s);
    return number;
}

// An invalid QDateTime has no meaningful millisecond count, so it must be refused before the
// conversion, which does not check.
QJsonValue dateNumber(const QDateTime &time, const QString &path)
{
    if (!time.isValid())
        throw json::JsonError(path, u"time point is invalid"_s);
    return secondsSinceReferenceDate(time);
}

// Seconds become a UTC time point: 0 is 2001-01-01T00:00:00Z and 1.5 is one and a half seconds
// later. A number beyond ±1e15 fails here instead of overflowing the millisecond count.
QDateTime readDate(const QJsonValue &value, const QString &path)
{
    const std::optional<QDateTime> time = dateFromReferenceSeconds(json::toNumber(value, path));
    if (!time)
        throw json::JsonError(path, u"time point is out of range"_s);
    return *time;
}

QJsonArray keysToJson(const QList<RecordKey> &keys)
{
    QJsonArray array;
    for (const RecordKey &key : keys)
        array.append(key.toJson());
    return array;
}

// Keeps the array's order, which carries meaning (most recent first). One bad key fails the whole
// list: an unknown language code in the third element of an array at "saved" is reported at
// "saved[2].locale".
QList<RecordKey> keysFromJson(const json::Array &array)
{
    QList<RecordKey> keys;
    keys.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QString path = array.path() + u'[' + QString::number(index) + u']';
        try {
            keys.append(RecordKey::fromJson(array.value(index)));
        } catch (const json::JsonError &error) {
            // Record keys report paths of their own; put the place in the file in front.
            throw json::JsonError(error.path().isEmpty() ? path : childPath(path, error.path()), error.problem());
        }
    }
    return keys;
}

// Builds a map from every member of a JSON object, reading each value with `read`.
template<typename Value, typename Read> QHash<QString, Value> mapFromJson(const json::Object &object, Read read)
{
    QHash<QString, Value> map;
    const QJsonObject &raw = object.raw();
    map.reserve(raw.size());
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        map.insert(it.key(), read(it.value(), childPath(object.path(), it.key())));
    return map;
}

// The hash is walked in no particular order, but QJsonObject sorts its keys, so equal maps still
// give the same object. `write` receives each entry's own path for its errors.
template<typename Value, typename Write>
QJsonObject mapToJson(const QHash<QString, Value> &map, const QString &path, Write write)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), write(it.value(), childPath(path, it.key())));
    return object;
}

ReadingAnchor anchorFromJson(const QJsonValue &value, const QString &path)
{
    const json::Object object(value, path);
    return {object.string(u"id"_s), object.number(u"offset"_s)};
}

// The path is the anchor's place in the surrounding value: a non-finite offset is reported as
// "offset" for a lone anchor, and as "readingAnchors.zh:/a/.offset" for one in the state's map.
QJsonObject anchorToJson(const ReadingAnchor &anchor, const QString &path)
{
    return {{u"id"_s, anchor.id}, {u"offset"_s, finiteNumber(anchor.offset, childPath(path, u"offset"_s))}};
}

// The keys in the order of the fields; optional ones only when they hold a value.
QList<Field> fieldsOf(const ReadingState &state)
{
    QList<Field> fields {
        {u"language"_s, raw(state.language)},
        {u"size"_s, finiteNumber(state.size, u"size"_s)},
        {u"automaticallyCheck"_s, state.automaticallyCheck},
        {u"saved"_s, keysToJson(state.saved)},
        {u"recent"_s, keysToJson(state.recent)},
        {u"progress"_s, mapToJson(state.progress, u"progress"_s, finiteNumber)},
    };
    // Tests for presence, not for content: an empty map is written as {} and read back as an empty
    // map, while a missing one leaves the key out.
    if (state.readingAnchors)
        fields.append({u"readingAnchors"_s, mapToJson(*state.readingAnchors, u"readingAnchors"_s, anchorToJson)});
    if (state.visitedAt)
        fields.append({u"visitedAt"_s, mapToJson(*state.visitedAt, u"visitedAt"_s, dateNumber)});
    fields.append({u"promptedBuild"_s, state.promptedBuild});
    if (state.promptedVersion)
        fields.append({u"promptedVersion"_s, *state.promptedVersion});
    if (state.promptedAt)
        fields.append({u"promptedAt"_s, dateNumber(*state.promptedAt, u"promptedAt"_s)});
    return fields;
}

} // namespace

QJsonObject ReadingAnchor::toJson() const
{
    return anchorToJson(*this, {});
}

ReadingAnchor ReadingAnchor::fromJson(const QJsonValue &value)
{
    return anchorFromJson(value, {});
}

QJsonObject ReadingState::toJson() const
{
    QJsonObject object;
    for (const auto &[key, value] : fieldsOf(*this))
        object.insert(key, value);
    return object;
}

QByteArray ReadingState::toJsonText() const
{
    // QJsonObject sorts its keys; the file keeps the field order, so the object is
    // written member by member, each through the one strict writer.
    QByteArray text = "{";
    for (const auto &[key, value] : fieldsOf(*this)) {
        // Before the first field the text holds only the opening brace, so its size is 1 and no
        // comma is written; every later field gets one in front.
        if (text.size() > 1)
            text += ',';
        text += json::write(key) + ':' + json::write(value);
    }
    return text + '}';
}

ReadingState ReadingState::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    ReadingState state;

    const QString code = object.string(u"language"_s);
    const std::optional<Language> language = languageFromRaw(code);
    // An unknown code fails the whole read; there is no fallback to the default language.
    if (!language)
        throw json::JsonError(u"language"_s, u"\""_s + code + u"\" is not a language code"_s);
    state.language = *language;
    state.size = object.number(u"size"_s);
    state.automaticallyCheck = object.boolean(u"automaticallyCheck"_s);
    state.saved = keysFromJson(object.array(u"saved"_s));
    state.recent = keysFromJson(object.array(u"recent"_s));
    state.progress = mapFromJson<double>(object.object(u"progress"_s), json::toNumber);

    // Without the key the member stays empty instead of becoming an empty map, which keeps the
    // difference that fieldsOf() writes.
    if (const std::optional<json::Object> anchors = object.optionalObject(u"readingAnchors"_s))
        state.readingAnchors = mapFromJson<ReadingAnchor>(*anchors, anchorFromJson);
    if (const std::optional<json::Object> visits = object.optionalObject(u"visitedAt"_s))
        state.visitedAt = mapFromJson<QDateTime>(*visits, readDate);

    state.promptedBuild = object.integer(u"promptedBuild"_s);
    state.promptedVersion = object.optionalString(u"promptedVersion"_s);
    // A missing key leaves the member empty, but a time point that is present and out of range
    // fails the whole state.
    if (object.has(u"promptedAt"_s))
        state.promptedAt = readDate(object.value(u"promptedAt"_s), u"promptedAt"_s);
    return state;
}

ReadingState ReadingState::fromJsonText(const QByteArray &text)
{
    return fromJson(json::parse(text));
}

} // namespace nvl
