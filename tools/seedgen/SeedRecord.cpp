/*
 * Parses one record file into a SeedRecord, refusing whatever it doesn't understand. The bytes are
 * decoded as a whole, then the header is read line by line, each value going through
 * applyHeaderValue, until the separator line; the rest is the body. Formats of date and rank are
 * checked as they are read, while missing fields show only after the loop. Paths, anchors and
 * details are stored without a check of their form and are judged by later steps.
 */
#include "SeedRecord.h"

#include "SeedError.h"
#include "platform/Patterns.h"

#include <QDate>
#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace nvl::seed {

namespace {

const QString separatorLine = u"---"_s;

QString decodeUtf8(const QString &fileName, const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    // The conversion runs when the result is assigned to a QString, so hasError() means something
    // only after this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw SeedError(fileName, u"is not valid UTF-8"_s);
    return text;
}

QString checkedDate(const QString &fileName, const QString &value)
{
    static const QRegularExpression form = patterns::whole(u"[0-9]{4}-[0-9]{2}-[0-9]{2}"_s);
    // The pattern fixes the shape and QDate the calendar: "2023-2-3" fails the first test,
    // "2023-02-30" the second.
    if (!patterns::matchesWhole(form, value) || !QDate::fromString(value, u"yyyy-MM-dd"_s).isValid())
        throw SeedError(fileName, u"date \""_s + value + u"\" is not a calendar date written YYYY-MM-DD"_s);
    return value;
}

int checkedRank(const QString &fileName, const QString &value)
{
    // Nine digits at most keep the value within a 32-bit int, so toInt() below can't overflow.
    static const QRegularExpression form = patterns::whole(u"-?[0-9]{1,9}"_s);
    if (!patterns::matchesWhole(form, value))
        throw SeedError(fileName, u"rank \""_s + value + u"\" is not a whole number"_s);
    return value.toInt();
}

QStringList anchorList(const QString &value)
{
    QStringList anchors;
    // Empty pieces are dropped: "intro, ,notes" gives two anchors, and an empty value gives none.
    for (const QString &piece : value.split(u',')) {
        const QString anchor = piece.trimmed();
        if (!anchor.isEmpty())
            anchors.append(anchor);
    }
    return anchors;
}

void applyHeaderValue(SeedRecord &record, const QString &fileName, const QString &key, const QString &value)
{
    if (key == u"title")
        record.title = value;
    else if (key == u"summary")
        record.summary = value;
    else if (key == u"category")
        record.category = value;
    else if (key == u"date")
        record.date = checkedDate(fileName, value);
    else if (key == u"rank")
        record.rank = checkedRank(fileName, value);
    else if (key == u"path")
        record.path = value;
    else if (key == u"parent")
        record.parent = value;
    else if (key == u"search")
        record.search = value;
    else if (key == u"public-anchors")
        record.publicAnchors = anchorList(value);
    else if (key == u"details")
        record.details = value;
    else
        throw SeedError(fileName, u"unknown header key \""_s + key + u'"');
}

} // namespace

SeedRecord parseRecordFile(const QString &fileName, const QByteArray &bytes)
{
    const QString text = decodeUtf8(fileName, bytes);

    SeedRecord record;
    QSet<QString> seen;
    qsizetype lineStart = 0;
    int lineNumber = 0;
    while (true) {
        // Reached when the text runs out before a separator; an empty file ends here at once.
        if (lineStart >= text.size())
            throw SeedError(fileName, u"has no \"---\" line between header and body"_s);
        const qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        // A last line without a line feed ends at the end of the text.
        const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
        QString line = text.mid(lineStart, (lineEnd < 0 ? text.size() : lineEnd) - lineStart);
        // Files with CR LF line ends work too; without this "---\r" wouldn't match the separator.
        if (line.endsWith(u'\r'))
            line.chop(1);
        lineStart = next;
        ++lineNumber;

        // The first exact match ends the header, so a later "---" belongs to the body.
        if (line == separatorLine)
            break;

        // Only the first colon splits, so "title: Notes: part two" keeps "Notes: part two" as its
        // value.
        const qsizetype colon = line.indexOf(u':');
        const QString key = colon < 0 ? QString() : line.left(colon);
        // Refuses blank lines, lines without a colon, and keys with white space around them, such
        // as "title : x".
        if (key.isEmpty() || key != key.trimmed())
            throw SeedError(fileName, u"header line "_s + QString::number(lineNumber) + u" is not \"key: value\""_s);
        if (seen.contains(key))
            throw SeedError(fileName, u"header key \""_s + key + u"\" is given twice"_s);
        seen.insert(key);
        applyHeaderValue(record, fileName, key, line.mid(colon + 1).trimmed());
    }

    // The body is kept exactly as written, with its white space and line ends.
    record.body = text.mid(lineStart);
    // An absent title and an empty "title:" line look the same here, and both fail.
    if (record.title.isEmpty())
        throw SeedError(fileName, u"has no title"_s);
    if (record.date.isEmpty())
        throw SeedError(fileName, u"has no date"_s);
    if (record.body.trimmed().isEmpty())
        throw SeedError(fileName, u"has an empty body"_s);
    return record;
}

} // namespace nvl::seed
