#include "reader/ReadingColors.h"

#include "reader/ArticleViewCoordinator.h"

namespace nvl {

const QColor &ReadingColors::paper(ColorScheme scheme)
{
    // The reader's colour under its page is the paper: one definition for both.
    static const QColor light = ArticleViewCoordinator::underPageColor(false);
    static const QColor dark = ArticleViewCoordinator::underPageColor(true);
    return scheme == ColorScheme::dark ? dark : light;
}

const QColor &ReadingColors::readerAccent(ColorScheme scheme)
{
    static const QColor light = QColor::fromRgbF(0.141f, 0.337f, 0.682f, 1.0f);
    static const QColor dark = QColor::fromRgbF(0.655f, 0.796f, 1.0f, 1.0f);
    return scheme == ColorScheme::dark ? dark : light;
}

} // namespace nvl
