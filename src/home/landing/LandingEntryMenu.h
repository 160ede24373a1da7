#pragma once

#include "library/Entry.h"

#include <QString>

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
    // Adds the share submenu, titled `title`, to `menu`: copy the link, send it by e-mail.
    // Pages with menus of their own share an entry through it.
    static QMenu *addShareMenu(const LandingActions &actions, const Entry &entry, const QString &title, QMenu *menu);
};

} // namespace nvl
