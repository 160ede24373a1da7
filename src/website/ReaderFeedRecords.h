#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nvl {

struct ReaderIdentity;

// The JSON records of the reader feed ("reader/v1" on the website). Each is only read:
// build it with fromJson() from a parsed value, or with decode() from the file's bytes.
//
// Decoding is strict and shared by every record: keys are case-sensitive and unknown
// keys are ignored; a missing required key, JSON null where a value is required, a
// value of the wrong type, a URL text that does not parse, or a language code outside
// the seven codes fails the whole file with json::JsonError. Integers are JSON numbers
// that are exactly integral, so 2 and 2.0 read the same. Decoding checks types only:
// the rules that tie a record to its location, its language and the level above it
// (schema version, exact paths, sizes, unique ids) are checked by ReaderCatalogClient,
// because their failures are LibraryError::format rather than decoding errors.

// "reader/v1/manifest.json": one catalog per language, each pinned by size and SHA-256.
struct ReaderFeedManifest
{
    struct Locale
    {
        Language code = Language::zh;
        QString catalogPath; // "/reader/v1/<code>/catalog.json" when valid
        qint64 bytes = 0; // the catalog's exact size
        QString sha256; // of the catalog's exact bytes

        bool operator==(const Locale &) const = default;

        static Locale fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 0;
    Language defaultLocale = Language::zh;
    QList<Locale> locales;

    bool operator==(const ReaderFeedManifest &) const = default;

    static ReaderFeedManifest fromJson(const QJsonValue &value);
    static ReaderFeedManifest decode(const QByteArray &bytes);
};

// "/reader/v1/<code>/catalog.json": the articles of one language with their current edition.
struct ReaderFeedSnapshot
{
    struct Item
    {
        // Where the body file of the current edition lies.
        struct Content
        {
            QString path; // "/reader/v1/<code>/body/<id with ":" as "/">.json" when valid
            qint64 bytes = 0; // the body's exact size
            QString sha256; // of the body's exact bytes; equal to the item's revision

            bool operator==(const Content &) const = default;

            static Content fromJson(const QJsonValue &value);
        };

        QString id; // the reader identity id: "blog:<slug>" or "journal:<slug>"
        Language readingLocale = Language::zh;
        Url url; // the article's canonical page
        std::optional<QString> version; // publication version of the current edition
        std::optional<QString> revision; // SHA-256 of the current body file
        std::optional<Content> content;

        bool operator==(const Item &) const = default;

        static Item fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 0;
    Language locale = Language::zh;
    QList<Item> items;

    bool operator==(const ReaderFeedSnapshot &) const = default;

    static ReaderFeedSnapshot fromJson(const QJsonValue &value);
    static ReaderFeedSnapshot decode(const QByteArray &bytes);

    // The item of the identity's article, or nothing: nothing when the identity is of
    // another language than this catalog (the items are not looked at), when no item
    // has its id, or when the first item with its id is of another reading language,
    // another address, or lacks its version or revision. Later items with the same id
    // are never looked at.
    std::optional<Item> item(const ReaderIdentity &identity) const;
};

// "reader/v1/<code>/offline.json": the collection packs of one language.
struct ReaderFeedOfflineIndex
{
    // The two collections the reader downloads; packages of other ids are ignored.
    static const QString updatesPicks; // "updates-picks"
    static const QString researchPicks; // "research-picks"
    // The kind of the packages the reader uses.
    static const QString collectionKind; // "collection"

    struct Package
    {
        QString id;
        QString kind;
        QString path; // "/reader/v1/<code>/packs/<id>-<revision>.json" when valid
        QString revision; // SHA-256 of the pack file
        qint64 bytes = 0; // the pack's exact size
        qint64 count = 0; // the number of articles in the pack

        bool operator==(const Package &) const = default;

        static Package fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 0;
    Language locale = Language::zh;
    QList<Package> packages;

    bool operator==(const ReaderFeedOfflineIndex &) const = default;

    static ReaderFeedOfflineIndex fromJson(const QJsonValue &value);
    static ReaderFeedOfflineIndex decode(const QByteArray &bytes);
};

// "/reader/v1/<code>/packs/<id>-<revision>.json": copies of the editions of a set of
// articles with the images they show.
struct ReaderFeedPackage
{
    // An article entry is a whole edition object; only its id is read here.
    struct ArticleID
    {
        QString id;

        bool operator==(const ArticleID &) const = default;

        static ArticleID fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 0;
    QString id;
    Language locale = Language::zh;
    QString kind;
    QList<ArticleID> articles;
    // The absolute URL text of an image exactly as the editions write it, to the image's
    // bytes. A value that is not standard padded Base64 fails decoding.
    QHash<QString, QByteArray> images;

    bool operator==(const ReaderFeedPackage &) const = default;

    static ReaderFeedPackage fromJson(const QJsonValue &value);
    static ReaderFeedPackage decode(const QByteArray &bytes);
};

} // namespace nvl
