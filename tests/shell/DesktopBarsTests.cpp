/*
 * Clicks the buttons and triggers the menu actions of the sidebar, the top bar and the playback
 * bar, then reads back the route, section, history, language, appearance or audio state they
 * should have changed. Each test builds its own window, 1200 wide, over its own audio service.
 * Widgets are mostly found by object name, so renaming one breaks these tests. The last test works
 * on pixels instead: it grabs the window in both schemes and measures how far texts and symbols
 * stand out from the ground sampled beside them.
 */
#include "../audio/AudioFixture.h"
#include "ShellFixture.h"
#include "shell/DesktopPlaybackBar.h"
#include "shell/DesktopSidebar.h"
#include "shell/DesktopTopBar.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace nvl::shelltest {

namespace {

// A route away from the landing sections; the tests push it to give a later click a route and a
// history to clear.
const DesktopRoute about = DesktopRoute::featurePage(DesktopFeature::about);

// The window over an audio service with fake players, so that the playback bar can be
// driven without sound.
class DesktopBarsTest : public ShellFixture
{
protected:
    // The window observes the test's audio service: it goes first.
    ~DesktopBarsTest() override { m_app.reset(); }

    void SetUp() override
    {
        // Set before start(), so that the window is built over this service.
        m_audioService = &m_audio.start();
        start(buildBundle(), MainReaderView::Pages {.reading = {}});
        waitForFirstEntry();
        // The tests begin in the wide layout, with the sidebar and its toggle; at 819 the toggle
        // gives way to a menu. The view takes its new width from the window's layout, hence the
        // wait.
        window().resize(1200, 800);
        ASSERT_TRUE(testing::spinUntil([&] { return view().width() == 1200; }));
    }

    // Looks through all descendants of the view. ASSERT_NE cannot be used in a function that
    // returns a value, so a missing widget is recorded by name and the null pointer is returned as
    // it is.
    template<typename T> T *child(const QString &name) const
    {
        T *found = view().findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Rows are named after raw() of their section, the same text that the section command carries.
    QPushButton *sectionRow(DesktopSection section) const
    {
        return child<QPushButton>(u"desktop-section-"_s + raw(section));
    }

    // A row holds its symbol's label first and its title's second, an order expectReadableChrome
    // relies on too. With fewer than two labels, value(1) gives null instead of failing on the
    // index.
    QLabel *sectionTitle(DesktopSection section) const
    {
        const QList<QLabel *> labels = sectionRow(section)->findChildren<QLabel *>();
        return labels.value(1);
    }

    // isVisible() also needs every ancestor to be shown, so this is true only in a window that is
    // itself on show.
    bool backShown() const { return child<QToolButton>(u"desktop-back"_s)->isVisible(); }

    // A member of this class goes before those of ShellFixture, so without the reset in the
    // destructor m_app would outlive the service it observes.
    testing::AudioFixture m_audio;
};

TEST_F(DesktopBarsTest, SectionRowsAndTheBrandReturnToALandingSection)
{
    for (DesktopSection section : allSections) {
        SCOPED_TRACE(raw(section).toStdString());
        // Without a pushed route the checks below could pass on a section that was already showing
        // with an empty history.
        view().push(about);
        sectionRow(section)->click();
        EXPECT_EQ(view().section(), section);
        EXPECT_EQ(view().route(), std::nullopt);
        EXPECT_TRUE(view().history().isEmpty());
        for (DesktopSection other : allSections)
            EXPECT_EQ(sectionRow(other)->isChecked(), other == section) << raw(other).toStdString();
    }
    // The selected row clicked again still empties the history and stays selected.
    view().push(about);
    // A click on a checkable button may uncheck it, so the mark is checked again as well as the
    // history.
    sectionRow(DesktopSection::explore)->click();
    EXPECT_TRUE(view().history().isEmpty());
    EXPECT_TRUE(sectionRow(DesktopSection::explore)->isChecked());

    // Explore is selected at this point, so landing on discover shows that the brand changes the
    // section and does not merely drop the route.
    view().push(about);
    child<QPushButton>(u"desktop-brand"_s)->click();
    EXPECT_EQ(view().section(), DesktopSection::discover);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_TRUE(view().history().isEmpty());
}

TEST_F(DesktopBarsTest, TheSelectedRowFollowsTheSectionCommandAndStaysOnOtherRoutes)
{
    // The checks follow without spinning the event loop, so the view has to act on the command
    // before post() returns.
    NotificationHub::instance().post(
        NotificationName::desktopSection, {{NotificationHub::objectKey, raw(DesktopSection::updates)}});
    EXPECT_EQ(view().section(), DesktopSection::updates);
    EXPECT_TRUE(sectionRow(DesktopSection::updates)->isChecked());
    EXPECT_FALSE(sectionRow(DesktopSection::discover)->isChecked());
    // A pushed route leaves the section alone, and the row's mark goes by the section, not by the
    // route.
    view().push(about);
    EXPECT_TRUE(sectionRow(DesktopSection::updates)->isChecked());
}

TEST_F(DesktopBarsTest, QuickLinksOpenTheCollectionsAndTheAboutPage)
{
    struct Case
    {
        const char *name;
        DesktopRoute route;
    };
    for (const Case &link : {Case {"desktop-recent", DesktopRoute::collectionPage(Shelf::recent)},
             Case {"desktop-saved", DesktopRoute::collectionPage(Shelf::saved)}, Case {"desktop-about", about}}) {
        SCOPED_TRACE(link.name);
        // Back to a landing page before each link: the history then starts empty and holds just
        // one entry after the click, where the links would otherwise pile up on each other.
        view().selectSection(DesktopSection::research);
        child<QPushButton>(QString::fromLatin1(link.name))->click();
        EXPECT_EQ(view().route(), link.route);
        // The empty optional stands for the landing page that the link left.
        EXPECT_EQ(view().history(), QList<std::optional<DesktopRoute>> {std::nullopt});
    }
    EXPECT_EQ(child<QPushButton>(u"desktop-recent"_s)->text(), model().copy()["recent"_copy]);
}

TEST_F(DesktopBarsTest, TheLanguageMenuChangesTheModelsLanguageAndRelabelsAtOnce)
{
    // A fixed start, so that the step to Japanese below is a real change whatever language the
    // model began with.
    model().setLanguage(Language::en);
    QToolButton *menuButton = view().sidebar()->languageMenu();
    EXPECT_EQ(menuButton->text(), label(Language::en));
    const QList<QAction *> items = menuButton->menu()->actions();
    ASSERT_EQ(items.size(), qsizetype(allLanguages.size()));
    // The menu keeps the order of allLanguages; picking an entry by its index below rests on this.
    for (qsizetype index = 0; index < items.size(); ++index)
        EXPECT_EQ(items.at(index)->text(), label(allLanguages[std::size_t(index)]));

    items.at(2)->trigger(); // ja
    EXPECT_EQ(model().language(), Language::ja);
    EXPECT_EQ(menuButton->text(), label(Language::ja));
    EXPECT_EQ(sectionTitle(DesktopSection::research)->text(), title(DesktopSection::research, Language::ja));
    // Here the top bar's title is that of the current section, so it is compared through
    // view().section() and not with a fixed one.
    EXPECT_EQ(child<QLabel>(u"desktop-title"_s)->text(), title(view().section(), Language::ja));
}

TEST_F(DesktopBarsTest, TheSettingsButtonsAskForTheSettings)
{
    for (const QString &name : {u"desktop-sidebar-settings"_s, u"desktop-settings"_s}) {
        SCOPED_TRACE(name.toStdString());
        // The first button leaves the flag set; without clearing it the second would pass even if
        // it did nothing.
        model().setShowSettings(false);
        view().findChild<QAbstractButton *>(name)->click();
        EXPECT_TRUE(model().showSettings());
    }
    EXPECT_TRUE(child<QLabel>(u"desktop-version"_s)->text().endsWith(model().version()));
}

TEST_F(DesktopBarsTest, TheAppearanceStepsFromEachStoredValue)
{
    struct Case
    {
        AppearanceSetting stored;
        ColorScheme window;
        AppearanceSetting next;
    };
    // The window's scheme matters only when the stored setting is "system": the step then goes to
    // the opposite of what is shown, so that the press has a visible effect. From "dark" the next
    // is "light" and from "light" it is "system", in either scheme.
    const Case cases[] = {
        {AppearanceSetting::dark, ColorScheme::light, AppearanceSetting::light},
        {AppearanceSetting::dark, ColorScheme::dark, AppearanceSetting::light},
        {AppearanceSetting::light, ColorScheme::light, AppearanceSetting::system},
        {AppearanceSetting::light, ColorScheme::dark, AppearanceSetting::system},
        {AppearanceSetting::system, ColorScheme::dark, AppearanceSetting::light},
        {AppearanceSetting::system, ColorScheme::light, AppearanceSetting::dark},
    };
    for (const Case &step : cases) {
        SCOPED_TRACE(raw(step.stored).toStdString() + " in " + raw(step.window).toStdString());
        EXPECT_EQ(DesktopTopBar::nextAppearance(step.stored, step.window), step.next);
    }
    // The symbol is chosen from the stored text, not from a parsed setting, and the match is
    // exact: "Dark" with a capital counts as unknown, as does an empty text.
    const std::pair<QString, QString> symbols[] = {
        {u"system"_s, u"circle.lefthalf.filled"_s},
        {u"dark"_s, u"moon"_s},
        {u"light"_s, u"sun.max"_s},
        // Any other text shows the sun, though the window follows the system.
        {u"sepia"_s, u"sun.max"_s},
        {u"Dark"_s, u"sun.max"_s},
        {QString(), u"sun.max"_s},
    };
    for (const auto &[stored, symbol] : symbols)
        EXPECT_EQ(DesktopTopBar::appearanceSymbol(stored), symbol) << stored.toStdString();

    // Through the button: from "system" the first press changes what the window shows.
    Appearance &appearance = m_app->appearance();
    appearance.setSetting(AppearanceSetting::system);
    const ColorScheme before = appearance.scheme();
    auto *button = child<QToolButton>(u"desktop-appearance"_s);
    button->click();
    EXPECT_NE(appearance.scheme(), before);
    // With a light system the three presses go from "system" to "dark", "light" and back to
    // "system". A dark system would be back after two, so the count rests on the light system
    // asserted further down.
    button->click();
    button->click();
    EXPECT_EQ(appearance.setting(), AppearanceSetting::system);

    // An unknown stored text is shown as the sun and steps as "system" does.
    const auto shownIcon = [button] { return button->icon().pixmap(button->iconSize()).toImage(); };
    // Taken while the setting is "system", so this is the half circle. The button is judged by its
    // rendered icon, compared with this image and the sun's.
    const QImage halves = shownIcon();
    // Written straight to the defaults, because a text such as "sepia" has no AppearanceSetting to
    // pass to setSetting(). The button has to follow the stored text by itself.
    m_defaults.set(Appearance::settingKey, u"light"_s);
    const QImage sun = shownIcon();
    m_defaults.set(Appearance::settingKey, u"sepia"_s);
    EXPECT_EQ(appearance.storedText(), u"sepia"_s);
    EXPECT_EQ(appearance.scheme(), appearance.systemScheme());
    ASSERT_EQ(appearance.scheme(), ColorScheme::light) << "the system here is light, as the sun's colour was";
    EXPECT_EQ(shownIcon(), sun);
    EXPECT_NE(shownIcon(), halves);
    button->click();
    EXPECT_EQ(appearance.setting(),
        appearance.systemScheme() == ColorScheme::dark ? AppearanceSetting::light : AppearanceSetting::dark);
}

TEST_F(DesktopBarsTest, BackShowsOnlyAwayFromTheLandingPageAndTheCrumbOnlyWhileReading)
{
    EXPECT_FALSE(backShown());
    view().push(about);
    EXPECT_TRUE(backShown());
    EXPECT_FALSE(child<QLabel>(u"desktop-crumb"_s)->isVisible());
    child<QToolButton>(u"desktop-back"_s)->click();
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_FALSE(backShown());

    // A shelf counts as reading, unlike the about page above, so here the crumb shows along with
    // the back button.
    view().openShelf(Shelf::journal);
    waitForListing();
    EXPECT_TRUE(backShown());
    auto *crumb = child<QLabel>(u"desktop-crumb"_s);
    EXPECT_TRUE(crumb->isVisible());
    EXPECT_EQ(crumb->text(), model().copy()[CopyKey(u"journal"_s)]);
}

TEST_F(DesktopBarsTest, TheToggleHidesTheSidebarAndTheNarrowWindowHasTheMenu)
{
    auto *toggle = child<QToolButton>(u"desktop-sidebar-toggle"_s);
    toggle->click();
    EXPECT_FALSE(view().sidebarVisible());
    EXPECT_FALSE(view().sidebar()->isVisible());
    toggle->click();
    EXPECT_TRUE(view().sidebar()->isVisible());

    window().resize(819, 700);
    ASSERT_TRUE(testing::spinUntil([&] { return view().width() == 819; }));
    EXPECT_FALSE(toggle->isVisible());
    QToolButton *menuButton = view().topBar()->navigationMenu();
    EXPECT_TRUE(menuButton->isVisible());
    // The narrow layout hides the toggle but leaves the state it last set, which is still
    // "visible" after the two clicks above.
    EXPECT_TRUE(view().sidebarVisible());
    const QList<QAction *> items = menuButton->menu()->actions();
    // Five sections, a divider, recent, saved and about.
    ASSERT_EQ(items.size(), 9);
    // The sections take indexes 0 to 4 and the divider 5, which leaves 6 for recent, 7 for saved
    // and 8 for about; the triggers below count on these places.
    EXPECT_TRUE(items.at(5)->isSeparator());
    view().push(about);
    items.at(1)->trigger();
    EXPECT_EQ(view().section(), DesktopSection::research);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_TRUE(view().history().isEmpty());
    items.at(7)->trigger();
    EXPECT_EQ(view().route(), DesktopRoute::collectionPage(Shelf::saved));
    items.at(8)->trigger();
    EXPECT_EQ(view().route(), about);
    testing::saveScreenshot(window(), u"chrome-compact"_s);
}

TEST_F(DesktopBarsTest, ThePlaybackBarFollowsTheAudioServiceAndDrivesIt)
{
    DesktopPlaybackBar *bar = view().playbackBar();
    EXPECT_FALSE(bar->isVisible());

    // Play starts the music: the bar shows the track with pause.
    m_audio.audio->toggle();
    ASSERT_TRUE(m_audio.audio->hasPlayback());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->titleLabel()->text(), m_audio.audio->playbackTitle());
    EXPECT_EQ(bar->playPauseButton()->toolTip(), u"Pause"_s);
    testing::saveScreenshot(window(), u"chrome-playback"_s);

    // Pausing keeps the playback, so the bar stays and offers to resume. Only giving up the
    // playback, as the stop button does below, hides it.
    bar->playPauseButton()->click();
    EXPECT_FALSE(m_audio.audio->isPlaying());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->playPauseButton()->toolTip(), u"Resume"_s);
    bar->playPauseButton()->click();
    EXPECT_TRUE(m_audio.audio->isPlaying());

    bar->stopButton()->click();
    EXPECT_FALSE(m_audio.audio->hasPlayback());
    EXPECT_FALSE(bar->isVisible());
}

// Where `part` lies in the window's shot.
QRect areaIn(const QWidget &window, const QWidget &part)
{
    // `window` must be an ancestor of `part`, as mapTo() requires. The result is in the window's
    // logical coordinates, which equal the shot's pixels at a device pixel ratio of 1.
    return QRect(part.mapTo(&window, QPoint(0, 0)), part.size());
}

// What a person sees of the chrome in one shot: the sidebar and the top bar on a ground
// of the scheme, the section rows' titles and symbols standing out from their rows (the
// selected one on a fill of its own), and the top bar's texts and buttons standing out.
void expectReadableChrome(const QImage &shot, const QWidget &window, bool dark)
{
    const auto *sidebar = window.findChild<QWidget *>(u"desktop-sidebar"_s);
    const auto *topBar = window.findChild<QWidget *>(u"desktop-topbar"_s);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_NE(topBar, nullptr);
    const QRect side = areaIn(window, *sidebar);
    // The grounds are read from single pixels near an edge, 4 in from the sidebar's corner and 4
    // below the top bar's upper edge. Content moved onto these points would be taken for the
    // ground and upset every comparison below.
    const QColor sideGround = shot.pixelColor(side.left() + 4, side.top() + 4);
    const QRect top = areaIn(window, *topBar);
    const QColor topGround = shot.pixelColor(top.center().x(), top.top() + 4);
    // Luminance runs from 0 for black to 1 for white, so a mid grey of 0.3 fails in both schemes.
    for (const QColor &ground : {sideGround, topGround}) {
        if (dark)
            EXPECT_LT(testing::relativeLuminance(ground), 0.05) << ground.name().toStdString();
        else
            EXPECT_GT(testing::relativeLuminance(ground), 0.8) << ground.name().toStdString();
    }

    for (DesktopSection section : allSections) {
        SCOPED_TRACE(raw(section).toStdString());
        const auto *row = window.findChild<QPushButton *>(u"desktop-section-"_s + raw(section));
        ASSERT_NE(row, nullptr);
        const QRect rowArea = areaIn(window, *row);
        // Two pixels in from the left edge at half height, beside the symbol, so that it reads the
        // row's own fill.
        const QColor rowGround = shot.pixelColor(rowArea.left() + 2, rowArea.center().y());
        // An unselected row must match the sidebar's pixel exactly, and the selected one must
        // differ from it.
        EXPECT_EQ(rowGround.rgb() != sideGround.rgb(), row->isChecked()) << "only the selected row has a fill";
        const QList<QLabel *> parts = row->findChildren<QLabel *>();
        ASSERT_GE(parts.size(), 2);
        // The selected row's title is in the text colour; the others, like the top bar's
        // texts, in the faded secondary colour, which must still be made out.
        EXPECT_GE(testing::highestContrast(shot, areaIn(window, *parts[0]), rowGround), 3) << "the symbol";
        EXPECT_GE(testing::highestContrast(shot, areaIn(window, *parts[1]), rowGround), row->isChecked() ? 4.5 : 3)
            << "the title";
    }

    // Counted so that the loop cannot pass by finding every button hidden.
    int buttons = 0;
    for (const QToolButton *button : topBar->findChildren<QToolButton *>()) {
        if (!button->isVisible())
            continue;
        ++buttons;
        EXPECT_GE(testing::highestContrast(shot, areaIn(window, *button), topGround), 3)
            << button->objectName().toStdString();
    }
    EXPECT_GE(buttons, 3);
    // Hidden and empty labels, such as the crumb on a landing page, have no text to measure.
    for (const QLabel *label : topBar->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        EXPECT_GE(testing::highestContrast(shot, areaIn(window, *label), topGround), 3) << label->text().toStdString();
    }
}

TEST_F(DesktopBarsTest, ScreenshotsLightAndDark)
{
    for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
        SCOPED_TRACE(raw(setting).toStdString());
        m_app->appearance().setSetting(setting);
        view().selectSection(DesktopSection::research);
        view().openShelf(Shelf::journal);
        // Without the wait the shot could be taken before the shelf's entries are there.
        waitForListing();
        QImage shot = window().grab().toImage();
        testing::saveScreenshot(shot, u"chrome-reading-"_s + raw(setting));
        expectReadableChrome(shot, window(), setting == AppearanceSetting::dark);
        // Leaves the shelf for the second shot, so that the top bar is measured in both its
        // reading and its landing state.
        view().selectSection(DesktopSection::research);
        shot = window().grab().toImage();
        testing::saveScreenshot(shot, u"chrome-landing-"_s + raw(setting));
        expectReadableChrome(shot, window(), setting == AppearanceSetting::dark);
    }
}

} // namespace

} // namespace nvl::shelltest
