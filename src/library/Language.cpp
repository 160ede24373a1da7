/*
 * Keeps the fixed facts of each language in one table, which the accessors index by enumeration
 * value and the parsers search by code. A new language therefore needs its row at the matching
 * position.
 */
#include "library/Language.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

struct LanguageInfo
{
    QStringView code;
    QStringView html;
    QStringView label;
    // Two bare letters with no terminating zero, so not usable as a C string.
    char region[2];
};

// Indexed by the enumeration value; the order is that of allLanguages.
constexpr LanguageInfo languageTable[] = {
    {u"zh", u"zh-CN", u"简体中文", {'C', 'N'}},
    {u"en", u"en", u"English", {'G', 'B'}},
    {u"ja", u"ja", u"日本語", {'J', 'P'}},
    {u"ko", u"ko", u"한국어", {'K', 'R'}},
    {u"th", u"th", u"ไทย", {'T', 'H'}},
    {u"vi", u"vi", u"Tiếng Việt", {'V', 'N'}},
    {u"id", u"id", u"Bahasa Indonesia", {'I', 'D'}},
};

// The index is unchecked: a value cast from outside the enumeration would read past the table.
const LanguageInfo &info(Language language)
{
    return languageTable[static_cast<int>(language)];
}

} // namespace

QString raw(Language language)
{
    return info(language).code.toString();
}

std::optional<Language> languageFromRaw(QStringView text)
{
    for (Language language : allLanguages) {
        if (info(language).code == text)
            return language;
    }
    return std::nullopt;
}

std::optional<Language> languageFromRawUtf8(std::string_view text)
{
    const QLatin1StringView bytes(text.data(), qsizetype(text.size()));
    for (Language language : allLanguages) {
        // Bytes from 0x80 up compare as Latin-1 characters, which no ASCII code contains, so
        // non-ASCII input cannot match.
        if (info(language).code.compare(bytes) == 0)
            return language;
    }
    return std::nullopt;
}

QString html(Language language)
{
    return info(language).html.toString();
}

QString label(Language language)
{
    return info(language).label.toString();
}

QString flag(Language language)
{
    // A flag is the pair of regional-indicator symbols that spell the region code.
    constexpr char32_t regionalIndicatorA = 0x1F1E6;
    const auto &region = info(language).region;
    // For "GB", G is 6 past A and B is 1 past, giving U+1F1EC and U+1F1E7; this needs capital
    // letters in the table.
    const char32_t symbols[2]
        = {regionalIndicatorA + char32_t(region[0] - 'A'), regionalIndicatorA + char32_t(region[1] - 'A')};
    return QString::fromUcs4(symbols, 2);
}

Language languageFromPreferred(const QStringList &preferred)
{
    if (preferred.isEmpty())
        return Language::en;
    // "zh-Hans-CN" yields "zh"; a lone "-" yields no pieces, hence the check before first(). Later
    // preferences are not tried: "fr-FR" followed by "ja-JP" gives en.
    const QStringList pieces = preferred.first().split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return Language::en;
    return languageFromRaw(pieces.first()).value_or(Language::en);
}

Language systemLanguage()
{
    return languageFromPreferred(QLocale::system().uiLanguages());
}

} // namespace nvl
