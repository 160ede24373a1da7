/*
 * Tests QtSpeechEngine at three depths. Recording synthesisers on the test's own thread show the
 * calls the engine makes, while the test emits their signals by hand; synthesisers behind
 * TextToSpeechThread check listing, time limits and shutdown across threads; the last tests speak
 * with what the machine has installed and skip where that is missing. The engine hands texts over
 * from the event loop, so tests spin it until a condition holds and then compare the finished and
 * cancelled reports in order. A private speech-dispatcher server is started before the first test.
 */
#include "audio/QtSpeechEngine.h"
#include "audio/QtTextToSpeechBackend.h"
#include "audio/SpeechDispatcherBackend.h"
#include "audio/TextToSpeechThread.h"
#include "support/ChildProcess.h"
#include "support/TaskOutcome.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QThread>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Id = SpeechEngine::UtteranceId;
using State = TextToSpeechBackend::State;

// A synthesiser that speaks nothing: it records what it is asked, and the test plays its
// reports by emitting its signals.
class RecordingTextToSpeech final : public TextToSpeechBackend
{
public:
    std::map<QString, QStringList> voicesByLocale; // by locale name
    QList<QLocale> localeOrder;
    // Holds the requests that act on the synthesiser, in order. Listing is left out, so a test can
    // compare the list as a whole without counting how often the engine asked for voices.
    QStringList calls;

    // Becomes the first part of the voice ids, as in recorder/en-US/slt.
    QString engineName() const override { return u"recorder"_s; }
    QList<QLocale> locales() override { return localeOrder; }
    // operator[] adds an empty list for a locale without an entry, so such a locale simply has no
    // voices.
    QStringList voiceNames(const QLocale &locale) override { return voicesByLocale[locale.name()]; }
    void selectVoice(const QLocale &locale, const QString &name) override
    {
        // Uses the name with an underscore, en_GB, while the voice ids carry en-GB; expected calls
        // and expected ids differ in this.
        calls.append(u"voice "_s + locale.name() + u' ' + name);
    }
    // QString::number() writes 1.0 as 1 and -0.5 as -0.5, which is the form the expected calls are
    // written in.
    void setRate(double rate) override { calls.append(u"rate "_s + QString::number(rate)); }
    void say(const QString &text) override { calls.append(u"say "_s + text); }
    void pause() override { calls.append(u"pause"_s); }
    void resume() override { calls.append(u"resume"_s); }
    void stop() override { calls.append(u"stop"_s); }

    // Calls that began with "say ", in order.
    QStringList said() const { return calls.filter(QRegularExpression(u"^say "_s)); }
    // Speaks the current text to its end.
    void speakToTheEnd()
    {
        // Both reports are needed: a ready that comes before the text's own speaking ends nothing,
        // as the test of stop() shows.
        Q_EMIT stateChanged(State::speaking);
        Q_EMIT stateChanged(State::ready);
    }
};

// The reports of an engine in the order they came, as "finished 1" or "cancelled 2".
struct Reports
{
    // The lambdas capture this, so a Reports has to stay where it was made; a copy or a moved one
    // would receive nothing. Signals emitted before it is made are missing from the list.
    explicit Reports(SpeechEngine &engine)
    {
        QObject::connect(&engine, &SpeechEngine::finished, &engine,
            [this](Id id) { list.append(u"finished "_s + QString::number(id)); });
        QObject::connect(&engine, &SpeechEngine::cancelled, &engine,
            [this](Id id) { list.append(u"cancelled "_s + QString::number(id)); });
    }
    QStringList list;
};

SpeechUtterance utterance(const QString &text, double pauseAfterSeconds = 0, double rate = 1)
{
    // The empty voice id matches no voice, so the engine leaves the voice alone and such an
    // utterance makes two calls, rate and say. Tests that skip two calls with mid(2) rely on this.
    return {text, QString(), rate, pauseAfterSeconds};
}

class QtSpeechEngineQueue : public ::testing::Test
{
protected:
    QtSpeechEngineQueue()
    {
        auto owned = std::make_unique<RecordingTextToSpeech>();
        // The engine takes ownership below, so this pointer is good for as long as the engine
        // lives.
        backend = owned.get();
        backend->localeOrder = {QLocale(u"en_US"_s), QLocale(u"en_GB"_s)};
        // The name slt appears under both locales, so a name alone does not identify a voice and
        // the language has to be part of the id.
        backend->voicesByLocale[u"en_US"_s] = {u"slt"_s, u"rms"_s};
        backend->voicesByLocale[u"en_GB"_s] = {u"slt"_s};
        engine = std::make_unique<QtSpeechEngine>(std::move(owned));
        reports = std::make_unique<Reports>(*engine);
    }

    // Turns the event loop until so many texts have reached the synthesiser, since enqueue()
    // itself hands nothing over. The count runs from the start of the test and includes texts that
    // have already ended.
    bool saidCount(qsizetype count)
    {
        return testing::spinUntil([&] { return backend->said().size() >= count; });
    }

    RecordingTextToSpeech *backend = nullptr;
    std::unique_ptr<QtSpeechEngine> engine;
    std::unique_ptr<Reports> reports;
};

TEST(QtSpeechEngine, MapsRateFactorsOntoTheSynthesisersRange)
{
    // The rate is twice the distance of the factor from 1, held between -1 and 1: 0.75 gives -0.5
    // and 1.4 gives 0.8, while 3.0 would give 4 and is held at 1. Factors that are not finite
    // numbers give 0, the normal rate.
    const struct
    {
        double factor;
        double rate;
    } cases[] = {
        {1.0, 0.0},
        {0.5, -1.0},
        {1.5, 1.0},
        {0.75, -0.5},
        {1.25, 0.5},
        {0.9, -0.2},
        {1.4, 0.8},
        {0.2, -1.0},
        {3.0, 1.0},
        {-1.0, -1.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
    };
    // Compared with a tolerance because factors such as 0.9 and 1.4 have no exact binary form.
    for (const auto &testCase : cases)
        EXPECT_NEAR(QtSpeechEngine::backendRate(testCase.factor), testCase.rate, 1e-12) << "factor " << testCase.factor;
}

TEST_F(QtSpeechEngineQueue, ListsVoicesWithIdsOfEngineLanguageAndName)
{
    // The order counts here: locales as the synthesiser lists them, and within a locale its voices
    // in their own order.
    const QList<SpeechVoice> expected {
        {u"recorder/en-US/slt"_s, u"slt"_s, u"en-US"_s, SpeechVoice::Quality::standard},
        {u"recorder/en-US/rms"_s, u"rms"_s, u"en-US"_s, SpeechVoice::Quality::standard},
        {u"recorder/en-GB/slt"_s, u"slt"_s, u"en-GB"_s, SpeechVoice::Quality::standard},
    };
    EXPECT_EQ(engine->voices(), expected);

    // Another run whose synthesiser lists the locales in another order knows the same
    // voices by the same ids.
    auto other = std::make_unique<RecordingTextToSpeech>();
    other->localeOrder = {QLocale(u"en_GB"_s), QLocale(u"en_US"_s)};
    other->voicesByLocale = backend->voicesByLocale;
    const QtSpeechEngine restarted(std::move(other));
    // The order differs from the first engine's, so membership is checked for each voice, and the
    // count after the loop shows that none is missing.
    for (const SpeechVoice &voice : restarted.voices())
        EXPECT_TRUE(expected.contains(voice)) << voice.id.toStdString();
    EXPECT_EQ(restarted.voices().size(), expected.size());
}

TEST_F(QtSpeechEngineQueue, SpeaksUtterancesOneAfterAnotherWithTheirVoiceAndRate)
{
    // Factor 1.5 has to arrive as rate 1, and 0.75 in the next line as rate -0.5.
    const Id first = engine->enqueue({u"One."_s, u"recorder/en-GB/slt"_s, 1.5, 0});
    const Id second = engine->enqueue({u"Two."_s, u"no such voice"_s, 0.75, 0});
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // Nothing is handed over inside enqueue.
    EXPECT_TRUE(backend->calls.isEmpty());

    ASSERT_TRUE(saidCount(1));
    EXPECT_EQ(backend->calls, (QStringList {u"voice en_GB slt"_s, u"rate 1"_s, u"say One."_s}));
    backend->speakToTheEnd();
    // The recorder emits on this thread, so the report is already there without another turn of
    // the event loop.
    EXPECT_EQ(reports->list, QStringList {u"finished "_s + QString::number(first)});

    // The first utterance made three calls, voice, rate and say, which mid(3) skips below.
    ASSERT_TRUE(saidCount(2));
    // An unknown voice leaves the synthesiser's voice as it is.
    EXPECT_EQ(backend->calls.mid(3), (QStringList {u"rate -0.5"_s, u"say Two."_s}));
    backend->speakToTheEnd();
    EXPECT_EQ(reports->list,
        (QStringList {u"finished "_s + QString::number(first), u"finished "_s + QString::number(second)}));
}

TEST_F(QtSpeechEngineQueue, WaitsForThePauseAfterAnUtterance)
{
    // An hour's pause, so it cannot run out while the test looks.
    const Id first = engine->enqueue(utterance(u"One."_s, 3600));
    const Id second = engine->enqueue(utterance(u"Two."_s));
    ASSERT_TRUE(saidCount(1));
    backend->speakToTheEnd();
    // One turn of the event loop would start a waiting text that has no pause before it, so
    // silence after this shows that the pause holds the text back.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend->said(), QStringList {u"say One."_s}) << "the next utterance did not wait for the pause";

    // Paused within the pause, and stopped: the waiting utterance is dropped.
    EXPECT_TRUE(engine->pause());
    engine->stop();
    // The first utterance had finished before its pause began, so stop() finds just the second one
    // to cancel.
    EXPECT_EQ(reports->list,
        (QStringList {u"finished "_s + QString::number(first), u"cancelled "_s + QString::number(second)}));

    // A short pause passes and the next one is spoken.
    engine->enqueue(utterance(u"Three."_s, 0.05));
    engine->enqueue(utterance(u"Four."_s));
    // The two texts are One. and Three.; Two. was dropped unspoken. That Three. starts at all
    // shows that stop() also cleared the paused state and the hour's wait.
    ASSERT_TRUE(saidCount(2));
    backend->speakToTheEnd();
    // Spins through the 0.05 seconds of pause after Three. before Four. can come.
    ASSERT_TRUE(saidCount(3));
    EXPECT_EQ(backend->said(), (QStringList {u"say One."_s, u"say Three."_s, u"say Four."_s}));
}

TEST_F(QtSpeechEngineQueue, PausesAndResumesTheUtteranceOrThePauseAfterIt)
{
    EXPECT_FALSE(engine->pause()) << "nothing to pause";
    EXPECT_FALSE(engine->resume()) << "nothing paused";

    const Id first = engine->enqueue(utterance(u"One."_s));
    engine->enqueue(utterance(u"Two."_s));
    ASSERT_TRUE(saidCount(1));
    // The synthesiser has begun the text, so the pause that follows has speech to hold and has to
    // be passed on.
    Q_EMIT backend->stateChanged(State::speaking);
    EXPECT_TRUE(engine->pause());
    EXPECT_FALSE(engine->pause()) << "already paused";
    EXPECT_TRUE(engine->resume());
    EXPECT_FALSE(engine->resume());
    // mid(2) skips the rate and the say of the first text. The refused second pause and second
    // resume left no call behind, so the synthesiser was asked once for each.
    EXPECT_EQ(backend->calls.mid(2), (QStringList {u"pause"_s, u"resume"_s}));

    // Paused between the first utterance and the second (no pause after the first, so
    // the second would start on the next turn of the event loop): it waits for resume.
    Q_EMIT backend->stateChanged(State::ready);
    EXPECT_EQ(reports->list, QStringList {u"finished "_s + QString::number(first)});
    // Accepted although the synthesiser is silent, because another text is still waiting in the
    // queue.
    EXPECT_TRUE(engine->pause());
    QCoreApplication::processEvents();
    EXPECT_EQ(backend->said(), QStringList {u"say One."_s}) << "spoken while paused";
    EXPECT_TRUE(engine->resume());
    // The pause held nothing but the start of the second text; resume() is enough to let it go
    // ahead.
    ASSERT_TRUE(saidCount(2));
}

TEST_F(QtSpeechEngineQueue, StopCancelsEveryUtteranceAndIgnoresTheSynthesisersLateReady)
{
    const Id first = engine->enqueue(utterance(u"One."_s));
    const Id second = engine->enqueue(utterance(u"Two."_s));
    ASSERT_TRUE(saidCount(1));
    Q_EMIT backend->stateChanged(State::speaking);
    engine->stop();
    EXPECT_TRUE(backend->calls.endsWith(u"stop"_s));
    // The utterance being spoken is reported first, then the queued one. Both reports have come by
    // the time stop() returns.
    const QStringList cancelled {u"cancelled "_s + QString::number(first), u"cancelled "_s + QString::number(second)};
    EXPECT_EQ(reports->list, cancelled);

    // The next utterance starts; the synthesiser's ready for the stopped text comes late,
    // before it begins the new one, and ends nothing.
    const Id third = engine->enqueue(utterance(u"Three."_s));
    // Two texts in all, One. and Three.; the second utterance was cancelled before it reached the
    // synthesiser.
    ASSERT_TRUE(saidCount(2));
    Q_EMIT backend->stateChanged(State::ready);
    EXPECT_EQ(reports->list, cancelled);
    // This time speaking comes before ready, so the ready belongs to the third text and ends it.
    backend->speakToTheEnd();
    EXPECT_EQ(reports->list, cancelled + QStringList {u"finished "_s + QString::number(third)});
}

TEST_F(QtSpeechEngineQueue, ASynthesiserErrorCancelsTheCurrentUtteranceAndTheQueue)
{
    const Id first = engine->enqueue(utterance(u"One."_s));
    const Id second = engine->enqueue(utterance(u"Two."_s));
    ASSERT_TRUE(saidCount(1));
    // The synthesiser reports one failure twice, as Qt's does without an audio device.
    Q_EMIT backend->failed();
    // By now the queue is empty, so the repeated failure must add no second set of reports.
    Q_EMIT backend->failed();
    const QStringList cancelled {u"cancelled "_s + QString::number(first), u"cancelled "_s + QString::number(second)};
    EXPECT_EQ(reports->list, cancelled);

    // A synthesiser that stays in its error state reports no change of state for the next
    // text, only the error: that one ends too.
    const Id third = engine->enqueue(utterance(u"Three."_s));
    // An error does not close the engine: a text enqueued afterwards is still handed to the
    // synthesiser.
    ASSERT_TRUE(saidCount(2));
    // The failure arrives here as a state and without the failed() signal, so the engine has to
    // take either one as the end of the text.
    Q_EMIT backend->stateChanged(State::failed);
    EXPECT_EQ(reports->list, cancelled + QStringList {u"cancelled "_s + QString::number(third)});
    EXPECT_FALSE(engine->pause()) << "nothing is left to pause";
}

TEST_F(QtSpeechEngineQueue, FinishesABlankUtteranceWithoutTheSynthesiser)
{
    const Id blank = engine->enqueue(utterance(u" \n"_s));
    ASSERT_TRUE(testing::spinUntil([&] { return !reports->list.isEmpty(); }));
    EXPECT_EQ(reports->list, QStringList {u"finished "_s + QString::number(blank)});
    // A text handed to the recorder would wait for signals that nobody emits in this test, so the
    // finish can come from the engine alone.
    EXPECT_TRUE(backend->said().isEmpty());
}

TEST(QtSpeechEngineSynthesisers, ListsVoicesInTheirOrderAndSpeaksEachWithItsOwn)
{
    auto first = std::make_unique<RecordingTextToSpeech>();
    first->localeOrder = {QLocale(u"en_US"_s)};
    first->voicesByLocale[u"en_US"_s] = {u"slt"_s};
    auto second = std::make_unique<RecordingTextToSpeech>();
    second->localeOrder = {QLocale(u"en_US"_s), QLocale(u"th_TH"_s)};
    second->voicesByLocale[u"en_US"_s] = {u"English"_s};
    second->voicesByLocale[u"th_TH"_s] = {u"Thai"_s};
    // The plain pointers are taken before the moves below, which leave first and second empty.
    RecordingTextToSpeech *english = first.get();
    RecordingTextToSpeech *thai = second.get();
    std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
    backends.push_back(std::move(first));
    backends.push_back(std::move(second));
    QtSpeechEngine engine(std::move(backends));
    Reports reports(engine);

    QStringList ids;
    for (const SpeechVoice &voice : engine.voices())
        ids.append(voice.id);
    // Both are called "recorder": the second's English voice has an id of its own all the same.
    EXPECT_EQ(ids, (QStringList {u"recorder/en-US/slt"_s, u"recorder/en-US/English"_s, u"recorder/th-TH/Thai"_s}));

    // Both synthesisers give the same engine name, so the first part of the id cannot decide who
    // speaks; the engine has to know which one listed the voice.
    const Id spokenInThai = engine.enqueue({u"สวัสดี"_s, u"recorder/th-TH/Thai"_s, 1, 0});
    ASSERT_TRUE(testing::spinUntil([&] { return thai->said().size() == 1; }));
    EXPECT_TRUE(english->said().isEmpty());
    EXPECT_EQ(thai->calls.first(), u"voice th_TH Thai"_s);
    // The other synthesiser's reports are not about this utterance.
    english->speakToTheEnd();
    // Even a failure is ignored when it comes from the synthesiser that is not speaking; otherwise
    // it would cancel the Thai text.
    Q_EMIT english->failed();
    EXPECT_TRUE(reports.list.isEmpty());
    thai->speakToTheEnd();
    EXPECT_EQ(reports.list, QStringList {u"finished "_s + QString::number(spokenInThai)});

    const Id spokenInEnglish = engine.enqueue({u"Hello."_s, u"recorder/en-US/slt"_s, 1, 0});
    ASSERT_TRUE(testing::spinUntil([&] { return english->said().size() == 1; }));
    EXPECT_TRUE(engine.pause());
    // Pause goes to the synthesiser that has the current text, as stop does below.
    EXPECT_TRUE(english->calls.endsWith(u"pause"_s));
    engine.stop();
    EXPECT_TRUE(english->calls.endsWith(u"stop"_s));
    // The Thai synthesiser finished its text earlier, so it is not asked to stop.
    EXPECT_FALSE(thai->calls.contains(u"stop"_s));
    EXPECT_EQ(reports.list.last(), u"cancelled "_s + QString::number(spokenInEnglish));
}

// A synthesiser for a thread of its own: what it is asked is logged under a lock, for
// the test's thread to read.
class ThreadedRecording final : public TextToSpeechBackend
{
public:
    // Shared between the test and the synthesiser through a shared_ptr, so the log stays readable
    // whichever of the two goes first. The mutex guards both fields after it.
    struct Log
    {
        std::mutex mutex;
        QStringList calls;
        // The thread that ran locales(), null until the voices were listed.
        Qt::HANDLE listedOn = nullptr;
        QStringList read()
        {
            const std::lock_guard lock(mutex);
            // The copy is made while the lock is held, so the caller can compare it while the
            // synthesiser's thread goes on adding calls.
            return calls;
        }
    };
    explicit ThreadedRecording(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    QString engineName() const override { return u"threaded"_s; }
    QList<QLocale> locales() override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->listedOn = QThread::currentThreadId();
        return {QLocale(u"ko_KR"_s)};
    }
    QStringList voiceNames(const QLocale &) override { return {u"Korean"_s}; }
    void selectVoice(const QLocale &locale, const QString &name) override
    {
        record(u"voice "_s + locale.name() + u' ' + name);
    }
    void setRate(double rate) override { record(u"rate "_s + QString::number(rate)); }
    void say(const QString &text) override
    {
        // Recorded before the reports below, so a test that has seen the text finish also finds it
        // in the log.
        record(u"say "_s + text);
        // The synthesiser's reports come from its own thread.
        Q_EMIT stateChanged(State::speaking);
        Q_EMIT stateChanged(State::ready);
    }
    void pause() override { record(u"pause"_s); }
    void resume() override { record(u"resume"_s); }
    void stop() override { record(u"stop"_s); }

private:
    void record(const QString &call)
    {
        // A std::mutex cannot be locked twice by one thread, so whoever calls record() must not
        // hold the log's lock already.
        const std::lock_guard lock(m_log->mutex);
        m_log->calls.append(call);
    }
    std::shared_ptr<Log> m_log;
};

TEST(QtSpeechEngineSynthesisers, ASynthesiserOnItsOwnThreadListsThereAndSpeaksInOrder)
{
    auto log = std::make_shared<ThreadedRecording::Log>();
    std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
    // The factory captures log by value, which keeps the log alive for as long as the factory
    // exists.
    backends.push_back(std::make_unique<TextToSpeechThread>(
        u"threaded"_s, [log] { return std::make_unique<ThreadedRecording>(log); }));
    QtSpeechEngine engine(std::move(backends));
    Reports reports(engine);
    // Connected before the event loop turns again, so the report of the listing cannot slip by
    // unnoticed.
    bool changed = false;
    QObject::connect(&engine, &SpeechEngine::voicesChanged, &engine, [&] { changed = true; });

    // Listed on the thread, reported later.
    ASSERT_TRUE(testing::spinUntil([&] { return engine.allListed(); }));
    EXPECT_TRUE(changed);
    {
        const std::lock_guard lock(log->mutex);
        EXPECT_NE(log->listedOn, QThread::currentThreadId());
    }
    ASSERT_EQ(engine.voices().size(), 1);
    EXPECT_EQ(engine.voices().constFirst().id, u"threaded/ko-KR/Korean"_s);

    const Id first = engine.enqueue({u"하나"_s, u"threaded/ko-KR/Korean"_s, 1, 0});
    const Id second = engine.enqueue({u"둘"_s, u"threaded/ko-KR/Korean"_s, 1.5, 0});
    // No signals are emitted by hand here: the synthesiser's own say() reports speaking and ready,
    // which is enough for both texts to finish.
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 2; }))
        << reports.list.join(u", "_s).toStdString();
    EXPECT_EQ(reports.list,
        (QStringList {u"finished "_s + QString::number(first), u"finished "_s + QString::number(second)}));
    // The voice is selected again for the second text although it is the same one. Factor 1
    // arrives as rate 0 and factor 1.5 as rate 1.
    EXPECT_EQ(log->read(),
        (QStringList {
            u"voice ko_KR Korean"_s, u"rate 0"_s, u"say 하나"_s, u"voice ko_KR Korean"_s, u"rate 1"_s, u"say 둘"_s}));
}

TEST(SpeechDispatcherBackend, TurnsTheServicesLanguageCodesIntoLocales)
{
    // A bare language gets its usual region, so th becomes th_TH; parts after the region are
    // dropped and letter case does not count. What cannot be read as a language ends as C, the
    // name of QLocale's neutral locale.
    const struct
    {
        QString code;
        QString locale;
    } cases[] = {
        {u"th"_s, u"th_TH"_s},
        {u"ja"_s, u"ja_JP"_s},
        {u"ko"_s, u"ko_KR"_s},
        {u"id"_s, u"id_ID"_s},
        {u"vi"_s, u"vi_VN"_s},
        {u"vi-VN-X-CENTRAL"_s, u"vi_VN"_s},
        {u"en-US"_s, u"en_US"_s},
        {u"EN-gb"_s, u"en_GB"_s},
        {u"en-GB-SCOTLAND"_s, u"en_GB"_s},
        {u"en-GB-X-RP"_s, u"en_GB"_s},
        // A region Qt has no code for leaves the language's usual one.
        {u"en-029"_s, u"en_US"_s},
        // Mandarin and Cantonese, which espeak-ng names by their own codes.
        {u"cmn"_s, u"zh_CN"_s},
        {u"cmn-LATN-PINYIN"_s, u"zh_CN"_s},
        {u"yue"_s, u"zh_HK"_s},
        {u"pt-BR"_s, u"pt_BR"_s},
        // No language at all.
        {QString(), u"C"_s},
        {u"-"_s, u"C"_s},
        {u"qqq"_s, u"C"_s},
    };
    for (const auto &testCase : cases) {
        // Compares names because they hold language and region in one string, and a mismatch then
        // prints readably.
        EXPECT_EQ(SpeechDispatcherBackend::localeOf(testCase.code).name(), testCase.locale)
            << testCase.code.toStdString();
    }
}

// A synthesiser on a thread of its own that answers only what the test lets it: a
// listing held until the test releases it, texts that begin (or not) and never end.
class SilentSynthesiser final : public TextToSpeechBackend
{
public:
    // A Script left at its defaults holds nothing back: its futures are invalid, so there is no
    // wait, and say() returns without a report.
    struct Script
    {
        std::shared_future<void> listingReleased;
        bool begins = false;
        std::shared_future<void> sayReleased;
    };
    explicit SilentSynthesiser(Script script)
        : m_script(std::move(script))
    {
    }
    QString engineName() const override { return u"silent"_s; }
    QList<QLocale> locales() override
    {
        // Waiting on a future without a shared state is undefined, so valid() has to be asked
        // first. The wait blocks the thread that lists, which is not the test's.
        if (m_script.listingReleased.valid())
            m_script.listingReleased.wait();
        return {QLocale(u"vi_VN"_s)};
    }
    QStringList voiceNames(const QLocale &) override { return {u"Vietnamese"_s}; }
    void selectVoice(const QLocale &, const QString &) override { }
    void setRate(double) override { }
    void say(const QString &) override
    {
        // Keeps the caller inside say() until the test keeps its promise, as a synthesiser that
        // hangs would.
        if (m_script.sayReleased.valid())
            m_script.sayReleased.wait();
        // No ready follows in either case, so such a text can end just by a limit of the thread
        // around it or by a stop.
        if (m_script.begins)
            Q_EMIT stateChanged(State::speaking);
    }
    void pause() override { }
    void resume() override { }
    void stop() override { }

private:
    Script m_script;
};

// Limits of 50 milliseconds let a test wait for one to run out without being slow. With
// perCharacter at 0 the length of the text adds nothing to them.
TextToSpeechThread::Limits shortLimits()
{
    TextToSpeechThread::Limits limits;
    limits.listing = std::chrono::milliseconds(50);
    limits.start = std::chrono::milliseconds(50);
    limits.end = std::chrono::milliseconds(50);
    limits.perCharacter = std::chrono::milliseconds(0);
    limits.leave = std::chrono::milliseconds(50);
    return limits;
}

std::vector<std::unique_ptr<TextToSpeechBackend>> silentThread(
    SilentSynthesiser::Script script, TextToSpeechThread::Limits limits)
{
    std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
    // The script is copied into the factory and again into the synthesiser, but copies of a
    // shared_future share one state, so a single set_value() releases them.
    backends.push_back(std::make_unique<TextToSpeechThread>(
        u"silent"_s, [script] { return std::make_unique<SilentSynthesiser>(script); }, limits));
    return backends;
}

TEST(QtSpeechEngineSynthesisers, ATextThatNeverEndsOnItsThreadIsCancelledWithTheQueueBehindIt)
{
    // The two values reach different limits: without a speaking report the start of the text is
    // overdue, with one it is the end.
    for (const bool begins : {false, true}) {
        SCOPED_TRACE(begins ? "begins, never ends" : "never begins");
        SilentSynthesiser::Script script;
        script.begins = begins;
        QtSpeechEngine engine(silentThread(script, shortLimits()));
        // allListed() alone is not enough, since it also turns true when the time for listing runs
        // out with no voice known. The texts below need the voice.
        ASSERT_TRUE(testing::spinUntil([&] { return engine.allListed() && !engine.voices().isEmpty(); }));
        Reports reports(engine);
        const Id first = engine.enqueue({u"Một"_s, u"silent/vi-VN/Vietnamese"_s, 1, 0});
        const Id second = engine.enqueue({u"Hai"_s, u"silent/vi-VN/Vietnamese"_s, 1, 0});
        ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 2; }))
            << reports.list.join(u", "_s).toStdString();
        // The second text is not tried after the first one failed; it is cancelled along with it,
        // and the order of the queue is kept in the reports.
        EXPECT_EQ(reports.list,
            (QStringList {u"cancelled "_s + QString::number(first), u"cancelled "_s + QString::number(second)}));

        // What comes after is tried afresh, and fails the same way.
        const Id third = engine.enqueue({u"Ba"_s, u"silent/vi-VN/Vietnamese"_s, 1, 0});
        ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 3; }));
        EXPECT_EQ(reports.list.last(), u"cancelled "_s + QString::number(third));
    }
}

TEST(QtSpeechEngineSynthesisers, WithoutAnAudioOutputATextFailsBeforeItReachesTheSynthesiser)
{
    auto log = std::make_shared<ThreadedRecording::Log>();
    // Captured by reference, so the change further down is seen by the next text. It is declared
    // before the engine that holds the callback and so outlives it.
    bool audible = false;
    std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
    backends.push_back(std::make_unique<TextToSpeechThread>(
        u"threaded"_s, [log] { return std::make_unique<ThreadedRecording>(log); }, TextToSpeechThread::Limits(),
        [&audible] { return audible; }));
    QtSpeechEngine engine(std::move(backends));
    // The engine gets through its listing while audible is still false; it is speaking that needs
    // an output.
    ASSERT_TRUE(testing::spinUntil([&] { return engine.allListed(); }));
    Reports reports(engine);

    const Id silent = engine.enqueue({u"하나"_s, u"threaded/ko-KR/Korean"_s, 1, 0});
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 1; }));
    EXPECT_EQ(reports.list, QStringList {u"cancelled "_s + QString::number(silent)});

    // With an output again, the next text is spoken.
    audible = true;
    const Id heard = engine.enqueue({u"둘"_s, u"threaded/ko-KR/Korean"_s, 1, 0});
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 2; }));
    EXPECT_EQ(reports.list.last(), u"finished "_s + QString::number(heard));
    // The log holds no say for the first text, which shows that it was turned away before the
    // synthesiser saw it. The finish of the second one alone would not prove that.
    EXPECT_EQ(log->read().filter(QRegularExpression(u"^say "_s)), QStringList {u"say 둘"_s});
}

TEST(QtSpeechEngineSynthesisers, ASynthesiserThatDoesNotListInTimeHasNoVoicesUntilItDoes)
{
    std::promise<void> release;
    SilentSynthesiser::Script script;
    // share() turns the one-time future into one that can be copied along with the script.
    script.listingReleased = release.get_future().share();
    QtSpeechEngine engine(silentThread(script, shortLimits()));
    int changes = 0;
    QObject::connect(&engine, &SpeechEngine::voicesChanged, &engine, [&] { ++changes; });

    // The listing is still blocked here. The limit ends the wait, so whoever waits for allListed()
    // is not held up by one synthesiser.
    ASSERT_TRUE(testing::spinUntil([&] { return engine.allListed(); }));
    EXPECT_TRUE(engine.voices().isEmpty());
    // Giving up is reported as a change too, so a listener learns that the wait is over although
    // no voice came.
    EXPECT_EQ(changes, 1);

    release.set_value();
    // The late listing is not thrown away: it comes as a second change, and the voice can be used
    // from then on.
    ASSERT_TRUE(testing::spinUntil([&] { return changes == 2; }));
    ASSERT_EQ(engine.voices().size(), 1);
    EXPECT_EQ(engine.voices().constFirst().id, u"silent/vi-VN/Vietnamese"_s);
}

TEST(QtSpeechEngineSynthesisers, AThreadHeldByItsSynthesiserDoesNotHoldTheEnginesEnd)
{
    std::promise<void> release;
    SilentSynthesiser::Script script;
    script.sayReleased = release.get_future().share();
    // Held by pointer so that the test can end the engine at a chosen moment, while the thread is
    // still stuck.
    auto engine = std::make_unique<QtSpeechEngine>(silentThread(script, shortLimits()));
    // Just say() is held in this script, so the listing goes through and the voice is there to
    // speak with.
    ASSERT_TRUE(testing::spinUntil([&] { return engine->allListed() && !engine->voices().isEmpty(); }));
    Reports reports(*engine);
    const Id id = engine->enqueue({u"Bốn"_s, u"silent/vi-VN/Vietnamese"_s, 1, 0});
    // The synthesiser never returns from say(): the text fails all the same, and the
    // engine ends without waiting for it.
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 1; }));
    EXPECT_EQ(reports.list, QStringList {u"cancelled "_s + QString::number(id)});
    // Has to return while say() is still blocked. The release comes after it, so an engine that
    // waited for its thread without a limit would hang here.
    engine.reset();
    // Lets the thread that was left go on to its end.
    release.set_value();
}

// The desktop's synthesiser, where one is installed.

// A speech-dispatcher server of a test's own, listening in `folder`, ended with the object.
class SpeechServer
{
public:
    explicit SpeechServer(const QString &folder)
        : m_socket(folder + u"/speech-dispatcher/speechd.sock"_s)
    {
        // The folder of the socket has to exist before the server can create its socket in it.
        QDir(folder).mkpath(u"speech-dispatcher"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Changes the environment of the server alone; this process keeps its own.
        environment.insert(u"XDG_RUNTIME_DIR"_s, folder);
        m_server.setProcessEnvironment(environment);
        m_server.setProgram(u"speech-dispatcher"_s);
        // Run as a single program, the server stays this QProcess's child instead of going to the
        // background, so its state can be watched and it can be ended. A timeout of 0 keeps it
        // from leaving while no client is connected.
        m_server.setArguments({u"--run-single"_s, u"--timeout"_s, u"0"_s, u"--communication-method"_s, u"unix_socket"_s,
            u"--socket-path"_s, m_socket, u"--pid-file"_s, folder + u"/speechd.pid"_s});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.start();
        // Without the program, or where it cannot run, the speech service tests skip.
        if (!m_server.waitForStarted())
            return;
        // A started process is not yet a listening one, so this waits for its socket. The second
        // condition ends the wait early when the server has already quit and no socket will come.
        testing::spinUntil([&] { return QFile::exists(m_socket) || m_server.state() == QProcess::NotRunning; });
    }
    ~SpeechServer()
    {
        // Also covers a server that could not be started at all.
        if (m_server.state() == QProcess::NotRunning)
            return;
        // A server whose output module hangs does not end when asked.
        m_server.terminate();
        // The server gets 5000 milliseconds to end by itself and is killed after that. The wait
        // that follows the kill sees the process gone before the QProcess is destroyed.
        if (!m_server.waitForFinished(int(std::chrono::milliseconds(std::chrono::seconds(5)).count()))) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    SpeechServer(const SpeechServer &) = delete;
    SpeechServer &operator=(const SpeechServer &) = delete;

    // Both halves are needed: a running server may have no socket yet, and a socket file can
    // outlast the server that made it.
    bool isRunning() const { return m_server.state() == QProcess::Running && QFile::exists(m_socket); }
    // The address clients take from SPEECHD_ADDRESS.
    QByteArray address() const { return "unix_socket:" + QFile::encodeName(m_socket); }

private:
    QString m_socket;
    QProcess m_server;
};

// speech-dispatcher is started on first use, one server per runtime folder: this
// program runs its own, so that a server another program left hanging (one whose audio
// output failed stops answering) cannot hold these tests, and this program's cannot hold
// others. It is started here, before any client could start one of its own, and ended
// with the program.
class PrivateSpeechDispatcher final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Without a folder, running stays false, and the tests that need the service skip instead
        // of failing.
        if (!m_folder.isValid())
            return;
        // Set for this whole process before the server starts, so speech clients in it, and child
        // processes that inherit the environment, look in this folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
        m_server = std::make_unique<SpeechServer>(m_folder.path());
        running = m_server->isRunning();
    }
    // Ends the server while its folder is still there; the folder goes later, together with this
    // object.
    void TearDown() override { m_server.reset(); }

    // Whether this program's server runs, listening.
    static inline bool running = false;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<SpeechServer> m_server;
};

// Registered during static initialisation, before the tests run. googletest takes ownership of the
// object, so it is not deleted here, and the pointer exists just to make the call happen.
[[maybe_unused]] ::testing::Environment *const privateSpeechDispatcher
    = ::testing::AddGlobalTestEnvironment(new PrivateSpeechDispatcher);

// Lists what a new engine knows at once. The event loop is not turned here, so voices that a
// synthesiser reports later are not in the result.
QStringList desktopVoiceIds()
{
    QStringList ids;
    const QtSpeechEngine engine;
    for (const SpeechVoice &voice : engine.voices())
        ids.append(voice.id);
    return ids;
}

// Runs in the child process and prints one id to a line, the form in which the parent splits the
// output again.
int printVoiceIds(const QStringList &)
{
    std::printf("%s\n", qPrintable(desktopVoiceIds().join(u'\n')));
    return 0;
}

// Registered while statics are initialised, so the name is known by the time the program runs as
// the child.
[[maybe_unused]] const bool voiceIdsChildRegistered = testing::registerChild(u"voice-ids"_s, printVoiceIds);

TEST(QtSpeechEngineDesktop, KeepsVoiceIdsAcrossRestarts)
{
    const QStringList ids = desktopVoiceIds();
    if (ids.isEmpty())
        GTEST_SKIP() << "no speech engine with a voice on this machine";
    // An id that occurred twice could not tell which voice is meant.
    for (const QString &id : ids)
        EXPECT_EQ(ids.count(id), 1) << id.toStdString();

    QProcess child;
    testing::startChild(child, u"voice-ids"_s);
    ASSERT_TRUE(child.waitForFinished(int(testing::taskWaitLimit.count())));
    // trimmed() removes the last line feed of the child's output, which split() would otherwise
    // turn into an extra empty entry. The lists are compared whole, so the order has to survive a
    // restart as well.
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u'\n'), ids);
}

TEST(QtSpeechEngineDesktop, EndsEveryUtteranceEvenWithoutAnAudioDevice)
{
    QtSpeechEngine engine;
    if (engine.voices().isEmpty())
        GTEST_SKIP() << "no speech engine with a voice on this machine";
    Reports reports(engine);
    // Copied, because voices() returns its list by value and that list is gone after this line.
    const SpeechVoice voice = engine.voices().constFirst();
    const Id first = engine.enqueue({u"Hello."_s, voice.id, 1.2, 0.12});
    const Id second = engine.enqueue({u"Goodbye."_s, voice.id, 1.2, 0});
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 2; }))
        << "the utterances never ended: " << reports.list.join(u", "_s).toStdString();
    // The machine decides which end is right: without an audio output both texts are cancelled,
    // with one both finish. That they end, and in order, holds in either case.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_EQ(reports.list,
            (QStringList {u"cancelled "_s + QString::number(first), u"cancelled "_s + QString::number(second)}));
    } else {
        EXPECT_EQ(reports.list,
            (QStringList {u"finished "_s + QString::number(first), u"finished "_s + QString::number(second)}));
    }
}

// Waits for the speech service's voices to be listed; the reason where the machine has no
// speech service.
std::optional<QString> noSpeechService(QtSpeechEngine &engine)
{
    // Tells a machine without the program from one where the server fails to run, so the skip
    // message names the actual cause.
    if (QStandardPaths::findExecutable(u"speech-dispatcher"_s).isEmpty())
        return u"no speech service: speech-dispatcher is not installed"_s;
    if (!PrivateSpeechDispatcher::running)
        return u"no speech service: speech-dispatcher is installed but its server does not run here"_s;
    // Its voices, however long a busy machine takes to list them.
    const bool listed = testing::spinUntil([&] {
        // Asked anew at each look, since the service's voices arrive through the event loop some
        // time after the engine was made.
        const QList<SpeechVoice> voices = engine.voices();
        return std::any_of(voices.cbegin(), voices.cend(),
            [](const SpeechVoice &voice) { return voice.id.startsWith(u"speechd/"_s); });
    });
    // A server that runs but lists nothing is a fault rather than a reason to skip: the failed
    // expectation marks the test as failed even though the caller then skips the rest.
    EXPECT_TRUE(listed) << "speech-dispatcher runs but never listed a voice";
    if (!listed)
        return u"speech-dispatcher runs but lists no voices"_s;
    return std::nullopt;
}

TEST(QtSpeechEngineDesktop, HasAVoiceForEachOfTheSevenLanguagesWhereTheSpeechServiceRuns)
{
    QtSpeechEngine engine;
    if (const std::optional<QString> reason = noSpeechService(engine))
        GTEST_SKIP() << reason->toStdString();
    // Taken after the wait above, when the service's voices have come in.
    const QList<SpeechVoice> voices = engine.voices();

    // Read aloud takes the language's usual locale first, then any voice of the language.
    const struct
    {
        QString code;
        QString usualLocale;
    } languages[] = {
        {u"en"_s, u"en-US"_s},
        {u"th"_s, u"th-TH"_s},
        {u"zh"_s, u"zh-CN"_s},
        {u"ja"_s, u"ja-JP"_s},
        {u"ko"_s, u"ko-KR"_s},
        {u"vi"_s, u"vi-VN"_s},
        {u"id"_s, u"id-ID"_s},
    };
    QStringList spoken;
    for (const auto &language : languages) {
        // find_if() takes the first match, so the order in which the synthesisers are listed
        // decides who speaks a language that several of them know.
        const auto voice = std::find_if(voices.cbegin(), voices.cend(),
            [&language](const SpeechVoice &candidate) { return candidate.language == language.usualLocale; });
        EXPECT_NE(voice, voices.cend()) << "no voice for " << language.code.toStdString();
        // The expectation above does not leave the loop, so the end iterator has to be passed over
        // here before it is used. The remaining languages are still checked.
        if (voice == voices.cend())
            continue;
        spoken.append(language.code);
        std::printf("%s: %s (%s)\n", qPrintable(language.code), qPrintable(voice->name), qPrintable(voice->id));
        // Where flite is not available, English is checked by neither branch, as it may then come
        // from another synthesiser.
        if (language.code == u"en"_s && QTextToSpeech::availableEngines().contains(u"flite"_s)) {
            // English stays with flite, listed first.
            EXPECT_TRUE(voice->id.startsWith(u"flite/"_s)) << voice->id.toStdString();
        } else if (language.code != u"en"_s) {
            EXPECT_TRUE(voice->id.startsWith(u"speechd/"_s)) << voice->id.toStdString();
        }
    }
    // Mandarin, not Cantonese, for Chinese.
    const auto chinese = std::find_if(
        voices.cbegin(), voices.cend(), [](const SpeechVoice &voice) { return voice.language == u"zh-CN"_s; });
    // A missing Chinese voice was already reported in the loop, so here it is just kept from being
    // dereferenced.
    if (chinese != voices.cend()) {
        EXPECT_TRUE(chinese->name.contains(u"Mandarin"_s)) << chinese->name.toStdString();
    }
    ::testing::Test::RecordProperty("spoken", spoken.join(u' ').toStdString());
}

TEST(QtSpeechEngineDesktop, TheSpeechServiceEndsEveryTextEvenWithoutASoundServer)
{
    QtSpeechEngine engine;
    if (const std::optional<QString> reason = noSpeechService(engine))
        GTEST_SKIP() << reason->toStdString();
    const QList<SpeechVoice> voices = engine.voices();
    const auto thai = std::find_if(
        voices.cbegin(), voices.cend(), [](const SpeechVoice &voice) { return voice.language == u"th-TH"_s; });
    // ASSERT rather than EXPECT, because the lines below use the iterator.
    ASSERT_NE(thai, voices.cend());
    Reports reports(engine);
    const Id first = engine.enqueue({u"สวัสดีครับ"_s, thai->id, 1.2, 0.12});
    const Id second = engine.enqueue({u"ลาก่อน"_s, thai->id, 1.2, 0});
    // A service whose audio output fails never reports the text's end: without an audio
    // output the texts fail at once.
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 2; }))
        << "the utterances never ended: " << reports.list.join(u", "_s).toStdString();
    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_EQ(reports.list,
            (QStringList {u"cancelled "_s + QString::number(first), u"cancelled "_s + QString::number(second)}));
    } else {
        EXPECT_EQ(reports.list,
            (QStringList {u"finished "_s + QString::number(first), u"finished "_s + QString::number(second)}));
    }
}

TEST(QtSpeechEngineDesktop, ATextTheSpeechServiceNeverEndsIsGivenUp)
{
    // The service alone, without the engine's check for an audio output: where there is
    // none, the service begins the text and never ends it, and stops answering after
    // that, so it gets a server of its own.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const SpeechServer server(folder.path());
    // Where the program's own server runs, a second one should run too, so its absence is a
    // failure. Where neither runs, the test goes on to noSpeechService() and skips there.
    if (PrivateSpeechDispatcher::running && !server.isRunning())
        FAIL() << "a second speech-dispatcher server did not start";
    // Points the speech clients of this process at the second server, and has to be set before the
    // synthesiser is made and connects.
    qputenv("SPEECHD_ADDRESS", server.address());
    // Runs on each way out from here, skips and failed assertions included, so later tests reach
    // the program's own server again. It is declared before the engine and so runs after the
    // engine is gone.
    const auto restore = qScopeGuard([] { qunsetenv("SPEECHD_ADDRESS"); });
    TextToSpeechThread::Limits limits;
    // Seconds instead of the 50 milliseconds used above, since a real service needs time to begin
    // and to speak.
    limits.start = std::chrono::seconds(5);
    limits.end = std::chrono::seconds(10);
    limits.perCharacter = std::chrono::milliseconds(0);
    std::vector<std::unique_ptr<TextToSpeechBackend>> backends;
    // No callback that looks for an audio output is passed, so the text goes to the service
    // whatever the machine has.
    backends.push_back(std::make_unique<TextToSpeechThread>(
        u"speechd"_s, [] { return std::make_unique<SpeechDispatcherBackend>(); }, limits));
    QtSpeechEngine engine(std::move(backends));
    if (const std::optional<QString> reason = noSpeechService(engine))
        GTEST_SKIP() << reason->toStdString();
    const QList<SpeechVoice> voices = engine.voices();
    const auto korean = std::find_if(
        voices.cbegin(), voices.cend(), [](const SpeechVoice &voice) { return voice.language == u"ko-KR"_s; });
    ASSERT_NE(korean, voices.cend());
    Reports reports(engine);
    const Id id = engine.enqueue({u"안녕하세요"_s, korean->id, 1.2, 0});
    ASSERT_TRUE(testing::spinUntil([&] { return reports.list.size() == 1; }))
        << "the utterance never ended: " << reports.list.join(u", "_s).toStdString();
    // With an output the service ends the text itself and it finishes. Without one the engine has
    // to give it up, which shows as cancelled.
    const QString expected = QMediaDevices::audioOutputs().isEmpty() ? u"cancelled "_s : u"finished "_s;
    EXPECT_EQ(reports.list, QStringList {expected + QString::number(id)});
}

} // namespace
} // namespace nvl
