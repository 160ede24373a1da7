/*
 * Checks the name shown for each language, written in that language.
 */
#include "library/Language.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

TEST(LanguageLabel, EachLanguageIsNamedInItsOwnScript)
{
    const struct
    {
        Language language;
        QString label;
    } cases[] = {
        {Language::zh, u"简体中文"_s},
        {Language::en, u"English"_s},
        {Language::ja, u"日本語"_s},
        {Language::ko, u"한국어"_s},
        {Language::th, u"ไทย"_s},
        {Language::vi, u"Tiếng Việt"_s},
        {Language::id, u"Bahasa Indonesia"_s},
    };
    // Comparing the counts first makes a language added to allLanguages without a row here fail,
    // instead of going untested.
    ASSERT_EQ(std::size(cases), allLanguages.size());
    for (const auto &testCase : cases) {
        SCOPED_TRACE(raw(testCase.language).toStdString());
        EXPECT_EQ(label(testCase.language), testCase.label);
    }
}

} // namespace
} // namespace nvl
