#include "website/ReaderIdentity.h"

#include "library/Entry.h"
#include "library/Site.h"

namespace nvl {

namespace {

bool isSlug(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        const bool allowed = (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

// The shelf part of an id or path and the slug after its separator, both required.
bool isShelfAndSlug(QStringView text, char16_t separator)
{
    for (const QStringView shelf : {u"blog", u"journal"}) {
        if (text.size() > shelf.size() && text.startsWith(shelf) && text[shelf.size()] == separator)
            return isSlug(text.sliced(shelf.size() + 1));
    }
    return false;
}

// "/blog/my-post/" → "blog:my-post".
QString idFromPath(const QString &path)
{
    QString id = path.sliced(1, path.size() - 2);
    id.replace(u'/', u':');
    return id;
}

} // namespace

std::optional<ReaderIdentity> ReaderIdentity::of(const Entry &entry)
{
    if (entry.shelf != Shelf::blog && entry.shelf != Shelf::journal)
        return std::nullopt;
    const QString &path = entry.key.path;
    if (!isArticlePath(path))
        return std::nullopt;
    const QString id = idFromPath(path);
    if (!canonical(entry.url, id, entry.key.locale))
        return std::nullopt;
    return ReaderIdentity {id, path, entry.key.locale, entry.url};
}

bool ReaderIdentity::canonical(const Url &url, const QString &id, Language locale)
{
    if (!isOfficialURL(url))
        return false;
    // An empty query or fragment ("…/?", "…/#") is still one, though QUrl may not keep it;
    // on an official address "?" and "#" can only be those delimiters.
    if (url.url().hasQuery() || url.url().hasFragment() || url.text().contains(u'?') || url.text().contains(u'#'))
        return false;
    const QString path = pathOf(id);
    if (!isArticlePath(path))
        return false;
    // An id that already holds a slash turns into a valid path but does not come back.
    if (idFromPath(path) != id)
        return false;
    return url.text() == website().text() + u'/' + raw(locale) + path;
}

bool ReaderIdentity::isArticleId(QStringView text)
{
    return isShelfAndSlug(text, u':');
}

bool ReaderIdentity::isArticlePath(QStringView text)
{
    return text.size() > 2 && text.startsWith(u'/') && text.endsWith(u'/')
        && isShelfAndSlug(text.sliced(1, text.size() - 2), u'/');
}

QString ReaderIdentity::pathOf(const QString &id)
{
    QString inner = id;
    inner.replace(u':', u'/');
    return u'/' + inner + u'/';
}

} // namespace nvl
