/*
 * Drives the desktop about page as a real, shown widget and checks its motion control, jumps,
 * layout, contact actions, accessibility and drawn pixels. The fixture supplies a temporary
 * settings file, a recording opener, a fake transport and a manual clock. A test first sets its
 * overrides, stored preference, address or editions and then calls show(), which gathers them
 * through services() while building a new page. It then finds widgets by object name and clicks,
 * scrolls or grabs them. Changes to layout and scrolling may need the event loop, so helpers and
 * tests spin until the expected state is reached.
 */
#include "about/profile/DesktopProfileRoleLine.h"
#include "about/profile/DesktopProfileView.h"
#include "platform/MailLink.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/TextSize.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "support/RecordingUrlOpener.h"
#include "support/TaskOutcome.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The expected background: compared exactly at the window's corners and used as the base colour of
// the contrast checks.
const QColor paper(7, 7, 7);
const QColor primaryInk(245, 245, 243);

class DesktopProfileViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its settings folder.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.json"_s));
        // Pins the scene phase and the motion setting, so the machine running the tests does not
        // decide the outcome. A test that needs other values overrides them again before show().
        ScenePhaseWatch::setOverride(ScenePhase::active);
        ReduceMotion::setOverride(false);
        TextSizeSetting::setOverride(std::nullopt);
    }
    void TearDown() override
    {
        // The window takes the page with it, so the page is gone before the overrides are lifted
        // and does not react to them.
        window.reset();
        ScenePhaseWatch::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
        TextSizeSetting::setOverride(std::nullopt);
    }

    // The callbacks capture the fixture and the clock is passed by address, so a page must not
    // outlive the fixture. There is no player factory and no poster path; the copying test expects
    // a film started this way to end as failed.
    DesktopProfileView::Services services()
    {
        return {.urlOpener = opener,
            .copyText = [this](const QString &text) { copied.append(text); },
            .stopAudio = [this] { ++audioStops; },
            .film = {.transport = std::make_shared<testing::FakeTransport>(site),
                .makePlayer = nullptr,
                .clock = &clock,
                .posterPath = {}},
            .contactAddress = contactAddress,
            .editions = editions};
    }

    // The page alone in a window of `size`, shown and laid out.
    DesktopProfileView &show(Language language, QSize size = {1320, 860})
    {
        // The assignment deletes the previous window and, as its child, the previous page. Widget
        // pointers fetched before a second show() are dead afterwards and must be looked up again.
        window = std::make_unique<QWidget>();
        window->resize(size);
        page = new DesktopProfileView(language, *defaults, services(), window.get());
        // The window has no layout, so the page has to be sized by hand here and in resize().
        page->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The pinned chapters measure their visuals once shown; the page then takes their height.
        if (QScrollArea *scroll = page->scrollArea()) {
            // The layout counts as settled once the content is as tall as its own heightForWidth()
            // asks. Positions read earlier could still move. Without a profile there is no scroll
            // area and nothing to wait for.
            QWidget *holder = scroll->widget();
            EXPECT_TRUE(
                testing::spinUntil([&] { return holder->height() == holder->heightForWidth(holder->width()); }));
        }
        return *page;
    }

    void resize(QSize size)
    {
        window->resize(size);
        page->setGeometry(QRect(QPoint(0, 0), size));
        // Compares the viewport with the full window width, so the wait ends only if the scroll
        // bar takes no room beside the content. The page must have a scroll area here.
        EXPECT_TRUE(testing::spinUntil([&] { return page->scrollArea()->viewport()->width() == size.width(); }));
    }

    // Searches the whole tree below the page and gives null when the name is missing or the widget
    // is not a T. Tests use that null both to guard a lookup and to prove that something is
    // absent.
    template<typename T = QWidget> T *child(const QString &name) const { return page->findChild<T *>(name); }

    // Scrolls `widget` to the middle of the visible page, below any pinned visual.
    void centre(QWidget *widget)
    {
        QScrollArea *scroll = page->scrollArea();
        // Puts the widget's top edge at half the viewport's height: a top at 2000 in a viewport
        // 800 high scrolls to 1600. The scroll bar clamps the value, so a widget near either end
        // of the page lands off the middle.
        scroll->verticalScrollBar()->setValue(
            widget->mapTo(scroll->widget(), QPoint()).y() - scroll->viewport()->height() / 2);
    }

    int chapterTop(DesktopProfileView::Section section) const
    {
        // The scroll position a jump should end at. A chapter near the end may not reach the top
        // of the viewport: if it starts at 5000 and the bar stops at 4600, the result is 4600.
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        return std::clamp(
            page->chapter(section)->mapTo(page->scrollArea()->widget(), QPoint()).y(), bar->minimum(), bar->maximum());
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    // Shared with the page, so a test can make the opener refuse after the page is built.
    std::shared_ptr<testing::RecordingUrlOpener> opener = std::make_shared<testing::RecordingUrlOpener>();
    QStringList copied;
    int audioStops = 0;
    testing::FakeWebsite site;
    ManualClock clock;
    QString contactAddress = u"hello@orlen.example"_s;
    // Null unless a test points it at its own set. It is read in services(), so it has to be set
    // before show().
    const DesktopAboutProfile::Editions *editions = nullptr;
    std::unique_ptr<QWidget> window;
    // Not owned: the window deletes it as its child, and show() replaces it.
    DesktopProfileView *page = nullptr;
};

TEST_F(DesktopProfileViewTest, ReduceMotionShowsPlayDisablesTheToggleAndMakesJumpsInstant)
{
    ReduceMotion::setOverride(true);
    // Reduced motion has to win over the stored preference. The false round shows that the setting
    // alone stops motion; the true round, that symbol and label stay the same when both ask for
    // it.
    for (const bool preference : {false, true}) {
        for (const auto &[language, label] :
            {std::pair {Language::en, u"Resume motion"_s}, {Language::zh, u"恢复动效"_s}}) {
            SCOPED_TRACE(preference);
            defaults->set(DesktopProfileView::motionKey, preference);
            DesktopProfileView &view = show(language);
            EXPECT_TRUE(view.motionStopped());
            EXPECT_EQ(view.motionSymbol(), u"play"_s);
            EXPECT_FALSE(view.motionToggle()->isEnabled());
            EXPECT_EQ(view.motionToggle()->accessibleName(), label);
            EXPECT_TRUE(view.roleLine()->isPaused());
            view.jump(DesktopProfileView::Section::contact);
            EXPECT_NE(view.jumpAnimation()->state(), QAbstractAnimation::Running);
            // Read without running the event loop, so the position must already be right when
            // jump() returns.
            EXPECT_EQ(
                view.scrollArea()->verticalScrollBar()->value(), chapterTop(DesktopProfileView::Section::contact));
            // Rules out a page that cannot scroll, where both sides of the comparison above would
            // be 0.
            EXPECT_GT(view.scrollArea()->verticalScrollBar()->value(), 0);
        }
    }
}

TEST_F(DesktopProfileViewTest, OneClickOnThePausedToggleClearsThePreferenceAndRestartsMotion)
{
    // A stored true means paused. The toggle's symbol and name tell what a click will do, not the
    // current state, so a paused page shows play.
    defaults->set(DesktopProfileView::motionKey, true);
    DesktopProfileView &view = show(Language::en);
    EXPECT_EQ(view.motionSymbol(), u"play"_s);
    EXPECT_TRUE(view.motionToggle()->isEnabled());
    EXPECT_EQ(view.motionToggle()->accessibleName(), u"Resume motion"_s);
    EXPECT_TRUE(view.roleLine()->isPaused());

    QTest::mouseClick(view.motionToggle(), Qt::LeftButton);
    // One click has to reach the store, the symbol, the accessible name and the role line
    // together; each is checked, since any of them could lag behind the others.
    EXPECT_FALSE(defaults->value(DesktopProfileView::motionKey).toBool());
    EXPECT_EQ(view.motionSymbol(), u"pause"_s);
    EXPECT_EQ(view.motionToggle()->accessibleName(), u"Pause motion"_s);
    EXPECT_FALSE(view.roleLine()->isPaused());
    EXPECT_TRUE(view.roleLine()->runs());

    view.jump(DesktopProfileView::Section::film);
    // With motion running the jump is animated: right after the call only the target is set, and
    // the bar arrives as the event loop runs, hence the wait below.
    EXPECT_EQ(view.jumpAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(view.jumpAnimation()->duration(), 320);
    EXPECT_EQ(view.jumpAnimation()->endValue().toInt(), chapterTop(DesktopProfileView::Section::film));
    EXPECT_TRUE(testing::spinUntil([&] {
        return view.scrollArea()->verticalScrollBar()->value() == chapterTop(DesktopProfileView::Section::film);
    }));
}

TEST_F(DesktopProfileViewTest, ThePreferenceSurvivesARebuiltPageAndAReopenedStore)
{
    show(Language::en);
    EXPECT_EQ(page->motionSymbol(), u"pause"_s);
    QTest::mouseClick(page->motionToggle(), Qt::LeftButton);
    EXPECT_EQ(page->motionSymbol(), u"play"_s);

    // A second page on the same store follows at once.
    DesktopProfileView other(Language::en, *defaults, services());
    EXPECT_TRUE(other.motionPreference());

    window.reset();
    // A new store on the same file stands for a restart, so the click above must have been written
    // to disk to be seen by the page built next.
    defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.json"_s));
    show(Language::zh);
    EXPECT_TRUE(page->motionPreference());
    EXPECT_EQ(page->motionSymbol(), u"play"_s);
    EXPECT_EQ(page->motionToggle()->accessibleName(), u"恢复动效"_s);
}

TEST_F(DesktopProfileViewTest, TheJumpBarHasFourColumnsOrTwoAtAnAccessibilitySize)
{
    for (const auto &[size, columns] : {std::pair {TextSize::large, 4}, {TextSize::accessibility2, 2}}) {
        SCOPED_TRACE(raw(size).toStdString());
        TextSizeSetting::setOverride(size);
        show(Language::en);
        // Buttons in one row share their y. The number of tops equal to the first is therefore the
        // column count, and the number of distinct tops is the row count: four columns give 4 / 4
        // = 1 row, two give 4 / 2 = 2.
        QList<int> tops;
        for (DesktopProfileView::Section section : DesktopProfileView::sections) {
            auto *button = child<QAbstractButton>(u"about-jump-"_s + DesktopProfileView::raw(section));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->accessibleName(), DesktopProfileView::title(section, Language::en));
            tops.append(button->y());
        }
        EXPECT_EQ(tops.count(tops.first()), columns);
        EXPECT_EQ(QSet<int>(tops.begin(), tops.end()).size(), 4 / columns);
    }
}

TEST_F(DesktopProfileViewTest, TheFilmOverlineNamesItsNumberAndTheTranslatedTitle)
{
    for (Language language : {Language::en, Language::zh, Language::th}) {
        show(language);
        auto *overline = child<QLabel>(u"about-overline-film"_s);
        ASSERT_NE(overline, nullptr);
        EXPECT_EQ(
            overline->text(), u"04 / "_s + DesktopProfileView::title(DesktopProfileView::Section::film, language));
        EXPECT_NE(child<QLabel>(u"about-subtitle-film"_s), nullptr);
    }
    EXPECT_EQ(DesktopProfileView::title(DesktopProfileView::Section::film, Language::en), u"Personal film"_s);
    EXPECT_EQ(DesktopProfileView::title(DesktopProfileView::Section::film, Language::zh), u"个人影像"_s);

    DesktopAboutProfile::Editions changed = DesktopAboutProfile::editions();
    // An edition without a film summary must leave the subtitle label out altogether instead of
    // keeping an empty one that takes up room. The header then holds two labels.
    changed[u"en"_s].filmSummary.clear();
    editions = &changed;
    show(Language::en);
    EXPECT_NE(child<QLabel>(u"about-film"_s), nullptr);
    EXPECT_EQ(child<QLabel>(u"about-subtitle-film"_s), nullptr);
    EXPECT_EQ(child(u"about-header-film"_s)->findChildren<QLabel *>().size(), 2);
}

// A chapter's texts wrap at the header's own width (at most 600) and get every line.
TEST_F(DesktopProfileViewTest, WrappedChapterTextsGetTheirWholeHeight)
{
    for (Language language : {Language::en, Language::zh}) {
        show(language, {1000, 860});
        for (DesktopProfileView::Section section : DesktopProfileView::sections) {
            // The Experience header has no subtitle: its text follows the chapter's rows.
            if (section == DesktopProfileView::Section::experience)
                continue;
            const QString name = u"about-subtitle-"_s + DesktopProfileView::raw(section);
            auto *subtitle = child<QLabel>(name);
            ASSERT_NE(subtitle, nullptr) << name.toStdString();
            EXPECT_LE(subtitle->width(), 600) << name.toStdString();
            // A label lower than its own heightForWidth() would cut off its last lines. The width
            // is the one the layout actually gave it, so the check follows the real wrapping.
            EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width())) << name.toStdString();
        }
    }
}

TEST_F(DesktopProfileViewTest, CopyingOrARefusingOpenerShowsEmailCopiedWhichStays)
{
    show(Language::en);
    EXPECT_EQ(page->copyLabel(), std::pair(u"Copy email"_s, u"doc.on.doc"_s));
    QTest::mouseClick(child<QAbstractButton>(u"about-copy-email"_s), Qt::LeftButton);
    EXPECT_EQ(copied, QStringList {contactAddress});
    EXPECT_EQ(page->copyLabel(), std::pair(u"Email copied"_s, u"checkmark"_s));
    // A language change renders the page anew in place and keeps the flag.
    page->setLanguage(Language::zh);
    EXPECT_EQ(page->copyLabel(), std::pair(u"邮箱已复制"_s, u"checkmark"_s));

    // The film's attempt goes through the new rendering too.
    page->filmBlock()->start();
    // Starting the film stops other audio once, even though this attempt ends in failure.
    EXPECT_EQ(audioStops, 1);
    ASSERT_EQ(page->filmBlock()->state(), DesktopProfileFilm::PlaybackState::failed);
    // Comparing the pointer shows that the new rendering takes over the existing film block. A
    // fresh block would lose the failed attempt, while this one keeps its state and only changes
    // the language of its label.
    DesktopProfileFilm *film = page->filmBlock();
    page->setLanguage(Language::en);
    EXPECT_EQ(page->filmBlock(), film);
    EXPECT_EQ(film->state(), DesktopProfileFilm::PlaybackState::failed);
    EXPECT_EQ(film->labelText(), u"The video is unavailable. Tap to try again."_s);
    EXPECT_TRUE(film->isVisible());

    // A mail program that takes the address copies nothing; a refusal copies it.
    show(Language::en);
    // The list belongs to the fixture, so the address copied on the earlier page is still in it.
    // The copied flag belongs to the page and starts out unset on the new one.
    copied.clear();
    QTest::mouseClick(child<QAbstractButton>(u"about-email"_s), Qt::LeftButton);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first().text(), u"mailto:hello@orlen.example"_s);
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_FALSE(page->emailCopied());
    opener->opens = false;
    QTest::mouseClick(child<QAbstractButton>(u"about-email"_s), Qt::LeftButton);
    EXPECT_EQ(copied, QStringList {contactAddress});
    EXPECT_TRUE(page->emailCopied());
    EXPECT_EQ(page->copyLabel(), std::pair(u"Email copied"_s, u"checkmark"_s));
}

TEST_F(DesktopProfileViewTest, TheContentIsFortyFourNarrowerBelowTheColumnWidthAndCentredAbove)
{
    show(Language::en, {800, 700});
    // The column is the page's width up to 940, with 22 free on each side of the content. At 939
    // that leaves 939 - 44 = 895, from 940 on it stays at 896. A wider page centres the column: at
    // 1320 it starts at (1320 - 940) / 2 = 190 and the bar at 212.
    for (const auto &[width, content, left] :
        {std::tuple {800, 756, 22}, {939, 895, 22}, {940, 896, 22}, {1320, 896, 22 + (1320 - 940) / 2}}) {
        SCOPED_TRACE(width);
        resize({width, 700});
        QWidget *bar = child(u"about-jump-bar"_s);
        EXPECT_EQ(bar->width(), content);
        EXPECT_EQ(bar->mapTo(page->scrollArea()->viewport(), QPoint()).x(), left);
    }
}

TEST_F(DesktopProfileViewTest, TheViewportHeightChangesOnlyByMoreThanHalfAPoint)
{
    DesktopProfileView view(Language::en, *defaults, services());
    struct Step
    {
        qreal reported;
        qreal kept;
    };
    // The steps run on one view, each starting from the height the last one kept. 600.4 is 0.4
    // away from 600 and 599.5 exactly 0.5, so both are dropped, while 600.6 is taken. Zero,
    // negative, infinite and NaN heights leave 600.6 in place, and 300 shows that a real change
    // still gets through afterwards.
    for (const Step &step : {Step {600, 600}, Step {600.4, 600}, Step {599.5, 600}, Step {600.6, 600.6},
             Step {0, 600.6}, Step {-5, 600.6}, Step {std::numeric_limits<qreal>::infinity(), 600.6},
             Step {std::numeric_limits<qreal>::quiet_NaN(), 600.6}, Step {300, 300}}) {
        view.reportViewportHeight(step.reported);
        EXPECT_EQ(view.viewportHeight(), step.kept) << step.reported;
    }
    // The scroll view reports its own height.
    show(Language::en, {1000, 700});
    EXPECT_EQ(page->viewportHeight(), page->scrollArea()->viewport()->height());
}

TEST_F(DesktopProfileViewTest, WithoutAProfileTheHeaderAndItsToggleStandOverThePanel)
{
    // A set with no editions in it, unlike the null pointer the other tests pass by default,
    // leaves the page without a profile in every language.
    const DesktopAboutProfile::Editions none;
    editions = &none;
    for (const auto &[language, title] :
        {std::pair {Language::en, u"Content unavailable"_s}, {Language::zh, u"内容暂不可用"_s}}) {
        show(language);
        EXPECT_FALSE(page->hasProfile());
        EXPECT_EQ(page->scrollArea(), nullptr);
        ASSERT_NE(child(u"about-empty-state"_s), nullptr);
        EXPECT_TRUE(child(u"about-empty-state"_s)->isVisible());
        QStringList texts;
        for (QLabel *text : child(u"about-empty-state"_s)->findChildren<QLabel *>())
            texts.append(text->text());
        EXPECT_TRUE(texts.contains(title));
        EXPECT_TRUE(child(u"about-heading"_s)->isVisible());
        // The store carries over from the first round to the second, so the starting value differs
        // between them. The check is therefore that a click flips it, whatever it was.
        const bool before = page->motionPreference();
        QTest::mouseClick(page->motionToggle(), Qt::LeftButton);
        EXPECT_NE(page->motionPreference(), before);
    }
}

TEST_F(DesktopProfileViewTest, TheMailAddressKeepsEveryCharacterInsideItsPath)
{
    struct Case
    {
        QString address;
        std::optional<QString> link;
    };
    // A bare question mark would start the mailto query, where header fields such as a subject go,
    // and a bare # a fragment. Both are percent-encoded, as are the line break, the colon and the
    // space. An address yields a link only with one @ and text on both sides of it, as the last
    // five cases show.
    for (const Case &test : {Case {u"hello@orlen.example"_s, u"mailto:hello@orlen.example"_s},
             Case {u"a@b?subject=x"_s, u"mailto:a@b%3Fsubject=x"_s},
             Case {u"a@b\nBcc: c"_s, u"mailto:a@b%0ABcc%3A%20c"_s}, Case {u"a@b#x"_s, u"mailto:a@b%23x"_s},
             Case {u""_s, std::nullopt}, Case {u"nobody"_s, std::nullopt}, Case {u"@b"_s, std::nullopt},
             Case {u"a@"_s, std::nullopt}, Case {u"a@b@c"_s, std::nullopt}}) {
        SCOPED_TRACE(test.address.toStdString());
        const std::optional<Url> link = MailLink::to(test.address);
        // Asserted before the link is read, because the lines below dereference both optionals.
        ASSERT_EQ(link.has_value(), test.link.has_value());
        if (!link)
            continue;
        EXPECT_EQ(link->text(), *test.link);
        EXPECT_EQ(link->url().scheme(), u"mailto"_s);
        EXPECT_FALSE(link->url().hasQuery());
        EXPECT_FALSE(link->url().hasFragment());
        // QUrl::path() decodes by default, so the path must equal the raw address character for
        // character.
        EXPECT_EQ(link->url().path(), test.address);
    }

    // On the page: the injecting setting opens inside the path; an invalid one does nothing.
    contactAddress = u"a@b?subject=x"_s;
    show(Language::en);
    QTest::mouseClick(child<QAbstractButton>(u"about-email"_s), Qt::LeftButton);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_FALSE(opener->opened.first().url().hasQuery());
    contactAddress = u"nobody"_s;
    show(Language::en);
    QTest::mouseClick(child<QAbstractButton>(u"about-email"_s), Qt::LeftButton);
    // An invalid address opens nothing and copies nothing either, unlike a valid one that the
    // opener refuses. The count is still that of the first address.
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(copied.isEmpty());
}

TEST_F(DesktopProfileViewTest, TheFilmAddressIsOnTheWebsiteHost)
{
    const Url &film = DesktopProfileView::film();
    EXPECT_EQ(film.url().scheme(), u"https"_s);
    EXPECT_EQ(film.url().path(), u"/about/orlen-film.mp4"_s);
    EXPECT_EQ(film.url().query(), u"v=20260926b"_s);
    // The same address on both calls shows one shared object, so callers may keep the reference.
    EXPECT_EQ(&film, &DesktopProfileView::film());
}

// --- Hero ---------------------------------------------------------------------------

TEST_F(DesktopProfileViewTest, TheHeroStandsSideBySideFrom838AndStacksBelowOrAtAccessibilitySizes)
{
    show(Language::en, {1320, 860});
    EXPECT_TRUE(page->heroSideBySide());
    // The column is the page's width up to 940 and the hero's content 44 narrower.
    resize({838 + 44, 860});
    EXPECT_TRUE(page->heroSideBySide());
    auto *portrait = child(u"about-portrait"_s);
    EXPECT_EQ(portrait->width(), DesktopProfileView::identityWidth);
    EXPECT_EQ(portrait->x(), 22);
    resize({837 + 44, 860});
    EXPECT_FALSE(page->heroSideBySide());
    // Stacked, the portrait gives up the side margin of 22 and spans the full column of 881. Its
    // height still follows the content width: 837 * 700 / 640 = 915.47, rounded to 915.
    EXPECT_EQ(portrait->x(), 0);
    EXPECT_EQ(portrait->width(), 837 + 44);
    EXPECT_EQ(portrait->height(), qRound(837 * 700.0 / 640.0));

    TextSizeSetting::setOverride(TextSize::accessibility1);
    show(Language::en, {1320, 860});
    EXPECT_FALSE(page->heroSideBySide());
    // Looked up again because show() has replaced the page. The window is wide enough for side by
    // side, so the text size alone causes the stacking, and the portrait stops at the column's
    // limit of 940.
    portrait = child(u"about-portrait"_s);
    EXPECT_EQ(portrait->x(), 0);
    EXPECT_EQ(portrait->width(), 940);
}

TEST_F(DesktopProfileViewTest, TheNameIsSixtyTwoAtTheDefaultAndNeverAboveEightyEight)
{
    TextSizeSetting::setOverride(TextSize::large);
    EXPECT_EQ(DesktopProfileView::nameSize(), 62);
    // Walks the sizes in their listed order: the name may stay the same from one to the next but
    // must not shrink. The final check makes sure the cap of 88 is really reached, not merely
    // kept.
    qreal previous = 0;
    for (TextSize size : allTextSizes) {
        TextSizeSetting::setOverride(size);
        const qreal name = DesktopProfileView::nameSize();
        EXPECT_LE(name, 88) << raw(size).toStdString();
        EXPECT_GE(name, previous) << raw(size).toStdString();
        previous = name;
    }
    EXPECT_EQ(previous, 88);
}

TEST_F(DesktopProfileViewTest, TheNameShrinksToHalfBeforeItIsCutShort)
{
    const qreal size = 62;
    EXPECT_EQ(DesktopProfileView::nameScale(2000, size), 1);
    // Find the width at which the name just fits, then narrow the room.
    qreal natural = 2000;
    // The scale is 1 as long as the name fits, so stepping down one pixel at a time ends at the
    // narrowest whole width that needs no shrinking.
    while (DesktopProfileView::nameScale(natural - 1, size) == 1)
        --natural;
    EXPECT_GT(natural, 200);
    // Below the natural width the scale is the share of room left: three quarters of the width
    // give 0.75. At 0.3 of it the scale stops at 0.5, so the name is cut short instead of getting
    // smaller still.
    EXPECT_NEAR(DesktopProfileView::nameScale(natural * 0.75, size), 0.75, 0.01);
    EXPECT_NEAR(DesktopProfileView::nameScale(natural * 0.5, size), 0.5, 0.01);
    EXPECT_EQ(DesktopProfileView::nameScale(natural * 0.3, size), 0.5);
    EXPECT_EQ(DesktopProfileView::initialsShare, 0.47);

    // On the page: a wide hero keeps the name whole at 62.
    show(Language::en);
    EXPECT_GE(child(u"about-title"_s)->width(), natural);
}

TEST_F(DesktopProfileViewTest, WithoutAPortraitTheSymbolFillsTheSlotUnderTheSameMasks)
{
    const QSize slot(320, 350);
    // The empty optional stands for a missing portrait and takes the symbol's path; the white
    // picture makes any loss of opacity come from the masks alone.
    for (const std::optional<QImage> &portrait :
        {std::optional<QImage>(), std::optional<QImage>(QImage(640, 700, QImage::Format_RGB32))}) {
        if (portrait)
            const_cast<QImage &>(*portrait).fill(Qt::white);
        const QImage masked = DesktopProfileView::maskedPortrait(portrait, slot);
        ASSERT_EQ(masked.size(), slot);
        // (Nearly) clear at every edge, where the masks fade it out.
        for (const QPoint edge : {QPoint(0, 175), QPoint(319, 175), QPoint(160, 0), QPoint(160, 349)})
            EXPECT_LT(qAlpha(masked.pixel(edge)), 16)
                << edge.x() << "," << edge.y() << (portrait ? " portrait" : " symbol");
        // Drawn inside between the fades: the picture whole, the symbol in its muted ink.
        int drawn = 0;
        int full = 0;
        // Samples 50 rows by 48 columns, 2400 points, inside the faded border. The symbol covers
        // little of the slot, so a few visible points suffice for it, while a portrait must be
        // fully opaque at more than 1000.
        for (int y = 40; y < 290; y += 5) {
            for (int x = 40; x < 280; x += 5) {
                drawn += qAlpha(masked.pixel(x, y)) > 100;
                full += qAlpha(masked.pixel(x, y)) == 255;
            }
        }
        EXPECT_GT(drawn, 20) << (portrait ? "portrait" : "symbol");
        if (portrait) {
            EXPECT_GT(full, 1000);
        }
    }
}

TEST_F(DesktopProfileViewTest, OnlyTheNameIsReadAsOneHeading)
{
    show(Language::en);
    QWidget *title = child(u"about-title"_s);
    ASSERT_NE(title, nullptr);
    QAccessibleInterface *name = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->role(), QAccessible::Heading);
    EXPECT_EQ(name->text(QAccessible::Name), u"ORLEN BRAMEL K.M."_s);
    // No children means that the parts the name is drawn from are not offered to a screen reader
    // separately, which would read it piece by piece.
    EXPECT_EQ(name->childCount(), 0);
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(child(u"about-heading"_s));
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), u"About"_s);
}

// The page title, every chapter title and the title of every journey and method are read
// as headings, named by their texts.
TEST_F(DesktopProfileViewTest, ChapterJourneyAndMethodTitlesAreHeadings)
{
    show(Language::en);
    const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(Language::en);
    ASSERT_TRUE(profile);
    // With an empty list the loops below would add no headings and the test would pass without
    // checking them.
    ASSERT_FALSE(profile->journeys.isEmpty());
    ASSERT_FALSE(profile->methods.isEmpty());
    // Pairs each widget's object name with the text it should be read as. The names differ by
    // position in the list, so a new journey or method is covered without a change here.
    QList<std::pair<QString, QString>> headings {{u"about-heading"_s, u"About"_s},
        {u"about-experience"_s, profile->journeyTitle}, {u"about-method"_s, profile->methodTitle},
        {u"about-film"_s, profile->filmTitle}, {u"about-contact"_s, profile->contactTitle}};
    // The first journey is the selected one.
    for (qsizetype index = 0; index < profile->journeys.size(); ++index) {
        headings.append(
            {index == 0 ? u"about-experience-current"_s : u"about-experience-title-"_s + QString::number(index),
                profile->journeys[index].title});
    }
    for (qsizetype index = 0; index < profile->methods.size(); ++index)
        headings.append({u"about-method-body-"_s + QString::number(index), profile->methods[index].title});
    for (const auto &[name, text] : headings) {
        QWidget *title = child(name);
        ASSERT_NE(title, nullptr) << name.toStdString();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(title);
        ASSERT_NE(accessible, nullptr) << name.toStdString();
        EXPECT_EQ(accessible->role(), QAccessible::Heading) << name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), text) << name.toStdString();
    }
}

// The rows where ink starts after a row without it: the tops of the drawn lines of light
// text on the dark paper.
QList<int> inkTops(const QImage &image)
{
    QList<int> tops;
    // Carries the previous row's result. With ink in rows 2 to 9 and again from 16, the tops are 2
    // and 16. Ink in row 0 counts as a top too, since there is no row before it.
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // The paper's grey value is 7, far below the threshold, so a single brighter pixel marks
        // the row and ends its scan.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) > 80;
        if (ink && !inked)
            tops.append(y);
        inked = ink;
    }
    return tops;
}

// Each spaced text's lines stand their extra spacing further apart than the font's own
// lines, measured in the page as drawn, and its label is as tall as all its lines.
TEST_F(DesktopProfileViewTest, SpacedTextsDrawTheirLinesTheirExtraSpacingFurtherApart)
{
    DesktopAboutProfile::Editions changed = DesktopAboutProfile::editions();
    // Every line starts with the same letters, so the tops of their ink are comparable.
    const QString hills = QString(u"Hill hill "_s).repeated(45).trimmed();
    DesktopAboutProfile &english = changed[u"en"_s];
    english.statement = hills;
    english.methodSubtitle = QString(u"Hill hill "_s).repeated(12).trimmed();
    english.journeys[0].body = hills;
    english.methods[0].body = hills;
    editions = &changed;
    show(Language::en);
    const struct
    {
        QString name;
        qreal extra;
        int lines;
    } texts[] = {{u"about-statement"_s, 3, 3}, {u"about-subtitle-method"_s, 4, 2}, {u"about-experience-text-0"_s, 5, 3},
        {u"about-method-text-0"_s, 5, 3}};
    for (const auto &text : texts) {
        SCOPED_TRACE(text.name.toStdString());
        auto *label = child<QLabel>(text.name);
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // Scrolled into view first, since the grab shows only what the viewport does not clip. It
        // is taken from the window so that the page's paper lies behind the text.
        centre(label);
        const QImage image = window->grab(QRect(label->mapTo(window.get(), QPoint()), label->size())).toImage();
        testing::saveScreenshot(image, text.name + u"-spacing"_s);
        const QList<int> tops = inkTops(image);
        ASSERT_GE(tops.size(), text.lines) << "the text did not wrap";
        // Image rows are whole while font metrics can be fractional, hence the tolerance of 1: a
        // font height of 20.4 with 5 extra expects 25.4, and gaps of 25 or 26 both pass.
        const qreal pitch = QFontMetricsF(label->font()).height() + text.extra;
        for (qsizetype line = 1; line < tops.size(); ++line)
            EXPECT_NEAR(tops[line] - tops[line - 1], pitch, 1.0) << "line " << line;
    }
}

TEST_F(DesktopProfileViewTest, TheExploreButtonJumpsToExperienceInstantlyWhileMotionIsStopped)
{
    defaults->set(DesktopProfileView::motionKey, true);
    show(Language::en, {1000, 600});
    QTest::mouseClick(child<QAbstractButton>(u"about-explore"_s), Qt::LeftButton);
    EXPECT_NE(page->jumpAnimation()->state(), QAbstractAnimation::Running);
    // The click alone must have moved the bar, with no wait in between. The check after it makes
    // sure that the page had somewhere to scroll.
    EXPECT_EQ(page->scrollArea()->verticalScrollBar()->value(), chapterTop(DesktopProfileView::Section::experience));
    EXPECT_GT(page->scrollArea()->verticalScrollBar()->value(), 0);
    // The chapters themselves stand where their pending lines were.
    EXPECT_EQ(child(u"pending-about-experience"_s), nullptr);
    EXPECT_EQ(child(u"pending-about-method"_s), nullptr);
}

// --- Screenshots ----------------------------------------------------------------------

// The spaced texts of the chapters in the largest and the smallest window: the Approach
// subtitle and the first journey's text read on the paper. The page has one (dark) scheme.
TEST_F(DesktopProfileViewTest, ScreenshotsOfTheChaptersSpacedTextsInEveryLanguageAndWindowSize)
{
    for (Language language : {Language::en, Language::th, Language::zh}) {
        for (const QSize size : {QSize(1320, 860), QSize(700, 560)}) {
            show(language, size);
            for (const QString &text : {u"about-subtitle-method"_s, u"about-experience-text-0"_s}) {
                // The first arg() call fills both texts in one pass and the second the width,
                // giving names such as about-subtitle-method-en-1320.
                const QString name = u"%1-%2-%3"_s.arg(text, raw(language)).arg(size.width());
                auto *label = child<QLabel>(text);
                ASSERT_NE(label, nullptr) << name.toStdString();
                centre(label);
                const QImage image = window->grab().toImage();
                testing::saveScreenshot(image, name);
                // In the small window the text may reach past the bottom edge, so the contrast is
                // measured on the part inside the image. An empty part would mean that the
                // scrolling missed the text.
                const QRect area = QRect(label->mapTo(window.get(), QPoint()), label->size()).intersected(image.rect());
                ASSERT_FALSE(area.isEmpty()) << name.toStdString() << ": the text is in view";
                EXPECT_GE(testing::highestContrast(image, area, paper), 4.5) << name.toStdString();
            }
        }
    }
}

TEST_F(DesktopProfileViewTest, ScreenshotsKeepTheDarkPaperInEveryLanguageAndWidth)
{
    for (Language language : {Language::en, Language::th, Language::zh}) {
        for (int width : {1320, 800}) {
            show(language, {width, 860});
            const QImage image = testing::screenImage(*window);
            const QString name = u"about-%1-%2"_s.arg(raw(language)).arg(width);
            testing::saveScreenshot(image, name);
            // The paper in the header's corner (and beside the column when it is narrower than
            // the window), light text in the header.
            EXPECT_EQ(image.pixelColor(image.width() - 3, 3).rgb(), paper.rgb()) << name.toStdString();
            // At 1320 the column of at most 940 leaves bare paper beside it down to the bottom. At
            // 800 the column fills the window and the lower corner may hold content, so it is not
            // sampled.
            if (width > DesktopProfileView::maximumColumnWidth) {
                EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3).rgb(), paper.rgb())
                    << name.toStdString();
            }
            // The heading's geometry is relative to the header, so the header's position is added.
            // The page sits at the window's origin, which makes the result valid for the window's
            // image as well.
            const QRect heading = child(u"about-heading"_s)->geometry().translated(child(u"about-header"_s)->pos());
            // Turns widget coordinates into image pixels: an image 2640 wide of a window 1320 wide
            // gives 2.
            const qreal ratio = image.width() / qreal(window->width());
            EXPECT_GT(
                testing::highestContrast(image, QRect((heading.topLeft() * ratio), heading.size() * ratio), paper), 10)
                << name.toStdString();
            // At 800 the hero's content is 800 - 44 = 756 wide, below the limit of 838, so it
            // stacks.
            EXPECT_EQ(page->heroSideBySide(), width == 1320) << name.toStdString();
        }
    }
}

TEST_F(DesktopProfileViewTest, ScreenshotOfTheContactChapterAndUnderALightWindow)
{
    // Stored before show() so that the page starts with motion stopped and the jump below lands at
    // once, with no half-finished scroll in the picture.
    defaults->set(DesktopProfileView::motionKey, true);
    show(Language::en, {1000, 860});
    // A palette set on the window passes down to children that do not set their own colours. The
    // page has to keep its dark paper and light text under a white one.
    QPalette light = window->palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(light);
    page->jump(DesktopProfileView::Section::contact);
    QTest::mouseClick(child<QAbstractButton>(u"about-copy-email"_s), Qt::LeftButton);
    ASSERT_GT(page->scrollArea()->verticalScrollBar()->value(), 0);
    auto *copy = child(u"about-copy-email"_s);
    // The click changes the button's text and with it the width it asks for. Waiting until the
    // layout has granted that width keeps a clipped label out of the picture.
    EXPECT_TRUE(testing::spinUntil([copy] { return copy->width() == copy->sizeHint().width(); }));
    window->repaint();
    const QImage image = testing::screenImage(*window);
    testing::saveScreenshot(image, u"about-contact-light-window"_s);
    // The bottom left corner would be white if the window's palette showed through.
    EXPECT_EQ(image.pixelColor(3, image.height() - 3).rgb(), paper.rgb());
    QWidget *address = child(u"about-email"_s);
    const qreal ratio = image.width() / qreal(window->width());
    const QRect area(address->mapTo(window.get(), QPoint()) * ratio, address->size() * ratio);
    EXPECT_GT(testing::highestContrast(image, area, paper), 12);
}

} // namespace
} // namespace nvl
