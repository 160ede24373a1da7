#include "skills/SkillSearchClient.h"

#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "skills/SkillLink.h"
#include "website/UpdateError.h"

#include <QSet>
#include <map>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString searchFolder = u"research-search/v1/"_s;
const QString skillsSection = u"skills"_s;

// The announcement of one shard file in the manifest.
struct Shard
{
    QString section;
    QString path;
    QString sha256;
    qint64 bytes = 0;
    qint64 documents = 0;
    qint64 passages = 0;
};

struct LocaleRecord
{
    QString locale;
    std::optional<Shard> skillsShard;
};

struct Manifest
{
    qint64 schemaVersion = 0;
    QList<LocaleRecord> locales;
};

struct Passage
{
    QString text;
    std::optional<QString> anchor;
};

struct Document
{
    Url url; // may carry a fragment
    QString title;
    QList<Passage> passages;
};

// The shard file.
struct Corpus
{
    qint64 schemaVersion = 0;
    QString locale;
    QString section;
    QList<Document> documents;
};

Shard decodeShard(const json::Object &object)
{
    return {object.string(u"section"_s), object.string(u"path"_s), object.string(u"sha256"_s),
        object.integer(u"bytes"_s), object.integer(u"documents"_s), object.integer(u"passages"_s)};
}

Manifest decodeManifest(const QByteArray &bytes)
{
    const json::Object object(json::parse(bytes));
    Manifest manifest;
    manifest.schemaVersion = object.integer(u"schemaVersion"_s);
    const json::Array locales = object.array(u"locales"_s);
    for (qsizetype index = 0; index < locales.size(); ++index) {
        const json::Object record = locales.object(index);
        std::optional<Shard> shard;
        if (const std::optional<json::Object> announced = record.optionalObject(u"skillsShard"_s))
            shard = decodeShard(*announced);
        manifest.locales.append({record.string(u"locale"_s), std::move(shard)});
    }
    return manifest;
}

Url decodeURL(const json::Object &object, const QString &key)
{
    const QString text = object.string(key);
    Url url(text);
    if (!url.isValid())
        throw json::JsonError(object.path().isEmpty() ? key : object.path() + u'.' + key, u"not a URL"_s);
    return url;
}

Corpus decodeCorpus(const QByteArray &bytes)
{
    const json::Object object(json::parse(bytes));
    Corpus corpus;
    corpus.schemaVersion = object.integer(u"schemaVersion"_s);
    corpus.locale = object.string(u"locale"_s);
    corpus.section = object.string(u"section"_s);
    const json::Array documents = object.array(u"documents"_s);
    for (qsizetype index = 0; index < documents.size(); ++index) {
        const json::Object entry = documents.object(index);
        Document document {decodeURL(entry, u"url"_s), entry.string(u"title"_s), {}};
        const json::Array passages = entry.array(u"passages"_s);
        for (qsizetype at = 0; at < passages.size(); ++at) {
            const json::Object passage = passages.object(at);
            document.passages.append({passage.string(u"text"_s), passage.optionalString(u"anchor"_s)});
        }
        corpus.documents.append(std::move(document));
    }
    return corpus;
}

// Where the shard of `code` with that digest must be: its name carries the digest's
// first twelve digits, so a changed shard is a new file to every cache on the way.
QString expectedShardPath(const QString &code, const QString &sha256)
{
    return searchFolder + code + u"/skills."_s + sha256.left(12) + u".json"_s;
}

bool announcementHolds(const Shard &shard, const QString &expectedPath)
{
    return shard.section == skillsSection && ReaderBytes::isDigest(shard.sha256) && shard.path == u'/' + expectedPath
        && shard.bytes >= 1 && shard.bytes <= SkillSearchClient::maxShardBytes && shard.documents >= 0
        && shard.documents <= SkillSearchClient::maxDocuments && shard.passages >= shard.documents
        && shard.passages <= SkillSearchClient::maxPassages;
}

// The corpus agrees with its announcement and every document is a distinct skill page
// of the language, with a title and passages that all have text.
bool corpusHolds(const Corpus &corpus, const Shard &shard, Language language)
{
    const QString code = raw(language);
    if (corpus.schemaVersion != 1 || corpus.locale != code || corpus.section != skillsSection)
        return false;
    if (corpus.documents.size() != shard.documents)
        return false;
    QSet<SkillLink> links;
    for (const Document &document : corpus.documents) {
        if (const std::optional<SkillLink> link = SkillLink::from(document.url))
            links.insert(*link);
        else
            return false; // a document that is no skill page
    }
    // Two documents for one page (their URLs differing only by fragment) are one too many.
    if (links.size() != corpus.documents.size())
        return false;
    for (const SkillLink &link : std::as_const(links)) {
        if (link.language != language)
            return false;
    }
    qint64 passages = 0;
    for (const Document &document : corpus.documents)
        passages += document.passages.size();
    if (passages != shard.passages)
        return false;
    for (const Document &document : corpus.documents) {
        if (document.title.isEmpty() || document.passages.isEmpty())
            return false;
        for (const Passage &passage : document.passages) {
            if (passage.text.isEmpty())
                return false;
        }
    }
    return true;
}

std::optional<QString> fragmentOf(const Url &url)
{
    if (!url.url().hasFragment())
        return std::nullopt;
    // Decoded, because the hit's website address encodes its anchor again.
    return url.url().fragment(QUrl::FullyDecoded);
}

QList<SkillSearchHit> hitsIn(const Corpus &corpus, const QString &query)
{
    QList<SkillSearchHit> hits;
    for (const Document &document : corpus.documents) {
        const std::optional<SkillLink> link = SkillLink::from(document.url);
        if (!link)
            continue;
        for (const Passage &passage : document.passages) {
            if (!SkillSearchHit::matches(passage.text, query))
                continue;
            hits.append(
                {*link, document.title, passage.text, passage.anchor ? passage.anchor : fragmentOf(document.url)});
            break;
        }
    }
    return hits;
}

// What a client and its running searches share: a search outlives a client destroyed
// while it waits.
struct SearchState
{
    struct Cached
    {
        QDateTime date;
        Corpus corpus;
    };

    std::shared_ptr<UpdateTransport> transport;
    const Clock *clock = nullptr;
    std::map<Language, Cached> cached;
};

// Younger than the cache's lifetime. A stamp in the future (the system time was set
// back) is not trusted: it would keep a corpus for as long as the clock is behind.
bool isFresh(const QDateTime &stamp, const QDateTime &now)
{
    const qint64 age = stamp.msecsTo(now);
    return age >= 0 && age < std::chrono::milliseconds(SkillSearchClient::cacheLifetime).count();
}

QCoro::Task<QByteArray> fetch(std::shared_ptr<UpdateTransport> transport, QString path, qint64 limit)
{
    const Url url(website().text() + u'/' + path);
    co_return co_await transport->data(url, limit);
}

QCoro::Task<std::optional<Corpus>> verifiedCorpus(std::shared_ptr<SearchState> state, Language language)
{
    if (const auto entry = state->cached.find(language);
        entry != state->cached.end() && isFresh(entry->second.date, state->clock->now()))
        co_return entry->second.corpus;

    const std::shared_ptr<UpdateTransport> transport = state->transport;
    const QString code = raw(language);
    const QByteArray manifestBytes
        = co_await fetch(transport, searchFolder + u"manifest.json"_s, SkillSearchClient::maxManifestBytes);
    const Manifest manifest = decodeManifest(manifestBytes);
    QList<LocaleRecord> records;
    for (const LocaleRecord &record : manifest.locales) {
        if (record.locale == code)
            records.append(record);
    }
    if (manifest.schemaVersion != 1 || records.size() != 1)
        throw UpdateError::invalid();
    if (!records.first().skillsShard)
        co_return std::nullopt;
    const Shard shard = *records.first().skillsShard;

    const QString path = expectedShardPath(code, shard.sha256);
    if (!announcementHolds(shard, path))
        throw UpdateError::invalid();
    const QByteArray shardBytes = co_await fetch(transport, path, shard.bytes);
    if (shardBytes.size() != shard.bytes || ReaderBytes::digest(shardBytes) != shard.sha256)
        throw UpdateError::integrity();
    Corpus corpus = decodeCorpus(shardBytes);
    if (!corpusHolds(corpus, shard, language))
        throw UpdateError::invalid();

    // Stamped when stored, so the two minutes count from the verified fetch.
    state->cached.insert_or_assign(language, SearchState::Cached {state->clock->now(), corpus});
    co_return corpus;
}

QCoro::Task<QList<SkillSearchHit>> searchCorpus(std::shared_ptr<SearchState> state, QString query, Language language)
{
    if (query.trimmed().isEmpty())
        co_return {};
    const std::optional<Corpus> corpus = co_await verifiedCorpus(std::move(state), language);
    if (!corpus)
        co_return {};
    co_return hitsIn(*corpus, query);
}

} // namespace

struct SkillSearchClient::State : SearchState
{
};

SkillSearchClient::SkillSearchClient(std::shared_ptr<UpdateTransport> transport, const Clock &clock)
    : m_state(std::make_shared<State>())
{
    m_state->transport = std::move(transport);
    m_state->clock = &clock;
}

SkillSearchClient::~SkillSearchClient() = default;

const std::shared_ptr<UpdateTransport> &SkillSearchClient::transport() const
{
    return m_state->transport;
}

void SkillSearchClient::setTransport(std::shared_ptr<UpdateTransport> transport)
{
    m_state->transport = std::move(transport);
}

QCoro::Task<QList<SkillSearchHit>> SkillSearchClient::search(QString query, Language language)
{
    return searchCorpus(m_state, std::move(query), language);
}

} // namespace nvl
