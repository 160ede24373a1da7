// The content queries of LibraryDatabase: listings and search, categories, single
// entries and chapters, website links, articles and images.

#include "library/Article.h"
#include "library/ArticleReadingDetails.h"
#include "library/GraphemeClusters.h"
#include "library/Heading.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/SearchCancellationScope.h"
#include "library/SearchCancelled.h"
#include "library/SearchExcerpt.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "platform/UnicodeNormalizer.h"

#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

[[noreturn]] void failQuery(LibraryError::Kind kind)
{
    throw LibraryError(kind);
}

const QString listingOrder = u"date DESC, rank ASC, title COLLATE NOCASE ASC"_s;
const QString rankOrder = u"rank"_s;
const QString subCategorySeparator = u" \u00B7 "_s;
const QString bookReadingAnchor = u"offline-chapters"_s;
// The language in which books are written; other languages may list a book without
// translating its chapters.
constexpr Language chapterFallbackLanguage = Language::zh;

bool hasSubCategories(Shelf shelf)
{
    return shelf == Shelf::blog || shelf == Shelf::meditation;
}

// Search terms are compared with text that was composed and lower-cased the same way.
QString searchForm(const QString &word)
{
    return UnicodeNormalizer::normalized(word, QString::NormalizationForm_C).toLower();
}

// The text of a heading element's content as a reader sees it: tags gone, the entities a
// package writes read, white space collapsed, composed.
QString headingText(std::string_view content)
{
    QString text;
    bool inTag = false;
    for (const QChar c : QString::fromUtf8(content.data(), qsizetype(content.size()))) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>' && inTag)
            inTag = false;
        else if (!inTag)
            text += c;
    }
    text.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&#39;"_s, u"'"_s)
        .replace(u"&amp;"_s, u"&"_s);
    return UnicodeNormalizer::normalized(text.simplified(), QString::NormalizationForm_C);
}

// The body a hit's excerpt is taken from. A chapter's body may open with a heading that
// only repeats the chapter's title, which the reader leaves out of the page
// (Article::withoutRepeatedTitle): found there, the excerpt would be the row's own title.
std::string_view excerptedBody(std::string_view body, const Entry &entry)
{
    if (!entry.isChapter())
        return body;
    const std::size_t start = body.find_first_not_of(" \t\n\r\f");
    if (start == std::string_view::npos)
        return body;
    const std::string_view rest = body.substr(start);
    constexpr std::string_view idAttribute = " id=\"";
    if (rest.size() < 3 + idAttribute.size() || rest.substr(0, 2) != "<h" || rest[2] < '2' || rest[2] > '4'
        || rest.substr(3, idAttribute.size()) != idAttribute)
        return body;
    const std::size_t idEnd = rest.find('"', 3 + idAttribute.size());
    if (idEnd == std::string_view::npos || rest.substr(idEnd + 1, 1) != ">")
        return body;
    const std::string closing = std::string("</h") + rest[2] + '>';
    const std::size_t contentStart = idEnd + 2;
    const std::size_t closingAt = rest.find(closing, contentStart);
    if (closingAt == std::string_view::npos
        || headingText(rest.substr(contentStart, closingAt - contentStart))
            != UnicodeNormalizer::normalized(entry.title.simplified(), QString::NormalizationForm_C))
        return body;
    return rest.substr(closingAt + closing.size());
}

bool isAssetID(const QString &id)
{
    return id.size() == 64 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

bool isAcceptedImageType(const QString &mime)
{
    static const std::array<QString, 6> types {
        u"image/svg+xml"_s, u"image/jpeg"_s, u"image/webp"_s, u"image/png"_s, u"image/gif"_s, u"image/avif"_s};
    return std::find(types.cbegin(), types.cend(), mime) != types.cend();
}

// Holds a connection's lock over a few calls on it. The connection serves several
// threads, so SQLite locks it in every call, each column read included; its lock is
// recursive, and taken again by the thread that holds it, it costs no atomic operation.
// Held only over reads of a row, never over a step of a listing, which can take long.
class ConnectionLock
{
public:
    explicit ConnectionLock(sqlite3 *db)
        : m_mutex(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(m_mutex);
    }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock &) = delete;
    ConnectionLock &operator=(const ConnectionLock &) = delete;

private:
    sqlite3_mutex *m_mutex;
};

// Reads one listing row, or nothing for a row this program cannot show: an unknown
// language or shelf, or a page address off the official website.
std::optional<Entry> readEntry(const SqliteStatement &row)
{
    const std::optional<Language> language = languageFromRawUtf8(row.utf8(0));
    const std::optional<Shelf> shelf = shelfFromRawUtf8(row.utf8(2));
    if (!language || !shelf)
        return std::nullopt;
    // Every listed page is nearly always one of the website's: the website's own address
    // is parsed once and only each page's path is read.
    static const UrlOrigin websiteRoot(website().text() + u'/');
    Url url = websiteRoot.page(row.text(7));
    if (!isOfficialURL(url))
        return std::nullopt;

    Entry entry;
    entry.key = RecordKey {*language, row.text(1)};
    entry.shelf = *shelf;
    entry.title = row.text(3);
    entry.summary = row.text(4);
    entry.category = row.text(5);
    entry.date = row.text(6);
    entry.url = std::move(url);
    entry.parent = row.text(8);
    entry.order = row.int32(9);
    return entry;
}

// The path pieces of a link, each percent-decoded.
QStringList pathPieces(const QUrl &url)
{
    QStringList pieces;
    for (const QString &piece : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        pieces.append(QUrl::fromPercentEncoding(piece.toUtf8()));
    return pieces;
}

} // namespace

QStringList LibraryDatabase::searchWords(const QString &query)
{
    const QStringView considered
        = QStringView(query).first(GraphemeClusters::afterCharacters(query, queryCharacterLimit));
    QStringList words;
    qsizetype wordStart = -1;
    for (qsizetype index = 0; index <= considered.size() && words.size() < queryWordLimit; ++index) {
        // Unicode white space, line breaks included; all of it lies in the BMP.
        const bool space = index == considered.size() || considered.at(index).isSpace();
        if (space && wordStart >= 0) {
            words.append(considered.sliced(wordStart, index - wordStart).toString());
            wordStart = -1;
        } else if (!space && wordStart < 0) {
            wordStart = index;
        }
    }
    return words;
}

QList<Entry> LibraryDatabase::browse(Language language, Shelf shelf, const QString &query,
    const std::optional<QString> &category, bool includeSnippets, std::stop_token stop) const
{
    return listing(language, shelf, query, category, includeSnippets, stop);
}

SearchListing LibraryDatabase::browseExcerptingFirst(Language language, Shelf shelf, const QString &query,
    const std::optional<QString> &category, qsizetype excerptedRows, std::stop_token stop) const
{
    SearchListing found;
    found.query = query;
    found.entries = listing(language, shelf, query, category, true, stop, excerptedRows, &found.remainingRows);
    found.excerpted = found.entries.size() - found.remainingRows.size();
    return found;
}

void LibraryDatabase::addRemainingSnippets(SearchListing &listing, std::stop_token stop) const
{
    if (listing.complete())
        return;
    const QStringList words = searchWords(listing.query);
    const SearchExcerpt excerpts(words.join(u' '), words);
    SqliteStatement bodyQuery = statement(m_db, u"SELECT body FROM entries WHERE "_s + m_rowAddress + u"=?"_s);
    // Alone, each body read would be a read of its own, locking and checking the file
    // again; a statement left on its first row holds one read across all of them. The
    // reads are correct without it.
    SqliteStatement heldRead = statement(m_db, u"SELECT 1 FROM meta"_s);
    heldRead.step();
    // Built aside and moved in at the end, so that a stop leaves the listing as it was.
    QList<std::optional<SearchSnippet>> snippets;
    snippets.reserve(listing.remainingRows.size());
    for (qsizetype index = 0; index < listing.remainingRows.size(); ++index) {
        if (stop.stop_requested())
            throw SearchCancelled();
        const Entry &entry = listing.entries.at(listing.excerpted + index);
        snippets.append(
            excerpts.snippetOfUtf8(excerptedBody(readBody(bodyQuery, listing.remainingRows.at(index)), entry),
                entry.title, entry.summary, entry.category));
    }
    for (qsizetype index = 0; index < snippets.size(); ++index)
        listing.entries[listing.excerpted + index].searchSnippet = std::move(snippets[index]);
    listing.excerpted = listing.entries.size();
    listing.remainingRows.clear();
}

QList<Entry> LibraryDatabase::listing(Language language, Shelf shelf, const QString &query,
    const std::optional<QString> &category, bool includeSnippets, std::stop_token stop, qsizetype excerptedRows,
    QList<qint64> *remainingRows) const
{
    const QStringList words = searchWords(query);

    QStringList conditions {u"locale=?"_s};
    QStringList args {raw(language)};
    if (shelf != Shelf::all) {
        conditions.append(u"section=?"_s);
        args.append(raw(shelf));
    }
    if (words.isEmpty())
        conditions.append(u"parent=''"_s);
    if (category) {
        if (hasSubCategories(shelf)) {
            // A main category also lists the records of its sub-categories.
            conditions.append(u"(category=? OR instr(category, ?)=1)"_s);
            args.append(*category);
            args.append(*category + subCategorySeparator);
        } else {
            conditions.append(u"category=?"_s);
            args.append(*category);
        }
    }
    if (!words.isEmpty()) {
        QStringList placeholders;
        for (const QString &word : words) {
            placeholders.append(u"?"_s);
            args.append(searchForm(word));
        }
        conditions.append(u"reader_matches(title || ' ' || summary || ' ' || category || ' ' || search, "_s
            + placeholders.join(u',') + u')');
    }

    std::optional<SearchRequest> search;
    if (includeSnippets && !words.isEmpty())
        search = SearchRequest {words.join(u' '), words, excerptedRows, remainingRows};

    // reader_matches learns of a stop through this thread's scope while the statement steps.
    const SearchCancellationScope scope(stop);
    return entries(conditions.join(u" AND "_s), args, listingOrder, rowLimit, search, stop);
}

QList<Entry> LibraryDatabase::entries(const QString &where, const QStringList &args, const QString &order, int limit,
    const std::optional<SearchRequest> &search, std::stop_token stop) const
{
    const auto checkStop = [&search, &stop] {
        if (search && stop.stop_requested())
            throw SearchCancelled();
    };
    checkStop();

    QString columns = u"locale,id,section,title,summary,category,date,url,parent,rank"_s;
    // The body, the largest column, is read by rowid for each listed row only: selected
    // with the listing, every matching body would be copied through SQLite's sort. A
    // table without rowid has its bodies selected with the listing.
    const bool bodiesByRowid = search && !m_rowAddress.isEmpty();
    if (search)
        columns += u',' + (bodiesByRowid ? m_rowAddress : u"body"_s);
    SqliteStatement query = statement(m_db,
        u"SELECT "_s + columns + u" FROM entries WHERE "_s + where + u" ORDER BY "_s + order + u" LIMIT "_s
            + QString::number(limit),
        args);
    SqliteStatement bodyQuery;
    std::optional<SearchExcerpt> excerpts;
    if (search) {
        if (bodiesByRowid)
            bodyQuery = statement(m_db, u"SELECT body FROM entries WHERE "_s + m_rowAddress + u"=?"_s);
        excerpts.emplace(search->phrase, search->terms);
    }

    QList<Entry> result;
    // Grown row by row, the list would move every entry read so far each time it grows.
    result.reserve(std::min(limit, rowLimit));
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) {
        checkStop();
        std::optional<Entry> entry;
        std::string_view body;
        const bool remaining
            = excerpts && bodiesByRowid && search->remainingRows && result.size() >= search->excerptedRows;
        {
            const ConnectionLock lock(m_db);
            entry = readEntry(query);
            if (!entry)
                continue;
            if (remaining)
                search->remainingRows->append(query.int64(10));
            else if (excerpts)
                body = bodiesByRowid ? readBody(bodyQuery, query.int64(10)) : query.utf8(10);
        }
        if (excerpts && !remaining)
            entry->searchSnippet
                = excerpts->snippetOfUtf8(excerptedBody(body, *entry), entry->title, entry->summary, entry->category);
        result.append(std::move(*entry));
    }
    checkStop();
    if (step != SQLITE_DONE)
        failQuery(LibraryError::Kind::corrupt);
    return result;
}

std::string_view LibraryDatabase::readBody(SqliteStatement &bodyQuery, qint64 rowid)
{
    sqlite3_stmt *raw = bodyQuery.get();
    const ConnectionLock lock(sqlite3_db_handle(raw));
    sqlite3_reset(raw);
    if (sqlite3_bind_int64(raw, 1, rowid) != SQLITE_OK)
        failQuery(LibraryError::Kind::format);
    if (bodyQuery.step() != SQLITE_ROW)
        failQuery(LibraryError::Kind::corrupt);
    return bodyQuery.utf8(0);
}

QStringList LibraryDatabase::categories(Language language, Shelf shelf) const
{
    SqliteStatement query = statement(m_db,
        u"SELECT DISTINCT category FROM entries WHERE locale=? AND section=? AND parent='' AND category<>''"_s,
        {raw(language), raw(shelf)});
    QSet<QString> found;
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) {
        const QString category = primaryCategory(shelf, query.text(0));
        if (!category.isEmpty())
            found.insert(category);
    }
    if (step != SQLITE_DONE)
        failQuery(LibraryError::Kind::corrupt);
    return orderedCategories(shelf, found, language);
}

std::optional<Entry> LibraryDatabase::entry(const RecordKey &key) const
{
    return entryAt(key.locale, key.path);
}

std::optional<Entry> LibraryDatabase::entryAt(Language language, const QString &path) const
{
    QList<Entry> found = entries(u"locale=? AND id=?"_s, {raw(language), path}, rankOrder, 1, std::nullopt);
    if (found.isEmpty())
        return std::nullopt;
    return std::move(found.first());
}

QList<Entry> LibraryDatabase::chapters(const QString &parent, Language language) const
{
    const QString where = u"locale=? AND parent=?"_s;
    QList<Entry> found = entries(where, {raw(language), parent}, rankOrder, rowLimit, std::nullopt);
    if (found.isEmpty() && language != chapterFallbackLanguage)
        return entries(where, {raw(chapterFallbackLanguage), parent}, rankOrder, rowLimit, std::nullopt);
    return found;
}

std::optional<LinkedEntry> LibraryDatabase::linkedEntry(const Url &url, Language preferred) const
{
    if (!isWebLink(url) || url.url().host().isEmpty())
        return std::nullopt;
    const QString host = url.url().host(QUrl::FullyEncoded).toLower();
    if (host != websiteHost() && host != u"www."_s + websiteHost())
        return std::nullopt;

    QStringList pieces = pathPieces(url.url());
    Language language = preferred;
    if (!pieces.isEmpty()) {
        if (const std::optional<Language> segment = languageFromRaw(pieces.first())) {
            language = *segment;
            pieces.removeFirst();
        }
    }
    if (!pieces.isEmpty() && pieces.last() == u"index.html"_s)
        pieces.removeLast();
    if (pieces.isEmpty())
        return std::nullopt;

    const QString path = u'/' + pieces.join(u'/') + u'/';
    // "#" alone names no place in a page.
    const QString fragmentText = url.url().fragment(QUrl::FullyDecoded);
    const std::optional<QString> fragment
        = fragmentText.isEmpty() ? std::nullopt : std::optional<QString>(fragmentText);

    // A reflection is one item of a page; its fragment is part of its id, not a place in it.
    if (path.startsWith(u"/meditation/"_s)) {
        const QString keyPath = fragment ? path + u'#' + *fragment : path;
        if (std::optional<Entry> found = entryAt(language, keyPath))
            return LinkedEntry {std::move(*found), std::nullopt};
        return std::nullopt;
    }

    if (std::optional<Entry> found = entryAt(language, path))
        return LinkedEntry {std::move(*found), fragment};
    if (!path.startsWith(u"/books/"_s))
        return std::nullopt;
    // A book's reading page without an entry of its own opens the book at its chapters.
    if (path.endsWith(u"/read/"_s)) {
        if (std::optional<Entry> book = entryAt(language, path.chopped(5)))
            return LinkedEntry {std::move(*book), bookReadingAnchor};
    }
    // Chapters may exist only in the language the book is written in.
    if (path.contains(u"/read/"_s)) {
        if (std::optional<Entry> chapter = entryAt(chapterFallbackLanguage, path))
            return LinkedEntry {std::move(*chapter), fragment};
    }
    return std::nullopt;
}

Article LibraryDatabase::article(const RecordKey &key) const
{
    const QStringList args {raw(key.locale), key.path};
    SqliteStatement query = statement(m_db, u"SELECT body,headings FROM entries WHERE locale=? AND id=?"_s, args);
    if (query.step() != SQLITE_ROW)
        failQuery(LibraryError::Kind::unavailable);
    const QString body = query.text(0);
    const QString headingsText = query.text(1);
    query.finalize();

    Article article;
    article.details = readingDetails(key);
    // Unlike the reading details, broken headings are a broken package and are reported.
    article.headings = Heading::listFromJson(json::parse(headingsText.toUtf8()));
    article.body = body;
    return article;
}

ArticleReadingDetails LibraryDatabase::readingDetails(const RecordKey &key) const
{
    if (!m_hasReadingDetails)
        return ArticleReadingDetails::empty;
    // Reading details are optional extras of an article: any failure to read them
    // leaves them out and the article opens without them.
    try {
        SqliteStatement query = statement(
            m_db, u"SELECT data FROM reading_details WHERE locale=? AND id=?"_s, {raw(key.locale), key.path});
        if (query.step() != SQLITE_ROW)
            return ArticleReadingDetails::empty;
        return ArticleReadingDetails::fromJson(json::parse(query.text(0).toUtf8()));
    } catch (const LibraryError &) {
        return ArticleReadingDetails::empty;
    } catch (const json::JsonError &) {
        return ArticleReadingDetails::empty;
    }
}

std::optional<LibraryAsset> LibraryDatabase::asset(const QString &id) const
{
    if (!isAssetID(id))
        return std::nullopt;
    SqliteStatement query = statement(m_db, u"SELECT mime,body FROM assets WHERE id=?"_s, {id});
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    const QString mime = query.text(0);
    if (!isAcceptedImageType(mime) || sqlite3_column_type(query.get(), 1) == SQLITE_NULL)
        return std::nullopt;
    // Measured before copying, so an oversized blob is never copied.
    const int size = sqlite3_column_bytes(query.get(), 1);
    if (size < 1 || size > assetSizeLimit)
        return std::nullopt;
    return LibraryAsset {mime, query.blob(1)};
}

} // namespace nvl
