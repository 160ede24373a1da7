#include "shell/gui/DesktopSettingsFixture.h"
#include "shell/settings/DesktopSpeechPreferences.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace nvl::settingstest {

namespace {

QStringList ids(const QList<SpeechVoice> &voices)
{
    QStringList result;
    for (const SpeechVoice &voice : voices)
        result.append(voice.id);
    return result;
}

class DesktopSpeechPreferencesTest : public ::testing::Test
{
protected:
    std::unique_ptr<DesktopSpeechPreferences> card(Language language)
    {
        return std::make_unique<DesktopSpeechPreferences>(language, m_defaults, &m_engine);
    }

    template<typename T> static T *part(QWidget &card, const QString &name)
    {
        T *found = card.findChild<T *>(name);
        EXPECT_TRUE(found) << "no " << name.toStdString();
        return found;
    }

    static QStringList items(QComboBox &menu)
    {
        QStringList result;
        for (int index = 0; index < menu.count(); ++index)
            result.append(menu.itemText(index));
        return result;
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults {m_dir.filePath(u"UserDefaults.json"_s)};
    FakeSpeechEngine m_engine {installedVoices()};
};

TEST(DesktopSpeechVoices, KeepsTheLanguageByFirstSubtagAndSortsByName)
{
    const QList<SpeechVoice> voices {
        voice(u"1"_s, u"voice 10"_s, u"en-US"_s), voice(u"2"_s, u"Voice 9"_s, u"en-GB"_s),
        voice(u"3"_s, u"alex"_s, u"en"_s), voice(u"4"_s, u"Zoe"_s, u"-en-AU"_s), // empty parts are dropped
        voice(u"5"_s, u"Eng"_s, u"eng-XX"_s), // another language that starts with the letters
        voice(u"6"_s, u"Nameless"_s, u""_s), // no tag
        voice(u"7"_s, u"Alex"_s, u"en-IE"_s), // equal name (case ignored) keeps the engine's order
        voice(u"8"_s, u"Tingting"_s, u"zh-CN"_s),
        voice(u"9"_s, u"Amelie"_s, u"EN-CA"_s), // tags are compared as written
    };
    EXPECT_EQ(ids(DesktopSpeechPreferences::voicesFor(voices, Language::en)),
        (QStringList {u"3"_s, u"7"_s, u"2"_s, u"1"_s, u"4"_s}));
    EXPECT_EQ(ids(DesktopSpeechPreferences::voicesFor(voices, Language::zh)), (QStringList {u"8"_s}));
    EXPECT_TRUE(DesktopSpeechPreferences::voicesFor(voices, Language::th).isEmpty());
}

TEST_F(DesktopSpeechPreferencesTest, FirstUseShowsTheDefaultsWithoutWritingThem)
{
    const auto english = card(Language::en);
    EXPECT_EQ(part<QLabel>(*english, u"desktop-settings-speech-rate-value"_s)->text(), u"0.9×"_s);
    EXPECT_EQ(part<QSlider>(*english, u"desktop-settings-speech-rate"_s)->value(), 9);
    auto *menu = part<QComboBox>(*english, u"desktop-settings-speech-voice"_s);
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_EQ(menu->currentText(), u"Default"_s);
    EXPECT_TRUE(m_defaults.values().isEmpty()) << "the card wrote its defaults";
}

TEST_F(DesktopSpeechPreferencesTest, MenuListsTheLanguagesVoicesTitledWithTheirTags)
{
    const auto chinese = card(Language::zh);
    auto *menu = part<QComboBox>(*chinese, u"desktop-settings-speech-voice"_s);
    EXPECT_EQ(items(*menu), (QStringList {u"默认"_s, u"Meijia · zh-TW"_s, u"Sinji · zh-HK"_s, u"Tingting · zh-CN"_s}));
    EXPECT_EQ(menu->itemData(1).toString(), u"zh.meijia"_s);

    const auto thai = card(Language::th);
    EXPECT_EQ(part<QComboBox>(*thai, u"desktop-settings-speech-voice"_s)->count(), 1) << "no Thai voice is installed";
}

TEST_F(DesktopSpeechPreferencesTest, MenuTakesVoicesListedLateAndKeepsTheStoredChoice)
{
    m_defaults.set(DesktopSpeechPreferences::voiceKey(Language::th), u"th.kanya"_s);
    const auto thai = card(Language::th);
    auto *menu = part<QComboBox>(*thai, u"desktop-settings-speech-voice"_s);
    ASSERT_EQ(menu->count(), 1);

    m_engine.install(voice(u"th.kanya"_s, u"Kanya"_s, u"th-TH"_s));
    EXPECT_EQ(items(*menu).mid(1), QStringList {u"Kanya · th-TH"_s});
    EXPECT_EQ(menu->currentData().toString(), u"th.kanya"_s);
}

TEST_F(DesktopSpeechPreferencesTest, SliderAndMenuWriteTheirKeys)
{
    const auto english = card(Language::en);
    auto *slider = part<QSlider>(*english, u"desktop-settings-speech-rate"_s);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_defaults.value(u"desktopSpeechRate"_s), QVariant(1.0));
    EXPECT_EQ(part<QLabel>(*english, u"desktop-settings-speech-rate-value"_s)->text(), u"1.0×"_s);
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_defaults.value(u"desktopSpeechRate"_s), QVariant(1.4));

    auto *menu = part<QComboBox>(*english, u"desktop-settings-speech-voice"_s);
    ASSERT_EQ(items(*menu), (QStringList {u"Default"_s, u"Daniel · en-GB"_s, u"Samantha · en-US"_s}));
    menu->setCurrentIndex(2);
    Q_EMIT menu->activated(2);
    EXPECT_EQ(m_defaults.value(u"desktopSpeechVoice.en"_s), QVariant(u"en.samantha"_s));
    menu->setCurrentIndex(0);
    Q_EMIT menu->activated(0);
    EXPECT_EQ(m_defaults.value(u"desktopSpeechVoice.en"_s), QVariant(QString()));
}

TEST_F(DesktopSpeechPreferencesTest, ChangingTheLanguageSwitchesTheVoiceKeyAndKeepsTheFormerChoice)
{
    m_defaults.set(u"desktopSpeechVoice.en"_s, u"en.daniel"_s);
    m_defaults.set(u"desktopSpeechVoice.zh"_s, u"zh.sinji"_s);
    const auto preferences = card(Language::en);
    auto *menu = part<QComboBox>(*preferences, u"desktop-settings-speech-voice"_s);
    EXPECT_EQ(menu->currentText(), u"Daniel · en-GB"_s);

    preferences->setLanguage(Language::zh);
    EXPECT_EQ(menu->currentText(), u"Sinji · zh-HK"_s);
    EXPECT_EQ(part<QLabel>(*preferences, u"desktop-settings-speech-note"_s)->text(),
        u"使用这台电脑已安装的音色。调整会在下一次开始朗读时生效。"_s);
    EXPECT_EQ(m_defaults.value(u"desktopSpeechVoice.en"_s), QVariant(u"en.daniel"_s));
}

TEST_F(DesktopSpeechPreferencesTest, StoredValuesOutsideTheControlsAreShownAsStored)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        QString header;
        int slider;
    };
    const std::vector<Case> cases {
        {"above the range", 2.0, u"2.0×"_s, 14},
        {"below the range", 0.2, u"0.2×"_s, 6},
        {"zero", 0.0, u"0.0×"_s, 6},
        {"a whole number", qint64(1), u"1.0×"_s, 10},
        {"not a number", u"fast"_s, u"0.9×"_s, 9},
    };
    for (const Case &rateCase : cases) {
        SCOPED_TRACE(rateCase.name);
        m_defaults.set(u"desktopSpeechRate"_s, rateCase.stored);
        m_defaults.set(u"desktopSpeechVoice.en"_s, u"gone.voice"_s);
        const QVariantMap before = m_defaults.values();
        const auto preferences = card(Language::en);
        EXPECT_EQ(part<QLabel>(*preferences, u"desktop-settings-speech-rate-value"_s)->text(), rateCase.header);
        EXPECT_EQ(part<QSlider>(*preferences, u"desktop-settings-speech-rate"_s)->value(), rateCase.slider);
        // A voice that is no longer installed matches no item.
        EXPECT_EQ(part<QComboBox>(*preferences, u"desktop-settings-speech-voice"_s)->currentIndex(), -1);
        EXPECT_EQ(m_defaults.values(), before) << "showing the stored values wrote them back";
    }
}

} // namespace

} // namespace nvl::settingstest
