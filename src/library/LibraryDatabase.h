#pragma once

#include "library/Entry.h"
#include "library/Language.h"
#include "library/LibraryAsset.h"
#include "library/LibraryRevision.h"
#include "library/LinkedEntry.h"
#include "library/RecordKey.h"
#include "library/SearchListing.h"
#include "library/Shelf.h"
#include "library/SqliteStatement.h"
#include "platform/Url.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <stop_token>

struct sqlite3;
struct sqlite3_stmt;

namespace nvl {

struct Article;
struct ArticleReadingDetails;

// An open, checked library package: one read-only SQLite connection in serialised
// mode, shared as std::shared_ptr<const LibraryDatabase> by every reader.
//
// The constructor proves that the file is a package of this program (size, header
// fields, schema, meta values, counts) and throws LibraryError at the first
// failure; with `validate` it also runs SQLite's quick check and compares the
// entries with the announced counts. Start-up opens without `validate`;
// installation of a downloaded package validates.
//
// Every content read goes through the const queries below; each prepares, steps and
// finalises its own statement, so one object serves the main thread and search tasks
// at once. They throw LibraryError::format for a statement that cannot be prepared or
// bound and LibraryError::corrupt for a failing step, unless said otherwise.
class LibraryDatabase
{
public:
    // language code -> shelf raw value -> number of records, as announced by meta `counts`.
    using Counts = QMap<QString, QMap<QString, qint64>>;

    static constexpr qint64 minimumSize = 4096;
    static constexpr qint64 sizeLimit = 241172480; // 230 MiB
    static constexpr int lengthLimit = 8 * 1024 * 1024;
    static constexpr int applicationID = 1314278476; // "NVLL" read as a big-endian integer

    LibraryDatabase(const QUrl &url, bool validate);
    ~LibraryDatabase();
    LibraryDatabase(const LibraryDatabase &) = delete;
    LibraryDatabase &operator=(const LibraryDatabase &) = delete;

    const LibraryRevision &revision() const { return m_revision; }
    const Counts &counts() const { return m_counts; }
    bool hasReaderV1() const { return m_hasReaderV1; }

    static constexpr int rowLimit = 2000; // per listing and per chapter list
    static constexpr int queryCharacterLimit = 160; // user-perceived characters of a query
    static constexpr int queryWordLimit = 8;
    static constexpr qsizetype assetSizeLimit = 5 * 1024 * 1024;

    // The listing of a shelf (`all`: every shelf) in one language, newest first, with an
    // optional category and an optional search; at most 2,000 entries.
    //
    // The search words are the first 8 white-space separated words of the query's first
    // 160 characters; without words only top-level records are listed. Every word must
    // occur, case-insensitively and ignoring composition differences, in the title,
    // summary, category or hidden search text. With `includeSnippets` each hit carries
    // the excerpt where the query was found in the body or the listed fields.
    //
    // `stop` cancels the search: with snippets and words the search throws
    // SearchCancelled (checked before the query, before each row and after the last);
    // without snippets it returns the entries that matched before the stop.
    QList<Entry> browse(Language language, Shelf shelf, const QString &query, const std::optional<QString> &category,
        bool includeSnippets, std::stop_token stop = {}) const;

    // The same search in two parts, so that the rows a reader sees first are shown
    // before every excerpt is built: every entry browse with snippets lists, the first
    // `excerptedRows` with their excerpts. addRemainingSnippets then gives the rest
    // theirs; the completed listing equals browse's. A package whose entries have no
    // rowid gets every excerpt in this first part. Obeys `stop` as a search with snippets.
    SearchListing browseExcerptingFirst(Language language, Shelf shelf, const QString &query,
        const std::optional<QString> &category, qsizetype excerptedRows, std::stop_token stop = {}) const;

    // Builds the excerpts that `listing` still lacks, reading each body by its row. Throws
    // SearchCancelled when `stop` is requested (checked before each row) and leaves the
    // listing as it was then.
    void addRemainingSnippets(SearchListing &listing, std::stop_token stop = {}) const;

    // The categories to offer for a shelf in display order (blog and meditation: main
    // categories only; see orderedCategories).
    QStringList categories(Language language, Shelf shelf) const;

    // One listed record, or nothing.
    std::optional<Entry> entry(const RecordKey &key) const;

    // The chapters of a book in rank order; a book without chapters in `language` shows
    // its Chinese chapters, the language the books are written in.
    QList<Entry> chapters(const QString &parent, Language language) const;

    // The record a link to the website stands for (the website's host or its "www."
    // alias, an optional language segment, "index.html" ignored), and the anchor to open
    // at; nothing for any other link or an unknown path.
    std::optional<LinkedEntry> linkedEntry(const Url &url, Language preferred) const;

    // The body, headings and reading details of a record, whether it is listed or not.
    // Throws LibraryError::unavailable when there is no such record, and the JSON
    // reader's error when its headings are not a list of headings; unreadable reading
    // details are left empty.
    Article article(const RecordKey &key) const;

    // An image by its id (64 lower-case hex digits): one of the accepted image types and
    // 1 byte to 5 MiB, else nothing.
    std::optional<LibraryAsset> asset(const QString &id) const;

    // The words a search looks for: the first 8 white-space separated pieces of the
    // query's first 160 user-perceived characters.
    static QStringList searchWords(const QString &query);

private:
    // What the row reader needs to build excerpts: the words joined by single spaces,
    // and the words as typed.
    struct SearchRequest
    {
        QString phrase;
        QStringList terms;
        // Only the first rows get their excerpts when the bodies can be read again by
        // rowid; the rowids of the rest are collected in `remainingRows`.
        qsizetype excerptedRows = rowLimit;
        QList<qint64> *remainingRows = nullptr;
    };

    // browse, with the excerpts of the first `excerptedRows` entries only when
    // `remainingRows` is given (see SearchRequest).
    QList<Entry> listing(Language language, Shelf shelf, const QString &query, const std::optional<QString> &category,
        bool includeSnippets, std::stop_token stop, qsizetype excerptedRows = rowLimit,
        QList<qint64> *remainingRows = nullptr) const;

    // The shared row reader: the entries of "SELECT … FROM entries WHERE `where` ORDER BY
    // `order` LIMIT `limit`", skipping rows with an unknown language or shelf or an
    // unofficial URL. With `search`, each entry gets its excerpt and `stop` is obeyed.
    QList<Entry> entries(const QString &where, const QStringList &args, const QString &order, int limit,
        const std::optional<SearchRequest> &search, std::stop_token stop = {}) const;
    // The body of the row `rowid` of entries in UTF-8, through `bodyQuery` ("SELECT body …
    // WHERE <row address>=?"); valid until bodyQuery is used again.
    static std::string_view readBody(SqliteStatement &bodyQuery, qint64 rowid);
    // The single entry for a key path in a language, or nothing.
    std::optional<Entry> entryAt(Language language, const QString &path) const;
    ArticleReadingDetails readingDetails(const RecordKey &key) const;

    // Prepares `sql` and binds `args` as text to parameters 1, 2, … (SQLite copies them).
    // Throws LibraryError::format when preparing or binding fails. The statement is
    // finalised when the returned owner goes out of scope.
    static SqliteStatement statement(sqlite3 *db, const QString &sql, const QStringList &args = {});
    // Steps once: no row gives nothing, a row gives column 0 as text (NULL as empty text);
    // a failing step throws LibraryError::corrupt.
    static std::optional<QString> value(sqlite3 *db, const QString &sql);
    // Registers the "reader_matches" SQL function on the connection.
    static bool registerSearch(sqlite3 *db);

    // The checks after the file is open, in the order they run.
    void checkPackage(bool validate);
    static void configureConnection(sqlite3 *db);
    static void checkHeader(sqlite3 *db);
    static bool checkSchema(sqlite3 *db); // true when the package has reading details
    static QString rowAddress(sqlite3 *db);
    static LibraryRevision readRevision(sqlite3 *db);
    static Counts readCounts(sqlite3 *db);
    static void checkRequiredCounts(const Counts &counts);
    static void checkIntegrity(sqlite3 *db);
    static void checkEntryTotal(sqlite3 *db, const Counts &counts);

    sqlite3 *m_db = nullptr;
    LibraryRevision m_revision;
    Counts m_counts;
    bool m_hasReadingDetails = false;
    bool m_hasReaderV1 = false;
    // The name under which entries' rowid can be selected ("rowid", or "_rowid_" or "oid"
    // when a column takes that name); empty for a table without rowid.
    QString m_rowAddress;
};

} // namespace nvl
