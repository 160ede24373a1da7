#include "ShellFixture.h"
#include "home/navigation/DesktopNavigationView.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace nvl::shelltest {

namespace {

class NavigationPageTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        start();
        waitForFirstEntry();
    }
};

// The explore page's tool link opens the link directory in place of the pending
// panel that stood there, and the search command focuses the directory's field.
TEST_F(NavigationPageTest, TheExploreLinkOpensTheLinkDirectory)
{
    activate();
    view().selectSection(DesktopSection::explore);
    QAbstractButton *link = nullptr;
    ASSERT_TRUE(testing::spinUntil([&] {
        link = view().landingLayer()->findChild<QAbstractButton *>(u"explore-navigation"_s);
        return link && link->isVisible();
    })) << "no visible explore-navigation link";
    QTest::mouseClick(link, Qt::LeftButton);

    const DesktopRoute directory = DesktopRoute::featurePage(DesktopFeature::navigation);
    ASSERT_TRUE(testing::spinUntil([&] { return view().route() == directory; })) << "the route did not change";
    auto *page = qobject_cast<DesktopNavigationView *>(view().routePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), u"desktop-navigation"_s);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(view().landingLayer()->isVisible());
    EXPECT_EQ(window().findChild<QWidget *>(u"pending-feature-navigation"_s), nullptr);
    // The bundled directory lists links in the interface language.
    EXPECT_GT(page->total(), 0);

    NotificationHub::instance().post(NotificationName::readerSearch);
    EXPECT_TRUE(testing::spinUntil([page] { return page->searchField()->hasFocus(); }))
        << "the search command did not focus the field";

    view().goBack();
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_EQ(view().section(), DesktopSection::explore);
}

} // namespace

} // namespace nvl::shelltest
