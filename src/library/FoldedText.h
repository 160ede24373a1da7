#pragma once

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <memory>
#include <optional>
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
// Most text needs no map: pure ASCII is compared lower-cased in place, and text whose
// characters fold to themselves is its own key; only the rest is segmented and mapped.
class FoldedText
{
public:
    explicit FoldedText(QString text);
    FoldedText(FoldedText &&) noexcept;
    FoldedText &operator=(FoldedText &&) noexcept;
    ~FoldedText();

    // The key of a search term, as `find` expects it.
    static QString key(QStringView term);

    const QString &text() const { return m_text; }

    // The first occurrence of `key` in the text that starts at or after the offset
    // `from` and lies on character boundaries. An empty key is never found.
    std::optional<TextRange> find(const QString &key, qsizetype from = 0) const;

    // `position` (a character boundary) moved by `count` user-perceived characters,
    // forwards or backwards, stopping at either end of the text.
    qsizetype moveByCharacters(qsizetype position, qsizetype count) const;

private:
    enum class Form { ascii, ownKey, mapped };

    void buildMap();
    bool isBoundary(qsizetype position) const;
    QTextBoundaryFinder &boundaries() const;

    QString m_text;
    QString m_key; // ascii: the lower-cased text; ownKey: the text itself
    Form m_form = Form::ascii;
    // mapped: the start of each character in the key and in the text, and both ends.
    std::vector<qsizetype> m_keyStarts;
    std::vector<qsizetype> m_textStarts;
    // ownKey: character boundaries, found on first need.
    mutable std::unique_ptr<QTextBoundaryFinder> m_boundaries;
};

} // namespace nvl
