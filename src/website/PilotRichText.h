#pragma once

#include "platform/Url.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// The article of an edition as a tree of nodes (ReaderPilotEdition::RichText). Every
// node key but "type" is optional; each node kind reads the keys it needs, and the
// renderer (PilotHTML) decides what a kind looks like.
struct PilotRichText
{
    // The image file behind an "image" node, pinned by size and digest. Only the cache
    // builder reads it; the renderer never does.
    struct ImageAsset
    {
        qint64 bytes = 0;
        QString sha256;
        QString mimeType;

        bool operator==(const ImageAsset &) const = default;

        QJsonObject toJson() const;
        static ImageAsset fromJson(const QJsonValue &value); // throws json::JsonError
    };

    struct Node
    {
        QString type;
        std::optional<QString> text;
        std::optional<QString> anchor;
        std::optional<qint64> level;
        std::optional<Url> url;
        std::optional<QString> alt;
        std::optional<bool> ordered;
        std::optional<bool> header;
        std::optional<qint64> rowSpan;
        std::optional<qint64> colSpan;
        std::optional<qint64> start;
        std::optional<qint64> value;
        std::optional<QList<Node>> children;
        std::optional<QList<Node>> items;
        std::optional<QList<Node>> rows;
        std::optional<QList<Node>> cells;
        std::optional<QList<Node>> caption;
        std::optional<QString> title;
        std::optional<ImageAsset> asset;
        // Digest of the image bytes the article cache holds for this node; set by the
        // cache builder.
        std::optional<QString> cachedImage;

        // Memberwise; defined where Node is complete, because QList's equality asks
        // whether Node has one while Node is still being declared.
        bool operator==(const Node &) const;

        // The node's content: the first present of children, items, rows and cells.
        const QList<Node> *content() const;

        // "type" always; every other key only when it has a value (an empty list is written).
        QJsonObject toJson() const;
        // Strict: a missing "type", a value of the wrong type or an unparsable URL
        // anywhere in the subtree fails with json::JsonError.
        static Node fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 1;
    QList<Node> nodes;

    bool operator==(const PilotRichText &) const = default;

    QJsonObject toJson() const;
    static PilotRichText fromJson(const QJsonValue &value); // throws json::JsonError
};

} // namespace nvl
