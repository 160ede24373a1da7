#pragma once

#include <QString>

namespace nvl {

// Unicode normalisation of text from outside (library rows and bodies, link summaries,
// country labels, queries) in time that grows with the text's length, with exactly the
// results of QString::normalized.
//
// Qt 6.4 decomposes a text by one replace in the whole text per decomposed character,
// composes it by one removal per composed pair, and puts marks in canonical order by
// exchanging neighbours: a long run of combining marks costs time by its square (a
// million marks take many seconds). ICU's normaliser does the work here, over the
// characters that Qt's Unicode tables know (a character newer than those stays as it
// stands, as Qt leaves it). ICU too orders a run of marks by inserting each in its place,
// so a long stretch between two places where the text may be cut (a run of marks, say)
// is decomposed character by character and put in order by counting its classes.
class UnicodeNormalizer
{
public:
    static QString normalized(const QString &text, QString::NormalizationForm form);
};

} // namespace nvl
