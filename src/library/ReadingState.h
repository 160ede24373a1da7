#pragma once

#include "library/Language.h"
#include "library/RecordKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// A reading position inside an article: a public heading and how far below its
// top the position lies, in page pixels as the article page reports them.
struct ReadingAnchor
{
    QString id;
    double offset = 0;

    bool operator==(const ReadingAnchor &) const = default;

    // {"id": …, "offset": …}; a non-finite offset fails with json::JsonError.
    QJsonObject toJson() const;
    // Both keys are required (json::JsonError otherwise).
    static ReadingAnchor fromJson(const QJsonValue &value);
};

// Everything remembered for the user between runs. The reader model edits the
// members in place; a default-constructed state is the state of a first run.
// Maps are keyed by record-key ids (RecordKey::id()).
struct ReadingState
{
    Language language = systemLanguage();
    double size = 18.0;
    bool automaticallyCheck = true;
    QList<RecordKey> saved; // most recently saved first
    QList<RecordKey> recent; // most recently opened first
    QHash<QString, double> progress;
    // Nothing and an empty map differ: nothing means the file never held the field.
    std::optional<QHash<QString, ReadingAnchor>> readingAnchors;
    std::optional<QHash<QString, QDateTime>> visitedAt;
    qint64 promptedBuild = 0; // 0 when no update alert was shown
    std::optional<QString> promptedVersion;
    std::optional<QDateTime> promptedAt;

    bool operator==(const ReadingState &) const = default;

    // The JSON object of the saved file: every required key, optional keys only when
    // they hold a value, time points as seconds since 2001-01-01T00:00:00Z. Fails with
    // json::JsonError for a number that JSON cannot hold (NaN, infinity) or an
    // invalid time point, so a failed write never replaces a good file.
    QJsonObject toJson() const;
    // The compact text of toJson() with the keys in field order.
    QByteArray toJsonText() const;

    // Reads a whole state or fails with json::JsonError; nothing of a partly read
    // value is kept.
    static ReadingState fromJson(const QJsonValue &value);
    static ReadingState fromJsonText(const QByteArray &text);
};

} // namespace nvl
