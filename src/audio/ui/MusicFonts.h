#pragma once

#include "platform/ui/TextStyles.h"

#include <QFont>

namespace nvl::music {

enum class Design { standard, serif, monospaced };

// The music page's fonts at the design's sizes, drawn as device-independent pixels
// like every other length of the page. The CJK and Thai families close every list so
// that those scripts keep their glyphs.
inline QFont font(
    qreal size, QFont::Weight weight = QFont::Normal, Design design = Design::standard, qreal letterSpacing = 0)
{
    using namespace Qt::StringLiterals;
    QFont result;
    switch (design) {
    case Design::serif:
        result.setFamilies({u"Noto Serif"_s, u"DejaVu Serif"_s, u"Noto Serif CJK SC"_s, u"Noto Sans Thai"_s});
        result.setStyleHint(QFont::Serif);
        break;
    case Design::monospaced:
        result.setFamilies({u"DejaVu Sans Mono"_s, u"Noto Sans Mono"_s, u"Noto Sans CJK SC"_s, u"Noto Sans Thai"_s});
        result.setStyleHint(QFont::Monospace);
        break;
    case Design::standard:
        result.setFamilies(TextStyles::families());
        break;
    }
    result.setPixelSize(qMax(1, qRound(size)));
    result.setWeight(weight);
    if (letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

// A text style of the interface at its size in pixels, optionally in another design.
inline QFont font(TextStyle style, Design design = Design::standard, QFont::Weight weight = QFont::Normal)
{
    const TextStyleSpec spec = TextStyles::spec(style);
    return font(spec.pointSize, weight == QFont::Normal ? spec.weight : weight, design);
}

} // namespace nvl::music
