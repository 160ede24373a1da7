#include "home/catalogue/MobileCatalogue.h"
#include "home/catalogue/MobileCatalogueView.h"
#include "home/landing/LandingActions.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "model/ReaderModelFixture.h"
#include "support/GuiScreenshots.h"

#include <QGridLayout>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Shape = MobileCatalogueView::Shape;
using modeltest::firstLight;

QPalette paletteFor(ColorScheme scheme)
{
    QPalette palette;
    const LandingPalette landing(scheme);
    palette.setColor(QPalette::Window, landing.c(LandingPalette::pageBackground));
    palette.setColor(QPalette::WindowText, landing.c(LandingPalette::pageInk));
    return palette;
}

MobileCatalogueItem item(std::optional<QString> section, std::optional<QString> date)
{
    return {u"item"_s, u"Item"_s, u"Summary"_s, u"Skill"_s, std::move(section), {}, std::move(date),
        u"https://norvale.example/en/skills/item/"_s, {}};
}

class MobileCatalogueViewTest : public modeltest::ReaderModelTest
{
protected:
    ReaderModel &startLanding()
    {
        writeState(englishState());
        ReaderModel &model = start();
        m_actions = std::make_unique<LandingActions>(
            model, [this](const Entry &entry) { opened.append(entry); }, [](const Entry &, const Article &) {},
            m_opener, [](const QString &) {});
        return model;
    }

    std::unique_ptr<LandingActions> m_actions;
    QList<Entry> opened;
};

TEST(MobileCatalogueViewText, EyebrowsFallBackAndDropEmptyParts)
{
    const QString featured = LandingCopy::text(u"featured"_s, Language::en);
    struct Case
    {
        std::optional<QString> section;
        std::optional<QString> date;
        QString feature;
        QString card;
        QString row;
    };
    const Case cases[] = {
        {u"Research"_s, u"2026-06-02"_s, featured + u"  /  Research"_s, u"Research"_s, u"Research  ·  2026-06-02"_s},
        {std::nullopt, u"2026-06-02"_s, featured + u"  /  AI Skill"_s, u"AI Skill"_s, u"AI Skill  ·  2026-06-02"_s},
        {std::nullopt, std::nullopt, featured + u"  /  AI Skill"_s, u"AI Skill"_s, u"AI Skill"_s},
        {std::nullopt, u""_s, featured + u"  /  AI Skill"_s, u"AI Skill"_s, u"AI Skill"_s},
        {u""_s, u"2026-06-02"_s, featured + u"  /  "_s, u""_s, u"2026-06-02"_s},
        {u"Writing"_s, std::nullopt, featured + u"  /  Writing"_s, u"Writing"_s, u"Writing"_s},
    };
    for (const Case &test : cases) {
        const MobileCatalogueItem shown = item(test.section, test.date);
        SCOPED_TRACE(test.row.toStdString());
        EXPECT_EQ(MobileCatalogueView::eyebrow(Shape::feature, shown, Language::en), test.feature);
        EXPECT_EQ(MobileCatalogueView::eyebrow(Shape::card, shown, Language::en), test.card);
        EXPECT_EQ(MobileCatalogueView::eyebrow(Shape::row, shown, Language::en), test.row);
    }
}

TEST(MobileCatalogueViewText, OnlyTheFeaturedTitleFollowsTheLanguage)
{
    for (const Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const bool latin = language == Language::en || language == Language::vi || language == Language::id;
        EXPECT_EQ(MobileCatalogueView::titleFont(Shape::feature, language),
            LandingFonts::font(
                25, QFont::DemiBold, latin ? LandingFonts::Design::serif : LandingFonts::Design::standard));
        EXPECT_EQ(MobileCatalogueView::titleFont(Shape::card, language), LandingFonts::font(18, QFont::DemiBold));
        EXPECT_EQ(MobileCatalogueView::titleFont(Shape::row, language), LandingFonts::font(17, QFont::DemiBold));
    }
}

TEST_F(MobileCatalogueViewTest, EveryShapeOpensItsItem)
{
    startLanding();
    MobileCatalogueItem book = item(std::nullopt, std::nullopt);
    book.url = website().text() + u"/en"_s + firstLight;
    for (const Shape shape : {Shape::feature, Shape::card, Shape::row}) {
        opened.clear();
        MobileCatalogueView view(*m_actions, book, shape);
        view.resize(view.sizeHint());
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() / 2, view.height() / 2));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].url, Url(book.url));
    }
}

TEST_F(MobileCatalogueViewTest, SummariesAreCutTitlesAreNot)
{
    startLanding();
    MobileCatalogueItem wordy = item(u"Research"_s, u"2026-06-02"_s);
    wordy.summary = QString(u"A summary that goes on and on. "_s).repeated(40);
    MobileCatalogueItem titled = wordy;
    titled.title = QString(u"A very long title "_s).repeated(12);
    for (const Shape shape : {Shape::feature, Shape::card, Shape::row}) {
        const MobileCatalogueView brief(*m_actions, item(u"Research"_s, {}), shape);
        const MobileCatalogueView longSummary(*m_actions, wordy, shape);
        const MobileCatalogueView longBoth(*m_actions, titled, shape);
        const int width = 320;
        // A summary of many lines takes no more than its line limit.
        EXPECT_LT(longSummary.heightForWidth(width), brief.heightForWidth(width) + 5 * 26);
        EXPECT_GT(longBoth.heightForWidth(width), longSummary.heightForWidth(width));
    }
    const MobileCatalogueView card(*m_actions, item(u"Research"_s, {}), Shape::card);
    EXPECT_GE(card.heightForWidth(600), 190);
}

TEST_F(MobileCatalogueViewTest, ScreenshotsInLightAndDark)
{
    ReaderModel &model = startLanding();
    const QList<MobileCatalogueItem> &items = MobileCatalogue::items(Language::en);
    ASSERT_GE(items.size(), 8);
    for (const Language language : {Language::en, Language::zh}) {
        model.setLanguage(language);
        const QList<MobileCatalogueItem> &shown = MobileCatalogue::items(language);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(raw(scheme).toStdString());
            QWidget page;
            page.setPalette(paletteFor(scheme));
            page.setAutoFillBackground(true);
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(18);
            auto *feature = new MobileCatalogueView(*m_actions, shown[0], Shape::feature);
            column->addWidget(feature);
            auto *grid = new QGridLayout;
            grid->setSpacing(12);
            for (int index = 1; index < 5; ++index)
                grid->addWidget(
                    new MobileCatalogueView(*m_actions, shown[index], Shape::card), (index - 1) / 2, (index - 1) % 2);
            column->addLayout(grid);
            for (int index = 5; index < 9; ++index)
                column->addWidget(new MobileCatalogueView(*m_actions, shown[index], Shape::row));
            column->addStretch(1);
            page.resize(720, page.sizeHint().height() + 40);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

            const QImage image = page.grab().toImage();
            testing::saveScreenshot(image, u"catalogue-items-"_s + raw(language) + u'-' + raw(scheme));
            const LandingPalette palette(scheme);
            EXPECT_EQ(image.pixelColor(feature->geometry().topLeft() + QPoint(feature->width() / 2, 4)),
                palette.c(LandingPalette::cardSurface));
            EXPECT_EQ(image.pixelColor(feature->geometry().topLeft() + QPoint(feature->width() / 2, 0)),
                palette.c(LandingPalette::hairline));
            EXPECT_EQ(image.pixelColor(8, 8), palette.c(LandingPalette::pageBackground));
        }
    }
}

} // namespace
} // namespace nvl
