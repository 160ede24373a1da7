#pragma once

#include "home/catalogue/MobileCatalogueItem.h"
#include "home/explore/LandingSearchSources.h"
#include "home/landing/LandingEmblem.h"
#include "home/landing/LandingPalette.h"
#include "library/Entry.h"
#include "library/Language.h"
#include "library/Shelf.h"
#include "platform/Clock.h"
#include "skills/SkillSearchHit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace nvl {

class Appearance;
class DesktopAudio;
class LandingActions;
class ReaderModel;

// The landing page's view state, read and written by the section pages. It lives as
// long as the landing view: a section change keeps all of it, a language change
// clears the three categories.
struct LandingViewState
{
    QString researchTab = QStringLiteral("all");
    QString researchCategory;
    QString updateCategory;
    QString aiTab = QStringLiteral("directory");
    QString aiCategory;
    // The explore page's query and scope: "all", "skill" or a shelf's raw value.
    QString search;
    QString searchShelf = QStringLiteral("all");
    QList<Entry> searchResults;
    bool searching = false;
    QList<SkillSearchHit> skillSearchResults;
    bool searchFocused = false;

    bool operator==(const LandingViewState &) const = default;
};

// The window's home: one of the five landing sections ("discover", "research",
// "updates", "ai", "explore") in a scrolling column with a masthead (every section
// but discover), the section's page and a footer. The main view builds it once,
// keeps it under every route and changes its section with setSection().
class DesktopLandingView final : public QWidget
{
    Q_OBJECT

public:
    using OpenEntry = std::function<void(const Entry &)>;
    using OpenShelf = std::function<void(Shelf)>;
    // Takes a feature page's raw value ("about", "music", ...).
    using OpenFeature = std::function<void(const QString &)>;

    // Below this width the column's sides are padded by 24 points, from it on by 42.
    static constexpr int wideWidth = 600;
    static constexpr int narrowPadding = 24;
    static constexpr int widePadding = 42;
    // The column's widest extent, padding included.
    static constexpr int maximumColumnWidth = 1120;
    // The explore search waits this long on the view's clock before it asks a source,
    // so that a burst of keystrokes costs one search.
    static constexpr std::chrono::milliseconds searchDelay {180};

    // `section` is a section's raw value. `appearance` gives the colour scheme, `audio`
    // narrates what the cards and rows read aloud, `clock` times the emblems. All three
    // must outlive the view.
    DesktopLandingView(ReaderModel &model, const QString &section, OpenEntry openEntry, OpenShelf openShelf,
        OpenFeature openFeature, Appearance &appearance, DesktopAudio &audio, Clock &clock = Clock::system(),
        QWidget *parent = nullptr);
    ~DesktopLandingView() override;

    ReaderModel &model() const { return m_model; }
    const QString &section() const { return m_section; }
    // Shows another section: keeps the view state and scrolls back to the top.
    void setSection(const QString &section);

    const OpenEntry &openEntry() const { return m_openEntry; }
    const OpenShelf &openShelf() const { return m_openShelf; }
    const OpenFeature &openFeature() const { return m_openFeature; }

    const LandingViewState &state() const { return m_state; }
    // Every change of the view state goes through here; a change of the query or
    // the scope restarts the explore search.
    void changeState(const std::function<void(LandingViewState &)> &change);

    // The colours of the current colour scheme.
    LandingPalette landingPalette() const;
    // The landing page's name of a shelf in the model's language.
    QString shelfTitle(Shelf shelf) const;

    // What the page's entry cards and rows do.
    const LandingActions &actions() const { return *m_actions; }

    // The skills of the bundled catalogue in `language`, in catalogue order.
    static QList<MobileCatalogueItem> skills(Language language);

    // The discover page, built from the model as it is now: the title row, the
    // author's card, research beside books, the skill portal, the latest writing,
    // feature links and partner tiles. Its blocks are built by the functions below.
    QWidget *discovery();
    QAbstractButton *profileCard();
    QWidget *discoverResearch();
    QWidget *discoverBooks();
    QAbstractButton *skillPortal();
    // A book's card; the research page shows its books with it too.
    QAbstractButton *bookCard(const Entry &entry);

    // The research page: a tab rail of the overview, the journal, the papers and the
    // books. The updates page shares its category row, filtered list and empty state.
    QWidget *research();
    // The scrolling row of category chips of a shelf, bound to the updates category for
    // the blog and to the research category for any other shelf.
    QWidget *categoryPicker(Shelf shelf);
    // The entries of a shelf in the model's language, in the library's order, limited
    // to the shelf's chosen category; empty without a library or when its read fails.
    QList<Entry> filteredEntries(Shelf shelf) const;
    // What a list shows when it has nothing to show.
    QWidget *emptyState();
    // The updates page: the newest blog entry, then the others grouped by year.
    QWidget *updateJournal();
    // The ai section's skill library: the directory or the skill updates by month.
    QWidget *aiLibrary();
    // The explore page: the search field, then the start view for an empty query or
    // the merged results. Built by ExplorePage, which follows the view state.
    QWidget *exploration();
    // The row of a skill hit: opens the hit's page and takes the focus from the field.
    QAbstractButton *skillSearchRow(const SkillSearchHit &hit);

    // Where the explore search looks; the model's services unless a test sets others.
    void setSearchSources(LandingSearchSources sources) { m_searchSources = std::move(sources); }

    // The parts of the frame, for the section pages and tests.
    QScrollArea *scrollArea() const { return m_scrollArea; }
    QWidget *column() const { return m_column; }
    QWidget *topAnchor() const { return m_anchor; }
    // Null on the discover section.
    QWidget *masthead() const { return m_masthead; }
    LandingEmblem *mastheadEmblem() const { return m_emblem; }
    QWidget *sectionPage() const { return m_page; }
    QWidget *footer() const { return m_footer; }
    int horizontalPadding() const;

Q_SIGNALS:
    void stateChanged();
    // The search command reached the explore section: its field takes the keys and
    // selects its query. Follows the stateChanged() that sets the search focus.
    void searchFocusRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildFrame();
    void buildContent();
    QWidget *buildMasthead();
    QWidget *buildPage();
    QWidget *buildPendingPage();
    // Replaces the section's page in place after a choice on it, keeping the masthead.
    void rebuildPage();
    void addOverview(QVBoxLayout *page);
    void addShelfList(QVBoxLayout *page, Shelf shelf);
    QWidget *bookGrid(int minimumColumnWidth, int rowSpacing);
    QWidget *skillDirectoryView();
    QWidget *skillUpdatesView();
    QWidget *discoverTitleRow();
    QWidget *discoverFeatureLinks();
    QWidget *discoverPartners();
    QWidget *buildFooter();
    void applyWidth();
    void applyColors();
    void scrollToTop();
    void followLanguage();
    void observeSearchFocus(const QString &name);

    // The explore search: keyed by language, query and scope; a new key cancels the
    // running search and starts another.
    QString searchKey() const;
    void restartSearchIfKeyChanged();
    void performSearch(std::stop_token stop);
    // The steps of one run after its wait, in the order they ask their sources.
    struct SearchRun;
    void searchSources(const QString &query, std::stop_token stop);
    void askOfflineSkills(SearchRun run);
    void askLibrary(SearchRun run);
    void askPublishedSkills(SearchRun run);
    void finishSearch(const SearchRun &run);

    ReaderModel &m_model;
    QString m_section;
    OpenEntry m_openEntry;
    OpenShelf m_openShelf;
    OpenFeature m_openFeature;
    Appearance &m_appearance;
    Clock &m_clock;
    Language m_language;
    LandingViewState m_state;
    std::unique_ptr<LandingActions> m_actions;
    // The content was built in a language no longer the model's, while the view was hidden.
    bool m_contentStale = false;

    bool m_searchStarted = false;
    QString m_searchKey;
    std::stop_source m_search;
    std::unique_ptr<Clock::Timer> m_searchDelay;
    LandingSearchSources m_searchSources;

    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_anchor = nullptr;
    QPointer<QWidget> m_masthead;
    QPointer<LandingEmblem> m_emblem;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_footer;
};

} // namespace nvl
