/*
 * Checks the sheet in which a Markdown draft is edited and saved: the file name derived from a
 * title, the editing state behind the text, and the sheet's behaviour, layout and colours. The
 * fixture builds the editor on a draft, with scripted panels that stand in for the save dialog and
 * a temporary folder that receives the files. A save goes from the button or Ctrl+S to the panel,
 * and the answer triggers the write and sets the status, which the next change of the text clears.
 * Tests compare the state, the visible status line and the files on disk, so the three can't drift
 * apart unnoticed.
 */
#include "model/Copy.h"
#include "reader/markdown/MarkdownDraft.h"
#include "reader/markdown/MarkdownEditingState.h"
#include "reader/markdown/MarkdownEditor.h"
#include "support/FileSizeLimit.h"
#include "support/GuiScreenshots.h"
#include "support/QtPrinting.h"
#include "support/ScriptedFilePanels.h"
#include "support/TaskOutcome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;
using SaveStatus = MarkdownEditingState::SaveStatus;

namespace {

// Repeats the piece as a whole, so a character made of several code units is never split; a count
// of zero gives an empty text.
QString repeated(const QString &piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The marker keeps an unreadable file from looking like an empty one in a comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Every name in the folder, hidden ones included: what a save left there.
QStringList filesIn(const QString &folder)
{
    // Hidden files are included because a temporary file left by a save may be a dotfile. Sorting
    // by name lets tests compare with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Forbidden characters become hyphens first, one for each, then the ends are trimmed, then a
// single .md in any case is removed. That order shows in the results: "\nTitle\n" keeps its
// hyphens as -Title-, and "Report .Md" keeps the space that the removal exposes. A title with
// nothing left becomes article.md.
TEST(MarkdownFileName, FollowsTheTitle)
{
    const QString eighty = repeated(u"a"_s, 80);
    const QString seventyNine = repeated(u"a"_s, 79);
    // Two code points, the letter and its accent, that a reader sees as one character. After 79
    // letters it is the 80th, and both parts must survive the cut.
    const QString decomposedE = u"e\u0301"_s;
    // Three emoji tied together by two joiners: eight UTF-16 units but one character. After 79
    // letters the name may hold one family, which makes 87 units before the extension, so the
    // limit of 80 counts characters and not units.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    // The titles are sized literals, so the one with U+0000 in its middle reaches the function
    // whole and doesn't end there.
    const struct
    {
        const char *name;
        QString title;
        QString expected;
    } cases[] = {
        {"colon and slash", u"Notes: A/B"_s, u"Notes- A-B.md"_s},
        {"backslash", u"a\\b"_s, u"a-b.md"_s},
        {"tab", u"Tab\there"_s, u"Tab-here.md"_s},
        {"each of a run becomes a hyphen", u"Line\r\nbreak::x"_s, u"Line--break--x.md"_s},
        {"other control characters", u"a\u0000b\u007Fc\u0085d"_s, u"a-b-c-d.md"_s},
        {"line breaks at the ends become hyphens before trimming", u"\nTitle\n"_s, u"-Title-.md"_s},
        {"spaces trimmed", u"  Kyoto  "_s, u"Kyoto.md"_s},
        {"no-break and ideographic spaces trimmed", u"\u00A0\u3000Kyoto\u3000"_s, u"Kyoto.md"_s},
        {"blank title", u"   "_s, u"article.md"_s},
        {"empty title", QString(), u"article.md"_s},
        {"lower-case extension", u"Report.md"_s, u"Report.md"_s},
        {"upper-case extension", u"Report.MD"_s, u"Report.md"_s},
        {"mixed-case extension", u"Report.mD"_s, u"Report.md"_s},
        {"only one extension goes", u"Report.md.md"_s, u"Report.md.md"_s},
        {"no second trimming", u"Report .Md"_s, u"Report .md"_s},
        {"only an extension", u".MD"_s, u"article.md"_s},
        {"another extension stays", u"Report.mdx"_s, u"Report.mdx.md"_s},
        {"a combining mark on the d keeps the name", u"Report.md\u0301"_s, u"Report.md\u0301.md"_s},
        // U+0600 ARABIC NUMBER SIGN joins the character after it: the dot is no full stop.
        {"a dot joined to the character before it keeps the name", u"Report\u0600.md"_s, u"Report\u0600.md.md"_s},
        {"80 characters kept", eighty, eighty + u".md"_s},
        {"100 characters cut to 80", repeated(u"b"_s, 100), repeated(u"b"_s, 80) + u".md"_s},
        {"cut after the extension is gone", eighty + u"b.MD"_s, eighty + u".md"_s},
        {"a decomposed character at the cut stays whole", seventyNine + decomposedE + u"zzz"_s,
            seventyNine + decomposedE + u".md"_s},
        {"an emoji sequence at the cut stays whole", seventyNine + family + family, seventyNine + family + u".md"_s},
        {"CJK counted per character", repeated(u"京"_s, 100), repeated(u"京"_s, 80) + u".md"_s},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(MarkdownEditingState::suggestedFileName(testCase.title), testCase.expected) << testCase.name;
}

namespace {

// An editor sheet over a shown window, saving through scripted panels into a temporary folder.
class MarkdownEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window.resize(1000, 760);
        window.show();
        // Built but not opened; tests that depend on focus, shortcuts or real sizes call
        // openSheet() themselves. The draft is read here, so a test that alters it afterwards has
        // to build a new editor.
        editor = std::make_unique<MarkdownEditor>(draft, Copy(Language::en), panels, &window);
    }

    QString target(const QString &name = u"Notes.md"_s) const { return QDir(folder.path()).filePath(name); }

    // Looks the widget up by its object name, so renaming that in the editor breaks this helper
    // and the tests that type.
    QPlainTextEdit &text() const
    {
        auto *found = editor->findChild<QPlainTextEdit *>(u"articleMarkdownText"_s);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    QPushButton &saveButton() const
    {
        auto *found = editor->findChild<QPushButton *>(u"saveArticleMarkdown"_s);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Compares the whole label and returns null when no button has it, which callers must check.
    QPushButton *button(const QString &label) const
    {
        for (QPushButton *candidate : editor->findChildren<QPushButton *>())
            if (candidate->text() == label)
                return candidate;
        return nullptr;
    }

    // The visible status line's text, or nothing when none shows.
    std::optional<QString> shownStatus() const
    {
        const QString texts[]
            = {Copy(Language::en)["markdownSaved"_copy], Copy(Language::en)["markdownSaveError"_copy]};
        // isVisibleTo() asks whether the label would show if the sheet did, so the answer is right
        // even in tests that never open the sheet. isVisible() would be false there.
        for (QLabel *label : editor->findChildren<QLabel *>())
            for (const QString &statusText : texts)
                if (label->text() == statusText && label->isVisibleTo(editor.get()))
                    return statusText;
        return std::nullopt;
    }

    // Waits until the status line shown has its full width (its layout runs on posted
    // requests, one level after the other).
    bool statusLineLaidOut() const
    {
        // The status is read anew on each try, since the line may not exist yet at the first one.
        // Without a status the condition stays false.
        return nvl::testing::spinUntil([&] {
            const std::optional<QString> shown = shownStatus();
            for (QLabel *label : editor->findChildren<QLabel *>())
                if (shown && label->text() == *shown)
                    return label->width() >= label->sizeHint().width();
            return false;
        });
    }

    // Saves with the button and chooses `path` in the panel.
    void saveTo(const QString &path)
    {
        // The panel opens during the click and the write is over when the answer returns, so
        // callers check the status and the file straight away. An ASSERT in here leaves only this
        // helper, not the calling test.
        QTest::mouseClick(&saveButton(), Qt::LeftButton);
        ASSERT_TRUE(panels.isOpen()) << "the save button asked for no place";
        ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(path)));
    }

    void openSheet()
    {
        editor->open();
        // Ctrl+S is a shortcut, and Qt delivers shortcuts to the active window only; keys sent
        // earlier could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    // The colon and the slash in the title are there for the suggested name, which must come out
    // as Notes- A-B.md.
    MarkdownDraft draft {QUuid::createUuid(), u"Notes: A/B"_s, u"# Notes\n\nA week in Kyoto.\n"_s};
    nvl::testing::ScriptedFilePanels panels;
    QTemporaryDir folder;
    QWidget window;
    // Declared last so that it is destroyed before the panels and the window it refers to.
    std::unique_ptr<MarkdownEditor> editor;
};

} // namespace

TEST_F(MarkdownEditorTest, StartsFromTheDraftWithoutAStatus)
{
    EXPECT_EQ(text().toPlainText(), draft.text);
    EXPECT_EQ(editor->state().text(), draft.text);
    EXPECT_EQ(editor->state().status(), std::nullopt);
    EXPECT_EQ(shownStatus(), std::nullopt);
    EXPECT_EQ(text().accessibleName(), Copy(Language::en)["markdownSource"_copy]);
    // Both sizes hold before the sheet has been opened, so they come from the constructor and not
    // from the first layout.
    EXPECT_EQ(editor->minimumSize(), QSize(460, 330));
    EXPECT_EQ(editor->size(), QSize(840, 660));
}

TEST_F(MarkdownEditorTest, SavesTheTextUnderTheSuggestedName)
{
    // Saves under Notes.md although Notes- A-B.md is suggested: the suggestion only fills in the
    // panel, and the chosen place decides.
    saveTo(target());

    ASSERT_EQ(panels.saveRequests.size(), 1);
    EXPECT_EQ(panels.saveRequests[0].suggestedName, u"Notes- A-B.md"_s);
    EXPECT_EQ(panels.saveRequests[0].patterns, QStringList {u"*.md"_s});
    EXPECT_EQ(fileBytes(target()), draft.text.toUtf8());
    EXPECT_EQ(editor->state().status(), SaveStatus::saved);
    EXPECT_EQ(shownStatus(), Copy(Language::en)["markdownSaved"_copy]);
    // The complete listing shows that the save left no temporary file beside the result.
    EXPECT_EQ(filesIn(folder.path()), QStringList {u"Notes.md"_s});
}

TEST_F(MarkdownEditorTest, TypingAfterASaveClearsTheStatusAndTheNextSaveWritesTheNewText)
{
    saveTo(target());
    ASSERT_EQ(editor->state().status(), SaveStatus::saved);

    QTest::keyClicks(&text(), u"More."_s);
    EXPECT_EQ(editor->state().status(), std::nullopt);
    EXPECT_EQ(shownStatus(), std::nullopt);
    EXPECT_EQ(editor->state().text(), text().toPlainText());
    EXPECT_TRUE(editor->state().text().contains(u"More."_s));

    saveTo(target());
    // Compared with the widget's own text, as the place where the typed words land depends on the
    // cursor.
    EXPECT_EQ(fileBytes(target()), text().toPlainText().toUtf8());
    EXPECT_EQ(editor->state().status(), SaveStatus::saved);
    EXPECT_EQ(filesIn(folder.path()), QStringList {u"Notes.md"_s});
}

TEST_F(MarkdownEditorTest, EveryWriteOfTheTextClearsTheStatusEvenWithoutAChange)
{
    saveTo(target());
    ASSERT_EQ(editor->state().status(), SaveStatus::saved);
    // Sets the text it already has. The status goes with every write, so nothing that sets the
    // text needs to compare it first.
    editor->state().setText(editor->state().text());
    EXPECT_EQ(editor->state().status(), std::nullopt);
}

TEST_F(MarkdownEditorTest, CancelledPanelWritesNothingAndKeepsTheStatus)
{
    saveTo(target());
    // Typing clears the first save's status, so the "saved" seen before the cancelled panel is
    // certain to come from the second save.
    QTest::keyClicks(&text(), u"x"_s);
    saveTo(target(u"Other.md"_s));
    ASSERT_EQ(editor->state().status(), SaveStatus::saved);

    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    ASSERT_TRUE(panels.answer(std::nullopt));
    EXPECT_EQ(editor->state().status(), SaveStatus::saved);
    EXPECT_EQ(filesIn(folder.path()), (QStringList {u"Notes.md"_s, u"Other.md"_s}));
}

TEST_F(MarkdownEditorTest, AFailedWriteKeepsTheFormerFileAndShowsTheFailure)
{
    saveTo(target());
    const QByteArray former = fileBytes(target());

    // 23 characters repeated 400 times make 9200 bytes, far beyond the limit of 1024 set below.
    text().setPlainText(repeated(u"Longer than the limit. "_s, 400));
    {
        // Applies until the end of the block, so the checks and the second save after it run
        // without a limit.
        const nvl::testing::FileSizeLimit limit(1024);
        saveTo(target());
    }
    EXPECT_EQ(editor->state().status(), SaveStatus::failed);
    EXPECT_EQ(shownStatus(), Copy(Language::en)["markdownSaveError"_copy]);
    // The earlier file is complete, byte for byte, so a save must not empty the target before the
    // new contents are written in full.
    EXPECT_EQ(fileBytes(target()), former);
    EXPECT_EQ(filesIn(folder.path()), QStringList {u"Notes.md"_s}) << "a temporary file was left behind";
    EXPECT_EQ(text().toPlainText(), editor->state().text()) << "the text stays in the editor";

    // The same text saves once nothing stands in the way.
    saveTo(target());
    EXPECT_EQ(editor->state().status(), SaveStatus::saved);
    EXPECT_EQ(fileBytes(target()), editor->state().text().toUtf8());
}

// While a panel is open a second click is dropped, not queued: there is one request until the
// answer, and only a new click after it makes the second.
TEST_F(MarkdownEditorTest, AFurtherSaveWhileThePanelIsOpenAsksNothing)
{
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    EXPECT_EQ(panels.saveRequests.size(), 1);
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(target())));
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    EXPECT_EQ(panels.saveRequests.size(), 2);
}

TEST_F(MarkdownEditorTest, IsAWindowModalSheetThatCtrlSSavesAndEscapeCloses)
{
    openSheet();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);

    // Sent to the text widget, where the focus is while writing, so the shortcut has to work from
    // there and must not reach the text as a letter.
    QTest::keyClick(&text(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(panels.saveRequests.size(), 1) << "Ctrl+S asked for no place";
    EXPECT_EQ(panels.saveRequests[0].suggestedName, u"Notes- A-B.md"_s);
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(target())));
    EXPECT_EQ(fileBytes(target()), draft.text.toUtf8());
    EXPECT_EQ(text().toPlainText(), draft.text) << "Ctrl+S typed into the text";

    QTest::keyClicks(&text(), u"unsaved"_s);
    // Has to exist before Escape is pressed, as a spy records only what is emitted after its
    // construction.
    const QSignalSpy finished(editor.get(), &QDialog::finished);
    QTest::keyClick(&text(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Rejected));
    EXPECT_EQ(fileBytes(target()), draft.text.toUtf8()) << "closing saved the edits";
    // Still the one request made by Ctrl+S: closing with unsaved text neither asks nor writes.
    EXPECT_EQ(panels.saveRequests.size(), 1);
}

// Done behaves like Escape here: the typed text is dropped without a question, a panel or a file.
TEST_F(MarkdownEditorTest, DoneClosesWithUnsavedChangesWithoutAsking)
{
    openSheet();
    QTest::keyClicks(&text(), u"unsaved"_s);
    QPushButton *done = button(Copy(Language::en)["done"_copy]);
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(panels.saveRequests.isEmpty());
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

// Grows the sheet and checks where the added height goes. The padding check at the end subtracts 1
// because QRect::right() is the last column inside the rectangle: in a sheet 1200 wide, a button
// ending at column 1175 leaves 1200 - 1175 - 1 = 24.
TEST_F(MarkdownEditorTest, OnlyTheTextEditorGrowsWithTheSheet)
{
    openSheet();
    editor->resize(MarkdownEditor::minimumSheetSize);
    // Lets the layout settle; heights read straight after resize() could still be the old ones.
    QApplication::processEvents();
    const int smallEditor = text().height();
    const int smallButton = saveButton().height();
    editor->resize(1200, 900);
    QApplication::processEvents();
    // From 330 to 900 the sheet gains 570, of which the text must take at least 562. The 8 allow
    // for small shifts in the rest of the layout.
    EXPECT_GE(text().height(), smallEditor + 900 - 330 - 8) << "the editor did not take the added height";
    EXPECT_EQ(saveButton().height(), smallButton);
    // The save button keeps the right edge, inside the padding.
    EXPECT_EQ(editor->width() - saveButton().geometry().right() - 1, 24);
}

namespace {

// Window and Base have the same colour on purpose of the comparison below: a text area painted
// with plain Base would not stand out from the sheet. setColor() without a group sets the active,
// inactive and disabled colours alike, so focus doesn't alter the picture.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
    return palette;
}

} // namespace

TEST_F(MarkdownEditorTest, ScreenshotsInLightAndDark)
{
    draft.title = u"A week in Kyoto: temples, gardens and the long walk along the Philosopher's Path in the early "
                  u"spring rain, with notes on every stop and a map of the way"_s;
    draft.text = u"# A week in Kyoto\n\n> Temples, gardens and a long walk.\n\n## Day one\n\n- Nanzen-ji\n- "
                 u"Eikan-dō\n\n```\nwalk --slow\n```\n\n南禅寺から哲学の道へ。\n"_s;
    // The editor from SetUp() was built on the former draft, so the longer title and text need a
    // new one.
    editor = std::make_unique<MarkdownEditor>(draft, Copy(Language::en), panels, &window);
    openSheet();
    saveTo(target());
    ASSERT_TRUE(statusLineLaidOut());
    const QString light = nvl::testing::saveScreenshot(*editor, u"markdown-editor-light"_s);
    EXPECT_TRUE(QFile::exists(light));

    // The editor area is filled faintly: darker than the window behind it in light.
    const QImage lightImage = editor->grab().toImage();
    // Four pixels in from the lower right corner, where the short text doesn't reach, converted to
    // the sheet's coordinates because the picture is taken of the whole sheet.
    const QPoint inEditor = text().mapTo(editor.get(), QPoint(text().width() - 4, text().height() - 4));
    // Four pixels from the left edge at half height, within the sheet's padding and therefore its
    // bare background.
    const QPoint inWindow(4, editor->height() / 2);
    // The picture is measured in device pixels and the points are not, hence the factor: at a
    // ratio of 2, column 4 of the sheet is column 8 of the picture.
    EXPECT_LT(qGray(lightImage.pixel(inEditor * lightImage.devicePixelRatio())),
        qGray(lightImage.pixel(inWindow * lightImage.devicePixelRatio())));

    // At the smallest size the long title keeps to two lines.
    editor->resize(MarkdownEditor::minimumSheetSize);
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return text().width() < 460; }));
    nvl::testing::saveScreenshot(*editor, u"markdown-editor-minimum"_s);
    QWidget *title = nullptr;
    // Searched by accessible name, which holds the full title whatever part of it fits on the two
    // lines.
    for (QWidget *child : editor->findChildren<QWidget *>())
        if (child->accessibleName() == draft.title)
            title = child;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 2 * QFontMetrics(title->font()).lineSpacing());
    // Back to the first size, since the two sample points were measured there and are used again
    // for the dark picture.
    editor->resize(MarkdownEditor::idealSheetSize);
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return text().width() > 460; }));

    // A palette of the sheet's own: the application's reaches widgets only once its
    // event loop runs, which a test never starts.
    editor->setPalette(darkPalette());
    {
        // Four bytes are less than the draft needs, so the save fails and the dark picture shows
        // the error line where the light one shows the success.
        const nvl::testing::FileSizeLimit limit(4);
        saveTo(target(u"Failed.md"_s));
    }
    ASSERT_EQ(editor->state().status(), SaveStatus::failed);
    ASSERT_TRUE(statusLineLaidOut());
    const QString dark = nvl::testing::saveScreenshot(*editor, u"markdown-editor-dark"_s);
    const QImage darkImage = editor->grab().toImage();
    EXPECT_TRUE(QFile::exists(dark));
    // The reverse of the light comparison: on a dark sheet the fill has to be lighter than the
    // background.
    EXPECT_GT(qGray(darkImage.pixel(inEditor * darkImage.devicePixelRatio())),
        qGray(darkImage.pixel(inWindow * darkImage.devicePixelRatio())));
}
