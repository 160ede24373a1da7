#pragma once

#include "library/Language.h"

#include <QFont>

namespace nvl {

// The landing page's fonts: the interface families at a size and weight, in one of
// three designs. Sizes are the design's points, drawn as device-independent pixels
// like every other length of the landing layouts.
class LandingFonts
{
public:
    enum class Design { standard, serif, monospaced };

    static QFont font(qreal pointSize, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

    // Titles of library entries are set in serif for languages written in Latin letters
    // (en, vi, id); serif CJK and Thai faces read poorly at these sizes, so zh, ja, ko
    // and th keep the standard design.
    static Design titleDesign(Language language);
    static QFont entryTitle(Language language, qreal pointSize);
};

} // namespace nvl
