#include "MainViewFixture.h"
#include "shell/WindowPalette.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "workspace/ReaderLayout.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReaderWorkspaceView.h"
#include "workspace/ReadingList.h"

#include <QLabel>

namespace nvl::shelltest {

namespace {

using ReadingListScreensTest = MainViewFixture;

// The reading list of a saved shelf that holds one entry, at the size the workspace gives
// it: the listing column of a 1320 × 860 window and the drawer of the smallest window,
// 700 × 560, where no column fits. Its count reads in the singular and on its header, in
// three languages and in the window's colours of either scheme.
TEST_F(ReadingListScreensTest, OneSavedEntryIsCountedAsOne)
{
    start();
    const auto listed = [this] { return nvl::testing::spinUntil([this] { return !model().listing(); }); };
    struct Window
    {
        QSize size;
        int listWidth;
    };
    const std::optional<double> column = ReaderLayout::decide(1320, true, true, false, std::nullopt).listing;
    ASSERT_TRUE(column.has_value());
    ASSERT_FALSE(ReaderLayout::decide(700, true, true, false, std::nullopt).listing.has_value());
    const Window windows[] = {{{1320, 860}, int(*column)}, {{700, 560}, ReaderWorkspaceView::drawerWidth}};
    const std::pair<Language, QString> counts[]
        = {{Language::en, u"1 item"_s}, {Language::th, u"1 รายการ"_s}, {Language::zh, u"1 篇"_s}};
    for (const auto &[language, count] : counts) {
        model().setLanguage(language);
        model().setShelf(Shelf::all);
        ASSERT_TRUE(listed());
        ASSERT_FALSE(model().entries().isEmpty());
        model().toggleSaved(model().entries().first());
        model().setShelf(Shelf::saved);
        ASSERT_TRUE(listed());
        ASSERT_EQ(model().entries().size(), 1);
        for (const Window &window : windows) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                const QString name = u"reading-list-one-"_s + raw(language) + u'-'
                    + (scheme == ColorScheme::dark ? u"dark-"_s : u"light-"_s) + QString::number(window.size.width());
                SCOPED_TRACE(name.toStdString());
                QWidget host;
                host.setPalette(WindowPalette::palette(scheme));
                host.resize(window.listWidth, window.size.height());
                ReaderSidebarState state;
                auto *list = new ReadingList(model(), state, audio(), &host);
                list->resize(host.size());
                host.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
                auto *label = list->findChild<QLabel *>(u"readingListCount"_s);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), count);
                const QImage image = host.grab().toImage();
                nvl::testing::saveScreenshot(image, name);
                const QRect area(label->mapTo(&host, QPoint()), label->size());
                const QColor ground = image.pixelColor(area.left() - 2, area.center().y());
                EXPECT_GE(nvl::testing::highestContrast(image, area, ground), 4.5) << "the count reads";
            }
        }
        model().toggleSaved(model().entries().first());
    }
}

} // namespace

} // namespace nvl::shelltest
