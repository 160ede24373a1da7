#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace nvl {

// The website release that is live now ("release.json" at the website root). It is
// also the release a downloaded library package must belong to, and its
// verificationFiles pin the root files of the reader feed. Only ever read: a decoded
// release is untrusted until valid() holds.
struct WebsiteRelease
{
    // The largest "release.json" accepted.
    static constexpr qint64 maxBytes = 0x400000;

    struct Source
    {
        QString commit; // the source revision, 40 lower-case hexadecimal digits when valid

        bool operator==(const Source &) const = default;
    };

    QString releaseId;
    QString builtAt; // an internet date-time as published
    QString target;
    QString domain; // the origin the release was built for
    Source source;
    // Site-relative path (no leading "/") to the SHA-256 of that file. Absent when the
    // file has no such object, which differs from an empty one. Not part of valid():
    // each user checks the entries it needs.
    std::optional<QMap<QString, QString>> verificationFiles;

    bool operator==(const WebsiteRelease &) const = default;

    // The build time, or nothing when builtAt is not an internet date-time.
    std::optional<QDateTime> date() const;

    // Target "international", domain exactly the website origin's text, a well-formed
    // release id, a readable build time and a lower-case 40-digit commit.
    bool valid() const;

    // Fails with json::JsonError on a missing key or a value of the wrong type.
    static WebsiteRelease fromJson(const QJsonValue &value);
};

} // namespace nvl
