#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>

namespace nvl::json {

// The one error of strict JSON reading: a syntax error, a missing required key,
// a value of the wrong type, or a number that is not exactly what was asked for.
// `path` names the place ("counts.en.blog", "[2]") so a failure says where it was.
class JsonError : public std::runtime_error
{
public:
    JsonError(QString path, QString problem);
    const QString &path() const { return m_path; }
    const QString &problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};

// Parses a whole JSON text. Trailing garbage, syntax errors and numbers that do
// not fit a double (1e400) fail with JsonError.
QJsonValue parse(const QByteArray &text);

// Serialises a value compactly. Refuses NaN and infinities anywhere inside
// (QJsonDocument would silently write them as null) with JsonError.
QByteArray write(const QJsonValue &value);

class Array;

// A strict view of a JSON object. Rules shared by every decoder:
// - keys are case-sensitive; unknown keys are ignored;
// - null counts as absent: a required key that is null fails, an optional one is empty;
// - types are exact: a string is never read as a number, nor a number as a bool;
// - integers must be exactly integral and within the asked range.
class Object
{
public:
    // Fails with JsonError unless `value` is an object.
    explicit Object(const QJsonValue &value, QString path = {});

    const QJsonObject &raw() const { return m_object; }
    const QString &path() const { return m_path; }

    // True when the key is present and not null.
    bool has(const QString &key) const;
    QStringList keys() const { return m_object.keys(); }

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;

    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;

    // Integers within [min, max]; the defaults are the exactly representable range (±2^53).
    qint64 integer(const QString &key) const;
    std::optional<qint64> optionalInteger(const QString &key) const;
    int int32(const QString &key) const;
    // Integers over the whole signed 64-bit range, for documents whose own rules judge
    // the range afterwards (so that 2^60 is read, and refused by those rules).
    qint64 integer64(const QString &key) const;
    std::optional<qint64> optionalInteger64(const QString &key) const;

    double number(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;

    QByteArray bytes(const QString &key) const; // standard padded Base64

    Object object(const QString &key) const;
    std::optional<Object> optionalObject(const QString &key) const;

    Array array(const QString &key) const;
    std::optional<Array> optionalArray(const QString &key) const;

    // The raw value of a present, non-null key; fails when absent.
    QJsonValue value(const QString &key) const;
    // The path a member's failures name: "<path>.<key>", or the key at the top.
    QString childPath(const QString &key) const;

private:
    QJsonObject m_object;
    QString m_path;
};

// A strict view of a JSON array, with the same typing rules by index.
class Array
{
public:
    explicit Array(const QJsonValue &value, QString path = {});

    const QJsonArray &raw() const { return m_array; }
    const QString &path() const { return m_path; }
    qsizetype size() const { return m_array.size(); }

    QString string(qsizetype index) const;
    qint64 integer(qsizetype index) const;
    int int32(qsizetype index) const;
    bool boolean(qsizetype index) const;
    double number(qsizetype index) const;
    Object object(qsizetype index) const;
    Array array(qsizetype index) const;
    QJsonValue value(qsizetype index) const;

private:
    QString childPath(qsizetype index) const;

    QJsonArray m_array;
    QString m_path;
};

// Value checks shared by Object and Array, usable on their own.
QString toString(const QJsonValue &value, const QString &path);
qint64 toInteger(const QJsonValue &value, const QString &path);
int toInt32(const QJsonValue &value, const QString &path);
// Any integral number that fits a signed 64-bit integer: integer literals as the parser
// kept them, and integral doubles below 2^63 in magnitude.
qint64 toInteger64(const QJsonValue &value, const QString &path);
bool toBoolean(const QJsonValue &value, const QString &path);
double toNumber(const QJsonValue &value, const QString &path);
// Byte strings are standard Base64 with its padding (QByteArray alone would also
// take unpadded text).
QByteArray toBytes(const QJsonValue &value, const QString &path);
// Every member of `object` read as a byte string, by key.
QHash<QString, QByteArray> toBytesMap(const Object &object);

} // namespace nvl::json
