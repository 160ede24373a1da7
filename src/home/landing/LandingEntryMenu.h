#pragma once

#include "library/Entry.h"

class QMenu;
class QWidget;

namespace nvl {

class LandingActions;

// The context menu that entry cards and rows share: open, read aloud, save or unsave,
// share, a divider, copy the link, and the entry's page on the website. Its texts are
// in the model's language and the save item follows the saved list when the menu is made.
//
// Linux has no system share menu: "share" is a submenu that copies the link or
// starts an e-mail whose body is the link.
class LandingEntryMenu
{
public:
    // A new menu owned by `parent`; every action reaches `actions`, which must outlive it.
    static QMenu *create(const LandingActions &actions, const Entry &entry, QWidget *parent);
};

} // namespace nvl
