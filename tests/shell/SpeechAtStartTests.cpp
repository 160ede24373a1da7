#include "../audio/AudioFixture.h"
#include "ShellFixture.h"
#include "shell/MainViewEvents.h"
#include "support/GuiWindows.h"

#include <QComboBox>
#include <QDialog>

namespace nvl::shelltest {

namespace {

// The window over an audio service whose speech engine is made on first use, as the
// process's own is: a fake with one voice for each language, counted as it is made.
class SpeechAtStartTest : public ShellFixture
{
protected:
    // The window observes the test's audio service: it goes first.
    ~SpeechAtStartTest() override { m_app.reset(); }

    void SetUp() override
    {
        for (const Language language : allLanguages) {
            const QString code = raw(language);
            m_audio.speech.installed.append(
                {u"fake/"_s + code, u"Voice "_s + code, code + u"-XX"_s, SpeechVoice::Quality::standard});
        }
        m_audioService = &m_audio.startWithLazySpeech();
    }

    testing::AudioFixture m_audio;
};

TEST_F(SpeechAtStartTest, TheWindowStartsWithoutTheSpeechEngineAndTheVoiceMenuMakesIt)
{
    start();
    waitForFirstEntry();
    // The landing page has settled, painted, and its entries offer narration: no engine yet.
    EXPECT_EQ(m_audio.speechEnginesMade, 0);

    model().setShowSettings(true);
    QDialog *sheet = view().events().settingsSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(nvl::testing::waitForExposed(sheet));
    auto *menu = sheet->findChild<QComboBox *>(u"desktop-settings-speech-voice"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(m_audio.speechEnginesMade, 1);
    // "Default", then the voice of the window's language.
    const QString code = raw(model().language());
    ASSERT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->itemText(1), u"Voice "_s + code + u" · "_s + code + u"-XX"_s);
    EXPECT_EQ(menu->itemData(1).toString(), u"fake/"_s + code);

    sheet->close();
    model().setShowSettings(true);
    ASSERT_NE(view().events().settingsSheet(), nullptr);
    EXPECT_EQ(m_audio.speechEnginesMade, 1);
}

} // namespace

} // namespace nvl::shelltest
