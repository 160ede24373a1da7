#include "ShellFixture.h"
#include "audio/ui/DesktopMusicView.h"
#include "shell/PendingPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

namespace nvl::shelltest {

namespace {

using History = QList<std::optional<DesktopRoute>>;

const DesktopRoute reading = DesktopRoute::reading();
const DesktopRoute saved = DesktopRoute::collectionPage(Shelf::saved);
const DesktopRoute aboutRoute = DesktopRoute::featurePage(DesktopFeature::about);
const DesktopRoute reflections = DesktopRoute::featurePage(DesktopFeature::meditation);

class MainReaderViewTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        start();
        waitForFirstEntry();
    }
};

TEST_F(MainReaderViewTest, PushAndBackWalkTheHistory)
{
    view().selectSection(DesktopSection::research);
    EXPECT_EQ(view().landingLayer()->objectName(), u"desktop-landing-research"_s);
    view().push(saved);
    EXPECT_EQ(view().history(), History {std::nullopt});

    const Entry entry = shelfEntries(Shelf::blog).first();
    view().openEntry(entry);
    EXPECT_EQ(view().route(), reading);
    EXPECT_EQ(view().history(), (History {std::nullopt, saved}));
    EXPECT_EQ(model().active()->key, entry.key);
    EXPECT_EQ(model().selectedShelf(), Shelf::blog);
    // Opening from a page counts as a visit.
    EXPECT_EQ(model().preferences().recent.value(0), entry.key);

    view().goBack();
    EXPECT_EQ(view().route(), saved);
    view().goBack();
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_EQ(view().section(), DesktopSection::research);
    // Back with nothing behind stays on the landing page and its section.
    view().goBack();
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_EQ(view().section(), DesktopSection::research);
    EXPECT_TRUE(view().history().isEmpty());
}

TEST_F(MainReaderViewTest, OpenShelfFollowsItsRules)
{
    struct Case
    {
        const char *name;
        Shelf shelf;
        std::optional<DesktopRoute> route;
        History history;
        std::optional<DesktopSection> section; // when the rule changes it
    };
    const Case cases[] = {
        {"tools: the ai section, history forgotten", Shelf::tools, std::nullopt, {}, DesktopSection::ai},
        {"saved: its collection page", Shelf::saved, saved, {std::nullopt, aboutRoute}, std::nullopt},
        {"recent: its collection page", Shelf::recent, DesktopRoute::collectionPage(Shelf::recent),
            {std::nullopt, aboutRoute}, std::nullopt},
        {"journal: the workspace", Shelf::journal, reading, {std::nullopt, aboutRoute}, std::nullopt},
        {"books: the workspace", Shelf::books, reading, {std::nullopt, aboutRoute}, std::nullopt},
        {"services: the workspace", Shelf::services, reading, {std::nullopt, aboutRoute}, std::nullopt},
    };
    for (const Case &c : cases) {
        view().selectSection(DesktopSection::discover);
        view().push(aboutRoute);
        view().openShelf(c.shelf);
        waitForListing();
        EXPECT_EQ(view().route(), c.route) << c.name;
        EXPECT_EQ(view().history(), c.history) << c.name;
        EXPECT_EQ(view().section(), c.section.value_or(DesktopSection::discover)) << c.name;
    }
}

TEST_F(MainReaderViewTest, ToolsFromACollectionPageLandOnTheAiSection)
{
    view().push(saved);
    view().openShelf(Shelf::tools);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_EQ(view().section(), DesktopSection::ai);
    EXPECT_TRUE(view().history().isEmpty());
}

TEST_F(MainReaderViewTest, OpenShelfKeepsAnOpenEntryOfThatShelf)
{
    const QList<Entry> journal = shelfEntries(Shelf::journal);
    ASSERT_GE(journal.size(), 2);
    view().openEntry(journal.at(1));
    view().selectSection(DesktopSection::discover);

    view().openShelf(Shelf::journal);
    waitForListing();
    EXPECT_EQ(view().route(), reading);
    EXPECT_EQ(model().active()->key, journal.at(1).key);
}

TEST_F(MainReaderViewTest, OpenShelfOpensTheFirstEntryWhenAnotherShelfsEntryIsOpen)
{
    view().openEntry(shelfEntries(Shelf::blog).first());
    view().selectSection(DesktopSection::discover);
    const int recentBefore = int(model().preferences().recent.size());

    view().openShelf(Shelf::journal);
    waitForListing();
    EXPECT_EQ(view().route(), reading);
    EXPECT_EQ(model().selectedShelf(), Shelf::journal);
    EXPECT_EQ(model().active()->key, shelfEntries(Shelf::journal).first().key);
    // Opening a shelf is no visit.
    EXPECT_EQ(model().preferences().recent.size(), recentBefore);
}

TEST_F(MainReaderViewTest, OpenShelfClearsTheReaderOnAnEmptyListing)
{
    view().openShelf(Shelf::solutions);
    waitForListing();
    EXPECT_TRUE(model().entries().isEmpty());
    EXPECT_EQ(model().active(), std::nullopt);
    EXPECT_EQ(view().route(), reading);
}

TEST_F(MainReaderViewTest, FeatureActionsOpenPagesOrTheWorkspace)
{
    view().openFeature(DesktopFeature::services);
    EXPECT_EQ(view().route(), reading);
    EXPECT_EQ(model().selectedShelf(), Shelf::services);

    for (DesktopFeature feature : {DesktopFeature::dashboard}) {
        view().openFeature(feature);
        const DesktopRoute route = DesktopRoute::featurePage(feature);
        EXPECT_EQ(view().route(), route);
        ASSERT_NE(view().routePage(), nullptr);
        EXPECT_EQ(view().routePage()->objectName(),
            feature == DesktopFeature::dashboard ? u"dashboard"_s : u"pending-"_s + route.name());
        EXPECT_TRUE(view().routePage()->isVisible());
        EXPECT_FALSE(view().landingLayer()->isVisible());
        EXPECT_FALSE(view().landingLayer()->isEnabled());
    }
}

// Every feature page is built now; the reflections route is a layer over the landing page.
TEST_F(MainReaderViewTest, TheReflectionsRouteShowsItsLayer)
{
    view().push(reflections);
    EXPECT_EQ(view().routePage(), nullptr);
    ASSERT_NE(view().reflectionsLayer(), nullptr);
    EXPECT_EQ(view().reflectionsLayer()->objectName(), u"desktop-reflection"_s);
}

TEST_F(MainReaderViewTest, TheMusicFeatureShowsTheMusicPageInTheInterfaceLanguage)
{
    view().openFeature(DesktopFeature::music);
    auto *page = qobject_cast<DesktopMusicView *>(view().routePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), u"desktop-music"_s);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->language(), model().language());
    const Language other = model().language() == Language::ko ? Language::en : Language::ko;
    model().setLanguage(other);
    EXPECT_EQ(page->language(), other);
}

TEST_F(MainReaderViewTest, CollectionPagesShowOnTheirRoutesAndOpenThePressedEntry)
{
    for (const Shelf shelf : {Shelf::recent, Shelf::saved}) {
        view().push(DesktopRoute::collectionPage(shelf));
        ASSERT_NE(view().routePage(), nullptr) << raw(shelf).toStdString();
        EXPECT_EQ(view().routePage()->objectName(), u"desktop-collection-"_s + raw(shelf));
        EXPECT_TRUE(view().routePage()->isVisible());
        EXPECT_FALSE(view().landingLayer()->isVisible());
    }
    view().goBack();
    view().goBack();
    const Entry entry = shelfEntries(Shelf::blog).first();
    model().toggleSaved(entry);
    view().push(saved);
    QPointer<QWidget> page = view().routePage();
    ASSERT_TRUE(page);
    auto *row = page->findChild<QAbstractButton *>(u"collection-entry-"_s + entry.key.id());
    ASSERT_NE(row, nullptr);
    row->click();
    // The page opens the entry once the press is handled; opening replaces the page.
    ASSERT_TRUE(testing::spinUntil([this] { return view().route() == reading; }));
    EXPECT_FALSE(page);
    EXPECT_EQ(model().active()->key, entry.key);
    EXPECT_EQ(view().history(), (History {std::nullopt, saved}));
}

TEST_F(MainReaderViewTest, TheReadingPageComesFromTheSuppliedFactory)
{
    m_app.reset();
    int built = 0;
    start(buildBundle(), MainReaderView::Pages {.reading = [&built](ReaderModel &, Appearance &, QWidget *parent) {
        ++built;
        auto *page = new QWidget(parent);
        page->setObjectName(u"workspace"_s);
        return page;
    }});
    view().push(reading);
    ASSERT_NE(view().routePage(), nullptr);
    EXPECT_EQ(view().routePage()->objectName(), u"workspace"_s);
    // The same route again keeps its page.
    view().push(reading);
    EXPECT_EQ(built, 1);
    view().push(aboutRoute);
    view().goBack();
    EXPECT_EQ(built, 2);
}

TEST_F(MainReaderViewTest, ReflectionsStayAliveWhileInTheHistory)
{
    view().openFeature(DesktopFeature::meditation);
    QPointer<QWidget> layer = view().reflectionsLayer();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(view().routePage(), nullptr);

    // About over it: the same page stays, hidden.
    view().openFeature(DesktopFeature::about);
    ASSERT_TRUE(layer) << "the reflections page went with the route";
    EXPECT_EQ(view().reflectionsLayer(), layer.data());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->isEnabled());
    view().openEntry(shelfEntries(Shelf::journal).first());
    EXPECT_EQ(view().reflectionsLayer(), layer.data());

    // Back to it shows the page that was left.
    view().goBack();
    view().goBack();
    EXPECT_EQ(view().route(), reflections);
    ASSERT_TRUE(layer);
    EXPECT_EQ(view().reflectionsLayer(), layer.data());
    EXPECT_TRUE(layer->isVisible());

    // A section change forgets the history, and the page with it.
    NotificationHub::instance().post(
        NotificationName::desktopSection, {{NotificationHub::objectKey, raw(DesktopSection::explore)}});
    EXPECT_TRUE(layer.isNull());
    EXPECT_EQ(view().reflectionsLayer(), nullptr);
    EXPECT_EQ(view().section(), DesktopSection::explore);
}

TEST_F(MainReaderViewTest, TheExploreCardOpensTheReflectionPageWhichOutlivesAVisitToAbout)
{
    view().selectSection(DesktopSection::explore);
    QAbstractButton *card = nullptr;
    ASSERT_TRUE(testing::spinUntil([this, &card] {
        card = view().landingLayer()->findChild<QAbstractButton *>(u"explore-reflections"_s);
        return card && card->isVisible();
    })) << "the explore page shows its reflections card";
    card->click();
    ASSERT_TRUE(testing::spinUntil([this] { return view().route() == reflections; }));
    QPointer<QWidget> layer = view().reflectionsLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->objectName(), u"desktop-reflection"_s);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(view().findChild<QWidget *>(u"pending-feature-meditation"_s), nullptr);

    view().openFeature(DesktopFeature::about);
    view().goBack();
    EXPECT_EQ(view().route(), reflections);
    EXPECT_EQ(view().reflectionsLayer(), layer.data()) << "the same page object";
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(view().findChild<QWidget *>(u"pending-feature-meditation"_s), nullptr);
}

TEST_F(MainReaderViewTest, BackFromTheReflectionsDropsThem)
{
    view().openFeature(DesktopFeature::meditation);
    QPointer<QWidget> layer = view().reflectionsLayer();
    NotificationHub::instance().post(NotificationName::desktopBack);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_TRUE(layer.isNull());
}

TEST_F(MainReaderViewTest, ReadingRouteChangesAreReportedButNotTheFirstRoute)
{
    // The first route of a new view is never written.
    QSignalSpy writes(&model(), &ReaderModel::willChange);
    const auto visibilityWrites = [&writes] {
        int count = 0;
        for (const QList<QVariant> &arguments : writes)
            count += arguments.at(0).value<ReaderModel::Field>() == ReaderModel::Field::readerIsVisible;
        return count;
    };
    {
        MainReaderView another(model(), m_app->appearance(), audio(), m_defaults, {}, true);
        EXPECT_EQ(visibilityWrites(), 0);
    }

    view().push(reading);
    EXPECT_TRUE(model().readerIsVisible());
    EXPECT_EQ(visibilityWrites(), 1);
    view().push(reading); // no change of route
    EXPECT_EQ(visibilityWrites(), 1);
    view().push(aboutRoute);
    EXPECT_FALSE(model().readerIsVisible());
    view().goBack();
    EXPECT_TRUE(model().readerIsVisible());
    view().search();
    EXPECT_FALSE(model().readerIsVisible());
    EXPECT_EQ(visibilityWrites(), 4);
}

TEST_F(MainReaderViewTest, TheSidebarNeedsTheBreakpointAndTheTopBarGoesCompactBelowIt)
{
    for (const int width : {819, 820, 1000, 760}) {
        window().resize(width, 700);
        ASSERT_TRUE(testing::spinUntil([&] { return view().width() == width; })) << width;
        const bool wide = width >= MainReaderView::breakpoint;
        EXPECT_EQ(view().sidebar()->isVisible(), wide) << width;
        EXPECT_EQ(view().topBarCompact(), !wide) << width;
        EXPECT_TRUE(view().topBar()->isVisible()) << width;
    }
    window().resize(1000, 700);
    ASSERT_TRUE(testing::spinUntil([&] { return view().width() == 1000; }));
    EXPECT_EQ(view().sidebar()->width(), MainReaderView::sidebarWidth);
    view().setSidebarVisible(false);
    EXPECT_FALSE(view().sidebar()->isVisible());
    view().setSidebarVisible(true);
    model().setReadingFocused(true);
    EXPECT_FALSE(view().sidebar()->isVisible());
    EXPECT_TRUE(view().topBar()->isVisible());
    model().setReadingFocused(false);
    EXPECT_TRUE(view().sidebar()->isVisible());
}

TEST_F(MainReaderViewTest, QuietReadingLeavesOnlyTheContent)
{
    view().openShelf(Shelf::journal);
    waitForListing();
    ASSERT_TRUE(model().active());
    model().updateReadingControls(true, 640, model().active()->key);
    ASSERT_TRUE(view().quiet());
    EXPECT_FALSE(view().sidebar()->isVisible());
    EXPECT_FALSE(view().topBar()->isVisible());

    model().revealReadingControls();
    EXPECT_FALSE(view().quiet());
    EXPECT_TRUE(view().sidebar()->isVisible());
    EXPECT_TRUE(view().topBar()->isVisible());
}

TEST_F(MainReaderViewTest, TheLocaleFollowsTheInterfaceLanguage)
{
    model().setLanguage(Language::zh);
    EXPECT_EQ(view().locale().name(), u"zh_CN"_s);
    EXPECT_EQ(view().landingLayer()->locale().name(), u"zh_CN"_s);
    model().setLanguage(Language::th);
    EXPECT_EQ(view().locale().name(), u"th_TH"_s);
}

} // namespace

} // namespace nvl::shelltest
