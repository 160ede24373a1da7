/*
 * Checks how a label is chosen from its Chinese text, its English text and a table of
 * translations. A table comes from PairTable::decode, PairTable::load or insert and goes to
 * pairText, either directly or as a function that supplies one. Chinese and English are answered
 * from the two arguments; the other languages look up the Chinese text in their own member and
 * fall back to the English. The only changing state the tests share is a request counter, reset
 * before it is used.
 */
#include "QtPrinting.h"
#include "library/PairText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// The zh and en members hold texts unlike the arguments the tests pass, so a lookup in either
// would show in the result. The ja member also holds an empty text, which is an entry and not a
// gap.
const QByteArray sampleFile = R"({
    "ja": {"运营总览": "運用の概要", "空": ""},
    "ko": {"运营总览": "운영 개요"},
    "zh": {"运营总览": "不会读到"},
    "en": {"运营总览": "Never read"}
})";

TEST(PairText, ChineseAndEnglishNeverReadTheTable)
{
    const PairTable table = PairTable::decode(sampleFile);
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(pairText(Language::zh, u"运营总览"_s, u"Overview"_s, table), u"运营总览"_s);
    EXPECT_EQ(pairText(Language::en, u"运营总览"_s, u"Overview"_s, table), u"Overview"_s);
}

TEST(PairText, OtherLanguagesTranslateTheChineseTextOrShowTheEnglish)
{
    const PairTable table = PairTable::decode(sampleFile);
    const struct
    {
        const char *name;
        Language language;
        QString zh;
        QString expected;
    } cases[] = {
        {"a ja entry", Language::ja, u"运营总览"_s, u"運用の概要"_s},
        {"a ko entry", Language::ko, u"运营总览"_s, u"운영 개요"_s},
        {"an entry present and empty", Language::ja, u"空"_s, QString()},
        {"an entry the ja member lacks", Language::ja, u"站点"_s, u"Overview"_s},
        {"the key is the exact Chinese text", Language::ja, u"运营总览 "_s, u"Overview"_s},
        {"no th member at all", Language::th, u"运营总览"_s, u"Overview"_s},
        {"no id member at all", Language::id, u"运营总览"_s, u"Overview"_s},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(pairText(testCase.language, testCase.zh, u"Overview"_s, table), testCase.expected);
    }
    // Asks again with another English text: a fallback would return "Empty", so an empty result
    // shows that the entry itself was used.
    EXPECT_TRUE(pairText(Language::ja, u"空"_s, u"Empty"_s, table).isEmpty());
}

TEST(PairText, AnyOtherShapeGivesTheEmptyTable)
{
    // Several cases put a good ja entry beside the bad member. The loop below still expects
    // "Overview" for ja, so one wrong member costs the whole table and not just its own language.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"syntax error", R"({"ja": {"运营总览": "運用の概要"})"},
        {"trailing garbage", R"({"ja": {}} x)"},
        {"an array", R"([{"ja": {}}])"},
        {"a string", R"("ja")"},
        {"a language member that is a string", R"({"ja": {"运营总览": "運用の概要"}, "ko": "운영 개요"})"},
        {"a language member that is null", R"({"ja": {"运营总览": "運用の概要"}, "ko": null})"},
        {"a number among the texts", R"({"ja": {"运营总览": "運用の概要", "站点": 3}})"},
        {"null among the texts", R"({"ja": {"运营总览": null}})"},
        {"an object among the texts", R"({"ja": {"运营总览": {"text": "運用の概要"}}})"},
        {"a wrong shape under a code that is never read", R"({"ja": {"运营总览": "運用の概要"}, "zh": ["x"]})"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const PairTable table = PairTable::decode(testCase.bytes);
        EXPECT_TRUE(table.isEmpty());
        for (Language language : allLanguages) {
            // Chinese returns the Chinese text whatever the table holds, so the English expected
            // below would not fit it.
            if (language != Language::zh) {
                EXPECT_EQ(pairText(language, u"运营总览"_s, u"Overview"_s, table), u"Overview"_s);
            }
        }
    }
}

TEST(PairText, LoadsAFileAndTakesAMissingOneAsEmpty)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(u"ui-translations.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sampleFile);
    // Closing writes out buffered bytes before load opens the same path.
    file.close();

    EXPECT_EQ(pairText(Language::ja, u"运营总览"_s, u"Overview"_s, PairTable::load(path)), u"運用の概要"_s);
    EXPECT_TRUE(PairTable::load(directory.filePath(u"missing.json"_s)).isEmpty());
    EXPECT_TRUE(PairTable::load(QString()).isEmpty());
    EXPECT_TRUE(PairTable::load(directory.path()).isEmpty()) << "a folder is no file";
}

TEST(PairText, InsertedEntriesFollowTheSameRule)
{
    PairTable table;
    table.insert(Language::vi, u"返回"_s, u"Quay lại"_s);
    EXPECT_EQ(pairText(Language::vi, u"返回"_s, u"Back"_s, table), u"Quay lại"_s);
    EXPECT_EQ(pairText(Language::ja, u"返回"_s, u"Back"_s, table), u"Back"_s);
    EXPECT_EQ(pairText(Language::zh, u"返回"_s, u"Back"_s, table), u"返回"_s);
}

int tableRequests = 0;

const PairTable &countedTable()
{
    // Counted outside the static initialisation, so each call adds one although the sample is
    // decoded once. The static also keeps the returned reference valid after the call.
    ++tableRequests;
    static const PairTable table = PairTable::decode(sampleFile);
    return table;
}

TEST(PairText, ATableLoadedOnFirstUseIsNotAskedForChineseOrEnglish)
{
    tableRequests = 0;
    EXPECT_EQ(pairText(Language::zh, u"运营总览"_s, u"Overview"_s, &countedTable), u"运营总览"_s);
    EXPECT_EQ(pairText(Language::en, u"运营总览"_s, u"Overview"_s, &countedTable), u"Overview"_s);
    EXPECT_EQ(tableRequests, 0);
    EXPECT_EQ(pairText(Language::ja, u"运营总览"_s, u"Overview"_s, &countedTable), u"運用の概要"_s);
    EXPECT_EQ(pairText(Language::vi, u"运营总览"_s, u"Overview"_s, &countedTable), u"Overview"_s);
    // The ja hit and the vi miss each ask once, giving 2: a language without a member is only
    // known to lack one after the table is fetched.
    EXPECT_EQ(tableRequests, 2);
}

} // namespace
