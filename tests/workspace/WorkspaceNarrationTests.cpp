#include "audio/AudioFixture.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "workspace/ArticleToolbar.h"
#include "workspace/ReaderContentsState.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReadingList.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::modeltest;

namespace {

// Two audio services, each speaking English: the one given to the view under test and
// another, which must hear nothing of it.
class WorkspaceNarrationTest : public ReaderModelTest
{
protected:
    void SetUp() override
    {
        for (nvl::testing::AudioFixture *fixture : {&given, &other}) {
            fixture->speech.installed = {{u"en-us"_s, u"Kal"_s, u"en-US"_s, SpeechVoice::Quality::standard}};
            fixture->start();
        }
        writeState(englishState());
        ReaderModel &model = start();
        model.select(entry(Language::en, fixtureBlog), false);
        ASSERT_TRUE(model.article());
    }

    ReaderModel &model() const { return *m_model; }

    static QAction *action(QMenu &menu, const QString &text)
    {
        for (QAction *candidate : menu.actions()) {
            if (candidate->text() == text)
                return candidate;
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    // The toolbar's read-aloud button of the row on screen (the replaced rows are hidden).
    static QToolButton *readAloudButton(const ArticleToolbar &toolbar)
    {
        for (QToolButton *button : toolbar.findChildren<QToolButton *>()) {
            if (!button->isHidden()
                && button->property("command").toInt() == int(ArticleToolbarPlan::Command::readAloud))
                return button;
        }
        ADD_FAILURE() << "no read-aloud button";
        return nullptr;
    }

    nvl::testing::AudioFixture given;
    nvl::testing::AudioFixture other;
    QTemporaryDir defaultsDir;
    UserDefaults defaults {QDir(defaultsDir.path()).filePath(u"UserDefaults.json"_s)};
    Appearance appearance {defaults};
    ReaderSidebarState sidebar;
    ReaderContentsState contents {defaults};
};

TEST_F(WorkspaceNarrationTest, TheReadingListReadsAloudThroughTheAudioServiceItIsGiven)
{
    ReadingList list(model(), sidebar, *given.audio);
    ASSERT_FALSE(model().entries().isEmpty());
    const Entry chosen = model().entries().first();

    std::unique_ptr<QMenu> menu(list.rowMenu(chosen, nullptr));
    QAction *readAloud = action(*menu, u"Read aloud"_s);
    ASSERT_NE(readAloud, nullptr);
    readAloud->trigger();

    EXPECT_TRUE(given.audio->isSpeaking());
    EXPECT_EQ(given.audio->playbackTitle(), chosen.title);
    EXPECT_FALSE(given.speech.queue().isEmpty());
    EXPECT_FALSE(other.audio->hasPlayback());
    EXPECT_TRUE(other.speech.queue().isEmpty());
}

TEST_F(WorkspaceNarrationTest, TheToolbarNarratesAndShowsTheNarrationOfTheAudioServiceItIsGiven)
{
    ArticleToolbar toolbar(model(), sidebar, contents, defaults, appearance, *given.audio, *m_panels, *m_opener);
    toolbar.setArticle(*model().active(), *model().article());
    EXPECT_FALSE(toolbar.state().isSpeaking);

    // Another service narrating is not the toolbar's narration: its row stays as it is.
    QPointer<QToolButton> before = readAloudButton(toolbar);
    ASSERT_NE(before, nullptr);
    other.audio->speak(*model().active(), *model().article());
    ASSERT_TRUE(other.audio->isSpeaking());
    EXPECT_FALSE(toolbar.state().isSpeaking);
    EXPECT_FALSE(before->isHidden()) << "the row was rebuilt for another service's change";
    other.audio->stop();

    before->click();
    EXPECT_TRUE(given.audio->isSpeaking());
    EXPECT_EQ(given.audio->playbackTitle(), model().active()->title);
    EXPECT_TRUE(toolbar.state().isSpeaking);
    // The row follows the service's change: a new row with the pause control.
    EXPECT_TRUE(!before || before->isHidden());
    QToolButton *after = readAloudButton(toolbar);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before.data());

    // Pressed again, the same service pauses.
    after->click();
    EXPECT_FALSE(given.audio->isPlaying());
    EXPECT_FALSE(other.audio->hasPlayback());
}

} // namespace
