#pragma once

#include "library/RecordKey.h"
#include "library/SearchSnippet.h"
#include "library/Shelf.h"
#include "platform/Url.h"

#include <QString>

#include <optional>

namespace nvl {

// One record of the library as listed and opened by the reader.
struct Entry
{
    RecordKey key;
    Shelf shelf = Shelf::all;
    QString title;
    QString summary;
    QString category;
    QString date;
    Url url;
    QString parent; // path of the book of a chapter; empty for a top-level record
    int order = 0;
    std::optional<SearchSnippet> searchSnippet;

    const RecordKey &id() const { return key; }
    QString primaryCategory() const;
    bool isChapter() const { return !parent.isEmpty(); }
    bool isBook() const { return shelf == Shelf::books && parent.isEmpty(); }

    // All ten fields, the snippet included.
    bool operator==(const Entry &) const = default;
};

size_t qHash(const Entry &entry, size_t seed = 0) noexcept;

} // namespace nvl
