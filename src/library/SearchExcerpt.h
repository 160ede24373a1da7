#pragma once

#include "library/BodyChunks.h"
#include "library/FoldedText.h"
#include "library/SearchSnippet.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nvl {

// Builds the excerpts of search results: the place in a record where the query was
// found, with a little context and every occurrence of the found text to highlight.
//
// Positions are counted in user-perceived characters (grapheme clusters), the unit
// in which the query itself is cut: the context is 32 characters before the found
// text and 58 after it, and an excerpt never cuts a character apart. Matching is
// case-insensitive with diacritics significant (see FoldedText). Highlights are UTF-8
// offsets into the excerpt's text.
class SearchExcerpt
{
public:
    static constexpr qsizetype contextBefore = 32;
    static constexpr qsizetype contextAfter = 58;
    static constexpr QChar ellipsis = QChar(0x2026);

    // One search: `phrase` is the query's words joined by single spaces, `terms` the
    // words as typed.
    SearchExcerpt(const QString &phrase, const QStringList &terms);

    // The excerpt of one record, the first found of: the phrase in the body's lines;
    // with two or more words, any word in the body's lines; the phrase in the title,
    // summary and category; with two or more words, any word there. None when nothing
    // is found (a record can match through its hidden search text alone).
    //
    // Most of a body is read only to be passed by. When no candidate's key holds markup
    // characters or white space besides single spaces, the body is read by segments
    // (BodyLines::nextSegment) and a plain segment is made into a line only when its
    // sketch holds a candidate's runs, any other segment only when its decomposed key
    // does (or it has none); the result is the same as from folding every
    // line (firstMatch over BodyLines::all).
    std::optional<SearchSnippet> snippet(
        const QString &body, const QString &title, const QString &summary, const QString &category) const;

    // The same excerpt for a body in UTF-8 as stored (decoded as SqliteStatement::decoded
    // does). A one-word search decodes and reads the body piece by piece (BodyChunks) and
    // stops at the first piece with the word: most of a long body is never decoded.
    // `pieceSize` is BodyChunks' minimum piece size, for a word without a needle
    // (bodyNeedleOf); with one, pieces without the word are passed by undecoded, and the
    // body is cut at every block tag, so that little more than the block with the word is
    // decoded.
    std::optional<SearchSnippet> snippetOfUtf8(std::string_view body, const QString &title, const QString &summary,
        const QString &category, std::size_t pieceSize = BodyChunks::defaultMinimumSize) const;

    // In the first line that contains any candidate, the excerpt around the candidate
    // found earliest in that line (on equal starts, the first in the list).
    static std::optional<SearchSnippet> firstMatch(const QStringList &lines, const QStringList &candidates);

    // The excerpt of `line` around `firstMatch` (a range of the line), with every
    // occurrence of `term` in the excerpt highlighted.
    static SearchSnippet excerpt(const QString &line, TextRange firstMatch, const QString &term);

    // The length of `text` in UTF-8 as QString::toUtf8 writes it, without writing it.
    static qsizetype utf8Length(QStringView text);

    // What a one-word search looks for in a body's UTF-8 before decoding any of it: the
    // bytes of a character of the word's key that only itself, its capitals and a few
    // others (the `others`) can bring into a line's key. A CJK ideograph comes also from a
    // compatibility ideograph, which decomposes to it; a Hangul syllable also from
    // conjoining jamo, which compose to it; a Thai character from itself alone; a Latin
    // letter with diacritics (Vietnamese above all) from itself, its capitals, and a
    // letter followed by combining diacritics (U+0300 to U+036F), which compose to it. A
    // piece of the body with neither the character, nor a capital, nor any of the others
    // has no line with the word.
    struct BodyNeedle
    {
        enum class Others { none, compatibilityIdeographs, conjoiningJamo, combiningMarks };
        std::string character; // UTF-8
        std::vector<std::string> capitals; // UTF-8 of the other characters whose key it is
        Others others = Others::none;
        // For a Latin letter: the characters of the key that follow it, up to the first
        // that is neither an ASCII letter or digit, nor a Latin letter with diacritics,
        // nor a space, each as the UTF-8 of every character whose key it is (itself, its
        // capitals); a space as no forms, standing for any white space and tags.
        // In a piece without combining marks and without the characters whose key holds
        // an ASCII letter or digit besides it (foldsIntoAscii), a line's key holds the
        // needle and these only where the piece holds the needle or a capital and then
        // these, with nothing but tags between them.
        std::vector<std::vector<std::string>> following;
        // Whether a character that holdsFoldingIntoAscii knows can make a following
        // letter: "s", "f", "i", "l", "t" or "k" anywhere, or an "a" at the end. The others
        // make "a" only before "ʾ" and "n" only after "ʼ", neither of which follows.
        bool foldingMatters = false;
    };
    // The needle of a key: its first CJK unified ideograph (U+4E00 to U+9FFF), Hangul
    // syllable or Thai character (U+0E01 to U+0E7F); else its first Latin letter with
    // diacritics (a character from U+00C0 to U+024F or from U+1E00 to U+1EFF with a
    // canonical decomposition), but for "å", which the Angstrom sign keys to too; none
    // when it has none of those.
    static std::optional<BodyNeedle> bodyNeedleOf(QStringView key);
    // Whether `utf8` holds any of the needle's others.
    static bool holdsOthers(std::string_view utf8, BodyNeedle::Others others);
    // Whether `utf8` holds a character past ASCII whose key holds an ASCII letter or
    // digit: the long s, sharp s and capital sharp s, the ligatures from U+FB00 to
    // U+FB06, ŉ, ẚ, the Kelvin sign and dotted capital I; also ǰ and ẖ to ẙ, whose
    // foldings are a letter and a mark that compose again. Any other character whose
    // decomposition holds such a letter holds a combining mark with it.
    static bool holdsFoldingIntoAscii(std::string_view utf8);
    // Whether the needle's `following` characters stand in `utf8` from `at`, tags
    // ("<" to the first ">") passed by before each.
    static bool followsAt(std::string_view utf8, std::size_t at, const BodyNeedle &needle);
    // The first place at or after `from` of the needle's character or a capital that its
    // `following` characters follow (followsAt), or npos.
    static std::size_t nextFollowedNeedle(std::string_view utf8, const BodyNeedle &needle, std::size_t from);
    // The pairs of characters of a key that follow each other and are each of a kind a
    // needle can be of (CJK, Hangul, Thai of combining class 0) (in UTF-8, each pair's two characters one after the
    // other). In a piece of a body without the others of either character (which need not be the needle's: a Thai
    // needle's word may hold a Hangul syllable made of jamo), each such character of a line's key comes from itself
    // alone and nothing comes between the two but tags: a piece with the word holds each pair, or its first character
    // right before a "<".
    static std::vector<std::string> bodyPairsOf(QStringView key);

    struct Candidate
    {
        QString term;
        QString key; // FoldedText::key(term)
        // The key's runs between single spaces, when the key holds no "<", ">", "&"
        // or white space besides those spaces: the line of a plain segment
        // (BodyLines::segmentIsPlain) holds the key only if the segment's sketch holds
        // every run. Empty for any other key.
        QStringList sketchRuns;
        // The runs of the key's canonical decomposition between white space, "<", ">"
        // and "&": the line of a segment that is not plain holds the key only if the
        // segment's decomposed key (BodyLines::segmentDecomposedKey), when it has one,
        // holds every run.
        QStringList decomposedRuns;
    };

private:
    static std::vector<Candidate> candidates(const QStringList &terms);
    // The first two tries of snippet (the body's lines) and the last two (the fields).
    std::optional<SearchSnippet> bodySnippet(const QString &body) const;
    std::optional<SearchSnippet> fieldSnippet(
        const QString &title, const QString &summary, const QString &category) const;
    std::optional<SearchSnippet> bodySnippetBySegments(const QString &body) const;
    // The segment pass over one piece of a body (or all of it): the excerpt of the
    // phrase, or none, having noted the first line with a word in `firstWithWord` unless
    // one was noted already.
    struct LineWithWord;
    std::optional<SearchSnippet> phraseBySegments(
        const QString &body, std::optional<LineWithWord> &firstWithWord) const;
    static std::optional<SearchSnippet> wordExcerpt(const std::optional<LineWithWord> &firstWithWord);
    std::optional<SearchSnippet> piecewiseSnippet(std::string_view body) const;
    // Whether the piece of `body` from `pieceStart` to `pieceEnd` may have a line whose key
    // holds the needle's word; `cursor` keeps where the needle and its others were found,
    // for the pieces that follow.
    struct NeedleCursor;
    static bool pieceMayHold(std::string_view body, std::size_t pieceStart, std::size_t pieceEnd,
        const BodyNeedle &needle, NeedleCursor &cursor);

    std::vector<Candidate> m_phrase;
    std::vector<Candidate> m_terms; // empty for a one-word search
    bool m_sketchable = false; // every candidate has sketch runs
    std::optional<BodyNeedle> m_bodyNeedle; // of the phrase, for a one-word search
    // With two or more words looked for by segments, each with a needle: their needles
    // and the phrase's; empty otherwise.
    std::vector<BodyNeedle> m_termNeedles;
    std::optional<BodyNeedle> m_phraseNeedle;
    std::vector<std::string> m_bodyPairs; // bodyPairsOf the phrase, with the needle
    std::vector<std::string> m_bodyPairStarts; // the first character of each pair and "<"
    std::vector<BodyNeedle::Others> m_bodyPairOthers; // of the pairs' characters, each once
};

} // namespace nvl
