#pragma once

#include "platform/ui/Appearance.h"

#include <QColor>
#include <QtGlobal>

namespace nvl {

// A light and a dark 0xRRGGBB value of one landing colour.
struct LandingColorPair
{
    quint32 light;
    quint32 dark;

    bool operator==(const LandingColorPair &) const = default;
};

// Turns the landing page's colour pairs into colours of one colour scheme. A value
// lives for one look-up: views build it from the current appearance each time they
// need a colour, so that a change of scheme reaches every colour at the next paint.
class LandingPalette
{
public:
    explicit LandingPalette(ColorScheme scheme)
        : dark(scheme == ColorScheme::dark)
    {
    }
    static LandingPalette of(const Appearance &appearance) { return LandingPalette(appearance.scheme()); }

    // The opaque sRGB colour of the member of the pair that belongs to the scheme.
    QColor c(quint32 light, quint32 darkValue) const;
    QColor c(LandingColorPair pair) const { return c(pair.light, pair.dark); }

    // The named pairs shared by the landing views.
    static constexpr LandingColorPair pageInk {0x000000, 0xFFFFFF};
    static constexpr LandingColorPair pageBackground {0xFFFFFF, 0x1F2022};
    static constexpr LandingColorPair mutedText {0x5D636A, 0xA6A7A8};
    static constexpr LandingColorPair hairline {0xE7E7E8, 0x414145};
    static constexpr LandingColorPair linkBlue {0x2456AE, 0xA7CBFF};
    static constexpr LandingColorPair cardSurface {0xF8F8F8, 0x18191A};
    static constexpr LandingColorPair skillViolet {0x5E55EC, 0x909CF8};

    bool dark;
};

} // namespace nvl
