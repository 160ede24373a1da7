#include "library/SearchSnippet.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The patterns are fixed texts: one that does not compile is a defect of the build.
QRegularExpression compiled(const QString &pattern)
{
    // \s follows Unicode white space, as everywhere else in the excerpt builder.
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        qFatal("Snippet pattern %s does not compile: %s", qUtf8Printable(pattern),
            qUtf8Printable(expression.errorString()));
    return expression;
}

} // namespace

const QRegularExpression &SearchSnippet::blockTags()
{
    static const QRegularExpression pattern = compiled(
        uR"(</?(?:blockquote|caption|dd|details|div|dl|dt|figcaption|figure|h[1-6]|hr|li|ol|p|pre|summary|table|td|th|tr|ul)(?=[\s/>])[^>]*>)"_s);
    return pattern;
}

const QRegularExpression &SearchSnippet::lineBreaks()
{
    static const QRegularExpression pattern = compiled(uR"(<br(?=[\s/>])[^>]*>)"_s);
    return pattern;
}

const QRegularExpression &SearchSnippet::tags()
{
    static const QRegularExpression pattern = compiled(uR"(<[^>]*>)"_s);
    return pattern;
}

size_t qHash(const Utf8Range &range, size_t seed) noexcept
{
    return qHashMulti(seed, range.start, range.end);
}

size_t qHash(const SearchSnippet &snippet, size_t seed) noexcept
{
    return qHashMulti(seed, snippet.text, snippet.highlights, snippet.findTerm);
}

} // namespace nvl
