/*
 * Tests how a JSON directory of links is decoded into editions keyed by language code, and how
 * those editions are searched. Small builders put together sections, groups and links as JSON,
 * which goes through decode or load, and results are mostly compared as flat lists of link ids, so
 * order is checked along with content. The loading tests separate input that empties the whole
 * result from links that are merely left out. One test inspects the real bundled file, and another
 * starts a child process to see that the bundle's directory is read a single time. The search
 * tests cover text folding and then filtering by section and query.
 */
#include "home/navigation/DesktopNavigationSnapshot.h"
#include "home/navigation/NavigationSearch.h"
#include "platform/Bundle.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The default summary keeps a link complete when a test is about another field. Passing QString()
// still writes the key, with an empty string, which differs from removing the key as the
// bad-record test does.
QJsonObject link(const QString &id, const QString &title, const QString &url, const QString &summary = u"About it"_s)
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"summary"_s, summary}, {u"url"_s, url}};
}

QJsonObject group(const QString &id, const QString &title, const QJsonArray &links)
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"links"_s, links}};
}

QJsonObject section(const QString &id, const QString &title, const QJsonArray &groups)
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"groups"_s, groups}};
}

QByteArray bytesOf(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// One edition of one section and group, with a good link beside the ones under test.
QJsonObject oneGroup(const QJsonArray &links, const QString &code = u"en"_s)
{
    // The parameter is const, so the good link is added to a copy. Prepending makes it index 0, so
    // links under test start at index 1 and expected id lists begin with "good".
    QJsonArray all = links;
    all.prepend(link(u"good"_s, u"Good"_s, u"https://example.org/"_s));
    return {{code, QJsonArray {section(u"s"_s, u"Section"_s, {group(u"g"_s, u"Group"_s, all)})}}};
}

// Flattens sections and groups in their stored order, so comparing the result with a list of ids
// checks both which links remain and their sequence. Section and group ids don't appear in it.
QStringList linkIds(const QList<DesktopNavigationSection> &sections)
{
    QStringList ids;
    for (const DesktopNavigationSection &each : sections) {
        for (const DesktopNavigationGroup &inner : each.groups) {
            for (const DesktopNavigationLink &one : inner.links)
                ids.append(one.id);
        }
    }
    return ids;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // The name may contain folders, as a resource name can, so the parent path is made before the
    // file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The non-fatal check is needed here: the ASSERT macros return without a value and so can't be
    // used in a function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // The QFile goes out of scope on return, which flushes and closes it, so callers can read the
    // full contents straight away.
    return path;
}

// --- Loading ---------------------------------------------------------------------------

TEST(DesktopNavigationSnapshot, MissingOrUnreadableFilesGiveAnEmptyDirectory)
{
    QTemporaryDir dir;
    EXPECT_TRUE(DesktopNavigationSnapshot::load(QString()).isEmpty());
    EXPECT_TRUE(DesktopNavigationSnapshot::load(dir.filePath(u"absent.json"_s)).isEmpty());
    // A folder where the file should be cannot be read as one.
    EXPECT_TRUE(DesktopNavigationSnapshot::load(dir.path()).isEmpty());
    // Loading a good file from the same folder shows that the empty results above come from the
    // paths and not from a loader that returns nothing.
    const QString good = writeFile(dir, u"good.json"_s, bytesOf(oneGroup({})));
    EXPECT_EQ(linkIds(DesktopNavigationSnapshot::load(good).value(u"en"_s)), QStringList {u"good"_s});
}

// Structural errors are all or nothing: a missing key, a wrong type or an unusable url in one
// edition also discards the good editions beside it. This is stricter than the treatment of
// non-web links, which are dropped one at a time.
TEST(DesktopNavigationSnapshot, OneBadRecordAnywhereEmptiesEveryLanguage)
{
    QJsonObject noSummary = link(u"x"_s, u"X"_s, u"https://example.org/x"_s);
    noSummary.remove(u"summary"_s);
    QJsonObject numericId = link(u"x"_s, u"X"_s, u"https://example.org/x"_s);
    numericId.insert(u"id"_s, 7);
    QJsonObject nullTitle = link(u"x"_s, u"X"_s, u"https://example.org/x"_s);
    nullTitle.insert(u"title"_s, QJsonValue::Null);
    QJsonObject groupWithoutLinks = group(u"g2"_s, u"G2"_s, {});
    groupWithoutLinks.remove(u"links"_s);

    // The bad record sits in the Thai edition; the English one is good.
    const auto withThai = [](const QJsonObject &thai) {
        // The replacement edition is taken from the "en" key, so documents passed in must be built
        // under that code, as oneGroup does by default. The result holds a good "en" and the bad
        // one under "th", and an English edition that survived would make isEmpty() false.
        QJsonObject document = oneGroup({});
        document.insert(u"th"_s, thai.value(u"en"_s));
        return bytesOf(document);
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The first cases fail as documents or as editions, the later ones deep inside a link or
    // group. An empty url counts as a broken record here, while an empty title only drops its link
    // in the next test.
    const QList<Case> cases {
        {"an empty file", QByteArray()},
        {"blanks", "  \n"},
        {"a top-level array", "[]"},
        {"broken syntax", "{\"en\": ["},
        {"an edition that is not a list", "{\"en\": {}}"},
        {"an edition that is null", "{\"en\": null}"},
        {"a link without summary", withThai(oneGroup({noSummary}))},
        {"a numeric id", withThai(oneGroup({numericId}))},
        {"a null title", withThai(oneGroup({nullTitle}))},
        {"an empty url", withThai(oneGroup({link(u"x"_s, u"X"_s, QString())}))},
        {"an url that does not parse", withThai(oneGroup({link(u"x"_s, u"X"_s, u"https://exa mple.org/"_s)}))},
        {"a group without links", withThai({{u"en"_s, QJsonArray {section(u"s"_s, u"S"_s, {groupWithoutLinks})}}})},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(DesktopNavigationSnapshot::decode(test.bytes).isEmpty());
    }
}

// These links are well formed, so the document is accepted and only the unsuitable link goes. The
// good link must remain in every case, which tells a dropped link from a rejected document. A
// relative path and "https:/path" both parse as urls but have no host, so they are left out.
TEST(DesktopNavigationSnapshot, OnlyWebLinksWithATitleAreListed)
{
    struct Case
    {
        const char *name;
        QString title;
        QString url;
        bool kept;
    };
    const QList<Case> cases {
        {"https", u"Page"_s, u"https://example.org/page"_s, true},
        {"http", u"Page"_s, u"http://example.org/"_s, true},
        {"capital scheme and host", u"Page"_s, u"HTTPS://Example.ORG/Path"_s, true},
        {"a user name", u"Page"_s, u"https://reader@example.org/"_s, true},
        {"ftp", u"Page"_s, u"ftp://example.org/file"_s, false},
        {"mailto", u"Page"_s, u"mailto:someone@example.org"_s, false},
        {"javascript", u"Page"_s, u"javascript:alert(1)"_s, false},
        {"file", u"Page"_s, u"file:///etc/passwd"_s, false},
        {"no host", u"Page"_s, u"https:/path"_s, false},
        {"a relative path", u"Page"_s, u"docs/page.html"_s, false},
        {"a title of blanks", u"   "_s, u"https://example.org/"_s, false},
        {"a title of line breaks", u"\n\t\n"_s, u"https://example.org/"_s, false},
        {"an empty title", QString(), u"https://example.org/"_s, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const DesktopNavigationSnapshot::Editions editions
            = DesktopNavigationSnapshot::decode(bytesOf(oneGroup({link(u"tested"_s, test.title, test.url)})));
        // The good link was prepended, so a kept link comes second: {good, tested}, or {good}
        // alone when it is dropped.
        const QStringList expected = test.kept ? QStringList {u"good"_s, u"tested"_s} : QStringList {u"good"_s};
        EXPECT_EQ(linkIds(editions.value(u"en"_s)), expected);
    }
}

TEST(DesktopNavigationSnapshot, KeptLinksStayAsWritten)
{
    const DesktopNavigationSnapshot::Editions editions = DesktopNavigationSnapshot::decode(bytesOf(oneGroup({
        link(u"capitals"_s, u"Capitals"_s, u"HTTPS://Example.ORG/Path"_s),
        link(u"padded"_s, u"  Padded title  "_s, u"https://example.org/padded"_s, QString()),
        link(u"markup"_s, u"<b>Bold</b> & co"_s, u"https://example.org/?q=%3Ci%3E"_s, u"<script>x</script>"_s),
    })));
    // value(0) gives a default-constructed item when a list is empty, so a failed decode reaches
    // the size check as zero links instead of an out-of-range access.
    const QList<DesktopNavigationLink> links = editions.value(u"en"_s).value(0).groups.value(0).links;
    // Four is the prepended good link plus the three given above. The check is fatal because the
    // at() calls below need those indexes to exist.
    ASSERT_EQ(links.size(), 4);
    // QUrl lower-cases the scheme and the host; the link keeps the text.
    EXPECT_EQ(links.at(1).url.text(), u"HTTPS://Example.ORG/Path"_s);
    EXPECT_EQ(links.at(1).url.url().scheme(), u"https"_s);
    EXPECT_EQ(links.at(1).url.url().host(), u"example.org"_s);
    EXPECT_EQ(links.at(2).title, u"  Padded title  "_s);
    // A null and an empty QString compare equal, so this accepts either form for the empty
    // summary.
    EXPECT_EQ(links.at(2).summary, QString());
    EXPECT_EQ(links.at(3).title, u"<b>Bold</b> & co"_s);
    EXPECT_EQ(links.at(3).summary, u"<script>x</script>"_s);
    // The search keys are folded beside the texts.
    EXPECT_EQ(links.at(1).searchKey.url, u"https://example.org/path"_s);
    // Folding changes case but does not trim, so the two blanks at either end remain in the key.
    // In the url key even the path is lowered, /Path to /path, while the link's own text keeps its
    // capitals.
    EXPECT_EQ(links.at(2).searchKey.title, u"  padded title  "_s);
}

TEST(DesktopNavigationSnapshot, EmptiedGroupsAndSectionsGoWhileEmptiedEditionsStay)
{
    // Dropping works upwards. The ftp link empties "emptied", but "full" holds the section "kept"
    // in place; "gone" loses its only group and goes with it; "no-groups" had nothing to begin
    // with.
    const QJsonArray english {
        section(u"kept"_s, u"Kept"_s,
            {group(u"emptied"_s, u"Emptied"_s, {link(u"ftp"_s, u"F"_s, u"ftp://example.org/"_s)}),
                group(u"full"_s, u"Full"_s, {link(u"a"_s, u"A"_s, u"https://example.org/a"_s)})}),
        section(u"gone"_s, u"Gone"_s, {group(u"g"_s, u"G"_s, {link(u"m"_s, u"M"_s, u"mailto:a@example.org"_s)})}),
        section(u"no-groups"_s, u"No groups"_s, {}),
    };
    const QJsonArray thai {
        section(u"only-bad"_s, u"Bad"_s, {group(u"g"_s, u"G"_s, {link(u"j"_s, u"J"_s, u"javascript:void(0)"_s)})})};
    const QJsonArray other {
        section(u"x"_s, u"X"_s, {group(u"g"_s, u"G"_s, {link(u"x"_s, u"X"_s, u"https://x.org/"_s)})})};
    const DesktopNavigationSnapshot::Editions editions = DesktopNavigationSnapshot::decode(
        bytesOf({{u"en"_s, english}, {u"th"_s, thai}, {u"ja"_s, QJsonArray()}, {u"xx"_s, other}}));

    // The four are en, th, ja and xx: an edition keeps its key even when no section is left in it.
    ASSERT_EQ(editions.size(), 4);
    const QList<DesktopNavigationSection> en = editions.value(u"en"_s);
    ASSERT_EQ(en.size(), 1);
    EXPECT_EQ(en.at(0).id, u"kept"_s);
    ASSERT_EQ(en.at(0).groups.size(), 1);
    EXPECT_EQ(en.at(0).groups.at(0).id, u"full"_s);
    // value() also returns an empty list for an absent key, so contains() is needed to show that
    // the edition is present but empty. The fallback to English depends on that difference.
    EXPECT_TRUE(editions.contains(u"th"_s));
    EXPECT_TRUE(editions.value(u"th"_s).isEmpty());
    EXPECT_TRUE(editions.contains(u"ja"_s));
    // Codes other than the seven languages are kept, though no page shows them.
    EXPECT_EQ(linkIds(editions.value(u"xx"_s)), QStringList {u"x"_s});
}

// Presence of the key decides, not its content. With en and th given, ja has no key and gets the
// English list, while th has an empty list and stays empty. With no English edition either, the
// result is empty.
TEST(DesktopNavigationSnapshot, EditionsFallBackToEnglishOnlyForAMissingLanguage)
{
    const DesktopNavigationSnapshot::Editions editions {
        {u"en"_s, {DesktopNavigationSection {u"en-s"_s, u"English"_s, {}}}},
        {u"th"_s, {}},
    };
    EXPECT_EQ(DesktopNavigationSnapshot::edition(editions, Language::en).value(0).id, u"en-s"_s);
    EXPECT_EQ(DesktopNavigationSnapshot::edition(editions, Language::ja).value(0).id, u"en-s"_s);
    EXPECT_TRUE(DesktopNavigationSnapshot::edition(editions, Language::th).isEmpty());
    EXPECT_TRUE(DesktopNavigationSnapshot::edition({}, Language::en).isEmpty());
}

// The shipped directory: every language has links, and every edition lists the same
// sections, groups and links (by id) in the same order, none of them dropped.
TEST(DesktopNavigationSnapshot, TheShippedDirectoryHasEveryLanguage)
{
    const QString path = Bundle::resourcePath(DesktopNavigationSnapshot::resourceName);
    const DesktopNavigationSnapshot::Editions editions = DesktopNavigationSnapshot::load(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The file is also parsed directly, without the decoder, so that the counts below have a
    // source that does not depend on what the decoder kept.
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();

    // Indents ids by depth, for example "s", "  g", "    a", so that a group moved to another
    // level, or a section and group sharing an id, can't produce the same list.
    const auto shape = [](const QList<DesktopNavigationSection> &sections) {
        QStringList ids;
        for (const DesktopNavigationSection &each : sections) {
            ids.append(each.id);
            for (const DesktopNavigationGroup &inner : each.groups) {
                ids.append(u"  "_s + inner.id);
                for (const DesktopNavigationLink &one : inner.links)
                    ids.append(u"    "_s + one.id);
            }
        }
        return ids;
    };
    const QStringList english = shape(editions.value(u"en"_s));
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        // Looks the language up directly instead of through edition(), whose fallback to English
        // would hide a missing language.
        const QList<DesktopNavigationSection> edition = editions.value(raw(language));
        ASSERT_FALSE(edition.isEmpty());
        EXPECT_GE(edition.size(), 3);
        EXPECT_EQ(shape(edition), english);
        // Comparing shapes would miss a link dropped from all editions alike, so the links in the
        // raw JSON are counted and must equal the decoded number.
        qsizetype linksWritten = 0;
        for (const QJsonValue &each : written.value(raw(language)).toArray()) {
            for (const QJsonValue &inner : each.toObject().value(u"groups"_s).toArray())
                linksWritten += inner.toObject().value(u"links"_s).toArray().size();
        }
        EXPECT_EQ(DesktopNavigationSnapshot::linkCount(edition), linksWritten) << "a shipped link was dropped";
        // Link ids must be unique across a whole edition, not just in their group. The set starts
        // afresh for each language because the editions share the same ids.
        QSet<QString> ids;
        for (const DesktopNavigationSection &each : edition) {
            EXPECT_GE(each.groups.size(), 2);
            for (const DesktopNavigationGroup &inner : each.groups) {
                EXPECT_GE(inner.links.size(), 3);
                EXPECT_LE(inner.links.size(), 5);
                for (const DesktopNavigationLink &one : inner.links) {
                    EXPECT_FALSE(ids.contains(one.id)) << one.id.toStdString();
                    ids.insert(one.id);
                    EXPECT_EQ(one.url.url().scheme(), u"https"_s) << one.url.text().toStdString();
                    EXPECT_FALSE(one.summary.isEmpty()) << one.id.toStdString();
                }
            }
        }
    }
}

// The bundle's directory is read once: a child process reads it, changes the file and
// reads it again.
int readTwiceChild(const QStringList &arguments)
{
    const QString path = arguments.value(0);
    const DesktopNavigationSnapshot::Editions &first = DesktopNavigationSnapshot::editions();
    // The title is copied before the file is overwritten. This first call to editions() must come
    // ahead of the write, or the new contents would be what gets remembered.
    const QString before = first.value(u"en"_s).value(0).title;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 3;
    // The new contents are a valid directory with a different section title, so a second read
    // would be visible and not just come back empty.
    file.write(bytesOf({{u"en"_s,
        QJsonArray {
            section(u"s"_s, u"Changed"_s, {group(u"g"_s, u"G"_s, {link(u"a"_s, u"A"_s, u"https://a.org/"_s)})})}}}));
    // Closing flushes the write, so the load below sees the complete new file.
    file.close();
    const DesktopNavigationSnapshot::Editions &second = DesktopNavigationSnapshot::editions();
    // load() reads the path afresh, which proves the file really changed. Without this, "same"
    // could merely mean that the write had no effect.
    const bool changedOnDisk = DesktopNavigationSnapshot::load(path).value(u"en"_s).value(0).title == u"Changed"_s;
    // Comparing addresses shows that both calls returned the same object, not an equal copy. The
    // three words printed are what the parent test compares.
    std::printf("%s %s %s\n", qPrintable(before), &first == &second && first == second ? "same" : "reread",
        changedOnDisk ? "changed" : "unchanged");
    std::fflush(stdout);
    return 0;
}

// Only the initializer's side effect matters: it registers the function during static
// initialization under the name that the parent passes to startChild, so the two strings must
// match.
[[maybe_unused]] const bool readTwiceRegistered = testing::registerChild(u"navigation-read-twice"_s, readTwiceChild);

// A new process is needed because an earlier call to editions() in this one would already have
// fixed the result, and because the child can be given its own resource folder.
TEST(DesktopNavigationSnapshot, TheBundlesDirectoryIsReadOncePerProcess)
{
    QTemporaryDir bundle;
    const QString path = writeFile(bundle, DesktopNavigationSnapshot::resourceName,
        bytesOf({{u"en"_s,
            QJsonArray {
                section(u"s"_s, u"First"_s, {group(u"g"_s, u"G"_s, {link(u"a"_s, u"A"_s, u"https://a.org/"_s)})})}}}));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child at the temporary folder, where the file was written under its resource
    // name. The variable is added to a copy of the current environment, so the other settings
    // carry over, and it must be set before the child starts.
    environment.insert(u"NVL_RESOURCES"_s, bundle.path());
    child.setProcessEnvironment(environment);
    testing::startChild(child, u"navigation-read-twice"_s, {path});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    // "First" is the title before the change, "same" means the second call returned the first
    // object, and "changed" confirms the new file on disk. trimmed() removes the line ending.
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), u"First same changed"_s);
}

// --- Search ----------------------------------------------------------------------------

TEST(NavigationSearch, FoldingIgnoresCaseAndLatinAccentsOnly)
{
    struct Case
    {
        const char *name;
        QString text;
        QString folded;
    };
    // Composed é and e followed by U+0301 must fold alike. In "Điều" the vowel loses its marks but
    // đ is only lower-cased, since it has no decomposition into d and a mark. The Greek accent
    // goes as well, while Thai vowel and tone marks are part of the spelling and stay.
    const QList<Case> cases {
        {"capitals", u"ARXIV"_s, u"arxiv"_s},
        {"composed accent", u"Café"_s, u"cafe"_s},
        {"decomposed accent", u"Cafe\u0301"_s, u"cafe"_s},
        {"Vietnamese", u"TÀI NGUYÊN Điều"_s, u"tai nguyen đieu"_s},
        {"Greek", u"ΣΟΦΊΑ"_s, u"σοφια"_s},
        {"Thai marks stay", u"ที่นี่"_s, u"ที่นี่"_s},
        {"Chinese unchanged", u"资源目录"_s, u"资源目录"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(NavigationSearch::fold(test.text), test.folded);
    }
}

TEST(NavigationSearch, FiltersLinksByTitleSummaryOrAddressWithinTheChosenSection)
{
    // The sections come from decode() and not from hand-built structs, so their search keys are
    // filled in the way the filter meets them.
    const DesktopNavigationSnapshot::Editions editions = DesktopNavigationSnapshot::decode(bytesOf({{u"en"_s,
        QJsonArray {
            section(u"reading"_s, u"Reading room"_s,
                {group(u"papers"_s, u"Papers"_s,
                     {link(u"cafe"_s, u"Café notes"_s, u"https://notes.example/"_s, u"Morning pages"_s),
                         link(u"host"_s, u"Plain"_s, u"https://findme.example.org/"_s, u"Nothing here"_s)}),
                    group(u"viet"_s, u"Vietnamese"_s,
                        {link(u"tai"_s, u"Kho"_s, u"https://kho.example/"_s, u"tài nguyên mở"_s)})}),
            section(u"tools"_s, u"Tools"_s,
                {group(u"tools"_s, u"Tools"_s,
                    {link(u"thai"_s, u"ไดเรกทอรี"_s, u"https://th.example/"_s, u"แหล่งข้อมูล"_s),
                        link(u"zh"_s, u"资源目录"_s, u"https://zh.example/"_s, u"常用网站"_s)})}),
        }}}));
    const QList<DesktopNavigationSection> sections = editions.value(u"en"_s);
    struct Case
    {
        const char *name;
        // Holds a section id, not its title; nullopt searches all sections.
        std::optional<QString> section;
        QString query;
        QStringList ids;
    };
    const QStringList everything {u"cafe"_s, u"host"_s, u"tai"_s, u"thai"_s, u"zh"_s};
    // Section and query must both match: "cafe" inside "tools" finds nothing, and an unknown
    // section gives an empty result instead of everything. Group and section titles aren't
    // searched, so "vietnamese" and "reading room" find no links. The query is folded too: "TAI
    // NGUYEN" becomes "tai nguyen" and meets the folded summary "tài nguyên mở".
    const QList<Case> cases {
        {"nothing typed", std::nullopt, QString(), everything},
        {"blanks only", std::nullopt, u"  \n "_s, everything},
        {"outer blanks trimmed", std::nullopt, u"  cafe "_s, {u"cafe"_s}},
        {"accents ignored", std::nullopt, u"cafe"_s, {u"cafe"_s}},
        {"capitals and Vietnamese marks", std::nullopt, u"TAI NGUYEN"_s, {u"tai"_s}},
        {"summary", std::nullopt, u"morning"_s, {u"cafe"_s}},
        {"only in the host", std::nullopt, u"findme"_s, {u"host"_s}},
        {"only in a group title", std::nullopt, u"vietnamese"_s, {}},
        {"only in a section title", std::nullopt, u"reading room"_s, {}},
        {"Thai", std::nullopt, u"ข้อมูล"_s, {u"thai"_s}},
        {"Chinese", std::nullopt, u"网站"_s, {u"zh"_s}},
        {"a section", u"tools"_s, QString(), {u"thai"_s, u"zh"_s}},
        {"a section and a term of another", u"tools"_s, u"cafe"_s, {}},
        {"an unknown section", u"gone"_s, QString(), {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(linkIds(NavigationSearch::filtered(sections, test.section, test.query)), test.ids);
    }
    // Groups and sections without a match go; what stays keeps its order and ids.
    const QList<DesktopNavigationSection> found = NavigationSearch::filtered(sections, std::nullopt, u"e"_s);
    // All five addresses contain "example", so "e" matches each link and both sections remain, the
    // first with its two groups.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).groups.size(), 2);
    const QList<DesktopNavigationSection> one = NavigationSearch::filtered(sections, std::nullopt, u"kho"_s);
    // "kho" occurs only in the link "tai", so the section "tools" and the group "papers" disappear
    // and a single section with a single group is left.
    ASSERT_EQ(one.size(), 1);
    ASSERT_EQ(one.at(0).groups.size(), 1);
    EXPECT_EQ(one.at(0).groups.at(0).id, u"viet"_s);
}

} // namespace
} // namespace nvl
