#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nvl::seed {

// One record file as written: its header values and its body HTML.
struct SeedRecord
{
    QString title;
    QString summary;
    QString category;
    QString date; // YYYY-MM-DD
    int rank = 0;
    QString path; // empty: derived from the file's place in the tree
    QString parent; // empty: derived (chapters) or none
    QString search;
    QStringList publicAnchors;
    QString details; // one-line JSON object, empty when absent
    QString body;

    bool operator==(const SeedRecord &) const = default;
};

// Parses a record file: "key: value" header lines, a line "---", then the body.
// Throws SeedError naming `fileName` for anything that is not a well-formed record.
SeedRecord parseRecordFile(const QString &fileName, const QByteArray &bytes);

} // namespace nvl::seed
