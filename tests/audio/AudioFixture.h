#pragma once

#include "FakeMusicPlayer.h"
#include "FakeSpeechEngine.h"
#include "MusicFolder.h"
#include "audio/DesktopAudio.h"
#include "audio/LazySpeechEngine.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

namespace nvl::testing {

// An audio service over a music folder of five tracks "a" … "e" (300 s each, titles
// "Title a" …), fake players, a fake speech engine, a manual clock and user defaults
// in a temporary file. With startWithLazySpeech(), the engine is a fake made on first
// use (as the desktop's is), with the voices and listing of `speech`.
struct AudioFixture
{
    MusicFolder folder;
    DesktopMusicCatalog catalog = folder.withTracks(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    ManualClock clock;
    QTemporaryDir defaultsFolder;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(defaultsPath());
    FakeMusicPlayers players;
    FakeSpeechEngine speech;
    std::unique_ptr<LazySpeechEngine> lazySpeech;
    // The engine lazySpeech made, and how many it made.
    FakeSpeechEngine *madeSpeech = nullptr;
    int speechEnginesMade = 0;
    std::unique_ptr<DesktopAudio> audio;

    QString defaultsPath() const { return defaultsFolder.filePath(QStringLiteral("UserDefaults.json")); }

    DesktopAudio &start()
    {
        audio = std::make_unique<DesktopAudio>(clock, *defaults, catalog, players.opener(), &speech);
        return *audio;
    }

    DesktopAudio &startWithLazySpeech()
    {
        lazySpeech = std::make_unique<LazySpeechEngine>([this] {
            ++speechEnginesMade;
            auto made = std::make_unique<FakeSpeechEngine>();
            made->installed = speech.installed;
            made->listed = speech.listed;
            madeSpeech = made.get();
            return std::unique_ptr<SpeechEngine>(std::move(made));
        });
        audio = std::make_unique<DesktopAudio>(clock, *defaults, catalog, players.opener(), lazySpeech.get());
        return *audio;
    }

    // Ends the service and the user defaults and starts both again from the file.
    DesktopAudio &restart()
    {
        audio.reset();
        defaults = std::make_unique<UserDefaults>(defaultsPath());
        return start();
    }

    // Hands over the reports that players and the speech engine have queued.
    static void deliverReports() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    QVariantMap saved() const { return defaults->value(DesktopAudio::stateKey).toMap(); }

    DesktopMusicTrack track(const QString &id) const
    {
        for (const DesktopMusicTrack &candidate : catalog.tracks) {
            if (candidate.id == id)
                return candidate;
        }
        return {};
    }
};

} // namespace nvl::testing
