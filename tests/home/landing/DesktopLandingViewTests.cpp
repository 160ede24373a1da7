#include "audio/AudioFixture.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingActions.h"
#include "home/landing/LandingEmblem.h"
#include "home/landing/LandingFonts.h"
#include "model/ReaderModelFixture.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiScreenshots.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QStringList sections {u"discover"_s, u"research"_s, u"updates"_s, u"ai"_s, u"explore"_s};
// Below the footer the column keeps this much room.
constexpr int bottomPadding = 40;

class DesktopLandingViewTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(true);
        narration.start();
        writeState(englishState());
        start();
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        appearance->setSetting(AppearanceSetting::light);
    }
    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        modeltest::ReaderModelTest::TearDown();
    }

    DesktopLandingView &makeView(const QString &section, QSize size = {900, 700})
    {
        view = std::make_unique<DesktopLandingView>(
            *m_model, section, [](const Entry &) {}, [](Shelf) {}, [](const QString &) {}, *appearance,
            *narration.audio, m_clock);
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    QString labelText(const QString &name) const
    {
        const auto *label = view->findChild<QLabel *>(name);
        return label ? label->text() : u"(no label "_s + name + u')';
    }

    // The column's left edge in the view.
    int columnLeft() const { return view->column()->mapTo(view.get(), QPoint(0, 0)).x(); }

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    // The audio service the view narrates through; it outlives the view.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<DesktopLandingView> view;
};

TEST_F(DesktopLandingViewTest, ShowsAMastheadOnEverySectionButDiscover)
{
    makeView(u"discover"_s);
    for (const QString &section : sections) {
        view->setSection(section);
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(view->objectName(), u"desktop-landing-"_s + section);
        EXPECT_EQ(view->masthead() == nullptr, section == u"discover"_s);
        ASSERT_TRUE(view->sectionPage());
        EXPECT_EQ(view->sectionPage()->objectName(), section + u"-page"_s);
        ASSERT_TRUE(view->footer());
        if (section != u"discover"_s) {
            ASSERT_TRUE(view->mastheadEmblem());
            EXPECT_EQ(view->mastheadEmblem()->kind(), section);
            EXPECT_EQ(view->mastheadEmblem()->size(), QSize(132, 92));
        }
    }
    EXPECT_EQ(view->objectName(), u"desktop-landing-explore"_s);
    EXPECT_EQ(labelText(u"landing-caption"_s), u"K.M.  /  Reading index"_s);
    EXPECT_EQ(labelText(u"landing-title"_s), u"Explore"_s);
    EXPECT_EQ(labelText(u"landing-focus"_s), u"Find, revisit, and save"_s);
    EXPECT_EQ(labelText(u"landing-intro"_s), u"Search articles, papers, books, reflections, and skills."_s);
    EXPECT_EQ(labelText(u"landing-tagline"_s), u"K.M.  /  Research · Practice · Reflection"_s);
    EXPECT_EQ(labelText(u"landing-version"_s), u"V"_s + m_model->version());
    EXPECT_EQ(view->findChild<QLabel *>(u"landing-title"_s)->textFormat(), Qt::PlainText);
}

TEST_F(DesktopLandingViewTest, TintsTheSkillLibraryEmblemViolet)
{
    makeView(u"ai"_s);
    EXPECT_EQ(view->mastheadEmblem()->color(), QColor::fromRgb(0x5E55EC));
    view->setSection(u"updates"_s);
    EXPECT_EQ(view->mastheadEmblem()->color(), QColor::fromRgb(0x2456AE));
}

TEST_F(DesktopLandingViewTest, PadsTheSidesByWidth)
{
    struct Case
    {
        int width;
        int padding;
    };
    makeView(u"research"_s);
    for (const Case c : {Case {599, 24}, Case {600, 42}, Case {1120, 42}}) {
        view->resize(c.width, 700);
        waitUntil([&] { return view->topAnchor()->x() == view->horizontalPadding(); });
        EXPECT_EQ(view->horizontalPadding(), c.padding) << c.width;
        EXPECT_EQ(view->topAnchor()->x(), c.padding) << c.width;
        EXPECT_EQ(view->masthead()->x(), c.padding) << c.width;
    }
}

TEST_F(DesktopLandingViewTest, KeepsTheColumnAtMostItsMaximumWidthAndCentred)
{
    makeView(u"research"_s, {1500, 900});
    waitUntil([this] { return view->column()->width() == 1120; });
    const int viewport = view->scrollArea()->viewport()->width();
    EXPECT_EQ(view->column()->width(), 1120);
    EXPECT_NEAR(columnLeft(), (viewport - 1120) / 2, 1);

    view->resize(800, 900);
    waitUntil([this] { return view->column()->width() == view->scrollArea()->viewport()->width(); });
    EXPECT_EQ(view->column()->width(), view->scrollArea()->viewport()->width());
    EXPECT_EQ(columnLeft(), 0);
}

TEST_F(DesktopLandingViewTest, ScrollsBackToTheTopOnASectionChangeAndKeepsTheState)
{
    makeView(u"research"_s, {700, 260});
    view->changeState([](LandingViewState &state) {
        state.researchTab = u"papers"_s;
        state.researchCategory = u"Method"_s;
        state.search = u"governance"_s;
    });
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    waitUntil([bar] { return bar->maximum() > 100; });
    ASSERT_GT(bar->maximum(), 100) << "the page must be taller than the window";
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), view->topAnchor()->y());

    view->setSection(u"updates"_s);
    waitUntil([&] { return bar->value() == view->topAnchor()->y(); });
    EXPECT_EQ(bar->value(), view->topAnchor()->y());
    EXPECT_LT(bar->value(), 40);
    EXPECT_EQ(view->state().researchTab, u"papers"_s);
    EXPECT_EQ(view->state().researchCategory, u"Method"_s);
    EXPECT_EQ(view->state().search, u"governance"_s);
}

TEST_F(DesktopLandingViewTest, ALanguageChangeClearsTheCategoriesButNotTheTabsOrTheQuery)
{
    makeView(u"research"_s, {700, 260});
    view->changeState([](LandingViewState &state) {
        state.researchTab = u"papers"_s;
        state.researchCategory = u"Method"_s;
        state.updateCategory = u"Travel"_s;
        state.aiTab = u"updates"_s;
        state.aiCategory = u"Writing"_s;
        state.search = u"governance"_s;
        state.searchShelf = u"journal"_s;
    });
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    waitUntil([bar] { return bar->maximum() > 100; });
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), view->topAnchor()->y());

    m_model->setLanguage(Language::th);
    waitUntil([&] { return bar->value() == view->topAnchor()->y(); });
    const LandingViewState &state = view->state();
    EXPECT_EQ(state.researchCategory, QString());
    EXPECT_EQ(state.updateCategory, QString());
    EXPECT_EQ(state.aiCategory, QString());
    EXPECT_EQ(state.researchTab, u"papers"_s);
    EXPECT_EQ(state.aiTab, u"updates"_s);
    EXPECT_EQ(state.search, u"governance"_s);
    EXPECT_EQ(state.searchShelf, u"journal"_s);
    EXPECT_EQ(bar->value(), view->topAnchor()->y());
    EXPECT_EQ(labelText(u"landing-title"_s), u"งานวิจัย"_s);
}

// A run first clears the lists; a run starts exactly when the key (language, query,
// scope) changes.
TEST_F(DesktopLandingViewTest, RestartsTheSearchWhenItsKeyChanges)
{
    makeView(u"explore"_s);
    const Entry stale = entry(Language::en, modeltest::firstLight);
    const auto plant = [&] {
        view->changeState([&](LandingViewState &state) {
            state.searchResults = {stale};
            state.searching = true;
        });
    };
    plant();
    view->changeState([](LandingViewState &state) { state.researchTab = u"papers"_s; });
    EXPECT_EQ(view->state().searchResults.size(), 1) << "not a key change";

    view->changeState([](LandingViewState &state) { state.search = u"light"_s; });
    EXPECT_TRUE(view->state().searchResults.isEmpty());
    EXPECT_TRUE(view->state().searching) << "waiting before it asks the sources";

    plant();
    view->changeState([](LandingViewState &state) { state.searchShelf = u"skill"_s; });
    EXPECT_TRUE(view->state().searchResults.isEmpty());

    plant();
    m_model->setLanguage(Language::ja);
    EXPECT_TRUE(view->state().searchResults.isEmpty()) << "the language is part of the key";
}

TEST_F(DesktopLandingViewTest, FocusesTheSearchOnlyOnTheExploreSection)
{
    makeView(u"research"_s);
    NotificationHub::instance().post(NotificationName::desktopSearchFocus);
    EXPECT_FALSE(view->state().searchFocused);
    view->setSection(u"explore"_s);
    EXPECT_FALSE(view->state().searchFocused) << "nothing is remembered for later";
    NotificationHub::instance().post(NotificationName::desktopSection, {{NotificationHub::objectKey, u"explore"_s}});
    EXPECT_FALSE(view->state().searchFocused) << "another notification";
    NotificationHub::instance().post(NotificationName::desktopSearchFocus);
    EXPECT_TRUE(view->state().searchFocused);
}

// Scrolled as far as it goes, every page ends at its footer and the column's bottom
// padding: nothing the page does not show adds to its height.
TEST_F(DesktopLandingViewTest, EndsEveryPageAtItsFooter)
{
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        m_model->setLanguage(language);
        for (const QSize size : {QSize(1000, 500), QSize(560, 500)}) {
            for (const QString &section : sections) {
                SCOPED_TRACE(
                    raw(language).toStdString() + " " + section.toStdString() + " " + std::to_string(size.width()));
                makeView(section, size);
                QScrollBar *bar = view->scrollArea()->verticalScrollBar();
                QWidget *viewport = view->scrollArea()->viewport();
                const auto footerBottom
                    = [&] { return view->footer()->mapTo(viewport, QPoint(0, view->footer()->height())).y(); };
                waitUntil([&] { return bar->maximum() > 0; });
                ASSERT_GT(bar->maximum(), 0) << "the page must be taller than the window";
                // Rows built as they come into view may lengthen the page: follow its end. The
                // cap is short, as the layout that follows a scroll is long done by then.
                const bool ends = QTest::qWaitFor(
                    [&] {
                        bar->setValue(bar->maximum());
                        return footerBottom() + bottomPadding == viewport->height();
                    },
                    3000);
                EXPECT_TRUE(ends) << "the footer ends " << viewport->height() - bottomPadding - footerBottom()
                                  << " points above its place";
            }
        }
    }
}

TEST_F(DesktopLandingViewTest, ColoursThePageByAppearance)
{
    makeView(u"research"_s);
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor::fromRgb(0xFFFFFF));
    EXPECT_EQ(view->palette().color(QPalette::WindowText), QColor::fromRgb(0x000000));
    EXPECT_EQ(view->landingPalette().c(LandingPalette::mutedText), QColor::fromRgb(0x5D636A));
    appearance->setSetting(AppearanceSetting::dark);
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor::fromRgb(0x1F2022));
    EXPECT_EQ(view->palette().color(QPalette::WindowText), QColor::fromRgb(0xFFFFFF));
    EXPECT_EQ(view->findChild<QLabel *>(u"landing-caption"_s)->palette().color(QPalette::WindowText),
        QColor::fromRgb(0xA7CBFF));
    EXPECT_EQ(view->mastheadEmblem()->color(), QColor::fromRgb(0xA7CBFF));
}

TEST(LandingEntryTitles, UseTheSerifDesignForEnglishVietnameseAndIndonesian)
{
    for (const Language language : allLanguages) {
        const bool serif = language == Language::en || language == Language::vi || language == Language::id;
        const QFont font = LandingFonts::entryTitle(language, 17);
        EXPECT_EQ(font.families().first() == u"Noto Serif"_s, serif) << raw(language).toStdString();
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
}

TEST_F(DesktopLandingViewTest, SavesScreenshotsOfTheFrame)
{
    for (const Language language : {Language::en, Language::th}) {
        m_model->setLanguage(language);
        for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
            appearance->setSetting(setting);
            makeView(u"research"_s, {1000, 640});
            const QImage image = view->grab().toImage();
            const QColor corner = image.pixelColor(2, 2);
            EXPECT_EQ(corner, setting == AppearanceSetting::dark ? QColor::fromRgb(0x1F2022) : QColor(Qt::white));
            testing::saveScreenshot(image, u"landing-frame-"_s + raw(language) + u'-' + raw(setting));
        }
    }
    makeView(u"discover"_s, {1000, 400});
    testing::saveScreenshot(*view, u"landing-frame-discover"_s);
}

TEST_F(DesktopLandingViewTest, ReadsAloudThroughTheAudioServiceItIsGiven)
{
    nvl::testing::AudioFixture other;
    for (nvl::testing::AudioFixture *fixture : {&narration, &other})
        fixture->speech.installed = {{u"en-us"_s, u"Kal"_s, u"en-US"_s, SpeechVoice::Quality::standard}};
    other.start();
    DesktopLandingView &first = makeView(u"discover"_s);
    DesktopLandingView second(
        *m_model, u"explore"_s, [](const Entry &) {}, [](Shelf) {}, [](const QString &) {}, *appearance, *other.audio,
        m_clock);
    const Entry blog = entry(Language::en, modeltest::fixtureBlog);

    second.actions().readAloud(blog);
    EXPECT_TRUE(other.audio->isSpeaking());
    EXPECT_EQ(other.audio->playbackTitle(), blog.title);
    EXPECT_FALSE(other.speech.queue().isEmpty());
    EXPECT_FALSE(narration.audio->hasPlayback());

    first.actions().readAloud(blog);
    EXPECT_TRUE(narration.audio->isSpeaking());
    EXPECT_EQ(narration.audio->playbackTitle(), blog.title);
    EXPECT_TRUE(other.audio->isPlaying()) << "the other view's narration goes on";
}

} // namespace
} // namespace nvl
