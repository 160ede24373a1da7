#pragma once

#include "home/catalogue/MobileCatalogueItem.h"
#include "home/landing/LandingArticleRow.h"
#include "library/Entry.h"
#include "library/RecordKey.h"
#include "platform/Clock.h"
#include "skills/SkillSearchHit.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace nvl {

class DesktopLandingView;
class ExploreSearchField;
class LandingSelection;
class LibraryDatabase;

// The explore section of the landing page: the search field, then, while the query
// holds nothing but white space, the start view (collections, useful places, the
// reflections, the dashboard and the last read entry), else the results view (website
// link, scopes, progress, count, library hits, skill hits, catalogue matches and the
// empty state). It keeps no state of its own: it edits and follows the landing view's
// state and redraws the part that changed.
class ExplorePage final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 26;
    // The narrowest column of the useful places grid.
    static constexpr int toolColumnWidth = 230;
    // Hits are built this many rows at a time, one batch per turn of the event loop,
    // until they reach a screen below the visible area; more follow as the reader
    // scrolls. A search with a thousand hits so never holds the main thread for long.
    // A batch's rows have their texts set and drawn off screen in the turns after the
    // one that builds them; the batch then joins the list, to be laid out and painted,
    // in a turn of its own.
    static constexpr int rowBatch = 6;
    // How long after the list's height changed (a batch laid out) or the reader scrolled
    // the next batch is built: about a frame.
    static constexpr int rowsDelayMs = 16;
    // How long a turn sets the texts of a new batch's rows before it lets the loop run.
    static constexpr int prepareBudgetMs = 4;

    // `hasMusic`: the bundled music catalogue has a playable track. `clock` times the
    // reflections emblem. Both the view and the clock must outlive the page.
    ExplorePage(DesktopLandingView &view, Clock &clock, bool hasMusic, QWidget *parent = nullptr);

    ExploreSearchField *searchField() const { return m_field; }
    QWidget *startView() const { return m_start; }
    QWidget *resultsView() const { return m_results; }
    QLabel *countLabel() const { return m_count; }
    QWidget *hits() const { return m_hits; }
    // Rows of the current hits not built yet.
    qsizetype pendingRows() const;

    // The bundled catalogue's skills listed with the results: none unless the scope is
    // "all" or "skill"; otherwise those matching `search` whose address no skill hit has.
    static QList<MobileCatalogueItem> catalogueMatches(const QList<MobileCatalogueItem> &skills, const QString &search,
        const QString &scope, const QList<SkillSearchHit> &skillHits);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the hit list shows; it is rebuilt only when this changes.
    struct ShownHits
    {
        QList<Entry> entries;
        QList<SkillSearchHit> skills;
        QStringList catalogue;
        bool emptyState = false;

        bool operator==(const ShownHits &) const = default;
    };

    void render();
    void renderResults();
    void followFocus();
    void focusForSearch();
    void buildStartView();
    void buildResultsView();
    QWidget *buildScopeRail();
    void fillHits(const ShownHits &shown, const QList<MobileCatalogueItem> &matches);
    void addRows(qsizetype count);
    void prepareRows();
    void placeBatch();
    void watchScrolling();
    void addRowsNearTheEnd();
    void scheduleRows();
    void applyColors();
    std::optional<Entry> lastReadEntry() const;
    void refreshStartViewIfStale();

    DesktopLandingView &m_view;
    QPointer<DesktopLandingView> m_viewAlive;
    Clock &m_clock;
    bool m_hasMusic;
    QVBoxLayout *m_layout;
    ExploreSearchField *m_field;
    QWidget *m_start = nullptr;
    QWidget *m_results = nullptr;
    QWidget *m_websiteLink = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_hits = nullptr;
    LandingSelection *m_scope = nullptr;
    std::optional<ShownHits> m_shown;
    QList<MobileCatalogueItem> m_matches;
    // Rows of m_shown built so far, in the order entries, skills, catalogue, empty state.
    qsizetype m_builtRows = 0;
    bool m_watchesScrolling = false;
    // A batch built and not placed in the list yet.
    QPointer<QWidget> m_unplacedBatch;
    // Rows of that batch whose texts are not set yet, and the width to set them at.
    QList<QPointer<LandingArticleRow>> m_unprepared;
    int m_prepareWidth = 0;
    QTimer m_placeTimer;
    QTimer m_rowsTimer;
    // What the start view's last read item was built from.
    std::optional<RecordKey> m_startRecent;
    const LibraryDatabase *m_startDatabase = nullptr;
};

} // namespace nvl
