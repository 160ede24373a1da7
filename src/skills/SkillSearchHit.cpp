#include "skills/SkillSearchHit.h"

#include <QLocale>

namespace nvl {

namespace {

// Unicode white space, line breaks included, ends a term.
QStringList terms(const QString &query)
{
    QStringList result;
    qsizetype start = -1;
    for (qsizetype index = 0; index <= query.size(); ++index) {
        const bool space = index == query.size() || query.at(index).isSpace();
        if (space && start >= 0) {
            result.append(query.sliced(start, index - start));
            start = -1;
        } else if (!space && start < 0) {
            start = index;
        }
    }
    return result;
}

} // namespace

bool SkillSearchHit::matches(const QString &text, const QString &query)
{
    const QStringList queryTerms = terms(query);
    if (queryTerms.isEmpty())
        return false;
    // The user's locale decides the case mapping (a Turkish dotted I), which Qt's own
    // case-insensitive comparison would not follow.
    const QLocale locale;
    const QString lowered = locale.toLower(text);
    for (const QString &term : queryTerms) {
        if (!lowered.contains(locale.toLower(term)))
            return false;
    }
    return true;
}

} // namespace nvl
