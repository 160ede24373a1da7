#pragma once

#include <QColor>
#include <QStringView>

namespace nvl {

// The dashboard's fixed dark palette, the same in light and dark appearance, and the
// accent colour of each website. All colours are opaque sRGB.
namespace DesktopDashboardTheme {

inline constexpr QColor background {5, 9, 20}; // #050914
inline constexpr QColor surface {12, 21, 38}; // #0C1526
inline constexpr QColor raised {20, 32, 57}; // #142039
inline constexpr QColor ink {244, 248, 255}; // #F4F8FF
inline constexpr QColor secondary {189, 202, 224}; // #BDCAE0
inline constexpr QColor muted {145, 163, 192}; // #91A3C0
inline constexpr QColor line {42, 60, 88}; // #2A3C58
inline constexpr QColor cyan {101, 230, 245}; // #65E6F5
inline constexpr QColor violet {183, 164, 255}; // #B7A4FF
inline constexpr QColor mint {118, 236, 200}; // #76ECC8
inline constexpr QColor amber {255, 208, 145}; // #FFD091

// The accent of a website: cyan for exactly "asset", violet for exactly "union", mint
// for anything else ("personal", the empty id, an unknown id).
QColor siteColor(QStringView siteId);

// `colour` with its alpha set to `opacity` (0 to 1).
inline QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace DesktopDashboardTheme

} // namespace nvl
