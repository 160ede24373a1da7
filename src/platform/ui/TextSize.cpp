#include "platform/ui/TextSize.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr std::array<QStringView, 12> names {u"xSmall", u"small", u"medium", u"large", u"xLarge", u"xxLarge",
    u"xxxLarge", u"accessibility1", u"accessibility2", u"accessibility3", u"accessibility4", u"accessibility5"};

// The point size of each style at each text size, in the order of allTextSizes: the
// steps of the platform the views are drawn after. Only the ratios are used, so the
// styles' own desktop sizes stay as TextStyles gives them.
struct StyleSteps
{
    TextStyle style;
    std::array<qreal, 12> sizes;
};

constexpr StyleSteps steps[] = {
    {TextStyle::largeTitle, {31, 32, 33, 34, 36, 38, 40, 44, 48, 52, 56, 60}},
    {TextStyle::title, {25, 26, 27, 28, 30, 32, 34, 38, 43, 48, 53, 58}},
    {TextStyle::title2, {19, 20, 21, 22, 24, 26, 28, 34, 39, 44, 50, 56}},
    {TextStyle::title3, {17, 18, 19, 20, 22, 24, 26, 31, 37, 43, 49, 55}},
    {TextStyle::headline, {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53}},
    {TextStyle::body, {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53}},
    {TextStyle::callout, {13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51}},
    {TextStyle::subheadline, {12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 49}},
    {TextStyle::footnote, {12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44}},
    {TextStyle::caption, {11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43}},
    {TextStyle::caption2, {11, 11, 11, 11, 13, 15, 17, 20, 24, 29, 34, 40}},
};

std::optional<TextSize> &overrideValue()
{
    static std::optional<TextSize> value;
    return value;
}

} // namespace

QString raw(TextSize size)
{
    return names[static_cast<std::size_t>(size)].toString();
}

std::optional<TextSize> textSizeFromRaw(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    for (TextSize size : allTextSizes) {
        if (trimmed.compare(names[static_cast<std::size_t>(size)], Qt::CaseInsensitive) == 0)
            return size;
    }
    return std::nullopt;
}

bool isAccessibilitySize(TextSize size)
{
    return size >= TextSize::accessibility1;
}

qreal textScale(TextStyle style, TextSize size)
{
    for (const StyleSteps &row : steps) {
        if (row.style == style)
            return row.sizes[static_cast<std::size_t>(size)] / row.sizes[static_cast<std::size_t>(defaultTextSize)];
    }
    return 1;
}

qreal scaledMetric(qreal value, TextStyle style, TextSize size)
{
    return value * textScale(style, size);
}

TextSize TextSizeSetting::current()
{
    if (const auto forced = overrideValue())
        return *forced;
    // The variable is read on every call, as it may change while the program runs (tests
    // set it); its text is parsed again only when it changed, as pages ask on every step of
    // a scroll.
    struct Parsed
    {
        QByteArray text;
        TextSize size = defaultTextSize;
        bool done = false;
    };
    static thread_local Parsed parsed;
    const QByteArray text = qgetenv("NVL_TEXT_SIZE");
    if (!parsed.done || text != parsed.text)
        parsed = {text, textSizeFromRaw(QString::fromLocal8Bit(text)).value_or(defaultTextSize), true};
    return parsed.size;
}

void TextSizeSetting::setOverride(std::optional<TextSize> size)
{
    overrideValue() = size;
}

} // namespace nvl
