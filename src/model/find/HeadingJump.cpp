/*
 * Builds heading jumps, drawing a fresh random UUID when the caller gives no id.
 */
#include "model/find/HeadingJump.h"

#include <utility>

namespace nvl {

HeadingJump::HeadingJump(QString heading)
    : HeadingJump(std::move(heading), QUuid::createUuid())
{
}

HeadingJump::HeadingJump(QString heading, QUuid id)
    : heading(std::move(heading))
    , id(id)
{
}

} // namespace nvl
