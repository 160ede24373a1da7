/*
 * Builds the menus for one entry and wires each item to the matching call on the shared actions
 * object. Nothing is shown here: the caller gets the menu and decides where it opens and when it
 * is deleted.
 */
#include "home/landing/LandingEntryMenu.h"

#include "home/landing/LandingActions.h"
#include "home/landing/LandingCopy.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace nvl {

QMenu *LandingEntryMenu::create(const LandingActions &actions, const Entry &entry, QWidget *parent)
{
    const Language language = actions.model().language();
    const auto text = [language](const QString &key) { return LandingCopy::text(key, language); };
    auto *menu = new QMenu(parent);

    // The entry is captured by value, since the caller's reference may be gone by the time an item
    // is chosen; the actions object is captured by reference. The menu is the connection's
    // context, so the connection ends with it.
    menu->addAction(text(u"open"_s), menu, [&actions, entry] { actions.open(entry); });
    menu->addAction(text(u"readAloud"_s), menu, [&actions, entry] { actions.readAloud(entry); });
    // The wording is settled once, while the action toggles in either case.
    menu->addAction(text(actions.isSaved(entry) ? u"unsave"_s : u"save"_s), menu,
        [&actions, entry] { actions.toggleSaved(entry); });

    addShareMenu(actions, entry, text(u"share"_s), menu);

    menu->addSeparator();
    menu->addAction(text(u"copyLink"_s), menu, [&actions, entry] { actions.copyLink(entry); });
    menu->addAction(text(u"openWebsite"_s), menu, [&actions, entry] { actions.openWebsite(entry); });
    return menu;
}

QMenu *LandingEntryMenu::addShareMenu(
    const LandingActions &actions, const Entry &entry, const QString &title, QMenu *menu)
{
    const Language language = actions.model().language();
    QMenu *share = menu->addMenu(title);
    QAction *copy = share->addAction(DesktopText::get(language, u"复制链接"_s, u"Copy link"_s), share,
        [&actions, entry] { actions.copyLink(entry); });
    // The object name stays the same in both languages, unlike the title.
    copy->setObjectName(u"share-copy-link"_s);
    QAction *mail = share->addAction(DesktopText::get(language, u"通过邮件发送"_s, u"Send by e-mail"_s), share,
        [&actions, entry] { actions.mailLink(entry); });
    mail->setObjectName(u"share-mail-link"_s);
    return share;
}

} // namespace nvl
