#include "library/SearchExcerpt.h"

#include "library/BodyLines.h"

#include <deque>

namespace nvl {

namespace {

using Candidate = SearchExcerpt::Candidate;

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

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

SearchSnippet excerptOf(const FoldedText &line, TextRange found, const Candidate &candidate)
{
    const qsizetype start = line.moveByCharacters(found.start, -SearchExcerpt::contextBefore);
    const qsizetype end = line.moveByCharacters(found.end, SearchExcerpt::contextAfter);
    QString text;
    if (start > 0)
        text.append(SearchExcerpt::ellipsis);
    text.append(QStringView(line.text()).sliced(start, end - start));
    if (end < line.text().size())
        text.append(SearchExcerpt::ellipsis);

    SearchSnippet snippet;
    const FoldedText excerpt(text);
    qsizetype from = 0;
    qsizetype utf8From = 0;
    while (const std::optional<TextRange> occurrence = excerpt.find(candidate.key, from)) {
        const qsizetype utf8Start = utf8From + utf8Length(QStringView(text).sliced(from, occurrence->start - from));
        const qsizetype utf8End
            = utf8Start + utf8Length(QStringView(text).sliced(occurrence->start, occurrence->end - occurrence->start));
        snippet.highlights.append({utf8Start, utf8End});
        from = occurrence->end;
        utf8From = utf8End;
    }
    snippet.text = std::move(text);
    snippet.findTerm = candidate.term;
    return snippet;
}

std::optional<SearchSnippet> firstMatchIn(FoldedLines &lines, const std::vector<Candidate> &candidates)
{
    for (qsizetype index = 0; const FoldedText *line = lines.line(index); ++index) {
        std::optional<TextRange> earliest;
        const Candidate *found = nullptr;
        for (const Candidate &candidate : candidates) {
            const std::optional<TextRange> occurrence = line->find(candidate.key);
            if (occurrence && (!earliest || occurrence->start < earliest->start)) {
                earliest = occurrence;
                found = &candidate;
            }
        }
        if (found)
            return excerptOf(*line, *earliest, *found);
    }
    return std::nullopt;
}

} // namespace

SearchExcerpt::SearchExcerpt(const QString &phrase, const QStringList &terms)
    : m_phrase(candidates({phrase}))
    , m_terms(terms.size() >= 2 ? candidates(terms) : std::vector<Candidate>())
{
}

std::vector<Candidate> SearchExcerpt::candidates(const QStringList &terms)
{
    std::vector<Candidate> result;
    result.reserve(std::size_t(terms.size()));
    for (const QString &term : terms)
        result.push_back({term, FoldedText::key(term)});
    return result;
}

std::optional<SearchSnippet> SearchExcerpt::snippet(
    const QString &body, const QString &title, const QString &summary, const QString &category) const
{
    BodyLines bodyLines(body);
    FoldedLines lines(bodyLines);
    if (std::optional<SearchSnippet> found = firstMatchIn(lines, m_phrase))
        return found;
    if (!m_terms.empty()) {
        if (std::optional<SearchSnippet> found = firstMatchIn(lines, m_terms))
            return found;
    }

    FoldedLines fields(QStringList {BodyLines::collapsedWhiteSpace(title), BodyLines::collapsedWhiteSpace(summary),
        BodyLines::collapsedWhiteSpace(category)});
    if (std::optional<SearchSnippet> found = firstMatchIn(fields, m_phrase))
        return found;
    if (!m_terms.empty())
        return firstMatchIn(fields, m_terms);
    return std::nullopt;
}

std::optional<SearchSnippet> SearchExcerpt::firstMatch(const QStringList &lines, const QStringList &candidates)
{
    FoldedLines folded(lines);
    return firstMatchIn(folded, SearchExcerpt::candidates(candidates));
}

SearchSnippet SearchExcerpt::excerpt(const QString &line, TextRange firstMatch, const QString &term)
{
    return excerptOf(FoldedText(line), firstMatch, {term, FoldedText::key(term)});
}

} // namespace nvl
