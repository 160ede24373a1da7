#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace nvl {

// A half-open range of UTF-16 offsets into a text.
struct TextRange
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const TextRange &) const = default;
};

// A text prepared for case-insensitive search in which diacritics count: each
// user-perceived character (grapheme cluster) is replaced by its key (full case folding
// of its canonical decomposition, recomposed), and every found range maps back to the
// original text exactly. A match must begin and end on character boundaries, so a
// search never finds part of a character ("e" inside a decomposed "é", one "s" of "ß").
//
// Most text needs no map: where every code unit is a character of its own (ASCII,
// precomposed Latin, CJK, kana, Hangul syllables) the key is built unit by unit without
// segmenting; a composed text whose characters fold to themselves, or change alone
// (a capital letter in Thai text), keys to the same length and is segmented only where
// a match is found. Only the rest is segmented and mapped in full.
class FoldedText
{
public:
    explicit FoldedText(QString text);
    FoldedText(FoldedText &&) noexcept;
    FoldedText &operator=(FoldedText &&) noexcept;
    ~FoldedText();

    // A text known to hold only ASCII and no CR (a line with its white space collapsed):
    // its key is its lower-case form, made without looking each unit up.
    static FoldedText ofAscii(QString text);

    // A text known to be in NFC with every character ASCII or plain (CharacterKey::plain),
    // as the line of a plain segment is (BodyLines::segmentIsPlain): its key is the text
    // with its ASCII capitals lower-cased, made in one pass that only asks which units
    // stand alone. The same as FoldedText(text) for such a text.
    static FoldedText ofPlain(QString text);

    // Ranges of code units (first and last) each of which stands alone as a user-perceived
    // character next to any other (GraphemeClusters::standsAlone): ASCII from the space
    // on, the Latin letters with their diacritics up to the combining marks, and Latin
    // Extended Additional, where the Vietnamese letters with two marks lie. ofPlain passes
    // a line's runs of them by eight units at a time.
    static constexpr std::array<std::pair<char16_t, char16_t>, 2> unitsAloneForSure {{{0x20, 0x2FF}, {0x1E00, 0x1EFF}}};

    // The key of a search term, as `find` expects it.
    static QString key(QStringView term);

    // Writes the key of `text` unit by unit to `key` (as long as the text) when every
    // code unit of it is a user-perceived character of its own whose key is one code
    // unit, and reports whether it is: the key of such a text, which `find` compares,
    // is the text with each unit replaced by its key.
    static bool unitByUnitKey(QStringView text, char16_t *key);

    const QString &text() const { return m_text; }

    // The key unit for unit, when every code unit of the text is a user-perceived
    // character of its own whose key is one unit (as with unitByUnitKey): the key of any
    // part of the text is then the same part of this. None for any other text.
    std::optional<QStringView> keyUnitByUnit() const
    {
        return m_form == Form::unitByUnit ? std::optional<QStringView>(m_key) : std::nullopt;
    }

    // The first occurrence of `key` in the text that starts at or after the offset
    // `from` and lies on character boundaries. An empty key is never found.
    std::optional<TextRange> find(const QString &key, qsizetype from = 0) const;

    // `position` (a character boundary) moved by `count` user-perceived characters,
    // forwards or backwards, stopping at either end of the text.
    qsizetype moveByCharacters(qsizetype position, qsizetype count) const;

private:
    enum class Form { unitByUnit, sameLength, mapped };

    FoldedText() = default;

    void buildMap(bool composed);
    bool isBoundary(qsizetype position) const;
    qsizetype moveByCharactersNearby(qsizetype position, qsizetype count) const;
    const std::vector<qsizetype> &textStarts() const;

    QString m_text;
    QString m_key; // the same length as the text, except in the mapped form
    Form m_form = Form::unitByUnit;
    // The start of each character in the text and its end (mapped: from the start;
    // sameLength: never, its characters are found around each place asked about);
    // mapped: the same places in the key.
    mutable std::vector<qsizetype> m_textStarts;
    std::vector<qsizetype> m_keyStarts;
};

} // namespace nvl
