#pragma once

#include "library/Article.h"
#include "library/Language.h"
#include "library/PublishedAttachment.h"
#include "library/PublishedFigure.h"
#include "platform/Url.h"
#include "website/PilotRichText.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// One published edition of one article of the reader feed: its identity and languages,
// its canonical page, the text as a flat list of blocks and optionally as a rich-text
// tree, and the publication record (version, public sections, figures, attachments).
//
// JSON: keys are the field names; unknown keys are ignored; an optional key that is
// absent or null has no value and is left out on writing. Decoding is strict (a missing
// required key, a wrong type, an unknown language code or an unparsable URL fails the
// whole edition with json::JsonError), except for attachments (see Publication).
// toJson() gives QJsonObjects, which json::write serialises with the keys of every
// object in ascending order; writing a decoded edition again gives the same bytes.
struct ReaderPilotEdition
{
    struct Block
    {
        qint64 id = 0; // positive and unique within the edition; sections and figures name blocks by it
        // "heading", "bullet", "quote", "code", "table", "link", "image"; anything else is a paragraph.
        QString kind;
        // In a "table" block rows are separated by line feeds and cells by tabs.
        QString text;
        std::optional<Url> url; // of a "link" or "image" block

        bool operator==(const Block &) const = default;

        QJsonObject toJson() const;
        static Block fromJson(const QJsonValue &value); // throws json::JsonError
    };

    // One public heading: its anchor id, level, text and the "heading" block that carries it.
    struct Section
    {
        QString id;
        qint64 level = 2;
        QString title;
        qint64 blockId = 0;

        bool operator==(const Section &) const = default;

        QJsonObject toJson() const;
        static Section fromJson(const QJsonValue &value); // throws json::JsonError
    };

    // Decodes one element of "attachments" and holds nothing, instead of failing, when the
    // element is not a PublishedAttachment. Never written; never throws a decoding error.
    struct OptionalAttachment
    {
        std::optional<PublishedAttachment> attachment;

        static OptionalAttachment fromJson(const QJsonValue &value);
    };

    struct Publication
    {
        QString version;
        QList<Section> sections; // in reading order
        QList<PublishedFigure> figures; // in order; each names its "image" block
        // Absent when the key is absent, null or not an array; otherwise the elements that
        // decode, in order (an empty array stays an empty list).
        std::optional<QList<PublishedAttachment>> attachments;

        bool operator==(const Publication &) const = default;

        QJsonObject toJson() const;
        static Publication fromJson(const QJsonValue &value); // throws json::JsonError
    };

    using RichText = PilotRichText;

    qint64 schemaVersion = 1;
    QString id; // shelf name, ":" and slug, e.g. "blog:my-post"
    Language locale = Language::en; // the language of the catalog that lists the edition
    Language readingLocale = Language::en; // the language the text is written in
    Url url; // canonical page on the website
    QList<Block> blocks; // reading order
    std::optional<RichText> richText;
    Publication publication;

    bool operator==(const ReaderPilotEdition &) const = default;

    QJsonObject toJson() const;
    static ReaderPilotEdition fromJson(const QJsonValue &value); // throws json::JsonError

    // The same Article the library gives for an entry: headings from the public sections,
    // reading details from the publication with `revision` recorded, and the rich body
    // when it placed every figure and kept every section anchor, else the block body.
    // Never fails.
    Article article(const QString &revision) const;
};

} // namespace nvl
