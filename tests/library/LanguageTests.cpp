/*
 * Checks the supported languages against one table of codes, HTML tags and flag regions, then the
 * conversions from text to a language. Reading a code is strict and refuses whatever is not an
 * exact match, whereas choosing from the system's preferred languages falls back to English. A new
 * language needs a row in the table at the same position as in the program's own list.
 */
#include "QtPrinting.h"
#include "library/Language.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

struct LanguageRow
{
    Language language;
    const char16_t *code;
    const char16_t *html;
    const char *region;
};

// The order is part of the check, since rows are compared with the program's list by position. The
// tag and region cannot be derived from the code: Chinese has "zh" but "zh-CN", and English takes
// the region GB.
const LanguageRow languageRows[] = {
    {Language::zh, u"zh", u"zh-CN", "CN"},
    {Language::en, u"en", u"en", "GB"},
    {Language::ja, u"ja", u"ja", "JP"},
    {Language::ko, u"ko", u"ko", "KR"},
    {Language::th, u"th", u"th", "TH"},
    {Language::vi, u"vi", u"vi", "VN"},
    {Language::id, u"id", u"id", "ID"},
};

// Reads a flag back into its region letters; "?" marks a symbol that is no regional indicator.
std::string regionOfFlag(const QString &flag)
{
    // Regional indicators run from U+1F1E6 for A to U+1F1FF for Z, so the offset gives the letter:
    // U+1F1E8 is 2 past the first, which is C.
    std::string region;
    for (const uint scalar : flag.toUcs4())
        region += (scalar >= 0x1F1E6 && scalar <= 0x1F1FF) ? char('A' + (scalar - 0x1F1E6)) : '?';
    return region;
}

} // namespace

TEST(Language, AllCasesAreInTableOrder)
{
    // Must stop the test on a mismatch, because the loop indexes the table by the length of the
    // other list.
    ASSERT_EQ(allLanguages.size(), std::size(languageRows));
    for (std::size_t index = 0; index < allLanguages.size(); ++index)
        EXPECT_EQ(allLanguages[index], languageRows[index].language) << "position " << index;
}

TEST(Language, CodeHtmlTagAndFlagFollowTheTable)
{
    for (const LanguageRow &row : languageRows) {
        SCOPED_TRACE(QString::fromUtf16(row.code).toStdString());
        EXPECT_EQ(raw(row.language), QString::fromUtf16(row.code));
        EXPECT_EQ(languageFromRaw(QString::fromUtf16(row.code)), row.language);
        EXPECT_EQ(languageFromRawUtf8(QString::fromUtf16(row.code).toStdString()), row.language);
        EXPECT_EQ(html(row.language), QString::fromUtf16(row.html));
        // Counts code points, not UTF-16 units; a flag is two regional indicators but four units.
        EXPECT_EQ(flag(row.language).toUcs4().size(), 2);
        EXPECT_EQ(regionOfFlag(flag(row.language)), row.region);
    }
}

TEST(Language, FlagOfChineseIsTheFlagOfChina)
{
    // Spelled out as a literal, so this does not rest on the helper that reads flags back.
    EXPECT_EQ(flag(Language::zh), QString::fromUtf8("\U0001F1E8\U0001F1F3"));
}

TEST(Language, FromRawRefusesEverythingButTheExactCode)
{
    const char16_t *refused[] = {u"ZH", u"zh-CN", u"Zh", u"fr", u"", u"zh ", u" en", u"en\n", u"english"};
    for (const char16_t *text : refused) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(languageFromRaw(QString::fromUtf16(text)), std::nullopt);
        EXPECT_EQ(languageFromRawUtf8(QString::fromUtf16(text).toStdString()), std::nullopt);
    }
    // Bytes that decode to something else than a code: a byte order mark before it, a
    // malformed byte, a letter past ASCII, a NUL inside.
    const std::string_view refusedBytes[]
        = {"\xef\xbb\xbfzh", "z\xe8", "zh\xff", "\xc3\xa9n", std::string_view("en\0", 3)};
    // The last item is built with an explicit length of 3. Made from the plain literal it would
    // end at the NUL and become "en", which is a valid code.
    for (const std::string_view bytes : refusedBytes)
        EXPECT_EQ(languageFromRawUtf8(bytes), std::nullopt);
}

TEST(Language, PreferredLanguageIsTheFirstEntrysLeadingSubtag)
{
    struct Case
    {
        QStringList preferred;
        Language expected;
    };
    // The first entry is cut at "-" and its first non-empty piece must be an exact code:
    // "zh-Hans-CN" gives zh, "-vi-VN" gives vi. "ZH-cn" fails on letter case and "th_TH" stays one
    // piece, so both end in English, as does an empty list.
    const Case cases[] = {
        {{u"zh-Hans-CN"_s}, Language::zh},
        {{u"ko"_s}, Language::ko},
        {{u"pt-BR"_s}, Language::en},
        {{}, Language::en},
        {{u"ja-JP"_s, u"zh"_s}, Language::ja},
        {{u"fr-FR"_s, u"zh"_s}, Language::en}, // only the first entry counts
        {{u"-vi-VN"_s}, Language::vi}, // empty pieces are dropped
        {{u""_s}, Language::en},
        {{u"-"_s}, Language::en},
        {{u"ZH-cn"_s}, Language::en},
        {{u"th_TH"_s}, Language::en}, // only "-" separates
        {{u"id-ID"_s}, Language::id},
        {{u"C"_s}, Language::en},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.preferred.join(u',').toStdString());
        EXPECT_EQ(languageFromPreferred(testCase.preferred), testCase.expected);
    }
}

TEST(Language, SystemLanguageFollowsTheSystemsPreferredLanguages)
{
    // The expected value is worked out from the same system setting, so the test holds whatever
    // language the machine uses.
    EXPECT_EQ(systemLanguage(), languageFromPreferred(QLocale::system().uiLanguages()));
}
