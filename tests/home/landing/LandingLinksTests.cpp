#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFacet.h"
#include "home/landing/LandingFeatureLink.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingPartner.h"
#include "home/landing/LandingPartnerTile.h"
#include "home/landing/LandingSelection.h"
#include "home/landing/LandingTabRail.h"
#include "model/ReaderModelFixture.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

QPalette paletteFor(ColorScheme scheme)
{
    QPalette palette;
    const LandingPalette landing(scheme);
    palette.setColor(QPalette::Window, landing.c(LandingPalette::pageBackground));
    palette.setColor(QPalette::WindowText, landing.c(LandingPalette::pageInk));
    return palette;
}

QList<bool> checkedStates(const LandingTabRail &rail)
{
    QList<bool> states;
    for (const QAbstractButton *tab : rail.tabButtons())
        states.append(tab->isChecked());
    return states;
}

TEST(LandingTabRail, TabsWithEqualTitlesAreToldApartByValue)
{
    LandingSelection selection(u"two"_s);
    LandingTabRail rail({{u"Same"_s, u"one"_s}, {u"Same"_s, u"two"_s}, {u"Empty"_s, QString()}}, selection);
    EXPECT_EQ(checkedStates(rail), (QList<bool> {false, true, false}));

    rail.tabButtons()[0]->click();
    EXPECT_EQ(selection.value(), u"one"_s);
    EXPECT_EQ(checkedStates(rail), (QList<bool> {true, false, false}));

    // The page changes the selection itself.
    selection.setValue(QString());
    EXPECT_EQ(checkedStates(rail), (QList<bool> {false, false, true}));

    // A selection that matches no tab leaves every tab unchosen and is kept.
    selection.setValue(u"elsewhere"_s);
    EXPECT_EQ(checkedStates(rail), (QList<bool> {false, false, false}));
    EXPECT_EQ(selection.value(), u"elsewhere"_s);
}

TEST(LandingTabRail, PressingTheChosenTabChangesNothing)
{
    LandingSelection selection(u"one"_s);
    LandingTabRail rail({{u"One"_s, u"one"_s}, {u"Two"_s, u"two"_s}}, selection);
    QSignalSpy changes(&selection, &LandingSelection::changed);
    rail.tabButtons()[0]->click();
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(checkedStates(rail), (QList<bool> {true, false}));
}

TEST(LandingTabRail, ChosenTabIsDrawnUnderlinedInItsScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(raw(scheme).toStdString());
        LandingSelection selection(u"b"_s);
        LandingTabRail rail({{u"Alpha"_s, u"a"_s}, {u"Beta"_s, u"b"_s}}, selection);
        rail.setPalette(paletteFor(scheme));
        rail.resize(rail.sizeHint());
        const LandingPalette palette(scheme);
        const auto underlineOf = [&](int index) {
            QAbstractButton *tab = rail.tabButtons()[index];
            return tab->grab().toImage().pixelColor(tab->width() / 2, tab->height() - 1);
        };
        EXPECT_EQ(underlineOf(1), palette.c(LandingPalette::linkBlue));
        EXPECT_NE(underlineOf(0), palette.c(LandingPalette::linkBlue));
        rail.tabButtons()[0]->click();
        EXPECT_EQ(underlineOf(0), palette.c(LandingPalette::linkBlue));
        EXPECT_NE(underlineOf(1), palette.c(LandingPalette::linkBlue));
    }
}

TEST(LandingFacet, AnEmptyValueIsChosenExactlyByTheEmptySelection)
{
    LandingSelection selection(u"x"_s);
    LandingFacet all(u"All"_s, QString(), selection);
    LandingFacet same(u"All"_s, u"all"_s, selection);
    EXPECT_FALSE(all.isChecked());
    EXPECT_FALSE(same.isChecked());

    all.click();
    EXPECT_TRUE(selection.value().isEmpty());
    EXPECT_TRUE(all.isChecked());
    EXPECT_FALSE(same.isChecked());

    same.click();
    EXPECT_EQ(selection.value(), u"all"_s);
    EXPECT_FALSE(all.isChecked());
    EXPECT_TRUE(same.isChecked());
}

TEST(LandingFacet, ChosenCapsuleFollowsTheScheme)
{
    const QList<std::tuple<ColorScheme, quint32, quint32>> cases {
        {ColorScheme::light, 0xE9E9E9, 0xF8F8F8},
        {ColorScheme::dark, 0x343538, 0x18191A},
    };
    for (const auto &[scheme, chosen, other] : cases) {
        SCOPED_TRACE(raw(scheme).toStdString());
        LandingSelection selection(u"a"_s);
        LandingFacet facet(u"Title"_s, u"a"_s, selection);
        facet.setPalette(paletteFor(scheme));
        facet.resize(facet.sizeHint());
        const QPoint inside(facet.width() / 2, 2);
        EXPECT_EQ(facet.grab().toImage().pixelColor(inside), QColor::fromRgb(chosen));
        selection.setValue(u"b"_s);
        EXPECT_EQ(facet.grab().toImage().pixelColor(inside), QColor::fromRgb(other));
    }
}

class LandingLinksTest : public modeltest::ReaderModelTest
{
protected:
    ReaderModel &startLanding()
    {
        writeState(englishState());
        return start();
    }
};

TEST_F(LandingLinksTest, PartnerTilesPreviewTheirSiteAndIgnoreWhatIsNoAddress)
{
    ReaderModel &model = startLanding();
    LandingPartnerTile site(model, u"Name"_s, u"Caption"_s, u"https://partner.example/"_s);
    site.click();
    EXPECT_EQ(model.destination(), ReaderDestination::web(Url(u"https://partner.example/"_s)));

    model.setDestination(std::nullopt);
    for (const QString &text : {u"https://[broken"_s, QString(), u"mailto:someone@partner.example"_s}) {
        SCOPED_TRACE(text.toStdString());
        LandingPartnerTile inert(model, u"Name"_s, u"Caption"_s, text);
        inert.click();
        EXPECT_FALSE(model.destination());
    }
}

TEST(LandingPartner, OrganisationSitesAreRootPagesOverHttps)
{
    const QList<LandingPartner> &partners = LandingPartner::organisation();
    ASSERT_EQ(partners.size(), 2);
    EXPECT_EQ(partners[0].name, u"ZURAROVEDAZ"_s);
    EXPECT_EQ(partners[0].captionKey, u"governance"_s);
    EXPECT_EQ(partners[1].name, u"PELLAR Asset"_s);
    EXPECT_EQ(partners[1].captionKey, u"asset"_s);
    for (const LandingPartner &partner : partners) {
        SCOPED_TRACE(partner.url.toStdString());
        const QUrl url(partner.url, QUrl::StrictMode);
        EXPECT_EQ(url.scheme(), u"https"_s);
        EXPECT_FALSE(url.host().isEmpty());
        EXPECT_EQ(url.path(), u"/"_s);
        EXPECT_FALSE(url.hasQuery());
        EXPECT_EQ(url.port(), -1);
    }
}

TEST_F(LandingLinksTest, FeatureLinkIsAtLeastNinetyHighAndGrowsWithItsDescription)
{
    ReaderModel &model = startLanding();
    int ran = 0;
    LandingFeatureLink link(model, u"offline"_s, u"books.vertical"_s, LandingPalette::linkBlue, [&ran] { ++ran; });
    EXPECT_EQ(link.heightForWidth(600), 90);
    EXPECT_GT(link.heightForWidth(150), 90);
    link.click();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(link.accessibleName(), u"Offline reading"_s);

    LandingFeatureLink unknown(model, u"no-such-key"_s, u"sparkle"_s, LandingPalette::linkBlue, nullptr);
    EXPECT_EQ(unknown.accessibleName(), u"no-such-key"_s);
    unknown.click();
}

TEST_F(LandingLinksTest, ScreenshotsOfLinksTabsAndFacets)
{
    ReaderModel &model = startLanding();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(raw(scheme).toStdString());
        LandingSelection tab(u"skills"_s);
        LandingSelection facet {QString()};
        QWidget page;
        page.setPalette(paletteFor(scheme));
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(18);
        column->addWidget(new LandingTabRail({{LandingCopy::text(u"overview"_s, Language::en), u"overview"_s},
                                                 {LandingCopy::text(u"skills"_s, Language::en), u"skills"_s},
                                                 {LandingCopy::text(u"skillUpdates"_s, Language::en), u"updates"_s}},
            tab));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const auto &[title, value] : QList<std::pair<QString, QString>> {
                 {u"All"_s, QString()}, {u"Method"_s, u"Method"_s}, {u"Notes"_s, u"Notes"_s}})
            chips->addWidget(new LandingFacet(title, value, facet));
        chips->addStretch(1);
        column->addLayout(chips);
        auto *grid = new QGridLayout;
        grid->setSpacing(14);
        grid->addWidget(
            new LandingFeatureLink(model, u"offline"_s, u"books.vertical"_s, LandingPalette::linkBlue, {}), 0, 0);
        grid->addWidget(
            new LandingFeatureLink(model, u"services"_s, u"briefcase"_s, LandingPalette::skillViolet, {}), 0, 1);
        grid->addWidget(
            new LandingFeatureLink(model, u"solutions"_s, u"wrench.and.screwdriver"_s, {0x755720, 0xE4C27A}, {}), 1, 0);
        column->addLayout(grid);
        auto *partners = new QHBoxLayout;
        partners->setSpacing(24);
        for (const LandingPartner &partner : LandingPartner::organisation())
            partners->addWidget(new LandingPartnerTile(
                model, partner.name, LandingCopy::text(partner.captionKey, Language::en), partner.url));
        column->addLayout(partners);
        column->addStretch(1);
        page.resize(620, page.sizeHint().height() + 20);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const QImage shot = page.grab().toImage();
        testing::saveScreenshot(shot, u"landing-links-"_s + raw(scheme));

        const QColor ground = LandingPalette(scheme).c(LandingPalette::pageBackground);
        EXPECT_EQ(shot.pixelColor(2, 2), ground);
        const auto areaOf
            = [&page](const QWidget *widget) { return QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size()); };
        // The chosen tab is underlined in the link colour; the others are not.
        const QList<QAbstractButton *> tabs = page.findChild<LandingTabRail *>()->tabButtons();
        ASSERT_EQ(tabs.size(), 3);
        for (const QAbstractButton *tabButton : tabs) {
            const QRect area = areaOf(tabButton);
            const QColor underline = shot.pixelColor(area.center().x(), area.bottom());
            EXPECT_EQ(underline == LandingPalette(scheme).c(LandingPalette::linkBlue), tabButton->isChecked())
                << tabButton->text().toStdString();
            EXPECT_GE(testing::highestContrast(shot, area.adjusted(0, 0, 0, -3), ground), 4.5)
                << tabButton->text().toStdString();
        }
        // The chosen chip stands out by its fill; every chip's title reads on its own fill.
        const QList<LandingFacet *> facets = page.findChildren<LandingFacet *>();
        ASSERT_EQ(facets.size(), 3);
        QList<QColor> fills;
        for (const LandingFacet *chip : facets) {
            const QRect area = areaOf(chip);
            const QColor fill = shot.pixelColor(area.left() + area.height() / 2, area.top() + 3);
            fills.append(fill);
            EXPECT_GE(testing::highestContrast(shot, area, fill), 4.5) << chip->value().toStdString();
        }
        ASSERT_TRUE(facets[0]->isChecked());
        EXPECT_NE(fills[0], fills[1]);
        EXPECT_EQ(fills[1], fills[2]);
        // Links and partner tiles: their texts read on what lies under them.
        for (const QWidget *link : page.findChildren<LandingFeatureLink *>()) {
            const QRect area = areaOf(link);
            const QColor surface = shot.pixelColor(area.left() + 6, area.center().y());
            EXPECT_GE(testing::highestContrast(shot, area, surface), 4.5) << link->accessibleName().toStdString();
        }
        for (const QWidget *tile : page.findChildren<LandingPartnerTile *>())
            EXPECT_GE(testing::highestContrast(shot, areaOf(tile), ground), 4.5);
    }
}

} // namespace
} // namespace nvl
