#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "platform/Bundle.h"
#include "platform/Json.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaType>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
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

// The file read front to back through one small buffer that is reused. A snapshot's
// text runs to tens of megabytes, and memory of that size, freshly mapped (a whole-file
// buffer, or a mapping of the file), costs more to touch the first time than all the
// work done in it; the system copies the file's pages into a warm buffer far faster.
//
// No more than `limit` bytes are taken: a file that has grown since its size was checked,
// or never ends (a device), stops there and is past the limit.
class FileText
{
public:
    static constexpr qsizetype bufferSize = 256 * 1024; // a multiple of four: see DataValues

    FileText(QFile &file, qint64 limit)
        : m_file(file)
        , m_limit(limit)
    {
    }

    // What is buffered and not yet consumed, read on when nothing is; empty at the end of
    // the file (or at a failed read, which leaves the text cut short, so the parse refuses it)
    // and past the limit.
    QByteArrayView available()
    {
        if (m_at == m_buffer.size() && !m_pastLimit) {
            m_offset += m_buffer.size();
            // One byte more than the limit leaves tells a file that runs past it.
            const qint64 wanted = std::min<qint64>(bufferSize, m_limit - m_offset + 1);
            m_buffer.resize(wanted);
            const qint64 read = m_file.read(m_buffer.data(), wanted);
            m_buffer.resize(std::max<qint64>(read, 0));
            m_at = 0;
            if (m_offset + m_buffer.size() > m_limit) {
                m_pastLimit = true;
                m_buffer.resize(0);
            }
        }
        return QByteArrayView(m_buffer).sliced(m_at);
    }

    void consume(qsizetype count) { m_at += count; }

    // The position in the file of the first byte not consumed.
    qint64 offset() const { return m_offset + m_at; }

    bool pastLimit() const { return m_pastLimit; }

private:
    QFile &m_file;
    const qint64 m_limit;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_offset = 0;
    bool m_pastLimit = false;
};

// Where the text of a string lies in the file: its bytes between the quotes.
struct FileSpan
{
    qint64 offset = 0;
    qint64 length = 0;
};

// The text of every string that is the value of a member named "data" (the tag of bytes),
// cut out of the file before it is parsed: a snapshot's Base64 runs to tens of megabytes,
// and Qt's parser would copy it into a string twice that size before it is decoded.
// Each such value is replaced by its index in `values`, so every "data" string the parser
// then gives is one of these; the value itself is read from the file when it is decoded.
struct CutText
{
    QByteArray text;
    QList<FileSpan> values;
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The string a raw piece between quotes stands for; nullopt when it is not valid JSON.
std::optional<QString> unescaped(QByteArrayView raw)
{
    if (!raw.contains('\\'))
        return QString::fromUtf8(raw);
    try {
        const QJsonValue value = json::parse('"' + raw.toByteArray() + '"');
        return value.toString();
    } catch (const json::JsonError &) {
        return std::nullopt;
    }
}

CutText cutDataValues(FileText &file)
{
    CutText cut;
    bool afterDataKey = false; // the last token was the string "data"
    bool atDataValue = false; // ... followed by its colon
    while (true) {
        QByteArrayView view = file.available();
        if (view.isEmpty())
            return cut;
        // Between strings.
        qsizetype at = 0;
        for (; at < view.size() && view[at] != '"'; ++at) {
            const char c = view[at];
            if (c == ':') {
                atDataValue = afterDataKey;
                afterDataKey = false;
            } else if (!isJsonSpace(c)) {
                afterDataKey = atDataValue = false;
            }
        }
        cut.text.append(view.first(at));
        file.consume(at);
        if (at == view.size())
            continue;
        // A string: it ends at the first quote that no backslash escapes.
        cut.text.append('"');
        file.consume(1);
        const qint64 start = file.offset();
        const bool dataValue = atDataValue;
        QByteArray shortText; // the first bytes of another string, enough to tell "data"
        bool escaped = false;
        bool closed = false;
        while (!closed) {
            view = file.available();
            if (view.isEmpty())
                return cut; // unterminated: the parser refuses the text
            const char *const begin = view.data();
            const char *const stop = begin + view.size();
            const char *p = begin;
            const char *quote = nullptr; // the next quote at or after p, once looked for
            bool lookedForQuote = false;
            while (p < stop) {
                if (escaped) {
                    escaped = false;
                    ++p;
                    continue;
                }
                if (!lookedForQuote || (quote && quote < p)) {
                    quote = static_cast<const char *>(std::memchr(p, '"', size_t(stop - p)));
                    lookedForQuote = true;
                }
                const char *const limit = quote ? quote : stop;
                if (const auto *slash = static_cast<const char *>(std::memchr(p, '\\', size_t(limit - p)))) {
                    p = slash + 1;
                    escaped = true;
                } else {
                    p = limit;
                    closed = quote != nullptr;
                    break;
                }
            }
            const qsizetype end = p - begin;
            if (!dataValue) {
                cut.text.append(view.first(end));
                if (shortText.size() <= 32)
                    shortText.append(view.first(std::min<qsizetype>(end, 33 - shortText.size())));
            }
            file.consume(end);
        }
        const qint64 length = file.offset() - start;
        file.consume(1);
        if (dataValue) {
            cut.text.append(QByteArray::number(cut.values.size()));
            cut.values.append({start, length});
            afterDataKey = false;
        } else {
            afterDataKey = length <= 32 && unescaped(shortText) == u"data"_s;
        }
        cut.text.append('"');
        atDataValue = false;
    }
}

// The "data" values cut out of the file, decoded as the parsed entries ask for them.
class DataValues
{
public:
    DataValues(QFile &file, QList<FileSpan> spans)
        : m_file(file)
        , m_spans(std::move(spans))
    {
    }

    qsizetype size() const { return m_spans.size(); }

    // The bytes of the value at `index`, when its text is Base64 in the form the store
    // writes, decoded a buffer at a time straight into the result.
    std::optional<QByteArray> strict(qsizetype index)
    {
        const FileSpan span = m_spans.at(index);
        if (span.length % 4 != 0)
            return std::nullopt;
        // The padding, which the last two characters tell, gives the size of the bytes.
        const QByteArray ending = span.length > 0 ? read(span.offset + span.length - 2, 2) : QByteArray();
        if (ending.size() != std::min<qint64>(span.length, 2) || !m_file.seek(span.offset))
            return std::nullopt;
        const qsizetype padding = ending.endsWith("==") ? 2 : ending.endsWith('=') ? 1 : 0;
        QByteArray bytes(span.length / 4 * 3 - padding, Qt::Uninitialized);
        char *out = bytes.data();
        m_buffer.resize(FileText::bufferSize);
        for (qint64 done = 0; done < span.length;) {
            const qint64 wanted = std::min<qint64>(FileText::bufferSize, span.length - done);
            if (m_file.read(m_buffer.data(), wanted) != wanted)
                return std::nullopt;
            const QByteArrayView part(m_buffer.constData(), wanted);
            const bool last = done + wanted == span.length;
            // Padding stands at the end only.
            if ((!last && part.endsWith('=')) || !base64::decodeStrictInto(part, out))
                return std::nullopt;
            out += wanted / 4 * 3;
            done += wanted;
        }
        return bytes;
    }

    // The raw text of the value at `index`, escapes and all.
    std::optional<QByteArray> raw(qsizetype index)
    {
        const FileSpan span = m_spans.at(index);
        QByteArray text = read(span.offset, span.length);
        if (text.size() != span.length)
            return std::nullopt;
        return text;
    }

private:
    QByteArray read(qint64 offset, qint64 length)
    {
        if (!m_file.seek(offset))
            return {};
        return m_file.read(length);
    }

    QFile &m_file;
    QList<FileSpan> m_spans;
    QByteArray m_buffer;
};

QVariant decode(const QJsonValue &stored, const QString &path, DataValues &dataValues)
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
        // Every "data" string was cut out before the parse and stands here as its index.
        bool ok = false;
        const qsizetype index = object.string(tag).toLongLong(&ok);
        if (!ok || index < 0 || index >= dataValues.size())
            throw json::JsonError(inner, u"expected Base64 text"_s);
        if (std::optional<QByteArray> bytes = dataValues.strict(index))
            return *std::move(bytes);
        const std::optional<QByteArray> raw = dataValues.raw(index);
        const std::optional<QString> text = raw ? unescaped(*raw) : std::nullopt;
        if (!text)
            throw json::JsonError(inner, u"expected Base64 text"_s);
        const auto bytes = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throw json::JsonError(inner, u"expected Base64 text"_s);
        return *bytes;
    }
    if (tag == listTag) {
        const json::Array array = object.array(tag);
        QVariantList items;
        for (qsizetype index = 0; index < array.size(); ++index)
            items.append(decode(array.value(index), inner + u'[' + QString::number(index) + u']', dataValues));
        return items;
    }
    if (tag == dictTag) {
        const json::Object members = object.object(tag);
        QVariantMap map;
        for (const QString &key : members.keys())
            map.insert(key, decode(members.value(key), inner + u'.' + key, dataValues));
        return map;
    }
    throw json::JsonError(path, u"unknown type "_s + tag);
}

// The keys of a map in the order Qt's JSON object keeps and writes them.
QStringList jsonOrder(const QStringList &keys)
{
    QJsonObject object;
    for (const QString &key : keys)
        object.insert(key, QJsonValue());
    return object.keys();
}

// The stored text as it is made: whole in memory, or, given a sink, handed on in pieces
// of about `pieceSize` so that a snapshot's Base64 never stands whole in memory (on the
// way to the disk, touching tens of megabytes of fresh memory costs more than encoding).
class EncodedText
{
public:
    static constexpr qsizetype pieceSize = 256 * 1024;

    explicit EncodedText(const AtomicFile::Sink *sink = nullptr, qsizetype sizeHint = 0)
        : m_sink(sink)
    {
        m_text.reserve(sink ? pieceSize + 1024 : sizeHint);
    }

    void append(QByteArrayView text)
    {
        m_text.append(text);
        handOnWhenFull();
    }
    void append(char c) { m_text.append(c); }

    // `bytes` as Base64.
    void appendBytes(QByteArrayView bytes)
    {
        if (!m_sink) {
            base64::append(m_text, bytes);
            return;
        }
        // Whole groups of three bytes per piece: only the last piece may end in padding.
        constexpr qsizetype bytesPerPiece = pieceSize / 4 * 3;
        for (qsizetype at = 0; at < bytes.size(); at += bytesPerPiece) {
            base64::append(m_text, bytes.sliced(at, std::min(bytesPerPiece, bytes.size() - at)));
            handOnWhenFull();
        }
    }

    // The rest to the sink; or the whole text, when there is none.
    QByteArray finish()
    {
        if (!m_sink)
            return std::move(m_text);
        if (!m_text.isEmpty())
            (*m_sink)(m_text);
        m_text.resize(0);
        return {};
    }

private:
    void handOnWhenFull()
    {
        if (!m_sink || m_text.size() < pieceSize)
            return;
        (*m_sink)(m_text);
        m_text.resize(0); // keeps the capacity: the next piece reuses the same memory
    }

    const AtomicFile::Sink *m_sink;
    QByteArray m_text;
};

// Appends `value`'s stored form, exactly as json::write(encode(value)) writes it, with
// bytes written as Base64 straight into the text: through QJsonValue a snapshot's
// Base64 became a string of twice its size, then escaped and converted once more.
void appendEncoded(EncodedText &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        out.append("{\"data\":\"");
        out.appendBytes(value.toByteArray());
        out.append("\"}");
        return;
    case QMetaType::QVariantList: {
        out.append("{\"list\":[");
        const QVariantList items = value.toList();
        for (qsizetype index = 0; index < items.size(); ++index) {
            if (index > 0)
                out.append(',');
            appendEncoded(out, items.at(index));
        }
        out.append("]}");
        return;
    }
    case QMetaType::QVariantMap: {
        out.append("{\"dict\":{");
        const QVariantMap map = value.toMap();
        bool first = true;
        for (const QString &key : jsonOrder(map.keys())) {
            if (!first)
                out.append(',');
            first = false;
            out.append(json::write(QJsonValue(key)));
            out.append(':');
            appendEncoded(out, map.value(key));
        }
        out.append("}}");
        return;
    }
    default:
        out.append(json::write(encode(value)));
    }
}

// The whole file's text: `values` as one JSON object in Qt's order of keys.
void appendFile(EncodedText &out, const QVariantMap &values)
{
    out.append('{');
    bool first = true;
    for (const QString &key : jsonOrder(values.keys())) {
        if (!first)
            out.append(',');
        first = false;
        out.append(json::write(QJsonValue(key)));
        out.append(':');
        appendEncoded(out, values.value(key));
    }
    out.append('}');
}

// About the size of the values' stored form, so that the text grows in one step.
qsizetype encodedSizeHint(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return (value.toByteArray().size() + 2) / 3 * 4 + 16;
    case QMetaType::QString:
        return value.toString().size() * 3 + 16;
    case QMetaType::QVariantList: {
        qsizetype size = 16;
        for (const QVariant &item : value.toList())
            size += encodedSizeHint(item) + 1;
        return size;
    }
    case QMetaType::QVariantMap: {
        qsizetype size = 16;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            size += it.key().size() * 3 + 8 + encodedSizeHint(it.value());
        return size;
    }
    default:
        return 32;
    }
}

// Equal stored forms, compared without encoding them: QVariant's own == finds 3 equal to 3.0.
bool sameStored(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList left = a.toList(), right = b.toList();
        return std::equal(left.cbegin(), left.cend(), right.cbegin(), right.cend(), sameStored);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap left = a.toMap(), right = b.toMap();
        return left.keys() == right.keys()
            && std::equal(left.cbegin(), left.cend(), right.cbegin(), right.cend(), sameStored);
    }
    case QMetaType::Double:
        return encode(a) == encode(b);
    default:
        return a == b;
    }
}

void writeFile(const QString &filePath, const std::function<void(const AtomicFile::Sink &)> &produce)
{
    try {
        const QString folder = QFileInfo(filePath).absolutePath();
        AtomicFile::ensureDirectory(folder);
        AtomicFile::removeLeftovers(folder);
        AtomicFile::write(filePath, produce, 0600);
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
            writeFile(m_filePath, [&contents](const AtomicFile::Sink &sink) { sink(contents); });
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

UserDefaults::UserDefaults(QString filePath, qint64 sizeLimit, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_sizeLimit(sizeLimit)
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
    change({{key, value}});
}

void UserDefaults::setInBackground(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    if (!store(key, normalized(value)))
        return;
    if (setAsideUnreadFile()) {
        if (!m_writer)
            m_writer = std::make_unique<Writer>(m_filePath);
        m_writer->write(encoded());
    }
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

bool UserDefaults::store(const QString &key, QVariant value)
{
    const auto existing = m_values.constFind(key);
    // Compared in stored form: QVariant's own comparison finds 3 equal to 3.0.
    if (existing != m_values.constEnd() && sameStored(existing.value(), value))
        return false;
    m_values.insert(key, std::move(value));
    return true;
}

void UserDefaults::remove(const QString &key)
{
    change({}, {key});
}

void UserDefaults::change(const QVariantMap &values, const QStringList &removed)
{
    // Every value in normal form first: one that is refused leaves the store as it was.
    QVariantMap stored;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        stored.insert(it.key(), it.value().isValid() ? normalized(it.value()) : QVariant());
    QStringList changedKeys;
    for (const QString &key : removed) {
        if (!stored.contains(key) && m_values.remove(key) > 0)
            changedKeys.append(key);
    }
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const bool differs
            = it.value().isValid() ? store(it.key(), std::move(it.value())) : m_values.remove(it.key()) > 0;
        if (differs)
            changedKeys.append(it.key());
    }
    if (changedKeys.isEmpty())
        return;
    save();
    for (const QString &key : std::as_const(changedKeys))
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
    // Until the whole file is read, it holds more than the store will: it is kept.
    m_fileUnread = true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(lcUserDefaults) << "Settings could not be read:" << m_filePath << file.errorString();
        return;
    }
    // Refused before a byte of it is read: larger than any file this store writes.
    if (file.size() > m_sizeLimit) {
        qCWarning(lcUserDefaults) << "Settings file is too large:" << m_filePath << file.size() << "bytes";
        return;
    }
    FileText text(file, m_sizeLimit);
    CutText cut = cutDataValues(text);
    if (text.pastLimit()) {
        qCWarning(lcUserDefaults) << "Settings file is too large:" << m_filePath << "more than" << m_sizeLimit
                                  << "bytes";
        return;
    }
    QJsonObject stored;
    try {
        stored = json::Object(json::parse(cut.text)).raw();
    } catch (const json::JsonError &error) {
        qCWarning(lcUserDefaults) << "Settings file is damaged:" << m_filePath << error.what();
        return;
    }
    DataValues dataValues(file, std::move(cut.values));
    // One damaged entry costs that setting only.
    bool damaged = false;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        try {
            m_values.insert(it.key(), decode(it.value(), it.key(), dataValues));
        } catch (const json::JsonError &error) {
            qCWarning(lcUserDefaults) << "Setting is damaged:" << error.what();
            damaged = true;
        }
    }
    m_fileUnread = damaged;
}

QByteArray UserDefaults::encoded() const
{
    EncodedText out(nullptr, encodedSizeHint(QVariant(m_values)));
    appendFile(out, m_values);
    return out.finish();
}

void UserDefaults::save()
{
    // A background write still waiting holds older values than these.
    if (m_writer)
        m_writer->discard();
    if (!setAsideUnreadFile())
        return;
    // Encoded straight into the file, a piece at a time.
    writeFile(m_filePath, [this](const AtomicFile::Sink &sink) {
        EncodedText out(&sink);
        appendFile(out, m_values);
        out.finish();
    });
}

bool UserDefaults::setAsideUnreadFile()
{
    if (!m_fileUnread)
        return true;
    // Moved as it stands, a file, a link or a folder: QFile::rename never replaces what
    // already has the new name.
    QFile file(m_filePath);
    if (file.exists()) {
        const QString aside
            = m_filePath + u".unreadable-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss.zzz'Z'"_s);
        if (!file.rename(aside)) {
            qCWarning(lcUserDefaults) << "Settings are not saved: the file that could not be read cannot be set aside:"
                                      << m_filePath << file.errorString();
            return false;
        }
        qCWarning(lcUserDefaults) << "The settings file that could not be read is kept as" << aside;
    }
    m_fileUnread = false;
    return true;
}

} // namespace nvl
