#include "library/FoldedText.h"

#include "library/CharacterKeys.h"

#include <algorithm>

namespace nvl {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QString asciiLowerCased(const QString &text)
{
    const auto upper = std::find_if(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (upper == text.end())
        return text;
    QString lower = text;
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

// True when every character folds to itself and the text is composed: then each of its
// characters is its own key.
bool isOwnKey(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype index = 0; index < size; ++index) {
        char32_t character = text.at(index).unicode();
        if (QChar::isHighSurrogate(character) && index + 1 < size && text.at(index + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
            ++index;
        }
        if (!detail::characterKey(character).foldStable)
            return false;
    }
    return text.normalized(QString::NormalizationForm_C) == text;
}

// The index of `value` in the ascending list, or -1.
qsizetype indexOf(const std::vector<qsizetype> &ascending, qsizetype value)
{
    const auto found = std::lower_bound(ascending.begin(), ascending.end(), value);
    return found != ascending.end() && *found == value ? found - ascending.begin() : -1;
}

} // namespace

FoldedText::FoldedText(QString text)
    : m_text(std::move(text))
{
    // In ASCII every character is one code unit, except a CR LF pair.
    if (isAscii(m_text) && !m_text.contains(u'\r')) {
        m_form = Form::ascii;
        m_key = asciiLowerCased(m_text);
    } else if (isOwnKey(m_text)) {
        m_form = Form::ownKey;
        m_key = m_text;
    } else {
        m_form = Form::mapped;
        buildMap();
    }
}

FoldedText::FoldedText(FoldedText &&) noexcept = default;
FoldedText &FoldedText::operator=(FoldedText &&) noexcept = default;
FoldedText::~FoldedText() = default;

QString FoldedText::key(QStringView term)
{
    FoldedText folded(term.toString());
    return folded.m_key;
}

void FoldedText::buildMap()
{
    m_key.reserve(m_text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        m_keyStarts.push_back(m_key.size());
        m_textStarts.push_back(start);
        detail::appendClusterKey(QStringView(m_text).sliced(start, end - start), m_key);
        start = end;
    }
    m_keyStarts.push_back(m_key.size());
    m_textStarts.push_back(m_text.size());
}

std::optional<TextRange> FoldedText::find(const QString &key, qsizetype from) const
{
    if (key.isEmpty() || from < 0 || from > m_text.size())
        return std::nullopt;

    switch (m_form) {
    case Form::ascii: {
        const qsizetype at = m_key.indexOf(key, from);
        if (at < 0)
            return std::nullopt;
        return TextRange {at, at + key.size()};
    }
    case Form::ownKey:
        for (qsizetype at = m_key.indexOf(key, from); at >= 0; at = m_key.indexOf(key, at + 1)) {
            if (isBoundary(at) && isBoundary(at + key.size()))
                return TextRange {at, at + key.size()};
        }
        return std::nullopt;
    case Form::mapped: {
        // The first character that starts at or after `from`.
        const auto first = std::lower_bound(m_textStarts.begin(), m_textStarts.end(), from);
        const qsizetype keyFrom = m_keyStarts[std::size_t(first - m_textStarts.begin())];
        for (qsizetype at = m_key.indexOf(key, keyFrom); at >= 0; at = m_key.indexOf(key, at + 1)) {
            const qsizetype startIndex = indexOf(m_keyStarts, at);
            const qsizetype endIndex = startIndex < 0 ? -1 : indexOf(m_keyStarts, at + key.size());
            if (endIndex >= 0)
                return TextRange {m_textStarts[std::size_t(startIndex)], m_textStarts[std::size_t(endIndex)]};
        }
        return std::nullopt;
    }
    }
    Q_UNREACHABLE();
}

qsizetype FoldedText::moveByCharacters(qsizetype position, qsizetype count) const
{
    switch (m_form) {
    case Form::ascii:
        return std::clamp<qsizetype>(position + count, 0, m_text.size());
    case Form::ownKey: {
        QTextBoundaryFinder &finder = boundaries();
        finder.setPosition(position);
        for (qsizetype step = 0; step < std::abs(count); ++step) {
            if ((count > 0 ? finder.toNextBoundary() : finder.toPreviousBoundary()) < 0)
                return count > 0 ? m_text.size() : 0;
        }
        return finder.position();
    }
    case Form::mapped: {
        const auto found = std::lower_bound(m_textStarts.begin(), m_textStarts.end(), position);
        const qsizetype index
            = std::clamp<qsizetype>((found - m_textStarts.begin()) + count, 0, qsizetype(m_textStarts.size()) - 1);
        return m_textStarts[std::size_t(index)];
    }
    }
    Q_UNREACHABLE();
}

bool FoldedText::isBoundary(qsizetype position) const
{
    if (position <= 0 || position >= m_text.size())
        return true;
    QTextBoundaryFinder &finder = boundaries();
    finder.setPosition(position);
    return finder.isAtBoundary();
}

QTextBoundaryFinder &FoldedText::boundaries() const
{
    if (!m_boundaries)
        m_boundaries = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme, m_text);
    return *m_boundaries;
}

} // namespace nvl
