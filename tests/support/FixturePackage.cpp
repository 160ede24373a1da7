#include "support/FixturePackage.h"

#include "library/Site.h"
#include "platform/Sha256.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

package::PackageEntry fixtureChapter(
    Language language, const QString &bookPath, const QString &slug, const QString &title, int rank)
{
    package::PackageEntry chapter = fixtureEntry(language, Shelf::books, bookPath + u"read/"_s + slug + u'/', title);
    chapter.parent = bookPath;
    chapter.rank = rank;
    return chapter;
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

void damageRootPage(const QString &path, const QString &table)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *query = nullptr;
    const QByteArray sql = "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name=?";
    const QByteArray name = table.toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr), SQLITE_OK);
    sqlite3_bind_text(query, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    const qint64 rootPage = sqlite3_column_int64(query, 0);
    const qint64 pageSize = sqlite3_column_int64(query, 1);
    sqlite3_finalize(query);
    sqlite3_close(db);
    ASSERT_GT(rootPage, 1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    file.write(QByteArray(int(pageSize / 2), '\xff'));
}

} // namespace nvl::testing
