#pragma once

#include "platform/Url.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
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
        // The keys most nodes carry stay in the node itself: an article holds many
        // thousands of nodes and the renderer walks them all, so a node is kept small.
        QString type;
        std::optional<QString> text;
        std::optional<QString> anchor;
        std::optional<Url> url;
        std::optional<QList<Node>> children;

        // The keys only some kinds carry (headings' levels, lists, tables, figures, images,
        // media).
        struct Details
        {
            std::optional<qint64> level;
            std::optional<QString> alt;
            std::optional<bool> ordered;
            std::optional<bool> header;
            std::optional<qint64> rowSpan;
            std::optional<qint64> colSpan;
            std::optional<qint64> start;
            std::optional<qint64> value;
            std::optional<QList<Node>> items;
            std::optional<QList<Node>> rows;
            std::optional<QList<Node>> cells;
            std::optional<QList<Node>> caption;
            std::optional<QString> title;
            std::optional<ImageAsset> asset;
            // Digest of the image bytes the article cache holds for this node; set by the
            // cache builder.
            std::optional<QString> cachedImage;

            // Memberwise; defined where Node is complete (see Node's).
            bool operator==(const Details &) const;
        };

        // The node's details, all absent when it was given none.
        const Details &details() const;
        // The node's own details to change, made on first use; copies of the node keep
        // theirs.
        Details &editDetails();

        // Memberwise, the details included; defined where Node is complete, because
        // QList's equality asks whether Node has one while Node is still being declared.
        bool operator==(const Node &) const;

        // The node's content: the first present of children, items, rows and cells.
        const QList<Node> *content() const;

        // "type" always; every other key only when it has a value (an empty list is written).
        QJsonObject toJson() const;
        // Strict: a missing "type", a value of the wrong type or an unparsable URL
        // anywhere in the subtree fails with json::JsonError.
        static Node fromJson(const QJsonValue &value);

    private:
        // Held out of line and shared between copies until one changes them, so that a
        // node without details costs one null pointer.
        struct SharedDetails : QSharedData, Details
        {
            SharedDetails() = default;
            explicit SharedDetails(Details details)
                : Details(std::move(details))
            {
            }
        };

        QSharedDataPointer<SharedDetails> m_details;
    };

    qint64 schemaVersion = 1;
    QList<Node> nodes;

    bool operator==(const PilotRichText &) const = default;

    QJsonObject toJson() const;
    static PilotRichText fromJson(const QJsonValue &value); // throws json::JsonError
};

} // namespace nvl
