#include "platform/ui/MenuToolButton.h"

#include <QStyleOptionToolButton>

namespace nvl {

void MenuToolButton::initStyleOption(QStyleOptionToolButton *option) const
{
    QToolButton::initStyleOption(option);
    option->features &= ~QStyleOptionToolButton::HasMenu;
}

} // namespace nvl
