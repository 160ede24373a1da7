#include "workspace/ArticleToolbar.h"

#include "audio/DesktopAudio.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/MailLink.h"
#include "platform/NotificationHub.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/MenuToolButton.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "reader/ReadingColors.h"
#include "reader/markdown/ArticleFileActions.h"
#include "reader/markdown/MarkdownDraft.h"
#include "workspace/ReaderContentsState.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Command = ArticleToolbarPlan::Command;

constexpr QSize symbolSize(18, 18);

bool isWebAddress(const Url &url)
{
    const QString scheme = url.url().scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

ArticleToolbar::ArticleToolbar(ReaderModel &model, ReaderSidebarState &sidebar, ReaderContentsState &contents,
    UserDefaults &defaults, Appearance &appearance, DesktopAudio &audio, FilePanels &panels, UrlOpener &opener,
    QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_sidebar(sidebar)
    , m_contents(contents)
    , m_defaults(defaults)
    , m_appearance(appearance)
    , m_audio(audio)
    , m_panels(panels)
    , m_opener(opener)
{
    setObjectName(u"articleToolbar"_s);
    setFixedHeight(rowHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    m_row->setSpacing(spacing);

    connect(&m_model, &ReaderModel::changed, this, &ArticleToolbar::modelChanged);
    connect(&m_sidebar, &ReaderSidebarState::changed, this, &ArticleToolbar::rebuild);
    connect(&m_contents, &ReaderContentsState::changed, this, &ArticleToolbar::rebuild);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == ReaderWorkspaceView::readingPaperKey || key == ReaderWorkspaceView::readingFontKey)
            rebuild();
    });
    connect(&m_appearance, &Appearance::changed, this, &ArticleToolbar::recolour);
    connect(&m_audio, &DesktopAudio::changed, this, &ArticleToolbar::rebuild);
}

ArticleToolbar::~ArticleToolbar()
{
    // QWidget's destructor still deletes the row's controls; a report arriving meanwhile
    // must not rebuild over members that are gone.
    for (QObject *source :
        std::initializer_list<QObject *> {&m_model, &m_sidebar, &m_contents, &m_defaults, &m_appearance, &m_audio})
        source->disconnect(this);
}

void ArticleToolbar::setArticle(const Entry &entry, const Article &article)
{
    if (m_entry == entry && m_article == article)
        return;
    m_entry = entry;
    m_article = article;
    // The file actions live as long as the article: a save in progress must not be cut
    // off by a rebuild of the row. The last article's group stays until its save, if
    // one is under way, has ended: a panel open over the window still answers it.
    if (m_fileActions)
        m_fileActions->dismiss();
    m_fileActions = new ArticleFileActions(
        entry, article.details, m_model.copy(), m_model.readerFileCache(), m_panels, m_opener, window(), this);
    rebuild();
}

void ArticleToolbar::setLayout(const ReaderLayout &layout, bool hasContents)
{
    if (m_layout == layout && m_hasContents == hasContents)
        return;
    m_layout = layout;
    m_hasContents = hasContents;
    rebuild();
}

ArticleToolbarPlan::State ArticleToolbar::state() const
{
    ArticleToolbarPlan::State state;
    if (m_entry) {
        state.isChapter = m_entry->isChapter();
        state.shelf = m_entry->shelf;
    }
    state.hasLinkedHistory = !m_model.linkedHistory().isEmpty();
    state.hasPreviousChapter = m_model.previousChapter().has_value();
    state.hasNextChapter = m_model.nextChapter().has_value();
    state.progress = m_model.progress();
    state.isSaved = m_model.isSaved();
    state.findOpen = m_model.bodyFind().isOpen;
    state.textSize = m_model.preferences().size;
    state.focused = m_sidebar.focused();
    state.hasContents = m_hasContents;
    state.contentsShown = m_layout.contents;
    state.isSpeaking = m_audio.isSpeaking();
    return state;
}

Url ArticleToolbar::readingLink() const
{
    if (!m_entry)
        return {};
    return m_article.readingURL(*m_entry, m_model.currentSection());
}

void ArticleToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbols and texts are drawn in the palette's colours. A new desktop palette
    // reaches this widget only after the appearance has announced it, so the rebuild
    // that announcement causes still sees the old colours.
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

// --- Building -----------------------------------------------------------------------

void ArticleToolbar::modelChanged()
{
    // The model announces every reading position it records; the row changes only when
    // what it shows does (the percentage counts in whole steps).
    if (m_entry && m_built && *m_built == ArticleToolbarPlan::make(state(), m_model.language()))
        return;
    rebuild();
}

void ArticleToolbar::rebuild()
{
    // The control that asked for this rebuild may still be running its handler.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (QMenu *menu : {m_textSettings, m_actions, m_share}) {
        if (menu)
            menu->deleteLater();
    }
    m_textSettings = m_actions = m_share = nullptr;
    m_built.reset();
    m_items.clear();
    m_colours.reset();
    if (!m_entry)
        return;

    m_built = ArticleToolbarPlan::make(state(), m_model.language());
    m_colours = colours();
    const ArticleToolbarPlan &plan = *m_built;
    for (const ArticleToolbarPlan::Item &item : plan.items) {
        if (item.command == Command::space) {
            m_row->addStretch(1);
            continue;
        }
        QWidget *widget = makeItem(item);
        m_row->addWidget(widget);
        m_items.append(widget);
        if (item.command == Command::textSettings)
            static_cast<QToolButton *>(widget)->setMenu(m_textSettings = buildTextSettings(plan));
        else if (item.command == Command::actions)
            static_cast<QToolButton *>(widget)->setMenu(m_actions = buildActions());
        else if (item.command == Command::share)
            static_cast<QToolButton *>(widget)->setMenu(m_share = buildShare());
    }
}

ArticleToolbar::Colours ArticleToolbar::colours() const
{
    Colours colours;
    colours.primary = palette().color(QPalette::WindowText);
    // The secondary style: the text colour, faded, so it reads on any paper.
    const QColor ground = palette().color(QPalette::Window);
    const auto fade = [](int text, int back) { return qRound(text * 0.55 + back * 0.45); };
    colours.secondary = QColor(fade(colours.primary.red(), ground.red()), fade(colours.primary.green(), ground.green()),
        fade(colours.primary.blue(), ground.blue()));
    colours.accent = ReadingColors::readerAccent(m_appearance);
    return colours;
}

// Colours an item of the row as makeItem built it: the symbols and texts of a label in
// the secondary colour, a button's symbol in the accent while it is on, else in the
// primary colour.
void ArticleToolbar::paintItem(QWidget &widget, const ArticleToolbarPlan::Item &item, const Colours &colours) const
{
    if (auto *button = qobject_cast<QToolButton *>(&widget)) {
        button->setIcon(SymbolIcons::icon(item.symbol, item.on ? colours.accent : colours.primary, symbolSize));
        return;
    }
    const QList<QLabel *> labels = widget.findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels) {
        if (label->objectName() == u"articleToolbarSymbol"_s) {
            label->setPixmap(SymbolIcons::pixmap(item.symbol, colours.secondary, QSize(14, 14), devicePixelRatioF()));
        } else {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colours.secondary);
            label->setPalette(palette);
        }
    }
}

// A new scheme or palette changes the colours of the row, not what it holds: the items
// on screen are recoloured in place, which spares building, showing and laying out a
// new row while the whole window repaints.
void ArticleToolbar::recolour()
{
    if (!m_built || m_items.isEmpty()) {
        rebuild();
        return;
    }
    const Colours now = colours();
    if (m_colours && *m_colours == now)
        return;
    qsizetype at = 0;
    for (const ArticleToolbarPlan::Item &item : m_built->items) {
        if (item.command == Command::space)
            continue;
        if (at >= m_items.size() || !m_items.at(at)) {
            rebuild();
            return;
        }
        paintItem(*m_items.at(at++), item, now);
    }
    m_colours = now;
}

QWidget *ArticleToolbar::makeItem(const ArticleToolbarPlan::Item &item)
{
    const Colours colours = *m_colours;
    if (item.command == Command::shelfName || item.command == Command::progress) {
        auto *label = new QWidget(this);
        auto *row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        if (!item.symbol.isEmpty()) {
            auto *icon = new QLabel(label);
            icon->setObjectName(u"articleToolbarSymbol"_s);
            row->addWidget(icon);
        }
        auto *text = new QLabel(item.label, label);
        text->setTextFormat(Qt::PlainText);
        QFont font = TextStyles::font(TextStyle::caption);
        // The desktop's sans fonts set digits at one width already, so the percentage
        // does not jitter as it counts.
        if (item.command == Command::shelfName)
            font.setWeight(QFont::DemiBold);
        text->setFont(font);
        row->addWidget(text);
        label->setObjectName(item.identifier);
        paintItem(*label, item, colours);
        return label;
    }

    const bool opensMenu
        = item.command == Command::textSettings || item.command == Command::actions || item.command == Command::share;
    // A menu button shows its symbol only, without the menu arrow.
    QToolButton *button = opensMenu ? new MenuToolButton(this) : new QToolButton(this);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(symbolSize);
    paintItem(*button, item, colours);
    button->setToolTip(item.label);
    if (!item.helpOnly)
        button->setAccessibleName(item.label);
    button->setObjectName(item.identifier);
    button->setEnabled(item.enabled);
    button->setProperty("command", int(item.command));
    if (opensMenu)
        button->setPopupMode(QToolButton::InstantPopup);
    else
        connect(button, &QToolButton::clicked, this, [this, command = item.command] { run(command); });
    return button;
}

QMenu *ArticleToolbar::buildTextSettings(const ArticleToolbarPlan &plan)
{
    const Language language = m_model.language();
    const Copy copy = m_model.copy();
    auto *menu = new QMenu(this);
    menu->setObjectName(u"articleTextSettings"_s);
    // A real minus sign, not a hyphen.
    QAction *smaller = menu->addAction(u"A\u2212"_s, this, [this] { m_model.adjustSize(-1); });
    smaller->setEnabled(plan.canShrinkText);
    QAction *larger = menu->addAction(u"A+"_s, this, [this] { m_model.adjustSize(+1); });
    larger->setEnabled(plan.canGrowText);
    menu->addAction(copy["fontReset"_copy], this, [this] { m_model.resetSize(); });
    menu->addSeparator();

    const auto text = [language](const QString &zh, const QString &en) { return DesktopText::get(language, zh, en); };
    addPicker(*menu, text(u"纸色"_s, u"Paper"_s), ReaderWorkspaceView::readingPaperKey,
        m_defaults.value(ReaderWorkspaceView::readingPaperKey, ReaderWorkspaceView::defaultReadingPaper).toString(),
        {{u"white"_s, text(u"默认"_s, u"Default"_s)}, {u"cream"_s, text(u"暖纸"_s, u"Warm paper"_s)},
            {u"gray"_s, text(u"灰绿"_s, u"Gray green"_s)}, {u"black"_s, text(u"纯黑"_s, u"Black"_s)}});
    addPicker(*menu, copy["font"_copy], ReaderWorkspaceView::readingFontKey,
        m_defaults.value(ReaderWorkspaceView::readingFontKey, ReaderWorkspaceView::defaultReadingFont).toString(),
        {{u"system"_s, text(u"系统字体"_s, u"System"_s)}, {u"serif"_s, text(u"衬线字体"_s, u"Serif"_s)}});
    return menu;
}

void ArticleToolbar::addPicker(QMenu &menu, const QString &title, const QString &key, const QString &current,
    const QList<std::pair<QString, QString>> &values)
{
    QMenu *picker = menu.addMenu(title);
    auto *group = new QActionGroup(picker);
    group->setExclusive(true);
    for (const auto &[value, label] : values) {
        QAction *action = picker->addAction(label);
        action->setCheckable(true);
        action->setChecked(value == current);
        action->setData(value);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, key, value] { m_defaults.set(key, value); });
    }
}

QMenu *ArticleToolbar::buildActions()
{
    const Language language = m_model.language();
    auto *menu = new QMenu(this);
    menu->setObjectName(u"articleActionsMenu"_s);
    if (m_fileActions)
        m_fileActions->addTo(*menu);
    const Url url = m_entry->url;
    menu->addAction(m_model.copy()["viewOnline"_copy], this, [this, url] { m_model.openLinkedWeb(url); });
    menu->addAction(DesktopText::get(language, u"在浏览器中打开"_s, u"Open in browser"_s), this,
        [this, url] { openInBrowser(url); });
    menu->addAction(DesktopText::get(language, u"导出 PDF…"_s, u"Export PDF…"_s), this,
        [] { NotificationHub::instance().post(NotificationName::desktopExportPDF); });
    return menu;
}

QMenu *ArticleToolbar::buildShare()
{
    // The desktop has no share service: the link goes to the clipboard or into an e-mail.
    const Language language = m_model.language();
    auto *menu = new QMenu(this);
    menu->setObjectName(u"articleShareMenu"_s);
    menu->addAction(DesktopText::get(language, u"复制链接"_s, u"Copy link"_s), this, [this] { copyReadingLink(); });
    menu->addAction(DesktopText::get(language, u"通过邮件发送"_s, u"Send by e-mail"_s), this,
        [this] { m_opener.open(MailLink::withBody(readingLink())); });
    return menu;
}

// --- Commands -----------------------------------------------------------------------

void ArticleToolbar::run(ArticleToolbarPlan::Command command)
{
    switch (command) {
    case Command::listingToggle:
        toggleListing();
        break;
    case Command::backFromLink:
        m_model.goBackFromLink();
        break;
    case Command::bookDirectory:
        m_model.showBookDirectory();
        break;
    case Command::previousChapter:
        stepChapter(m_model.previousChapter());
        break;
    case Command::nextChapter:
        stepChapter(m_model.nextChapter());
        break;
    case Command::contents:
        toggleContents();
        break;
    case Command::readAloud:
        if (m_entry)
            m_audio.speak(*m_entry, m_article);
        break;
    case Command::copyLink:
        copyReadingLink();
        break;
    case Command::poster:
        openInBrowser(readingLink());
        break;
    case Command::save:
        m_model.toggleSaved();
        break;
    case Command::find:
        toggleFind();
        break;
    case Command::focus:
        toggleFocus();
        break;
    case Command::editMarkdown:
        editMarkdown();
        break;
    case Command::shelfName:
    case Command::space:
    case Command::progress:
    case Command::share:
    case Command::textSettings:
    case Command::actions:
        break;
    }
}

void ArticleToolbar::toggleListing()
{
    if (m_layout.listing) {
        m_sidebar.setListingVisible(false);
        m_sidebar.setDrawer(std::nullopt);
    } else if (m_sidebar.drawer() == ReaderDrawer::listing) {
        m_sidebar.setDrawer(std::nullopt);
    } else {
        m_sidebar.setFocused(false);
        m_sidebar.setListingVisible(true);
        m_sidebar.setDrawer(ReaderDrawer::listing);
    }
}

void ArticleToolbar::stepChapter(const std::optional<Entry> &chapter)
{
    if (chapter)
        m_model.select(*chapter, true);
}

void ArticleToolbar::toggleContents()
{
    if (m_layout.contents) {
        m_contents.close();
    } else if (m_contents.isOpen()) {
        m_sidebar.setDrawer(ReaderDrawer::contents);
    } else {
        m_contents.openForArticle();
        m_sidebar.setDrawer(ReaderDrawer::contents);
    }
}

void ArticleToolbar::copyReadingLink()
{
    // setText replaces whatever the clipboard held, in every format.
    QGuiApplication::clipboard()->setText(readingLink().url().toString(QUrl::FullyEncoded), QClipboard::Clipboard);
}

void ArticleToolbar::openInBrowser(const Url &url)
{
    // Only web addresses go to the desktop; a library address of another scheme is not
    // something a browser should be handed.
    if (isWebAddress(url))
        m_opener.open(url);
}

void ArticleToolbar::toggleFind()
{
    if (m_model.bodyFind().isOpen)
        m_model.closeBodyFind();
    else if (onOpenFind)
        onOpenFind();
}

void ArticleToolbar::toggleFocus()
{
    const bool focused = m_sidebar.focused();
    m_sidebar.setDrawer(std::nullopt);
    m_sidebar.setFocused(!focused);
}

void ArticleToolbar::editMarkdown()
{
    if (m_entry)
        m_sidebar.setMarkdownDraft(MarkdownDraft::make(*m_entry, m_article, m_model.copy(), m_model.chapters()));
}

} // namespace nvl
