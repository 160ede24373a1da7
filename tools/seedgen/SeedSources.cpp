/*
 * Turns a folder of seed sources into a finished package file. writeSeedLibrary has
 * buildPackageContent collect everything in memory: the meta rows, then each record found by
 * readSourceTree, parsed, made into an entry and, on some shelves, given reading details. Checks
 * that need the whole set, and the counts, wait until the last record is in. The result is written
 * to a temporary file that takes the output's name only when it is complete. Any fault in the
 * sources throws and ends the build.
 */
#include "SeedSources.h"

#include "SeedAssets.h"
#include "SeedBody.h"
#include "SeedDetails.h"
#include "SeedError.h"
#include "SeedRecord.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "platform/Patterns.h"
#include "platform/Url.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace nvl::seed {

namespace {

const QString metaFileName = u"meta.json"_s;
const QString assetsFolderName = u"assets"_s;
const QString recordSuffix = u".html"_s;

// Names are sorted by code unit, not by locale, so every machine reads the tree in
// the same order. Hidden files (editor swap files and the like) are not sources.
QFileInfoList sortedEntries(const QString &directory)
{
    // Leaving out QDir::Hidden drops the hidden files. QDir::System brings in special files and
    // broken links, so they fail a later check instead of being passed over.
    QFileInfoList entries = QDir(directory).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    std::sort(entries.begin(), entries.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return entries;
}

// Slugs become path segments of website addresses.
bool isSlug(const QString &text)
{
    // "slow-reading" passes; "Slow", "-slow" and "slow--reading" don't.
    static const QRegularExpression form = patterns::whole(u"[a-z0-9]+(?:-[a-z0-9]+)*"_s);
    return patterns::matchesWhole(form, text);
}

bool isRecordPath(const QString &text)
{
    // "/blog/slow-reading/" and "/books/tea/#part-2" pass; "/blog/slow-reading" fails for want of
    // its closing slash.
    static const QRegularExpression form = patterns::whole(u"(?:/[a-z0-9][a-z0-9-]*)+/(?:#[A-Za-z0-9_-]+)?"_s);
    return patterns::matchesWhole(form, text);
}

QString slugOfRecordFile(const QFileInfo &info)
{
    const QString name = info.fileName();
    // A folder inside a shelf other than books, or inside a book, ends up here and is refused
    // because it is not a file.
    if (!info.isFile() || !name.endsWith(recordSuffix))
        throw SeedError(info.filePath(), u"is not a record file (<slug>.html)"_s);
    const QString slug = name.chopped(recordSuffix.size());
    if (!isSlug(slug))
        throw SeedError(info.filePath(), u"file name is not a slug of a-z, 0-9 and single hyphens"_s);
    return slug;
}

void readBookChapters(const QFileInfo &bookFolder, Language language, QList<SourceFile> &files)
{
    const QString book = bookFolder.fileName();
    if (!isSlug(book))
        throw SeedError(bookFolder.filePath(), u"book folder name is not a slug"_s);
    // Each chapter carries the folder name as its book, which defaultPath and defaultParent use.
    // An empty book folder adds nothing.
    for (const QFileInfo &chapter : sortedEntries(bookFolder.filePath()))
        files.append(SourceFile {chapter.filePath(), language, Shelf::books, slugOfRecordFile(chapter), book});
}

void readShelfFolder(const QFileInfo &shelfFolder, Language language, Shelf shelf, QList<SourceFile> &files)
{
    for (const QFileInfo &info : sortedEntries(shelfFolder.filePath())) {
        // The books shelf mixes two kinds: "tea.html" is the record of a book and the folder "tea"
        // holds its chapters.
        if (info.isDir() && shelf == Shelf::books)
            readBookChapters(info, language, files);
        else
            files.append(SourceFile {info.filePath(), language, shelf, slugOfRecordFile(info), {}});
    }
}

void readLanguageFolder(const QFileInfo &languageFolder, Language language, QList<SourceFile> &files)
{
    for (const QFileInfo &info : sortedEntries(languageFolder.filePath())) {
        const std::optional<Shelf> shelf = shelfFromRaw(info.fileName());
        // A name that shelfFromRaw accepts must still be one of the collections and not
        // Shelf::all. The test of `shelf` has to come before it is dereferenced.
        if (!info.isDir() || !shelf || !collections().contains(*shelf) || *shelf == Shelf::all)
            throw SeedError(info.filePath(), u"is not a shelf folder (journal, papers, books, blog, meditation)"_s);
        readShelfFolder(info, language, *shelf, files);
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SeedError(path, u"cannot be read: "_s + file.errorString());
    return file.readAll();
}

QString defaultPath(const SourceFile &file)
{
    // Chapter "one" of the book "tea" gets "/books/tea/read/one/"; a record outside a book folder,
    // say "slow-reading" in blog, gets "/blog/slow-reading/".
    if (!file.book.isEmpty())
        return u"/books/"_s + file.book + u"/read/"_s + file.slug + u'/';
    return u'/' + raw(file.shelf) + u'/' + file.slug + u'/';
}

QString defaultParent(const SourceFile &file)
{
    // This is the path defaultPath gives to "tea.html" on the books shelf, so a chapter finds its
    // book without a header. If one of the two forms changes, the other must follow.
    return file.book.isEmpty() ? QString() : u"/books/"_s + file.book + u'/';
}

void checkHeadings(const QList<Heading> &headings, const QStringList &publicAnchors, const QString &fileName)
{
    QSet<QString> ids;
    for (const Heading &heading : headings) {
        if (ids.contains(heading.id))
            throw SeedError(fileName, u"heading id \""_s + heading.id + u"\" is used twice"_s);
        // All ids are gathered before the anchors are tested, because an anchor may name any
        // heading of the body.
        ids.insert(heading.id);
    }
    for (const QString &anchor : publicAnchors) {
        if (!ids.contains(anchor))
            throw SeedError(fileName, u"public anchor \""_s + anchor + u"\" names no h2, h3 or h4 heading"_s);
    }
}

// Every key the reader needs to find a record again must be unique, and every
// chapter's book must exist in the chapter's language.
void checkRecordSet(const QList<package::PackageEntry> &entries, const QStringList &fileNames)
{
    QSet<QString> keys;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // The locale is part of the key, so "en:/blog/x/" and "ja:/blog/x/" can stand side by
        // side, while two records in one language can't share a path.
        const QString key = entries[index].locale + u':' + entries[index].id;
        if (keys.contains(key))
            throw SeedError(fileNames[index], u"another record already has the path "_s + key);
        keys.insert(key);
    }
    // Parents need a second pass: the folder "tea" sorts before "tea.html", so chapters come
    // earlier in the list than their book.
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const package::PackageEntry &entry = entries[index];
        if (!entry.parent.isEmpty() && !keys.contains(entry.locale + u':' + entry.parent))
            throw SeedError(fileNames[index], u"parent "_s + entry.parent + u" is not a record in "_s + entry.locale);
    }
}

} // namespace

QList<SourceFile> readSourceTree(const QString &sourceDir)
{
    if (!QFileInfo(sourceDir).isDir())
        throw SeedError(sourceDir, u"is not a folder"_s);

    QList<SourceFile> files;
    for (const QFileInfo &info : sortedEntries(sourceDir)) {
        const QString name = info.fileName();
        // These two names are passed over because readMeta and SeedAssets read them by their own
        // routes.
        if (name == metaFileName && info.isFile())
            continue;
        if (name == assetsFolderName && info.isDir())
            continue;
        const std::optional<Language> language = languageFromRaw(name);
        // Anything else at the top level stops the build, so a misspelt language folder can't
        // silently drop its records.
        if (!language || !info.isDir())
            throw SeedError(info.filePath(), u"is not a language folder (zh, en, ja, ko, th, vi, id)"_s);
        readLanguageFolder(info, *language, files);
    }
    return files;
}

QList<std::pair<QString, QString>> readMeta(const QString &metaFile)
{
    try {
        // A SeedError from readFile passes through the catch below untouched; only JSON faults get
        // the file name added there.
        const json::Object meta(json::parse(readFile(metaFile)));
        for (const QString &key : meta.keys()) {
            if (key != u"releaseId" && key != u"builtAt" && key != u"commit" && key != u"readerV1")
                throw SeedError(metaFile, u"unknown key \""_s + key + u'"');
        }

        const QString releaseId = meta.string(u"releaseId"_s);
        if (!validReleaseID(releaseId))
            throw SeedError(metaFile, u"releaseId must be 10 to 96 of A-Z, a-z, 0-9, \".\" and \"-\""_s);
        const QString builtAt = meta.string(u"builtAt"_s);
        if (!siteDate(builtAt))
            throw SeedError(metaFile, u"builtAt is not an internet date-time with time zone"_s);
        const QString commit = meta.string(u"commit"_s);
        if (!patterns::isLowerHex(commit, 40))
            throw SeedError(metaFile, u"commit must be 40 lower-case hexadecimal digits"_s);

        // The order of this list is the order of the stored rows.
        QList<std::pair<QString, QString>> rows {
            {u"releaseId"_s, releaseId},
            {u"builtAt"_s, builtAt},
            {u"commit"_s, commit},
        };
        // Must stay the last row, since buildPackageContent looks at the end of the list to decide
        // where the counts go.
        if (const std::optional<QString> readerV1 = meta.optionalString(u"readerV1"_s))
            rows.append({u"readerV1"_s, *readerV1});
        return rows;
    } catch (const json::JsonError &error) {
        throw SeedError(metaFile, QString::fromUtf8(error.what()));
    }
}

package::PackageEntry buildEntry(const SourceFile &file, const SeedRecord &record, SeedAssets &assets)
{
    package::PackageEntry entry;
    entry.locale = raw(file.language);
    // A path in the header wins over the one derived from the file's place, and either one must
    // pass the check below.
    entry.id = record.path.isEmpty() ? defaultPath(file) : record.path;
    if (!isRecordPath(entry.id))
        throw SeedError(
            file.path, u"path \""_s + entry.id + u"\" is not of the form /segment/…/ with an optional #fragment"_s);
    entry.parent = record.parent.isEmpty() ? defaultParent(file) : record.parent;
    // A parent is a whole page, so the fragment that isRecordPath allows is refused here. Whether
    // the parent exists is left to checkRecordSet.
    if (!entry.parent.isEmpty() && (!isRecordPath(entry.parent) || entry.parent.contains(u'#')))
        throw SeedError(file.path, u"parent \""_s + entry.parent + u"\" is not of the form /segment/…/"_s);

    entry.section = raw(file.shelf);
    entry.title = record.title;
    entry.summary = record.summary;
    entry.category = record.category;
    entry.date = record.date;
    entry.rank = record.rank;
    entry.search = record.search;

    // The id starts with a slash, so none is added after the locale: "en" and
    // "/blog/slow-reading/" end in "/en/blog/slow-reading/".
    entry.url = u"https://"_s + websiteHost() + u'/' + entry.locale + entry.id;
    if (!isOfficialURL(Url(entry.url)))
        throw SeedError(file.path, u"address "_s + entry.url + u" is not an address of the website"_s);

    const QList<Heading> headings = extractHeadings(record.body, record.publicAnchors);
    // Runs before the assets are resolved, so a bad heading or anchor is reported before any image
    // of this record is read.
    checkHeadings(headings, record.publicAnchors, file.path);
    entry.headings = headingsJson(headings);
    // Also adds the files this body refers to to the shared `assets`.
    entry.body = assets.resolveAssets(record.body, file.path);
    return entry;
}

package::PackageContent buildPackageContent(const QString &sourceDir)
{
    package::PackageContent content;
    content.meta.append({u"source"_s, website().text()});
    // Appends each row of the returned list, so "source" stays first.
    content.meta.append(readMeta(sourceDir + u'/' + metaFileName));

    // One object serves all records, so an image used by several of them is read and stored once.
    SeedAssets assets(sourceDir + u'/' + assetsFolderName);
    QStringList fileNames;
    for (const SourceFile &file : readSourceTree(sourceDir)) {
        const SeedRecord record = parseRecordFile(file.path, readFile(file.path));
        package::PackageEntry entry = buildEntry(file, record, assets);

        if (hasReadingDetails(file.shelf)) {
            // Needs the finished entry: its address and its body with the asset references
            // resolved.
            const DetailsSource details {file.language, file.shelf, file.slug, entry.url, entry.body, record.details};
            content.readingDetails.append({entry.locale, entry.id, buildReadingDetails(details, file.path)});
        } else if (!record.details.isEmpty()) {
            // The header would have no place in the package, so it is refused instead of dropped.
            throw SeedError(file.path, u"only journal, papers and blog records have reading details"_s);
        }

        content.entries.append(entry);
        // Kept in step with content.entries, as checkRecordSet uses one index for both lists to
        // name the file at fault.
        fileNames.append(file.path);
    }
    checkRecordSet(content.entries, fileNames);

    // Has to wait for the loop above, which fills the assets body by body.
    content.assets = assets.assets();
    // The counts follow the source data, so the readerV1 flag keeps its place as last row.
    const qsizetype countsAt = content.meta.size() - (content.meta.constLast().first == u"readerV1" ? 1 : 0);
    // With readerV1 there are five rows, so the counts go in at index 4 and push it to index 5;
    // without it there are four and the counts are appended.
    content.meta.insert(countsAt, {u"counts"_s, package::countsJson(content.entries)});
    return content;
}

void writeSeedLibrary(const QString &sourceDir, const QString &outputFile)
{
    // All sources are read and checked before the disk is touched, so a broken source leaves an
    // earlier output file as it was.
    const package::PackageContent content = buildPackageContent(sourceDir);

    const QFileInfo output(outputFile);
    if (!QDir().mkpath(output.absolutePath()))
        throw SeedError(outputFile, u"its folder cannot be created"_s);

    // Reserve a unique name next to the output; the writer replaces the empty file.
    QTemporaryFile reserved(output.absoluteFilePath() + u".partial-XXXXXX"_s);
    // From here on the code below owns the file: it is either renamed to the output or removed in
    // the catch block.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw SeedError(outputFile, u"cannot create a temporary file: "_s + reserved.errorString());
    // The name is known only after open(), which replaces the XXXXXX.
    const QString temporary = reserved.fileName();
    reserved.close();

    try {
        package::writePackage(temporary, content);
        // Both names are in the same folder, so this is a rename within one file system. Unlike
        // QFile::rename, it replaces an existing output file.
        std::filesystem::rename(
            QFile::encodeName(temporary).toStdString(), QFile::encodeName(outputFile).toStdString());
    } catch (...) {
        // Reached when either the writing or the renaming fails. SQLite names its rollback journal
        // after the database with "-journal" added, so one left behind is removed as well.
        QFile::remove(temporary);
        QFile::remove(temporary + u"-journal"_s);
        // The error goes on unchanged, so a caller has to expect other types than SeedError, such
        // as std::filesystem::filesystem_error.
        throw;
    }
}

} // namespace nvl::seed
