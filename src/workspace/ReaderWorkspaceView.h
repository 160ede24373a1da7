#pragma once

#include "library/Language.h"
#include "library/RecordKey.h"
#include "library/Shelf.h"
#include "platform/ui/Appearance.h"
#include "reader/markdown/MarkdownEditor.h"
#include "workspace/ReaderDrawer.h"
#include "workspace/ReaderLayout.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace nvl {

class ArticleFindBar;
class ArticleToolbar;
class ArticleWidget;
class DesktopAudio;
class FilePanels;
class ListingDragHandle;
class ReaderContents;
class ReaderContentsState;
class ReaderModel;
class ReaderLoading;
class ReaderPlaceholder;
class ReadingList;
class SiteListing;
class SitePageDetail;
class ReturnToTopButton;
class ReaderSidebarState;
class UserDefaults;
struct ArticleView;

// The window's reading route: the reading list on the left with its drag handle, the
// page in the middle with the article contents beside it when there is room, and
// drawers over the left edge for the columns that do not fit. It owns the workspace's
// view state, asks ReaderLayout which columns fit at its width, keeps the open drawer
// consistent with that, and answers Escape, the find commands of the menus and the
// model's changes. The article widget is made once and only ever given new values, so
// the page never reloads for a change of the frame around it.
class ReaderWorkspaceView final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString readingPaperKey = QStringLiteral("desktopReadingPaper");
    static inline const QString readingFontKey = QStringLiteral("desktopReadingFont");
    static inline const QString listingWidthKey = QStringLiteral("desktopListingWidth");
    static inline const QString defaultReadingPaper = QStringLiteral("white");
    static inline const QString defaultReadingFont = QStringLiteral("system");
    static constexpr double listingDragMinimum = 228;
    static constexpr double listingDragMaximum = 420;
    // The list never gets narrower than this, whatever its column.
    static constexpr int contentListMinimum = 224;
    static constexpr int drawerWidth = 300;

    // `model`, `panels` (where the Markdown editor saves), `appearance`, `defaults` and
    // `audio` (which the reading list and the toolbar narrate through) must outlive the
    // workspace.
    ReaderWorkspaceView(ReaderModel &model, FilePanels &panels, Appearance &appearance, UserDefaults &defaults,
        DesktopAudio &audio, QWidget *parent = nullptr);
    ~ReaderWorkspaceView() override;

    ReaderSidebarState &sidebarState() const { return *m_sidebarState; }
    ReaderContentsState &articleContents() const { return *m_articleContents; }

    // The stored reading settings, with their defaults. While the listing's edge is
    // dragged, the listing width is the dragged one, stored when the drag ends.
    QString readingPaper() const;
    QString readingFont() const;
    double listingWidth() const;

    // Whether there is anything to list in the contents: never on a shelf of site pages,
    // otherwise an article with headings or a book with chapters; while the row is kept
    // between two articles, what the last one had.
    bool hasContents() const;
    // The layout for the workspace's width and its current requests.
    ReaderLayout readerLayout() const;
    // The drawer to show over `layout`, if any: only a column the layout did not place.
    std::optional<ReaderDrawer> visibleDrawer(const ReaderLayout &layout) const;
    // Closes a drawer that `layout` makes pointless.
    void reconcileDrawer(const ReaderLayout &layout);

    // Opens the find bar and gives its field keyboard focus (the menu's find command).
    void openFocusedFind();
    // The window's cancel command; the first matching step only: reveal the reading
    // controls, close the drawer, close the find bar.
    void cancel();

    // Keyboard focus wanted for the find field and the reading list's search field.
    bool findFocused() const { return m_findFocused; }
    bool searchFocused() const { return m_searchFocused; }
    // Gives the find field keyboard focus when it is on screen, or takes it away.
    void setFindFocused(bool focused);
    void setSearchFocused(bool focused) { m_searchFocused = focused; }

    // The reader's return-to-top request; absent until the first one.
    const std::optional<QUuid> &scrollTopRequest() const { return m_scrollTopRequest; }
    void requestScrollTop() { m_scrollTopRequest = QUuid::createUuid(); }

    // The reader's scroll-direction report, passed on to the model only while no drawer
    // and no find bar is open: neither may vanish under the reader's hands.
    void readingScrolled(bool hide, double width, const RecordKey &key) const;
    // The floating button's action: scroll the page to the top and bring the controls back.
    void returnToTop();

    // The reader of the open article, made with the workspace and never replaced.
    ArticleWidget &articleWidget() const { return *m_article; }
    // The row of article controls above the page; absent when the model has no URL
    // opener to hand links to.
    ArticleToolbar *articleToolbar() const { return m_toolbar; }
    // Where the reading list lives: in its column, or in the listing drawer while that is
    // open. Empty until the list is built.
    QWidget &contentList() const { return *m_contentList; }
    // The open Markdown editor sheet, if any.
    MarkdownEditor *markdownEditor() const { return m_markdownEditor; }
    // The listing of a shelf of landing pages and the pane of its selected page.
    SiteListing &siteListing() const { return *m_siteListing; }
    SitePageDetail &sitePageDetail() const { return *m_siteDetail; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildColumns();
    void buildDrawer();
    void buildPane();
    void bindModel();
    void bindState();

    // Recomputes the layout, closes a drawer it made pointless and passes new values on.
    void refresh();
    // Whether the reading row (contents, toolbar, find row and article) stands: while an
    // article is readable, and for one more turn of the event loop after it stopped being.
    bool articleShown() const;
    void keepArticleForATurn();
    void placeColumns(const ReaderLayout &layout);
    void placeReadingRow(const ReaderLayout &layout);
    // The reader pane's toolbar row at the top; returns where the next row starts.
    int placeToolbarRow();
    // The reader pane's find row from `top`; returns where the reading row starts.
    int placeFindRow(int top);
    void placeReturnToTop();
    void placeDrawer(const std::optional<ReaderDrawer> &drawer);
    void showContents();
    void showArticle();
    // Makes the first web view, once the loading state is on screen.
    void startReader();
    // The first page is shown (or failed to load): the loading state goes for good.
    void readerStarted();
    // Whether the pane can show the article: no site page, an open entry, its article
    // and the library.
    bool readable() const;
    // The selected site page, when the selected shelf has one at the selected index.
    std::optional<int> sitePageIndex() const;
    void showSiteListing();
    void showSitePage();
    void chooseSitePage(Shelf shelf, int index);
    void showToolbar(const ReaderLayout &layout);
    void showFindBar();
    void showPlaceholder();
    void focusFindOnShow();
    ArticleView articleValues();
    void applyScheme();
    void applyTexts();

    void dragListing(double translation);
    void endListingDrag();
    void jumpToHeading(const QString &id);
    void headingShown(const QString &id);
    void drawerChanged();
    void focusChanged();
    void showMarkdownEditor();
    void modelChanged(int field);
    void observeFindCommands();
    void stopObservingFindCommands();
    void receiveNotification(const QString &name);
    void disappear();

    ReaderModel &m_model;
    // The language the texts were last given in (see modelChanged).
    Language m_language;
    FilePanels &m_panels;
    Appearance &m_appearance;
    UserDefaults &m_defaults;
    DesktopAudio &m_audio;
    ReaderSidebarState *m_sidebarState = nullptr;
    ReaderContentsState *m_articleContents = nullptr;
    bool m_searchFocused = false;
    bool m_findFocused = false;
    std::optional<double> m_listingDragStart;
    // The width a drag of the listing's edge has reached; written to the settings once,
    // when the drag ends, not on every move.
    std::optional<double> m_listingDragWidth;
    std::optional<QUuid> m_scrollTopRequest;

    std::optional<ReaderLayout> m_layout;
    std::optional<RecordKey> m_activeKey;
    // The heading the page last reported at its top (empty above the first heading);
    // none since the last jump or the last new entry, when the jump's heading is marked.
    std::optional<QString> m_shownHeading;
    Shelf m_shelf;
    bool m_focused = false;
    bool m_shown = false;
    bool m_wasReadable = false;
    bool m_keepsArticle = false;
    // Whether the last readable article had contents, for the turn it is kept.
    bool m_keptContents = false;
    bool m_readerStarted = false;
    QMetaObject::Connection m_findCommands;

    QWidget *m_columns = nullptr;
    QWidget *m_listingColumn = nullptr;
    QWidget *m_contentList = nullptr;
    ReadingList *m_readingList = nullptr;
    SiteListing *m_siteListing = nullptr;
    ListingDragHandle *m_handle = nullptr;
    QWidget *m_detail = nullptr;
    ReaderContents *m_contentsColumn = nullptr;
    QWidget *m_contentsDivider = nullptr;
    ArticleWidget *m_article = nullptr;
    ArticleToolbar *m_toolbar = nullptr;
    QWidget *m_toolbarDivider = nullptr;
    ArticleFindBar *m_findBar = nullptr;
    QWidget *m_findDivider = nullptr;
    ReaderPlaceholder *m_placeholder = nullptr;
    ReaderLoading *m_loading = nullptr;
    SitePageDetail *m_siteDetail = nullptr;
    ReturnToTopButton *m_backToTop = nullptr;

    QWidget *m_scrim = nullptr;
    QWidget *m_panel = nullptr;
    ReaderContents *m_contentsDrawer = nullptr;
    QWidget *m_listingDrawer = nullptr;
    QLabel *m_listingDrawerTitle = nullptr;
    QToolButton *m_listingDrawerClose = nullptr;
    QWidget *m_listingDrawerPlace = nullptr;

    QPointer<MarkdownEditor> m_markdownEditor;
};

} // namespace nvl
