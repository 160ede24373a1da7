#include "library/Article.h"

#include "platform/UnicodeNormalizer.h"

#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

bool hasPublicHeading(const QList<Heading> &headings, const QString &anchor)
{
    return std::any_of(headings.begin(), headings.end(),
        [&](const Heading &heading) { return heading.id == anchor && heading.hasPublicAnchor; });
}

bool isTitleLevel(int level)
{
    return level >= 2 && level <= 4;
}

QString openingTag(const Heading &heading)
{
    return u"<h"_s + QString::number(heading.level) + u" id=\""_s + heading.id + u"\">"_s;
}

QString closingTag(const Heading &heading)
{
    return u"</h"_s + QString::number(heading.level) + u'>';
}

} // namespace

Url Article::readingURL(const Entry &entry, const std::optional<QString> &anchor) const
{
    const Url base = details.original(entry).value_or(entry.url);
    // A heading's anchor belongs to the page in the language the details describe.
    if (details.readingLocale && *details.readingLocale != entry.key.locale)
        return base;
    if (base.url().hasFragment() || !anchor || !hasPublicHeading(headings, *anchor))
        return base;
    if (!base.isValid())
        return base;
    QUrl address = base.url();
    address.setFragment(*anchor, QUrl::DecodedMode);
    if (!address.isValid())
        return base;
    return Url::fromQUrl(address);
}

Article Article::withoutRepeatedTitle(const QString &title) const
{
    if (headings.isEmpty())
        return *this;
    const Heading &first = headings.first();
    if (!isTitleLevel(first.level)
        || UnicodeNormalizer::normalized(first.title, QString::NormalizationForm_C)
            != UnicodeNormalizer::normalized(title, QString::NormalizationForm_C))
        return *this;

    // trimmed() takes away exactly Unicode's white space, line breaks included.
    const QString trimmedBody = body.trimmed();
    if (!trimmedBody.startsWith(openingTag(first)))
        return *this;
    const QString closing = closingTag(first);
    const qsizetype closingAt = trimmedBody.indexOf(closing);
    if (closingAt < 0)
        return *this;

    Article article = *this;
    article.body = trimmedBody.sliced(closingAt + closing.size());
    article.headings.removeFirst();
    article.titleAnchor = first.id;
    return article;
}

} // namespace nvl
