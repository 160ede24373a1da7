#include "ShellFixture.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "dashboard/pages/DesktopDashboardView.h"
#include "shell/DesktopSidebar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace nvl::shelltest {

namespace {

class DashboardPageTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        start();
        waitForFirstEntry();
    }
};

// The explore page's link opens the dashboard in place of its pending panel, over the
// fixture's loader, and the sidebar's language relabels it without a new load.
TEST_F(DashboardPageTest, TheExploreLinkOpensTheDashboardWhichFollowsTheLanguage)
{
    model().setLanguage(Language::en);
    activate();
    view().selectSection(DesktopSection::explore);
    QAbstractButton *link = nullptr;
    ASSERT_TRUE(testing::spinUntil([&] {
        link = view().landingLayer()->findChild<QAbstractButton *>(u"explore-dashboard"_s);
        return link && link->isVisible();
    })) << "no visible explore-dashboard link";
    QTest::mouseClick(link, Qt::LeftButton);

    const DesktopRoute dashboard = DesktopRoute::featurePage(DesktopFeature::dashboard);
    ASSERT_TRUE(testing::spinUntil([&] { return view().route() == dashboard; })) << "the route did not change";
    auto *page = qobject_cast<DesktopDashboardView *>(view().routePage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testing::spinUntil([&] {
        QWidget *scroll = page->findChild<QWidget *>(u"dashboard-scroll"_s);
        return scroll && scroll->isVisible();
    })) << "no dashboard-scroll";
    ASSERT_TRUE(testing::spinUntil([&] {
        QWidget *status = page->findChild<QWidget *>(u"dashboard-report-status"_s);
        return status && status->isVisible();
    })) << "the snapshot never showed";
    EXPECT_EQ(page->content()->statusWord(), u"ready"_s);
    EXPECT_EQ(window().findChild<QWidget *>(u"pending-feature-dashboard"_s), nullptr);

    auto *title = page->findChild<QLabel *>(u"dashboard-title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Platform overview"_s);
    page->content()->selectSite(u"asset"_s);
    QToolButton *menuButton = view().sidebar()->languageMenu();
    const QList<QAction *> items = menuButton->menu()->actions();
    ASSERT_EQ(items.size(), qsizetype(allLanguages.size()));
    items.at(0)->trigger(); // zh
    EXPECT_EQ(model().language(), Language::zh);
    EXPECT_EQ(view().routePage(), page);
    EXPECT_EQ(page->findChild<QLabel *>(u"dashboard-title"_s), title);
    EXPECT_EQ(title->text(), u"平台运营概览"_s);
    EXPECT_EQ(page->content()->site(), u"asset"_s);
}

} // namespace

} // namespace nvl::shelltest
