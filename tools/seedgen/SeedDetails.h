#pragma once

#include "library/Language.h"
#include "library/Shelf.h"

#include <QJsonObject>
#include <QString>

namespace nvl::seed {

// What the generated reading details of a record are made from.
struct DetailsSource
{
    Language language = Language::en;
    Shelf shelf = Shelf::journal;
    QString slug;
    QString url; // the record's page on the website
    QString body; // the body as stored in the package
    QString header; // the record's "details" header: a one-line JSON object, or empty

    bool operator==(const DetailsSource &) const = default;
};

// Only these shelves carry reading details.
bool hasReadingDetails(Shelf shelf);

// The JSON of the record's reading details: the generated fields (reading language,
// original URL, content id, version "1.0", revision = SHA-256 of the body) with the
// header's keys laid over them. Throws SeedError naming `fileName` when the header is
// not a JSON object or the result is not valid reading details.
QString buildReadingDetails(const DetailsSource &source, const QString &fileName);

// Checks the form the reader decodes: known keys only, each of its type, figures and
// attachments complete. Throws json::JsonError naming the offending place.
void checkReadingDetails(const QJsonObject &details);

} // namespace nvl::seed
