#include "home/landing/LandingCopy.h"
#include "home/landing/LandingPalette.h"
#include "support/QtPrinting.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

struct CopyCase
{
    const char *key;
    Language language;
    QString expected;
};

class LandingCopyText : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(LandingCopyText, GivesTheKeysTextInTheLanguage)
{
    const CopyCase &c = GetParam();
    EXPECT_EQ(LandingCopy::text(QString::fromUtf8(c.key), c.language).toStdString(), c.expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LandingCopyText,
    ::testing::Values(CopyCase {"tagline", Language::en, u"Research · Practice · Reflection"_s},
        CopyCase {"ai", Language::ko, u"AI"_s}, CopyCase {"exploreLabel", Language::ja, u"読書索引"_s},
        CopyCase {"updates", Language::zh, u"动态"_s}, CopyCase {"journal", Language::th, u"คลังแนวคิด"_s},
        CopyCase {"meditation", Language::vi, u"Chiêm nghiệm"_s}, CopyCase {"discover", Language::id, u"Pilihan"_s},
        CopyCase {"items", Language::ko, u"개 항목"_s}, CopyCase {"results", Language::ja, u"件の結果"_s},
        CopyCase {"result", Language::en, u"result"_s}, CopyCase {"result", Language::th, u"ผลลัพธ์"_s},
        CopyCase {"exploreFocus", Language::en, u"Find, revisit, and save"_s},
        CopyCase {"exploreIntro", Language::en, u"Search articles, papers, books, reflections, and skills."_s},
        CopyCase {"tagline", Language::id, u"Riset · Praktik · Refleksi"_s}));

TEST(LandingCopyTable, HasSeventyEightKeysWithATextInEveryLanguage)
{
    const QStringList &keys = LandingCopy::keys();
    EXPECT_EQ(keys.size(), 78);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "keys are unique";
    EXPECT_EQ(keys.first(), u"discover"_s);
    EXPECT_EQ(keys.last(), u"tagline"_s);
    for (const QString &key : keys) {
        for (const Language language : allLanguages) {
            const QString text = LandingCopy::text(key, language);
            EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString() << " in " << raw(language).toStdString();
        }
    }
}

// A text of a language in another script that equals the English one was left untranslated.
TEST(LandingCopyTable, TranslatesEveryKeyIntoTheLanguagesOfOtherScripts)
{
    for (const QString &key : LandingCopy::keys()) {
        if (key == u"ai"_s)
            continue;
        const QString english = LandingCopy::text(key, Language::en);
        for (const Language language : {Language::zh, Language::ja, Language::ko, Language::th})
            EXPECT_NE(LandingCopy::text(key, language), english)
                << key.toStdString() << " in " << raw(language).toStdString();
    }
}

TEST(LandingCopyTable, ShowsAnUnknownKeyAsItselfInEveryLanguage)
{
    for (const Language language : allLanguages) {
        EXPECT_EQ(LandingCopy::text(u"no-such-key"_s, language), u"no-such-key"_s);
        EXPECT_EQ(LandingCopy::text(QString(), language), QString());
    }
}

TEST(LandingCopyShelfTitle, NamesShelvesWithTheLandingTexts)
{
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::blog, Language::zh), u"动态"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::services, Language::en), u"All"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::all, Language::en), u"All"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::journal, Language::en), u"Think tank"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::papers, Language::en), u"Papers"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::books, Language::ja), u"書籍"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::meditation, Language::en), u"Reflections"_s);
    EXPECT_EQ(LandingCopy::shelfTitle(Shelf::saved, Language::id), u"Semua"_s);
}

TEST(LandingPaletteColour, TakesTheMemberOfTheScheme)
{
    const LandingPalette light(ColorScheme::light);
    const LandingPalette dark(ColorScheme::dark);
    EXPECT_EQ(light.c(0x000000, 0xFFFFFF), QColor(Qt::black));
    EXPECT_EQ(dark.c(0x000000, 0xFFFFFF), QColor(Qt::white));
    EXPECT_EQ(light.c(LandingPalette::linkBlue), QColor::fromRgb(36, 86, 174));
    EXPECT_EQ(dark.c(LandingPalette::linkBlue), QColor::fromRgb(0xA7, 0xCB, 0xFF));

    const QColor muted = dark.c(0x5D636A, 0xA6A7A8);
    EXPECT_NEAR(muted.redF(), 0.651, 0.001);
    EXPECT_NEAR(muted.greenF(), 0.655, 0.001);
    EXPECT_NEAR(muted.blueF(), 0.659, 0.001);
    EXPECT_EQ(muted.alpha(), 255);
}

} // namespace
} // namespace nvl
