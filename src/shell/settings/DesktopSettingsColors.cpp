/*
 * Derives the settings sheet's colours and fonts from the shared window palette, reading colours
 * and text style table. of() builds the colour set for a scheme, and palette() turns that set back
 * into a QPalette for widgets. The font helpers build on each other: style() looks up a size and
 * weight and passes them to font(), whose result tracked() can space out.
 */
#include "shell/settings/DesktopSettingsColors.h"

#include "platform/ui/TextStyles.h"
#include "shell/WindowPalette.h"
#include "reader/ReadingColors.h"

using namespace Qt::StringLiterals;

namespace nvl {

DesktopSettingsColors DesktopSettingsColors::of(ColorScheme scheme)
{
    const QPalette window = WindowPalette::palette(scheme);
    const bool dark = scheme == ColorScheme::dark;
    // The secondary colour is the Mid role because WindowPalette stores its dimmed text colour
    // there.
    return DesktopSettingsColors {
        .scheme = scheme,
        .paper = ReadingColors::paper(scheme),
        .accent = ReadingColors::readerAccent(scheme),
        .primary = window.color(QPalette::Active, QPalette::WindowText),
        .secondary = window.color(QPalette::Active, QPalette::Mid),
        // The desktop's window grey, a step away from the paper so that the cards stand out.
        .windowBackground = dark ? QColor(0x2a, 0x2a, 0x2c) : QColor(0xec, 0xec, 0xee),
    };
}

QPalette DesktopSettingsColors::palette() const
{
    QPalette result = WindowPalette::palette(scheme);
    // Disabled is included so that a disabled widget does not show the paper colour behind it.
    // Base stays as WindowPalette set it.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        result.setColor(group, QPalette::Window, windowBackground);
    return result;
}

QColor DesktopSettingsColors::faded(QColor colour, double opacity)
{
    // Multiplying keeps transparency the colour already has: alpha 0.5 at opacity 0.5 becomes
    // 0.25.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

namespace DesktopSettingsFonts {

QFont font(qreal pixels, QFont::Weight weight, Design design)
{
    static const QStringList serif {
        u"Noto Serif"_s, u"DejaVu Serif"_s, u"Noto Serif CJK SC"_s, u"Noto Serif Thai"_s, u"Noto Sans Thai"_s};
    static const QStringList monospaced {u"DejaVu Sans Mono"_s, u"Noto Sans Mono CJK SC"_s, u"Noto Sans Thai"_s};
    QFont result;
    switch (design) {
    case Design::standard:
        result.setFamilies(TextStyles::families());
        break;
    case Design::serif:
        result.setFamilies(serif);
        break;
    case Design::monospaced:
        result.setFamilies(monospaced);
        break;
    }
    // Pixel sizes are whole and must be above zero: 12.4 becomes 12, and 0.3 rounds to 0 and is
    // raised to 1.
    result.setPixelSize(qMax(1, qRound(pixels)));
    result.setWeight(weight);
    return result;
}

QFont style(TextStyle style, Design design)
{
    const TextStyleSpec spec = TextStyles::spec(style);
    return font(spec.pointSize, spec.weight, design);
}

QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

} // namespace DesktopSettingsFonts

} // namespace nvl
