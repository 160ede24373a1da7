#include "MainViewFixture.h"
#include "shell/DesktopSidebar.h"

#include <QPushButton>
#include <variant>

namespace nvl::shelltest {

namespace {

// What the sidebar asked for, in order.
using Request = std::variant<DesktopSection, Shelf, DesktopRoute>;

// A sidebar of its own over the fixture's model: it asks, and nothing answers but the test.
class DesktopSidebarTest : public MainViewFixture
{
protected:
    void SetUp() override
    {
        start();
        sidebar = std::make_unique<DesktopSidebar>(model(), m_appearance);
        QObject::connect(sidebar.get(), &DesktopSidebar::sectionRequested,
            [this](DesktopSection section) { requests.append(Request(section)); });
        QObject::connect(
            sidebar.get(), &DesktopSidebar::shelfRequested, [this](Shelf shelf) { requests.append(Request(shelf)); });
        QObject::connect(sidebar.get(), &DesktopSidebar::routeRequested,
            [this](const DesktopRoute &route) { requests.append(Request(route)); });
        sidebar->resize(MainReaderView::sidebarWidth, 760);
        sidebar->show();
    }

    void TearDown() override { sidebar.reset(); }

    QPushButton *button(const QString &name) const
    {
        auto *found = sidebar->findChild<QPushButton *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QList<DesktopSection> checkedSections() const
    {
        QList<DesktopSection> checked;
        for (DesktopSection section : allSections) {
            if (button(u"desktop-section-"_s + raw(section))->isChecked())
                checked.append(section);
        }
        return checked;
    }

    std::unique_ptr<DesktopSidebar> sidebar;
    QList<Request> requests;
};

TEST_F(DesktopSidebarTest, AsksForSectionsShelvesAndTheAboutPageThroughItsSignals)
{
    struct Case
    {
        QString button;
        Request request;
    };
    const Case cases[] = {
        {u"desktop-section-research"_s, DesktopSection::research},
        {u"desktop-section-explore"_s, DesktopSection::explore},
        {u"desktop-brand"_s, DesktopSection::discover},
        {u"desktop-recent"_s, Shelf::recent},
        {u"desktop-saved"_s, Shelf::saved},
        {u"desktop-about"_s, DesktopRoute::featurePage(DesktopFeature::about)},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.button.toStdString());
        requests.clear();
        button(each.button)->click();
        EXPECT_EQ(requests, QList {each.request});
    }
    // The main view of the fixture heard none of it.
    EXPECT_EQ(view().section(), DesktopSection::discover);
    EXPECT_EQ(view().route(), std::nullopt);
}

TEST_F(DesktopSidebarTest, ShowsTheSectionItIsGivenWhateverWasClicked)
{
    EXPECT_EQ(sidebar->section(), DesktopSection::discover);
    EXPECT_EQ(checkedSections(), QList {DesktopSection::discover});
    sidebar->setSection(DesktopSection::ai);
    EXPECT_EQ(checkedSections(), QList {DesktopSection::ai});

    // A request nobody answers leaves the selection where it was, the clicked row too.
    button(u"desktop-section-updates"_s)->click();
    EXPECT_EQ(checkedSections(), QList {DesktopSection::ai});
    // Clicking the selected row keeps it selected.
    button(u"desktop-section-ai"_s)->click();
    EXPECT_EQ(checkedSections(), QList {DesktopSection::ai});
    EXPECT_EQ(requests, (QList<Request> {DesktopSection::updates, DesktopSection::ai}));
}

TEST_F(MainViewFixture, TheMainViewAnswersItsSidebarAndTellsItTheSection)
{
    start();
    DesktopSidebar &sidebar = *view().sidebar();
    Q_EMIT sidebar.sectionRequested(DesktopSection::updates);
    EXPECT_EQ(view().section(), DesktopSection::updates);
    EXPECT_EQ(sidebar.section(), DesktopSection::updates);

    Q_EMIT sidebar.routeRequested(DesktopRoute::featurePage(DesktopFeature::about));
    EXPECT_EQ(view().route(), DesktopRoute::featurePage(DesktopFeature::about));
    Q_EMIT sidebar.shelfRequested(Shelf::saved);
    EXPECT_EQ(view().route(), DesktopRoute::collectionPage(Shelf::saved));
    EXPECT_EQ(view().history().size(), 2);

    // A section chosen elsewhere (the menu's command) reaches the sidebar too.
    view().selectSection(DesktopSection::explore);
    EXPECT_EQ(sidebar.section(), DesktopSection::explore);
    EXPECT_EQ(view().route(), std::nullopt);
}

} // namespace

} // namespace nvl::shelltest
