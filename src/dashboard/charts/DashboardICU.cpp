#include "dashboard/charts/DashboardICU.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

using namespace Qt::StringLiterals;

namespace nvl {

std::optional<QString> DashboardICU::regionName(const QString &code, DesktopDashboardLanguage language)
{
    // ICU takes locale identifiers with underscores; "zh-Hans" is canonicalised to "zh_Hans".
    const QByteArray displayLocale = language.localeIdentifier().toUtf8();
    // "und_" with the code: a locale with only a region, of which ICU names the region.
    const QByteArray locale = "und_" + code.toUtf8();
    std::array<UChar, 128> name {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(
        locale.constData(), displayLocale.constData(), name.data(), int32_t(name.size()), &status);
    // A code ICU does not know comes back unchanged with U_USING_DEFAULT_WARNING: no name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0 || length > int32_t(name.size()))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(name.data()), length);
}

QString DashboardICU::utcDate(qint64 msecsSinceEpoch, const char *skeleton, DesktopDashboardLanguage language)
{
    // A chart repaints its labels at every pointer move: one formatter per locale and skeleton.
    thread_local std::map<std::pair<QString, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    std::unique_ptr<icu::SimpleDateFormat> &format = formats[{language.localeIdentifier(), skeleton}];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(language.localeIdentifier().toUtf8().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        const icu::UnicodeString pattern
            = U_SUCCESS(status) ? generator->getBestPattern(skeleton, status) : icu::UnicodeString();
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return QString();
        made->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
        format = std::move(made);
    }
    icu::UnicodeString text;
    format->format(UDate(msecsSinceEpoch), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString displayName(const DesktopDashboardMapReport::Row &row, DesktopDashboardLanguage language)
{
    if (language == DesktopDashboardLanguage::zh)
        return row.country;
    if (row.regionCode) {
        if (std::optional<QString> name = DashboardICU::regionName(*row.regionCode, language))
            return *name;
    }
    if (row.country == u"其他地区"_s)
        return language.text(u"其他地区"_s, u"Other regions"_s);
    if (row.country == u"未知"_s || row.country == u"(not set)"_s)
        return language.text(u"未知"_s, u"Unknown"_s);
    return row.country;
}

} // namespace nvl
