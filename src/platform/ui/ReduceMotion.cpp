#include "platform/ui/ReduceMotion.h"

#include <QByteArray>
#include <QtGlobal>

namespace nvl {

namespace {
std::optional<bool> &overrideValue()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

bool ReduceMotion::isOn()
{
    if (const auto forced = overrideValue())
        return *forced;
    const QByteArray value = qgetenv("NVL_REDUCE_MOTION").trimmed().toLower();
    return value == "1" || value == "true";
}

void ReduceMotion::setOverride(std::optional<bool> value)
{
    const bool before = isOn();
    overrideValue() = value;
    const bool after = isOn();
    if (after != before)
        Q_EMIT notice().changed(after);
}

ReduceMotion &ReduceMotion::notice()
{
    // Never destroyed: receivers may disconnect from it while the program ends.
    static ReduceMotion *const object = new ReduceMotion;
    return *object;
}

} // namespace nvl
