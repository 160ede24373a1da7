#include "dashboard/charts/DashboardICU.h"

#include <array>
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
