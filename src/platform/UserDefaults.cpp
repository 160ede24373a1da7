#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaType>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace nvl {

Q_LOGGING_CATEGORY(lcUserDefaults, "nvl.defaults")

namespace {

// On disk every value is a one-member object naming its type, {"int": "42"} or
// {"list": [{"bool": true}]}: plain JSON cannot tell 3 from 3.0, nor text from bytes.
// Integers are written as decimal text so that all 64 bits survive.
const QString boolTag = u"bool"_s;
const QString intTag = u"int"_s;
const QString doubleTag = u"double"_s;
const QString stringTag = u"string"_s;
const QString dataTag = u"data"_s;
const QString listTag = u"list"_s;
const QString dictTag = u"dict"_s;

[[noreturn]] void refuse(const QVariant &value, const char *problem)
{
    const char *type = value.metaType().name(); // null for an invalid value
    throw std::invalid_argument(std::string("user defaults: ") + problem + " (" + (type ? type : "no value") + ')');
}

QJsonValue encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonObject {{boolTag, value.toBool()}};
    case QMetaType::LongLong:
        return QJsonObject {{intTag, QString::number(value.toLongLong())}};
    case QMetaType::Double:
        return QJsonObject {{doubleTag, value.toDouble()}};
    case QMetaType::QString:
        return QJsonObject {{stringTag, value.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject {{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant &item : value.toList())
            items.append(encode(item));
        return QJsonObject {{listTag, items}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members.insert(it.key(), encode(it.value()));
        return QJsonObject {{dictTag, members}};
    }
    default:
        refuse(value, "value is not in normal form");
    }
}

QVariant decode(const QJsonValue &stored, const QString &path)
{
    const json::Object object(stored, path);
    if (object.raw().size() != 1)
        throw json::JsonError(path, u"expected one type member"_s);
    const QString tag = object.raw().constBegin().key();
    const QString inner = path + u'.' + tag;
    if (tag == boolTag)
        return object.boolean(tag);
    if (tag == intTag) {
        bool ok = false;
        const qint64 number = object.string(tag).toLongLong(&ok);
        if (!ok)
            throw json::JsonError(inner, u"expected a decimal integer"_s);
        return number;
    }
    if (tag == doubleTag)
        return object.number(tag);
    if (tag == stringTag)
        return object.string(tag);
    if (tag == dataTag) {
        const auto bytes
            = QByteArray::fromBase64Encoding(object.string(tag).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throw json::JsonError(inner, u"expected Base64 text"_s);
        return *bytes;
    }
    if (tag == listTag) {
        const json::Array array = object.array(tag);
        QVariantList items;
        for (qsizetype index = 0; index < array.size(); ++index)
            items.append(decode(array.value(index), inner + u'[' + QString::number(index) + u']'));
        return items;
    }
    if (tag == dictTag) {
        const json::Object members = object.object(tag);
        QVariantMap map;
        for (const QString &key : members.keys())
            map.insert(key, decode(members.value(key), inner + u'.' + key));
        return map;
    }
    throw json::JsonError(path, u"unknown type "_s + tag);
}

void writeFile(const QString &filePath, const QByteArray &contents)
{
    try {
        const QString folder = QFileInfo(filePath).absolutePath();
        AtomicFile::ensureDirectory(folder);
        AtomicFile::removeLeftovers(folder);
        AtomicFile::write(filePath, contents, 0600);
    } catch (const FileError &error) {
        qCWarning(lcUserDefaults) << "Settings could not be saved:" << error.what();
    }
}

} // namespace

// Writes the file's newest contents on a thread of its own. Only the latest contents
// handed over count: each holds every value, so an older one still waiting is dropped.
class UserDefaults::Writer
{
public:
    explicit Writer(QString filePath)
        : m_filePath(std::move(filePath))
        , m_thread([this](std::stop_token stop) { run(stop); })
    {
    }

    ~Writer()
    {
        flush();
        m_thread.request_stop();
        m_wake.notify_all();
    }

    void write(QByteArray contents)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = std::move(contents);
        }
        m_wake.notify_all();
    }

    // Drops what waits (the caller writes newer contents itself) and waits for a write under way.
    void discard()
    {
        std::unique_lock lock(m_mutex);
        m_pending.reset();
        m_idle.wait(lock, [this] { return !m_writing; });
    }

    // Ends a hold and waits until what waited is written.
    void flush()
    {
        std::unique_lock lock(m_mutex);
        m_held = false;
        m_wake.notify_all();
        m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
    }

    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }

private:
    void run(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            if (!m_wake.wait(lock, stop, [this] { return m_pending && !m_held; }))
                return; // stopped with nothing left: the destructor flushed first
            const QByteArray contents = std::move(*m_pending);
            m_pending.reset();
            m_writing = true;
            lock.unlock();
            writeFile(m_filePath, contents);
            lock.lock();
            m_writing = false;
            m_idle.notify_all();
        }
    }

    const QString m_filePath;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::optional<QByteArray> m_pending;
    bool m_writing = false;
    bool m_held = false;
    std::jthread m_thread; // last: starts once the members above exist, joins first
};

UserDefaults::UserDefaults(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    // The settings folder is the program's own: an interrupted save of an earlier run
    // goes at start, before anything is read or written there.
    AtomicFile::removeLeftoversWithin(QFileInfo(m_filePath).absolutePath());
    load();
}

UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(standardFilePath());
    return defaults;
}

QString UserDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + u'/' + Bundle::identifier()
        + u"/UserDefaults.json"_s;
}

bool UserDefaults::contains(const QString &key) const
{
    return m_values.contains(key);
}

QVariant UserDefaults::value(const QString &key, const QVariant &fallback) const
{
    return m_values.value(key, fallback);
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    if (!store(key, value))
        return;
    save();
    Q_EMIT changed(key);
}

void UserDefaults::setInBackground(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    if (!store(key, value))
        return;
    if (!m_writer)
        m_writer = std::make_unique<Writer>(m_filePath);
    m_writer->write(encoded());
    Q_EMIT changed(key);
}

void UserDefaults::flush()
{
    if (m_writer)
        m_writer->flush();
}

void UserDefaults::holdBackgroundWrites()
{
    if (!m_writer)
        m_writer = std::make_unique<Writer>(m_filePath);
    m_writer->hold();
}

bool UserDefaults::store(const QString &key, const QVariant &value)
{
    QVariant stored = normalized(value);
    const auto existing = m_values.constFind(key);
    // Compared in stored form: QVariant's own comparison finds 3 equal to 3.0.
    if (existing != m_values.constEnd() && encode(existing.value()) == encode(stored))
        return false;
    m_values.insert(key, std::move(stored));
    return true;
}

void UserDefaults::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return;
    save();
    Q_EMIT changed(key);
}

QVariant UserDefaults::normalized(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            refuse(value, "integer is too large");
        return qint64(number);
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            refuse(value, "number is not finite");
        return number;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QStringList: {
        QVariantList items;
        for (const QString &item : value.toStringList())
            items.append(item);
        return items;
    }
    case QMetaType::QVariantList: {
        QVariantList items;
        for (const QVariant &item : value.toList())
            items.append(normalized(item));
        return items;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.insert(it.key(), normalized(it.value()));
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash source = value.toHash();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.insert(it.key(), normalized(it.value()));
        return map;
    }
    default:
        refuse(value, "unsupported type");
    }
}

void UserDefaults::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUserDefaults) << "Settings could not be read:" << m_filePath << file.errorString();
        return;
    }
    QJsonObject stored;
    try {
        stored = json::Object(json::parse(file.readAll())).raw();
    } catch (const json::JsonError &error) {
        qCWarning(lcUserDefaults) << "Settings file is damaged:" << m_filePath << error.what();
        return;
    }
    // One damaged entry costs that setting only.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        try {
            m_values.insert(it.key(), decode(it.value(), it.key()));
        } catch (const json::JsonError &error) {
            qCWarning(lcUserDefaults) << "Setting is damaged:" << error.what();
        }
    }
}

QByteArray UserDefaults::encoded() const
{
    QJsonObject stored;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        stored.insert(it.key(), encode(it.value()));
    return json::write(stored);
}

void UserDefaults::save()
{
    // A background write still waiting holds older values than these.
    if (m_writer)
        m_writer->discard();
    writeFile(m_filePath, encoded());
}

} // namespace nvl
