#include "platform/ui/SymbolIcons.h"
#include "shell/DesktopFeature.h"
#include "shell/DesktopRoute.h"
#include "shell/DesktopSection.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace nvl;
using namespace Qt::StringLiterals;

TEST(DesktopSection, RawValuesRoundTripInOrder)
{
    const QStringList expected {u"discover"_s, u"research"_s, u"updates"_s, u"ai"_s, u"explore"_s};
    QStringList raws;
    for (DesktopSection section : allSections) {
        raws.append(raw(section));
        EXPECT_EQ(sectionFromRaw(raw(section)), section);
    }
    EXPECT_EQ(raws, expected);
}

TEST(DesktopSection, RawValuesAreCaseSensitive)
{
    EXPECT_EQ(sectionFromRaw(u"Discover"), std::nullopt);
    EXPECT_EQ(sectionFromRaw(u""), std::nullopt);
    EXPECT_EQ(sectionFromRaw(u"about"), std::nullopt);
}

TEST(DesktopSection, TitlesFollowTheLanguage)
{
    struct Case
    {
        DesktopSection section;
        Language language;
        QString title;
    };
    const Case cases[] = {
        {DesktopSection::discover, Language::zh, u"发现"_s},
        {DesktopSection::discover, Language::vi, u"Nổi bật"_s},
        {DesktopSection::research, Language::id, u"Riset"_s},
        {DesktopSection::updates, Language::th, u"ความเคลื่อนไหว"_s},
        {DesktopSection::updates, Language::ko, u"소식"_s},
        {DesktopSection::explore, Language::ja, u"探索"_s},
        {DesktopSection::explore, Language::en, u"Explore"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(title(c.section, c.language), c.title) << raw(c.section).toStdString();
    for (Language language : allLanguages)
        EXPECT_EQ(title(DesktopSection::ai, language), u"AI"_s);
}

// The sidebar draws each row's symbol: every section has a drawing, and no two rows
// look alike.
TEST(DesktopSection, EachSectionHasADrawnSymbolOfItsOwn)
{
    QList<QImage> drawings;
    for (DesktopSection section : allSections) {
        SCOPED_TRACE(raw(section).toStdString());
        const QPixmap drawn = SymbolIcons::pixmap(symbol(section), Qt::black, QSize(20, 20));
        ASSERT_FALSE(drawn.isNull()) << "no drawing for the symbol \"" << symbol(section).toStdString() << '"';
        const QImage image = drawn.toImage();
        EXPECT_FALSE(drawings.contains(image)) << "drawn like another section";
        drawings.append(image);
    }
}

TEST(DesktopFeature, RawValuesRoundTripAndRejectOthers)
{
    const QStringList expected {
        u"about"_s, u"navigation"_s, u"music"_s, u"meditation"_s, u"dashboard"_s, u"services"_s, u"solutions"_s};
    QStringList raws;
    for (DesktopFeature feature : allFeatures) {
        raws.append(raw(feature));
        EXPECT_EQ(featureFromRaw(raw(feature)), feature);
    }
    EXPECT_EQ(raws, expected);
    EXPECT_EQ(featureFromRaw(u""), std::nullopt);
    EXPECT_EQ(featureFromRaw(u"About"), std::nullopt);
}

TEST(DesktopRoute, EqualityIsByKindAndPayload)
{
    const auto saved = DesktopRoute::collectionPage(Shelf::saved);
    EXPECT_EQ(saved, DesktopRoute::collectionPage(Shelf::saved));
    EXPECT_NE(saved, DesktopRoute::collectionPage(Shelf::recent));
    EXPECT_NE(saved, DesktopRoute::reading());
    EXPECT_EQ(DesktopRoute::reading(), DesktopRoute::reading());
    EXPECT_EQ(DesktopRoute::featurePage(DesktopFeature::music), DesktopRoute::featurePage(DesktopFeature::music));
    EXPECT_NE(DesktopRoute::featurePage(DesktopFeature::music), DesktopRoute::featurePage(DesktopFeature::about));

    // The landing page is an absent route, equal only to an absent route.
    const QList<std::optional<DesktopRoute>> history {std::nullopt, saved};
    EXPECT_TRUE(history.contains(std::nullopt));
    EXPECT_FALSE(history.contains(std::optional(DesktopRoute::reading())));
    EXPECT_NE(std::optional<DesktopRoute>(), std::optional(DesktopRoute::reading()));
}

TEST(DesktopRoute, Names)
{
    EXPECT_EQ(routeName(std::nullopt), u"landing"_s);
    EXPECT_EQ(routeName(DesktopRoute::reading()), u"reading"_s);
    EXPECT_EQ(routeName(DesktopRoute::collectionPage(Shelf::recent)), u"collection-recent"_s);
    EXPECT_EQ(routeName(DesktopRoute::featurePage(DesktopFeature::navigation)), u"feature-navigation"_s);
}
