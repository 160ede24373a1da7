/*
 * Follows the PDF export from the proposed file name and the added chapter list to the saved file
 * or the alert. In the fixture tests load() gives the coordinator a document, exportPDF() asks the
 * scripted panels for a target, and saveTo() answers that request and waits for the end signal or
 * an alert. That order is needed, because saveTo() can only answer a panel that has been opened.
 * exportingPDF() stays true while the panel or the alert is open. The notification test instead
 * uses the coordinator of the shared reader window and must put its panels back.
 */
#include "library/LibraryDatabase.h"
#include "platform/NotificationHub.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/web/ReaderWebWindow.h"
#include "support/FixturePackage.h"
#include "support/ScriptedFilePanels.h"
#include "support/TaskOutcome.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

using Coordinator = ArticleViewCoordinator;

// Waits up to two minutes and returns what the program wrote to standard output. A crash is
// reported as -1, so it cannot pass for an exit code of 0.
QString runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The slug ends both the path and the URL, which lets a test spell out the link it expects: "one"
// gives a URL ending in /books/slow-craft/read/one/. The parent is the path of the book that
// makeDocument() builds.
Entry chapter(const QString &slug, const QString &title)
{
    Entry entry;
    entry.key = RecordKey {Language::en, u"/books/slow-craft/read/"_s + slug + u"/"_s};
    entry.shelf = Shelf::books;
    entry.title = title;
    entry.url = Url(u"https://norvale.example/books/slow-craft/read/"_s + slug + u"/"_s);
    entry.parent = u"/books/slow-craft/"_s;
    return entry;
}

// Called without arguments it gives a book with a well-formed body and no chapters, which is the
// plain case for the export.
ReaderDocument makeDocument(QList<Entry> chapters = {}, QString body = u"<p>The body of the book.</p>"_s)
{
    ReaderDocument document;
    document.entry.key = RecordKey {Language::en, u"/books/slow-craft/"_s};
    document.entry.shelf = Shelf::books;
    document.entry.title = u"Slow Craft"_s;
    document.entry.url = Url(u"https://norvale.example/books/slow-craft/"_s);
    document.article.body = std::move(body);
    document.chapters = std::move(chapters);
    document.copy = Copy(Language::en);
    return document;
}

// Looks among the top-level windows for the export's own message box by object name. Hidden boxes
// are passed over, since a closed one may exist until it is deleted. Returns null when none is
// open.
QMessageBox *openAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget);
            box && box->isVisible() && box->objectName() == u"pdfExportAlert"_s)
            return box;
    }
    return nullptr;
}

class PDFExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<const LibraryDatabase>(
            nvl::testing::writeFixturePackage(dir, nvl::testing::fixturePackageContent()), false);
        coordinator.setFilePanels(panels);
    }

    // Hands the values directly to the coordinator; no article widget takes part.
    void load(const ReaderDocument &document)
    {
        ArticleView values;
        values.document = document;
        values.database = database;
        coordinator.takeValues(values);
    }

    // Confirms the open panel with `path` and waits for the export to end.
    bool saveTo(const QString &path)
    {
        // The spy has to exist before the panel is answered, or an export that ends at once would
        // go unseen and the wait would run out.
        QSignalSpy ended(&coordinator, &Coordinator::pdfExportEnded);
        if (!panels->answer(QUrl::fromLocalFile(path)))
            return false;
        // An alert counts as an end here because on failure the signal comes only after the alert
        // is closed. Callers tell the two apart with openAlert().
        return nvl::testing::spinUntil([&] { return !ended.isEmpty() || openAlert(); });
    }

    // Members are destroyed in reverse order, so the directory and the files in it are removed
    // after the coordinator and the fixture's hold on the database are gone.
    QTemporaryDir dir;
    std::shared_ptr<const LibraryDatabase> database;
    std::shared_ptr<nvl::testing::ScriptedFilePanels> panels = std::make_shared<nvl::testing::ScriptedFilePanels>();
    Coordinator coordinator;
    QWebEngineView view;
};

TEST(PDFExportName, TitleIsCutTo100CharactersWithSlashesReplaced)
{
    const QString accent = u"e\u0301"_s; // two code units, one character
    struct Case
    {
        const char *name;
        QString title;
        QString expected;
    };
    // The limit counts characters as a reader sees them: 150 accented letters are 300 code units
    // and are cut to 100 letters, 200 units, so no letter loses its accent. The extension comes on
    // top of the 100. Of the punctuation in the first title only the slashes change.
    const Case cases[] = {
        {"slashes", u"Input/Output: a/b"_s, u"Input-Output: a-b.pdf"_s},
        {"150 characters", QString(150, u'x'), QString(100, u'x') + u".pdf"_s},
        {"combined characters count once", accent.repeated(150), accent.repeated(100) + u".pdf"_s},
    };
    for (const Case &item : cases)
        EXPECT_EQ(Coordinator::proposedPDFName(item.title), item.expected) << item.name;
}

TEST(PDFExportChapters, BookChaptersFollowTheBodyEscaped)
{
    const Article article = makeDocument().article;
    // Without chapters the article comes back unchanged, with no empty heading or list.
    EXPECT_EQ(Coordinator::pdfArticle(article, {}, Copy(Language::en)), article);

    const Copy copy(Language::en);
    const Article longer = Coordinator::pdfArticle(
        article, {chapter(u"one"_s, u"Tools & <Habits>"_s), chapter(u"two"_s, u"Rest"_s)}, copy);
    // Compares the whole string, so the order of heading and items, the links and the escaping of
    // & and the angle brackets are all fixed by it.
    EXPECT_EQ(longer.body,
        article.body + u"<h2>"_s + copy["chapters"_copy]
            + u"</h2><ol><li><a href=\"https://norvale.example/books/slow-craft/read/one/\">Tools &amp; "
              u"&lt;Habits&gt;</a></li><li><a href=\"https://norvale.example/books/slow-craft/read/two/\">Rest</a>"
              u"</li></ol>"_s);
}

TEST_F(PDFExportCommand, NothingHappensBeforeAPageIsLoaded)
{
    coordinator.exportPDF(view);
    EXPECT_TRUE(panels->saveRequests.isEmpty());
    // A refused command must not leave the coordinator marked as exporting.
    EXPECT_FALSE(coordinator.exportingPDF());
}

// The command reaches the shown reader the way the toolbar sends it: posted through the
// notification hub, with no object.
TEST(PDFExportNotification, TwoQuickNotificationsOpenOnePanel)
{
    nvl::testing::ReaderWebWindow &window = nvl::testing::ReaderWebWindow::shared();
    const ReaderDocument document = window.library().document(nvl::testing::WebArticleFixture::mainKey());
    ASSERT_TRUE(window.show(document));
    Coordinator &coordinator = window.coordinator();
    const auto panels = std::make_shared<nvl::testing::ScriptedFilePanels>();
    coordinator.setFilePanels(panels);
    // The coordinator belongs to a window that outlives this test. The guard also runs when an
    // assertion returns early; it cancels an open panel first, such as the one the last post
    // opens, and then takes the scripted panels away.
    const auto restore = qScopeGuard([&] {
        panels->answer(std::nullopt);
        coordinator.setFilePanels(nullptr);
    });
    const auto post = [] { NotificationHub::instance().post(NotificationName::desktopExportPDF); };

    post();
    post();
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return !panels->saveRequests.isEmpty(); }));
    // Whatever else the two posts set going has run by now.
    QCoreApplication::processEvents();
    ASSERT_EQ(panels->saveRequests.size(), 1);
    EXPECT_EQ(panels->saveRequests.first().suggestedName, Coordinator::proposedPDFName(document.entry.title));
    EXPECT_EQ(panels->saveRequests.first().patterns, QStringList {u"*.pdf"_s});
    EXPECT_TRUE(coordinator.exportingPDF());

    // Cancelled: nothing is written and the next notification opens a panel again.
    ASSERT_TRUE(panels->answer(std::nullopt));
    EXPECT_FALSE(coordinator.exportingPDF());
    post();
    // The list of requests keeps growing, so 2 means the cancelled one and one new one.
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return panels->saveRequests.size() == 2; }));
}

TEST_F(PDFExportCommand, BookIsSavedWithItsChapterList)
{
    load(makeDocument({chapter(u"one"_s, u"Tools & <Habits>"_s), chapter(u"two"_s, u"Rest"_s)}));
    coordinator.exportPDF(view);
    const QString path = dir.filePath(u"Slow Craft.pdf"_s);
    ASSERT_TRUE(saveTo(path));
    EXPECT_EQ(openAlert(), nullptr);
    EXPECT_FALSE(coordinator.exportingPDF());

    int checked = -1;
    // qpdf exits with 0 when it finds neither errors nor warnings in the file's structure.
    runTool(u"qpdf"_s, {u"--check"_s, path}, &checked);
    EXPECT_EQ(checked, 0);
    // The dash makes pdftotext write to standard output, where runTool() reads it.
    const QString text = runTool(u"pdftotext"_s, {path, u"-"_s});
    const qsizetype body = text.indexOf(u"The body of the book."_s);
    // indexOf() gives -1 for missing text, so the body must be found before its position can serve
    // as a lower bound. The two checks after it then prove presence and order at once.
    EXPECT_GE(body, 0) << text.toStdString();
    EXPECT_GT(text.indexOf(u"Tools & <Habits>"_s), body) << text.toStdString();
    EXPECT_GT(text.indexOf(u"Rest"_s), text.indexOf(u"Tools & <Habits>"_s)) << text.toStdString();
}

TEST_F(PDFExportCommand, FailureShowsTheAlertAndKeepsTheEarlierFile)
{
    const QString path = dir.filePath(u"Earlier.pdf"_s);
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QString folderTarget = dir.filePath(u"folder"_s);
    // A folder with something in it cannot be replaced by a file, which makes the second case fail
    // at the target and not in the document.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"folder/inside"_s));

    struct Case
    {
        const char *name;
        ReaderDocument document;
        QString target;
    };
    // One failure comes from the document and one from the target. The first aims at the earlier
    // file, whose contents are compared after both cases.
    const Case cases[] = {
        {"a body the reader refuses", makeDocument({}, u"<p>open"_s), path},
        {"a target the file cannot replace", makeDocument(), folderTarget},
    };
    for (const Case &item : cases) {
        load(item.document);
        coordinator.exportPDF(view);
        ASSERT_TRUE(saveTo(item.target)) << item.name;
        QMessageBox *alert = openAlert();
        ASSERT_NE(alert, nullptr) << item.name;
        EXPECT_EQ(alert->text(), u"PDF"_s);
        EXPECT_EQ(alert->informativeText(), u"The PDF could not be saved. Please try again."_s);
        EXPECT_TRUE(coordinator.exportingPDF()) << "the alert is still open";

        // saveTo() had a spy of its own that is gone by now. This one must be in place before
        // accept(), which lets the export end.
        QSignalSpy ended(&coordinator, &Coordinator::pdfExportEnded);
        alert->accept();
        ASSERT_TRUE(nvl::testing::spinUntil([&] { return !ended.isEmpty(); })) << item.name;
        // Also what the next case needs, as it starts another export on the same coordinator.
        EXPECT_FALSE(coordinator.exportingPDF()) << item.name;
    }
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    EXPECT_TRUE(QDir(folderTarget).exists(u"inside"_s));
}

} // namespace
