/*
 * Checks how the playback service moves between states when it is toggled, skipped, stopped, given
 * a track or told that one ended, and what it writes to its saved state. Most cases are rows of
 * one table: the test may put a saved state into the fixture, starts the service, runs the row's
 * action, delivers the players' waiting reports and compares one snapshot. Saved state and
 * catalogue have to be in place before start(), because the service takes its first track and
 * position from them. The standalone tests cover what a single snapshot can't hold, such as clock
 * ticks, a restart, shuffle orders and the quit signal.
 */
#include "AudioFixture.h"
#include "support/QtPrinting.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;
using Mode = DesktopAudio::Mode;
using RepeatMode = DesktopAudio::RepeatMode;

namespace {

// What the playback bar and the music page see of the service.
struct Seen
{
    // Empty when the service has no track, so a snapshot can be taken with an empty catalogue too.
    QString track;
    double elapsed = 0;
    bool isPlaying = false;
    bool failed = false;
    bool hasPlayback = false;
    QString title;
    Mode mode = Mode::none;

    // Compares elapsed exactly, without a tolerance. An expected position has to be the very
    // double the service reports, and NaN would never match.
    bool operator==(const Seen &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Seen &seen, std::ostream *out)
{
    *out << "{track " << seen.track.toStdString() << ", elapsed " << seen.elapsed << ", playing " << seen.isPlaying
         << ", failed " << seen.failed << ", bar " << seen.hasPlayback << " \"" << seen.title.toStdString()
         << "\", mode " << int(seen.mode) << '}';
}

Seen seenOf(const DesktopAudio &audio)
{
    // Fills Seen by position: the values must follow the order in which its fields are declared.
    // Three neighbouring fields are bool, so two swapped values would still compile.
    return {audio.track() ? audio.track()->id : QString(), audio.elapsed(), audio.isPlaying(), audio.failed(),
        audio.hasPlayback(), audio.playbackTitle(), audio.mode()};
}

// Taking elapsed as a double matters: a call with 120 still stores a double in the variant, and
// the service reads a position of another type as 0. Shuffle is off, so the next track follows
// from the catalogue order.
QVariantMap savedState(const QString &track, double elapsed, const QString &repeat = u"off"_s)
{
    return {{u"track"_s, track}, {u"elapsed"_s, elapsed}, {u"shuffle"_s, false}, {u"repeat"_s, repeat}};
}

struct MachineCase
{
    // Also becomes the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    // The saved state before start; empty for a first launch.
    QVariantMap saved;
    // Left empty by the rows that are only about starting. The test checks it before the call,
    // since calling an empty std::function throws.
    std::function<void(AudioFixture &, DesktopAudio &)> act;
    Seen expected;
    // The position saved at the end, when the case is about it.
    std::optional<double> savedElapsed = std::nullopt;
};

void PrintTo(const MachineCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class AudioMachine : public ::testing::TestWithParam<MachineCase>
{
};

// Each row builds its own fixture, so no player, clock or saved state carries over from one row to
// the next.
TEST_P(AudioMachine, EndsInTheExpectedState)
{
    const MachineCase &testCase = GetParam();
    AudioFixture fixture;
    // An empty map is not stored at all, so a first launch finds no saved state rather than a
    // state without keys.
    if (!testCase.saved.isEmpty())
        fixture.defaults->set(DesktopAudio::stateKey, testCase.saved);
    DesktopAudio &audio = fixture.start();
    if (testCase.act)
        testCase.act(fixture, audio);
    // Ends and errors reach the service later than the call that causes them. Without this step a
    // row could be compared before the service has reacted to its last one.
    AudioFixture::deliverReports();
    EXPECT_EQ(seenOf(audio), testCase.expected);
    if (testCase.savedElapsed) {
        EXPECT_EQ(fixture.saved().value(u"elapsed"_s).toDouble(), *testCase.savedElapsed);
    }
}

// Ends the current track and lets the service act on it before the next step. finish() alone
// leaves the report waiting, which the row about a replaced player relies on.
void finishTrack(AudioFixture &fixture, bool successfully = true)
{
    fixture.players.current()->finish(successfully);
    AudioFixture::deliverReports();
}

// The expected values read in the order track, elapsed, playing, failed, bar, title, mode. The
// catalogue is a to e, so skipping forward from e gives a. Two rows show both sides of the margin
// at the end: a saved 1e9 is restored as 299.95, and toggling from 299.95 starts again at 0, while
// toggling from 120 resumes at 120. Rows that never start playback expect no bar, no title and
// Mode::none, even when they change the track or the position.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioMachine,
    ::testing::Values(
        MachineCase { "FirstLaunchLoadsTheFirstTrackSilently", {}, {}, { u"a"_s, 0, false, false, false, {}, Mode::none } },
        MachineCase { "RestoreClampsAPositionBeyondTheEnd", savedState(u"c"_s, 1e9), {},
                      { u"c"_s, 299.95, false, false, false, {}, Mode::none } },
        MachineCase { "RestoreIgnoresThePositionOfAnUnknownTrack", savedState(u"gone"_s, 120), {},
                      { u"a"_s, 0, false, false, false, {}, Mode::none } },
        MachineCase { "RestoreTakesANegativePositionAsTheStart", savedState(u"b"_s, -4), {},
                      { u"b"_s, 0, false, false, false, {}, Mode::none } },
        MachineCase { "ToggleNearTheEndStartsAgain", savedState(u"b"_s, 299.95),
                      [](AudioFixture &, DesktopAudio &audio) { audio.toggle(); },
                      { u"b"_s, 0, true, false, true, u"Title b"_s, Mode::music }, 0.0 },
        MachineCase { "ToggleResumesWhereListeningStopped", savedState(u"b"_s, 120),
                      [](AudioFixture &, DesktopAudio &audio) { audio.toggle(); },
                      { u"b"_s, 120, true, false, true, u"Title b"_s, Mode::music }, 120.0 },
        MachineCase { "StartFailingKeepsThePosition", savedState(u"b"_s, 120),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          // Refuses the start only after the track was restored, so the position
                          // of 120 has something to survive. The bar still appears, with the
                          // failure set.
                          fixture.players.canStart = false;
                          audio.toggle();
                      },
                      { u"b"_s, 120, false, true, true, u"Title b"_s, Mode::music }, 120.0 },
        MachineCase { "UnopenableTrackFailsButShowsItsTitle", savedState(u"b"_s, 120),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          // Must be set before choose(), which opens the file. The position
                          // becomes 0 and not 120, because the chosen track replaces b although it
                          // can't be opened.
                          fixture.players.unopenable = { u"c.ogg"_s };
                          audio.choose(fixture.track(u"c"_s));
                      },
                      { u"c"_s, 0, false, true, true, u"Title c"_s, Mode::music } },
        MachineCase { "SkipBackFromTheFirstWrapsToTheLast", {},
                      [](AudioFixture &, DesktopAudio &audio) {
                          // Playing first makes the skip carry on playing. Skipping without it
                          // moves the track but leaves it silent, as the next row shows.
                          audio.toggle();
                          audio.skip(-1);
                      },
                      { u"e"_s, 0, true, false, true, u"Title e"_s, Mode::music } },
        MachineCase { "SkipForwardFromTheLastWrapsToTheFirst", savedState(u"e"_s, 10),
                      [](AudioFixture &, DesktopAudio &audio) { audio.skip(1); },
                      { u"a"_s, 0, false, false, false, {}, Mode::none }, 0.0 },
        MachineCase { "SkipWhilePausedLoadsTheNextAndStaysPaused", savedState(u"b"_s, 40),
                      [](AudioFixture &, DesktopAudio &audio) {
                          // The first toggle plays and the second pauses. That differs from never
                          // having played: the bar stays, and the skip changes its title to that
                          // of c.
                          audio.toggle();
                          audio.toggle();
                          audio.skip(1);
                      },
                      { u"c"_s, 0, false, false, true, u"Title c"_s, Mode::music }, 0.0 },
        MachineCase { "TrackEndGoesOnToTheNext", {},
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          audio.toggle();
                          finishTrack(fixture);
                      },
                      { u"b"_s, 0, true, false, true, u"Title b"_s, Mode::music } },
        MachineCase { "TrackEndWithRepeatOneReplays", savedState(u"b"_s, 0, u"one"_s),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          audio.toggle();
                          // Moves the player off zero, so the expected 0 proves that the replay
                          // rewinds and isn't just the position it began with.
                          fixture.players.current()->setCurrentTime(300);
                          finishTrack(fixture);
                      },
                      { u"b"_s, 0, true, false, true, u"Title b"_s, Mode::music } },
        MachineCase { "LastTrackEndWithRepeatOffRewindsAndStops", savedState(u"e"_s, 0),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          audio.toggle();
                          // As above, a position of 300 makes the rewind visible. The service
                          // stays on e and keeps the bar, but no longer plays.
                          fixture.players.current()->setCurrentTime(300);
                          finishTrack(fixture);
                      },
                      { u"e"_s, 0, false, false, true, u"Title e"_s, Mode::music }, 0.0 },
        MachineCase { "LastTrackEndWithRepeatAllWraps", savedState(u"e"_s, 0, u"all"_s),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          // Only the repeat mode differs from the row before: the end of e now
                          // leads on to a, still playing.
                          audio.toggle();
                          finishTrack(fixture);
                      },
                      { u"a"_s, 0, true, false, true, u"Title a"_s, Mode::music } },
        MachineCase { "UnsuccessfulEndPausesAndFails", savedState(u"b"_s, 0),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          audio.toggle();
                          // The position of 30 has to survive: a failed end neither rewinds nor
                          // goes on to c.
                          fixture.players.current()->setCurrentTime(30);
                          finishTrack(fixture, false);
                      },
                      { u"b"_s, 30, false, true, true, u"Title b"_s, Mode::music } },
        MachineCase { "DecodeErrorDropsThePlayer", savedState(u"b"_s, 0),
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          audio.toggle();
                          fixture.players.current()->failDecoding();
                          // The error has to arrive before the next toggle. Otherwise the service
                          // would still count as playing, and the toggle would pause it instead of
                          // loading the track again.
                          AudioFixture::deliverReports();
                          // The next play loads the track again from the start.
                          audio.toggle();
                      },
                      { u"b"_s, 0, true, false, true, u"Title b"_s, Mode::music } },
        MachineCase { "LateEndOfAReplacedPlayerIsIgnored", {},
                      [](AudioFixture &fixture, DesktopAudio &audio) {
                          audio.toggle();
                          // The end of "a" is on its way when the listener skips to "b".
                          fixture.players.current()->finish(true);
                          // The end of a is delivered only after this skip. If the service took it
                          // for the end of b, it would move on to c.
                          audio.skip(1);
                      },
                      { u"b"_s, 0, true, false, true, u"Title b"_s, Mode::music } },
        MachineCase { "StopDuringMusicRewindsAndSavesTheStart", savedState(u"c"_s, 90),
                      [](AudioFixture &, DesktopAudio &audio) {
                          audio.toggle();
                          // Unlike a pause, this takes the bar and the mode away and gives up the
                          // position of 90. The track stays c.
                          audio.stop();
                      },
                      { u"c"_s, 0, false, false, false, {}, Mode::none }, 0.0 },
        MachineCase { "ChooseOfThePausedTrackResumes", savedState(u"c"_s, 90),
                      [](AudioFixture &fixture, DesktopAudio &audio) { audio.choose(fixture.track(u"c"_s)); },
                      { u"c"_s, 90, true, false, true, u"Title c"_s, Mode::music } },
        MachineCase { "ChooseOfAnotherTrackStartsItAtZero", savedState(u"c"_s, 90),
                      [](AudioFixture &fixture, DesktopAudio &audio) { audio.choose(fixture.track(u"d"_s)); },
                      { u"d"_s, 0, true, false, true, u"Title d"_s, Mode::music } },
        MachineCase { "SeekClampsBelowZeroAndIgnoresNaN", savedState(u"c"_s, 90),
                      [](AudioFixture &, DesktopAudio &audio) {
                          audio.seek(-5);
                          // The position is already 0 here, and neither value may move it.
                          // Infinity is ignored like NaN, not clamped to the end of the track.
                          audio.seek(std::numeric_limits<double>::quiet_NaN());
                          audio.seek(std::numeric_limits<double>::infinity());
                      },
                      { u"c"_s, 0, false, false, false, {}, Mode::none }, 0.0 }),
    [](const ::testing::TestParamInfo<MachineCase> &info) { return std::string(info.param.name); });

// Each round moves the player by 0.25 seconds and the clock by one tick. After 19 rounds the
// service reports 19 × 0.25 = 4.75 but has saved none of it; the 20th saves 5.0. A quarter is
// exact in binary, so the sums can be compared without a tolerance.
TEST(DesktopAudio, ClockRefreshesThePositionAndSavesEveryTwentiethTick)
{
    AudioFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.toggle();
    // Stays the current player through the loop, since nothing here changes the track.
    FakeMusicPlayer *player = fixture.players.current();
    for (int tick = 1; tick <= 19; ++tick) {
        player->play(0.25);
        fixture.clock.advance(DesktopAudio::tickInterval);
    }
    EXPECT_EQ(audio.elapsed(), 4.75);
    EXPECT_EQ(fixture.saved().value(u"elapsed"_s).toDouble(), 0.0);
    player->play(0.25);
    fixture.clock.advance(DesktopAudio::tickInterval);
    EXPECT_EQ(fixture.saved().value(u"elapsed"_s).toDouble(), 5.0);

    // Paused, the clock stops: no timer is left to fire.
    audio.toggle();
    EXPECT_EQ(fixture.clock.pendingTimers(), 0);
}

TEST(DesktopAudio, SavedStateHoldsExactlyFourTypedKeysAfterARestart)
{
    AudioFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.choose(fixture.track(u"c"_s));
    fixture.players.current()->play(12.5);
    audio.toggleShuffle();
    audio.cycleRepeat();
    // choose() has started playback, so this toggle pauses it at 12.5.
    audio.toggle();

    DesktopAudio &restarted = fixture.restart();
    const QVariantMap saved = fixture.saved();
    // QVariantMap keeps its keys sorted, hence the alphabetical order of the expected list.
    EXPECT_EQ(saved.keys(), (QStringList {u"elapsed"_s, u"repeat"_s, u"shuffle"_s, u"track"_s}));
    // The types are checked apart from the values because QVariant equality converts between
    // numeric types: a stored 1 would equal true.
    EXPECT_EQ(saved.value(u"track"_s).typeId(), QMetaType::QString);
    EXPECT_EQ(saved.value(u"elapsed"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(saved.value(u"shuffle"_s).typeId(), QMetaType::Bool);
    EXPECT_EQ(saved.value(u"repeat"_s).typeId(), QMetaType::QString);
    EXPECT_EQ(saved.value(u"track"_s), u"c"_s);
    EXPECT_EQ(saved.value(u"elapsed"_s), 12.5);
    EXPECT_EQ(saved.value(u"shuffle"_s), true);
    EXPECT_EQ(saved.value(u"repeat"_s), u"all"_s);

    EXPECT_EQ(restarted.track()->id, u"c"_s);
    EXPECT_EQ(restarted.elapsed(), 12.5);
    EXPECT_TRUE(restarted.isShuffled());
    EXPECT_EQ(restarted.repeatMode(), RepeatMode::all);
    // A restart brings back track and position but not the bar, which needs playback to be started
    // again.
    EXPECT_FALSE(restarted.hasPlayback());
}

TEST(DesktopAudio, MistypedSavedValuesTakeTheirInitialValues)
{
    AudioFixture fixture;
    // Each value is judged alone. The text "40" is not read as a number, 1 is not taken as true
    // and "twice" is no repeat mode, yet the valid track b is kept.
    fixture.defaults->set(DesktopAudio::stateKey,
        QVariantMap {{u"track"_s, u"b"_s}, {u"elapsed"_s, u"40"_s}, {u"shuffle"_s, 1}, {u"repeat"_s, u"twice"_s}});
    DesktopAudio &audio = fixture.start();
    EXPECT_EQ(audio.track()->id, u"b"_s);
    EXPECT_EQ(audio.elapsed(), 0.0);
    EXPECT_FALSE(audio.isShuffled());
    EXPECT_EQ(audio.repeatMode(), RepeatMode::off);
}

TEST(DesktopAudio, ShuffleKeepsTheCurrentTrackFirstAndOffRestoresTheCatalogueOrder)
{
    AudioFixture fixture;
    DesktopAudio &audio = fixture.start();
    const QStringList catalogueOrder {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    // Moves from a to c, so a shuffle that merely left the catalogue order alone would fail the
    // check of the first track.
    audio.skip(2);
    for (int draw = 0; draw < 5; ++draw) {
        audio.toggleShuffle();
        ASSERT_TRUE(audio.isShuffled());
        EXPECT_EQ(audio.order().first(), u"c"_s);
        // Sorting a copy shows that the shuffled order holds the same five tracks, with none lost
        // or doubled.
        QStringList sorted = audio.order();
        sorted.sort();
        EXPECT_EQ(sorted, catalogueOrder);
        audio.toggleShuffle();
        EXPECT_EQ(audio.order(), catalogueOrder);
    }
}

// Each shuffle draws afresh, and every order of the other tracks can come: a shuffle
// that never leaves a track in its place, or always moves the same way, misses some.
// Four tracks leave six orders of the three after the current one; one order is missed
// by 200 fair draws with a chance below 6 × (5/6)^200 ≈ 1e-15.
TEST(DesktopAudio, ShuffleDrawsEveryOrderOfTheOtherTracks)
{
    AudioFixture fixture;
    // Has to happen before start(), so the service begins with the four tracks.
    fixture.catalog = fixture.folder.withTracks({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    DesktopAudio &audio = fixture.start();
    audio.skip(2);
    ASSERT_EQ(audio.track()->id, u"c"_s);
    QSet<QStringList> orders;
    for (int draw = 0; draw < 200 && orders.size() < 6; ++draw) {
        audio.toggleShuffle();
        ASSERT_EQ(audio.order().first(), u"c"_s);
        orders.insert(audio.order().mid(1));
        // Switching shuffle off makes the toggle at the top of the next round draw a new order.
        audio.toggleShuffle();
    }
    const QSet<QStringList> everyOrder {
        {u"a"_s, u"b"_s, u"d"_s},
        {u"a"_s, u"d"_s, u"b"_s},
        {u"b"_s, u"a"_s, u"d"_s},
        {u"b"_s, u"d"_s, u"a"_s},
        {u"d"_s, u"a"_s, u"b"_s},
        {u"d"_s, u"b"_s, u"a"_s},
    };
    EXPECT_EQ(orders, everyOrder);
}

// The order is first drawn around a. Choosing d has to bring d to the front without dropping a
// track, so the size stays 5.
TEST(DesktopAudio, ChooseWithShuffleOnPutsTheChosenTrackFirst)
{
    AudioFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.toggleShuffle();
    audio.choose(fixture.track(u"d"_s));
    EXPECT_EQ(audio.order().first(), u"d"_s);
    EXPECT_EQ(audio.order().size(), 5);
}

TEST(DesktopAudio, NoPlayableTracksDoesNothing)
{
    AudioFixture fixture;
    // With no tracks, skipping has nothing to wrap around and toggling nothing to open. The calls
    // must return quietly and leave the track unset.
    fixture.catalog.tracks.clear();
    DesktopAudio &audio = fixture.start();
    audio.toggle();
    audio.toggleMusic();
    audio.skip(1);
    EXPECT_EQ(audio.track(), std::nullopt);
    EXPECT_FALSE(audio.hasPlayback());
    EXPECT_EQ(fixture.players.openedCount(), 0);
}

TEST(DesktopAudio, ApplicationQuitSavesThePosition)
{
    AudioFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.toggle();
    // The clock isn't advanced and nothing is paused, so the 3.0 checked below can only come from
    // the save on quitting.
    fixture.players.current()->play(3);
    // The signal is the application's own; the meta-object lets a test raise it.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(fixture.saved().value(u"elapsed"_s).toDouble(), 3.0);
}

} // namespace
