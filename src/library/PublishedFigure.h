#pragma once

#include "library/ReaderResource.h"
#include "platform/Url.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace nvl {

// One figure of a published article: its anchor in the page, texts, the body block
// it belongs to, its viewer page and the original and preview images.
struct PublishedFigure
{
    QString id;
    QString alt;
    QString caption; // may be empty
    qint64 blockId = 0;
    Url viewerUrl;
    ReaderResource original;
    ReaderResource preview;
    // Digest key of the preview kept beside a cached article, and the same key when
    // the preview came from an offline pack.
    std::optional<QString> cachedPreview;
    std::optional<QString> offlinePreview;

    bool operator==(const PublishedFigure &) const = default;

    // The seven required keys always; "cachedPreview" and "offlinePreview" only when present.
    QJsonObject toJson() const;
    // Requires the seven keys with their exact types and applies no other rule
    // (the reader feed checks figures itself). Throws json::JsonError.
    static PublishedFigure fromJson(const QJsonValue &value);
};

} // namespace nvl
