#pragma once

#include <QStringView>
#include <compare>
#include <vector>

namespace nvl {

// The numbers of a dotted version text, ordered as versions: the first differing
// number decides, and a proper prefix comes first (1.2 before 1.2.0).
struct AppVersion
{
    std::vector<qint64> numbers;

    // Splits at every "."; empty pieces and pieces that are not a decimal integer
    // (optional sign, ASCII digits, within 64 bits) are skipped without error, so
    // "1.x.3" gives 1, 3 and "" gives nothing.
    static AppVersion fromText(QStringView text);

    friend auto operator<=>(const AppVersion &, const AppVersion &) = default;
    friend bool operator==(const AppVersion &, const AppVersion &) = default;
};

} // namespace nvl
