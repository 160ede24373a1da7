/*
 * Checks how the about page's texts are chosen per language. Chinese and English come straight
 * from the pair the caller passes; other languages are looked up in a decoded JSON table under the
 * Chinese text, with the English as the fallback. Tests that hand in a table decode it from inline
 * bytes, while calls without one use the bundle's, which the last test holds against the list of
 * page texts.
 */
#include "about/profile/DesktopProfileTranslations.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Every Chinese text the about page passes for translation.
const QStringList pageTexts {u"内容暂不可用"_s, u"关于我"_s, u"暂停动效"_s, u"恢复动效"_s, u"经历"_s, u"工作方式"_s,
    u"个人影像"_s, u"联系"_s, u"复制邮箱"_s, u"邮箱已复制"_s, u"向下，认识我的思考"_s, u"研究共同创造"_s,
    u"构建治理框架"_s, u"策划协作路径"_s, u"推动实践落地"_s, u"持续验证改进"_s, u"播放个人影像"_s,
    u"视频暂时无法播放，点按重试。"_s, u"正在载入视频"_s, u"播放"_s, u"暂停"_s};

// The zh and en entries differ from the pair used in the tests, so a wrong lookup would show. The
// two odd th keys catch a lookup that trims spaces or folds traditional characters into simplified
// ones.
const QByteArray tableFile = R"({
    "zh": {"关于我": "关于本人"},
    "en": {"关于我": "About me"},
    "th": {"关于我": "เกี่ยวกับฉัน", "经历": "", "关于 我": "ผิด", "關於我": "ผิด"},
    "ja": {"经历": "経歴"}
})";

TEST(DesktopProfileTranslations, ChineseAndEnglishComeFromThePair)
{
    const PairTable table = PairTable::decode(tableFile);
    ASSERT_FALSE(table.isEmpty());
    // The table offers other wording for this key in both languages; getting the passed pair back
    // shows that it is not consulted for them.
    EXPECT_EQ(DesktopProfileTranslations::text(Language::zh, u"关于我"_s, u"About"_s, table), u"关于我"_s);
    EXPECT_EQ(DesktopProfileTranslations::text(Language::en, u"关于我"_s, u"About"_s, table), u"About"_s);
    // The same without a table, and over the bundle's.
    EXPECT_EQ(DesktopProfileTranslations::text(Language::zh, u"关于我"_s, u"About"_s), u"关于我"_s);
    EXPECT_EQ(DesktopProfileTranslations::text(Language::en, u"关于我"_s, u"About"_s), u"About"_s);
}

TEST(DesktopProfileTranslations, OtherLanguagesTakeTheTableByExactKey)
{
    const PairTable table = PairTable::decode(tableFile);
    const struct
    {
        const char *name;
        Language language;
        QString zh;
        QString en;
        // A null QString equals an empty one, so the row with the empty translation accepts
        // either.
        QString expected;
    } cases[] = {
        {"a translation", Language::th, u"关于我"_s, u"About"_s, u"เกี่ยวกับฉัน"_s},
        {"an empty translation stays empty", Language::th, u"经历"_s, u"Experience"_s, QString()},
        {"no entry", Language::th, u"联系"_s, u"Contact"_s, u"Contact"_s},
        {"no table for the language", Language::ko, u"关于我"_s, u"About"_s, u"About"_s},
        {"another language's entry", Language::ja, u"关于我"_s, u"About"_s, u"About"_s},
        {"a key with a space does not match", Language::th, u"关于我 "_s, u"About"_s, u"About"_s},
        {"traditional characters do not match", Language::th, u"关於我"_s, u"About"_s, u"About"_s},
    };
    for (const auto &c : cases) {
        const QString shown = DesktopProfileTranslations::text(c.language, c.zh, c.en, table);
        EXPECT_EQ(shown, c.expected) << c.name;
        EXPECT_FALSE(shown.isNull() && !c.expected.isEmpty()) << c.name;
    }
}

TEST(DesktopProfileTranslations, ABadFileGivesEnglish)
{
    // In turn: a number as a translation, an array as a language, a zh that is no object, cut-off
    // JSON and no bytes. The third has a sound th entry and still yields English, so one malformed
    // language costs the whole table.
    for (const QByteArray &file : {QByteArray(R"({"th": {"关于我": 3}})"), QByteArray(R"({"th": ["关于我"]})"),
             QByteArray(R"({"zh": "关于我", "th": {"关于我": "เกี่ยวกับฉัน"}})"), QByteArray("{\"th\": {"), QByteArray()}) {
        const PairTable table = PairTable::decode(file);
        EXPECT_EQ(DesktopProfileTranslations::text(Language::th, u"关于我"_s, u"About"_s, table), u"About"_s)
            << file.constData();
    }
}

TEST(DesktopProfileTranslations, TheBundleTranslatesEveryTextOfThePage)
{
    const PairTable &table = DesktopProfileTranslations::values();
    ASSERT_FALSE(table.isEmpty()) << qPrintable(Bundle::resourcePath(u"Profile/ui-translations.json"_s));
    for (const Language language : {Language::ja, Language::ko, Language::th, Language::vi, Language::id}) {
        for (const QString &zh : pageTexts) {
            const QString *text = table.find(language, zh);
            ASSERT_NE(text, nullptr) << qPrintable(raw(language)) << " " << qPrintable(zh);
            EXPECT_FALSE(text->trimmed().isEmpty()) << qPrintable(raw(language)) << " " << qPrintable(zh);
            // Text equal to its key would be Chinese copied into the file untranslated.
            EXPECT_NE(*text, zh) << qPrintable(raw(language));
        }
    }
    EXPECT_EQ(DesktopProfileTranslations::text(Language::th, u"关于我"_s, u"About"_s), u"เกี่ยวกับฉัน"_s);
    EXPECT_EQ(DesktopProfileTranslations::text(Language::th, u"不在表中"_s, u"Not listed"_s), u"Not listed"_s);
    // The same address on a second call shows that the table is kept and shared, not decoded anew.
    EXPECT_EQ(&DesktopProfileTranslations::values(), &table);
}

} // namespace
} // namespace nvl
