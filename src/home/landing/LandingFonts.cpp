#include "home/landing/LandingFonts.h"

#include "platform/ui/TextStyles.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QStringList familiesOf(LandingFonts::Design design)
{
    // The CJK and Thai families close every list so that those scripts keep their glyphs.
    switch (design) {
    case LandingFonts::Design::serif:
        return {u"Noto Serif"_s, u"DejaVu Serif"_s, u"Noto Serif CJK SC"_s, u"Noto Sans Thai"_s};
    case LandingFonts::Design::monospaced:
        return {u"DejaVu Sans Mono"_s, u"Noto Sans Mono"_s, u"Noto Sans CJK SC"_s, u"Noto Sans Thai"_s};
    case LandingFonts::Design::standard:
        break;
    }
    return TextStyles::families();
}

} // namespace

QFont LandingFonts::font(qreal pointSize, QFont::Weight weight, Design design)
{
    QFont result;
    result.setFamilies(familiesOf(design));
    result.setStyleHint(design == Design::serif ? QFont::Serif
            : design == Design::monospaced      ? QFont::Monospace
                                                : QFont::SansSerif);
    // The layouts' sizes are device-independent pixels, and so are the design's font
    // sizes: a Qt point is a third larger at 96 dpi and would burst the fixed frames.
    result.setPixelSize(qMax(1, qRound(pointSize)));
    result.setWeight(weight);
    return result;
}

LandingFonts::Design LandingFonts::titleDesign(Language language)
{
    switch (language) {
    case Language::en:
    case Language::vi:
    case Language::id:
        return Design::serif;
    case Language::zh:
    case Language::ja:
    case Language::ko:
    case Language::th:
        break;
    }
    return Design::standard;
}

QFont LandingFonts::entryTitle(Language language, qreal pointSize)
{
    return font(pointSize, QFont::DemiBold, titleDesign(language));
}

} // namespace nvl
