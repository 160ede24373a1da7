#pragma once

#include "about/reflections/ReflectionCard.h"
#include "about/reflections/ReflectionContent.h"
#include "about/reflections/ReflectionFocusRing.h"
#include "about/reflections/ReflectionParts.h"
#include "home/landing/LandingActions.h"
#include "library/Entry.h"
#include "library/Language.h"
#include "platform/ui/Appearance.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nvl {

class DesktopReflectionContours;
class ReaderModel;
class ReflectionList;

// The reflections page: the library's meditation shelf in the interface language,
// organised by theme. A heading with the contour drawing, the featured reflection, the
// theme menu, the numbered theme index with counts, and the list of the chosen theme's
// reflections (or of all). Its only state is the chosen theme; themes and entries are
// read from the model's library on the main thread whenever the library or the language
// changes, and nothing of them is kept beyond what is on screen.
class DesktopReflectionView final : public QWidget
{
    Q_OBJECT

public:
    using OpenEntry = std::function<void(const Entry &)>;

    // The page's own words, each in the seven languages.
    enum class Word { tagline, subtitle, featuredTitle, browseTitle, indexTitle, allTitle };
    static QString word(Word word, Language language);

    // From this page width on: the wide padding and two index columns.
    static constexpr int wideWidth = 650;
    static constexpr int widePadding = 36;
    static constexpr int narrowPadding = 24;
    static constexpr int maximumBlockWidth = 1080;
    static constexpr int blockSpacing = 30;
    static constexpr int emptyHeight = 200;

    // `appearance` must outlive the page. `openEntry` is called after the event that chose
    // the entry has been handled, as opening usually replaces the page.
    DesktopReflectionView(ReaderModel &model, OpenEntry openEntry, Appearance &appearance, QWidget *parent = nullptr);
    ~DesktopReflectionView() override;

    // The share item's "copy the link" writes through this (the clipboard by default).
    void setCopyText(LandingActions::CopyText copyText);

    const std::optional<QString> &selectedTheme() const { return m_selectedTheme; }
    // Chooses a theme (none: all themes), as the menu and the index do. Choosing another
    // theme scrolls the list's title to the top; choosing the chosen one changes nothing.
    void chooseTheme(const std::optional<QString> &theme);

    // What the page shows now, computed from the library.
    ReflectionContent content() const;
    std::optional<QString> activeTheme() const;
    std::optional<Entry> featured() const;
    QList<Entry> remainder() const;

    // The card menu of an entry (save or unsave, share), owned by `parent`.
    QMenu *entryMenu(const Entry &entry, QWidget *parent);

    static ReflectionCardColors colors(ColorScheme scheme);

    // The parts, for tests.
    int padding() const;
    int indexColumns() const;
    QScrollArea *scrollArea() const { return m_scrollArea; }
    ReflectionThemePicker *themePicker() const { return m_picker; }
    QMenu *themeMenu() const { return m_themeMenu; }
    QWidget *themeIndex() const { return m_index; }
    ReflectionSectionTitle *listTitle() const { return m_listTitle; }
    ReflectionSectionTitle *featuredTitle() const { return m_featuredTitle; }
    ReflectionList *list() const { return m_list; }
    // Null while there is no featured entry.
    ReflectionFeaturedCard *featuredCard() const { return m_featuredCard; }
    QWidget *emptyView() const { return m_empty; }
    DesktopReflectionContours *contours() const { return m_contours; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    QWidget *buildHeading();
    QWidget *buildEmptyView();
    void modelChanged(int field);
    // Reads the library again and shows what it holds for the chosen theme.
    void refresh();
    void applyTexts();
    void applyColors();
    void rebuildMenu(const ReflectionContent &content);
    void rebuildIndex(const ReflectionContent &content);
    void rebuildFeatured(const std::optional<Entry> &featured);
    void orderFocusChain();
    void applyWidth();
    void revealList();
    // Brings the list's card of `row` wholly into view.
    void showListRow(int row);
    void scrollToList();
    void open(const Entry &entry);
    void showMenu(const Entry &entry, const QPoint &globalPosition);

    ReaderModel &m_model;
    OpenEntry m_openEntry;
    Appearance &m_appearance;
    std::unique_ptr<LandingActions> m_actions;
    Language m_language;
    std::optional<QString> m_selectedTheme;
    int m_columns = 0;

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_block = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_tagline = nullptr;
    QLabel *m_subtitle = nullptr;
    DesktopReflectionContours *m_contours = nullptr;
    QWidget *m_divider = nullptr;
    ReflectionSectionTitle *m_featuredTitle = nullptr;
    QPointer<ReflectionFeaturedCard> m_featuredCard;
    ReflectionThemePicker *m_picker = nullptr;
    // The ring around the theme menu or the theme cell the keyboard is on.
    ReflectionFocusRing *m_partRing = nullptr;
    QMenu *m_themeMenu = nullptr;
    QWidget *m_index = nullptr;
    ReflectionSectionTitle *m_indexTitle = nullptr;
    QWidget *m_cells = nullptr;
    QGridLayout *m_grid = nullptr;
    ReflectionSectionTitle *m_listTitle = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyLabel = nullptr;
    ReflectionList *m_list = nullptr;
    QLabel *m_foot = nullptr;
};

} // namespace nvl
