/*
 * Checks how the audio service reads an article aloud: which voice and rate it picks, how
 * narration and music take over from each other, and what happens while the engine's voices are
 * still being listed. Each test writes its settings first, then starts the service, calls speak()
 * and looks at the queue of a fake engine. The fake's reports arrive only when deliverReports() is
 * called, so tests choose the moment at which the service learns of an ending, an error or a new
 * voice. The first tests use a ready engine with all voices; the later ones use an engine made on
 * first use that lists some voices late.
 */
#include "AudioFixture.h"
#include "audio/DesktopMusicWord.h"
#include "library/Article.h"
#include "library/Entry.h"

#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;
using Mode = DesktopAudio::Mode;
using Quality = SpeechVoice::Quality;

namespace {

// Installed voices in the engine's order: for Japanese a standard voice before an
// enhanced one, for Thai only a voice outside the usual locale, for Korean none.
const QList<SpeechVoice> installedVoices {
    {u"en-gb"_s, u"Alba"_s, u"en-GB"_s, Quality::standard},
    {u"en-us"_s, u"Kal"_s, u"en-US"_s, Quality::standard},
    {u"zh-tw"_s, u"Mei"_s, u"zh-TW"_s, Quality::standard},
    {u"zh-cn"_s, u"Ting"_s, u"zh-CN"_s, Quality::standard},
    {u"ja-plain"_s, u"Kyoko"_s, u"ja-JP"_s, Quality::standard},
    {u"ja-enhanced"_s, u"Otoya"_s, u"ja-JP"_s, Quality::enhanced},
    {u"th-other"_s, u"Kanya"_s, u"th-x-bkk"_s, Quality::standard},
    {u"vi-vn"_s, u"Linh"_s, u"vi-VN"_s, Quality::enhanced},
    {u"id-id"_s, u"Damayanti"_s, u"id-ID"_s, Quality::standard},
};

// Sets only the language, path and title, which is what these tests need of an entry: the language
// leads to the voice and to the texts of failures, and the title is shown in the bar.
Entry entry(Language language, const QString &path, const QString &title = u"An article"_s)
{
    Entry result;
    result.key = {language, path};
    result.title = title;
    return result;
}

// Long enough to be spoken in several utterances.
Article longArticle()
{
    // Twelve paragraphs of eight sentences each. Several tests depend on this giving more than one
    // utterance, for instance to see the bar stay between two of them.
    QString body;
    for (int paragraph = 0; paragraph < 12; ++paragraph)
        body += u"<p>"_s + QString(u"A sentence of the article that is read aloud. "_s).repeated(8) + u"</p>"_s;
    return {body, {}, {}, {}};
}

struct NarrationFixture : AudioFixture
{
    NarrationFixture() { speech.installed = installedVoices; }
};

struct VoiceCase
{
    const char *name;
    Language language;
    std::optional<QString> storedVoice;
    // Empty: no voice, and narration fails.
    std::optional<QString> expectedVoice;
};

// GoogleTest finds this overload through the argument's type and prints the case name in its
// output instead of the bytes of the struct.
void PrintTo(const VoiceCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class NarrationVoice : public ::testing::TestWithParam<VoiceCase>
{
};

TEST_P(NarrationVoice, FollowsTheChoiceThenTheLocaleThenTheLanguage)
{
    const VoiceCase &testCase = GetParam();
    NarrationFixture fixture;
    // The choice is stored per language, with the language's raw value as the end of the key. It
    // is set before start(), so it is in place whether the service reads it at start-up or at the
    // first narration.
    if (testCase.storedVoice)
        fixture.defaults->set(u"desktopSpeechVoice."_s + raw(testCase.language), *testCase.storedVoice);
    DesktopAudio &audio = fixture.start();
    audio.speak(entry(testCase.language, u"/blog/voice/"_s), longArticle());
    if (testCase.expectedVoice) {
        ASSERT_FALSE(fixture.speech.queue().isEmpty());
        // Each utterance carries its own voice, so the whole queue is checked and not just the
        // front.
        for (const auto &[id, utterance] : fixture.speech.queue())
            EXPECT_EQ(utterance.voiceId, *testCase.expectedVoice);
        EXPECT_EQ(audio.narrationError(), std::nullopt);
    } else {
        EXPECT_TRUE(fixture.speech.queue().isEmpty());
        // The failure text is in the language of the article, here the one that has no voice.
        EXPECT_EQ(audio.narrationError(), text(DesktopMusicWord::narrationNoVoice, testCase.language));
        EXPECT_FALSE(audio.hasPlayback());
    }
}

// The order of choice is: the stored voice if it is installed and speaks the article's language,
// then a voice of the usual locale, then another voice of the language. So a stored "zh-tw" is
// passed over for English and "en-us" is taken, although "en-gb" comes earlier in the list. For
// Japanese both voices have the locale, and the enhanced one wins over the standard one before it.
// Thai has only "th-x-bkk", which is taken for want of the usual locale.
INSTANTIATE_TEST_SUITE_P(Cases, NarrationVoice,
    ::testing::Values(VoiceCase {"StoredBritishVoiceReadsEnglish", Language::en, u"en-gb"_s, u"en-gb"_s},
        VoiceCase {"StoredTaiwaneseVoiceReadsChinese", Language::zh, u"zh-tw"_s, u"zh-tw"_s},
        VoiceCase {"NoChoiceTakesTheUsualLocale", Language::zh, std::nullopt, u"zh-cn"_s},
        VoiceCase {"StoredVoiceOfAnotherLanguageIsPassedOver", Language::en, u"zh-tw"_s, u"en-us"_s},
        VoiceCase {"StoredVoiceThatIsGoneFallsBack", Language::en, u"removed"_s, u"en-us"_s},
        VoiceCase {"EnhancedVoiceOfTheLocaleComesFirst", Language::ja, std::nullopt, u"ja-enhanced"_s},
        VoiceCase {"AnyVoiceOfTheLanguageWithoutItsLocale", Language::th, std::nullopt, u"th-other"_s},
        VoiceCase {"NoVoiceOfTheLanguageFails", Language::ko, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<VoiceCase> &info) { return std::string(info.param.name); });

struct RateCase
{
    const char *name;
    QVariant stored; // invalid: never set
    double expectedRate;
};

void PrintTo(const RateCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class NarrationRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(NarrationRate, FollowsTheSettingWithinItsBounds)
{
    const RateCase &testCase = GetParam();
    NarrationFixture fixture;
    // An invalid variant stands for a setting that was never made, so nothing is written. This
    // keeps the absent setting apart from a stored zero.
    if (testCase.stored.isValid())
        fixture.defaults->set(u"desktopSpeechRate"_s, testCase.stored);
    DesktopAudio &audio = fixture.start();
    audio.speak(entry(Language::en, u"/blog/rate/"_s), longArticle());
    ASSERT_FALSE(fixture.speech.queue().isEmpty());
    for (const auto &[id, utterance] : fixture.speech.queue()) {
        // The setting is a factor on the engine's default rate, not a rate of its own: a stored
        // 1.2 gives 1.2 × defaultRate.
        EXPECT_DOUBLE_EQ(utterance.rate, testCase.expectedRate * SpeechEngine::defaultRate);
        EXPECT_EQ(utterance.pauseAfterSeconds, 0.12);
    }
}

// Factors are held between 0.6 and 1.4, so 0.3 becomes 0.6 and 2.0 becomes 1.4. Zero and text are
// treated as no setting and give 0.9; zero is not raised to 0.6. An integer 1 has to be accepted
// as a number as well as a double.
INSTANTIATE_TEST_SUITE_P(Cases, NarrationRate,
    ::testing::Values(RateCase {"AbsentReadsNinetyPercent", {}, 0.9}, RateCase {"ZeroReadsNinetyPercent", 0.0, 0.9},
        RateCase {"TooSlowIsRaised", 0.3, 0.6}, RateCase {"TooFastIsLowered", 2.0, 1.4},
        RateCase {"InRangeIsKept", 1.2, 1.2}, RateCase {"WholeNumberIsANumber", 1, 1.0},
        RateCase {"TextIsNoSetting", u"fast"_s, 0.9}),
    [](const ::testing::TestParamInfo<RateCase> &info) { return std::string(info.param.name); });

TEST(DesktopAudioNarration, SpeakingTheSameEntryAgainPausesThenResumes)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    const Entry article = entry(Language::en, u"/blog/same/"_s, u"Same"_s);
    audio.speak(article, longArticle());
    ASSERT_TRUE(audio.isPlaying());
    // Remembered to show at the end that pausing and resuming keep the same queue, rather than
    // starting the article again.
    const qsizetype queued = fixture.speech.queue().size();
    EXPECT_GT(queued, 1);

    audio.speak(article, longArticle());
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_TRUE(fixture.speech.isPaused());
    // A paused narration still counts as speaking; isPlaying() is what tells the two states apart.
    EXPECT_TRUE(audio.isSpeaking());
    EXPECT_EQ(audio.playbackTitle(), u"Same"_s);

    audio.speak(article, longArticle());
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_FALSE(fixture.speech.isPaused());
    EXPECT_TRUE(audio.isSpeaking());
    EXPECT_EQ(audio.playbackTitle(), u"Same"_s);
    // Nothing was queued again.
    EXPECT_EQ(fixture.speech.queue().size(), queued);
}

// The service must tell the reports of an earlier narration from those of the current one. If it
// took a late cancel for the current one, the second article would lose its bar while it is being
// read.
TEST(DesktopAudioNarration, SwitchingEntriesLeavesNoStaleCancel)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.speak(entry(Language::en, u"/blog/first/"_s, u"First"_s), longArticle());
    audio.speak(entry(Language::en, u"/blog/second/"_s, u"Second"_s), longArticle());
    // The first narration's utterances were cancelled by the engine's stop; their
    // reports come after the second narration has begun.
    AudioFixture::deliverReports();
    EXPECT_EQ(audio.mode(), Mode::speech);
    EXPECT_TRUE(audio.hasPlayback());
    EXPECT_TRUE(audio.isSpeaking());
    EXPECT_EQ(audio.playbackTitle(), u"Second"_s);
}

TEST(DesktopAudioNarration, AnEngineErrorEndsTheNarration)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.speak(entry(Language::en, u"/blog/error/"_s), longArticle());
    // Only the front utterance fails, with others still behind it, yet the whole narration ends
    // and the bar goes.
    fixture.speech.failFront();
    AudioFixture::deliverReports();
    EXPECT_EQ(audio.mode(), Mode::none);
    EXPECT_FALSE(audio.hasPlayback());
    EXPECT_FALSE(audio.isSpeaking());
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.playbackTitle(), QString());
}

TEST(DesktopAudioNarration, LastUtteranceEndsTheBarAndTheMusicStaysPaused)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.toggle();
    // Moves the fake player on to 30 seconds, so that the position saved by speak() can be told
    // from a fresh start.
    fixture.players.current()->play(30);
    audio.speak(entry(Language::en, u"/blog/last/"_s, u"Last"_s), longArticle());
    EXPECT_FALSE(fixture.players.current()->isPlaying());
    EXPECT_EQ(fixture.saved().value(u"elapsed"_s).toDouble(), 30.0);

    // Stops with one utterance left. Reports are delivered after each one, so the service gets the
    // chance to end too early, and the bar has to survive every round.
    while (fixture.speech.queue().size() > 1) {
        fixture.speech.finishFront();
        AudioFixture::deliverReports();
        EXPECT_TRUE(audio.hasPlayback());
    }
    fixture.speech.finishFront();
    AudioFixture::deliverReports();
    EXPECT_EQ(audio.mode(), Mode::none);
    EXPECT_FALSE(audio.hasPlayback());
    EXPECT_FALSE(audio.isSpeaking());
    // After the last utterance the service is back at the paused track and its position, but does
    // not start the music again by itself.
    EXPECT_EQ(audio.track()->id, u"a"_s);
    EXPECT_EQ(audio.elapsed(), 30.0);
    EXPECT_FALSE(fixture.players.current()->isPlaying());
}

TEST(DesktopAudioNarration, StopEndsNarrationAndLeavesTheMusicPosition)
{
    NarrationFixture fixture;
    // The saved state is written before start(), which restores track "b" at 70 seconds. Music is
    // not started in this test, so the position must survive a narration and stop() untouched.
    fixture.defaults->set(DesktopAudio::stateKey, QVariantMap {{u"track"_s, u"b"_s}, {u"elapsed"_s, 70.0}});
    DesktopAudio &audio = fixture.start();
    audio.speak(entry(Language::en, u"/blog/stop/"_s), longArticle());
    audio.stop();
    EXPECT_TRUE(fixture.speech.queue().isEmpty());
    EXPECT_FALSE(audio.hasPlayback());
    EXPECT_EQ(audio.elapsed(), 70.0);
    EXPECT_EQ(fixture.saved().value(u"elapsed"_s).toDouble(), 70.0);
}

// Starting music empties the speech queue. The reports are delivered afterwards, because a late
// cancel of the narration must not reset the mode that the music has just set.
TEST(DesktopAudioNarration, MusicStartEndsTheNarration)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    audio.speak(entry(Language::en, u"/blog/music/"_s), longArticle());
    audio.toggleMusic();
    AudioFixture::deliverReports();
    EXPECT_EQ(audio.mode(), Mode::music);
    EXPECT_FALSE(audio.isSpeaking());
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_EQ(audio.playbackTitle(), u"Title a"_s);
    EXPECT_TRUE(fixture.speech.queue().isEmpty());
}

TEST(DesktopAudioNarration, UnreadableArticleFailsInTheEntrysLanguage)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    // The body holds nothing but a space within its tags. A title alone does not make the article
    // readable, so narration fails even though there would be a title to speak.
    audio.speak(entry(Language::ja, u"/blog/empty/"_s, u"Not empty"_s), {u"<p> </p>"_s, {}, {}, {}});
    EXPECT_EQ(audio.narrationError(), u"この記事は読み上げできません。"_s);
    EXPECT_FALSE(audio.hasPlayback());
    EXPECT_EQ(audio.mode(), Mode::none);
    EXPECT_TRUE(fixture.speech.queue().isEmpty());

    // A new narration clears the old failure.
    audio.speak(entry(Language::en, u"/blog/full/"_s), longArticle());
    EXPECT_EQ(audio.narrationError(), std::nullopt);
}

TEST(DesktopAudioNarration, TitleMarkupIsSpokenWithoutTagsAndShownAsItIs)
{
    NarrationFixture fixture;
    DesktopAudio &audio = fixture.start();
    const QString title = u"Notes on <em>reading</em>"_s;
    audio.speak(entry(Language::en, u"/blog/title/"_s, title), {u"<p>Short body.</p>"_s, {}, {}, {}});
    ASSERT_FALSE(fixture.speech.queue().isEmpty());
    // The title is spoken first, followed by a blank line and the body, all within the first
    // utterance. Tags are removed for speech only; the bar gets the title with its markup.
    EXPECT_TRUE(fixture.speech.queue().first().second.text.startsWith(u"Notes on reading\n\nShort body."_s))
        << fixture.speech.queue().first().second.text.toStdString();
    EXPECT_EQ(audio.playbackTitle(), title);
}

// The desktop's engine is made by the first narration, and lists some voices at once
// (flite's, English) and the rest late (speech-dispatcher's).

const QList<SpeechVoice> listedAtOnce {{u"en-us"_s, u"Kal"_s, u"en-US"_s, Quality::standard}};
// The order matters to the test that lists Chinese on its own, which takes the voice at index 1.
const QList<SpeechVoice> listedLate {
    {u"en-gb"_s, u"Alba"_s, u"en-GB"_s, Quality::standard},
    {u"zh-cn"_s, u"Ting"_s, u"zh-CN"_s, Quality::standard},
};

// The voices are set on the template engine `speech`. startWithLazySpeech() copies them when the
// engine is made, so they have to be in place before the first narration.
struct LateListingFixture : AudioFixture
{
    LateListingFixture()
    {
        speech.installed = listedAtOnce;
        speech.listed = false;
    }
};

struct WaitCase
{
    const char *name;
    Language language;
    std::optional<QString> storedVoice;
    // True when nothing may be queued directly after speak(), because the right voice could still
    // be listed.
    bool waits;
    // Empty: no voice once all are listed, and narration fails.
    std::optional<QString> expectedVoice;
};

void PrintTo(const WaitCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class NarrationWhileVoicesAreListed : public ::testing::TestWithParam<WaitCase>
{
};

TEST_P(NarrationWhileVoicesAreListed, WaitsOnlyForAVoiceThatIsNotListedYet)
{
    const WaitCase &testCase = GetParam();
    LateListingFixture fixture;
    if (testCase.storedVoice)
        fixture.defaults->set(u"desktopSpeechVoice."_s + raw(testCase.language), *testCase.storedVoice);
    DesktopAudio &audio = fixture.startWithLazySpeech();
    audio.speak(entry(testCase.language, u"/blog/late/"_s, u"Late"_s), longArticle());
    // Checked fatally, since madeSpeech is null until the engine has been made and is dereferenced
    // next. From here on the tests look at the made engine and not at `speech`, which was only its
    // template.
    ASSERT_EQ(fixture.speechEnginesMade, 1);
    FakeSpeechEngine &speech = *fixture.madeSpeech;
    // Waiting or not, the narration has started.
    EXPECT_EQ(audio.mode(), Mode::speech);
    EXPECT_TRUE(audio.hasPlayback());
    EXPECT_TRUE(audio.isSpeaking());
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_EQ(audio.playbackTitle(), u"Late"_s);
    // A waiting narration looks the same as a running one from outside; only the engine's empty
    // queue shows the difference.
    EXPECT_EQ(speech.queue().isEmpty(), testCase.waits);

    // The second argument says whether the listing is now complete. Completion is what allows a
    // narration without a voice to fail instead of waiting on.
    speech.listLate(listedLate, true);
    AudioFixture::deliverReports();
    if (testCase.expectedVoice) {
        ASSERT_FALSE(speech.queue().isEmpty());
        for (const auto &[id, utterance] : speech.queue())
            EXPECT_EQ(utterance.voiceId, *testCase.expectedVoice);
        EXPECT_TRUE(audio.isSpeaking());
        EXPECT_EQ(audio.narrationError(), std::nullopt);
        // The narration goes on as any other, to its last utterance.
        while (!speech.queue().isEmpty()) {
            speech.finishFront();
            AudioFixture::deliverReports();
        }
        EXPECT_EQ(audio.mode(), Mode::none);
    } else {
        EXPECT_TRUE(speech.queue().isEmpty());
        EXPECT_EQ(audio.narrationError(), text(DesktopMusicWord::narrationNoVoice, testCase.language));
        EXPECT_EQ(audio.mode(), Mode::none);
    }
    EXPECT_FALSE(audio.hasPlayback());
    EXPECT_FALSE(audio.isSpeaking());
}

// A stored "en-gb" is waited for even though "en-us" could speak at once, so the user's choice
// goes before an early start. Without a stored choice the usual locale "en-us" is enough, and no
// wait is needed. Korean has to wait too, because only a complete listing shows that it has no
// voice.
INSTANTIATE_TEST_SUITE_P(Cases, NarrationWhileVoicesAreListed,
    ::testing::Values(WaitCase {"UsualLocaleListedAtOnceIsSpokenAtOnce", Language::en, std::nullopt, false, u"en-us"_s},
        WaitCase {"StoredVoiceListedAtOnceIsSpokenAtOnce", Language::en, u"en-us"_s, false, u"en-us"_s},
        WaitCase {"StoredVoiceListedLateIsWaitedFor", Language::en, u"en-gb"_s, true, u"en-gb"_s},
        WaitCase {"LanguageListedLateIsWaitedFor", Language::zh, std::nullopt, true, u"zh-cn"_s},
        WaitCase {"LanguageWithoutAVoiceFailsOnceAllAreListed", Language::ko, std::nullopt, true, std::nullopt}),
    [](const ::testing::TestParamInfo<WaitCase> &info) { return std::string(info.param.name); });

// The end of the wait depends on the voice and not on the complete listing: both calls of
// listLate() pass false, and the second one already starts the speech.
TEST(DesktopAudioNarration, AWaitingNarrationIsSpokenAsSoonAsItsVoiceIsListed)
{
    LateListingFixture fixture;
    DesktopAudio &audio = fixture.startWithLazySpeech();
    audio.speak(entry(Language::zh, u"/blog/soon/"_s), longArticle());
    FakeSpeechEngine &speech = *fixture.madeSpeech;
    // Another synthesiser lists first, without Chinese: still waiting.
    speech.listLate({{u"vi-vn"_s, u"Linh"_s, u"vi-VN"_s, Quality::standard}}, false);
    AudioFixture::deliverReports();
    EXPECT_TRUE(speech.queue().isEmpty());
    // Chinese comes before the last synthesiser has listed.
    speech.listLate({listedLate.at(1)}, false);
    AudioFixture::deliverReports();
    ASSERT_FALSE(speech.queue().isEmpty());
    EXPECT_EQ(speech.queue().constFirst().second.voiceId, u"zh-cn"_s);
    EXPECT_TRUE(audio.isPlaying());
}

TEST(DesktopAudioNarration, TheBarActsOnAWaitingNarration)
{
    {
        SCOPED_TRACE("paused while waiting");
        LateListingFixture fixture;
        DesktopAudio &audio = fixture.startWithLazySpeech();
        audio.speak(entry(Language::zh, u"/blog/paused/"_s), longArticle());
        // There is nothing in the engine to pause yet, so the service has to remember the pause
        // itself and apply it when the voice arrives.
        audio.toggle();
        EXPECT_FALSE(audio.isPlaying());
        EXPECT_TRUE(audio.isSpeaking());
        fixture.madeSpeech->listLate(listedLate, true);
        AudioFixture::deliverReports();
        // It is queued paused, and the bar continues it.
        EXPECT_FALSE(fixture.madeSpeech->queue().isEmpty());
        EXPECT_TRUE(fixture.madeSpeech->isPaused());
        audio.toggle();
        EXPECT_TRUE(audio.isPlaying());
        EXPECT_FALSE(fixture.madeSpeech->isPaused());
    }
    {
        SCOPED_TRACE("stopped while waiting");
        LateListingFixture fixture;
        DesktopAudio &audio = fixture.startWithLazySpeech();
        audio.speak(entry(Language::zh, u"/blog/stopped/"_s), longArticle());
        audio.stop();
        EXPECT_FALSE(audio.hasPlayback());
        fixture.madeSpeech->listLate(listedLate, true);
        AudioFixture::deliverReports();
        // The late listing must not revive a narration that was stopped while it waited.
        EXPECT_TRUE(fixture.madeSpeech->queue().isEmpty());
        EXPECT_FALSE(audio.hasPlayback());
        EXPECT_EQ(audio.mode(), Mode::none);
    }
    {
        SCOPED_TRACE("another entry while waiting");
        LateListingFixture fixture;
        DesktopAudio &audio = fixture.startWithLazySpeech();
        audio.speak(entry(Language::zh, u"/blog/first/"_s, u"First"_s), longArticle());
        // English has a listed voice, so this one is queued at once and replaces the waiting
        // Chinese one.
        audio.speak(entry(Language::en, u"/blog/second/"_s, u"Second"_s), longArticle());
        const qsizetype queued = fixture.madeSpeech->queue().size();
        EXPECT_GT(queued, 0);
        fixture.madeSpeech->listLate(listedLate, true);
        AudioFixture::deliverReports();
        // Only the second is spoken.
        EXPECT_EQ(fixture.madeSpeech->queue().size(), queued);
        EXPECT_EQ(fixture.madeSpeech->queue().constFirst().second.voiceId, u"en-us"_s);
        EXPECT_EQ(audio.playbackTitle(), u"Second"_s);
    }
}

TEST(DesktopAudioNarration, TheSpeechEngineIsMadeByTheFirstNarrationAndNotBefore)
{
    LateListingFixture fixture;
    fixture.defaults->set(DesktopAudio::stateKey, QVariantMap {{u"track"_s, u"b"_s}, {u"elapsed"_s, 70.0}});
    DesktopAudio &audio = fixture.startWithLazySpeech();
    // Start-up and music, with every way the bar ends it.
    EXPECT_EQ(audio.track()->id, u"b"_s);
    // Plays, skips, pauses, resumes, stops, and then starts again and chooses a track before the
    // last stop. The two calls of stop() matter most, as they also end narration and could make
    // the engine just to silence it.
    audio.toggle();
    audio.skip(1);
    audio.toggle();
    audio.toggleMusic();
    audio.stop();
    audio.toggle();
    audio.choose(fixture.track(u"d"_s));
    audio.stop();
    EXPECT_EQ(fixture.speechEnginesMade, 0);
    EXPECT_FALSE(fixture.lazySpeech->isMade());

    audio.speak(entry(Language::en, u"/blog/first/"_s), longArticle());
    EXPECT_EQ(fixture.speechEnginesMade, 1);
    EXPECT_FALSE(fixture.madeSpeech->queue().isEmpty());
    audio.stop();
    // The engine outlives stop(), so a second narration uses the same one and the count stays at
    // 1.
    audio.speak(entry(Language::en, u"/blog/second/"_s), longArticle());
    EXPECT_EQ(fixture.speechEnginesMade, 1);
}

TEST(DesktopMusicWord, NoVoiceTextsNameNoParticularSystem)
{
    // Runs through every language, because a text naming one system could remain in a single
    // translation. The check for an empty text comes first, since an empty text would pass the
    // other one unnoticed.
    for (const Language language : allLanguages) {
        const QString noVoice = text(DesktopMusicWord::narrationNoVoice, language);
        EXPECT_FALSE(noVoice.isEmpty());
        EXPECT_FALSE(noVoice.contains(u"Mac"_s)) << noVoice.toStdString();
    }
    EXPECT_EQ(text(DesktopMusicWord::narrationNoVoice, Language::en),
        u"A voice for this article's language is not installed. Add one in the system's speech settings."_s);
}

} // namespace
