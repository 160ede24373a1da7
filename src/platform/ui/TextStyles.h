#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace nvl {

// The named text styles of the interface, largest first.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

QString raw(TextStyle style);

// One row of the text style table.
struct TextStyleSpec
{
    TextStyle style;
    qreal pointSize;
    QFont::Weight weight;

    bool operator==(const TextStyleSpec &) const = default;
};

// The interface's text styles as fonts: Noto Sans first, DejaVu Sans for what it
// lacks, then the CJK and Thai Noto families for those scripts.
class TextStyles
{
public:
    static const std::vector<TextStyleSpec> &table();
    static TextStyleSpec spec(TextStyle style);
    static const QStringList &families();
    static QFont font(TextStyle style);
};

} // namespace nvl
