#include "workspace/ReaderWorkspaceView.h"

#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/ui/SeparatorLine.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReadingColors.h"
#include "reader/markdown/MarkdownEditor.h"
#include "workspace/ArticleFindBar.h"
#include "workspace/ArticleToolbar.h"
#include "workspace/ListingDragHandle.h"
#include "workspace/ReaderContents.h"
#include "workspace/ReaderContentsState.h"
#include "workspace/ReaderLoading.h"
#include "workspace/ReaderPlaceholder.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReadingList.h"
#include "workspace/ReturnToTopButton.h"
#include "workspace/SiteListing.h"
#include "workspace/SitePageDetail.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr double scrimOpacity = 0.18;

SeparatorLine *makeLine(SeparatorLine::Direction direction, QWidget *parent)
{
    return new SeparatorLine(direction, parent);
}

// The shelf lists its pages as a reading list (or has no site pages at all).
bool showsReadingList(Shelf shelf)
{
    return sitePages(shelf).isEmpty() || showsLandingPageList(shelf);
}

} // namespace

ReaderWorkspaceView::ReaderWorkspaceView(ReaderModel &model, FilePanels &panels, Appearance &appearance,
    UserDefaults &defaults, DesktopAudio &audio, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_language(model.language())
    , m_panels(panels)
    , m_appearance(appearance)
    , m_defaults(defaults)
    , m_audio(audio)
    , m_sidebarState(new ReaderSidebarState(this))
    , m_articleContents(new ReaderContentsState(defaults, this))
    , m_activeKey(model.active() ? std::optional(model.active()->key) : std::nullopt)
    , m_shelf(model.selectedShelf())
{
    setObjectName(u"readerWorkspace"_s);
    setMinimumSize(int(ReaderLayout::articleMinimum), int(ReaderLayout::windowHeightMinimum));
    buildColumns();
    buildPane();
    buildDrawer();
    // One handler for the window's cancel command: several shortcuts on Escape would
    // make each other ambiguous and none would fire.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &ReaderWorkspaceView::cancel);
    bindModel();
    bindState();
    applyScheme();
    applyTexts();
    refresh();
}

ReaderWorkspaceView::~ReaderWorkspaceView()
{
    stopObservingFindCommands();
    if (m_shown)
        disappear();
    if (m_markdownEditor)
        delete m_markdownEditor.data();
    // From here on nothing may reach this half-destroyed workspace: QWidget's own
    // destructor still hides and deletes the children, and a change the model reports
    // meanwhile would otherwise run refresh() over members that are gone.
    m_model.disconnect(this);
    m_defaults.disconnect(this);
    m_appearance.disconnect(this);
    // A drag cut short by the end of the workspace keeps the width it reached.
    if (m_listingDragWidth)
        m_defaults.set(listingWidthKey, *m_listingDragWidth);
    // The toolbar goes first: it rebuilds its row on the model's reports, and a row
    // built while the panes around it are being deleted would make widgets inside a
    // dying window. The panes observe the model, the settings and the narrator, and
    // read the two view states; they go while those states still exist (QObject would
    // delete the states first, as the first children made).
    delete m_toolbar;
    m_toolbar = nullptr;
    delete m_panel;
    delete m_scrim;
    delete m_columns;
}

// --- Building -----------------------------------------------------------------------

void ReaderWorkspaceView::buildColumns()
{
    m_columns = new QWidget(this);
    m_columns->setObjectName(u"readerColumns"_s);

    m_listingColumn = new QWidget(m_columns);
    m_listingColumn->setObjectName(u"readerListing"_s);
    m_listingColumn->setAutoFillBackground(true);
    auto *listingLayout = new QVBoxLayout(m_listingColumn);
    listingLayout->setContentsMargins(0, 0, 0, 0);
    m_contentList = new QWidget(m_listingColumn);
    m_contentList->setObjectName(u"readerContentList"_s);
    listingLayout->addWidget(m_contentList);
    auto *contentLayout = new QVBoxLayout(m_contentList);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_readingList = new ReadingList(m_model, *m_sidebarState, m_audio, m_contentList);
    m_readingList->searchFocusChanged = [this](bool focused) { m_searchFocused = focused; };
    contentLayout->addWidget(m_readingList);
    m_siteListing = new SiteListing(m_contentList);
    m_siteListing->onChoose = [this](Shelf shelf, int index) { chooseSitePage(shelf, index); };
    m_siteListing->hide();
    contentLayout->addWidget(m_siteListing);

    m_handle = new ListingDragHandle(m_columns);
    m_handle->onDrag = [this](double translation) { dragListing(translation); };
    m_handle->onDragEnd = [this] { endListingDrag(); };

    m_detail = new QWidget(m_columns);
    m_detail->setObjectName(u"readerDetail"_s);
    m_detail->setAutoFillBackground(true);
    m_contentsColumn = new ReaderContents(*m_articleContents, false, m_detail);
    m_contentsColumn->onClose = [this] { m_articleContents->close(); };
    m_contentsColumn->onJump = [this](const QString &id) { jumpToHeading(id); };
    m_contentsDivider = makeLine(SeparatorLine::Direction::vertical, m_detail);
    m_article = new ArticleWidget(m_detail);
    m_article->setObjectName(u"readerArticle"_s);
}

void ReaderWorkspaceView::buildPane()
{
    if (const std::shared_ptr<UrlOpener> &opener = m_model.urlOpener()) {
        m_toolbar = new ArticleToolbar(m_model, *m_sidebarState, *m_articleContents, m_defaults, m_appearance, m_audio,
            m_panels, *opener, m_detail);
        m_toolbar->onOpenFind = [this] { openFocusedFind(); };
        m_toolbar->hide();
        m_toolbarDivider = makeLine(SeparatorLine::Direction::horizontal, m_detail);
        m_toolbarDivider->hide();
    }
    m_findBar = new ArticleFindBar(m_detail);
    m_findBar->onQueryEdited = [this](const QString &text) { m_model.setBodyFindQuery(text); };
    m_findBar->onAdvance = [this](bool forward) { m_model.advanceBodyFind(forward); };
    m_findBar->onClose = [this] { m_model.closeBodyFind(); };
    m_findBar->field().installEventFilter(this);
    m_findBar->hide();
    m_findDivider = makeLine(SeparatorLine::Direction::horizontal, m_detail);
    m_findDivider->hide();
    m_placeholder = new ReaderPlaceholder(m_detail);
    m_placeholder->hide();
    m_loading = new ReaderLoading(m_detail);
    m_loading->hide();
    connect(m_loading, &ReaderLoading::painted, this, &ReaderWorkspaceView::startReader);
    connect(&m_article->coordinator(), &ArticleViewCoordinator::pageReady, this, &ReaderWorkspaceView::readerStarted);
    m_siteDetail = new SitePageDetail(m_detail);
    m_siteDetail->onChoosePage = [this](int index) { m_model.setSelectedSitePage(index); };
    m_siteDetail->hide();
    m_backToTop = new ReturnToTopButton(m_detail);
    connect(m_backToTop, &QAbstractButton::clicked, this, &ReaderWorkspaceView::returnToTop);
    m_backToTop->hide();
}

void ReaderWorkspaceView::buildDrawer()
{
    m_scrim = new QWidget(this);
    m_scrim->setObjectName(u"readerDrawerScrim"_s);
    m_scrim->installEventFilter(this);
    m_scrim->hide();

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"readerDrawer"_s);
    m_panel->setAutoFillBackground(true);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setColor(QColor(0, 0, 0, qRound(0.16 * 255)));
    shadow->setBlurRadius(16);
    shadow->setOffset(6, 0);
    m_panel->setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    row->addLayout(stack, 1);
    row->addWidget(makeLine(SeparatorLine::Direction::vertical, m_panel));

    m_contentsDrawer = new ReaderContents(*m_articleContents, true, m_panel);
    m_contentsDrawer->onClose = [this] { m_sidebarState->setDrawer(std::nullopt); };
    m_contentsDrawer->onJump = [this](const QString &id) { jumpToHeading(id); };
    stack->addWidget(m_contentsDrawer, 1);

    m_listingDrawer = new QWidget(m_panel);
    m_listingDrawer->setObjectName(u"readerListingDrawer"_s);
    auto *listing = new QVBoxLayout(m_listingDrawer);
    listing->setContentsMargins(0, 0, 0, 0);
    listing->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    m_listingDrawerTitle = new QLabel(m_listingDrawer);
    m_listingDrawerTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = TextStyles::font(TextStyle::subheadline);
    titleFont.setWeight(QFont::DemiBold);
    m_listingDrawerTitle->setFont(titleFont);
    header->addWidget(m_listingDrawerTitle, 1);
    m_listingDrawerClose = new QToolButton(m_listingDrawer);
    m_listingDrawerClose->setObjectName(u"closeReaderDrawer"_s);
    m_listingDrawerClose->setAutoRaise(true);
    connect(m_listingDrawerClose, &QToolButton::clicked, this, [this] { m_sidebarState->setDrawer(std::nullopt); });
    header->addWidget(m_listingDrawerClose);
    listing->addLayout(header);
    listing->addWidget(makeLine(SeparatorLine::Direction::horizontal, m_listingDrawer));
    m_listingDrawerPlace = new QWidget(m_listingDrawer);
    auto *place = new QVBoxLayout(m_listingDrawerPlace);
    place->setContentsMargins(0, 0, 0, 0);
    listing->addWidget(m_listingDrawerPlace, 1);
    stack->addWidget(m_listingDrawer, 1);

    m_panel->hide();
}

void ReaderWorkspaceView::bindModel()
{
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) { modelChanged(int(field)); });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == readingPaperKey || key == readingFontKey || key == listingWidthKey)
            refresh();
    });
    connect(&m_appearance, &Appearance::changed, this, [this] {
        applyScheme();
        refresh();
    });
}

void ReaderWorkspaceView::bindState()
{
    connect(m_sidebarState, &ReaderSidebarState::changed, this, [this] {
        focusChanged();
        drawerChanged();
        showMarkdownEditor();
        refresh();
    });
    connect(m_articleContents, &ReaderContentsState::changed, this, &ReaderWorkspaceView::refresh);
}

// --- Settings and rules -------------------------------------------------------------

QString ReaderWorkspaceView::readingPaper() const
{
    return m_defaults.value(readingPaperKey, defaultReadingPaper).toString();
}

QString ReaderWorkspaceView::readingFont() const
{
    return m_defaults.value(readingFontKey, defaultReadingFont).toString();
}

double ReaderWorkspaceView::listingWidth() const
{
    if (m_listingDragWidth)
        return *m_listingDragWidth;
    return m_defaults.value(listingWidthKey, ReaderLayout::defaultListingWidth).toDouble();
}

bool ReaderWorkspaceView::hasContents() const
{
    // Between two articles the row still shows the last one: its columns stay as they
    // were, so the page on screen is never laid out again at another width.
    if (m_keepsArticle && !readable())
        return m_keptContents;
    if (!sitePages(m_model.selectedShelf()).isEmpty())
        return false;
    return (m_model.article() && !m_model.article()->headings.isEmpty()) || !m_model.chapters().isEmpty();
}

ReaderLayout ReaderWorkspaceView::readerLayout() const
{
    const bool quiet = m_model.quietReadingWidth().has_value();
    const bool focused = m_sidebarState->focused();
    const bool listing
        = showsReadingList(m_model.selectedShelf()) && m_sidebarState->listingVisible() && !focused && !quiet;
    const bool contents = hasContents() && m_articleContents->isOpen() && !focused && !quiet;
    return ReaderLayout::decide(width(), false, listing, contents, listingWidth());
}

std::optional<ReaderDrawer> ReaderWorkspaceView::visibleDrawer(const ReaderLayout &layout) const
{
    const std::optional<ReaderDrawer> &drawer = m_sidebarState->drawer();
    if (!drawer)
        return std::nullopt;
    switch (*drawer) {
    case ReaderDrawer::sidebar:
        // No control opens the shelves column or its drawer.
        return std::nullopt;
    case ReaderDrawer::listing:
        if (!layout.listing && showsReadingList(m_model.selectedShelf()))
            return drawer;
        return std::nullopt;
    case ReaderDrawer::contents:
        if (!layout.contents && hasContents())
            return drawer;
        return std::nullopt;
    }
    return std::nullopt;
}

void ReaderWorkspaceView::reconcileDrawer(const ReaderLayout &layout)
{
    if (m_sidebarState->drawer() && !visibleDrawer(layout))
        m_sidebarState->setDrawer(std::nullopt);
}

// --- Commands -----------------------------------------------------------------------

void ReaderWorkspaceView::openFocusedFind()
{
    m_model.revealReadingControls();
    m_sidebarState->setDrawer(std::nullopt);
    if (m_model.bodyFind().isOpen) {
        // After the current update, so the field is on screen when it takes focus.
        QTimer::singleShot(0, this, [this] { setFindFocused(true); });
        return;
    }
    m_sidebarState->focusFindOnShow = true;
    m_model.openBodyFind();
}

void ReaderWorkspaceView::setFindFocused(bool focused)
{
    m_findFocused = focused;
    QLineEdit &field = m_findBar->field();
    if (focused && field.isVisible() && !field.hasFocus())
        field.setFocus(Qt::OtherFocusReason);
    else if (!focused && field.hasFocus())
        field.clearFocus();
}

void ReaderWorkspaceView::readingScrolled(bool hide, double width, const RecordKey &key) const
{
    if (m_sidebarState->drawer() || m_model.bodyFind().isOpen)
        return;
    m_model.updateReadingControls(hide, width, key);
}

void ReaderWorkspaceView::returnToTop()
{
    requestScrollTop();
    m_model.revealReadingControls();
    // The request reaches the reader even if the controls were shown already.
    refresh();
}

void ReaderWorkspaceView::cancel()
{
    if (m_model.quietReadingWidth()) {
        m_model.revealReadingControls();
        return;
    }
    if (m_sidebarState->drawer()) {
        m_sidebarState->setDrawer(std::nullopt);
        return;
    }
    if (m_model.bodyFind().isOpen)
        m_model.closeBodyFind();
}

void ReaderWorkspaceView::jumpToHeading(const QString &id)
{
    m_model.setJump(HeadingJump(id));
    if (m_sidebarState->drawer() == ReaderDrawer::contents)
        m_sidebarState->setDrawer(std::nullopt);
}

void ReaderWorkspaceView::headingShown(const QString &id)
{
    if (m_shownHeading == id)
        return;
    m_shownHeading = id;
    showContents();
}

void ReaderWorkspaceView::dragListing(double translation)
{
    if (!m_listingDragStart) {
        // The width the column has on screen, which the layout may have squeezed below
        // the stored preference.
        const ReaderLayout layout = readerLayout();
        m_listingDragStart = layout.listing.value_or(listingWidth());
    }
    const double width = std::min(std::max(*m_listingDragStart + translation, listingDragMinimum), listingDragMaximum);
    if (m_listingDragWidth == width)
        return;
    m_listingDragWidth = width;
    refresh();
}

void ReaderWorkspaceView::endListingDrag()
{
    m_listingDragStart.reset();
    // Reset first: the store's change report refreshes the layout from the stored width.
    if (const std::optional<double> width = std::exchange(m_listingDragWidth, std::nullopt))
        m_defaults.set(listingWidthKey, *width);
}

// --- Reactions ----------------------------------------------------------------------

void ReaderWorkspaceView::drawerChanged()
{
    if (m_layout)
        reconcileDrawer(*m_layout);
    const std::optional<ReaderDrawer> shown = visibleDrawer(m_layout.value_or(readerLayout()));
    if (!shown)
        return;
    setFindFocused(false);
    if (*shown != ReaderDrawer::listing)
        m_searchFocused = false;
}

void ReaderWorkspaceView::focusChanged()
{
    if (m_sidebarState->focused() == m_focused)
        return;
    m_focused = m_sidebarState->focused();
    m_model.setReadingFocused(m_focused);
}

void ReaderWorkspaceView::showMarkdownEditor()
{
    const std::optional<MarkdownDraft> &draft = m_sidebarState->markdownDraft();
    if (m_markdownEditor && (!draft || m_markdownEditor->draft().id != draft->id)) {
        m_markdownEditor->disconnect(this);
        m_markdownEditor->close();
        m_markdownEditor->deleteLater();
        m_markdownEditor = nullptr;
    }
    if (!draft || m_markdownEditor)
        return;
    m_markdownEditor = new MarkdownEditor(*draft, m_model.copy(), m_panels, this);
    m_markdownEditor->setWindowModality(Qt::WindowModal);
    connect(m_markdownEditor, &QDialog::finished, this, [this] {
        MarkdownEditor *editor = m_markdownEditor;
        m_markdownEditor = nullptr;
        editor->deleteLater();
        m_sidebarState->setMarkdownDraft(std::nullopt);
    });
    m_markdownEditor->open();
}

void ReaderWorkspaceView::modelChanged(int changedField)
{
    const auto field = ReaderModel::Field(changedField);
    if (field == ReaderModel::Field::active) {
        std::optional<RecordKey> key = m_model.active() ? std::optional(m_model.active()->key) : std::nullopt;
        if (key != m_activeKey) {
            m_activeKey = std::move(key);
            m_shownHeading.reset();
            m_articleContents->openForArticle();
        }
    }
    // A jump marks its heading at once; the page's reports take over from there.
    if (field == ReaderModel::Field::jump && m_model.jump())
        m_shownHeading.reset();
    if (field == ReaderModel::Field::selectedShelf && m_model.selectedShelf() != m_shelf) {
        m_shelf = m_model.selectedShelf();
        if (m_sidebarState->expandedCategories() && *m_sidebarState->expandedCategories() != m_shelf)
            m_sidebarState->setExpandedCategories(std::nullopt);
        if (!sitePages(m_shelf).isEmpty()) {
            m_sidebarState->setFocused(false);
            m_model.revealReadingControls();
        }
    }
    // Every opened entry changes the preferences (its visit is recorded): the texts
    // follow the language only.
    if (field == ReaderModel::Field::preferences && m_model.language() != m_language) {
        m_language = m_model.language();
        applyTexts();
    }
    refresh();
}

void ReaderWorkspaceView::observeFindCommands()
{
    if (m_findCommands)
        return;
    m_findCommands = connect(&NotificationHub::instance(), &NotificationHub::posted, this,
        [this](const QString &name, const QVariantMap &) { receiveNotification(name); });
}

void ReaderWorkspaceView::stopObservingFindCommands()
{
    disconnect(m_findCommands);
    m_findCommands = {};
}

void ReaderWorkspaceView::receiveNotification(const QString &name)
{
    if (name == NotificationName::articleFind)
        openFocusedFind();
    else if (name == NotificationName::articleFindNext)
        m_model.advanceBodyFind(true);
    else if (name == NotificationName::articleFindPrevious)
        m_model.advanceBodyFind(false);
}

void ReaderWorkspaceView::disappear()
{
    m_model.prepareToResume();
    m_model.setReadingFocused(false);
    m_model.revealReadingControls();
}

// --- Events -------------------------------------------------------------------------

void ReaderWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ReaderWorkspaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    observeFindCommands();
    refresh();
}

void ReaderWorkspaceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window hides its widgets too; only leaving the route counts.
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    stopObservingFindCommands();
    disappear();
}

bool ReaderWorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_findBar->field()) {
        if (event->type() == QEvent::FocusIn)
            m_findFocused = true;
        else if (event->type() == QEvent::FocusOut)
            m_findFocused = false;
    }
    if (watched == m_scrim) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_sidebarState->setDrawer(std::nullopt);
            return true;
        }
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_scrim);
            painter.fillRect(m_scrim->rect(), QColor(0, 0, 0, qRound(scrimOpacity * 255)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Rendering ----------------------------------------------------------------------

void ReaderWorkspaceView::refresh()
{
    keepArticleForATurn();
    const ReaderLayout layout = readerLayout();
    const bool layoutChanged = m_layout && *m_layout != layout;
    m_layout = layout;
    // The first layout after showing leaves an open drawer alone.
    if (layoutChanged)
        reconcileDrawer(layout);
    // The page hears of a held width before its view grows, so its text never flows
    // across the wider view in between.
    showArticle();
    placeColumns(layout);
    showContents();
    showToolbar(layout);
    showFindBar();
    showPlaceholder();
    showSiteListing();
    showSitePage();
    placeDrawer(visibleDrawer(layout));
}

void ReaderWorkspaceView::placeColumns(const ReaderLayout &layout)
{
    m_columns->setGeometry(rect());
    int x = 0;
    const bool listed = layout.listing.has_value();
    m_listingColumn->setVisible(listed);
    m_handle->setVisible(listed);
    if (listed) {
        const int listing = int(std::lround(*layout.listing));
        m_listingColumn->setGeometry(0, 0, std::max(listing - 4, contentListMinimum), height());
        // The list, the handle and the separating point make the listing's width and one.
        m_handle->setGeometry(m_listingColumn->width(), 0, ListingDragHandle::width, height());
        x = listing + 1;
    }
    if (listed && m_contentList->parentWidget() != m_listingColumn) {
        m_contentList->setParent(m_listingColumn);
        m_listingColumn->layout()->addWidget(m_contentList);
        m_contentList->show();
    }
    m_detail->setGeometry(x, 0, std::max(width() - x, 0), height());
    placeReadingRow(layout);
    placeReturnToTop();
}

void ReaderWorkspaceView::placeReadingRow(const ReaderLayout &layout)
{
    const int top = placeFindRow(placeToolbarRow());
    const int height = std::max(m_detail->height() - top, 0);
    int x = 0;
    m_placeholder->setGeometry(m_detail->rect());
    // The placeholder stands for the whole pane, the contents rail included.
    m_contentsColumn->setVisible(layout.contents && articleShown());
    m_contentsDivider->setVisible(m_contentsColumn->isVisibleTo(m_detail));
    if (m_contentsColumn->isVisibleTo(m_detail)) {
        m_contentsColumn->setGeometry(0, top, int(ReaderLayout::contentsWidth), height);
        m_contentsDivider->setGeometry(int(ReaderLayout::contentsWidth), top, 1, height);
        x = int(ReaderLayout::contentsWidth) + 1;
    }
    // The view always takes the whole room. While quiet reading holds the article at
    // the width it had, the page keeps its text to that width, centred in the view: a
    // view held narrow would leave a band of empty paper beside its scroll bar.
    m_article->setGeometry(x, top, std::max(m_detail->width() - x, 0), height);
    m_loading->setVisible(articleShown() && !m_readerStarted);
    if (m_loading->isVisibleTo(m_detail)) {
        m_loading->setGeometry(m_article->geometry());
        m_loading->raise();
    }
}

int ReaderWorkspaceView::placeToolbarRow()
{
    if (!m_toolbar)
        return 0;
    const bool shown = articleShown() && !m_model.quietReadingWidth();
    m_toolbar->setVisible(shown);
    m_toolbarDivider->setVisible(shown);
    if (!shown)
        return 0;
    m_toolbar->setGeometry(0, 0, m_detail->width(), ArticleToolbar::rowHeight);
    m_toolbarDivider->setGeometry(0, ArticleToolbar::rowHeight, m_detail->width(), 1);
    return ArticleToolbar::rowHeight + 1;
}

int ReaderWorkspaceView::placeFindRow(int top)
{
    const bool shown = articleShown() && !m_model.quietReadingWidth() && m_model.bodyFind().isOpen;
    m_findBar->setVisible(shown);
    m_findDivider->setVisible(shown);
    if (!shown)
        return top;
    m_findBar->setGeometry(0, top, m_detail->width(), ArticleFindBar::height);
    m_findDivider->setGeometry(0, top + ArticleFindBar::height, m_detail->width(), 1);
    return top + ArticleFindBar::height + 1;
}

void ReaderWorkspaceView::placeReturnToTop()
{
    const bool shown = readable() && m_model.quietReadingWidth().has_value();
    m_backToTop->setVisible(shown);
    if (!shown)
        return;
    // At the corner of the held article, centred in the view, where the text ends.
    QRect article = m_article->geometry();
    const int held = std::min(article.width(), int(std::lround(*m_model.quietReadingWidth())));
    article = QRect(article.x() + (article.width() - held) / 2, article.y(), held, article.height());
    const int size = ReturnToTopButton::diameter;
    const int inset = ReturnToTopButton::padding;
    m_backToTop->move(article.right() + 1 - inset - size, article.bottom() + 1 - inset - size);
    m_backToTop->raise();
}

void ReaderWorkspaceView::placeDrawer(const std::optional<ReaderDrawer> &drawer)
{
    m_scrim->setVisible(drawer.has_value());
    m_panel->setVisible(drawer.has_value());
    if (!drawer)
        return;
    m_scrim->setGeometry(rect());
    m_panel->setGeometry(0, 0, drawerWidth, height());
    m_contentsDrawer->setVisible(*drawer == ReaderDrawer::contents && m_model.article());
    m_listingDrawer->setVisible(*drawer == ReaderDrawer::listing);
    if (*drawer == ReaderDrawer::listing && m_contentList->parentWidget() != m_listingDrawerPlace) {
        m_contentList->setParent(m_listingDrawerPlace);
        m_listingDrawerPlace->layout()->addWidget(m_contentList);
        m_contentList->show();
    }
    m_scrim->raise();
    m_panel->raise();
}

void ReaderWorkspaceView::showContents()
{
    if (!m_model.article())
        return;
    // The mark follows what the page shows at its top, so it moves on as the reader
    // scrolls and stays on a jump's heading only while the page stands there.
    std::optional<QString> selected = m_shownHeading;
    if (!selected && m_model.jump())
        selected = m_model.jump()->heading;
    else if (selected && selected->isEmpty())
        selected.reset();
    const bool hasChapters = !m_model.chapters().isEmpty();
    for (ReaderContents *contents : {m_contentsColumn, m_contentsDrawer})
        contents->setContents(m_model.article()->headings, hasChapters, selected, m_model.copy());
}

bool ReaderWorkspaceView::readable() const
{
    return !sitePageIndex() && m_model.active() && m_model.article() && m_model.database();
}

bool ReaderWorkspaceView::articleShown() const
{
    return readable() || (m_keepsArticle && !sitePageIndex());
}

// Opening an entry clears the old article before it sets the new one, in one go (a
// language change reopens the entry the same way). Hiding the reading row in between
// and showing it again would cost the web view its frame buffer twice and the toolbar a
// rebuild: the row stays until the next turn, when the model has settled, and goes then
// only when there is still nothing to read.
void ReaderWorkspaceView::keepArticleForATurn()
{
    const bool now = readable();
    if (now)
        m_keptContents = hasContents();
    if (m_wasReadable && !now && !m_keepsArticle) {
        m_keepsArticle = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_keepsArticle = false;
                refresh();
            },
            Qt::QueuedConnection);
    }
    m_wasReadable = now;
}

std::optional<int> ReaderWorkspaceView::sitePageIndex() const
{
    const int index = m_model.selectedSitePage();
    if (index < 0 || index >= sitePages(m_model.selectedShelf()).size())
        return std::nullopt;
    return index;
}

void ReaderWorkspaceView::showSiteListing()
{
    const Shelf shelf = m_model.selectedShelf();
    const bool landing = showsLandingPageList(shelf);
    m_readingList->setVisible(!landing);
    m_siteListing->setVisible(landing);
    if (landing)
        m_siteListing->showPages(shelf, m_model.selectedSitePage(), m_model.copy(), m_appearance.scheme());
}

void ReaderWorkspaceView::showSitePage()
{
    const std::optional<int> index = sitePageIndex();
    m_siteDetail->setVisible(index.has_value());
    if (!index)
        return;
    m_siteDetail->setGeometry(m_detail->rect());
    m_siteDetail->showPage(m_model.selectedShelf(), *index, m_model.language(), m_model.copy());
    m_siteDetail->raise();
}

void ReaderWorkspaceView::chooseSitePage(Shelf shelf, int index)
{
    m_model.setShelf(shelf);
    m_model.setSelectedSitePage(index);
    m_sidebarState->setDrawer(std::nullopt);
}

void ReaderWorkspaceView::showArticle()
{
    m_article->setVisible(articleShown());
    // The first view starts the web engine, which holds the main thread while it starts
    // (seconds on a busy machine): that view is made once the pane's loading state is on
    // screen, so the click that opened the article is answered at once.
    if (readable() && m_article->webView())
        m_article->setArticleView(articleValues());
}

void ReaderWorkspaceView::startReader()
{
    if (!readable() || m_article->webView())
        return;
    m_article->setArticleView(articleValues());
    // A first page that fails to load is not waited for.
    connect(m_article->webView(), &QWebEngineView::loadFinished, this, [this](bool loaded) {
        if (!loaded)
            readerStarted();
    });
}

void ReaderWorkspaceView::readerStarted()
{
    if (m_readerStarted)
        return;
    m_readerStarted = true;
    m_loading->hide();
}

void ReaderWorkspaceView::showToolbar(const ReaderLayout &layout)
{
    if (!m_toolbar || !readable())
        return;
    // The toolbar follows the model on its own; only the article it is for and the
    // frame around it come from here.
    m_toolbar->setArticle(*m_model.active(), *m_model.article());
    m_toolbar->setLayout(layout, hasContents());
}

void ReaderWorkspaceView::showFindBar()
{
    if (m_findBar->isHidden())
        return;
    m_findBar->setFind(m_model.bodyFind(), m_model.copy(), m_appearance.scheme());
    focusFindOnShow();
}

void ReaderWorkspaceView::focusFindOnShow()
{
    if (!m_sidebarState->focusFindOnShow)
        return;
    m_sidebarState->focusFindOnShow = false;
    // One turn later, once the field is laid out and shown.
    QTimer::singleShot(0, this, [this] { setFindFocused(true); });
}

void ReaderWorkspaceView::showPlaceholder()
{
    m_placeholder->setVisible(!articleShown() && !sitePageIndex());
    if (m_placeholder->isHidden())
        return;
    const Copy copy = m_model.copy();
    if (m_model.loadError())
        m_placeholder->setContent(u"exclamationmark.triangle"_s, copy["error"_copy], QString(), m_appearance.scheme());
    else
        m_placeholder->setContent(u"book"_s, copy["choose"_copy], copy["chooseHint"_copy], m_appearance.scheme());
}

ArticleView ReaderWorkspaceView::articleValues()
{
    ReaderModel *model = &m_model;
    ArticleView values;
    values.document.entry = *m_model.active();
    values.document.article = *m_model.article();
    values.document.chapters = m_model.chapters();
    values.document.copy = m_model.copy();
    values.document.dark = m_appearance.scheme() == ColorScheme::dark;
    values.document.paper = readingPaper();
    values.document.fontFamily = readingFont();
    values.database = m_model.database();
    values.readerPreviews = m_model.readerPreviews();
    values.size = m_model.preferences().size;
    values.resume = m_model.initialProgress();
    values.resumeAnchor = m_model.initialAnchor();
    values.jump = m_model.jump();
    values.onProgress
        = [model](double fraction, const std::optional<ReadingAnchor> &anchor, const std::optional<QString> &section,
              const RecordKey &key) { model->recordProgress(fraction, anchor, section, key); };
    values.scrollTopRequest = m_scrollTopRequest;
    values.onReadingScroll
        = [this](bool hide, double width, const RecordKey &key) { readingScrolled(hide, width, key); };
    values.onLink = [model](const QUrl &url) { model->follow(Url::fromQUrl(url)); };
    values.heldWidth = m_model.quietReadingWidth();
    values.findRequest = m_model.bodyFind().request;
    values.onFindResult = [model](const ArticleFindResult &result) { model->receiveBodyFindResult(result); };
    values.onShownHeading = [this](const QString &id) { headingShown(id); };
    return values;
}

void ReaderWorkspaceView::applyScheme()
{
    const ColorScheme scheme = m_appearance.scheme();
    QPalette tinted = palette();
    const QColor &accent = ReadingColors::readerAccent(scheme);
    tinted.setColor(QPalette::Highlight, accent);
    // The dark scheme's accent is light: selected rows take dark text to stay readable.
    tinted.setColor(
        QPalette::HighlightedText, accent.lightnessF() > 0.6 ? QColor(0x1d, 0x1d, 0x1f) : QColor(Qt::white));
    setPalette(tinted);
    QPalette paper = m_detail->palette();
    paper.setColor(QPalette::Window, ReadingColors::paper(scheme));
    m_detail->setPalette(paper);
    m_contentsColumn->setScheme(scheme);
    m_contentsDrawer->setScheme(scheme);
    m_backToTop->setScheme(scheme);
}

void ReaderWorkspaceView::applyTexts()
{
    const Copy copy = m_model.copy();
    m_handle->setAccessibleName(DesktopText::get(m_model.language(), u"调整列表宽度"_s, u"Resize reading list"_s));
    m_listingDrawerTitle->setText(copy["readingList"_copy]);
    m_listingDrawerClose->setAccessibleName(copy["closePanel"_copy]);
    m_listingDrawerClose->setToolTip(copy["closePanel"_copy]);
    m_listingDrawerClose->setIcon(SymbolIcons::icon(u"xmark"_s, palette().color(QPalette::WindowText), QSize(12, 12)));
    m_backToTop->setToolTip(copy["backToTop"_copy]);
    m_loading->setText(DesktopText::get(m_model.language(), u"正在打开文章"_s, u"Opening the article"_s));
    m_backToTop->setAccessibleName(copy["backToTop"_copy]);
}

} // namespace nvl
