#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "library/Language.h"
#include "platform/UrlOpener.h"

#include <QList>
#include <QRgb>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace nvl {

class DesktopAudio;
class ReaderModel;
class ReaderSidebarState;
class ReadingListDelegate;
class ReadingListModel;

// The reading list: a header (title with the count, the search field, the link to the
// website's full-text search, the category menu), a divider and the body (nothing while
// a search runs, the entries, or an empty-state panel). It owns no data: everything
// shown is the model's, every action is a model operation except reading aloud, which
// goes to the audio service it is given.
class ReadingList final : public QWidget
{
    Q_OBJECT

public:
    // How many rows the list lays out in one turn of the event loop.
    static constexpr int layoutBatch = 50;
    // What the body shows.
    enum class Body { searching, list, noItems, noMatches };
    // Replaces the clipboard's content with a plain text.
    using CopyText = std::function<void(const QString &)>;
    // Narrates an entry with its article.
    using Speak = std::function<void(const Entry &, const Article &)>;

    // `model`, `sidebarState` and `audio` (which reads aloud) must outlive the list.
    // `searchFocusChanged` reports the search field taking or losing keyboard focus.
    ReadingList(ReaderModel &model, ReaderSidebarState &sidebarState, DesktopAudio &audio, QWidget *parent = nullptr);

    // The collaborators of the share and read-aloud items; by default the desktop's URL
    // opener, the application clipboard and the list's audio service.
    void setUrlOpener(std::shared_ptr<UrlOpener> opener) { m_urlOpener = std::move(opener); }
    void setCopyText(CopyText copyText) { m_copyText = std::move(copyText); }
    void setSpeak(Speak speak) { m_speak = std::move(speak); }
    std::function<void(bool)> searchFocusChanged;

    Body body() const;
    // Opens an entry of the list, counting a visit unless it is open already, and closes
    // the listing drawer.
    void openEntry(const Entry &entry);
    // The row menu of `entry`, owned by `parent`.
    QMenu *rowMenu(const Entry &entry, QWidget *parent);
    // Gives up the search field's focus (before a sheet opens over the window).
    void clearSearchFocus();

    QLineEdit &searchField() const { return *m_search; }
    QListView &listView() const { return *m_list; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void modelChanged(int field);
    void showHeader();
    void showBody();
    void showSelection();
    void showCategoryMenu();
    void applyTexts();
    // The colours applyTexts draws in, from the palette and its scheme.
    QList<QRgb> textColours() const;
    void selectionWritten();
    void rowClicked(const QModelIndex &index);
    void openFullText();
    void readAloud(const Entry &entry) const;

    ReaderModel &m_model;
    // The language the texts were last given in: the other preferences (visits, saved
    // entries, text size) change nothing the list shows.
    Language m_language;
    ReaderSidebarState &m_sidebarState;
    std::shared_ptr<UrlOpener> m_urlOpener;
    CopyText m_copyText;
    Speak m_speak;
    std::optional<RecordKey> m_activeAtPress;
    bool m_showingSelection = false;

    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_searchIcon = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_fullText = nullptr;
    QToolButton *m_categoryButton = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_searchingPage = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QLabel *m_emptyDescription = nullptr;
    ReadingListModel *m_rows = nullptr;
    ReadingListDelegate *m_delegate = nullptr;
    // The colours of the last applyTexts: a palette change that leaves them as they are
    // (a window-wide palette whose roles this list's own palette overrides) restyles
    // nothing.
    QList<QRgb> m_textColours;
};

} // namespace nvl
