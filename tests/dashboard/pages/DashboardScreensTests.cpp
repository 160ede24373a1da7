#include "DashboardPagesFixture.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using View = DesktopDashboardContentView;
namespace theme = DesktopDashboardTheme;

using testing::typicalSnapshot;

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xF6F6F6));
    palette.setColor(QPalette::WindowText, QColor(0x101010));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x101010));
    palette.setColor(QPalette::Button, QColor(0xEDEDED));
    palette.setColor(QPalette::ButtonText, QColor(0x101010));
    return palette;
}

// The screen in its states, languages and widths, saved to the screens folder; each shot is
// checked for the dark page and legible text.
class DashboardScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The neural mark and the spinner stand still, so that the shots are the same each run.
        ReduceMotion::setOverride(true);
    }

    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        QApplication::setPalette(QPalette());
    }

    View &show(QSize size, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        view = std::make_unique<View>(language, fake.loader());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // A loader that answers at once has its result taken once the report is built.
        if (fake.immediate) {
            EXPECT_TRUE(testing::loadSettled(*view));
        }
        return *view;
    }

    // Saves the shot; the page is the dashboard's dark background and `label` stands off it.
    void checkShot(const QString &name, const QString &label)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, name);
        const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
        EXPECT_LT(testing::relativeLuminance(corner), 0.05) << name.toStdString() << " is not dark";
        auto *text = view->findChild<QLabel *>(label);
        ASSERT_NE(text, nullptr) << label.toStdString();
        ASSERT_TRUE(text->isVisible()) << label.toStdString();
        const QRect area(text->mapTo(view.get(), QPoint(0, 0)), text->size());
        EXPECT_GE(testing::highestContrast(image, area, theme::background), 4.5) << name.toStdString();
    }

    FakeLoader fake;
    std::unique_ptr<View> view;
};

TEST_F(DashboardScreens, LoadingFailureAndReady)
{
    show({1320, 860});
    checkShot(u"dashboard-loading"_s, u"dashboard-title"_s);
    testing::deliverError(*fake.last(), testing::cannotLoad());
    checkShot(u"dashboard-load-error"_s, u"dashboard-title"_s);
    view->refresh();
    testing::deliver(*view, *fake.last(), resultOf(typicalSnapshot()));
    checkShot(u"dashboard-ready-en"_s, u"dashboard-region"_s);
}

TEST_F(DashboardScreens, ThaiAndChineseAtTheDefaultAndTheMinimumWidth)
{
    fake.immediate = resultOf(typicalSnapshot(), false, true, DesktopDashboardNode::beijing);
    for (const auto &[language, code] :
        {std::pair {DesktopDashboardLanguage::th, "th"}, std::pair {DesktopDashboardLanguage::zh, "zh"}}) {
        for (const QSize size : {QSize(1320, 860), QSize(700, 560)}) {
            const QString name = u"dashboard-ready-"_s + QLatin1String(code) + u'-' + QString::number(size.width());
            SCOPED_TRACE(name.toStdString());
            show(size, language);
            checkShot(name, u"dashboard-period"_s);
        }
    }
}

TEST_F(DashboardScreens, StaysDarkUnderTheLightAppearance)
{
    QApplication::setPalette(lightPalette());
    fake.immediate = resultOf(typicalSnapshot(), true);
    show({1320, 860});
    view->setPage(DashboardPage::content);
    // The page change scrolls to the controls; the masthead comes back into view.
    view->scrollArea()->verticalScrollBar()->setValue(0);
    checkShot(u"dashboard-light-appearance"_s, u"dashboard-title"_s);
    const QImage image = view->grab().toImage();
    // The methodology button keeps the dashboard's colours, not the light window's.
    QWidget *methodology = view->findChild<QWidget *>(u"dashboard-methodology"_s);
    const QPoint inside = methodology->mapTo(view.get(), QPoint(2, 2));
    EXPECT_LT(testing::relativeLuminance(image.pixelColor(inside)), 0.1);
}

} // namespace
} // namespace nvl
