#pragma once

#include "library/Language.h"
#include "library/ReaderResource.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace nvl {

// A downloadable file of a published article: its Markdown text or a draw.io diagram.
// Its identity in lists is its url.
struct PublishedAttachment
{
    enum class Kind { markdown, drawio };

    // What the reader may do with the file; an absent flag grants nothing.
    struct Permission
    {
        std::optional<bool> download;
        std::optional<bool> edit;

        bool operator==(const Permission &) const = default;

        // Only the flags that are present.
        QJsonObject toJson() const;
        static Permission fromJson(const QJsonValue &value); // throws json::JsonError
    };

    // The largest attachment that is offered at all (16 MiB).
    static constexpr qint64 maximumBytes = 0x1000000;

    Kind kind = Kind::markdown;
    Url url;
    Language locale = Language::en;
    QString mimeType;
    std::optional<qint64> bytes;
    std::optional<QString> sha256;
    std::optional<QString> version;
    std::optional<Permission> permissions;

    bool operator==(const PublishedAttachment &) const = default;

    // "kind", "url", "locale" and "mimeType" always; the other four only when present.
    QJsonObject toJson() const;
    // Requires the first four keys; an unknown kind or language code fails. Throws json::JsonError.
    static PublishedAttachment fromJson(const QJsonValue &value);

    // The verified-file description of a publishable attachment: size, digest and a
    // well-formed version present, at most 16 MiB, a valid resource, and the path
    // extension and MIME type of its kind ("md" + "text/markdown", "drawio" +
    // "application/vnd.jgraph.mxfile"). Nothing otherwise.
    std::optional<ReaderResource> resource() const;
    // May be downloaded and saved: download granted and a resource.
    bool canSave() const;
    // A copy of the diagram may be saved for editing: a diagram, edit granted and a resource.
    bool canEditCopy() const;
    // The bytes are this file (size, MIME type, digest) and their content is acceptable:
    // UTF-8 text without NUL, not blank, a plain draw.io document for a diagram and not
    // an HTML page for Markdown. Never throws.
    bool validate(const QByteArray &data, const QString &mime) const;

    // The verified bytes, from `cache` (a folder of files named by digest) when a good
    // copy lies there, else downloaded. Throws LibraryError::unavailable when the
    // permission or a valid resource is missing (before any network access) and
    // LibraryError::corrupt for downloaded bytes that fail a check; transfer errors
    // pass through. Writes nothing to the cache. The task works on a copy of the
    // attachment. `session` defaults to the shared reader session.
    QCoro::Task<QByteArray> fetch(
        bool editCopy, std::optional<QString> cache, QNetworkAccessManager *session = nullptr) const;
};

// "markdown" and "drawio".
QString raw(PublishedAttachment::Kind kind);
// Exact, case-sensitive match of the raw value.
std::optional<PublishedAttachment::Kind> attachmentKindFromRaw(QStringView text);

} // namespace nvl
