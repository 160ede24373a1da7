/*
 * Checks a speech engine that is made late: LazySpeechEngine is given a factory, runs it at the
 * first call that needs a real engine, and from then on hands calls to that engine and its signals
 * back to the listeners. A fixture counts the runs of the factory and keeps a pointer to the fake
 * it made, so that a test can drive the fake from behind. The last test looks at the process-wide
 * DesktopAudio and needs its engine to be untouched until then.
 */
#include "FakeSpeechEngine.h"
#include "audio/DesktopAudio.h"
#include "audio/LazySpeechEngine.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

const SpeechVoice kal {u"flite/en-US/kal"_s, u"kal"_s, u"en-US"_s, SpeechVoice::Quality::standard};

// A lazy engine over a fake that has one voice and is still listing, counting what it makes.
struct LazyFixture
{
    // Declared before lazy, as is the pointer below, so both are set before the factory can run
    // and outlive the lazy engine.
    int made = 0;
    // Not owned, and null until the factory has run.
    FakeSpeechEngine *engine = nullptr;
    LazySpeechEngine lazy {[this] {
        ++made;
        auto fake = std::make_unique<FakeSpeechEngine>();
        fake->installed = {kal};
        fake->listed = false;
        // Has to come before the move below, which leaves fake empty.
        engine = fake.get();
        return std::unique_ptr<SpeechEngine>(std::move(fake));
    }};
};

struct CallCase
{
    const char *name;
    std::function<void(LazySpeechEngine &)> call;
    bool makes;
};

TEST(LazySpeechEngine, IsMadeByTheFirstCallThatNeedsItAndOnlyOnce)
{
    const CallCase cases[] = {
        {"voices", [](LazySpeechEngine &lazy) { EXPECT_EQ(lazy.voices(), QList<SpeechVoice> {kal}); }, true},
        {"allListed", [](LazySpeechEngine &lazy) { EXPECT_FALSE(lazy.allListed()); }, true},
        {"enqueue",
            [](LazySpeechEngine &lazy) {
                // The fake numbers its utterances from 1, so 1 shows that this one reached a new
                // engine.
                EXPECT_EQ(lazy.enqueue({u"Hello."_s, kal.id, 1, 0}), 1u);
            },
            true},
        // Before anything was spoken there is nothing to pause, continue or stop.
        {"pause", [](LazySpeechEngine &lazy) { EXPECT_FALSE(lazy.pause()); }, false},
        {"resume", [](LazySpeechEngine &lazy) { EXPECT_FALSE(lazy.resume()); }, false},
        {"stop", [](LazySpeechEngine &lazy) { lazy.stop(); }, false},
    };
    for (const CallCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fixture for each row, since an engine that was made for one row would hide whether the
        // next call makes it.
        LazyFixture fixture;
        EXPECT_FALSE(fixture.lazy.isMade());
        testCase.call(fixture.lazy);
        EXPECT_EQ(fixture.lazy.isMade(), testCase.makes);
        EXPECT_EQ(fixture.made, testCase.makes ? 1 : 0);
        // Every later call goes to the one engine, whichever call made it.
        fixture.lazy.voices();
        fixture.lazy.enqueue({u"Again."_s, kal.id, 1, 0});
        // The first three rows come here with an engine already made; after pause, resume and stop
        // it was voices() above that made it. The count is 1 either way.
        EXPECT_EQ(fixture.made, 1);
        EXPECT_EQ(fixture.engine->queue().constLast().second.text, u"Again."_s);
    }
}

TEST(LazySpeechEngine, HandsOnTheCallsAndTheReportsOfItsEngine)
{
    LazyFixture fixture;
    QStringList reports;
    // Connected while no engine exists yet, so the reports have to reach listeners that came
    // before it.
    QObject::connect(&fixture.lazy, &SpeechEngine::finished, &fixture.lazy,
        [&](SpeechEngine::UtteranceId id) { reports.append(u"finished "_s + QString::number(id)); });
    QObject::connect(&fixture.lazy, &SpeechEngine::cancelled, &fixture.lazy,
        [&](SpeechEngine::UtteranceId id) { reports.append(u"cancelled "_s + QString::number(id)); });
    QObject::connect(&fixture.lazy, &SpeechEngine::voicesChanged, &fixture.lazy, [&] { reports.append(u"voices"_s); });

    const SpeechEngine::UtteranceId first = fixture.lazy.enqueue({u"One."_s, kal.id, 1.2, 0.5});
    const SpeechEngine::UtteranceId second = fixture.lazy.enqueue({u"Two."_s, kal.id, 1, 0});
    // Taken after the first enqueue, as the pointer is null before that.
    FakeSpeechEngine &engine = *fixture.engine;
    ASSERT_EQ(engine.queue().size(), 2);
    EXPECT_EQ(engine.queue().constFirst(), std::make_pair(first, SpeechUtterance {u"One."_s, kal.id, 1.2, 0.5}));

    EXPECT_TRUE(fixture.lazy.pause());
    EXPECT_TRUE(engine.isPaused());
    EXPECT_TRUE(fixture.lazy.resume());
    EXPECT_FALSE(engine.isPaused());

    // Takes the first utterance off the fake's queue, which leaves stop() just the second one to
    // cancel.
    engine.finishFront();
    const SpeechVoice late {u"speechd/vi-VN/vi"_s, u"vi"_s, u"vi-VN"_s, SpeechVoice::Quality::standard};
    engine.listLate({late}, true);
    EXPECT_TRUE(fixture.lazy.allListed());
    EXPECT_EQ(fixture.lazy.voices(), (QList<SpeechVoice> {kal, late}));
    fixture.lazy.stop();
    EXPECT_TRUE(engine.queue().isEmpty());
    EXPECT_EQ(reports,
        (QStringList {
            u"finished "_s + QString::number(first), u"voices"_s, u"cancelled "_s + QString::number(second)}));
}

TEST(DesktopAudioShared, MakesTheDesktopsSpeechEngineWhenFirstAskedForIt)
{
    // Nothing else in this program touches the process's service.
    auto *speech = qobject_cast<LazySpeechEngine *>(DesktopAudio::shared().speechEngine());
    ASSERT_NE(speech, nullptr);
    EXPECT_FALSE(speech->isMade());
    // Called for its effect alone; the answer is not looked at.
    speech->allListed();
    EXPECT_TRUE(speech->isMade());
}

} // namespace
