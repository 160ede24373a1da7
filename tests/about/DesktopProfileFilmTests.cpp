/*
 * Takes the profile's film block through its poster, loading, ready and failed states and checks
 * the audio, the fetch, the player and the picture on the way. Most of it runs on a fixture with a
 * fake website, a clock moved by hand and a player that does nothing by itself: a test starts the
 * block, then reports a status through the player or advances the clock, and reads the block's
 * state. Two tests at the end use the real transport against a local server, one of them with the
 * real media player. The scene phase is overridden for the whole process, so it is set to active
 * before a block is made and cleared afterwards.
 */
#include "about/profile/DesktopProfileFilm.h"
#include "about/profile/DesktopProfileView.h"
#include "platform/ManualClock.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/VideoSurface.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/GuiScreenshots.h"
#include "support/TaskOutcome.h"
#include "website/WebsiteTransport.h"

#include <QAudioDevice>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QMediaDevices>
#include <QPointer>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace nvl {
namespace {

// A player that remembers what it was asked and reports the status a test gives it.
class FakeFilmPlayer final : public FilmPlayer
{
public:
    void setVideoSink(QVideoSink *to) override { sink = to; }
    // Reads the device to its end at once, so `source` holds the bytes the block handed over,
    // whatever happens to the device later. A null device empties it.
    void setSourceDevice(QIODevice *device) override { source = device ? device->readAll() : QByteArray(); }
    // Signals within the call, so the block's button has already changed when play() returns.
    void play() override
    {
        playing = true;
        Q_EMIT playingChanged(true);
    }
    void pause() override
    {
        playing = false;
        Q_EMIT playingChanged(false);
    }
    // Only notes the position; nothing moves it on, so the times a test reads stay where the last
    // seek put them.
    void seek(qint64 milliseconds) override { at = milliseconds; }
    bool isPlaying() const override { return playing; }
    qint64 position() const override { return at; }
    // Fifty seconds, which the block's time label shows as 00:50.
    qint64 duration() const override { return 50000; }
    Status status() const override { return current; }

    // The status is stored before the signal goes out, so a receiver that asks status() gets the
    // same answer.
    void report(Status status)
    {
        current = status;
        Q_EMIT statusChanged(status);
    }

    QVideoSink *sink = nullptr;
    QByteArray source;
    bool playing = false;
    qint64 at = 0;
    Status current = Status::loading;
};

// Compared as a whole with the targets requested, query included, so it has to match the film's
// address exactly; otherwise the fake website would not serve it and the counts would stay at 0.
const QByteArray filmTarget = "/about/orlen-film.mp4?v=20260926b";

class DesktopProfileFilmTest : public ::testing::Test
{
protected:
    // The phase is set before a test makes its block, which pauses in the background.
    void SetUp() override
    {
        ScenePhaseWatch::setOverride(ScenePhase::active);
        site.put(filmTarget, QByteArray("film bytes"), "video/mp4");
    }
    // The window goes first and takes the block with it, while the override, the site and the
    // clock that the block uses are still in place.
    void TearDown() override
    {
        window.reset();
        ScenePhaseWatch::setOverride(std::nullopt);
    }

    // A further call in the same test destroys the earlier window and its block, and `film` then
    // points to the new one. An empty poster path leaves the block with the bundled poster.
    DesktopProfileFilm &show(Language language = Language::en, QString posterPath = {})
    {
        window = std::make_unique<QWidget>();
        window->resize(640, 360);
        film = new DesktopProfileFilm(
            language, DesktopProfileView::film(),
            [this] {
                events.append(u"stop audio"_s);
                // The number of players that exist at the moment the audio is stopped; 0 shows
                // that the stop came first.
                stopsBeforePlayer.append(int(players.size()));
            },
            {.transport = std::make_shared<testing::FakeTransport>(site),
                .makePlayer =
                    [this] {
                        // The block owns the player it gets. The fixture keeps only a guarded
                        // pointer, which turns null when the player is destroyed.
                        auto player = std::make_unique<FakeFilmPlayer>();
                        players.append(player.get());
                        events.append(u"player"_s);
                        return player;
                    },
                .clock = &clock,
                .posterPath = std::move(posterPath)},
            window.get());
        film->setGeometry(0, 0, 640, 360);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *film;
    }

    // The cast holds because the fixture's factory makes no other kind of player. The result is
    // null while the block has none.
    FakeFilmPlayer *current() const { return static_cast<FakeFilmPlayer *>(film->player()); }

    int filmRequests() const
    {
        int count = 0;
        for (const auto &request : site.requests())
            count += request.target == filmTarget;
        return count;
    }

    testing::FakeWebsite site;
    // The block keeps a pointer to this clock, so the clock is declared ahead of the window and
    // outlives it.
    ManualClock clock;
    QStringList events;
    QList<int> stopsBeforePlayer;
    QList<QPointer<FakeFilmPlayer>> players;
    std::unique_ptr<QWidget> window;
    DesktopProfileFilm *film = nullptr;
};

TEST_F(DesktopProfileFilmTest, PlayStopsTheAudioBeforeThePlayerExistsAndPlaysTheFetchedFilm)
{
    show();
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::poster);
    EXPECT_EQ(film->objectName(), u"profile-film-play"_s);
    EXPECT_EQ(film->labelText(), u"Play personal film"_s);
    EXPECT_EQ(film->labelSymbol(), u"play.circle.fill"_s);
    // Showing the poster must not cost a download; the film is fetched only when it is asked for.
    EXPECT_EQ(filmRequests(), 0);

    QTest::mouseClick(film, Qt::LeftButton, {}, QPoint(320, 180));
    // Two sounds at once would be heard if the player came first, so the order of the two events
    // matters and not only that both occurred.
    EXPECT_EQ(events, (QStringList {u"stop audio"_s, u"player"_s}));
    EXPECT_EQ(stopsBeforePlayer, QList<int> {0});
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::loading);
    EXPECT_EQ(film->objectName(), u"profile-film-player"_s);
    // The fake transport answers within the click, so the bytes are already with the player here.
    // The state is still loading because the player has not reported ready.
    EXPECT_EQ(filmRequests(), 1);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->source, QByteArray("film bytes"));
    EXPECT_TRUE(current()->playing);
}

TEST_F(DesktopProfileFilmTest, TwentySecondsInLoadingFailsAndAPressStartsAFreshAttempt)
{
    show();
    film->start();
    FakeFilmPlayer *first = current();
    // 19 seconds and then one more: the attempt must survive until just before the limit of 20 and
    // fail on reaching it.
    clock.advance(seconds(19));
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::loading);
    clock.advance(seconds(1));
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::failed);
    EXPECT_EQ(film->player(), nullptr);
    // The block has let go of this player but it is not destroyed before the event loop runs, so
    // it can still be asked whether it was paused.
    EXPECT_FALSE(first->playing);
    EXPECT_EQ(film->labelText(), u"The video is unavailable. Tap to try again."_s);
    EXPECT_EQ(film->labelSymbol(), u"arrow.clockwise.circle.fill"_s);
    EXPECT_EQ(film->objectName(), u"profile-film-play"_s);

    QTest::mouseClick(film, Qt::LeftButton, {}, QPoint(320, 180));
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::loading);
    EXPECT_EQ(players.size(), 2);
    EXPECT_NE(static_cast<FilmPlayer *>(current()), static_cast<FilmPlayer *>(first));
    // The second attempt fetches the film again instead of using the bytes of the failed one.
    EXPECT_EQ(filmRequests(), 2);
}

TEST_F(DesktopProfileFilmTest, ReadyCancelsTheTimeOutAndAnEarlierPlayersStatusChangesNothing)
{
    show();
    film->start();
    // Lets the first attempt run out, so that the next start() leaves two players alive, one
    // dropped and one in use.
    clock.advance(seconds(20));
    ASSERT_EQ(film->state(), DesktopProfileFilm::PlaybackState::failed);
    film->start();
    ASSERT_EQ(players.size(), 2);
    // The first player is still alive until the event loop takes it; its word counts for nothing.
    ASSERT_FALSE(players[0].isNull());
    players[0]->report(FilmPlayer::Status::ready);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::loading);
    players[0]->report(FilmPlayer::Status::failed);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::loading);

    current()->report(FilmPlayer::Status::ready);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::ready);
    // Three times the loading limit: had ready left the time-out running, the state would be
    // failed now.
    clock.advance(seconds(60));
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::ready);
    // Ready is not final; a player that breaks down later still takes the block to failed.
    current()->report(FilmPlayer::Status::failed);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::failed);
}

TEST_F(DesktopProfileFilmTest, ThePlayerViewHasPlayPauseASeekSliderAndTheTimes)
{
    show();
    film->start();
    current()->report(FilmPlayer::Status::ready);
    auto *slider = film->findChild<QSlider *>();
    auto *toggle = film->findChild<QToolButton *>();
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_TRUE(film->surface()->isVisible());
    EXPECT_FALSE(film->findChild<QWidget *>(u"profile-film-loading"_s)->isVisible());
    // Seeking follows the handle as it is dragged.
    Q_EMIT slider->sliderMoved(12000);
    // The slider counts in milliseconds, so the value reaches the player unchanged, while the
    // handle is still held.
    EXPECT_EQ(current()->at, 12000);
    EXPECT_EQ(toggle->accessibleName(), u"Pause"_s);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(current()->playing);
    // The button is named after what the next press does, so a paused film shows Play.
    EXPECT_EQ(toggle->accessibleName(), u"Play"_s);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(current()->playing);
    // Pausing belongs to the player alone; the block stays ready and keeps its controls.
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::ready);
    auto *times = film->findChild<QLabel *>();
    ASSERT_NE(times, nullptr);
    // 12000 ms from the seek above make 00:12, and the player's 50000 ms make 00:50.
    EXPECT_EQ(times->text(), u"00:12 / 00:50"_s);
}

TEST_F(DesktopProfileFilmTest, LeavingReturnsToThePosterAndTheBackgroundOnlyPauses)
{
    show();
    film->start();
    current()->report(FilmPlayer::Status::ready);
    ASSERT_TRUE(current()->playing);

    ScenePhaseWatch::setOverride(ScenePhase::background);
    // The change of phase may arrive through the event loop, so the pause is waited for and not
    // read at once.
    EXPECT_TRUE(testing::spinUntil([&] { return !current()->playing; }));
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::ready);
    ASSERT_NE(film->player(), nullptr);
    ScenePhaseWatch::setOverride(ScenePhase::active);
    // Coming back to the foreground does not resume the film; that is left to the person watching.
    EXPECT_FALSE(current()->playing);

    // Playing again, so that the pause checked after hide() can only come from hide(). The pointer
    // is taken beforehand because film->player() is null afterwards.
    current()->play();
    FakeFilmPlayer *player = current();
    film->hide();
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(film->player(), nullptr);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::poster);
    EXPECT_EQ(film->labelText(), u"Play personal film"_s);
    EXPECT_EQ(film->objectName(), u"profile-film-play"_s);
}

TEST_F(DesktopProfileFilmTest, RefusedAnswersEndInTheFailedState)
{
    struct Case
    {
        const char *name;
        std::function<void(testing::FakeWebsite &)> serve;
    };
    // Each case spoils the served film in its own way, and all of them must end in the same state,
    // with the same label and nothing left running.
    for (const Case &test : {Case {"not found", [](testing::FakeWebsite &site) { site.remove(filmTarget); }},
             Case {"server error",
                 [](testing::FakeWebsite &site) {
                     site.put(filmTarget,
                         {.body = "oops", .mime = "text/plain", .status = 500, .headers = {}, .location = {}});
                 }},
             Case {"redirected away",
                 [](testing::FakeWebsite &site) { site.redirectTo(filmTarget, "https://elsewhere.example/film.mp4"); }},
             Case {"over the limit", [](testing::FakeWebsite &site) {
                       // Only the declared length exceeds the limit, by a single byte, while the
                       // body stays small. The refusal therefore has to come from the announced
                       // size.
                       site.declareLength(filmTarget, DesktopProfileFilm::byteLimit + 1);
                   }}}) {
        SCOPED_TRACE(test.name);
        // The cases share one site, so each starts from a good film with no faults before it sets
        // its own.
        site.put(filmTarget, QByteArray("film bytes"), "video/mp4");
        site.clearAllFaults();
        test.serve(site);
        show();
        film->start();
        // Read straight after start(): the fake transport answers within the call, so no waiting
        // and no clock are needed.
        EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::failed);
        EXPECT_EQ(film->player(), nullptr);
        EXPECT_FALSE(film->fetching());
        EXPECT_EQ(film->labelText(), u"The video is unavailable. Tap to try again."_s);
    }
}

TEST_F(DesktopProfileFilmTest, APosterThatDoesNotDecodeOrIsMissingShowsTheSymbolOnBlack)
{
    show(Language::en, u"/nonexistent/poster.jpg"_s);
    EXPECT_EQ(film->posterImage(), std::nullopt);
    const QImage image = testing::screenImage(*window);
    testing::saveScreenshot(image, u"about-film-no-poster"_s);
    // Picture pixels per widget point. On a screen with a scale of 2 the picture is 1280 wide, the
    // ratio is 2, and the point (40, 40) is read at pixel (80, 80).
    const qreal ratio = image.width() / 640.0;
    // Black at the corner inside the rounding, the light symbol in the middle.
    EXPECT_LT(qGray(image.pixel(int(40 * ratio), int(40 * ratio))), 40);
    // Looks at every fourth pixel of the middle, 60 by 35 or 2100 samples at a ratio of 1. More
    // than 20 light ones show that the symbol is there without fixing its exact shape.
    int light = 0;
    for (int y = int(60 * ratio); y < int(200 * ratio); y += 4)
        for (int x = int(200 * ratio); x < int(440 * ratio); x += 4)
            light += qGray(image.pixel(x, y)) > 60;
    EXPECT_GT(light, 20);
}

TEST_F(DesktopProfileFilmTest, ScreenshotsOfThePosterAndTheFailedState)
{
    show(Language::en);
    ASSERT_TRUE(film->posterImage().has_value()) << DesktopProfileFilm::bundlePosterPath().toStdString();
    QImage image = testing::screenImage(*window);
    testing::saveScreenshot(image, u"about-film-poster"_s);
    const qreal ratio = image.width() / 640.0;
    // The poster's warm lamp shows through the top of the shade.
    EXPECT_GT(qRed(image.pixel(int(460 * ratio), int(120 * ratio))), 60);

    film->start();
    clock.advance(seconds(20));
    // Paints the failed state at once, so that the picture is not still the one from before.
    window->repaint();
    image = testing::screenImage(*window);
    testing::saveScreenshot(image, u"about-film-failed"_s);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::failed);
    // The white label at the bottom-leading corner.
    int white = 0;
    // Counts nearly white pixels in the strip where the label stands; a threshold instead of a
    // stored picture allows for different fonts.
    for (int y = int(300 * ratio); y < int(350 * ratio); ++y)
        for (int x = int(16 * ratio); x < int(400 * ratio); ++x)
            white += qGray(image.pixel(x, y)) > 220;
    EXPECT_GT(white, 50);
}

} // namespace
} // namespace nvl

namespace nvl {
namespace {

// The real player over a one-second clip with sound, made with ffmpeg here, served by the
// fake website over TLS and read by the real transport, as the program reads the film: it
// becomes ready and its frames reach the surface's sink.
// Dropping an attempt aborts its read of the film over the website's transport: the server
// sees the connection close, whatever drops it.
TEST(DesktopProfileFilmFetch, DroppingTheAttemptClosesTheStalledReadOfTheFilm)
{
    testing::FakeWebsite site;
    site.put(filmTarget, QByteArray(64 * 1024, 'f'), "video/mp4");
    // The body stops partway, so the read stays open until somebody closes it, which is what this
    // test watches for.
    site.stall(filmTarget, 10);
    testing::FakeWebsiteServer server {site};
    // Held in a named local for the whole test, as a discarded return value would be destroyed at
    // once.
    const testing::FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto transport
        = std::make_shared<WebsiteTransport>(WebsiteTransport::Timeouts {}, dir.filePath(u"downloads"_s));
    ScenePhaseWatch::setOverride(ScenePhase::active);
    ManualClock clock;

    const struct
    {
        const char *name;
        // `film` comes in by reference so that the case which deletes the block can also set the
        // pointer to null; the second half below then leaves it out.
        std::function<void(QWidget &window, DesktopProfileFilm *&film)> drop;
    } cases[] = {
        {"the block is destroyed", [](QWidget &, DesktopProfileFilm *&film) { delete std::exchange(film, nullptr); }},
        {"the page is left", [](QWidget &, DesktopProfileFilm *&film) { film->hide(); }},
        {"the loading limit passes",
            [&clock](QWidget &, DesktopProfileFilm *&) { clock.advance(DesktopProfileFilm::loadingLimit); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Site and server serve all the cases, so each counts its requests from the number it
        // found.
        const int requestsBefore = int(site.requestedTargets().size());
        QWidget window;
        window.resize(640, 360);
        DesktopProfileFilm *film = new DesktopProfileFilm(Language::en, DesktopProfileView::film(), {},
            {.transport = transport,
                .makePlayer = [] { return std::unique_ptr<FilmPlayer>(std::make_unique<FakeFilmPlayer>()); },
                .clock = &clock,
                .posterPath = {}},
            &window);
        window.show();
        film->start();
        ASSERT_TRUE(film->fetching());
        // The head and the first bytes are out; the rest never comes.
        ASSERT_TRUE(testing::spinUntil([&] { return site.requestedTargets().size() > requestsBefore; }));
        // One connection is open before the drop; without this check, finding none afterwards
        // would prove nothing.
        ASSERT_EQ(server.openConnections(), 1);

        c.drop(window, film);
        // The close travels over a real connection, so the server learns of it only after the
        // event loop has run for a while.
        EXPECT_TRUE(testing::spinUntil([&] { return server.openConnections() == 0; }));
        if (film) {
            // A new attempt reads afresh, and dropping it closes that read too.
            film->show();
            // The same block starts over after it was hidden or timed out. Its second request
            // raises the count to two above the start, hence the + 1 in the wait.
            film->start();
            EXPECT_TRUE(testing::spinUntil([&] { return site.requestedTargets().size() > requestsBefore + 1; }));
            EXPECT_EQ(server.openConnections(), 1);
            delete film;
            EXPECT_TRUE(testing::spinUntil([&] { return server.openConnections() == 0; }));
        }
    }
    // A plain TEST has no TearDown, so the override is cleared by hand.
    ScenePhaseWatch::setOverride(std::nullopt);
}

TEST(MediaFilmPlayer, PlaysAClipFromMemoryIntoTheSurface)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath(u"clip.mp4"_s);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
        {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"testsrc=size=320x180:rate=25:duration=1"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"sine=frequency=440:duration=1"_s, u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s,
            u"aac"_s, u"-shortest"_s, clip});
    // A missing ffmpeg also makes waitForFinished return false, so a machine without it, or
    // without the encoders, skips the test instead of failing it.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        GTEST_SKIP() << "ffmpeg could not make the clip";
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    testing::FakeWebsite site;
    site.put(filmTarget, file.readAll(), "video/mp4");
    testing::FakeWebsiteServer server {site};
    const testing::FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
    ManualClock clock;
    ScenePhaseWatch::setOverride(ScenePhase::active);
    QWidget window;
    window.resize(640, 360);
    // Keeps the concrete type in reach for hasAudioOutput(). The block owns the player, so the
    // pointer is good only as long as the block holds it.
    MediaFilmPlayer *made = nullptr;
    auto *film = new DesktopProfileFilm(Language::en, DesktopProfileView::film(), {},
        {.transport = std::make_shared<WebsiteTransport>(WebsiteTransport::Timeouts {}, dir.filePath(u"downloads"_s)),
            .makePlayer =
                [&made] {
                    auto player = std::make_unique<MediaFilmPlayer>();
                    made = player.get();
                    return std::unique_ptr<FilmPlayer>(std::move(player));
                },
            .clock = &clock,
            .posterPath = {}},
        &window);
    film->setGeometry(0, 0, 640, 360);
    window.show();
    film->start();
    ASSERT_NE(made, nullptr);
    // The wait runs in real time while the manual clock stands still, so the block's own loading
    // limit cannot end the attempt here.
    const bool settled
        = testing::spinUntil([&] { return film->state() != DesktopProfileFilm::PlaybackState::loading; });
    if (!settled || film->state() == DesktopProfileFilm::PlaybackState::failed) {
        // GTEST_SKIP leaves the test at once, so the override has to be cleared before it.
        ScenePhaseWatch::setOverride(std::nullopt);
        GTEST_SKIP() << "the media backend cannot decode the clip here";
    }
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::ready);
    // Ready can come before the first picture, so the frame is waited for separately.
    EXPECT_TRUE(testing::spinUntil([&] { return !film->surface()->frame().isNull(); }));
    // The frame has the clip's own size, not the 640 by 360 of the block that shows it.
    EXPECT_EQ(film->surface()->frame().size(), QSize(320, 180));
    // The player has a sound output exactly when the machine offers one, so the check also holds
    // where there is no audio device.
    EXPECT_EQ(made->hasAudioOutput(), !QMediaDevices::audioOutputs().isEmpty());
    // One request in all: the player reads the clip from memory and does not go back to the
    // website.
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {filmTarget});
    // Deleted by hand, ahead of its window, so the player is gone before the phase changes back.
    delete film;
    ScenePhaseWatch::setOverride(std::nullopt);
}

} // namespace
} // namespace nvl
