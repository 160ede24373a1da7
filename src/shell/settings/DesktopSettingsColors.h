#pragma once

#include "platform/ui/Appearance.h"
#include "platform/ui/TextStyles.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace nvl {

// The colours the settings sheet is drawn in for one colour scheme: the reading paper and
// accent (the cards and marks), the text colours, and the sheet's own background.
struct DesktopSettingsColors
{
    ColorScheme scheme = ColorScheme::light;
    QColor paper;
    QColor accent;
    QColor primary;
    QColor secondary;
    QColor windowBackground;

    static DesktopSettingsColors of(ColorScheme scheme);
    // The window palette with the sheet's background behind it.
    QPalette palette() const;
    // `colour` at `opacity` of its own alpha.
    static QColor faded(QColor colour, double opacity);

    bool operator==(const DesktopSettingsColors &) const = default;
};

// The sheet's fonts, sized in pixels as the designs give them in points.
namespace DesktopSettingsFonts {

enum class Design { standard, serif, monospaced };

QFont font(qreal pixels, QFont::Weight weight = QFont::Normal, Design design = Design::standard);
// A named text style at its table size and weight.
QFont style(TextStyle style, Design design = Design::standard);
// A font with its letter spacing (tracking) in pixels.
QFont tracked(QFont font, qreal tracking);

} // namespace DesktopSettingsFonts

} // namespace nvl
