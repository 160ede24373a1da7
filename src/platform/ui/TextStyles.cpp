#include "platform/ui/TextStyles.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace nvl {

QString raw(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return u"largeTitle"_s;
    case TextStyle::title:
        return u"title"_s;
    case TextStyle::title2:
        return u"title2"_s;
    case TextStyle::title3:
        return u"title3"_s;
    case TextStyle::headline:
        return u"headline"_s;
    case TextStyle::body:
        return u"body"_s;
    case TextStyle::callout:
        return u"callout"_s;
    case TextStyle::subheadline:
        return u"subheadline"_s;
    case TextStyle::footnote:
        return u"footnote"_s;
    case TextStyle::caption:
        return u"caption"_s;
    case TextStyle::caption2:
        return u"caption2"_s;
    }
    return {};
}

const std::vector<TextStyleSpec> &TextStyles::table()
{
    // The desktop sizes of the platform styles the views are drawn after.
    static const std::vector<TextStyleSpec> rows {
        {TextStyle::largeTitle, 26, QFont::Normal},
        {TextStyle::title, 22, QFont::Normal},
        {TextStyle::title2, 17, QFont::Normal},
        {TextStyle::title3, 15, QFont::Normal},
        {TextStyle::headline, 13, QFont::Bold},
        {TextStyle::body, 13, QFont::Normal},
        {TextStyle::callout, 12, QFont::Normal},
        {TextStyle::subheadline, 11, QFont::Normal},
        {TextStyle::footnote, 10, QFont::Normal},
        {TextStyle::caption, 10, QFont::Normal},
        {TextStyle::caption2, 10, QFont::Medium},
    };
    return rows;
}

TextStyleSpec TextStyles::spec(TextStyle style)
{
    const auto &rows = table();
    const auto found
        = std::find_if(rows.begin(), rows.end(), [style](const TextStyleSpec &row) { return row.style == style; });
    if (found == rows.end())
        throw std::logic_error("TextStyles: a style without a table row");
    return *found;
}

const QStringList &TextStyles::families()
{
    static const QStringList names {u"Noto Sans"_s, u"DejaVu Sans"_s, u"Noto Sans CJK SC"_s, u"Noto Sans Thai"_s};
    return names;
}

QFont TextStyles::font(TextStyle style)
{
    const TextStyleSpec row = spec(style);
    QFont result;
    result.setFamilies(families());
    result.setPointSizeF(row.pointSize);
    result.setWeight(row.weight);
    return result;
}

} // namespace nvl
