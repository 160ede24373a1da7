/*
 * Exercises the seed generator from its parts up to the finished package: heading extraction,
 * asset references, record files, the walk over a source tree and the writing of the output. The
 * larger tests start from SeedTree, a temporary tree that builds without error as it stands; a
 * test adds or overwrites files in it and runs the generator on its root. Refusals are caught by
 * seedErrorOf(), after which the tests compare the file named by the error and a fragment of its
 * message. Expected rows and counts follow from the records SeedTree writes, so changing that tree
 * means changing numbers in several tests.
 */
#include "QtPrinting.h"
#include "SeedAssets.h"
#include "SeedBody.h"
#include "SeedError.h"
#include "SeedRecord.h"
#include "SeedSources.h"
#include "library/Heading.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using seed::SeedError;

// Headings written out field by field, so a failed comparison shows what differs.
QString shown(const QList<Heading> &headings)
{
    QStringList items;
    for (const Heading &heading : headings) {
        // A level 2 heading with id a and title A reads as [a | A | 2 | public] when its anchor is
        // public.
        items.append(u'[' + heading.id + u" | "_s + heading.title + u" | "_s + QString::number(heading.level)
            + (heading.hasPublicAnchor ? u" | public]"_s : u" | private]"_s));
    }
    return items.join(u' ');
}

// A PNG signature followed by plain text, not a picture that could be decoded. The asset tests
// accept it as PNG and refuse it under a .jpg name, so it must keep its leading bytes.
const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("fixture image data");
const QByteArray svgBytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";

// Creates missing parent folders and replaces an existing file. The ASSERTs need a void function
// and leave only this helper: the calling test is marked as failed but carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Builds a record with a fixed summary and date. Each line in extraHeader has to end with a
// newline, since the closing "---" is appended directly after it; an empty string adds no lines.
QByteArray recordFile(const QString &title, const QString &extraHeader, const QString &body)
{
    return QString(
        u"title: "_s + title + u"\nsummary: A summary\ndate: 2026-03-14\n"_s + extraHeader + u"---\n"_s + body)
        .toUtf8();
}

// A small source tree: meta.json, two images and a handful of records.
class SeedTree
{
public:
    // Writes the baseline the tests count on: four records (a journal article and a reflection in
    // English, a book and its chapter in Chinese) and two images, each used by one record. The
    // folder is deleted together with the object, so paths taken from it must not outlive it.
    SeedTree()
    {
        EXPECT_TRUE(m_dir.isValid());
        write(u"meta.json"_s,
            R"({"releaseId": "2026.01.02-test", "builtAt": "2026-01-02T03:04:05Z",
                "commit": "0123456789abcdef0123456789abcdef01234567", "readerV1": "1"})");
        writeFile(path(u"assets/notebook.png"_s), pngBytes);
        writeFile(path(u"assets/map.svg"_s), svgBytes);
        // The category, rank and public anchor come from the header, and the heading holds an
        // entity, so the row built from this record shows that header values arrive and that the
        // title is decoded.
        write(u"en/journal/first-steps.html"_s,
            recordFile(u"First steps"_s, u"category: Thinking\nrank: 2\npublic-anchors: start\n"_s,
                u"<h2 id=\"start\">Start &amp; go</h2>\n<p>Text <img src=\"asset:notebook.png\" alt=\"\"></p>\n"_s));
        // The path header replaces the path that the file's place would give, here with one that
        // carries a fragment.
        write(u"en/meditation/quiet.html"_s,
            recordFile(u"Quiet"_s, u"path: /meditation/quiet/#dawn\n"_s, u"<p id=\"dawn\">Quiet.</p>\n"_s));
        write(u"zh/books/slow.html"_s, recordFile(u"慢"_s, {}, u"<p>书。</p>\n"_s));
        // The folder slow next to slow.html makes this record a chapter of that book. Without
        // slow.html the build would be refused for a missing parent.
        write(u"zh/books/slow/one.html"_s,
            recordFile(u"第一章"_s, u"rank: 1\n"_s,
                u"<h2 id=\"one\">第一章</h2>\n<p><img src=\"asset:map.svg\" alt=\"\"></p>\n"_s));
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // Const because it changes the disk and not the object, so a test can hold a const tree and
    // still add files. Writing to an existing path, such as meta.json, replaces that file.
    void write(const QString &relative, const QByteArray &bytes) const { writeFile(path(relative), bytes); }

private:
    QTemporaryDir m_dir;
};

// An entry is identified by locale and id together, as the same path can occur in several
// languages. The pointer refers into content.entries, so it is valid only while content lives and
// that list is unchanged; null means no such entry.
const package::PackageEntry *findEntry(const package::PackageContent &content, const QString &locale, const QString &id)
{
    for (const package::PackageEntry &entry : content.entries) {
        if (entry.locale == locale && entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Runs `step` and returns the SeedError it threw, or fails the test.
std::optional<SeedError> seedErrorOf(const std::function<void()> &step)
{
    // Only SeedError is caught; another exception type escapes to the test framework and fails the
    // test there. A step that throws nothing gives an empty optional, so callers assert the result
    // before reading it.
    try {
        step();
    } catch (const SeedError &error) {
        return error;
    }
    ADD_FAILURE() << "expected the sources to be refused";
    return std::nullopt;
}

TEST(SeedHeadings, ExtractsIdentifiedHeadingsOfLevelsTwoToFourInOrder)
{
    // The titles pin down the decoding: inner tags are dropped and entities are decoded a single
    // time, so a doubly escaped "less than" comes out as its entity and not as the sign. A data-id
    // attribute must not be taken for the id.
    const struct Case
    {
        const char16_t *name;
        const char16_t *body;
        QList<Heading> expected;
    } cases[] = {
        {u"levels", u"<h2 id=\"a\">A</h2><p>x</p><h3 id=\"b\">B</h3><h4 id=\"c\">C</h4>",
            {{u"a"_s, u"A"_s, 2, true}, {u"b"_s, u"B"_s, 3, false}, {u"c"_s, u"C"_s, 4, false}}},
        {u"other levels and headings without id are skipped",
            u"<h1 id=\"t\">T</h1><h2>No id</h2><h5 id=\"e\">E</h5><h2 id=\"a\">A</h2>", {{u"a"_s, u"A"_s, 2, true}}},
        {u"tags stripped and entities decoded once",
            u"<h2 id=\"a\">Why <em>&amp;</em> &quot;how&quot; &#39;n&#39; &amp;lt;x&amp;gt;</h2>",
            {{u"a"_s, u"Why & \"how\" 'n' &lt;x&gt;"_s, 2, true}}},
        {u"id among other attributes, single quotes",
            u"<h3 class=\"x\" id='b'>B</h3><h2 data-id=\"no\" id=\"a\">A</h2>",
            {{u"b"_s, u"B"_s, 3, false}, {u"a"_s, u"A"_s, 2, true}}},
        {u"title kept as written across lines", u"<h2 id=\"a\">Line one\nline two</h2>",
            {{u"a"_s, u"Line one\nline two"_s, 2, true}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(QString::fromUtf16(test.name).toStdString());
        // Only the id a is passed as a public anchor in each case, so headings with another id are
        // expected to be private.
        EXPECT_EQ(shown(seed::extractHeadings(QString::fromUtf16(test.body), {u"a"_s})), shown(test.expected));
    }
}

TEST(SeedHeadings, JsonIsTheFourElementArrayFormTheReaderDecodes)
{
    const QList<Heading> headings {{u"a"_s, u"A & \"B\""_s, 2, true}, {u"b"_s, u"思考"_s, 3, false}};
    const QString text = seed::headingsJson(headings);
    // Each heading is an array of id, title, level and public flag, in that order. Quotes are
    // escaped, while the ampersand and the Chinese characters stay as they are.
    EXPECT_EQ(text, uR"([["a","A & \"B\"",2,true],["b","思考",3,false]])"_s);
    // Reads the text back with the decoder of the library, so a change to the format on one side
    // alone fails here.
    EXPECT_EQ(shown(Heading::listFromJson(json::parse(text.toUtf8()))), shown(headings));
    // No headings still gives a valid JSON array, not an empty string.
    EXPECT_EQ(seed::headingsJson({}), u"[]"_s);
}

TEST(SeedAssetFiles, ReplacesReferencesWithTheDigestAndStoresEachFileOnce)
{
    const SeedTree tree;
    seed::SeedAssets assets(tree.path(u"assets"_s));
    const QString body
        = u"<img src=\"asset:notebook.png\"><img src=\"asset:map.svg\"><img src=\"asset:notebook.png\">"_s;
    const QString png = u"nvl://asset/"_s + Sha256::hex(pngBytes);
    const QString svg = u"nvl://asset/"_s + Sha256::hex(svgBytes);
    // The first and third image are the same file and have to receive the same digest; the text
    // around the references stays untouched.
    EXPECT_EQ(assets.resolveAssets(body, u"a.html"_s),
        u"<img src=\""_s + png + u"\"><img src=\""_s + svg + u"\"><img src=\""_s + png + u"\">"_s);
    EXPECT_EQ(assets.resolveAssets(u"<p>no images</p>"_s, u"b.html"_s), u"<p>no images</p>"_s);

    const QList<package::PackageAsset> stored = assets.assets();
    // Three references to two files give two stored assets.
    ASSERT_EQ(stored.size(), 2);
    for (const package::PackageAsset &asset : stored) {
        // The order of the stored assets is not part of the check: the id decides which of the two
        // expectations applies.
        const bool isPng = asset.id == Sha256::hex(pngBytes);
        EXPECT_EQ(asset.mime, isPng ? u"image/png"_s : u"image/svg+xml"_s);
        EXPECT_EQ(asset.body, isPng ? pngBytes : svgBytes);
    }
}

TEST(SeedAssetFiles, RefusesReferencesThatCannotBeServedNamingTheRecord)
{
    const SeedTree tree;
    // The name says JPEG while the content begins as a PNG, so this file can only be refused by
    // looking at its bytes.
    tree.write(u"assets/fake.jpg"_s, pngBytes);
    tree.write(u"assets/anim.gif"_s, "GIF89a");
    tree.write(u"assets/empty.png"_s, {});
    // A readable image outside the assets folder. As the file exists and its content would pass,
    // the refusal has to come from the "../" in the name.
    tree.write(u"secret.png"_s, pngBytes);
    // The last case names an image that exists and is accepted elsewhere; its single quotes alone
    // cause the refusal.
    const struct Case
    {
        const char16_t *body;
        const char16_t *problem;
    } cases[] = {
        {u"<img src=\"asset:missing.png\">", u"missing"},
        {u"<img src=\"asset:../secret.png\">", u"not a plain file name"},
        {u"<img src=\"asset:anim.gif\">", u"not an SVG, PNG or JPEG"},
        {u"<img src=\"asset:fake.jpg\">", u"does not hold the image"},
        {u"<img src=\"asset:empty.png\">", u"empty"},
        {u"<img src='asset:notebook.png'>", u"other than"},
    };
    for (const Case &test : cases) {
        const QString body = QString::fromUtf16(test.body);
        SCOPED_TRACE(body.toStdString());
        // A fresh collector per case, so that nothing stored or refused earlier can affect the
        // next one.
        seed::SeedAssets assets(tree.path(u"assets"_s));
        const std::optional<SeedError> error = seedErrorOf([&] { assets.resolveAssets(body, u"en/blog/post.html"_s); });
        ASSERT_TRUE(error);
        // The record name handed to resolveAssets() comes back as the error's file, and what()
        // puts it in front of the problem, so a message leads to the record that holds the bad
        // reference.
        EXPECT_EQ(error->file(), u"en/blog/post.html"_s);
        EXPECT_TRUE(QString::fromUtf8(error->what()).startsWith(u"en/blog/post.html: "_s)) << error->what();
        EXPECT_TRUE(error->problem().contains(QString::fromUtf16(test.problem))) << error->what();
    }
}

TEST(SeedRecordFile, ReadsEveryHeaderKey)
{
    // The values cover the edges of the format: a title with a colon of its own, an empty summary,
    // a negative rank, an anchor list with spaces and a trailing comma, a line ending in CR LF,
    // and a second "---" that belongs to the body.
    const QByteArray text = "title: Thinking: from first principles\n"
                            "summary:\n"
                            "category: Life \xc2\xb7 Kyoto\n"
                            "date: 2026-03-14\n"
                            "rank: -3\n"
                            "path: /meditation/stillness/#beginning\n"
                            "parent: /books/x/\n"
                            "search: first principles\n"
                            "public-anchors: why , practice,\n"
                            "details: {\"version\":\"2.1\"}\r\n"
                            "---\n"
                            "<p>Body\n---\nstill body</p>\n";
    seed::SeedRecord expected;
    expected.title = u"Thinking: from first principles"_s;
    expected.category = u"Life · Kyoto"_s;
    expected.date = u"2026-03-14"_s;
    expected.rank = -3;
    expected.path = u"/meditation/stillness/#beginning"_s;
    expected.parent = u"/books/x/"_s;
    expected.search = u"first principles"_s;
    // Names are trimmed and the empty piece after the last comma is dropped, leaving two.
    expected.publicAnchors = QStringList {u"why"_s, u"practice"_s};
    expected.details = u"{\"version\":\"2.1\"}"_s;
    expected.body = u"<p>Body\n---\nstill body</p>\n"_s;
    const seed::SeedRecord record = seed::parseRecordFile(u"r.html"_s, text);
    // These fields are compared singly first for a readable failure; the comparison of whole
    // records at the end covers the rest, including the summary left at its default.
    EXPECT_EQ(record.title, expected.title);
    EXPECT_EQ(record.publicAnchors, expected.publicAnchors);
    EXPECT_EQ(record.details, expected.details);
    EXPECT_EQ(record.body, expected.body);
    EXPECT_TRUE(record == expected);
}

TEST(SeedRecordFile, RefusesBrokenRecordsNamingTheFile)
{
    const struct Case
    {
        const char *text;
        const char16_t *problem;
    } cases[] = {
        {"title: T\ndate: 2026-01-01\nauthor: me\n---\n<p>x</p>", u"unknown header key \"author\""},
        {"summary: S\ndate: 2026-01-01\n---\n<p>x</p>", u"no title"},
        {"title: \ndate: 2026-01-01\n---\n<p>x</p>", u"no title"},
        {"title: T\n---\n<p>x</p>", u"no date"},
        {"title: T\ndate: 2026-02-30\n---\n<p>x</p>", u"calendar date"},
        {"title: T\ndate: 14.03.2026\n---\n<p>x</p>", u"calendar date"},
        {"title: T\ndate: 2026-01-01\nrank: two\n---\n<p>x</p>", u"rank"},
        {"title: T\ntitle: U\ndate: 2026-01-01\n---\n<p>x</p>", u"twice"},
        {"title: T\ndate: 2026-01-01\n", u"\"---\""},
        {"title: T\ndate: 2026-01-01\n<p>x</p>\n---\n<p>x</p>", u"line 3"},
        {"title: T\ndate: 2026-01-01\n\n---\n<p>x</p>", u"line 3"},
        {"title: T\ndate: 2026-01-01\n---\n \n", u"empty body"},
        {"title: T\xff\ndate: 2026-01-01\n---\n<p>x</p>", u"UTF-8"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text);
        const std::optional<SeedError> error
            = seedErrorOf([&] { seed::parseRecordFile(u"zh/journal/x.html"_s, QByteArray(test.text)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file(), u"zh/journal/x.html"_s);
        EXPECT_TRUE(error->problem().contains(QString::fromUtf16(test.problem))) << error->what();
    }
}

TEST(SeedSourceTree, BuildsRowsFromThePlaceOfEachFile)
{
    const SeedTree tree;
    // Language, shelf and slug come from the folders and the file name:
    // en/journal/first-steps.html becomes the id /journal/first-steps/ with locale en. The url is
    // the site, then the language, then the id.
    const package::PackageContent content = seed::buildPackageContent(tree.root());

    ASSERT_EQ(content.entries.size(), 4);
    const package::PackageEntry *journal = findEntry(content, u"en"_s, u"/journal/first-steps/"_s);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->section, u"journal"_s);
    EXPECT_EQ(journal->category, u"Thinking"_s);
    EXPECT_EQ(journal->rank, 2);
    EXPECT_EQ(journal->url, website().text() + u"/en/journal/first-steps/"_s);
    EXPECT_EQ(journal->headings, uR"([["start","Start & go",2,true]])"_s);
    EXPECT_TRUE(journal->body.contains(u"src=\"nvl://asset/"_s + Sha256::hex(pngBytes) + u'"'));

    // The header's path, fragment included, is used as the id, and the url is built from it in the
    // same way.
    const package::PackageEntry *reflection = findEntry(content, u"en"_s, u"/meditation/quiet/#dawn"_s);
    ASSERT_TRUE(reflection);
    EXPECT_EQ(reflection->url, website().text() + u"/en/meditation/quiet/#dawn"_s);

    // A chapter's path has "read" between book and chapter: zh/books/slow/one.html becomes
    // /books/slow/read/one/. Its parent is the path of the book, whose own parent stays empty.
    const package::PackageEntry *chapter = findEntry(content, u"zh"_s, u"/books/slow/read/one/"_s);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->section, u"books"_s);
    EXPECT_EQ(chapter->parent, u"/books/slow/"_s);
    EXPECT_EQ(chapter->rank, 1);
    ASSERT_TRUE(findEntry(content, u"zh"_s, u"/books/slow/"_s));
    EXPECT_TRUE(findEntry(content, u"zh"_s, u"/books/slow/"_s)->parent.isEmpty());

    EXPECT_EQ(content.assets.size(), 2);
}

TEST(SeedSourceTree, WritesReadingDetailsOnlyForArticlesWithTheHeaderLaidOver)
{
    const SeedTree tree;
    // Adds a second article whose header sets the version and a key that the journal record lacks,
    // so defaults and overrides are both seen in one build.
    tree.write(u"en/papers/model.html"_s,
        recordFile(u"Model"_s, u"details: {\"version\":\"2.1\",\"attachments\":[]}\n"_s, u"<p>m</p>"_s));
    const package::PackageContent content = seed::buildPackageContent(tree.root());

    // The journal article and the paper get a row each; the reflection, the book and the chapter
    // get none.
    ASSERT_EQ(content.readingDetails.size(), 2);
    for (const package::PackageReadingDetails &row : content.readingDetails) {
        SCOPED_TRACE(row.id.toStdString());
        const package::PackageEntry *entry = findEntry(content, row.locale, row.id);
        ASSERT_TRUE(entry);
        const json::Object details(json::parse(row.data.toUtf8()));
        EXPECT_EQ(details.string(u"readingLocale"_s), u"en"_s);
        EXPECT_EQ(details.string(u"originalURL"_s), entry->url);
        // Hashes the body of the finished entry, in which image references are already rewritten,
        // not the text of the source file.
        EXPECT_EQ(details.string(u"revision"_s), Sha256::hex(entry->body.toUtf8()));
        const bool isPaper = entry->section == u"papers";
        EXPECT_EQ(details.string(u"contentID"_s), isPaper ? u"papers:model"_s : u"journal:first-steps"_s);
        // Without a details header the version falls back to 1.0; the paper's header value wins
        // over that default. Its empty attachments list is kept, while the journal row has no such
        // key.
        EXPECT_EQ(details.string(u"version"_s), isPaper ? u"2.1"_s : u"1.0"_s);
        EXPECT_EQ(details.has(u"attachments"_s), isPaper);
    }
}

TEST(SeedSourceTree, MetaRowsFollowTheSourcesWithCountsOfTheRows)
{
    const SeedTree tree;
    const package::PackageContent content = seed::buildPackageContent(tree.root());
    // A list of pairs, so the order of the rows is checked as well. The counts include only
    // shelves that hold records, and the Chinese book and its chapter make 2.
    const QList<std::pair<QString, QString>> expected {
        {u"source"_s, website().text()},
        {u"releaseId"_s, u"2026.01.02-test"_s},
        {u"builtAt"_s, u"2026-01-02T03:04:05Z"_s},
        {u"commit"_s, u"0123456789abcdef0123456789abcdef01234567"_s},
        {u"counts"_s, uR"({"en":{"journal":1,"meditation":1},"zh":{"books":2}})"_s},
        {u"readerV1"_s, u"1"_s},
    };
    EXPECT_EQ(content.meta, expected);
}

TEST(SeedSourceTree, RefusesBrokenSourcesNamingTheFile)
{
    // Each case adds one file to an otherwise valid tree, so the refusal can only come from that
    // file. Where a folder is the problem, the folder is named and not the file inside it. For two
    // records at one path, the error names the baseline journal record and not the added copy. The
    // unknown-key case depends on the misspelt "verison" and would lose its purpose if the
    // spelling were corrected.
    const struct Case
    {
        const char16_t *name;
        const char16_t *file; // relative to the tree; written with `text`, or a folder when text is null
        const char *text;
        // A fragment that the problem text must contain; the full wording is not fixed.
        const char16_t *problem;
        const char16_t *named; // the file the message must name
    } cases[] = {
        {u"unknown language folder", u"fr/journal/x.html", "title: T\ndate: 2026-01-01\n---\n<p>x</p>",
            u"not a language folder", u"fr"},
        {u"unknown shelf folder", u"en/notes/x.html", "title: T\ndate: 2026-01-01\n---\n<p>x</p>",
            u"not a shelf folder", u"en/notes"},
        {u"stray file in a shelf", u"en/blog/readme.txt", "text", u"not a record file", u"en/blog/readme.txt"},
        {u"chapters outside books", u"en/blog/series/one.html", "title: T\ndate: 2026-01-01\n---\n<p>x</p>",
            u"not a record file", u"en/blog/series"},
        {u"unknown header key", u"en/blog/post.html", "title: T\ndate: 2026-01-01\ntags: a\n---\n<p>x</p>",
            u"unknown header key \"tags\"", u"en/blog/post.html"},
        {u"missing asset", u"en/blog/post.html", "title: T\ndate: 2026-01-01\n---\n<img src=\"asset:kyoto.jpg\">",
            u"\"kyoto.jpg\" is missing", u"en/blog/post.html"},
        {u"details not JSON", u"en/blog/post.html", "title: T\ndate: 2026-01-01\ndetails: {version:1}\n---\n<p>x</p>",
            u"reading details", u"en/blog/post.html"},
        {u"details of the wrong type", u"en/blog/post.html",
            "title: T\ndate: 2026-01-01\ndetails: {\"version\":2}\n---\n<p>x</p>", u"details.version",
            u"en/blog/post.html"},
        {u"details with an unknown key", u"en/blog/post.html",
            "title: T\ndate: 2026-01-01\ndetails: {\"verison\":\"2\"}\n---\n<p>x</p>", u"unknown key",
            u"en/blog/post.html"},
        {u"attachment of an unknown kind", u"en/blog/post.html",
            "title: T\ndate: 2026-01-01\ndetails: {\"attachments\":[{\"kind\":\"pdf\",\"url\":\"https://x.example/a\","
            "\"locale\":\"en\",\"mimeType\":\"application/pdf\"}]}\n---\n<p>x</p>",
            u"kind", u"en/blog/post.html"},
        {u"details on a reflection", u"en/meditation/calm.html",
            "title: T\ndate: 2026-01-01\ndetails: {}\n---\n<p>x</p>", u"only journal, papers and blog",
            u"en/meditation/calm.html"},
        {u"public anchor without heading", u"en/blog/post.html",
            "title: T\ndate: 2026-01-01\npublic-anchors: nowhere\n---\n<h2 id=\"here\">H</h2>", u"\"nowhere\"",
            u"en/blog/post.html"},
        {u"duplicate heading id", u"en/blog/post.html",
            "title: T\ndate: 2026-01-01\n---\n<h2 id=\"a\">A</h2><h3 id=\"a\">B</h3>", u"used twice",
            u"en/blog/post.html"},
        {u"chapter of a book that is not there", u"en/books/missing/one.html",
            "title: T\ndate: 2026-01-01\n---\n<p>x</p>", u"parent /books/missing/", u"en/books/missing/one.html"},
        {u"two records at one path", u"en/blog/copy.html",
            "title: T\ndate: 2026-01-01\npath: /journal/first-steps/\n---\n<p>x</p>", u"already has the path",
            u"en/journal/first-steps.html"},
        {u"path with a query", u"en/blog/post.html", "title: T\ndate: 2026-01-01\npath: /blog/x/?a=1\n---\n<p>x</p>",
            u"path", u"en/blog/post.html"},
        {u"slug with capitals", u"en/blog/Post.html", "title: T\ndate: 2026-01-01\n---\n<p>x</p>", u"slug",
            u"en/blog/Post.html"},
        {u"broken meta", u"meta.json",
            "{\"releaseId\": \"short\", \"builtAt\": \"2026-01-02T03:04:05Z\","
            " \"commit\": \"0123456789abcdef0123456789abcdef01234567\"}",
            u"releaseId", u"meta.json"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(QString::fromUtf16(test.name).toStdString());
        // A new tree for each case, because a file left over from the previous one would cause the
        // refusal instead. The meta.json case overwrites the file written by the constructor.
        const SeedTree tree;
        tree.write(QString::fromUtf16(test.file), QByteArray(test.text));
        const std::optional<SeedError> error = seedErrorOf([&] { seed::buildPackageContent(tree.root()); });
        ASSERT_TRUE(error);
        // Paths printed by the generator are those of the tree on disk.
        const QString named = QDir::cleanPath(tree.path(QString::fromUtf16(test.named)));
        // Both sides go through cleanPath, so differences in separators or redundant parts do not
        // matter.
        EXPECT_EQ(QDir::cleanPath(error->file()), named) << error->what();
        EXPECT_TRUE(error->problem().contains(QString::fromUtf16(test.problem))) << error->what();
    }
}

TEST(SeedGenerator, WritesAPackageThatOpensAndReplacesTheOutputWhole)
{
    const SeedTree tree;
    // Seven languages with every collection shelf, the least a package may hold.
    for (Language language : allLanguages) {
        // Adds one record for each of the 7 * 5 = 35 combinations of language and shelf, on top of
        // the four that SeedTree writes. The file name is used by none of those four, so nothing
        // is overwritten.
        for (const QString &shelf : {u"journal"_s, u"papers"_s, u"books"_s, u"blog"_s, u"meditation"_s})
            tree.write(raw(language) + u'/' + shelf + u"/generated.html"_s,
                recordFile(u"Generated"_s, {}, u"<p>Generated record.</p>"_s));
    }
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString output = out.filePath(u"share/Library.sqlite"_s);
    // Puts a file that is no database at the target and creates the share folder on the way.
    // Opening the result then shows that the old content was replaced, not written into.
    writeFile(output, "an older file");

    // ASSERT stops the test when writing fails, since opening the older file below would only add
    // a misleading error.
    ASSERT_NO_THROW(seed::writeSeedLibrary(tree.root(), output));
    const LibraryDatabase database(QUrl::fromLocalFile(output), true);
    EXPECT_EQ(database.revision().releaseID, u"2026.01.02-test"_s);
    // The book slow, its chapter and the generated record make 3.
    EXPECT_EQ(database.counts().value(u"zh"_s).value(u"books"_s), 3);
    // The output must be the only file left in its folder, so a temporary or journal file that
    // stays behind fails the test.
    EXPECT_EQ(QDir(out.filePath(u"share"_s)).entryList(QDir::Files), QStringList {u"Library.sqlite"_s});
}

TEST(SeedGenerator, BrokenSourcesLeaveTheOutputAsItWas)
{
    const SeedTree tree;
    // The header key "author" is unknown, so the sources are refused while being read.
    tree.write(u"en/blog/post.html"_s, "title: T\ndate: 2026-01-01\nauthor: me\n---\n<p>x</p>");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString output = out.filePath(u"Library.sqlite"_s);
    writeFile(output, "the previous package");

    EXPECT_THROW(seed::writeSeedLibrary(tree.root(), output), SeedError);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A failed run must leave the old bytes exactly as they were; a generator that opened or
    // cleared the target before checking its sources would fail here.
    EXPECT_EQ(file.readAll(), QByteArray("the previous package"));
    // A refused run must not leave a partly written file next to the output either.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList {u"Library.sqlite"_s});
}

} // namespace
} // namespace nvl
