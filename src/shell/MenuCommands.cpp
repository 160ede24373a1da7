#include "shell/MenuCommands.h"

#include "library/Shelf.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/NotificationHub.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QChar ellipsis = QChar(0x2026);

// Menus read "&" as a mnemonic mark.
QString menuText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

void post(const QString &name, const QVariantMap &payload = {})
{
    NotificationHub::instance().post(name, payload);
}

} // namespace

QString MenuCommands::sectionCommand(DesktopSection section)
{
    return u"menu-section-"_s + raw(section);
}

MenuCommands::MenuCommands(ReaderModel &model, const QString &applicationName, QMenuBar &menuBar)
    : QObject(&menuBar)
    , m_model(model)
    , m_menuBar(menuBar)
{
    buildApplicationMenu(applicationName);
    buildNavigationMenu();
    buildEditMenu();
    relabel();
    updateStates();
    holdBarHeight();
    connect(&m_model, &ReaderModel::changed, this, &MenuCommands::modelChanged);
}

// A language change assigns a dozen fields in one turn; relabelling the bar for each
// would make it lay out its titles each time. Only the fields the menus read are
// followed, and the titles only when the language is another.
void MenuCommands::modelChanged(ReaderModel::Field field)
{
    using Field = ReaderModel::Field;
    switch (field) {
    case Field::preferences:
        // The language and the saved entries live in the reading state.
        if (m_labelled != m_model.language())
            relabel();
        else
            updateSaveTitle();
        break;
    case Field::active:
        updateSaveTitle();
        updateStates();
        break;
    case Field::readerIsVisible:
    case Field::bodyFind:
    case Field::selectedShelf:
        updateStates();
        break;
    default:
        break;
    }
}

// A title in another script can be a pixel taller than the Latin one (its glyphs come
// from a fallback font): relabelling the bar for another language would then resize
// everything below it, the web view's frame buffer and the reading list's layout
// included. The bar keeps the height of its tallest script from the start.
void MenuCommands::holdBarHeight()
{
    // One word of each script the interface speaks in.
    static const QStringList samples {u"Edit"_s, u"编辑"_s, u"編集"_s, u"편집"_s, u"แก้ไข"_s, u"Sửa"_s};
    const QFontMetrics metrics(m_menuBar.font());
    int tallest = 0;
    for (const QString &sample : samples)
        tallest = std::max(tallest, metrics.size(Qt::TextShowMnemonic, sample).height());
    int current = metrics.size(Qt::TextShowMnemonic, u"Edit"_s).height();
    for (const QAction *title : m_menuBar.actions())
        current = std::max(current, metrics.size(Qt::TextShowMnemonic, title->text()).height());
    m_menuBar.setMinimumHeight(m_menuBar.sizeHint().height() + std::max(0, tallest - current));
}

QAction *MenuCommands::addCommand(QMenu *menu, const QString &name, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(name);
    action->setShortcut(shortcut);
    m_actions.insert(name, action);
    return action;
}

void MenuCommands::buildApplicationMenu(const QString &applicationName)
{
    QMenu *menu = m_menuBar.addMenu(menuText(applicationName));
    menu->setObjectName(u"menu-application"_s);
    connect(addCommand(menu, about, {}), &QAction::triggered, this, &MenuCommands::aboutRequested);
    menu->addSeparator();
    connect(addCommand(menu, check, {}), &QAction::triggered, this, [this] {
        m_model.setShowSettings(true);
        // The check reports through the model's status; nothing waits for it here.
        m_model.checkUpdates(true);
    });
    connect(addCommand(menu, settings, QKeySequence(Qt::CTRL | Qt::Key_Comma)), &QAction::triggered, this,
        [this] { m_model.setShowSettings(true); });
    menu->addSeparator();
    connect(addCommand(menu, quit, QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered, qApp,
        &QCoreApplication::quit, Qt::QueuedConnection);
}

void MenuCommands::buildNavigationMenu()
{
    QMenu *menu = m_menuBar.addMenu(u"K.M."_s);
    menu->setObjectName(u"menu-navigation"_s);
    int digit = 1;
    for (DesktopSection section : allSections) {
        QAction *action = addCommand(menu, sectionCommand(section), QKeySequence(Qt::CTRL | (Qt::Key_0 + digit++)));
        connect(action, &QAction::triggered, this, [section] {
            post(NotificationName::desktopSection, {{NotificationHub::objectKey, raw(section)}});
        });
    }
    menu->addSeparator();
    connect(addCommand(menu, back, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)), &QAction::triggered, this,
        [] { post(NotificationName::desktopBack); });
}

void MenuCommands::buildEditMenu()
{
    m_editMenu = m_menuBar.addMenu(QString());
    m_editMenu->setObjectName(u"menu-edit"_s);
    addTextEditing(m_editMenu, undo, QKeySequence::Undo, "undo");
    // The standard Redo key differs between desktops' key schemes (Ctrl+Y on some); the
    // menu keeps one, the shifted form of Undo.
    addTextEditing(m_editMenu, redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redo");
    m_editMenu->addSeparator();
    addTextEditing(m_editMenu, cut, QKeySequence::Cut, "cut");
    addTextEditing(m_editMenu, copy, QKeySequence::Copy, "copy");
    addTextEditing(m_editMenu, paste, QKeySequence::Paste, "paste");
    addTextEditing(m_editMenu, selectAll, QKeySequence::SelectAll, "selectAll");
    m_editMenu->addSeparator();

    connect(addCommand(m_editMenu, search, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)), &QAction::triggered, this,
        [] { post(NotificationName::desktopGlobalSearch); });
    connect(addCommand(m_editMenu, find, QKeySequence(Qt::CTRL | Qt::Key_F)), &QAction::triggered, this,
        [] { post(NotificationName::articleFind); });
    connect(addCommand(m_editMenu, findNext, QKeySequence(Qt::CTRL | Qt::Key_G)), &QAction::triggered, this,
        [] { post(NotificationName::articleFindNext); });
    connect(addCommand(m_editMenu, findPrevious, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)), &QAction::triggered,
        this, [] { post(NotificationName::articleFindPrevious); });
    m_editMenu->addSeparator();
    connect(addCommand(m_editMenu, save, QKeySequence(Qt::CTRL | Qt::Key_D)), &QAction::triggered, this,
        [this] { m_model.toggleSaved(); });
    connect(addCommand(m_editMenu, sizeUp, QKeySequence(Qt::CTRL | Qt::Key_Equal)), &QAction::triggered, this,
        [this] { m_model.adjustSize(1.0); });
    connect(addCommand(m_editMenu, sizeDown, QKeySequence(Qt::CTRL | Qt::Key_Minus)), &QAction::triggered, this,
        [this] { m_model.adjustSize(-1.0); });
}

// The text-editing items act on the widget that has the focus, when it edits text.
// Text fields take their own standard keys before the window's shortcuts see them.
void MenuCommands::addTextEditing(QMenu *menu, const QString &name, const QKeySequence &shortcut, const char *slot)
{
    const QByteArray signature = QByteArray(slot) + "()";
    connect(addCommand(menu, name, shortcut), &QAction::triggered, this, [slot, signature] {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(focus, slot);
    });
}

void MenuCommands::relabel()
{
    const Language language = m_model.language();
    const Copy texts = m_model.copy();
    const auto text = [language](const char16_t *zh, const char16_t *en) {
        return DesktopText::get(language, QString::fromUtf16(zh), QString::fromUtf16(en));
    };

    m_actions[about]->setText(text(u"关于", u"About"));
    m_actions[check]->setText(menuText(texts["check"_copy]) + ellipsis);
    m_actions[settings]->setText(menuText(texts["settings"_copy]) + ellipsis);
    m_actions[quit]->setText(text(u"退出", u"Quit"));
    for (DesktopSection section : allSections)
        m_actions[sectionCommand(section)]->setText(menuText(title(section, language)));
    m_actions[back]->setText(text(u"返回", u"Back"));

    m_editMenu->setTitle(text(u"编辑", u"Edit"));
    m_actions[undo]->setText(text(u"撤销", u"Undo"));
    m_actions[redo]->setText(text(u"重做", u"Redo"));
    m_actions[cut]->setText(text(u"剪切", u"Cut"));
    m_actions[copy]->setText(text(u"拷贝", u"Copy"));
    m_actions[paste]->setText(text(u"粘贴", u"Paste"));
    m_actions[selectAll]->setText(text(u"全选", u"Select All"));
    m_actions[search]->setText(menuText(texts["search"_copy]));
    m_actions[find]->setText(menuText(texts["findInArticle"_copy]));
    m_actions[findNext]->setText(menuText(texts["findNext"_copy]));
    m_actions[findPrevious]->setText(menuText(texts["findPrevious"_copy]));
    m_actions[sizeUp]->setText(u"A+"_s);
    m_actions[sizeDown]->setText(u"A\u2212"_s);
    m_labelled = language;
    ++m_relabels;
    updateSaveTitle();
}

// The save item names what it does to the open entry.
void MenuCommands::updateSaveTitle()
{
    const Copy texts = m_model.copy();
    m_actions[save]->setText(menuText(texts[m_model.isSaved() ? "removeSaved"_copy : "addSaved"_copy]));
}

void MenuCommands::updateStates()
{
    // Stepping through matches needs a find in an article that is on screen; shelves of
    // website pages show no article.
    const bool canStep = m_model.readerIsVisible() && m_model.bodyFind().request.has_value()
        && sitePages(m_model.selectedShelf()).isEmpty();
    m_actions[findNext]->setEnabled(canStep);
    m_actions[findPrevious]->setEnabled(canStep);
    m_actions[save]->setEnabled(m_model.readerIsVisible() && m_model.active().has_value());
}

} // namespace nvl
