#pragma once

#include "library/Language.h"
#include "package/LibraryPackageWriter.h"

#include <QString>
#include <QStringList>

namespace nvl::bench {

// The full-size package the search benchmarks read: 7 languages × 5,000 entries spread
// over the five collection shelves, bodies of about 600 words in Latin, CJK, Hangul and
// Thai text with headings, inline markup and entities. The same every run.
inline constexpr int entriesPerLanguage = 5000;
inline constexpr int averageBodyWords = 600;

// How much the generator writes. The default is the search benchmarks' package; with
// fewer entries per language and the same body length, each language holds the first
// entries of that package, word for word.
struct GeneratedPackageShape
{
    int entriesPerLanguage = nvl::bench::entriesPerLanguage;
    int averageBodyWords = nvl::bench::averageBodyWords;
};

// The words a language's generated text is made of.
struct Vocabulary
{
    QStringList words; // in falling frequency (Zipf)
    bool spaced = true; // words separated by spaces
    bool capitalised = false; // sentences start with a capital
    QString sentenceEnd;
};

Vocabulary vocabulary(nvl::Language language);

// A complete package of `shape`: entries, a meta block that passes every package
// check (source, release, build time, commit) and the counts of its entries.
nvl::package::PackageContent generatedPackageContent(const GeneratedPackageShape &shape = {});

} // namespace nvl::bench
