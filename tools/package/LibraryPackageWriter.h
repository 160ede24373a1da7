#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace nvl::package {

// One row of the `entries` table.
struct PackageEntry
{
    QString locale;
    QString id; // the record's path, e.g. "/blog/slow-reading/"
    QString section;
    QString title;
    QString summary;
    QString category;
    QString date;
    QString url;
    QString parent;
    int rank = 0;
    QString body;
    QString search;
    QString headings = QStringLiteral("[]"); // JSON array of [id, title, level, public?]
};

struct PackageAsset
{
    QString id; // SHA-256 of body, 64 lower-case hex digits
    QString mime;
    QByteArray body;
};

struct PackageReadingDetails
{
    QString locale;
    QString id;
    QString data; // JSON of the article's reading details
};

// Everything a package holds. The writer stores it as given: it checks nothing, so
// tests can write packages that break any rule.
struct PackageContent
{
    QList<std::pair<QString, QString>> meta; // key, value; in insertion order
    QList<PackageEntry> entries;
    QList<PackageAsset> assets;
    bool hasReadingDetailsTable = true;
    QList<PackageReadingDetails> readingDetails;
    std::int32_t applicationID = 1314278476; // "NVLL"
    int userVersion = 1;
    // Run last, on the writable connection, before the file is closed (tests use
    // these to add a view, null a meta value, …).
    QStringList extraStatements;

    // Replaces the value of `key` in meta, or appends it.
    void setMeta(const QString &key, const QString &value);
    void removeMeta(const QString &key);
};

class PackageWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes `content` as a new SQLite file at `path` (an existing file is replaced),
// in journal mode DELETE so the package opens read-only from a read-only folder.
void writePackage(const QString &path, const PackageContent &content);

// The meta `counts` JSON for `entries`: per language code and section, the number of
// rows with a non-empty title and body. Keys are sorted.
QString countsJson(const QList<PackageEntry> &entries);

} // namespace nvl::package
