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

// The words a language's generated text is made of.
struct Vocabulary
{
    QStringList words; // in falling frequency (Zipf)
    bool spaced = true; // words separated by spaces
    bool capitalised = false; // sentences start with a capital
    QString sentenceEnd;
};

Vocabulary vocabulary(nvl::Language language);

nvl::package::PackageContent generatedPackageContent();

} // namespace nvl::bench
