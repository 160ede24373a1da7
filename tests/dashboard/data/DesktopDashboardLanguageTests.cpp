/*
 * Checks the dashboard's language type: which codes it parses, how its list lines up with the
 * application's languages, and which text it gives for a Chinese label. The text tests share one
 * path: bytes go into a temporary file, PairTable::load turns them into a table, and the language
 * chooses between the Chinese label, the English argument and the table's entry. The last test
 * calls text() without a table and expects the bundled translations. Expected texts are literals,
 * so new wording in the bundled file can fail a test with no change of code.
 */
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "library/PairText.h"
#include "platform/Bundle.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using L = DesktopDashboardLanguage;

// The languages whose text is looked up in a table. zh and en are left out because their text
// comes straight from the arguments of text().
const L otherLanguages[] = {L::ja, L::ko, L::th, L::vi, L::id};

TEST(DesktopDashboardLanguage, ExactlyTheSevenCodes)
{
    // Codes match exactly: capitals, a script or region suffix, a leading space, an unlisted
    // language and a null string lead to no language.
    const struct
    {
        QString code;
        std::optional<L> language;
    } cases[] = {
        {u"zh"_s, L::zh},
        {u"en"_s, L::en},
        {u"ja"_s, L::ja},
        {u"ko"_s, L::ko},
        {u"th"_s, L::th},
        {u"vi"_s, L::vi},
        {u"id"_s, L::id},
        {u"ZH"_s, std::nullopt},
        {u"En"_s, std::nullopt},
        {u"zh-Hans"_s, std::nullopt},
        {u"zh_CN"_s, std::nullopt},
        {u" en"_s, std::nullopt},
        {u"fr"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.code.toStdString());
        EXPECT_EQ(L::fromRaw(testCase.code), testCase.language);
    }
}

TEST(DesktopDashboardLanguage, CodesNamesAndLocalesFollowTheApplicationLanguages)
{
    // An assertion that ends the test, because the loop below indexes L::all() with the size of
    // allLanguages and would run past the end of a shorter list.
    ASSERT_EQ(L::all().size(), allLanguages.size());
    QSet<L> distinct;
    for (std::size_t index = 0; index < allLanguages.size(); ++index) {
        const L language = L::all()[index];
        SCOPED_TRACE(language.code().toStdString());
        EXPECT_EQ(language.language(), allLanguages[index]) << "the order of Language";
        EXPECT_EQ(language.code(), raw(allLanguages[index]));
        EXPECT_EQ(language.raw(), language.code());
        EXPECT_EQ(L::fromRaw(language.code()), language);
        EXPECT_EQ(language.name(), label(allLanguages[index]));
        distinct.insert(language);
        // Chinese is the one language whose locale identifier differs from its code: "zh" against
        // "zh-Hans".
        if (language == L::zh) {
            EXPECT_EQ(language.localeIdentifier(), u"zh-Hans"_s);
        } else {
            EXPECT_EQ(language.localeIdentifier(), language.code());
        }
        EXPECT_EQ(language.locale(), QLocale(language.localeIdentifier()));
    }
    // The set drops equal values, so a count of 7 shows that no language stands in the list twice.
    EXPECT_EQ(distinct.size(), 7);
    EXPECT_EQ(L::zh.name(), u"简体中文"_s);
    EXPECT_EQ(L::vi.name(), u"Tiếng Việt"_s);
    // Why the identifier is kept as text beside the locale.
    EXPECT_EQ(L::zh.locale().name(), u"zh_CN"_s);
    // QLocale turns "zh-Hans" into the name "zh_CN", which has no script in it, though the locale
    // itself still knows the script.
    EXPECT_EQ(L::zh.locale().script(), QLocale::SimplifiedHanScript);
    EXPECT_EQ(L::th.locale().language(), QLocale::Thai);
}

// A translation file written into a temporary folder and read through the loader.
class DashboardTextTest : public ::testing::Test
{
protected:
    // Uses the same path on each call, so Truncate has to drop the earlier bytes, and the file is
    // closed before the load so that buffered bytes are in it. It throws on failure because
    // GoogleTest's ASSERT macros don't work in a function that returns a value.
    PairTable tableOf(const QByteArray &bytes)
    {
        const QString path = directory.filePath(u"ui-translations.json"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the translation file");
        file.write(bytes);
        file.close();
        return PairTable::load(path);
    }

    QTemporaryDir directory;
};

TEST_F(DashboardTextTest, ChineseEnglishAndTheTranslationsOfTheFile)
{
    // "ja" has both labels, one of them with an empty text. "ko" lacks 运营总览, and "th" and "id"
    // have no member of their own.
    const PairTable table = tableOf(R"({"ja": {"运营总览": "運用の概要", "站点": ""}, "ko": {"站点": "사이트"}})");
    const struct
    {
        const char *name;
        L language;
        QString zh;
        // The fallback depends on whether an entry is present, not on its text: the empty ja entry
        // comes back empty instead of as English.
        QString expected;
    } cases[] = {
        {"Chinese", L::zh, u"运营总览"_s, u"运营总览"_s},
        {"English", L::en, u"运营总览"_s, u"Overview"_s},
        {"a ja entry", L::ja, u"运营总览"_s, u"運用の概要"_s},
        {"a ja entry present and empty", L::ja, u"站点"_s, QString()},
        {"a missing entry", L::ko, u"运营总览"_s, u"Overview"_s},
        {"a missing language member", L::th, u"运营总览"_s, u"Overview"_s},
        {"another missing language member", L::id, u"站点"_s, u"Overview"_s},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The English argument is the same for each row, so "Overview" in the last row means that
        // the fallback was taken, although the label there is 站点.
        EXPECT_EQ(testCase.language.text(testCase.zh, u"Overview"_s, table), testCase.expected);
    }
}

TEST_F(DashboardTextTest, AMalformedOrMissingFileGivesEnglishForEveryLabel)
{
    // In order: a missing closing brace, a list in place of the labels, a number in place of a
    // text, a list at the top, and no bytes at all.
    const QByteArray files[] = {
        R"({"ja": {"运营总览": "運用の概要"})",
        R"({"ja": ["運用の概要"]})",
        R"({"ja": {"运营总览": 1}})",
        R"(["ja"])",
        "",
    };
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        const PairTable table = tableOf(bytes);
        for (L language : otherLanguages) {
            EXPECT_EQ(language.text(u"运营总览"_s, u"Overview"_s, table), u"Overview"_s);
            EXPECT_EQ(language.text(u"关于我"_s, u"About me"_s, table), u"About me"_s);
        }
        // Chinese is the label itself, so a broken table makes no difference to it.
        EXPECT_EQ(L::zh.text(u"运营总览"_s, u"Overview"_s, table), u"运营总览"_s);
    }
    // Nothing was written under this name. The load still returns a table, and a lookup in it
    // falls back as with a malformed file.
    const PairTable missing = PairTable::load(directory.filePath(u"none.json"_s));
    EXPECT_EQ(L::ja.text(u"运营总览"_s, u"Overview"_s, missing), u"Overview"_s);
}

TEST(DashboardTranslations, TheBundledFileNamesEverySectionInTheFiveLanguages)
{
    const QString path = Bundle::resourcePath(u"Dashboard/ui-translations.json"_s);
    ASSERT_FALSE(path.isEmpty());
    // Checked first, so that a file that fails to load is told apart from one that lacks a few
    // titles.
    ASSERT_FALSE(PairTable::load(path).isEmpty()) << "an object of objects of strings";
    // These are lookup keys, so they must equal the keys of the bundled file character for
    // character.
    const QString titles[] = {u"平台首页"_s, u"研究与思想首页"_s, u"博客"_s, u"修悟"_s, u"智库"_s, u"论文"_s, u"图书"_s,
        u"关于"_s, u"专业服务"_s, u"解决方案"_s, u"资源导航"_s, u"移动阅读"_s, u"应用"_s, u"音乐"_s,
        u"未公开路径汇总"_s, u"治理"_s, u"研究"_s, u"联系"_s, u"产品"_s, u"比特币"_s, u"黄金"_s, u"资本"_s, u"融资"_s,
        u"披露"_s, u"投后披露"_s, u"关于我"_s};
    for (L language : otherLanguages) {
        SCOPED_TRACE(language.code().toStdString());
        for (const QString &title : titles) {
            // The marker takes the place of the English text. Getting it back means that the table
            // has no entry for the title; an entry with an empty text would pass that check, hence
            // the separate one for emptiness.
            const QString shown = language.text(title, u"(untranslated)"_s);
            EXPECT_NE(shown, u"(untranslated)"_s) << title.toStdString();
            EXPECT_FALSE(shown.isEmpty()) << title.toStdString();
            // Japanese writes some of the titles with the same characters ("研究").
            if (language != L::ja) {
                EXPECT_NE(shown, title) << "a translation, not the Chinese text: " << title.toStdString();
            }
        }
        EXPECT_EQ(language.text(u"Skill"_s, u"Skill"_s), u"Skill"_s) << "left to the English word";
    }
    EXPECT_EQ(L::ja.text(u"关于我"_s, u"About me"_s), u"私について"_s);
    // Here the translation equals the English word. The loop above shows that it is an entry of
    // the file and not the fallback, since 博客 didn't give the marker for Vietnamese.
    EXPECT_EQ(L::vi.text(u"博客"_s, u"Blog"_s), u"Blog"_s);
    EXPECT_EQ(L::th.text(u"音乐"_s, u"Music"_s), u"ดนตรี"_s);
}

} // namespace
} // namespace nvl
