#include "shell/WindowPalette.h"

#include "reader/ReadingColors.h"

namespace nvl::WindowPalette {

QColor paper(ColorScheme scheme)
{
    // sRGB 0.122, 0.125, 0.133 in 8-bit steps, as the screen shows it.
    return scheme == ColorScheme::dark ? QColor(31, 32, 34) : QColor(Qt::white);
}

QColor accent(ColorScheme scheme)
{
    return ReadingColors::readerAccent(scheme);
}

QPalette palette(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor background = paper(scheme);
    const QColor text = dark ? QColor(0xe8, 0xe8, 0xea) : QColor(0x1d, 0x1d, 0x1f);
    const QColor dimmed = dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8a, 0x8a, 0x8e);
    const QColor raised = dark ? background.lighter(135) : QColor(0xf2, 0xf2, 0xf4);
    // A field's hint is text too: it reads at 4.5:1 on the paper and on a raised field.
    const QColor placeholder = dark ? QColor(0xa1, 0xa1, 0xa6) : QColor(0x66, 0x66, 0x6b);

    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::AlternateBase, raised);
        palette.setColor(group, QPalette::Button, raised);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
        palette.setColor(group, QPalette::Highlight, accent(scheme));
        // White on the deep light accent, the dark text on the pale dark one: both
        // read at more than 7:1.
        palette.setColor(group, QPalette::HighlightedText, dark ? background : QColor(Qt::white));
        palette.setColor(group, QPalette::Link, accent(scheme));
        palette.setColor(group, QPalette::Mid, dimmed);
        // Tips stand on a raised ground of the scheme.
        palette.setColor(group, QPalette::ToolTipBase, raised);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Button, raised);
    return palette;
}

} // namespace nvl::WindowPalette
