/*
 * Follows one click on the sidebar's link to the rendered profile page, then changes the model's
 * language and leaves through the view's history. The fixture starts the shell and waits for the
 * first entry before the test body runs.
 */
#include "ShellFixture.h"
#include "about/profile/DesktopProfileView.h"

#include <QLabel>
#include <QPushButton>

namespace nvl::shelltest {

namespace {

class AboutPageTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        start();
        waitForFirstEntry();
    }
};

// The sidebar's about link opens the about page where the pending panel stood, in the
// interface language, and a language change renders it anew in place.
TEST_F(AboutPageTest, TheSidebarOpensTheAboutPageInPlaceOfThePendingPanel)
{
    activate();
    auto *link = window().findChild<QPushButton *>(u"desktop-about"_s);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(testing::spinUntil([link] { return link->isVisible(); })) << "the sidebar's link never showed";
    QTest::mouseClick(link, Qt::LeftButton);

    const DesktopRoute about = DesktopRoute::featurePage(DesktopFeature::about);
    ASSERT_TRUE(testing::spinUntil([&] { return view().route() == about; })) << "the route did not change";
    // The cast gives null for a page of another class too, so the assertion below covers both a
    // missing page and a wrong one.
    auto *page = qobject_cast<DesktopProfileView *>(view().routePage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->language(), model().language());
    auto *heading = page->findChild<QLabel *>(u"about-heading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->isVisible());
    EXPECT_EQ(window().findChild<QWidget *>(u"pending-feature-about"_s), nullptr);

    model().setLanguage(Language::zh);
    EXPECT_EQ(page->language(), Language::zh);
    // Looked up again because the new rendering may have replaced the label; the page itself must
    // survive, as its pointer is used on.
    heading = page->findChild<QLabel *>(u"about-heading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), u"关于我"_s);

    view().goBack();
    EXPECT_NE(view().route(), about);
}

} // namespace

} // namespace nvl::shelltest
