#pragma once

#include "home/collections/CollectionContinueCard.h"
#include "home/collections/CollectionEntries.h"
#include "home/collections/CollectionList.h"
#include "library/Entry.h"
#include "library/Shelf.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nvl {

class Appearance;
class LandingActions;
class ReaderModel;
class UserDefaults;

// The page of the reader's saved entries or of the entries read most recently: a
// header, on the recent page the card of the entry to continue, a search field with the
// display-and-sort menu, the shelf chips and the list in one of four styles (with date
// groups on the recent page). Everything it lists is gathered anew from the model's
// reading state and library at every change; the filter, the query and the sort belong
// to this one showing of the page, the style is a user default shared by both pages.
class DesktopCollectionView final : public QWidget
{
    Q_OBJECT

public:
    using OpenEntry = std::function<void(const Entry &)>;

    // The user default of the display style.
    static inline const QString styleKey = QStringLiteral("desktopCollectionStyle");
    // The page's block: at most this wide, centred, padded on every side.
    static constexpr int maximumBlockWidth = 1080;
    static constexpr int blockPadding = 36;
    static constexpr int blockSpacing = 28;

    // `shelf` is saved or recent (anything but saved shows the recent list).
    // `appearance` and `defaults` must outlive the page; `zone` dates the visits of
    // the recent page's groups. `openEntry` is called after the event that chose the
    // entry has been handled, as opening usually replaces the page.
    DesktopCollectionView(ReaderModel &model, Shelf shelf, OpenEntry openEntry, Appearance &appearance,
        UserDefaults &defaults, QTimeZone zone = QTimeZone::systemTimeZone(), QWidget *parent = nullptr);
    ~DesktopCollectionView() override;

    Shelf shelf() const { return m_shelf; }

    // The collection and what the page lists of it, computed now.
    QList<Entry> entries() const;
    QList<Entry> filtered() const;
    QList<CollectionChip> chips() const;

    const std::optional<Shelf> &filter() const { return m_filter; }
    void setFilter(const std::optional<Shelf> &filter);
    const QString &query() const { return m_query; }
    // Sets the search field's text, as typing does.
    void setQuery(const QString &query);
    const QString &sort() const { return m_sort; }
    void setSort(const QString &sort);
    // The stored style; a value that names no style reads as the list.
    CollectionStyle style() const;
    void setStyle(CollectionStyle style);

    QColor accent() const;
    // The label of the entry's date group, and the first entry of `filtered` in it.
    QString dateGroup(const Entry &entry) const;
    std::optional<Entry> firstInDateGroup(const Entry &entry) const;
    // A new context menu of an entry, owned by `parent`.
    QMenu *actions(const Entry &entry, QWidget *parent);

    // The parts, for tests.
    QScrollArea *scrollArea() const { return m_scrollArea; }
    QLabel *kicker() const { return m_kicker; }
    QLabel *title() const { return m_title; }
    QLabel *tagline() const { return m_tagline; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *displayButton() const { return m_displayButton; }
    QMenu *displayMenu() const { return m_displayMenu; }
    // Null while the card is not shown.
    CollectionContinueCard *continueCard() const { return m_card; }
    QWidget *chipRow() const { return m_chips; }
    // Null while the empty state shows, and the empty state null while the list shows.
    CollectionList *list() const { return m_list; }
    QWidget *emptyView() const { return m_empty; }
    QString emptyTitle() const;
    // The date headers the list shows, top to bottom.
    QStringList dateHeaders() const;

private:
    void buildFrame();
    QWidget *buildHeader();
    QWidget *buildToolbar();
    void fillDisplayMenu();
    // Gathers the entries again and rebuilds what shows them.
    void refresh();
    void applyTexts();
    void applyColors();
    void rebuildChips(const QList<Entry> &entries);
    void rebuildCard(const QList<Entry> &entries);
    void rebuildList(const QList<Entry> &shown);
    QWidget *buildEmptyView();
    QWidget *dateHeader(const QString &label);
    void open(const Entry &entry);
    void showActions(const Entry &entry, const QPoint &globalPosition);

    ReaderModel &m_model;
    Shelf m_shelf;
    OpenEntry m_openEntry;
    Appearance &m_appearance;
    UserDefaults &m_defaults;
    QTimeZone m_zone;
    std::unique_ptr<LandingActions> m_actions;

    std::optional<Shelf> m_filter;
    QString m_query;
    QString m_sort = recentSort;
    // The keys shown by the last refresh; absent before the first.
    std::optional<QList<RecordKey>> m_shownKeys;

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_block = nullptr;
    QLabel *m_kicker = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_tagline = nullptr;
    QLabel *m_symbol = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_searchBox = nullptr;
    QLabel *m_searchIcon = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_displayButton = nullptr;
    QMenu *m_displayMenu = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QPointer<QWidget> m_chips;
    QPointer<CollectionContinueCard> m_card;
    QPointer<CollectionList> m_list;
    QPointer<QWidget> m_empty;
};

} // namespace nvl
