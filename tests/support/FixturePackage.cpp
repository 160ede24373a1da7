#include "support/FixturePackage.h"

#include "library/Site.h"
#include "platform/Sha256.h"

using namespace Qt::StringLiterals;

namespace nvl::testing {

namespace {

// A 1×1 transparent PNG: small, and a real image for the asset queries.
QByteArray fixtureImage()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="_ba);
}

QString pageURL(Language language, const QString &path)
{
    return u"https://"_s + websiteHost() + u'/' + raw(language) + path;
}

} // namespace

QString fixtureReleaseID()
{
    return u"2026.09.26-fixture"_s;
}

QString fixtureBuiltAt()
{
    return u"2026-09-26T08:15:30Z"_s;
}

QString fixtureCommit()
{
    return u"0123456789abcdef0123456789abcdef01234567"_s;
}

package::PackageEntry fixtureEntry(Language language, Shelf shelf, const QString &path, const QString &title)
{
    package::PackageEntry entry;
    entry.locale = raw(language);
    entry.id = path;
    entry.section = raw(shelf);
    entry.title = title;
    entry.summary = u"Summary of "_s + title;
    entry.date = u"2026-09-01"_s;
    entry.url = pageURL(language, path);
    entry.body = u"<p>"_s + title + u"</p>"_s;
    return entry;
}

package::PackageContent fixturePackageContent()
{
    package::PackageContent content;
    for (const Language language : allLanguages) {
        for (const Shelf shelf : collections()) {
            if (shelf == Shelf::all)
                continue;
            const QString path = u'/' + raw(shelf) + u"/fixture-"_s + raw(shelf) + u'/';
            content.entries.append(
                fixtureEntry(language, shelf, path, raw(shelf) + u" fixture ("_s + raw(language) + u')'));
        }
    }

    const QByteArray image = fixtureImage();
    content.assets.append({Sha256::hex(image), u"image/png"_s, image});

    content.readingDetails.append({raw(Language::en), u"/blog/fixture-blog/"_s,
        u"{\"readingLocale\":\"en\",\"originalURL\":\""_s + pageURL(Language::en, u"/blog/fixture-blog/"_s)
            + u"\",\"contentID\":\"blog:fixture-blog\",\"version\":\"1\"}"_s});

    content.setMeta(u"source"_s, website().text());
    content.setMeta(u"releaseId"_s, fixtureReleaseID());
    content.setMeta(u"builtAt"_s, fixtureBuiltAt());
    content.setMeta(u"commit"_s, fixtureCommit());
    updateCounts(content);
    return content;
}

void updateCounts(package::PackageContent &content)
{
    content.setMeta(u"counts"_s, package::countsJson(content.entries));
}

QUrl writeFixturePackage(const QTemporaryDir &dir, const package::PackageContent &content, const QString &name)
{
    const QString path = dir.filePath(name);
    package::writePackage(path, content);
    return QUrl::fromLocalFile(path);
}

} // namespace nvl::testing
