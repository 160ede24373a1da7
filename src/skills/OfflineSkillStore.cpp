#include "skills/OfflineSkillStore.h"

#include "library/ReaderBytes.h"
#include "library/ReaderResource.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "skills/SkillManual.h"
#include "website/DownloadCancelled.h"
#include "website/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString recordName = u"skill.json"_s;
const QString manualMIME = u"application/pdf"_s;

// ---------------------------------------------------------------------------------------
// The serial queue: the store's own code runs as its tasks, one at a time on one worker
// thread, in the order they were queued. It is a queue and not a lock, so a call that
// waits for the network holds nothing and other calls go on meanwhile.

class SerialQueue
{
public:
    SerialQueue() { m_pool.setMaxThreadCount(1); }

    QThreadPool &pool() { return m_pool; }

private:
    QThreadPool m_pool;
};

// `QueuedStep<T> step(queue, work); T value = co_await step;` runs `work` as the queue's
// next task and resumes the waiting coroutine from its own thread's event loop with the
// value, or rethrows what `work` threw. Keep the awaiter a named variable: GCC 12
// destroys temporaries of a co_await expression twice.
template<typename Result> class QueuedStep
{
public:
    QueuedStep(SerialQueue &queue, std::function<Result()> work)
        : m_queue(queue)
        , m_work(std::move(work))
        , m_outcome(std::make_shared<Outcome>())
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Made on the waiting thread, so the resumption is queued to that thread.
        auto *receiver = new QObject;
        m_queue.pool().start([work = m_work, outcome = m_outcome, receiver, waiter] {
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    outcome->value.emplace(work());
            } catch (...) {
                outcome->failure = std::current_exception(); // rethrown on the waiting thread
            }
            QMetaObject::invokeMethod(
                receiver,
                [receiver, waiter] {
                    receiver->deleteLater();
                    waiter.resume();
                },
                Qt::QueuedConnection);
        });
    }

    Result await_resume()
    {
        if (m_outcome->failure)
            std::rethrow_exception(m_outcome->failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_outcome->value);
    }

private:
    struct Empty
    {
    };
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, Empty, Result>> value;
        std::exception_ptr failure;
    };

    SerialQueue &m_queue;
    std::function<Result()> m_work;
    std::shared_ptr<Outcome> m_outcome;
};

// ---------------------------------------------------------------------------------------
// The record, "skill.json".

struct Record
{
    qint64 schema = 0;
    QByteArray body; // the body's JSON as UTF-8
    QString bodySHA256;
    std::optional<ReaderResource> manual;
};

QByteArray encodeRecord(const Record &record)
{
    QJsonObject object {
        {u"schema"_s, record.schema},
        {u"body"_s, QString::fromLatin1(record.body.toBase64())},
        {u"bodySHA256"_s, record.bodySHA256},
    };
    if (record.manual)
        object.insert(u"manual"_s, record.manual->toJson());
    return json::write(object);
}

Record decodeRecord(const QByteArray &bytes)
{
    const json::Object object(json::parse(bytes));
    Record record;
    record.schema = object.integer(u"schema"_s);
    record.body = object.bytes(u"body"_s);
    record.bodySHA256 = object.string(u"bodySHA256"_s);
    if (object.has(u"manual"_s))
        record.manual = ReaderResource::fromJson(object.value(u"manual"_s));
    return record;
}

// ---------------------------------------------------------------------------------------
// The file system. Folders and files are opened without following symbolic links, so
// what passes a check is what is read.

class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A real folder: not a symbolic link, whatever it points at.
bool isDirectory(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString folderOf(const QString &root, const QString &key)
{
    return QDir(root).filePath(key);
}

// The whole file `name` in the folder `key` of the root, or nothing: the root and the
// folder must be real folders, the file a regular file (no link, no device, no pipe) of
// 1 to `limit` bytes. The size is known before a byte is read.
std::optional<QByteArray> readFile(const QString &root, const QString &key, const QString &name, qint64 limit)
{
    const Descriptor rootFolder(::open(QFile::encodeName(root).constData(), folderFlags));
    if (!rootFolder.isOpen())
        return std::nullopt;
    const Descriptor folder(::openat(rootFolder.get(), QFile::encodeName(key).constData(), folderFlags));
    if (!folder.isOpen())
        return std::nullopt;
    // O_NONBLOCK keeps a pipe planted under the name from blocking the open.
    const Descriptor file(
        ::openat(folder.get(), QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 1 || status.st_size > limit)
        return std::nullopt;

    QByteArray data(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t count = ::read(file.get(), data.data() + filled, size_t(data.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break; // the file shrank; its digest tells
        filled += count;
    }
    if (filled == 0)
        return std::nullopt;
    data.truncate(filled);
    return data;
}

// Writes `bytes` as `name` into the link's folder, making the root and the folder when
// missing. The folder's name is the link's storage key, a digest, so no text from the
// page or the record ever names a path.
void atomicWrite(const QString &root, const SkillLink &link, const QString &name, const QByteArray &bytes)
{
    AtomicFile::ensureDirectory(root);
    if (!isDirectory(root))
        throw UpdateError::integrity();
    const QString folder = folderOf(root, link.storageKey());
    if (!isDirectory(folder) && ::mkdir(QFile::encodeName(folder).constData(), 0777) != 0)
        throw FileError(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!isDirectory(folder))
        throw UpdateError::integrity();
    AtomicFile::removeLeftovers(folder);
    // The rename replaces whatever stands at the target, a planted symbolic link too.
    AtomicFile::write(QDir(folder).filePath(name), bytes);
}

// ---------------------------------------------------------------------------------------
// Saved skills.

struct Saved
{
    SkillBody body;
    Record record;
};

// The verified skill in the root's folder `key`, or nothing.
std::optional<Saved> loadRecord(const QString &root, const QString &key)
{
    const std::optional<QByteArray> bytes = readFile(root, key, recordName, OfflineSkillStore::maxRecordBytes);
    if (!bytes)
        return std::nullopt;
    try {
        Record record = decodeRecord(*bytes);
        if (record.schema != OfflineSkillStore::schema || ReaderBytes::digest(record.body) != record.bodySHA256)
            return std::nullopt;
        SkillBody body = SkillBody::fromJson(json::parse(record.body));
        // The stored link is canonical and names the language of its path, and it is the
        // link this folder belongs to: a folder copied under another key is refused.
        if (SkillLink::from(body.link.url) != body.link || body.link.storageKey() != key)
            return std::nullopt;
        if (body.title().isEmpty())
            return std::nullopt;
        const std::optional<Url> recordedManual
            = record.manual ? std::optional<Url>(record.manual->url) : std::optional<Url>();
        if (body.manualURL != recordedManual)
            return std::nullopt;
        if (record.manual
            && (!record.manual->valid() || record.manual->mimeType != manualMIME
                || !SkillManual::isAllowed(record.manual->url, body.link.url)))
            return std::nullopt;
        return Saved {std::move(body), std::move(record)};
    } catch (const json::JsonError &) {
        return std::nullopt; // a record that does not decode is no saved skill
    }
}

std::optional<Saved> load(const QString &root, const SkillLink &link)
{
    std::optional<Saved> saved = loadRecord(root, link.storageKey());
    if (!saved || saved->body.link != link)
        return std::nullopt;
    return saved;
}

void stopIfRequested(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw DownloadCancelled();
}

// Writes a downloaded skill: the manual first, the record last, so the record never
// names a manual that is not on disk.
SkillBody save(const QString &root, const SkillLink &link, SkillBody body, const std::optional<QByteArray> &manual,
    const std::stop_token &stop)
{
    std::optional<ReaderResource> description;
    if (manual && body.manualURL) {
        description = ReaderResource {
            *body.manualURL, manualMIME, manual->size(), ReaderBytes::digest(*manual), std::nullopt, std::nullopt};
        atomicWrite(root, link, description->sha256 + u".pdf"_s, *manual);
    }
    stopIfRequested(stop);
    const QByteArray bodyBytes = json::write(body.toJson());
    const QByteArray record
        = encodeRecord({OfflineSkillStore::schema, bodyBytes, ReaderBytes::digest(bodyBytes), description});
    // A record that could never be read back would make a failed download look saved.
    if (record.size() > OfflineSkillStore::maxRecordBytes)
        throw UpdateError::invalid();
    atomicWrite(root, link, recordName, record);
    return body;
}

QByteArray readManual(const QString &root, const SkillLink &link)
{
    const std::optional<Saved> saved = load(root, link);
    if (!saved || !saved->record.manual)
        throw UpdateError::integrity();
    const ReaderResource &manual = *saved->record.manual;
    const std::optional<QByteArray> bytes = readFile(root, link.storageKey(), manual.sha256 + u".pdf"_s, manual.bytes);
    if (!bytes || !manual.matches(*bytes, manualMIME))
        throw UpdateError::integrity();
    return SkillManual::verified(*bytes);
}

QList<SkillSearchHit> searchSaved(const QString &root, const QString &query, Language language)
{
    if (!isDirectory(root))
        return {};
    // Hidden entries are left out of the listing; the order is that of the folder names.
    QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::stable_sort(names.begin(), names.end());

    QList<SkillSearchHit> hits;
    for (const QString &name : std::as_const(names)) {
        if (!ReaderBytes::isDigest(name))
            continue;
        const std::optional<Saved> saved = loadRecord(root, name);
        if (!saved || saved->body.link.language != language)
            continue;
        const auto block = std::find_if(saved->body.blocks.cbegin(), saved->body.blocks.cend(),
            [&query](const SkillBody::Block &block) { return SkillSearchHit::matches(block.text, query); });
        if (block != saved->body.blocks.cend())
            hits.append({saved->body.link, saved->body.title(), block->text, std::nullopt});
    }
    return hits;
}

// ---------------------------------------------------------------------------------------
// The calls. Each works on the shared state it was given, so it may outlive the store.

struct StoreState
{
    QString root;
    std::shared_ptr<UpdateTransport> transport;
    SerialQueue queue;
};

template<typename Result> QCoro::Task<Result> onQueue(std::shared_ptr<StoreState> state, std::function<Result()> work)
{
    QueuedStep<Result> step(state->queue, std::move(work));
    co_return co_await step;
}

QCoro::Task<SkillBody> downloadSkill(std::shared_ptr<StoreState> state, SkillLink link, std::stop_token stop)
{
    // Kept here: the manual's download borrows it.
    const std::shared_ptr<UpdateTransport> transport = state->transport;
    const QByteArray page = co_await transport->data(link.url, SkillBody::maxHTML);
    // The transport cannot be told to stop, so a stop that came while the page was
    // fetched is seen when it arrives, as if the fetch had been cancelled: no manual is
    // fetched for a download nobody waits for.
    stopIfRequested(stop);
    QueuedStep<SkillBody> parsing(state->queue, [page, link] { return SkillBody::parse(page, link); });
    SkillBody body = co_await parsing;

    std::optional<QByteArray> manual;
    if (body.manualURL)
        manual = co_await SkillManual::download(*body.manualURL, *transport);
    QueuedStep<SkillBody> saving(
        state->queue, [root = state->root, link, body, manual, stop] { return save(root, link, body, manual, stop); });
    co_return co_await saving;
}

} // namespace

struct OfflineSkillStore::State : StoreState
{
};

OfflineSkillStore::OfflineSkillStore(QString root, std::shared_ptr<UpdateTransport> transport)
    : m_state(std::make_shared<State>())
{
    m_state->root = std::move(root);
    m_state->transport = std::move(transport);
}

OfflineSkillStore::~OfflineSkillStore() = default;

const QString &OfflineSkillStore::root() const
{
    return m_state->root;
}

const std::shared_ptr<UpdateTransport> &OfflineSkillStore::transport() const
{
    return m_state->transport;
}

QCoro::Task<SkillBody> OfflineSkillStore::download(SkillLink link, std::stop_token stop)
{
    return downloadSkill(m_state, std::move(link), std::move(stop));
}

QCoro::Task<std::optional<SkillBody>> OfflineSkillStore::saved(SkillLink link)
{
    return onQueue<std::optional<SkillBody>>(m_state, [root = m_state->root, link]() -> std::optional<SkillBody> {
        if (std::optional<Saved> saved = load(root, link))
            return std::move(saved->body);
        return std::nullopt;
    });
}

QCoro::Task<QByteArray> OfflineSkillStore::manual(SkillLink link)
{
    return onQueue<QByteArray>(m_state, [root = m_state->root, link] { return readManual(root, link); });
}

QCoro::Task<QList<SkillSearchHit>> OfflineSkillStore::search(QString query, Language language)
{
    return onQueue<QList<SkillSearchHit>>(
        m_state, [root = m_state->root, query, language] { return searchSaved(root, query, language); });
}

} // namespace nvl
