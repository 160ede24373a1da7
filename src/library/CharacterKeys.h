#pragma once

#include <QString>
#include <QStringView>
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
};

// The key of one character (a code point; lone surrogates stand for themselves).
// Computed once per block of characters and kept for the life of the program; safe to
// call from any thread.
const CharacterKey &characterKey(char32_t character);

// Full case folding (Unicode's status C and F foldings), which QString::toCaseFolded
// does only in part: "ß" folds to "ss" here.
QString fullCaseFolded(QStringView text);

// Whether no character of the text changes when folded (see CharacterKey::foldStable).
bool foldsToItself(QStringView text);

// Appends the key of one grapheme cluster. `composedText`: the text the cluster comes
// from is in NFC, and so is the cluster.
void appendClusterKey(QStringView cluster, bool composedText, QString &key);

} // namespace nvl::detail
