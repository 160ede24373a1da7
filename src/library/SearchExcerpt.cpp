#include "library/SearchExcerpt.h"

#include "library/BodyLines.h"
#include "library/ReaderMatches.h"
#include "library/SqliteStatement.h"
#include "platform/UnicodeNormalizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>

namespace nvl {

namespace {

using Candidate = SearchExcerpt::Candidate;

using detail::findBytes;

// The first place at or after `from` of the needle's character or of one of its
// capitals, or npos.
std::size_t nextNeedle(std::string_view text, const SearchExcerpt::BodyNeedle &needle, std::size_t from)
{
    std::size_t first = findBytes(text, needle.character, from);
    for (const std::string &capital : needle.capitals) {
        // Only an earlier place matters.
        const std::size_t until = first == std::string_view::npos ? text.size() : first;
        if (from >= until)
            break;
        const std::size_t at = findBytes(text.substr(0, until), capital, from);
        if (at != std::string_view::npos)
            first = at;
    }
    return first;
}

// The ASCII letters that a character holdsFoldingIntoAscii knows keys to within a word.
constexpr const char *lettersFoldedInto = "sfiltk";

// The length of the needle's character or capital at `at`, where nextNeedle found one.
std::size_t needleLengthAt(std::string_view text, std::size_t at, const SearchExcerpt::BodyNeedle &needle)
{
    if (text.substr(at, needle.character.size()) == needle.character)
        return needle.character.size();
    for (const std::string &capital : needle.capitals) {
        if (text.substr(at, capital.size()) == capital)
            return capital.size();
    }
    return 0;
}

// The first place at or after `from` where one of the needle's others starts, as
// SearchExcerpt::holdsOthers looks for them, or npos.
std::size_t nextOthers(std::string_view text, SearchExcerpt::BodyNeedle::Others others, std::size_t from)
{
    using Others = SearchExcerpt::BodyNeedle::Others;
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    // The first `lead` at or after `from` followed by a byte from `low` to `high`.
    const auto nextLed = [&](char lead, unsigned char low, unsigned char high) {
        for (std::size_t at = text.find(lead, from); at != std::string_view::npos; at = text.find(lead, at + 1)) {
            if (at + 1 < text.size() && byte(at + 1) >= low && byte(at + 1) <= high)
                return at;
        }
        return std::string_view::npos;
    };
    switch (others) {
    case Others::none:
        return std::string_view::npos;
    case Others::combiningMarks:
        // U+0300 to U+036F: CC 80 to CD AF.
        return std::min(text.find('\xcc', from), nextLed('\xcd', 0x80, 0xAF));
    case Others::conjoiningJamo:
        // U+1100 to U+11FF: E1 84 80 to E1 87 BF.
        return nextLed('\xe1', 0x84, 0x87);
    case Others::compatibilityIdeographs: {
        // U+F900 to U+FAFF (EF A4 80 to EF AB BF) and U+2F800 to U+2FA1F (F0 AF A0 80 to
        // F0 AF A8 9F).
        std::size_t supplementary = std::string_view::npos;
        for (std::size_t at = findBytes(text, "\xf0\xaf", from); at != std::string_view::npos;
             at = findBytes(text, "\xf0\xaf", at + 1)) {
            if (at + 2 < text.size() && byte(at + 2) >= 0xA0 && byte(at + 2) <= 0xA8) {
                supplementary = at;
                break;
            }
        }
        return std::min(nextLed('\xef', 0xA4, 0xAB), supplementary);
    }
    }
    return from;
}

} // namespace

// Vietnamese text holds a letter such as "á" every few bytes: where the character and its
// capitals take as many bytes each and a letter follows, the places where the last byte of
// one of them stands before a "<" or the first byte of a form of that letter are found
// sixteen at a time, and only those are looked at.

std::size_t SearchExcerpt::nextFollowedNeedle(std::string_view text, const BodyNeedle &needle, std::size_t from)
{
    const auto followedAt
        = [&](std::size_t at) { return followsAt(text, at + needleLengthAt(text, at, needle), needle); };
    const std::size_t length = needle.character.size();
    const bool sameLengths = std::all_of(needle.capitals.begin(), needle.capitals.end(),
        [length](const std::string &capital) { return capital.size() == length; });
    constexpr std::size_t mostForms = 4;
    if (length == 0 || needle.following.empty() || needle.following.front().empty() || !sameLengths
        || needle.capitals.size() + 1 > mostForms || needle.following.front().size() + 1 > mostForms) {
        std::size_t at = nextNeedle(text, needle, from);
        while (at != std::string_view::npos && !followedAt(at))
            at = nextNeedle(text, needle, at + 1);
        return at;
    }
    // The needle's forms end at `last`; what follows starts at `last` + 1. Places left
    // over repeat the first byte, so that every place is compared.
    std::array<char, mostForms> lastBytes {};
    std::size_t lastCount = 0;
    lastBytes[lastCount++] = needle.character.back();
    for (const std::string &capital : needle.capitals)
        lastBytes[lastCount++] = capital.back();
    std::fill(lastBytes.begin() + lastCount, lastBytes.end(), lastBytes.front());
    std::array<char, mostForms> nextBytes {};
    std::size_t nextCount = 0;
    nextBytes[nextCount++] = '<';
    for (const std::string &form : needle.following.front())
        nextBytes[nextCount++] = form.front();
    std::fill(nextBytes.begin() + nextCount, nextBytes.end(), nextBytes.front());
    const auto isForm = [&](std::size_t start) {
        return text.substr(start, length) == needle.character
            || std::any_of(needle.capitals.begin(), needle.capitals.end(),
                [&](const std::string &capital) { return text.substr(start, length) == capital; });
    };
    const auto fitsEndingAt = [&](std::size_t last) {
        return last + 1 >= from + length && isForm(last + 1 - length) && followedAt(last + 1 - length);
    };
    // Forms end at `from` + length - 1 at the earliest, and something follows them.
    std::size_t last = from + length - 1;
#if defined(__SSE2__)
    __m128i lastVectors[mostForms];
    __m128i nextVectors[mostForms];
    for (std::size_t index = 0; index < mostForms; ++index) {
        lastVectors[index] = _mm_set1_epi8(lastBytes[index]);
        nextVectors[index] = _mm_set1_epi8(nextBytes[index]);
    }
    const auto anyOf = [](__m128i bytes, const __m128i *vectors) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, vectors[0]), _mm_cmpeq_epi8(bytes, vectors[1])),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, vectors[2]), _mm_cmpeq_epi8(bytes, vectors[3])));
    };
    for (; last + 17 <= text.size(); last += 16) {
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + last));
        const __m128i atNext = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + last + 1));
        const __m128i lasts = anyOf(atLast, lastVectors);
        const __m128i nexts = anyOf(atNext, nextVectors);
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(lasts, nexts)));
        while (mask != 0) {
            const std::size_t candidate = last + std::size_t(__builtin_ctz(mask));
            if (fitsEndingAt(candidate))
                return candidate + 1 - length;
            mask &= mask - 1;
        }
    }
#endif
    for (; last + 1 < text.size(); ++last) {
        const bool lastFits = std::find(lastBytes.begin(), lastBytes.end(), text[last]) != lastBytes.end();
        const bool nextFits = std::find(nextBytes.begin(), nextBytes.end(), text[last + 1]) != nextBytes.end();
        if (lastFits && nextFits && fitsEndingAt(last))
            return last + 1 - length;
    }
    return std::string_view::npos;
}

namespace {

// The first place in a body from which a piece may hold a line with the needle's word,
// as snippetOfUtf8 decides piece by piece: the needle, for a Latin letter only where the
// letters after it follow (over the whole body, so at least wherever they follow inside
// a piece), or one of its others; none when neither comes. Where a character that keys
// into ASCII letters could make a following letter, the body's start.
// `firstNeedle`: the first place of the needle, for a Latin letter the first where the
// letters after it follow.
std::size_t firstPlaceOfWord(std::string_view body, const SearchExcerpt::BodyNeedle &needle, std::size_t firstNeedle)
{
    std::size_t first = firstNeedle;
    const std::size_t bound = first == std::string_view::npos ? body.size() : first;
    first = std::min(first, nextOthers(body.substr(0, bound), needle.others, 0));
    if (needle.foldingMatters
        && SearchExcerpt::holdsFoldingIntoAscii(body.substr(0, first == std::string_view::npos ? body.size() : first)))
        return 0;
    return first;
}

// Lines folded on first use: the body's lines are searched for the phrase and then for
// the words, and are read only as far as the first line with a match.
class FoldedLines
{
public:
    explicit FoldedLines(BodyLines &lines)
        : m_bodyLines(&lines)
    {
    }
    explicit FoldedLines(const QStringList &lines)
    {
        for (const QString &line : lines)
            m_folded.emplace_back(line);
    }

    const FoldedText *line(qsizetype index)
    {
        while (qsizetype(m_folded.size()) <= index) {
            const QString *next = m_bodyLines ? m_bodyLines->line(qsizetype(m_folded.size())) : nullptr;
            if (!next)
                return nullptr;
            m_folded.emplace_back(*next);
        }
        return &m_folded[std::size_t(index)];
    }

private:
    BodyLines *m_bodyLines = nullptr;
    std::deque<FoldedText> m_folded;
};

// The first place at or after `from` where `run` (not empty) stands in `sketch`, or -1.
// Most segments of a body are looked at here and passed by. Places where the run's
// first and last units both fit are found eight at a time, and only those are compared.
qsizetype findRun(QStringView sketch, QStringView run, qsizetype from = 0)
{
    const qsizetype length = run.size();
    if (from < 0 || from > sketch.size() || length > sketch.size() - from)
        return -1;
    const char16_t *const text = reinterpret_cast<const char16_t *>(sketch.data());
    const char16_t *const wanted = reinterpret_cast<const char16_t *>(run.data());
    const char16_t first = wanted[0];
    const char16_t last = wanted[length - 1];
    const qsizetype lastStart = sketch.size() - length; // the last place the run can start
    // The units between the first and the last, of which a run of one or two has none.
    const auto middleFitsAt
        = [&](qsizetype start) { return length <= 2 || std::equal(wanted + 1, wanted + length - 1, text + start + 1); };
    const auto fitsAt = [&](qsizetype start) {
        return text[start] == first && text[start + length - 1] == last && middleFitsAt(start);
    };
    qsizetype start = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; start + 7 <= lastStart; start += 8) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + start));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + start + length - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(atFirst, firsts), _mm_cmpeq_epi16(atLast, lasts))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (middleFitsAt(start + bit / 2))
                return start + bit / 2;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; start <= lastStart; ++start) {
        if (fitsAt(start))
            return start;
    }
    return -1;
}

bool containsRun(QStringView sketch, QStringView run)
{
    return run.isEmpty() || findRun(sketch, run) >= 0;
}

// The excerpt of `line` from `start` to `end` (character boundaries), with every
// occurrence of the candidate highlighted. `lineKeys`: the line's key unit for unit
// (FoldedText::keyUnitByUnit), when every unit of the line is a character keyed to one
// unit. `plainLine`: the line is in NFC with every character ASCII or plain
// (FoldedText::ofPlain), and so is its excerpt, whose ellipses are plain too.
SearchSnippet excerptBetween(QStringView line, std::optional<QStringView> lineKeys, qsizetype start, qsizetype end,
    const Candidate &candidate, bool plainLine)
{
    QString text;
    text.reserve(end - start + 2);
    if (start > 0)
        text.append(SearchExcerpt::ellipsis);
    text.append(line.sliced(start, end - start));
    if (end < line.size())
        text.append(SearchExcerpt::ellipsis);

    SearchSnippet snippet;
    // Where every unit of the line is a character keyed to one unit, so is every unit of
    // the excerpt (the ellipsis too), and a key without an ellipsis is found in the
    // excerpt's key exactly where it is found in the line's between the excerpt's ends:
    // most excerpts are not keyed again.
    const bool keyedByLine = lineKeys && !candidate.key.isEmpty() && !candidate.key.contains(SearchExcerpt::ellipsis);
    const qsizetype shift = start > 0 ? 1 : 0; // the excerpt's place of the line's `start`
    std::optional<FoldedText> excerpt;
    if (!keyedByLine)
        excerpt.emplace(plainLine ? FoldedText::ofPlain(text) : FoldedText(text));
    const auto next = [&](qsizetype from) -> std::optional<TextRange> {
        if (!keyedByLine)
            return excerpt->find(candidate.key, from);
        const qsizetype at
            = findRun(lineKeys->sliced(start, end - start), candidate.key, std::max<qsizetype>(0, from - shift));
        if (at < 0)
            return std::nullopt;
        return TextRange {at + shift, at + shift + candidate.key.size()};
    };
    qsizetype from = 0;
    qsizetype utf8From = 0;
    while (const std::optional<TextRange> occurrence = next(from)) {
        const qsizetype utf8Start
            = utf8From + SearchExcerpt::utf8Length(QStringView(text).sliced(from, occurrence->start - from));
        const qsizetype utf8End = utf8Start
            + SearchExcerpt::utf8Length(
                QStringView(text).sliced(occurrence->start, occurrence->end - occurrence->start));
        snippet.highlights.append({utf8Start, utf8End});
        from = occurrence->end;
        utf8From = utf8End;
    }
    snippet.text = std::move(text);
    snippet.findTerm = candidate.term;
    return snippet;
}

SearchSnippet excerptOf(const FoldedText &line, TextRange found, const Candidate &candidate, bool plainLine = false)
{
    return excerptBetween(line.text(), line.keyUnitByUnit(),
        line.moveByCharacters(found.start, -SearchExcerpt::contextBefore),
        line.moveByCharacters(found.end, SearchExcerpt::contextAfter), candidate, plainLine);
}

// The same for a line whose every unit is a character of its own keyed to one unit, as
// `keys` (as long as the line) holds them: characters are units, and the line needs no
// FoldedText.
SearchSnippet excerptOfUnits(QStringView line, QStringView keys, TextRange found, const Candidate &candidate)
{
    return excerptBetween(line, keys, std::max<qsizetype>(0, found.start - SearchExcerpt::contextBefore),
        std::min(line.size(), found.end + SearchExcerpt::contextAfter), candidate, false);
}

struct Occurrence
{
    TextRange range;
    const Candidate *candidate = nullptr;
};

// The candidate found earliest in the line; on equal starts the first in the list.
std::optional<Occurrence> earliestIn(const FoldedText &line, const std::vector<Candidate> &candidates)
{
    std::optional<Occurrence> earliest;
    for (const Candidate &candidate : candidates) {
        const std::optional<TextRange> occurrence = line.find(candidate.key);
        if (occurrence && (!earliest || occurrence->start < earliest->range.start))
            earliest = Occurrence {*occurrence, &candidate};
    }
    return earliest;
}

// The same in a line's key unit for unit (FoldedText::keyUnitByUnit), where every place
// is a character boundary.
std::optional<Occurrence> earliestInKeys(QStringView keys, const std::vector<Candidate> &candidates)
{
    std::optional<Occurrence> earliest;
    for (const Candidate &candidate : candidates) {
        // An empty key is never found.
        const qsizetype at = candidate.key.isEmpty() ? -1 : findRun(keys, candidate.key);
        if (at >= 0 && (!earliest || at < earliest->range.start))
            earliest = Occurrence {{at, at + candidate.key.size()}, &candidate};
    }
    return earliest;
}

std::optional<SearchSnippet> firstMatchIn(FoldedLines &lines, const std::vector<Candidate> &candidates)
{
    for (qsizetype index = 0; const FoldedText *line = lines.line(index); ++index) {
        if (const std::optional<Occurrence> found = earliestIn(*line, candidates))
            return excerptOf(*line, found->range, *found->candidate);
    }
    return std::nullopt;
}

// The runs of a key that a segment's sketch must hold for the key to occur in the
// segment's line when the segment is plain (BodyLines::segmentIsPlain), or none when the
// key may occur without them. The sketch keeps white space as written, entities
// undecoded and the text around removed tags joined, so a run can hold no white space,
// and no "<", ">" or "&" (entities decode to those); a key never holds an ASCII capital.
QStringList sketchRunsOf(const QString &key)
{
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || u == u'<' || u == u'>' || u == u'&')
            return {};
        if (u != u' ' && c.isSpace())
            return {};
    }
    return key.split(u' ', Qt::SkipEmptyParts);
}

// The runs of a key's canonical decomposition that a segment's decomposed key must hold
// for the key to occur in the segment's line. The decomposed key keeps white space as
// written and entities undecoded, so the runs are cut at those characters.
QStringList decomposedRunsOf(const QString &key)
{
    QStringList runs;
    QString run;
    for (const QChar c : UnicodeNormalizer::normalized(key, QString::NormalizationForm_D)) {
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'&') {
            if (!run.isEmpty())
                runs.append(run);
            run.clear();
        } else {
            run.append(c);
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

bool mayOccurIn(QStringView sketch, const std::vector<Candidate> &candidates, QStringList Candidate::*runs)
{
    return std::any_of(candidates.begin(), candidates.end(), [sketch, runs](const Candidate &candidate) {
        return std::all_of((candidate.*runs).begin(), (candidate.*runs).end(),
            [sketch](const QString &run) { return containsRun(sketch, run); });
    });
}

} // namespace

SearchExcerpt::SearchExcerpt(const QString &phrase, const QStringList &terms)
    : m_phrase(candidates({phrase}))
    , m_terms(terms.size() >= 2 ? candidates(terms) : std::vector<Candidate>())
{
    const auto sketchable = [](const Candidate &candidate) { return !candidate.sketchRuns.isEmpty(); };
    m_sketchable = std::all_of(m_phrase.begin(), m_phrase.end(), sketchable)
        && std::all_of(m_terms.begin(), m_terms.end(), sketchable);
    if (m_terms.empty())
        m_bodyNeedle = bodyNeedleOf(m_phrase.front().key);
    // Pieces of the body are passed by only when every word has a needle and the words
    // are looked for by segments.
    if (m_sketchable && !m_terms.empty()) {
        for (const Candidate &term : m_terms) {
            if (std::optional<BodyNeedle> needle = bodyNeedleOf(term.key))
                m_termNeedles.push_back(std::move(*needle));
        }
        if (m_termNeedles.size() == m_terms.size())
            m_phraseNeedle = bodyNeedleOf(m_phrase.front().key);
        else
            m_termNeedles.clear();
    }
    if (m_bodyNeedle) {
        m_bodyPairs = bodyPairsOf(m_phrase.front().key);
        // Every character of those kinds takes three bytes.
        for (const std::string &pair : m_bodyPairs) {
            m_bodyPairStarts.push_back(pair.substr(0, 3) + '<');
            for (const QChar character : QString::fromStdString(pair)) {
                const BodyNeedle::Others others = bodyNeedleOf(QStringView(&character, 1))->others;
                if (others != BodyNeedle::Others::none
                    && std::find(m_bodyPairOthers.begin(), m_bodyPairOthers.end(), others) == m_bodyPairOthers.end())
                    m_bodyPairOthers.push_back(others);
            }
        }
    }
}

std::optional<SearchExcerpt::BodyNeedle> SearchExcerpt::bodyNeedleOf(QStringView key)
{
    for (const char32_t character : key.toUcs4()) {
        BodyNeedle needle;
        if (character >= 0x4E00 && character <= 0x9FFF)
            needle.others = BodyNeedle::Others::compatibilityIdeographs;
        else if (character >= 0xAC00 && character <= 0xD7A3)
            needle.others = BodyNeedle::Others::conjoiningJamo;
        else if (character >= 0x0E01 && character <= 0x0E7F)
            needle.others = BodyNeedle::Others::none;
        else
            continue;
        needle.character = QString::fromUcs4(&character, 1).toStdString();
        return needle;
    }
    for (const char32_t character : key.toUcs4()) {
        const bool latin = (character >= 0x00C0 && character <= 0x024F) || (character >= 0x1E00 && character <= 0x1EFF);
        if (!latin || character == 0x00E5 || QChar::decompositionTag(character) != QChar::Canonical)
            continue;
        BodyNeedle needle;
        needle.others = BodyNeedle::Others::combiningMarks;
        const QString text = QString::fromUcs4(&character, 1);
        needle.character = text.toStdString();
        // Its capital and title-case forms, where they key to it, and the one letter that
        // keys to another letter with diacritics: the long s with a dot above.
        const char32_t keyedToDottedS = character == 0x1E61 ? 0x1E9B : character;
        for (const char32_t other : {QChar::toUpper(character), QChar::toTitleCase(character), keyedToDottedS}) {
            const QString otherText = QString::fromUcs4(&other, 1);
            const std::string utf8 = otherText.toStdString();
            if (other != character && FoldedText::key(otherText) == text
                && std::find(needle.capitals.begin(), needle.capitals.end(), utf8) == needle.capitals.end())
                needle.capitals.push_back(utf8);
        }
        const QList<uint> characters = key.toUcs4();
        const qsizetype at = characters.indexOf(character);
        for (qsizetype index = at + 1; index < characters.size(); ++index) {
            const char32_t next = characters.at(index);
            if (next == U' ') {
                needle.following.emplace_back();
                continue;
            }
            if ((next >= U'a' && next <= U'z') || (next >= U'0' && next <= U'9')) {
                std::vector<std::string> forms {std::string(1, char(next))};
                if (next >= U'a')
                    forms.push_back(std::string(1, char(next - U'a' + U'A')));
                needle.following.push_back(std::move(forms));
                continue;
            }
            const std::optional<BodyNeedle> letter = bodyNeedleOf(QString::fromUcs4(&next, 1));
            if (!letter || letter->others != BodyNeedle::Others::combiningMarks)
                break;
            std::vector<std::string> forms {letter->character};
            forms.insert(forms.end(), letter->capitals.begin(), letter->capitals.end());
            needle.following.push_back(std::move(forms));
        }
        while (!needle.following.empty() && needle.following.back().empty())
            needle.following.pop_back();
        for (const std::vector<std::string> &forms : needle.following) {
            if (!forms.empty() && forms.front().size() == 1
                && std::string_view(lettersFoldedInto).find(forms.front().front()) != std::string_view::npos)
                needle.foldingMatters = true;
        }
        if (!needle.following.empty() && needle.following.back().front() == "a")
            needle.foldingMatters = true;
        return needle;
    }
    return std::nullopt;
}

bool SearchExcerpt::holdsFoldingIntoAscii(std::string_view utf8)
{
    // ß C3 9F, İ C4 B0, ŉ C5 89, ſ C5 BF, ǰ C7 B0, ẖ to ẚ E1 BA 96 to 9A, ẞ E1 BA 9E, the
    // Kelvin sign E2 84 AA, ﬀ to ﬆ EF AC 80 to 86. One pass over the lead bytes from C3 on,
    // sixteen bytes at a time: Vietnamese text has one every few bytes.
    const auto byte = [utf8](std::size_t at) { return at < utf8.size() ? static_cast<unsigned char>(utf8[at]) : 0; };
    const auto foldsAt = [&](std::size_t at) {
        const unsigned char second = byte(at + 1);
        switch (byte(at)) {
        case 0xC3:
            return second == 0x9F;
        case 0xC4:
        case 0xC7:
            return second == 0xB0;
        case 0xC5:
            return second == 0x89 || second == 0xBF;
        case 0xE1:
            return second == 0xBA && ((byte(at + 2) >= 0x96 && byte(at + 2) <= 0x9A) || byte(at + 2) == 0x9E);
        case 0xE2:
            return second == 0x84 && byte(at + 2) == 0xAA;
        case 0xEF:
            return second == 0xAC && byte(at + 2) >= 0x80 && byte(at + 2) <= 0x86;
        default:
            return false;
        }
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i least = _mm_set1_epi8(char(0xC3));
    for (; at + 16 <= utf8.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(utf8.data() + at));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, least), bytes)));
        while (mask != 0) {
            if (foldsAt(at + std::size_t(__builtin_ctz(mask))))
                return true;
            mask &= mask - 1;
        }
    }
#endif
    for (; at < utf8.size(); ++at) {
        if (foldsAt(at))
            return true;
    }
    return false;
}

// The length of the white space character (QChar::isSpace) at `at`, or 0.
std::size_t whiteSpaceLengthAt(std::string_view utf8, std::size_t at)
{
    const auto byte
        = [utf8](std::size_t index) { return index < utf8.size() ? static_cast<unsigned char>(utf8[index]) : 0; };
    const unsigned char lead = byte(at);
    if (lead == ' ' || (lead >= '\t' && lead <= '\r'))
        return 1;
    // U+0085, U+00A0; U+1680; U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F; U+3000.
    if (lead == 0xC2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xA0))
        return 2;
    if (lead == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80)
        return 3;
    if (lead == 0xE2 && byte(at + 1) == 0x80
        && (byte(at + 2) <= 0x8A || byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9 || byte(at + 2) == 0xAF))
        return 3;
    if (lead == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F)
        return 3;
    if (lead == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80)
        return 3;
    return 0;
}

bool SearchExcerpt::followsAt(std::string_view utf8, std::size_t at, const BodyNeedle &needle)
{
    for (const std::vector<std::string> &forms : needle.following) {
        // A space of the key stands for white space and line-break tags: all of those,
        // and any other tags, are passed by.
        for (;;) {
            if (at < utf8.size() && utf8[at] == '<') {
                const std::size_t tagEnd = utf8.find('>', at + 1);
                if (tagEnd == std::string_view::npos)
                    return false;
                at = tagEnd + 1;
            } else if (const std::size_t space = forms.empty() ? whiteSpaceLengthAt(utf8, at) : 0; space != 0) {
                at += space;
            } else {
                break;
            }
        }
        if (forms.empty())
            continue;
        const auto form = std::find_if(
            forms.begin(), forms.end(), [&](const std::string &each) { return utf8.substr(at, each.size()) == each; });
        if (form == forms.end())
            return false;
        at += form->size();
    }
    return true;
}

std::vector<std::string> SearchExcerpt::bodyPairsOf(QStringView key)
{
    // Thai marks of a combining class other than 0 may stand in another order in the body:
    // a line's key puts them in canonical order.
    const auto needleKind = [](char32_t character) {
        return (character >= 0x4E00 && character <= 0x9FFF) || (character >= 0xAC00 && character <= 0xD7A3)
            || (character >= 0x0E01 && character <= 0x0E7F && QChar::combiningClass(character) == 0);
    };
    const QList<uint> characters = key.toUcs4();
    std::vector<std::string> pairs;
    for (qsizetype index = 0; index + 1 < characters.size(); ++index) {
        if (needleKind(characters.at(index)) && needleKind(characters.at(index + 1)))
            pairs.push_back(
                QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()) + index, 2).toStdString());
    }
    return pairs;
}

bool SearchExcerpt::holdsOthers(std::string_view utf8, BodyNeedle::Others others)
{
    const auto byte = [utf8](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    switch (others) {
    case BodyNeedle::Others::none:
        return false;
    case BodyNeedle::Others::compatibilityIdeographs:
        // U+F900 to U+FAFF (EF A4 80 to EF AB BF) and U+2F800 to U+2FA1F (F0 AF A0 80 to
        // F0 AF A8 9F).
        for (std::size_t at = utf8.find('\xef'); at != std::string_view::npos; at = utf8.find('\xef', at + 1)) {
            if (at + 1 < utf8.size() && byte(at + 1) >= 0xA4 && byte(at + 1) <= 0xAB)
                return true;
        }
        for (std::size_t at = findBytes(utf8, "\xf0\xaf", 0); at != std::string_view::npos;
             at = findBytes(utf8, "\xf0\xaf", at + 1)) {
            if (at + 2 < utf8.size() && byte(at + 2) >= 0xA0 && byte(at + 2) <= 0xA8)
                return true;
        }
        return false;
    case BodyNeedle::Others::combiningMarks:
        // U+0300 to U+036F: CC 80 to CD AF.
        if (utf8.find('\xcc') != std::string_view::npos)
            return true;
        for (std::size_t at = utf8.find('\xcd'); at != std::string_view::npos; at = utf8.find('\xcd', at + 1)) {
            if (at + 1 < utf8.size() && byte(at + 1) >= 0x80 && byte(at + 1) <= 0xAF)
                return true;
        }
        return false;
    case BodyNeedle::Others::conjoiningJamo:
        // U+1100 to U+11FF: E1 84 80 to E1 87 BF.
        for (std::size_t at = utf8.find('\xe1'); at != std::string_view::npos; at = utf8.find('\xe1', at + 1)) {
            if (at + 1 < utf8.size() && byte(at + 1) >= 0x84 && byte(at + 1) <= 0x87)
                return true;
        }
        return false;
    }
    return true;
}

std::vector<Candidate> SearchExcerpt::candidates(const QStringList &terms)
{
    std::vector<Candidate> result;
    result.reserve(std::size_t(terms.size()));
    for (const QString &term : terms) {
        QString key = FoldedText::key(term);
        QStringList runs = sketchRunsOf(key);
        QStringList decomposedRuns = decomposedRunsOf(key);
        result.push_back({term, std::move(key), std::move(runs), std::move(decomposedRuns)});
    }
    return result;
}

std::optional<SearchSnippet> SearchExcerpt::snippet(
    const QString &body, const QString &title, const QString &summary, const QString &category) const
{
    if (std::optional<SearchSnippet> found = bodySnippet(body))
        return found;
    return fieldSnippet(title, summary, category);
}

std::optional<SearchSnippet> SearchExcerpt::snippetOfUtf8(std::string_view body, const QString &title,
    const QString &summary, const QString &category, std::size_t pieceSize) const
{
    // With one word the body's excerpt is that of its first line with the word, which
    // lies in the first piece that has such a line. With more, the phrase anywhere in
    // the body comes before any word: the whole body is read.
    if (!m_terms.empty()) {
        std::optional<SearchSnippet> found
            = m_phraseNeedle ? piecewiseSnippet(body) : bodySnippet(SqliteStatement::decoded(body));
        if (found)
            return found;
        return fieldSnippet(title, summary, category);
    }
    // A piece without the needle's character or any of its others is passed by undecoded:
    // it has no line with the word. The character is looked for from the first such
    // piece to its next place, so that a word found early costs no look at the rest.
    std::size_t needleAt = 0;
    // The pieces before the needle's next place (or all the rest, when none follows) are
    // looked at for its others in one look: the first of them from such a piece on, up to
    // `othersBound`. With neither the needle nor its others left, nothing later can make
    // the word.
    std::size_t othersAt = 0;
    std::size_t othersBound = 0;
    // The needle's first place, for a Latin letter the first that the letters after it
    // follow: a piece that holds that place need not be looked at for another.
    std::size_t firstFollowed = std::string_view::npos;
    BodyChunks pieces(body, m_bodyNeedle ? 0 : pieceSize);
    if (m_bodyNeedle) {
        // The pieces before the first place that could make the word are passed by below
        // one by one; here, all at once.
        firstFollowed = m_bodyNeedle->following.empty() ? nextNeedle(body, *m_bodyNeedle, 0)
                                                        : nextFollowedNeedle(body, *m_bodyNeedle, 0);
        const std::size_t first = firstPlaceOfWord(body, *m_bodyNeedle, firstFollowed);
        if (first == std::string_view::npos)
            return fieldSnippet(title, summary, category);
        pieces.passPiecesBefore(first);
    }
    while (const std::optional<std::string_view> piece = pieces.next()) {
        if (m_bodyNeedle) {
            const std::size_t pieceStart = std::size_t(piece->data() - body.data());
            const std::size_t pieceEnd = pieceStart + piece->size();
            if (needleAt != std::string_view::npos && needleAt < pieceStart)
                needleAt = nextNeedle(body, *m_bodyNeedle, pieceStart);
            const bool needleInPiece = needleAt != std::string_view::npos && needleAt < pieceEnd;
            if (!needleInPiece) {
                // The piece lies before the needle's place, inside the bound.
                const std::size_t bound = needleAt == std::string_view::npos ? body.size() : needleAt;
                if (bound != othersBound || (othersAt != std::string_view::npos && othersAt < pieceStart)) {
                    othersAt = nextOthers(body.substr(0, bound), m_bodyNeedle->others, pieceStart);
                    othersBound = bound;
                }
                if (othersAt == std::string_view::npos && needleAt == std::string_view::npos)
                    break;
                if (othersAt == std::string_view::npos || othersAt >= pieceEnd)
                    continue;
            }
            // A Latin letter is looked for with the letters that follow it in the word.
            // Only a piece where they do not follow it is looked at for what else could
            // make the word.
            if (needleInPiece && !m_bodyNeedle->following.empty()) {
                const bool followed = (firstFollowed >= needleAt && firstFollowed < pieceEnd)
                    || nextFollowedNeedle(body.substr(0, pieceEnd), *m_bodyNeedle, needleAt) != std::string_view::npos;
                if (!followed && !holdsOthers(*piece, m_bodyNeedle->others)
                    && !(m_bodyNeedle->foldingMatters && holdsFoldingIntoAscii(*piece)))
                    continue;
            }
            // Without the others of any of their characters, a piece with the word holds
            // each pair of its characters of the needle's kinds, or the first of the two
            // right before a tag.
            const auto holdsPairOthers = [&](BodyNeedle::Others others) { return holdsOthers(*piece, others); };
            if (!m_bodyPairs.empty() && needleInPiece
                && std::none_of(m_bodyPairOthers.begin(), m_bodyPairOthers.end(), holdsPairOthers)) {
                bool pairsHeld = true;
                for (std::size_t pair = 0; pairsHeld && pair < m_bodyPairs.size(); ++pair) {
                    pairsHeld = findBytes(*piece, m_bodyPairs[pair], 0) != std::string_view::npos
                        || findBytes(*piece, m_bodyPairStarts[pair], 0) != std::string_view::npos;
                }
                if (!pairsHeld)
                    continue;
            }
        }
        if (std::optional<SearchSnippet> found = bodySnippet(SqliteStatement::decoded(*piece)))
            return found;
    }
    return fieldSnippet(title, summary, category);
}

std::optional<SearchSnippet> SearchExcerpt::bodySnippet(const QString &body) const
{
    if (m_sketchable)
        return bodySnippetBySegments(body);
    BodyLines bodyLines(body);
    FoldedLines lines(bodyLines);
    if (std::optional<SearchSnippet> found = firstMatchIn(lines, m_phrase))
        return found;
    if (!m_terms.empty())
        return firstMatchIn(lines, m_terms);
    return std::nullopt;
}

std::optional<SearchSnippet> SearchExcerpt::fieldSnippet(
    const QString &title, const QString &summary, const QString &category) const
{
    FoldedLines fields(QStringList {BodyLines::collapsedWhiteSpace(title), BodyLines::collapsedWhiteSpace(summary),
        BodyLines::collapsedWhiteSpace(category)});
    if (std::optional<SearchSnippet> found = firstMatchIn(fields, m_phrase))
        return found;
    if (!m_terms.empty())
        return firstMatchIn(fields, m_terms);
    return std::nullopt;
}

// The body's excerpt in one pass over its segments: a plain segment whose sketch rules
// out every candidate is passed by without making its line. The pass looks for
// the phrase and, until one is found, for the first line with a word: the phrase
// anywhere in the body comes first, then that line.
struct SearchExcerpt::LineWithWord
{
    FoldedText line;
    Occurrence occurrence;
    bool plain = false;
};

std::optional<SearchSnippet> SearchExcerpt::bodySnippetBySegments(const QString &body) const
{
    std::optional<LineWithWord> firstWithWord;
    if (std::optional<SearchSnippet> found = phraseBySegments(body, firstWithWord))
        return found;
    return wordExcerpt(firstWithWord);
}

std::optional<SearchSnippet> SearchExcerpt::wordExcerpt(const std::optional<LineWithWord> &firstWithWord)
{
    if (firstWithWord)
        return excerptOf(firstWithWord->line, firstWithWord->occurrence.range, *firstWithWord->occurrence.candidate,
            firstWithWord->plain);
    return std::nullopt;
}

std::optional<SearchSnippet> SearchExcerpt::phraseBySegments(
    const QString &body, std::optional<LineWithWord> &firstWithWord) const
{
    BodyLines lines(body);
    std::vector<char16_t> keys; // a line's, unit for unit
    while (lines.nextSegment()) {
        const QStringView sketch = lines.segmentSketch();
        const bool wordWanted = !m_terms.empty() && !firstWithWord;
        bool phraseMayOccur = mayOccurIn(sketch, m_phrase, &Candidate::sketchRuns);
        bool wordMayOccur = wordWanted && mayOccurIn(sketch, m_terms, &Candidate::sketchRuns);
        // Only the line of a plain segment is sure to hold a candidate's runs as they
        // stand in the sketch; any other segment is looked at through its units' keys,
        // or else its decomposed key, and its line is made when it has neither.
        if ((!phraseMayOccur || (wordWanted && !wordMayOccur)) && !lines.segmentIsPlain()) {
            if (const std::optional<QStringView> keyed = lines.segmentUnitKeys()) {
                phraseMayOccur = mayOccurIn(*keyed, m_phrase, &Candidate::sketchRuns);
                wordMayOccur = wordWanted && mayOccurIn(*keyed, m_terms, &Candidate::sketchRuns);
            } else {
                const std::optional<QStringView> decomposed = lines.segmentDecomposedKey();
                phraseMayOccur = !decomposed || mayOccurIn(*decomposed, m_phrase, &Candidate::decomposedRuns);
                wordMayOccur
                    = wordWanted && (!decomposed || mayOccurIn(*decomposed, m_terms, &Candidate::decomposedRuns));
            }
        }
        if (!phraseMayOccur && !wordMayOccur)
            continue;
        const bool ascii = lines.segmentIsAscii();
        // With only the phrase to look for (one word, or a word's line found already), a
        // line whose every unit is a character keyed to one unit (most prose) is searched
        // and cut through its keys alone; a line that is its segment's text as it stands is
        // not even made.
        std::optional<SearchSnippet> byKeys;
        const auto searchedByKeys = [&](QStringView text) {
            keys.resize(std::size_t(text.size()));
            if (!FoldedText::unitByUnitKey(text, keys.data()))
                return false;
            const QStringView lineKeys(keys.data(), text.size());
            if (const std::optional<Occurrence> found = earliestInKeys(lineKeys, m_phrase))
                byKeys = excerptOfUnits(text, lineKeys, found->range, *found->candidate);
            return true;
        };
        const bool onlyPhrase = !wordMayOccur && !ascii;
        if (onlyPhrase) {
            if (const std::optional<QStringView> own = lines.segmentOwnLine(); own && searchedByKeys(*own)) {
                if (byKeys)
                    return byKeys;
                continue;
            }
        }
        QString text = lines.segmentLine();
        if (text.isEmpty())
            continue;
        if (onlyPhrase && searchedByKeys(text)) {
            if (byKeys)
                return byKeys;
            continue;
        }
        const bool plain = ascii || lines.segmentIsPlain();
        FoldedText line = ascii ? FoldedText::ofAscii(std::move(text))
            : plain             ? FoldedText::ofPlain(std::move(text))
                                : FoldedText(std::move(text));
        if (phraseMayOccur) {
            if (const std::optional<Occurrence> found = earliestIn(line, m_phrase))
                return excerptOf(line, found->range, *found->candidate, plain);
        }
        if (wordMayOccur) {
            if (const std::optional<Occurrence> found = earliestIn(line, m_terms))
                firstWithWord.emplace(LineWithWord {std::move(line), *found, plain});
        }
    }
    return std::nullopt;
}

// Where a needle and its others next stand in a body read piece by piece: each looked
// for once from a piece on, not again in every piece.
struct SearchExcerpt::NeedleCursor
{
    std::size_t needleAt = 0;
    std::size_t othersAt = 0;
    std::size_t othersBound = 0; // othersAt is the first before this place
};

bool SearchExcerpt::pieceMayHold(
    std::string_view body, std::size_t pieceStart, std::size_t pieceEnd, const BodyNeedle &needle, NeedleCursor &cursor)
{
    // Others are looked for a stretch at a time: a phrase found early leaves the rest unread.
    constexpr std::size_t othersStretch = 4096;
    if (cursor.othersBound < pieceEnd || (cursor.othersAt != std::string_view::npos && cursor.othersAt < pieceStart)) {
        cursor.othersBound = std::min(body.size(), std::max(pieceEnd, pieceStart + othersStretch));
        cursor.othersAt = nextOthers(body.substr(0, cursor.othersBound), needle.others, pieceStart);
    }
    const bool othersInPiece = cursor.othersAt != std::string_view::npos && cursor.othersAt < pieceEnd;
    if (cursor.needleAt != std::string_view::npos && cursor.needleAt < pieceStart)
        cursor.needleAt = nextNeedle(body, needle, pieceStart);
    if (cursor.needleAt == std::string_view::npos || cursor.needleAt >= pieceEnd)
        return othersInPiece;
    if (needle.following.empty())
        return true;
    const std::string_view piece = body.substr(pieceStart, pieceEnd - pieceStart);
    for (std::size_t at = cursor.needleAt - pieceStart; at != std::string_view::npos;
         at = nextNeedle(piece, needle, at + 1)) {
        if (followsAt(piece, at + needleLengthAt(piece, at, needle), needle))
            return true;
    }
    return othersInPiece || (needle.foldingMatters && holdsFoldingIntoAscii(piece));
}

// With two or more words, a piece of the body is decoded only while it may hold the
// phrase, or a word before a line with a word is found.
std::optional<SearchSnippet> SearchExcerpt::piecewiseSnippet(std::string_view body) const
{
    std::optional<LineWithWord> firstWithWord;
    NeedleCursor phraseCursor;
    std::vector<NeedleCursor> termCursors(m_termNeedles.size());
    BodyChunks pieces(body, 0);
    while (const std::optional<std::string_view> piece = pieces.next()) {
        const std::size_t pieceStart = std::size_t(piece->data() - body.data());
        const std::size_t pieceEnd = pieceStart + piece->size();
        const bool phraseMayOccur = pieceMayHold(body, pieceStart, pieceEnd, *m_phraseNeedle, phraseCursor);
        bool wordMayOccur = false;
        for (std::size_t term = 0; !firstWithWord && !wordMayOccur && term < m_termNeedles.size(); ++term)
            wordMayOccur = pieceMayHold(body, pieceStart, pieceEnd, m_termNeedles[term], termCursors[term]);
        if (!phraseMayOccur && !wordMayOccur)
            continue;
        if (std::optional<SearchSnippet> found = phraseBySegments(SqliteStatement::decoded(*piece), firstWithWord))
            return found;
    }
    return wordExcerpt(firstWithWord);
}

std::optional<SearchSnippet> SearchExcerpt::firstMatch(const QStringList &lines, const QStringList &candidates)
{
    FoldedLines folded(lines);
    return firstMatchIn(folded, SearchExcerpt::candidates(candidates));
}

qsizetype SearchExcerpt::utf8Length(QStringView text)
{
    qsizetype length = 0;
    const qsizetype size = text.size();
    qsizetype index = 0;
#if defined(__SSE2__)
    // Eight units at a time up to the first surrogate: one byte each, one more from
    // U+0080 on, one more again from U+0800 on.
    const char16_t *const units = reinterpret_cast<const char16_t *>(text.data());
    const __m128i zero = _mm_setzero_si128();
    for (; index + 8 <= size; index += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + index));
        const __m128i surrogates = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_sub_epi16(chunk, _mm_set1_epi16(short(0xD800))), _mm_set1_epi16(0x7FF)), zero);
        if (_mm_movemask_epi8(surrogates) != 0)
            break;
        const unsigned pastAscii
            = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0x7F)), zero))) ^ 0xFFFFu;
        const unsigned pastTwoBytes
            = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0x7FF)), zero)))
            ^ 0xFFFFu;
        // Two bits per unit.
        length += 8 + (__builtin_popcount(pastAscii) + __builtin_popcount(pastTwoBytes)) / 2;
    }
#endif
    for (; index < size; ++index) {
        const char16_t unit = text.at(index).unicode();
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (!QChar::isSurrogate(unit)) {
            length += 3;
        } else if (QChar::isHighSurrogate(unit) && index + 1 < size && text.at(index + 1).isLowSurrogate()) {
            length += 4;
            ++index;
        } else {
            // QString::toUtf8 writes a lone surrogate as "?".
            length += 1;
        }
    }
    return length;
}

SearchSnippet SearchExcerpt::excerpt(const QString &line, TextRange firstMatch, const QString &term)
{
    return excerptOf(FoldedText(line), firstMatch, {term, FoldedText::key(term), {}, {}});
}

} // namespace nvl
