#include "library/Shelf.h"
#include "model/Copy.h"
#include "support/GuiScreenshots.h"
#include "reader/ReadingColors.h"
#include "workspace/SiteListing.h"
#include "workspace/SitePageRow.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

class SiteListingTest : public ::testing::Test
{
protected:
    SiteListingTest() { listing.resize(280, 700); }

    SiteListing listing;
};

TEST_F(SiteListingTest, ServicesListEightNumberedRowsWithTheFirstSelected)
{
    const Copy copy(Language::en);
    listing.showPages(Shelf::services, 0, copy, ColorScheme::light);
    ASSERT_EQ(listing.rows().size(), 8);
    EXPECT_EQ(listing.title(), u"Services"_s);
    for (int index = 0; index < 8; ++index) {
        const SitePageRow &row = *listing.rows()[index];
        EXPECT_EQ(row.numberText(), u"%1"_s.arg(index + 1, 2, 10, QChar(u'0')));
        EXPECT_EQ(row.isSelected(), index == 0) << "row " << index;
        EXPECT_EQ(row.objectName(), u"site-page-services/"_s + serviceSlugs()[index]);
        EXPECT_EQ(row.titleText(), copy[CopyKey(u"site-"_s + serviceSlugs()[index])]);
        EXPECT_NE(row.titleText(), u"site-"_s + serviceSlugs()[index]) << "every page has its text";
    }
    EXPECT_EQ(listing.rows()[0]->titleText(), u"Strategic Planning"_s);
    EXPECT_NE(listing.findChild<QScrollArea *>(u"siteLandingPages"_s), nullptr);
}

TEST_F(SiteListingTest, SolutionsListTenAndTheTenthIsNumberedTen)
{
    listing.showPages(Shelf::solutions, 0, Copy(Language::zh), ColorScheme::light);
    ASSERT_EQ(listing.rows().size(), 10);
    EXPECT_EQ(listing.rows()[9]->numberText(), u"10"_s);
    EXPECT_EQ(listing.rows()[9]->objectName(), u"site-page-services/web3-ecosystem"_s)
        << "both shelves use the services/ prefix";
    EXPECT_EQ(listing.title(), Copy(Language::zh)["solutions"_copy]);
}

TEST_F(SiteListingTest, ASelectionMovesWithoutNewRowsAndAnotherShelfMakesThem)
{
    const Copy copy(Language::en);
    listing.showPages(Shelf::services, 0, copy, ColorScheme::light);
    const QPointer<SitePageRow> first = listing.rows()[0];
    listing.showPages(Shelf::services, 2, copy, ColorScheme::light);
    EXPECT_EQ(listing.rows()[0], first.data()) << "the same shelf keeps its rows";
    EXPECT_FALSE(listing.rows()[0]->isSelected());
    EXPECT_TRUE(listing.rows()[2]->isSelected());

    listing.showPages(Shelf::services, 8, copy, ColorScheme::light);
    for (const SitePageRow *row : listing.rows())
        EXPECT_FALSE(row->isSelected()) << "an index past the last selects nothing";

    listing.showPages(Shelf::solutions, 0, copy, ColorScheme::light);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "another shelf has rows of its own";
}

TEST_F(SiteListingTest, AClickNamesTheRowsShelfAndIndexAndLeavesTheSelectionToTheModel)
{
    listing.showPages(Shelf::services, 0, Copy(Language::en), ColorScheme::light);
    std::optional<std::pair<Shelf, int>> chosen;
    listing.onChoose = [&chosen](Shelf shelf, int index) { chosen = std::pair(shelf, index); };
    listing.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(listing.findChild<QScrollArea *>(u"siteLandingPages"_s)->verticalScrollBar()->isVisible())
        << "eight rows fit: nothing to scroll";
    QTest::mouseClick(listing.rows()[2], Qt::LeftButton);
    EXPECT_EQ(chosen, std::pair(Shelf::services, 2));
    EXPECT_FALSE(listing.rows()[2]->isSelected()) << "the row waits for the model";
}

TEST_F(SiteListingTest, Screenshots)
{
    for (const auto &[name, language] :
        {std::pair {u"en"_s, Language::en}, std::pair {u"th"_s, Language::th}, std::pair {u"zh"_s, Language::zh}}) {
        listing.showPages(Shelf::services, 2, Copy(language), ColorScheme::light);
        listing.setAutoFillBackground(true);
        listing.show();
        QCoreApplication::processEvents();
        const QImage shot = listing.grab().toImage();
        // The selected row is tinted with the accent; the others are nearly the ground.
        const QRect selected
            = listing.rows()[2]->geometry().translated(listing.rows()[2]->parentWidget()->mapTo(&listing, QPoint()));
        const QColor tint = shot.pixelColor(selected.left() + 3, selected.center().y());
        EXPECT_NE(tint.rgb(), shot.pixelColor(2, selected.center().y()).rgb()) << name.toStdString();
        EXPECT_FALSE(nvl::testing::saveScreenshot(shot, u"site-listing-services-"_s + name).isEmpty());
    }
}

} // namespace
