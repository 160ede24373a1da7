#include "MainViewFixture.h"
#include "home/collections/DesktopCollectionView.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingActions.h"

namespace nvl::shelltest {

namespace {

// The main view hands its pages the services it is given: the fixture's own user
// defaults and its own audio service, never the process's.
using MainViewServicesTest = MainViewFixture;

TEST_F(MainViewServicesTest, CollectionPagesKeepTheirStyleInTheViewsUserDefaults)
{
    m_defaults.set(DesktopCollectionView::styleKey, raw(CollectionStyle::grid));
    start();
    view().openShelf(Shelf::saved);
    auto *saved = qobject_cast<DesktopCollectionView *>(view().routePage());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->style(), CollectionStyle::grid);

    saved->setStyle(CollectionStyle::compact);
    EXPECT_EQ(m_defaults.value(DesktopCollectionView::styleKey).toString(), raw(CollectionStyle::compact));

    // The recent page reads the same store.
    view().openShelf(Shelf::recent);
    auto *recent = qobject_cast<DesktopCollectionView *>(view().routePage());
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->shelf(), Shelf::recent);
    EXPECT_EQ(recent->style(), CollectionStyle::compact);
}

TEST_F(MainViewServicesTest, TheLandingPageNarratesThroughTheViewsAudioService)
{
    m_audio.speech.installed = {{u"en-us"_s, u"Kal"_s, u"en-US"_s, SpeechVoice::Quality::standard}};
    start();
    ASSERT_TRUE(testing::spinUntil([this] { return model().active().has_value() && !model().listing(); }));
    auto *landing = qobject_cast<DesktopLandingView *>(view().landingLayer());
    ASSERT_NE(landing, nullptr);
    EXPECT_FALSE(view().playbackBar()->isVisible());

    const Entry entry = *model().active();
    landing->actions().readAloud(entry);
    EXPECT_TRUE(audio().isSpeaking());
    EXPECT_EQ(audio().playbackTitle(), entry.title);
    EXPECT_FALSE(m_audio.speech.queue().isEmpty());
    // The playback bar follows the same service.
    EXPECT_TRUE(view().playbackBar()->isVisible());
}

} // namespace

} // namespace nvl::shelltest
