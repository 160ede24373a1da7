#pragma once

#include "model/ReaderModel.h"
#include "shell/DesktopSection.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace nvl {

// The window's menus and shortcuts. The commands change nothing in the views: they
// call the model or post the window notifications that the main view and the reading
// workspace observe. Titles and enabled states follow the model.
//
// The titles are set again only when the interface language changes; the other model
// changes update the enabled states and the save item's title, which follow the open
// entry. Every change is applied when the model reports it, so an opened menu never
// shows a stale state.
//
// Menus, in order: the application menu (titled with the bundle's display name: About,
// check for updates, settings, Quit), "K.M." (the five sections and Back), Edit (the
// text-editing items, then search, find, save and the text size).
class MenuCommands final : public QObject
{
    Q_OBJECT

public:
    // Object names of the actions, for the views that come later and for tests.
    static inline const QString about = QStringLiteral("menu-about");
    static inline const QString check = QStringLiteral("menu-check");
    static inline const QString settings = QStringLiteral("menu-settings");
    static inline const QString quit = QStringLiteral("menu-quit");
    static inline const QString back = QStringLiteral("menu-back");
    static inline const QString undo = QStringLiteral("menu-undo");
    static inline const QString redo = QStringLiteral("menu-redo");
    static inline const QString cut = QStringLiteral("menu-cut");
    static inline const QString copy = QStringLiteral("menu-copy");
    static inline const QString paste = QStringLiteral("menu-paste");
    static inline const QString selectAll = QStringLiteral("menu-select-all");
    static inline const QString search = QStringLiteral("menu-search");
    static inline const QString find = QStringLiteral("menu-find");
    static inline const QString findNext = QStringLiteral("menu-find-next");
    static inline const QString findPrevious = QStringLiteral("menu-find-previous");
    static inline const QString save = QStringLiteral("menu-save");
    static inline const QString sizeUp = QStringLiteral("menu-size-up");
    static inline const QString sizeDown = QStringLiteral("menu-size-down");
    // "menu-section-" followed by the section's raw value.
    static QString sectionCommand(DesktopSection section);

    // `applicationName` titles the first menu.
    MenuCommands(ReaderModel &model, const QString &applicationName, QMenuBar &menuBar);

    QAction *action(const QString &name) const { return m_actions.value(name); }
    // How many times the titles were set, for tests.
    int relabelCount() const { return m_relabels; }

Q_SIGNALS:
    void aboutRequested();

private:
    void buildApplicationMenu(const QString &applicationName);
    void buildNavigationMenu();
    void buildEditMenu();
    void holdBarHeight();
    QAction *addCommand(QMenu *menu, const QString &name, const QKeySequence &shortcut);
    void addTextEditing(QMenu *menu, const QString &name, const QKeySequence &shortcut, const char *slot);
    void modelChanged(ReaderModel::Field field);
    void relabel();
    void updateSaveTitle();
    void updateStates();

    ReaderModel &m_model;
    QMenuBar &m_menuBar;
    QMenu *m_editMenu = nullptr;
    QHash<QString, QAction *> m_actions;
    // The language the titles are in; none before the first relabelling.
    std::optional<Language> m_labelled;
    int m_relabels = 0;
};

} // namespace nvl
