#pragma once

// The main view over a reader model of the bundled seed library in a temporary support
// folder, the fake website in memory, a manual clock and an audio service with fakes,
// shown offscreen without a reading page.

#include "../../audio/AudioFixture.h"
#include "library/Site.h"
#include "model/ReaderModel.h"
#include "platform/Bundle.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "shell/MainReaderView.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedFilePanels.h"
#include "support/TaskOutcome.h"
#include "support/BuildTree.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace nvl::shelltest {

using namespace Qt::StringLiterals;

class MainViewFixture : public ::testing::Test
{
protected:
    ~MainViewFixture() override
    {
        // The view observes the model and the audio service: it goes first.
        m_view.reset();
        m_model.reset();
    }

    // A system the application images run on, for tests of the offer.
    static SystemDescription macOS() { return SystemDescription::macOS(14, 5, 0); }

    MainReaderView &start(bool skipOpening = true, SystemDescription system = SystemDescription::running())
    {
        auto transport = std::make_shared<testing::FakeTransport>(m_site, m_dir.path());
        const BundleInfo bundle = Bundle::readInfo(Bundle::resourcePath(u"Info.json"_s));
        LibraryStorage storage {
            .directory = QUrl::fromLocalFile(m_dir.filePath(u"support"_s)),
            .seed = QUrl::fromLocalFile(nvl::testing::seedLibraryPath()),
        };
        m_model = std::make_unique<ReaderModel>(std::move(storage), UpdateClient(transport),
            ReaderCatalogClient(transport->readFunction()), bundle, transport, m_opener, m_clock, nullptr, system,
            std::make_shared<testing::ScriptedFilePanels>());
        m_view = std::make_unique<MainReaderView>(*m_model, m_appearance, m_audio.start(), m_defaults,
            MainReaderView::Pages {.reading = {}, .clock = &m_clock}, skipOpening);
        m_view->resize(1100, 760);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }

    // The website's update manifest offers the application `version` (build 9999).
    void offerApplication(const QString &version = u"9.4.1"_s)
    {
        const QJsonObject payload {
            {u"url"_s, QString(website().text() + u"/downloads/macos/Norvale-"_s + version + u".dmg"_s)},
            {u"sha256"_s, u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s}, {u"bytes"_s, 1000}};
        const QJsonObject application {
            {u"version"_s, version}, {u"build"_s, 9999}, {u"minimumMacOS"_s, u"14.0"_s}, {u"download"_s, payload}};
        m_site.putJson("/downloads/macos/update.json", QJsonObject {{u"schema"_s, 1}, {u"application"_s, application}});
    }

    // A failed read-aloud: an article with nothing to speak.
    void failNarration()
    {
        Entry entry;
        entry.key = {Language::en, u"/blog/empty/"_s};
        entry.title = u"Empty"_s;
        m_audio.audio->speak(entry, Article {u"<p> </p>"_s, {}, {}, {}});
        ASSERT_TRUE(m_audio.audio->narrationError().has_value());
    }

    ReaderModel &model() const { return *m_model; }
    MainReaderView &view() const { return *m_view; }
    DesktopAudio &audio() const { return *m_audio.audio; }

    QTemporaryDir m_dir;
    testing::FakeWebsite m_site;
    ManualClock m_clock;
    UserDefaults m_defaults {m_dir.filePath(u"UserDefaults.json"_s)};
    Appearance m_appearance {m_defaults};
    std::shared_ptr<testing::RecordingUrlOpener> m_opener = std::make_shared<testing::RecordingUrlOpener>();
    testing::AudioFixture m_audio;
    std::unique_ptr<ReaderModel> m_model;
    std::unique_ptr<MainReaderView> m_view;
};

} // namespace nvl::shelltest
