#pragma once

#include "home/navigation/DesktopNavigationSnapshot.h"
#include "home/navigation/NavigationMotif.h"
#include "library/Language.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nvl {

class Appearance;
class NavigationChip;
class NavigationIndexEntry;
class NavigationList;
class ReaderModel;

// The link directory: the bundled directory in the interface language, with a heading,
// a search field, a section index and the links grouped by section and group. The
// index is a column beside the list on wide pages and a row of chips above it on narrow
// ones. A press on a link previews it (when it is a web link the preview takes); its
// context menu opens it in the browser or copies it.
//
// The search text and the chosen section belong to this showing of the page; what it
// lists is computed from the directory at every change of language, search or section.
class DesktopNavigationView final : public QWidget
{
    Q_OBJECT

public:
    // Replaces the clipboard's content with a plain text.
    using CopyText = std::function<void(const QString &)>;

    // From this width on the index is a column; below it, a row of chips.
    static constexpr int wideFrom = 720;
    static constexpr int indexWidth = 210;
    static constexpr int searchHeight = 42;
    // The heading stands above the list while the list keeps at least this share of the
    // page's height; on a shorter page it scrolls away with the rows.
    static constexpr qreal leastListShare = 0.5;
    static constexpr int searchTopWithoutHeading = 16;

    // The page's own texts, in every language.
    enum class Text { copyLink, clearSearch, description };
    static QString text(Text text, Language language);

    // Over the bundle's directory. `appearance` must outlive the page.
    DesktopNavigationView(ReaderModel &model, Appearance &appearance, QWidget *parent = nullptr);
    // Over `editions`, which must outlive the page; `copyText` is the clipboard's by default.
    DesktopNavigationView(ReaderModel &model, Appearance &appearance,
        const DesktopNavigationSnapshot::Editions &editions, CopyText copyText = {}, QWidget *parent = nullptr);
    ~DesktopNavigationView() override;

    // The sections of the interface language, every link of them, and what is listed.
    QList<DesktopNavigationSection> sections() const;
    qsizetype total() const;
    QList<DesktopNavigationSection> filtered() const;

    const QString &query() const { return m_query; }
    // Sets the search field's text, as typing does.
    void setQuery(const QString &query);
    const std::optional<QString> &selectedSection() const { return m_selectedSection; }
    // What a press on an index entry or a chip does.
    void selectSection(const std::optional<QString> &sectionId);
    // The empty state's reset: no search and all sections.
    void resetSearch();
    // The narrow layout: chips instead of the index column.
    bool compact() const { return m_compact; }
    // Whether the heading is the first thing in the list's scroll, as on a short page.
    bool headingScrolls() const;
    NavigationColors colors() const { return m_colors; }

    // What a link's press and menu do.
    void open(const DesktopNavigationLink &link);
    void openInBrowser(const DesktopNavigationLink &link);
    void copyLink(const DesktopNavigationLink &link);
    // A new context menu of a link ("Open in browser", "Copy link"), owned by `parent`.
    QMenu *linkMenu(const DesktopNavigationLink &link, QWidget *parent);

    // The parts, for tests.
    QWidget *heading() const { return m_heading; }
    QLabel *caption() const { return m_caption; }
    QLabel *title() const { return m_title; }
    QLabel *description() const { return m_description; }
    QLabel *statusLabel() const { return m_status; }
    QWidget *motif() const { return m_motif; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QScrollArea *indexColumn() const { return m_indexScroll; }
    QLabel *indexHeading() const { return m_indexHeading; }
    QScrollArea *chipRow() const { return m_chipScroll; }
    NavigationList *list() const { return m_list; }
    QList<NavigationIndexEntry *> indexEntries() const;
    QList<NavigationChip *> chips() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    QWidget *buildHeading();
    QWidget *buildSearchBar();
    QWidget *buildBody();
    void observe();

    void languageChanged();
    void setCompact(bool compact);
    // Puts the heading above the list or at the top of its scroll, as the page's size asks.
    void placeHeading();
    // Everything again: texts, index and list.
    void refresh();
    void applyTexts();
    void applyColors();
    void rebuildIndex();
    void rebuildList();

    ReaderModel &m_model;
    Appearance &m_appearance;
    const DesktopNavigationSnapshot::Editions &m_editions;
    CopyText m_copyText;
    NavigationColors m_colors;
    Language m_language;

    QString m_query;
    std::optional<QString> m_selectedSection;
    bool m_compact = false;

    QVBoxLayout *m_page = nullptr;
    QWidget *m_heading = nullptr;
    QWidget *m_searchArea = nullptr;
    QWidget *m_searchDivider = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_motif = nullptr;
    QWidget *m_searchBar = nullptr;
    QLabel *m_searchSymbol = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QWidget *m_chipDivider = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QScrollArea *m_indexScroll = nullptr;
    QLabel *m_indexHeading = nullptr;
    QWidget *m_indexDivider = nullptr;
    QVBoxLayout *m_indexLayout = nullptr;
    NavigationList *m_list = nullptr;
};

} // namespace nvl
