#include "MainViewFixture.h"
#include "shell/PendingPage.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QImage>
#include <QLabel>
#include <QSet>

namespace nvl::shelltest {

namespace {

// The window of these tests is composed without a dashboard loader: its dashboard is a page
// without a factory, which shows its pending panel.
const DesktopRoute dashboard = DesktopRoute::featurePage(DesktopFeature::dashboard);

class PendingPageTest : public MainViewFixture
{
protected:
    void SetUp() override { start(); }

    // The panel the route shows.
    QLabel *pendingLabel(const DesktopRoute &route)
    {
        view().push(route);
        QWidget *page = view().routePage();
        if (!page || page->objectName() != PendingPage::objectNameFor(route.name()))
            return nullptr;
        return page->findChild<QLabel *>(u"pending-label"_s);
    }
};

// The English line of each page, and the line in two languages written otherwise.
struct Case
{
    DesktopRoute route;
    QString en;
    QString zh;
    QString th;
};

const Case cases[] = {
    {dashboard, u"Dashboard — not built yet"_s, u"数据看板尚未完成"_s, u"แดชบอร์ดยังไม่พร้อมใช้งาน"_s},
};

TEST_F(PendingPageTest, EveryUnbuiltPageNamesItselfInTheInterfaceLanguage)
{
    for (const Case &each : cases) {
        SCOPED_TRACE(each.route.name().toStdString());
        QSet<QString> lines;
        for (Language language : allLanguages) {
            SCOPED_TRACE(raw(language).toStdString());
            model().setLanguage(language);
            QLabel *label = pendingLabel(each.route);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            const QString line = label->text();
            const QString expected = language == Language::en ? each.en
                : language == Language::zh                    ? each.zh
                : language == Language::th                    ? each.th
                                                              : QString();
            if (!expected.isEmpty()) {
                EXPECT_EQ(line, expected);
            }
            EXPECT_TRUE(language == Language::en || line != each.en) << "left in English";
            EXPECT_EQ(label->parentWidget()->accessibleName(), line);
            lines.insert(line);
            view().goBack();
        }
        EXPECT_EQ(lines.size(), qsizetype(allLanguages.size())) << "a line shared by two languages";
    }
}

TEST_F(PendingPageTest, TheShownPanelRelabelsWhenTheLanguageChanges)
{
    for (const Case &each : cases) {
        SCOPED_TRACE(each.route.name().toStdString());
        model().setLanguage(Language::en);
        QLabel *label = pendingLabel(each.route);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), each.en);
        model().setLanguage(Language::th);
        EXPECT_EQ(label->text(), each.th);
        model().setLanguage(Language::zh);
        EXPECT_EQ(label->text(), each.zh);
        view().goBack();
    }
}

// The line in Thai and Chinese, light and dark: drawn whole in the middle of the page,
// in a colour that stands off the page.
TEST_F(PendingPageTest, ScreenshotsInThaiAndChineseLightAndDark)
{
    for (AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
        m_appearance.setSetting(setting);
        for (Language language : {Language::th, Language::zh}) {
            const QString name = u"pending-dashboard-"_s + raw(language)
                + (setting == AppearanceSetting::dark ? u"-dark"_s : u"-light"_s);
            SCOPED_TRACE(name.toStdString());
            model().setLanguage(language);
            QLabel *label = pendingLabel(dashboard);
            ASSERT_NE(label, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "cut";
            const QImage image = view().grab().toImage();
            testing::saveScreenshot(image, name);
            const QColor paper = image.pixelColor(view().routePage()->mapTo(&view(), QPoint(4, 4)));
            const QRect area(label->mapTo(&view(), QPoint(0, 0)), label->size());
            EXPECT_GE(testing::highestContrast(image, area, paper), 2.5);
            view().goBack();
        }
    }
}

} // namespace

} // namespace nvl::shelltest
