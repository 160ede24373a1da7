#include "home/landing/LandingPalette.h"

namespace nvl {

QColor LandingPalette::c(quint32 light, quint32 darkValue) const
{
    const quint32 value = dark ? darkValue : light;
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

} // namespace nvl
