#include "dashboard/charts/DesktopDashboardChartPoint.h"

#include "library/ReferenceDate.h"

#include <array>
#include <charconv>
#include <string_view>

namespace nvl {

QString DesktopDashboardChartPoint::id() const
{
    std::array<char, 64> buffer {};
    const double seconds = date.isValid() ? secondsSinceReferenceDate(date) : 0.0;
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds);
    std::string_view text(buffer.data(), error == std::errc() ? size_t(end - buffer.data()) : 0);
    QString result = site + QString::fromLatin1(text.data(), qsizetype(text.size()));
    // A whole number is written without a point or exponent by to_chars; the platform adds ".0".
    if (text.find_first_of(".eEn") == std::string_view::npos)
        result += QLatin1String(".0");
    return result;
}

} // namespace nvl
