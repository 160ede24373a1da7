#pragma once

#include "platform/ui/Appearance.h"

#include <QColor>

namespace nvl {

// The two colours of the reading look: the paper behind reading surfaces and the accent
// that tints the reading workspace, its contents list and the shell's reading controls.
// Each scheme's colour is one value made on first use and kept for the process; views
// ask again for the current one whenever their Appearance reports a change.
struct ReadingColors
{
    // White in light windows; in dark ones the colour the reader shows under its page.
    static const QColor &paper(ColorScheme scheme);
    static const QColor &readerAccent(ColorScheme scheme);

    // The colours for the scheme the windows use now.
    static const QColor &paper(const Appearance &appearance) { return paper(appearance.scheme()); }
    static const QColor &readerAccent(const Appearance &appearance) { return readerAccent(appearance.scheme()); }
};

} // namespace nvl
