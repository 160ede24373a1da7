#pragma once

// The settings sheet over a real reader model (the model tests' fixture package, a fake
// website in memory and a manual clock), a user defaults file of its own, the appearance
// over it and a scripted speech engine.

#include "model/ReaderModelFixture.h"
#include "platform/SpeechEngine.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "shell/settings/DesktopSettingsView.h"

#include <QColor>
#include <QImage>
#include <memory>

namespace nvl::settingstest {

using namespace Qt::StringLiterals;

// A speech engine with a fixed list of voices that speaks nothing.
class FakeSpeechEngine final : public SpeechEngine
{
public:
    explicit FakeSpeechEngine(QList<SpeechVoice> voices)
        : m_voices(std::move(voices))
    {
    }

    QList<SpeechVoice> voices() const override { return m_voices; }
    // Voices that a synthesiser listed late.
    void install(const SpeechVoice &voice)
    {
        m_voices.append(voice);
        Q_EMIT voicesChanged();
    }
    UtteranceId enqueue(const SpeechUtterance &) override { return ++m_next; }
    bool pause() override { return false; }
    bool resume() override { return false; }
    void stop() override { }

private:
    QList<SpeechVoice> m_voices;
    UtteranceId m_next = 0;
};

inline SpeechVoice voice(const QString &id, const QString &name, const QString &language)
{
    return SpeechVoice {id, name, language, SpeechVoice::Quality::standard};
}

// The voices the sheet tests install: English, Chinese in three regions, Japanese.
inline QList<SpeechVoice> installedVoices()
{
    return {voice(u"en.samantha"_s, u"Samantha"_s, u"en-US"_s), voice(u"zh.tingting"_s, u"Tingting"_s, u"zh-CN"_s),
        voice(u"en.daniel"_s, u"Daniel"_s, u"en-GB"_s), voice(u"zh.meijia"_s, u"Meijia"_s, u"zh-TW"_s),
        voice(u"zh.sinji"_s, u"Sinji"_s, u"zh-HK"_s), voice(u"ja.kyoko"_s, u"Kyoko"_s, u"ja-JP"_s)};
}

// Whether two colours differ by at most `tolerance` in every channel.
inline bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline std::string describe(const QColor &colour)
{
    return colour.name().toStdString();
}

class DesktopSettingsTest : public modeltest::ReaderModelTest
{
protected:
    // Starts the model (in English unless a state was written) and builds the sheet.
    DesktopSettingsView &sheet()
    {
        if (!QFile::exists(statePath()))
            writeState(englishState());
        start();
        m_view = std::make_unique<DesktopSettingsView>(*m_model, m_appearance, m_speechDefaults, &m_speech);
        m_view->resize(DesktopSettingsView::idealWidth, DesktopSettingsView::idealHeight);
        return *m_view;
    }

    template<typename T> T *find(const QString &name) const
    {
        T *found = m_view->findChild<T *>(name);
        EXPECT_TRUE(found) << "no " << name.toStdString() << " in the sheet";
        return found;
    }

    void TearDown() override
    {
        m_view.reset();
        ReaderModelTest::TearDown();
    }

    // The window's store, and narration's: one file in the program, two here, so that
    // the sheet is seen to keep each setting in its own.
    UserDefaults m_defaults {m_dir.filePath(u"UserDefaults.json"_s)};
    UserDefaults m_speechDefaults {m_dir.filePath(u"SpeechDefaults.json"_s)};
    Appearance m_appearance {m_defaults};
    FakeSpeechEngine m_speech {installedVoices()};
    std::unique_ptr<DesktopSettingsView> m_view;
};

} // namespace nvl::settingstest
