#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <string>

namespace nvl::detail {

// What caseless, composition-insensitive search compares for one character: the key of
// a text is NFC(full case folding(NFD(text))), taken per user-perceived character, so
// that "Straße" finds "STRASSE" and a decomposed "é" finds a composed one, while "e"
// never finds "é" (diacritics count).
struct CharacterKey
{
    // Folding changes nothing in the character's canonical decomposition. A run of such
    // characters that is already in NFC is its own key.
    bool foldStable = true;
    // The key of the character alone is the character itself; otherwise `key` holds it.
    bool identity = true;
    std::u16string key;
    // GraphemeClusters::standsAlone: one user-perceived character next to any other such.
    bool standsAlone = true;
    // Keys to itself next to any characters: folding leaves it as it is, it is in NFC
    // alone and it never composes with a character before it. A text in canonical order
    // whose characters are all plain or ASCII is in NFC, and its key is the text with its
    // ASCII capitals lower-cased.
    bool plain = false;
    // QString::toLower leaves it as it is. Folding and lower-casing differ for a few
    // characters (Cherokee capitals fold to themselves but lower-case to other letters),
    // so where text is lower-cased rather than folded, a plain character keys to itself
    // only when this holds too.
    bool lowerCased = true;
    // In NFC alone and never composes with a character before it (plain, folding aside).
    // A text in canonical order whose characters all are is in NFC.
    bool composedAlone = false;
    // The UTF-8 of QString::toLower of the character, which lower-cases each character on
    // its own; empty when it is lowerCased.
    std::string lowerCaseUtf8;
    unsigned char combiningClass = 0; // the canonical combining class

    // The canonical decomposition of the key (NFD of the folded decomposition), which a
    // decomposed text can be compared with character by character; empty when it is the
    // character itself. With the combining classes of the first and last characters of
    // the character's own decomposition: a text whose characters' decompositions follow
    // each other in canonical order keys, decomposed, to their decomposed keys one after
    // the other (folding keeps the classes of marks or makes them letters, never marks
    // of another class, as the test of this file checks for every character).
    std::u16string decomposedKey;
    unsigned char decompositionFirstClass = 0;
    unsigned char decompositionLastClass = 0;
};

// The key of one character (a code point; lone surrogates stand for themselves).
// Computed once per block of characters and kept for the life of the program; safe to
// call from any thread.
const CharacterKey &characterKey(char32_t character);

// The keys of the block of 128 characters that holds `character`, starting with the
// first of the block: for a text read character by character, one lookup per block.
const CharacterKey *characterKeysOfBlock(char32_t character);
inline constexpr char32_t characterKeyBlockSize = 128;

// Whether the character ends the canonical decomposition of another character, and so
// may compose with the character before it (a superset of NFC_Quick_Check=Maybe).
bool endsADecomposition(char32_t character);

// Full case folding (Unicode's status C and F foldings), which QString::toCaseFolded
// does only in part: "ß" folds to "ss" here.
QString fullCaseFolded(QStringView text);

// Whether no character of the text changes when folded (see CharacterKey::foldStable).
bool foldsToItself(QStringView text);

// Appends the key of one grapheme cluster. `composedText`: the text the cluster comes
// from is in NFC, and so is the cluster.
void appendClusterKey(QStringView cluster, bool composedText, QString &key);

// The units most text is written in, looked up in tables of their own rather than through
// the key table: those below U+2000 (ASCII, Latin with its diacritics, Greek, Cyrillic)
// and from U+3000 to U+30FF (CJK punctuation and kana).
inline constexpr char16_t knownUnitsLatinEnd = 0x2000;
inline constexpr char16_t knownUnitsKanaFirst = 0x3000;
inline constexpr char16_t knownUnitsKanaEnd = 0x3100;
inline constexpr std::size_t knownUnits = knownUnitsLatinEnd + (knownUnitsKanaEnd - knownUnitsKanaFirst);

// The place of a unit in a table of the known units, or -1.
inline qsizetype knownUnitIndex(char32_t unit)
{
    if (unit < knownUnitsLatinEnd)
        return qsizetype(unit);
    if (unit >= knownUnitsKanaFirst && unit < knownUnitsKanaEnd)
        return qsizetype(knownUnitsLatinEnd + (unit - knownUnitsKanaFirst));
    return -1;
}

// The table of `valueOf(unit)` for every known unit, in the places knownUnitIndex gives.
template<typename Value, typename ValueOf> std::array<Value, knownUnits> knownUnitTable(ValueOf valueOf)
{
    std::array<Value, knownUnits> table {};
    for (char16_t unit = 0; unit < knownUnitsLatinEnd; ++unit)
        table[unit] = valueOf(unit);
    for (char16_t unit = knownUnitsKanaFirst; unit < knownUnitsKanaEnd; ++unit)
        table[std::size_t(knownUnitIndex(unit))] = valueOf(unit);
    return table;
}

} // namespace nvl::detail
