/*
 * Runs a skill store against an in-memory website and a temporary folder, and compares its answers
 * with the files it leaves on disk. A typical test publishes a page, downloads it through the
 * store, changes the site or the saved files, and then asks again through saved, manual and
 * search. Requests go through a transport that can hold back one answer, so a test can act while a
 * download is suspended. The helpers that rewrite records keep the rest of the record valid, so
 * that a refusal can be traced to one rule. Tests share no state: the fixture gives each its own
 * site, transport, folder and store.
 */
#include "library/ReaderBytes.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "skills/OfflineSkillStore.h"
#include "skills/SkillFixtures.h"
#include "skills/SkillManual.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <coroutine>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stop_token>
#include <sys/stat.h>
#include <unistd.h>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

// The in-memory website, except that the next request of a held target waits after its
// answer was read until the test releases it: a fetch suspended on the network. The
// answer is taken when the request is made, so a later change of the site does not
// reach it.
class HeldTransport final : public UpdateTransport
{
public:
    explicit HeldTransport(FakeWebsite &site)
        : m_site(site)
        , m_inner(site)
    {
    }

    // Holds the next request of `target` (one request only).
    void hold(const QByteArray &target) { m_held.insert(target); }
    // Lets every waiting request go on.
    void release()
    {
        // The list is emptied before anything resumes, so no handle is resumed twice, and a
        // coroutine that suspends again lands in the fresh list.
        const QList<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
        // Resuming is queued on the application's event loop, so nothing has moved on when this
        // method returns. A test must spin the loop after it to see the download continue.
        for (const std::coroutine_handle<> handle : waiting)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    // Tests spin until this is 1, which proves that the request has been answered and now stands
    // at the gate.
    qsizetype waiting() const { return m_waiting.size(); }

    // Gets the answer from the inner transport first, success or failure, then suspends if the
    // target is held, and only then hands the answer over. That order is what lets a test change
    // the site while an older page is still on its way.
    QCoro::Task<QByteArray> data(Url url, qint64 limit) override
    {
        // The target is worked out once, in the form that hold() was given, since the lookup below
        // compares the bytes exactly.
        const QByteArray target = FakeWebsite::targetOf(url);
        std::optional<QByteArray> body;
        std::exception_ptr failure;
        try {
            body = co_await m_inner.data(url, limit);
        } catch (...) {
            // C++ allows no co_await inside a catch block, so the exception has to be stored here
            // and thrown again after the gate.
            failure = std::current_exception(); // delivered after the hold, as a network would
        }
        // remove() is true only if the target was in the set, so the same call tests the hold and
        // uses it up. A second request for the target passes at once.
        if (m_held.remove(target)) {
            // The gate lives in the coroutine's frame, so it stays valid for as long as the
            // request is suspended.
            Gate gate {*this};
            co_await gate;
        }
        // This must come before the body is read: after a failure the optional is empty.
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*body);
    }

    // Passes straight to the inner transport. Holds are looked up in data() alone, so one set for
    // a target fetched this way has no effect here.
    QCoro::Task<QString> download(Url url, qint64 bytes) override { return m_inner.download(std::move(url), bytes); }

private:
    // The awaitable behind a hold. It never counts as ready, so awaiting it suspends the request,
    // and release() is what resumes it.
    struct Gate
    {
        HeldTransport &transport;
        bool await_ready() const noexcept { return false; }
        // Stores a plain handle that does not own the coroutine. The task has to stay alive until
        // release() has resumed it.
        void await_suspend(std::coroutine_handle<> handle) { transport.m_waiting.append(handle); }
        void await_resume() const noexcept { }
    };

    FakeWebsite &m_site;
    FakeTransport m_inner;
    // A target stands here from hold() until its first request. Holding the same target twice
    // before that still stops one request.
    QSet<QByteArray> m_held;
    // Suspended requests in the order in which they reached the gate.
    QList<std::coroutine_handle<>> m_waiting;
};

// A missing file, broken JSON and JSON that is no object all come back as an empty object, so the
// caller sees the problem as missing fields.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Truncating matters when the new content is shorter than the old. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file, so a comparison says
// something only when the expected bytes are not empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat describes the link itself, where stat would follow it and describe the target. A path that
// does not exist gives false.
bool isSymbolicLink(const QString &path)
{
    // The word struct is needed because stat is also the name of a function.
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// symlink fails when the path is already taken, so callers move or remove the old entry first. The
// target is not checked for existence.
void makeLink(const QString &target, const QString &path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

// Copies a folder's files (one level) to a new folder.
void copyFolder(const QString &from, const QString &to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    // QFile::copy does not overwrite, so the new folder must not hold files of the same names.
    // Hidden files are left out, as the filter does not ask for them.
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

// Rewrites a saved record the way a careful forger would: the body changed and its
// digest made to match again, so only the store's own rules can refuse it.
void forgeRecord(const QString &recordPath, const std::function<void(QJsonObject &body, QJsonObject &record)> &change)
{
    QJsonObject record = readJson(recordPath);
    const QByteArray bodyBytes = QByteArray::fromBase64(record.value(u"body"_s).toString().toLatin1());
    QJsonObject body = QJsonDocument::fromJson(bodyBytes).object();
    // The change may edit both objects, but whatever it sets in the record under body or
    // bodySHA256 is overwritten below.
    change(body, record);
    const QByteArray newBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
    record[u"body"_s] = QString::fromLatin1(newBody.toBase64());
    // The digest covers the JSON bytes before Base64, and it is taken from the same array that was
    // just encoded, so the two agree.
    record[u"bodySHA256"_s] = ReaderBytes::digest(newBody);
    AtomicFile::write(recordPath, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// Public, so that the cases of a table can reach the site and the store.
class OfflineSkillStoreTest : public ::testing::Test
{
public:
    // A fatal failure here keeps the test body from running, which matters because the store's
    // root lies inside this folder.
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    // Puts the skill's page (and its manual) on the site.
    void publish(const SkillLink &link, const QString &title, const QStringList &paragraphs,
        const std::optional<QByteArray> &manual = std::nullopt, const QString &version = u"1.0"_s)
    {
        // Cutting at the slashes gives an empty field 0 for the leading slash. In
        // /en/skills/mind-mapping/ field 1 is en, field 2 is skills and field 3 is mind-mapping.
        const QString slug = link.url.url().path().section(u'/', 3, 3);
        std::optional<QString> path;
        if (manual) {
            // The version is part of the manual's address, so publishing 2.0 adds a manual and
            // leaves the 1.0 file on the site, while the page itself is replaced.
            path = manualPath(slug, version);
            site.put(path->toUtf8(), *manual, "application/pdf");
        }
        // Without a manual the path stays empty and the page names none.
        site.put(pageTarget(link), skillPage(link, title, paragraphs, path), "text/html; charset=utf-8");
    }

    SkillBody download(const SkillLink &link)
    {
        // EXPECT is used because ASSERT needs a function that returns void. After a failure the
        // default body lets the test run on, with the failure already recorded.
        TaskOutcome<SkillBody> outcome = settle(store.download(link));
        EXPECT_EQ(verdict(outcome), "value") << link.url.text().toStdString();
        return outcome.value.value_or(SkillBody {});
    }

    std::optional<SkillBody> saved(const SkillLink &link)
    {
        // There are two layers of optional: the outer is empty when the call failed, the inner
        // when nothing is saved. Both return nullopt here, and the EXPECT tells them apart by
        // failing the test for the first.
        TaskOutcome<std::optional<SkillBody>> outcome = settle(store.saved(link));
        EXPECT_EQ(verdict(outcome), "value");
        return outcome.value.value_or(std::nullopt);
    }

    // Returns the whole outcome, unlike the helpers above, because several tests expect this call
    // to fail.
    TaskOutcome<QByteArray> manual(const SkillLink &link) { return settle(store.manual(link)); }

    QList<SkillSearchHit> search(const QString &query, Language language = Language::en)
    {
        // A failed search yields an empty list, but also a recorded failure, so it cannot pass for
        // a search without hits.
        TaskOutcome<QList<SkillSearchHit>> outcome = settle(store.search(query, language));
        EXPECT_EQ(verdict(outcome), "value");
        return outcome.value.value_or(QList<SkillSearchHit> {});
    }

    // The storage key is the folder's name, directly under the root.
    QString folder(const SkillLink &link) const { return QDir(root).filePath(link.storageKey()); }
    QString recordPath(const SkillLink &link) const { return QDir(folder(link)).filePath(u"skill.json"_s); }
    QString manualFile(const SkillLink &link) const
    {
        const QJsonObject manual = readJson(recordPath(link)).value(u"manual"_s).toObject();
        return QDir(folder(link)).filePath(manual.value(u"sha256"_s).toString() + u".pdf"_s);
    }

    // Members are built in this order and destroyed in reverse, and the order matters: root needs
    // the folder, the transport needs the site, and the store needs both root and transport.
    // Moving one up could hand over something not yet built.
    QTemporaryDir temporary;
    // Neither Support nor Skills exists at the start of a test, so the first download has to make
    // both levels.
    QString root = temporary.filePath(u"Support/Skills"_s);
    FakeWebsite site;
    // Shared, because the store is given the same transport that the tests use for hold() and
    // release().
    std::shared_ptr<HeldTransport> transport = std::make_shared<HeldTransport>(site);
    OfflineSkillStore store {root, transport};

    const SkillLink mindMapping = skillLink(u"en"_s, u"mind-mapping"_s);
    const SkillLink noteTaking = skillLink(u"en"_s, u"note-taking"_s);
    const QByteArray pdf = onePagePdf("mind mapping");
};

TEST_F(OfflineSkillStoreTest, DownloadKeepsTheBodyAndTheManual)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, pdf);
    const SkillBody body = download(mindMapping);

    ASSERT_EQ(body.title(), u"Mind mapping"_s);
    ASSERT_TRUE(body.manualURL);
    const QString digest = ReaderBytes::digest(pdf);
    // The listing is sorted by name, which puts the digest before skill.json. Hidden files are
    // included so that a leftover under a dot name would fail the test too.
    EXPECT_EQ(QDir(folder(mindMapping)).entryList(QDir::Files | QDir::Hidden),
        (QStringList {digest + u".pdf"_s, u"skill.json"_s}));
    EXPECT_EQ(readBytes(QDir(folder(mindMapping)).filePath(digest + u".pdf"_s)), pdf);

    const QJsonObject record = readJson(recordPath(mindMapping));
    EXPECT_EQ(record.value(u"schema"_s).toInteger(), 1);
    // The digest is checked against the decoded bytes, not against the Base64 text that stands in
    // the file.
    const QByteArray bodyBytes = QByteArray::fromBase64(record.value(u"body"_s).toString().toLatin1());
    EXPECT_EQ(record.value(u"bodySHA256"_s).toString(), ReaderBytes::digest(bodyBytes));
    EXPECT_EQ(SkillBody::fromJson(json::parse(bodyBytes)), body);
    const QJsonObject manualRecord = record.value(u"manual"_s).toObject();
    EXPECT_EQ(manualRecord.value(u"url"_s).toString(), body.manualURL->text());
    EXPECT_EQ(manualRecord.value(u"mimeType"_s).toString(), u"application/pdf"_s);
    // The length and digest in the record describe the PDF as published, and reading the manual
    // later depends on both.
    EXPECT_EQ(manualRecord.value(u"bytes"_s).toInteger(), pdf.size());
    EXPECT_EQ(manualRecord.value(u"sha256"_s).toString(), digest);
    EXPECT_FALSE(manualRecord.contains(u"width"_s) || manualRecord.contains(u"height"_s));

    // After the files on disk, the same facts are checked through the store, which has to read its
    // own record back to an equal body.
    EXPECT_EQ(saved(mindMapping), body);
    const TaskOutcome<QByteArray> manualBytes = manual(mindMapping);
    EXPECT_EQ(verdict(manualBytes), "value");
    EXPECT_EQ(manualBytes.value, pdf);
}

TEST_F(OfflineSkillStoreTest, ASkillWithoutManualHasNoManualRecord)
{
    publish(noteTaking, u"Note taking"_s, {u"Write questions in the margin."_s});
    const SkillBody body = download(noteTaking);
    EXPECT_FALSE(body.manualURL);
    // The key must be absent altogether; an empty manual entry would fail here.
    EXPECT_FALSE(readJson(recordPath(noteTaking)).contains(u"manual"_s));
    EXPECT_EQ(QDir(folder(noteTaking)).entryList(QDir::Files | QDir::Hidden), QStringList {u"skill.json"_s});
    EXPECT_EQ(saved(noteTaking), body);
    // Asking for a manual that the skill does not have is an integrity error, not an empty result.
    EXPECT_EQ(verdict(manual(noteTaking)), integrity);
}

TEST_F(OfflineSkillStoreTest, NothingIsSavedBeforeTheFirstDownloadMakesTheFolders)
{
    // The three reads answer differently when there is no folder at all: saved gives nothing,
    // manual fails with an integrity error, and search gives an empty list.
    EXPECT_EQ(saved(mindMapping), std::nullopt);
    EXPECT_EQ(verdict(manual(mindMapping)), integrity);
    EXPECT_TRUE(search(u"mind"_s).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath(u"Support"_s))) << "reading creates nothing";

    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s});
    download(mindMapping);
    EXPECT_TRUE(QFileInfo(folder(mindMapping)).isDir());
    EXPECT_TRUE(saved(mindMapping));
}

TEST_F(OfflineSkillStoreTest, SavedIsOnlyForTheLinkItself)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s});
    download(mindMapping);
    EXPECT_EQ(saved(noteTaking), std::nullopt);
    SkillLink otherLanguage = mindMapping;
    otherLanguage.language = Language::ja; // same address, so the same folder name would not do
    EXPECT_EQ(saved(otherLanguage), std::nullopt);
}

// The files of one saved skill, for tests that change them.
struct SavedFiles
{
    // The paths are filled in right after the download and are plain text, so they still name the
    // places where the store looks after a case has moved or replaced the files.
    QString root;
    QString folder;
    QString record;
    QString manual;
    QString scratch; // a folder outside the store
};

// Every change made to a saved skill after its download. Changes of the record or the
// folders make the skill unsaved (and unfound); changes of the manual fail only the manual.
TEST_F(OfflineSkillStoreTest, ReadsBackOnlyWhatPassesEveryCheck)
{
    struct Case
    {
        const char *name;
        std::function<void(const SavedFiles &)> tamper;
        // Sets the expectation for saved and for search alike: a refused record must vanish from
        // both.
        bool staysSaved;
        bool manualStays;
    };
    // Edits the outer record and leaves the digest as it was, unlike forgeRecord. A changed body
    // therefore no longer matches its digest, while a changed schema number leaves body and digest
    // in agreement.
    const auto rewrite = [](const QString &path, const std::function<void(QJsonObject &)> &change) {
        QJsonObject object = readJson(path);
        change(object);
        AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    // The size must not be below the present length. A record of 1,000 bytes padded to 5,000 gets
    // 4,000 spaces; it remains valid JSON, so only its length can get it refused.
    const auto padded = [](const QString &path, qsizetype size) {
        QByteArray bytes = readBytes(path);
        bytes.append(QByteArray(size - bytes.size(), ' ')); // white space after the JSON
        writeBytes(path, bytes);
    };
    // Builds a tamper function for the table. The change is captured by value because the function
    // runs later, in the loop, when the argument given here is gone.
    const auto changeManual = [](const std::function<void(QJsonObject & body, QJsonObject & manual)> &change) {
        return [change](const SavedFiles &files) {
            forgeRecord(files.record, [&](QJsonObject &body, QJsonObject &record) {
                QJsonObject manual = record.value(u"manual"_s).toObject();
                change(body, manual);
                // value() returned a copy, so the edited object has to be put back or the change
                // would be lost.
                record[u"manual"_s] = manual;
            });
        };
    };
    // The forged body carries a matching digest, so what remains to refuse it is the link itself.
    const auto changeLink = [](const QString &key, const QString &value) {
        return [key, value](const SavedFiles &files) {
            forgeRecord(files.record, [&](QJsonObject &body, QJsonObject &) {
                QJsonObject link = body.value(u"link"_s).toObject();
                link[key] = value;
                body[u"link"_s] = link;
            });
        };
    };
    // A manual address that differs from the downloaded one in its version only.
    const QString otherManual = onWebsite(manualPath(u"mind-mapping"_s, u"2.0"_s)).text();
    const QString notAManual = onWebsite(u"/downloads/mind-mapping-guide-v1.0.pdf"_s).text();
    // The same path as the real page, on the same website under its www name.
    const QString alias = u"https://www."_s + websiteHost() + u"/en/skills/mind-mapping/"_s;

    const Case cases[] {
        {"untouched", [](const SavedFiles &) {}, true, true},
        {"one changed letter of the Base64 body",
            [&](const SavedFiles &files) {
                rewrite(files.record, [](QJsonObject &object) {
                    QString body = object.value(u"body"_s).toString();
                    // Swapping between A and B guarantees a change, and the result is still valid
                    // Base64. Letter 8 opens the third group of four, so byte 6 of the decoded
                    // body changes and the digest no longer fits.
                    body[8] = body[8] == u'A' ? u'B' : u'A';
                    object[u"body"_s] = body;
                });
            },
            false, false},
        {"schema 2",
            [&](const SavedFiles &files) { rewrite(files.record, [](QJsonObject &o) { o[u"schema"_s] = 2; }); }, false,
            false},
        {"unpadded Base64 body",
            [&](const SavedFiles &files) {
                forgeRecord(files.record, [](QJsonObject &body, QJsonObject &) {
                    body[u"pad"_s] = u"x"_s; // a length that needs padding
                });
                // Qt's decoder gives the same bytes with or without the closing signs, so the
                // digest still matches. What is wrong is the written form of the Base64.
                rewrite(
                    files.record, [](QJsonObject &o) { o[u"body"_s] = o.value(u"body"_s).toString().remove(u'='); });
            },
            false, false},
        {"record is a symbolic link to a good copy",
            [](const SavedFiles &files) {
                // The content stays good and can be reached through the link, so being a link is
                // the only thing wrong with it. The same idea serves the folder, root and manual
                // cases below.
                const QString copy = QDir(files.scratch).filePath(u"skill.json"_s);
                ASSERT_TRUE(QFile::rename(files.record, copy));
                makeLink(copy, files.record);
            },
            false, false},
        {"empty record", [](const SavedFiles &files) { writeBytes(files.record, {}); }, false, false},
        {"record of exactly 6 MiB",
            [&](const SavedFiles &files) { padded(files.record, OfflineSkillStore::maxRecordBytes); }, true, true},
        {"record one byte over 6 MiB",
            [&](const SavedFiles &files) { padded(files.record, OfflineSkillStore::maxRecordBytes + 1); }, false,
            false},
        {"record is a folder",
            [](const SavedFiles &files) {
                ASSERT_TRUE(QFile::remove(files.record));
                ASSERT_TRUE(QDir().mkdir(files.record));
            },
            false, false},
        {"stored link on the www alias", changeLink(u"url"_s, alias), false, false},
        {"stored language differs from the path", changeLink(u"language"_s, u"ja"_s), false, false},
        {"no title block",
            [](const SavedFiles &files) {
                forgeRecord(files.record, [](QJsonObject &body, QJsonObject &) {
                    QJsonArray blocks = body.value(u"blocks"_s).toArray();
                    // The title is the first block of the body.
                    blocks.removeFirst();
                    body[u"blocks"_s] = blocks;
                });
            },
            false, false},
        {"an unknown block kind",
            [](const SavedFiles &files) {
                forgeRecord(files.record, [](QJsonObject &body, QJsonObject &) {
                    QJsonArray blocks = body.value(u"blocks"_s).toArray();
                    // The blocks before it are all good, yet one unknown kind makes the whole body
                    // unusable.
                    blocks.append(QJsonObject {{u"kind"_s, u"quote"_s}, {u"text"_s, u"x"_s}});
                    body[u"blocks"_s] = blocks;
                });
            },
            false, false},
        {"body names a manual the record does not describe",
            [](const SavedFiles &files) {
                // Removing the entry from the record leaves body and digest untouched; the next
                // case breaks the same pairing from the other side.
                forgeRecord(files.record, [](QJsonObject &, QJsonObject &record) { record.remove(u"manual"_s); });
            },
            false, false},
        {"record describes a manual the body does not name",
            [](const SavedFiles &files) {
                forgeRecord(files.record, [](QJsonObject &body, QJsonObject &) { body.remove(u"manualURL"_s); });
            },
            false, false},
        {"body and record name different manuals",
            changeManual([&](QJsonObject &body, QJsonObject &) { body[u"manualURL"_s] = otherManual; }), false, false},
        {"manual described with another type", changeManual([](QJsonObject &, QJsonObject &manual) {
             manual[u"mimeType"_s] = u"application/octet-stream"_s;
         }),
            false, false},
        {"manual described with a size of 0",
            changeManual([](QJsonObject &, QJsonObject &manual) { manual[u"bytes"_s] = 0; }), false, false},
        {"manual that is not allowed for the page", changeManual([&](QJsonObject &body, QJsonObject &manual) {
             body[u"manualURL"_s] = notAManual;
             // Body and record are given the same address, so their agreement cannot be what
             // fails, and the address itself is put to the test.
             manual[u"url"_s] = notAManual;
         }),
            false, false},
        {"manual described with another size", changeManual([](QJsonObject &, QJsonObject &manual) {
             // One byte less is still a plausible size, so the record passes. The difference shows
             // only when the file is read: a PDF of 600 bytes would be described as 599.
             manual[u"bytes"_s] = manual.value(u"bytes"_s).toInteger() - 1;
         }),
            true, false},
        {"skill folder is a symbolic link to a good copy",
            [](const SavedFiles &files) {
                // The scratch folder lies beside the store's root, so the move is a plain rename
                // and the root does not contain the copy.
                const QString copy = QDir(files.scratch).filePath(u"folder"_s);
                ASSERT_TRUE(QDir().rename(files.folder, copy));
                makeLink(copy, files.folder);
            },
            false, false},
        {"root is a symbolic link to a good copy",
            [](const SavedFiles &files) {
                const QString copy = QDir(files.scratch).filePath(u"root"_s);
                ASSERT_TRUE(QDir().rename(files.root, copy));
                makeLink(copy, files.root);
            },
            false, false},
        {"manual removed", [](const SavedFiles &files) { ASSERT_TRUE(QFile::remove(files.manual)); }, true, false},
        {"manual with one changed byte",
            [](const SavedFiles &files) {
                QByteArray bytes = readBytes(files.manual);
                // Flipping one bit changes the byte whatever its value was and keeps the length,
                // so the size check passes and the digest has to catch it.
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                writeBytes(files.manual, bytes);
            },
            true, false},
        {"manual is a symbolic link to a good copy",
            [](const SavedFiles &files) {
                const QString copy = QDir(files.scratch).filePath(u"manual.pdf"_s);
                ASSERT_TRUE(QFile::rename(files.manual, copy));
                makeLink(copy, files.manual);
            },
            true, false},
    };
    // One published page serves the whole table, as the cases change saved files and never the
    // site.
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, pdf);
    int index = 0;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString caseFolder = temporary.filePath(QString::number(index++));
        SavedFiles files {QDir(caseFolder).filePath(u"Skills"_s), {}, {}, {}, QDir(caseFolder).filePath(u"scratch"_s)};
        ASSERT_TRUE(QDir().mkpath(files.scratch));
        // A store and root for each case keep the damage done in one from reaching the next.
        OfflineSkillStore caseStore(files.root, transport);
        const TaskOutcome<SkillBody> downloaded = settle(caseStore.download(mindMapping));
        ASSERT_EQ(verdict(downloaded), "value");
        files.folder = QDir(files.root).filePath(mindMapping.storageKey());
        files.record = QDir(files.folder).filePath(u"skill.json"_s);
        files.manual = QDir(files.folder).filePath(ReaderBytes::digest(pdf) + u".pdf"_s);

        entry.tamper(files);
        // A failed ASSERT inside a tamper function returns from that function only. Without this
        // check the test would go on with files that were half changed.
        if (::testing::Test::HasFatalFailure())
            return;

        const TaskOutcome<std::optional<SkillBody>> savedBody = settle(caseStore.saved(mindMapping));
        // Even a refused record gives a successful call: to the store it means nothing saved, not
        // an error.
        ASSERT_EQ(verdict(savedBody), "value");
        EXPECT_EQ(savedBody.value->has_value(), entry.staysSaved);
        if (entry.staysSaved && savedBody.value->has_value()) {
            EXPECT_EQ(**savedBody.value, *downloaded.value);
        }
        // The paragraph contains these words, so an accepted record gives one hit.
        const TaskOutcome<QList<SkillSearchHit>> found = settle(caseStore.search(u"one word"_s, Language::en));
        EXPECT_EQ(found.value.value_or(QList<SkillSearchHit> {}).size(), entry.staysSaved ? 1 : 0);
        const TaskOutcome<QByteArray> manualBytes = settle(caseStore.manual(mindMapping));
        // The same integrity error is expected whether the record was refused or only the manual's
        // file is bad.
        EXPECT_EQ(verdict(manualBytes), entry.manualStays ? "value" : integrity);
        if (entry.manualStays) {
            EXPECT_EQ(manualBytes.value, pdf);
        }
    }
}

TEST_F(OfflineSkillStoreTest, AFolderCopiedUnderAnotherLinksKeyIsRefused)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, pdf);
    download(mindMapping);
    // noteTaking was never downloaded, so its folder holds a complete, unaltered record whose link
    // names the other skill.
    copyFolder(folder(mindMapping), folder(noteTaking));

    EXPECT_EQ(saved(noteTaking), std::nullopt);
    EXPECT_TRUE(saved(mindMapping));
    const QList<SkillSearchHit> hits = search(u"word"_s);
    ASSERT_EQ(hits.size(), 1) << "the copy is not found a second time";
    EXPECT_EQ(hits.first().link, mindMapping);
}

TEST_F(OfflineSkillStoreTest, SearchFindsSavedSkillsOfOneLanguageInFolderOrder)
{
    const SkillLink japanese = skillLink(u"ja"_s, u"mind-mapping"_s);
    // The second and third paragraphs both contain the searched words, which later shows that a
    // skill gives one hit and that the earlier block supplies the excerpt.
    publish(mindMapping, u"Mind mapping"_s,
        {u"Start with one word."_s, u"Export the map as PDF."_s, u"Share the PDF export."_s});
    publish(noteTaking, u"Note taking"_s, {u"Write questions in the margin."_s});
    publish(japanese, u"マインドマップ"_s, {u"PDF export に書き出す"_s});
    download(mindMapping);
    download(noteTaking);
    download(japanese);
    // Enough matching skills that an unsorted listing would show.
    QList<SkillLink> matching {mindMapping};
    for (const QString &slug : {u"speed-reading"_s, u"time-blocking"_s, u"spaced-repetition"_s, u"outlining"_s,
             u"sketchnoting"_s, u"journaling"_s, u"summarising"_s}) {
        const SkillLink link = skillLink(u"en"_s, slug);
        publish(link, u"Export PDF: "_s + slug, {u"Plan the week."_s});
        download(link);
        matching.append(link);
    }
    // The expected order comes from the storage keys, not from the slugs or the order of the
    // downloads.
    std::sort(matching.begin(), matching.end(),
        [](const SkillLink &a, const SkillLink &b) { return a.storageKey() < b.storageKey(); });

    // Capitals, spacing and word order all differ from the text to be found: "Export the map as
    // PDF." must match as well as "Export PDF:".
    const QList<SkillSearchHit> hits = search(u"pdf  EXPORT"_s);
    QList<SkillLink> found;
    for (const SkillSearchHit &hit : hits) {
        SCOPED_TRACE(hit.link.url.text().toStdString());
        found.append(hit.link);
        // A hit in a saved skill points to the whole page, so its website address is the link's
        // own.
        EXPECT_EQ(hit.anchor, std::nullopt);
        EXPECT_EQ(hit.websiteURL(), hit.link.url);
        if (hit.link == mindMapping) {
            EXPECT_EQ(hit.title, u"Mind mapping"_s);
            EXPECT_EQ(hit.excerpt, u"Export the map as PDF."_s) << "the first matching block";
        } else {
            EXPECT_EQ(hit.excerpt, hit.title) << "the title block is a block too";
        }
    }
    EXPECT_EQ(found, matching) << "one hit per skill, in the order of the folder names";

    // The same words in the other language find the Japanese page alone, although an English skill
    // shares its slug.
    const QList<SkillSearchHit> inJapanese = search(u"pdf export"_s, Language::ja);
    ASSERT_EQ(inJapanese.size(), 1);
    EXPECT_EQ(inJapanese.first().link, japanese);
    EXPECT_EQ(inJapanese.first().excerpt, u"PDF export に書き出す"_s);

    // A query without words finds nothing, rather than matching everything.
    EXPECT_TRUE(search(u""_s).isEmpty());
    EXPECT_TRUE(search(u" \n\t "_s).isEmpty());
}

TEST_F(OfflineSkillStoreTest, SearchIgnoresEntriesThatAreNoStorageKeys)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s});
    download(mindMapping);
    const QString key = mindMapping.storageKey();
    // Copies under names that are no storage keys, and stray files.
    copyFolder(folder(mindMapping), QDir(root).filePath(u"."_s + key));
    // Differs from the real key in letter case alone.
    copyFolder(folder(mindMapping), QDir(root).filePath(key.toUpper()));
    copyFolder(folder(mindMapping), QDir(root).filePath(u"notes"_s));
    // This entry and the next stand under names of 64 letters: one is a plain file, the other a
    // link to a good folder. Neither is a real skill folder.
    writeBytes(QDir(root).filePath(QString(64, u'a')), "not a folder");
    makeLink(folder(mindMapping), QDir(root).filePath(QString(64, u'b')));

    const QList<SkillSearchHit> hits = search(u"word"_s);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().link, mindMapping);
}

TEST_F(OfflineSkillStoreTest, DownloadFailuresLeaveTheEarlierRecord)
{
    struct Case
    {
        const char *name;
        // Runs between a good download and a second one, and alters what the site will answer.
        std::function<void(OfflineSkillStoreTest &)> change;
        std::string expected;
    };
    const QByteArray target = pageTarget(mindMapping);
    const Case cases[] {
        {"page missing", [&](OfflineSkillStoreTest &test) { test.site.remove(target); }, http(404)},
        {"page the parser refuses",
            [&](OfflineSkillStoreTest &test) {
                test.site.put(target, "<html><main data-skills-root><h1>x</h1></main></html>", "text/html");
            },
            invalid},
        {"page over 2 MiB",
            [&](OfflineSkillStoreTest &test) {
                QByteArray page = skillPage(test.mindMapping, u"New"_s, {u"New text."_s});
                // The spaces follow the finished page and bring it to exactly one byte over the
                // limit, so its length is the only new fault.
                page.append(QByteArray(SkillBody::maxHTML + 1 - page.size(), ' '));
                test.site.put(target, page, "text/html");
            },
            invalid},
        {"manual missing",
            [](OfflineSkillStoreTest &test) {
                test.publish(test.mindMapping, u"New"_s, {u"New text."_s}, test.pdf, u"2.0"_s);
                // The new page still loads and names the manual, so the download fails halfway.
                // The new text must not be saved without its PDF.
                test.site.remove(manualPath(u"mind-mapping"_s, u"2.0"_s).toUtf8());
            },
            http(404)},
        {"manual that is no PDF",
            [](OfflineSkillStoreTest &test) {
                // The opening mark of a PDF is there, so a look at the first bytes would not be
                // enough to refuse it.
                test.publish(test.mindMapping, u"New"_s, {u"New text."_s}, "%PDF-1.4 but nothing more", u"2.0"_s);
            },
            integrity},
        {"manual over 32 MiB",
            [](OfflineSkillStoreTest &test) {
                QByteArray big = test.pdf;
                // The PDF is padded to one byte over the largest size allowed.
                big.append(QByteArray(SkillManual::maxBytes + 1 - big.size(), ' '));
                test.publish(test.mindMapping, u"New"_s, {u"New text."_s}, big, u"2.0"_s);
            },
            invalid},
        // Control characters are written six times longer in JSON: such a page would make a
        // record too large to be read back, so nothing is written.
        {"page whose record could not be read back",
            [&](OfflineSkillStoreTest &test) {
                const QString filler(SkillBody::maxHTML - 1024, QChar(1));
                test.site.put(target, skillPage(test.mindMapping, u"New"_s, {filler}), "text/html");
            },
            invalid},
    };
    int index = 0;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString caseRoot = temporary.filePath(QString::number(index++));
        OfflineSkillStore caseStore(caseRoot, transport);
        // Published again in each round, because the previous case left the site changed.
        publish(mindMapping, u"Old"_s, {u"Old text."_s}, pdf);
        ASSERT_EQ(verdict(settle(caseStore.download(mindMapping))), "value");
        const QByteArray before = readBytes(QDir(caseRoot).filePath(mindMapping.storageKey() + u"/skill.json"_s));

        entry.change(*this);
        EXPECT_EQ(verdict(settle(caseStore.download(mindMapping))), entry.expected);
        // Comparing the bytes is stricter than comparing the body: even an equal record written
        // anew in another form would fail.
        EXPECT_EQ(readBytes(QDir(caseRoot).filePath(mindMapping.storageKey() + u"/skill.json"_s)), before);
        const TaskOutcome<std::optional<SkillBody>> after = settle(caseStore.saved(mindMapping));
        ASSERT_TRUE(after.value && *after.value);
        EXPECT_EQ((*after.value)->title(), u"Old"_s);
        // The earlier PDF has to remain readable too, since record and manual belong together.
        EXPECT_EQ(settle(caseStore.manual(mindMapping)).value, pdf);
    }
}

TEST_F(OfflineSkillStoreTest, RefusesFoldersThatAreNotRealFolders)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s});
    const QString elsewhere = temporary.filePath(u"elsewhere"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    // The root is a symbolic link to a folder.
    ASSERT_TRUE(QDir().mkpath(temporary.filePath(u"Support"_s)));
    makeLink(elsewhere, root);
    // A linked root is refused as an integrity error, while the cases below end in a file error.
    EXPECT_EQ(verdict(settle(store.download(mindMapping))), integrity);
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing is written through the link";

    // The skill's folder is a symbolic link to a folder: it is no real folder, so the
    // store tries to make one, and the name is taken.
    ASSERT_TRUE(QFile::remove(root));
    // Removing the link left its target in place, so the folder elsewhere serves again for the
    // next case.
    ASSERT_TRUE(QDir().mkpath(root));
    makeLink(elsewhere, folder(mindMapping));
    EXPECT_EQ(verdict(settle(store.download(mindMapping))), fileError);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // A file stands where the skill's folder belongs.
    ASSERT_TRUE(QFile::remove(folder(mindMapping)));
    // Nothing can be made under this name as long as a plain file has it.
    writeBytes(folder(mindMapping), "a file");
    EXPECT_EQ(verdict(settle(store.download(mindMapping))), fileError);

    // A file stands where the root belongs.
    ASSERT_TRUE(QDir(root).removeRecursively() || QFile::remove(root));
    QFile::remove(root);
    writeBytes(root, "a file");
    EXPECT_EQ(verdict(settle(store.download(mindMapping))), fileError);
}

TEST_F(OfflineSkillStoreTest, ADownloadReplacesASymbolicLinkPlantedAtTheRecord)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s});
    download(mindMapping);
    const QString outside = temporary.filePath(u"outside.json"_s);
    writeBytes(outside, "outside");
    ASSERT_TRUE(QFile::remove(recordPath(mindMapping)));
    makeLink(outside, recordPath(mindMapping));
    EXPECT_EQ(saved(mindMapping), std::nullopt);

    download(mindMapping);
    // The download must put a real file in place of the link. Writing to the path as it stands
    // would have changed the file outside.
    EXPECT_FALSE(isSymbolicLink(recordPath(mindMapping)));
    EXPECT_EQ(readBytes(outside), "outside") << "nothing is written through the link";
    EXPECT_TRUE(saved(mindMapping));
}

TEST_F(OfflineSkillStoreTest, ALaterDownloadKeepsTheOlderManualFile)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, pdf);
    download(mindMapping);
    const QByteArray newer = onePagePdf("mind mapping, second edition");
    // A new version and new content: the PDF gets another address on the site and another digest,
    // and so another file name in the folder.
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, newer, u"2.0"_s);
    download(mindMapping);

    // Two manuals named by their digests, and one skill.json.
    EXPECT_EQ(QDir(folder(mindMapping)).entryList(QDir::Files).size(), 3);
    // The record decides which of the two PDFs is returned.
    EXPECT_EQ(manual(mindMapping).value, newer);
}

TEST_F(OfflineSkillStoreTest, OtherCallsRunWhileADownloadWaitsForTheNetwork)
{
    publish(noteTaking, u"Note taking"_s, {u"Write questions in the margin."_s}, onePagePdf("notes"));
    download(noteTaking);
    const SkillLink speedReading = skillLink(u"en"_s, u"speed-reading"_s);
    publish(speedReading, u"Speed reading"_s, {u"Read in chunks."_s});
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, pdf);

    // A download waits on the network twice, once for the page and once for the manual, and the
    // store must stay usable at both points.
    for (const QByteArray &held : {pageTarget(mindMapping), manualPath(u"mind-mapping"_s).toUtf8()}) {
        SCOPED_TRACE(held.toStdString());
        transport->hold(held);
        // start() gives back an outcome that fills in later, where settle() would wait for a
        // download that cannot end before release().
        const auto waiting = start(store.download(mindMapping));
        // If the download ended early instead of waiting, the message shows how.
        ASSERT_TRUE(spin([&] { return transport->waiting() == 1; })) << verdict(*waiting);

        // All these calls have to finish while the download is suspended, so the store cannot make
        // them wait for its fetch.
        EXPECT_TRUE(saved(noteTaking));
        EXPECT_EQ(verdict(manual(noteTaking)), "value");
        EXPECT_EQ(search(u"margin"_s).size(), 1);
        EXPECT_EQ(download(speedReading).title(), u"Speed reading"_s) << "another download completes";
        EXPECT_FALSE(waiting->finished) << "the first download still waits";

        transport->release();
        ASSERT_TRUE(spin([&] { return waiting->finished; }));
        EXPECT_EQ(verdict(*waiting), "value");
        EXPECT_TRUE(saved(mindMapping));
        EXPECT_EQ(manual(mindMapping).value, pdf);
    }
}

TEST_F(OfflineSkillStoreTest, CallsAreAnsweredInTheOrderTheyReachTheStore)
{
    publish(mindMapping, u"Mind mapping"_s, {u"Start with one word."_s}, pdf);
    download(mindMapping);

    // Checking a manual (digest and PDF reader) takes longer than reading a record; still
    // no call overtakes an earlier one.
    QList<int> answered;
    QList<std::shared_ptr<TaskOutcome<bool>>> calls;
    // Makes one callback for each call. The index is captured by value, as the loop variable
    // changes before the answers arrive.
    const auto answer = [&answered](int index) {
        return [&answered, index](auto) -> bool {
            answered.append(index);
            return true;
        };
    };
    // Awaits a call and then reports it, so the list fills in the order of the answers. The lambda
    // has no captures on purpose: parameters are kept in the coroutine's frame, while captures
    // would stay in the lambda object.
    const auto track = [](auto task, auto then) -> QCoro::Task<bool> {
        auto value = co_await std::move(task);
        co_return then(std::move(value));
    };
    // Twelve calls start without waiting for one another: manual for 0, 3, 6 and 9, saved for 1,
    // 4, 7 and 10, and search for 2, 5, 8 and 11.
    for (int index = 0; index < 12; ++index) {
        switch (index % 3) {
        case 0:
            calls.append(start(track(store.manual(mindMapping), answer(index))));
            break;
        case 1:
            calls.append(start(track(store.saved(mindMapping), answer(index))));
            break;
        default:
            calls.append(start(track(store.search(u"word"_s, Language::en), answer(index))));
        }
    }
    ASSERT_TRUE(spin([&] { return answered.size() == calls.size(); }));
    EXPECT_EQ(answered, (QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(OfflineSkillStoreTest, OfTwoDownloadsOfOneLinkTheLastToWriteWins)
{
    publish(mindMapping, u"First"_s, {u"Start with one word."_s});
    // The hold keeps back an answer already taken from the site, so the first download goes on
    // carrying the old page.
    transport->hold(pageTarget(mindMapping));
    const auto first = start(store.download(mindMapping));
    ASSERT_TRUE(spin([&] { return transport->waiting() == 1; }));

    // The first download has its page; the second gets a newer one and writes first.
    publish(mindMapping, u"Second"_s, {u"Start with one word."_s});
    // The hold was used up by the first request, so this download runs to its end.
    EXPECT_EQ(download(mindMapping).title(), u"Second"_s);
    EXPECT_EQ(saved(mindMapping)->title(), u"Second"_s);

    transport->release();
    ASSERT_TRUE(spin([&] { return first->finished; }));
    EXPECT_EQ(verdict(*first), "value");
    // A download returns the page it fetched itself, whatever was saved in the meantime.
    EXPECT_EQ(first->value->title(), u"First"_s);
    // The older page replaces the newer one: the order of writing decides, not the order of
    // publishing.
    EXPECT_EQ(saved(mindMapping)->title(), u"First"_s) << "the record written last";
}

TEST_F(OfflineSkillStoreTest, ACancelledDownloadKeepsTheEarlierRecord)
{
    publish(mindMapping, u"Old"_s, {u"Old text."_s}, pdf);
    download(mindMapping);
    const QByteArray before = readBytes(recordPath(mindMapping));
    const QByteArray newer = onePagePdf("newer");
    publish(mindMapping, u"New"_s, {u"New text."_s}, newer, u"2.0"_s);

    for (const QByteArray &held : {pageTarget(mindMapping), manualPath(u"mind-mapping"_s, u"2.0"_s).toUtf8()}) {
        SCOPED_TRACE(held.toStdString());
        std::stop_source stop;
        // Clears the list of requests, so that the check below sees those of this round only.
        site.clearRequests();
        transport->hold(held);
        const auto cancelledDownload = start(store.download(mindMapping, stop.get_token()));
        ASSERT_TRUE(spin([&] { return transport->waiting() == 1; }));
        // The stop comes while the answer is held. The transport knows nothing of it and will
        // deliver the answer as usual, so the store itself has to notice the stop after the wait.
        stop.request_stop();
        transport->release();
        ASSERT_TRUE(spin([&] { return cancelledDownload->finished; }));
        EXPECT_EQ(verdict(*cancelledDownload), cancelled);
        // Only the page round can check this; in the other the manual is the very request being
        // held.
        if (held == pageTarget(mindMapping)) {
            EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {held}) << "no manual is fetched after the stop";
        }
        EXPECT_EQ(readBytes(recordPath(mindMapping)), before);
        EXPECT_EQ(saved(mindMapping)->title(), u"Old"_s);
        // The earlier manual must be readable after a stop in the middle of fetching the newer
        // one.
        EXPECT_EQ(manual(mindMapping).value, pdf);
    }

    std::stop_source stopped;
    // Here the stop precedes the call, so the download has to end as cancelled without any wait to
    // interrupt.
    stopped.request_stop();
    EXPECT_EQ(verdict(settle(store.download(mindMapping, stopped.get_token()))), cancelled);
    EXPECT_EQ(readBytes(recordPath(mindMapping)), before);
}

} // namespace
