#include "platform/Json.h"

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <limits>

namespace nvl::json {

namespace {

// Every integer of this magnitude or less is exactly a double, so a value read from
// JSON within it is the value that was written.
constexpr qint64 largestExactInteger = qint64(1) << 53;

QString describeWithPath(const QString &path, const QString &problem)
{
    return path.isEmpty() ? problem : path + QStringLiteral(": ") + problem;
}

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void failExpected(const QJsonValue &value, const QString &path, const QString &expected)
{
    throw JsonError(path, QStringLiteral("expected ") + expected + QStringLiteral(", found ") + typeName(value));
}

[[noreturn]] void failMissing(const QString &path)
{
    throw JsonError(path, QStringLiteral("required value is missing"));
}

bool isAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

// A failure deep inside a value; its path is put together while the exception
// unwinds, so a document with no fault costs no path strings at all.
struct NonFinite
{
    QString path; // relative to the value being checked: "a.b", "[2].c", or empty
    QString problem;
};

QString joinPath(const QString &head, const QString &tail)
{
    if (tail.isEmpty())
        return head;
    if (head.isEmpty() || tail.startsWith(u'['))
        return head + tail;
    return head + u'.' + tail;
}

void checkFinite(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        if (!std::isfinite(value.toDouble()))
            throw NonFinite {{}, QStringLiteral("number is not finite")};
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (qsizetype index = 0; index < array.size(); ++index) {
            try {
                checkFinite(array.at(index));
            } catch (NonFinite &failure) {
                failure.path = joinPath(u'[' + QString::number(index) + u']', failure.path);
                throw;
            }
        }
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            try {
                checkFinite(it.value());
            } catch (NonFinite &failure) {
                failure.path = joinPath(it.key(), failure.path);
                throw;
            }
        }
        break;
    }
    case QJsonValue::Undefined:
        throw NonFinite {{}, QStringLiteral("value is undefined")};
    case QJsonValue::Null:
    case QJsonValue::Bool:
    case QJsonValue::String:
        break;
    }
}

void requireFinite(const QJsonValue &value, const QString &path)
{
    try {
        checkFinite(value);
    } catch (const NonFinite &failure) {
        throw JsonError(joinPath(path, failure.path), failure.problem);
    }
}

} // namespace

JsonError::JsonError(QString path, QString problem)
    : std::runtime_error(describeWithPath(path, problem).toStdString())
    , m_path(std::move(path))
    , m_problem(std::move(problem))
{
}

QJsonValue parse(const QByteArray &text)
{
    // QJsonDocument only takes an object or an array at the top. Wrapping the text in
    // one array and requiring exactly one element accepts precisely the texts that
    // are one JSON value: anything more is a syntax error or a second element.
    const QByteArray wrapped = '[' + text + ']';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError) {
        const int offset = qBound(0, error.offset - 1, int(text.size()));
        throw JsonError({},
            QStringLiteral("invalid JSON at offset ") + QString::number(offset) + QStringLiteral(": ")
                + error.errorString());
    }
    const QJsonArray array = document.array();
    if (array.size() != 1)
        throw JsonError({},
            array.isEmpty() ? QStringLiteral("invalid JSON: empty text")
                            : QStringLiteral("invalid JSON: more than one value"));
    // No walk for non-finite numbers is needed here: Qt's parser refuses a literal that
    // does not fit a double (1e400) as an illegal number, so a parsed value never holds
    // one. On the largest documents that walk cost nearly as much as the parse.
    return array.at(0);
}

QByteArray write(const QJsonValue &value)
{
    requireFinite(value, {});
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar is written as the single element of a compact array, without the brackets.
    const QByteArray inArray = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return inArray.mid(1, inArray.size() - 2);
}

QString toString(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        failExpected(value, path, QStringLiteral("a string"));
    return value.toString();
}

qint64 toInteger(const QJsonValue &value, const QString &path)
{
    const qint64 result = toInteger64(value, path);
    if (result > largestExactInteger || result < -largestExactInteger)
        throw JsonError(path, QStringLiteral("integer is out of range"));
    return result;
}

int toInt32(const QJsonValue &value, const QString &path)
{
    const qint64 result = toInteger(value, path);
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        throw JsonError(path, QStringLiteral("integer is out of range"));
    return int(result);
}

qint64 toInteger64(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        failExpected(value, path, QStringLiteral("an integer"));
    // The parser keeps integer literals that fit 64 bits as integers; other numbers are
    // doubles. −2^63 is refused as well as everything beyond ±2^63: the parser gives it
    // for literals below it too (−2^63 − 1 among them), so it cannot be told apart.
    const QVariant variant = value.toVariant();
    qint64 result = 0;
    if (variant.typeId() == QMetaType::LongLong) {
        result = variant.toLongLong();
    } else {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number)
            throw JsonError(path, QStringLiteral("expected an integer, found a number with a fraction"));
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (!(number > -limit && number < limit))
            throw JsonError(path, QStringLiteral("integer is out of range"));
        result = qint64(number);
    }
    if (result == std::numeric_limits<qint64>::min())
        throw JsonError(path, QStringLiteral("integer is out of range"));
    return result;
}

bool toBoolean(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        failExpected(value, path, QStringLiteral("a boolean"));
    return value.toBool();
}

double toNumber(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        failExpected(value, path, QStringLiteral("a number"));
    const double number = value.toDouble();
    if (!std::isfinite(number))
        throw JsonError(path, QStringLiteral("number is not finite"));
    return number;
}

// Object

QByteArray toBytes(const QJsonValue &value, const QString &path)
{
    const QByteArray text = toString(value, path).toLatin1();
    if (text.size() % 4 != 0)
        throw JsonError(path, QStringLiteral("Base64 text is not padded"));
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw JsonError(path, QStringLiteral("not Base64 text"));
    return std::move(result.decoded);
}

QHash<QString, QByteArray> toBytesMap(const Object &object)
{
    QHash<QString, QByteArray> map;
    const QJsonObject &raw = object.raw();
    map.reserve(raw.size());
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        map.insert(it.key(), toBytes(it.value(), object.childPath(it.key())));
    return map;
}

Object::Object(const QJsonValue &value, QString path)
    : m_path(std::move(path))
{
    if (!value.isObject())
        failExpected(value, m_path, QStringLiteral("an object"));
    m_object = value.toObject();
}

bool Object::has(const QString &key) const
{
    return !isAbsent(m_object.value(key));
}

QJsonValue Object::value(const QString &key) const
{
    const QJsonValue found = m_object.value(key);
    if (isAbsent(found))
        failMissing(childPath(key));
    return found;
}

QString Object::string(const QString &key) const
{
    return toString(value(key), childPath(key));
}

std::optional<QString> Object::optionalString(const QString &key) const
{
    // One lookup, not has() and then the read: absent and null are both nothing.
    const QJsonValue found = m_object.value(key);
    if (isAbsent(found))
        return std::nullopt;
    return toString(found, childPath(key));
}

bool Object::boolean(const QString &key) const
{
    return toBoolean(value(key), childPath(key));
}

std::optional<bool> Object::optionalBoolean(const QString &key) const
{
    const QJsonValue found = m_object.value(key);
    if (isAbsent(found))
        return std::nullopt;
    return toBoolean(found, childPath(key));
}

qint64 Object::integer(const QString &key) const
{
    return toInteger(value(key), childPath(key));
}

std::optional<qint64> Object::optionalInteger(const QString &key) const
{
    const QJsonValue found = m_object.value(key);
    if (isAbsent(found))
        return std::nullopt;
    return toInteger(found, childPath(key));
}

int Object::int32(const QString &key) const
{
    return toInt32(value(key), childPath(key));
}

qint64 Object::integer64(const QString &key) const
{
    return toInteger64(value(key), childPath(key));
}

std::optional<qint64> Object::optionalInteger64(const QString &key) const
{
    const QJsonValue found = m_object.value(key);
    if (isAbsent(found))
        return std::nullopt;
    return toInteger64(found, childPath(key));
}

double Object::number(const QString &key) const
{
    return toNumber(value(key), childPath(key));
}

QByteArray Object::bytes(const QString &key) const
{
    return toBytes(value(key), childPath(key));
}

std::optional<double> Object::optionalNumber(const QString &key) const
{
    const QJsonValue found = m_object.value(key);
    if (isAbsent(found))
        return std::nullopt;
    return toNumber(found, childPath(key));
}

Object Object::object(const QString &key) const
{
    return Object(value(key), childPath(key));
}

std::optional<Object> Object::optionalObject(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return object(key);
}

Array Object::array(const QString &key) const
{
    return Array(value(key), childPath(key));
}

std::optional<Array> Object::optionalArray(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return array(key);
}

QString Object::childPath(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

// Array

Array::Array(const QJsonValue &value, QString path)
    : m_path(std::move(path))
{
    if (!value.isArray())
        failExpected(value, m_path, QStringLiteral("an array"));
    m_array = value.toArray();
}

QJsonValue Array::value(qsizetype index) const
{
    if (index < 0 || index >= m_array.size())
        failMissing(childPath(index));
    const QJsonValue found = m_array.at(index);
    if (isAbsent(found))
        failMissing(childPath(index));
    return found;
}

QString Array::string(qsizetype index) const
{
    return toString(value(index), childPath(index));
}

qint64 Array::integer(qsizetype index) const
{
    return toInteger(value(index), childPath(index));
}

int Array::int32(qsizetype index) const
{
    return toInt32(value(index), childPath(index));
}

bool Array::boolean(qsizetype index) const
{
    return toBoolean(value(index), childPath(index));
}

double Array::number(qsizetype index) const
{
    return toNumber(value(index), childPath(index));
}

Object Array::object(qsizetype index) const
{
    return Object(value(index), childPath(index));
}

Array Array::array(qsizetype index) const
{
    return Array(value(index), childPath(index));
}

QString Array::childPath(qsizetype index) const
{
    return m_path + u'[' + QString::number(index) + u']';
}

} // namespace nvl::json
