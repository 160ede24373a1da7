#pragma once

#include "platform/ui/TextStyles.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace nvl {

// The interface's text size, a choice Linux desktops do not offer: seven ordinary
// sizes with the default among them and, above them, five accessibility sizes. Text
// of a style grows or shrinks by the style's own scale at the chosen size, and so do
// the lengths measured against that style (scaledMetric).
enum class TextSize {
    xSmall,
    small,
    medium,
    large,
    xLarge,
    xxLarge,
    xxxLarge,
    accessibility1,
    accessibility2,
    accessibility3,
    accessibility4,
    accessibility5
};

inline constexpr TextSize defaultTextSize = TextSize::large;

inline constexpr std::array<TextSize, 12> allTextSizes {TextSize::xSmall, TextSize::small, TextSize::medium,
    TextSize::large, TextSize::xLarge, TextSize::xxLarge, TextSize::xxxLarge, TextSize::accessibility1,
    TextSize::accessibility2, TextSize::accessibility3, TextSize::accessibility4, TextSize::accessibility5};

// "xSmall", ..., "large", ..., "accessibility5".
QString raw(TextSize size);
// The name of a size, letter case and surrounding white space aside.
std::optional<TextSize> textSizeFromRaw(QStringView text);
bool isAccessibilitySize(TextSize size);

// The size of `style`'s text at `size` over its size at the default (1 at the default).
qreal textScale(TextStyle style, TextSize size);
// `value` grown or shrunk with `style`'s text: value × textScale(style, size).
qreal scaledMetric(qreal value, TextStyle style, TextSize size);

// The text size in use: NVL_TEXT_SIZE names one ("accessibility2"); unset or an
// unknown name gives the default. Tests may override it.
class TextSizeSetting
{
public:
    static TextSize current();
    // Replaces the environment's answer; nullopt returns to it.
    static void setOverride(std::optional<TextSize> size);
};

} // namespace nvl
