#include "platform/ui/DesktopFilePanels.h"
#include "support/GuiScreenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using nvl::DesktopFilePanels;
using nvl::FilePanels;

// What a panel answered, if it did.
struct Answers
{
    int count = 0;
    std::optional<QUrl> last;

    FilePanels::Answer record()
    {
        return [this](std::optional<QUrl> chosen) {
            ++count;
            last = std::move(chosen);
        };
    }
};

class DesktopFilePanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(900, 640);
        window.show();
        QFile file(package());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("package");
    }

    QString package() const { return QDir(folder.path()).filePath(u"Library.sqlite"_s); }

    // The panel open over the window; shown before the call returned.
    QFileDialog *openPanel() const
    {
        QFileDialog *dialog = window.findChild<QFileDialog *>();
        EXPECT_TRUE(dialog) << "no panel over the window";
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        return dialog;
    }

    // Presses the confirm button (QFileDialog's own accept() is protected; the dialog's
    // public one reaches it).
    static void confirm(QDialog &dialog) { dialog.accept(); }

    QTemporaryDir folder;
    QWidget window;
    DesktopFilePanels panels {&window};
    Answers answers;
};

TEST_F(DesktopFilePanelsTest, OpenPanelTakesOneFileOfTheGivenPatterns)
{
    QObject asker;
    panels.chooseFileToOpen({u"Import"_s, {u"*.sqlite"_s}}, &asker, answers.record());
    QFileDialog *dialog = openPanel();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(answers.count, 0) << "the panel answered before the user did";

    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile) << "folders or several files could be chosen";
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"Import"_s);
    EXPECT_EQ(dialog->nameFilters(), QStringList {u"*.sqlite"_s});
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    dialog->setDirectory(folder.path());
    dialog->selectFile(package());
    nvl::testing::saveScreenshot(*dialog, u"DesktopFilePanels-import"_s);
    confirm(*dialog);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, QUrl::fromLocalFile(package()));
}

TEST_F(DesktopFilePanelsTest, CancelledPanelAnswersNothing)
{
    QObject asker;
    panels.chooseFileToOpen({}, &asker, answers.record());
    QFileDialog *dialog = openPanel();
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, std::nullopt);
}

TEST_F(DesktopFilePanelsTest, PanelOutlivingItsAskerAnswersNobody)
{
    auto asker = std::make_unique<QObject>();
    panels.chooseFileToOpen({}, asker.get(), answers.record());
    QFileDialog *dialog = openPanel();
    ASSERT_TRUE(dialog);
    asker.reset();
    dialog->setDirectory(folder.path());
    dialog->selectFile(package());
    confirm(*dialog);
    EXPECT_EQ(answers.count, 0);
}

TEST_F(DesktopFilePanelsTest, SavePanelStartsWithTheSuggestedName)
{
    QObject asker;
    panels.chooseSaveLocation({u"Export"_s, u"Article.md"_s, {u"*.md"_s}}, &asker, answers.record());
    QFileDialog *dialog = openPanel();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"Export"_s);
    EXPECT_EQ(dialog->nameFilters(), QStringList {u"*.md"_s});
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(u"/Article.md"_s))
        << "the name offered is not the suggested one";

    dialog->setDirectory(folder.path());
    dialog->selectFile(QDir(folder.path()).filePath(u"Article.md"_s));
    confirm(*dialog);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, QUrl::fromLocalFile(QDir(folder.path()).filePath(u"Article.md"_s)));
}

TEST_F(DesktopFilePanelsTest, SavePanelAddsTheTypesExtensionToANameWithoutOne)
{
    struct Case
    {
        QString typed;
        QStringList patterns;
        QString saved;
    };
    const Case cases[] = {
        {u"export"_s, {u"*.pdf"_s}, u"export.pdf"_s},
        {u"export.pdf"_s, {u"*.pdf"_s}, u"export.pdf"_s},
        {u"Export.PDF"_s, {u"*.pdf"_s}, u"Export.PDF"_s},
        {u"figure"_s, {u"*.png"_s}, u"figure.png"_s},
        {u"flow-ja"_s, {u"*.drawio"_s}, u"flow-ja.drawio"_s},
        {u"notes"_s, {u"*.md"_s}, u"notes.md"_s},
        {u"notes"_s, {}, u"notes"_s},
        {u"notes"_s, {u"*"_s}, u"notes"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(QString(test.typed + u" with "_s + test.patterns.join(u' ')).toStdString());
        QObject asker;
        Answers answers;
        panels.chooseSaveLocation({{}, u"Article"_s, test.patterns}, &asker, answers.record());
        QFileDialog *dialog = openPanel();
        ASSERT_TRUE(dialog);
        dialog->setDirectory(folder.path());
        dialog->selectFile(test.typed);
        confirm(*dialog);
        EXPECT_EQ(answers.count, 1);
        EXPECT_EQ(answers.last, QUrl::fromLocalFile(QDir(folder.path()).filePath(test.saved)));
        // The closed panel goes before the next one is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
