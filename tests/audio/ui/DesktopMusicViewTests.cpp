#include "../AudioFixture.h"
#include "audio/DesktopMusicWord.h"
#include "audio/ui/DesktopMusicAccent.h"
#include "audio/ui/DesktopMusicPlayback.h"
#include "audio/ui/DesktopMusicQueue.h"
#include "audio/ui/DesktopMusicView.h"
#include "audio/ui/DesktopRecordSleeve.h"
#include "library/Article.h"
#include "library/Entry.h"
#include "library/Site.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

// The window colours the shell gives its pages, in one scheme.
QPalette windowPalette(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(31, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::Base, dark ? QColor(31, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::Button, dark ? QColor(42, 43, 46) : QColor(0xf2, 0xf2, 0xf4));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xe8, 0xe8, 0xea) : QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Text, dark ? QColor(0xe8, 0xe8, 0xea) : QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::ButtonText, dark ? QColor(0xe8, 0xe8, 0xea) : QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8a, 0x8a, 0x8e));
    return palette;
}

// The music page over the audio tests' fakes: by default the bundled music (nine tracks,
// seven with covers), played by fake players under a manual clock.
struct MusicPage : AudioFixture
{
    std::unique_ptr<DesktopMusicView> view;

    explicit MusicPage(bool bundled = true)
    {
        if (bundled)
            catalog = DesktopMusicCatalog::bundled();
    }

    DesktopMusicView &open(
        Language language = Language::en, QSize size = {1000, 1100}, ColorScheme scheme = ColorScheme::light)
    {
        if (!audio)
            start();
        view = std::make_unique<DesktopMusicView>(*audio, language);
        view->setPalette(windowPalette(scheme));
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }

    DesktopMusicPlayback &panel() const { return *view->playback(); }

    DesktopMusicTrackRow *row(const QString &id) const
    {
        return view->findChild<DesktopMusicTrackRow *>(u"desktop-music-track-"_s + id);
    }
};

TEST(DesktopMusicView, TimeTable)
{
    const QList<std::pair<double, QString>> cases {
        {0, u"0:00"_s},
        {59.9, u"0:59"_s},
        {61, u"1:01"_s},
        {3600, u"60:00"_s},
        {-5, u"0:00"_s},
        {std::numeric_limits<double>::quiet_NaN(), u"0:00"_s},
        {std::numeric_limits<double>::infinity(), u"0:00"_s},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(DesktopMusicView::time(seconds), expected) << seconds;
}

TEST(DesktopMusicView, BylineLeavesOutEmptyPartsAndAnAlbumEqualToTheArtist)
{
    const auto byline = [](const QString &artist, const QString &album) {
        return DesktopMusicView::byline({u"id"_s, u"Title"_s, artist, album, u"id.ogg"_s, std::nullopt});
    };
    EXPECT_EQ(byline(u"A"_s, u"B"_s), u"A · B"_s);
    EXPECT_EQ(byline(u"A"_s, u"A"_s), u"A"_s);
    EXPECT_EQ(byline(QString(), u"B"_s), u"B"_s);
    EXPECT_EQ(byline(QString(), QString()), QString());
}

TEST(DesktopMusicView, NumbersHaveAtLeastTwoDigits)
{
    EXPECT_EQ(DesktopMusicView::number(1), u"01"_s);
    EXPECT_EQ(DesktopMusicView::number(10), u"10"_s);
    EXPECT_EQ(DesktopMusicView::number(100), u"100"_s);
}

TEST(DesktopMusicView, WithoutAPlaylistThePagesOwnWordsStandIn)
{
    const DesktopMusicCatalog none;
    EXPECT_EQ(DesktopMusicView::playlistTexts(none, Language::en).title, u"Playlist"_s);
    EXPECT_EQ(DesktopMusicView::playlistTexts(none, Language::en).description, u"Nine songs I keep coming back to."_s);
    EXPECT_EQ(DesktopMusicView::playlistTexts(none, Language::ko).title, u"재생목록"_s);
    EXPECT_EQ(DesktopMusicView::playlistTexts(none, Language::ko).description, u"요즘 자주 듣는 아홉 곡."_s);

    DesktopMusicCatalog englishOnly;
    englishOnly.playlists.append({u"p"_s, {}, {{u"en"_s, {u"Evenings"_s, u"For reading."_s}}}});
    for (Language language : allLanguages)
        EXPECT_EQ(DesktopMusicView::playlistTexts(englishOnly, language).title, u"Evenings"_s)
            << raw(language).toStdString();
}

TEST(DesktopMusicView, TheWordTableHasEveryPageWordInEveryLanguage)
{
    EXPECT_EQ(text(DesktopMusicWord::music, Language::zh), u"音乐"_s);
    EXPECT_EQ(text(DesktopMusicWord::currentTrack, Language::en), u"Current track"_s);
    EXPECT_EQ(text(DesktopMusicWord::repeatOne, Language::ja), u"1曲リピート"_s);
    EXPECT_EQ(text(DesktopMusicWord::off, Language::id), u"Nonaktif"_s);
    for (int word = int(DesktopMusicWord::music); word <= int(DesktopMusicWord::repeatOne); ++word) {
        for (Language language : allLanguages)
            EXPECT_FALSE(text(DesktopMusicWord(word), language).isEmpty()) << word;
    }
}

TEST(DesktopMusicView, FooterNamesTheAuthorAndTheHostInCapitals)
{
    EXPECT_EQ(DesktopMusicView::footerText(), u"ORLEN BRAMEL K.M. · "_s + websiteHost().toUpper());
}

TEST(DesktopMusicView, TheSleeveCountsTheLoadedTrack)
{
    MusicPage page;
    DesktopAudio &audio = page.start();
    ASSERT_EQ(audio.tracks().size(), 9);
    audio.choose(audio.tracks().at(2));
    page.open();
    ASSERT_NE(page.view->sleeve(), nullptr);
    EXPECT_EQ(page.view->sleeve()->counterText(), u"03 / 09"_s);
    EXPECT_EQ(page.view->queue()->countLabel()->text(), u"09"_s);
    EXPECT_EQ(page.view->queue()->rows().size(), 9);
}

TEST(DesktopMusicView, ARowClickChoosesAndPlaysItsTrack)
{
    MusicPage page;
    page.open();
    DesktopAudio &audio = *page.audio;
    const DesktopMusicTrack fifth = audio.tracks().at(4);
    DesktopMusicTrackRow *row = page.row(fifth.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->symbol(), u"play"_s);

    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());

    ASSERT_TRUE(audio.track().has_value());
    EXPECT_EQ(audio.track()->id, fifth.id);
    EXPECT_TRUE(audio.musicIsPlaying());
    EXPECT_TRUE(row->isChecked());
    EXPECT_EQ(row->symbol(), u"waveform"_s);
    EXPECT_EQ(page.panel().titleLabel()->text(), fifth.title);
    EXPECT_EQ(page.view->sleeve()->counterText(), u"05 / 09"_s);
    for (DesktopMusicTrackRow *other : page.view->queue()->rows()) {
        if (other != row) {
            EXPECT_FALSE(other->isChecked()) << other->objectName().toStdString();
            EXPECT_EQ(other->symbol(), u"play"_s);
        }
    }

    // Paused, the current row ends in a check mark.
    audio.toggleMusic();
    EXPECT_EQ(row->symbol(), u"checkmark"_s);
    EXPECT_TRUE(row->isChecked());
}

TEST(DesktopMusicView, SliderIsDisabledWhileNothingIsLoadedInThePlayer)
{
    MusicPage page(false);
    page.players.unopenable.insert(u"a.ogg"_s);
    page.open();
    ASSERT_EQ(page.audio->duration(), 0);
    QSlider *slider = page.panel().progress();
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1 * DesktopMusicPlayback::sliderScale);
    EXPECT_EQ(page.panel().elapsedLabel()->text(), u"0:00"_s);
    EXPECT_EQ(page.panel().durationLabel()->text(), u"0:00"_s);
    // The track cannot be opened: the error line shows, and the controls stay enabled.
    EXPECT_TRUE(page.panel().errorLine()->isVisible());
    EXPECT_TRUE(page.panel().playButton()->isEnabled());
    EXPECT_EQ(slider->objectName(), u"desktop-music-progress"_s);
    EXPECT_EQ(slider->accessibleName(), u"Playback position"_s);
}

// Reading down the page with the wheel passes over the playback bar: it scrolls the page
// and seeks nowhere until the listener has chosen the bar.
TEST(DesktopMusicView, TheWheelOverTheBarScrollsThePageUntilTheBarIsChosen)
{
    MusicPage page(false);
    DesktopMusicView &view = page.open(Language::en, {1000, 500});
    DesktopAudio &audio = *page.audio;
    audio.toggleMusic();
    page.players.current()->play(12.3);
    page.clock.advance(DesktopAudio::tickInterval);
    QSlider *slider = page.panel().progress();
    ASSERT_TRUE(slider->isEnabled());
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Nothing chosen: the page's first control may hold the focus it got on showing.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    view.ensureWidgetVisible(slider, 0, 0);
    QScrollBar *bar = view.verticalScrollBar();
    const int top = bar->value();
    ASSERT_LT(top, bar->maximum()) << "the page is too short to scroll";

    const auto turnWheel = [slider] {
        const QPointF centre = QRectF(slider->rect()).center();
        QWheelEvent event(centre, slider->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &event);
    };
    turnWheel();
    EXPECT_EQ(audio.elapsed(), 12.3) << "the wheel sought";
    EXPECT_GT(bar->value(), top);

    slider->setFocus(Qt::TabFocusReason);
    turnWheel();
    EXPECT_NE(audio.elapsed(), 12.3) << "the chosen bar ignored the wheel";
}

TEST(DesktopMusicView, TheClockMovesTheSliderWithoutSeekingAndTheListenerSeeks)
{
    MusicPage page(false);
    page.open();
    DesktopAudio &audio = *page.audio;
    QSlider *slider = page.panel().progress();
    audio.toggleMusic();
    ASSERT_TRUE(audio.musicIsPlaying());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->maximum(), 300 * DesktopMusicPlayback::sliderScale);
    EXPECT_EQ(page.saved().value(u"elapsed"_s).toDouble(), 0.0);

    page.players.current()->play(12.3);
    page.clock.advance(DesktopAudio::tickInterval);

    EXPECT_EQ(audio.elapsed(), 12.3);
    EXPECT_EQ(slider->value(), 12300);
    EXPECT_EQ(page.panel().elapsedLabel()->text(), u"0:12"_s);
    EXPECT_EQ(page.panel().durationLabel()->text(), u"5:00"_s);
    // A seek saves the player state at once; the first tick does not, so nothing sought.
    EXPECT_EQ(page.saved().value(u"elapsed"_s).toDouble(), 0.0);

    // The listener moves the slider: the service seeks there and saves.
    slider->setFocus();
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const double sought = double(slider->value()) / DesktopMusicPlayback::sliderScale;
    EXPECT_GT(sought, 12.3);
    EXPECT_DOUBLE_EQ(audio.elapsed(), sought);
    EXPECT_DOUBLE_EQ(page.players.current()->currentTime(), sought);
    EXPECT_DOUBLE_EQ(page.saved().value(u"elapsed"_s).toDouble(), sought);
}

TEST(DesktopMusicView, NarrationShowsTheCurrentTrackAndPlayStartsTheMusic)
{
    MusicPage page(false);
    page.speech.installed = {{u"en-us"_s, u"Kal"_s, u"en-US"_s, SpeechVoice::Quality::standard}};
    page.open();
    DesktopAudio &audio = *page.audio;
    Entry entry;
    entry.key = {Language::en, u"/blog/narrated/"_s};
    entry.title = u"Narrated"_s;
    audio.speak(entry, {u"<p>A sentence that is read aloud.</p>"_s, {}, {}, {}});
    AudioFixture::deliverReports();
    ASSERT_TRUE(audio.isSpeaking());
    ASSERT_TRUE(audio.isPlaying());

    EXPECT_EQ(page.panel().statusLabel()->text(), u"Current track"_s);
    EXPECT_EQ(page.panel().playButton()->property("symbol").toString(), u"play.fill"_s);
    EXPECT_EQ(page.panel().playButton()->toolTip(), u"Play"_s);

    QTest::mouseClick(page.panel().playButton(), Qt::LeftButton);
    AudioFixture::deliverReports();

    EXPECT_FALSE(audio.isSpeaking());
    EXPECT_TRUE(audio.musicIsPlaying());
    EXPECT_TRUE(page.speech.queue().isEmpty());
    EXPECT_EQ(page.panel().statusLabel()->text(), u"Now playing"_s);
    EXPECT_EQ(page.panel().playButton()->property("symbol").toString(), u"pause.fill"_s);
    EXPECT_EQ(page.panel().playButton()->toolTip(), u"Pause"_s);
}

TEST(DesktopMusicView, RepeatAndShuffleShowTheirSettings)
{
    MusicPage page(false);
    page.open();
    DesktopAudio &audio = *page.audio;
    QToolButton *repeat = page.panel().repeatButton();
    EXPECT_EQ(repeat->toolTip(), u"Repeat off"_s);
    EXPECT_EQ(repeat->property("symbol").toString(), u"repeat"_s);
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_EQ(audio.repeatMode(), DesktopAudio::RepeatMode::all);
    EXPECT_EQ(repeat->toolTip(), u"Repeat playlist"_s);
    EXPECT_EQ(repeat->property("symbol").toString(), u"repeat"_s);
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_EQ(repeat->toolTip(), u"Repeat track"_s);
    EXPECT_EQ(repeat->property("symbol").toString(), u"repeat.1"_s);

    QToolButton *shuffle = page.panel().shuffleButton();
    EXPECT_EQ(shuffle->accessibleDescription(), u"Off"_s);
    QTest::mouseClick(shuffle, Qt::LeftButton);
    EXPECT_TRUE(audio.isShuffled());
    EXPECT_EQ(shuffle->accessibleDescription(), u"On"_s);

    QTest::mouseClick(page.panel().nextButton(), Qt::LeftButton);
    EXPECT_NE(audio.track()->id, u"a"_s);
}

TEST(DesktopMusicView, ANarrowColumnStacksTheSleeveAboveThePanel)
{
    MusicPage page;
    DesktopMusicView &view = page.open(Language::en, {1000, 1100});
    EXPECT_TRUE(view.sideBySide());
    EXPECT_EQ(view.sleeve()->width(), DesktopMusicView::sleeveBesideWidth);

    // The frame around the viewport and the scroll bar: what the column loses besides its padding.
    const int chrome = view.width() - view.viewport()->width();
    view.resize(DesktopMusicView::sideBySideMinimum + 60 + chrome, 1100);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.column()->width(), DesktopMusicView::sideBySideMinimum);
    EXPECT_TRUE(view.sideBySide());

    view.resize(DesktopMusicView::sideBySideMinimum - 1 + 60 + chrome, 1100);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.column()->width(), DesktopMusicView::sideBySideMinimum - 1);
    EXPECT_FALSE(view.sideBySide());
    EXPECT_EQ(view.sleeve()->width(), view.column()->width());
}

TEST(DesktopMusicView, TheColumnIsAtMostAThousandWideAndCentred)
{
    MusicPage page;
    DesktopMusicView &view = page.open(Language::en, {1400, 1100});
    EXPECT_EQ(view.column()->width(), DesktopMusicView::columnMaximum);
    const int left = view.column()->mapTo(view.viewport(), QPoint(0, 0)).x();
    const int right = view.viewport()->width() - left - view.column()->width();
    EXPECT_LE(std::abs(left - right), 1);
}

TEST(DesktopMusicView, AnEmptyCatalogueShowsTheEmptyPanelAndNoPlaylist)
{
    MusicPage page(false);
    page.catalog = page.folder.withTracks({});
    DesktopMusicView &view = page.open();
    ASSERT_NE(view.emptyPanel(), nullptr);
    auto *title = view.emptyPanel()->findChild<QLabel *>(u"desktop-music-empty-title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"No offline music"_s);
    EXPECT_EQ(view.queue(), nullptr);
    EXPECT_EQ(view.sleeve(), nullptr);
    EXPECT_EQ(view.playback(), nullptr);
    EXPECT_EQ(view.findChild<QSlider *>(), nullptr);
}

TEST(DesktopMusicView, ALanguageChangeRebuildsEveryText)
{
    MusicPage page;
    DesktopMusicView &view = page.open(Language::en);
    EXPECT_EQ(view.playback()->statusLabel()->text(), u"Current track"_s);
    view.setLanguage(Language::zh);
    EXPECT_EQ(view.language(), Language::zh);
    EXPECT_EQ(view.playback()->statusLabel()->text(), u"当前曲目"_s);
}

// The accent's pixel in the middle of the play button's circle, left of its glyph.
QColor playButtonPixel(DesktopMusicView &view, const QImage &shot)
{
    QAbstractButton *play = view.playback()->playButton();
    const QPoint inside = play->mapTo(&view, QPoint(6, play->height() / 2));
    const QPoint pixel = inside * shot.devicePixelRatio();
    if (!shot.rect().contains(pixel))
        return {};
    return shot.pixelColor(pixel);
}

TEST(DesktopMusicView, SwitchingToDarkRecoloursThePageAtOnce)
{
    MusicPage page;
    DesktopMusicView &view = page.open(Language::en, {1000, 1100}, ColorScheme::light);
    QImage shot = view.grab().toImage();
    EXPECT_EQ(playButtonPixel(view, shot).rgb(), desktopMusicAccent(ColorScheme::light).rgb());

    view.setPalette(windowPalette(ColorScheme::dark));
    shot = view.grab().toImage();
    EXPECT_EQ(playButtonPixel(view, shot).rgb(), desktopMusicAccent(ColorScheme::dark).rgb());
    EXPECT_EQ(shot.pixelColor(2, 2).rgb(), QColor(31, 32, 34).rgb());
}

struct ScreenCase
{
    const char *name;
    Language language;
    QSize size;
    ColorScheme scheme;
};

void PrintTo(const ScreenCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class MusicPageScreens : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(MusicPageScreens, DrawsThePageWithTheAccentAtThePlayButton)
{
    const ScreenCase &testCase = GetParam();
    MusicPage page;
    DesktopAudio &audio = page.start();
    audio.choose(audio.tracks().at(2));
    page.players.current()->play(83);
    page.clock.advance(DesktopAudio::tickInterval);
    DesktopMusicView &view = page.open(testCase.language, testCase.size, testCase.scheme);
    EXPECT_EQ(view.sideBySide(), testCase.size.width() >= 700);

    const QImage shot = view.grab().toImage();
    saveScreenshot(shot, u"music-"_s + QString::fromLatin1(testCase.name));
    const QColor accent = desktopMusicAccent(testCase.scheme);
    const QColor probe = playButtonPixel(view, shot);
    EXPECT_LE(std::abs(probe.red() - accent.red()), 2) << probe.name().toStdString();
    EXPECT_LE(std::abs(probe.green() - accent.green()), 2) << probe.name().toStdString();
    EXPECT_LE(std::abs(probe.blue() - accent.blue()), 2) << probe.name().toStdString();
    // The page's paper at the top left corner.
    const QColor paper = shot.pixelColor(2, 2);
    EXPECT_EQ(paper.rgb(), (testCase.scheme == ColorScheme::dark ? QColor(31, 32, 34) : QColor(Qt::white)).rgb());
    // The accent is the scheme's own: it reads on the paper as text does (the play
    // button's glyph is the paper on the accent).
    EXPECT_GE(contrastRatio(probe, paper), 4.5) << probe.name().toStdString() << " on " << paper.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(DesktopMusicView, MusicPageScreens,
    ::testing::Values(ScreenCase {"wide-light-en", Language::en, {1000, 1150}, ColorScheme::light},
        ScreenCase {"narrow-dark-en", Language::en, {520, 1450}, ColorScheme::dark},
        ScreenCase {"wide-light-th", Language::th, {1000, 1150}, ColorScheme::light},
        ScreenCase {"narrow-dark-zh", Language::zh, {520, 1450}, ColorScheme::dark}),
    [](const auto &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

class EmptyMusicPageScreens : public ::testing::TestWithParam<Language>
{
};

TEST_P(EmptyMusicPageScreens, DrawsTheEmptyPanel)
{
    MusicPage page(false);
    page.catalog = page.folder.withTracks({});
    DesktopMusicView &view = page.open(GetParam(), {800, 700});
    ASSERT_NE(view.emptyPanel(), nullptr);
    EXPECT_TRUE(view.emptyPanel()->isVisible());
    const QImage shot = view.grab().toImage();
    saveScreenshot(shot, u"music-empty-"_s + raw(GetParam()));
    EXPECT_EQ(shot.pixelColor(2, 2).rgb(), QColor(Qt::white).rgb());
}

INSTANTIATE_TEST_SUITE_P(DesktopMusicView, EmptyMusicPageScreens,
    ::testing::Values(Language::en, Language::th, Language::zh),
    [](const auto &info) { return raw(info.param).toStdString(); });

} // namespace
