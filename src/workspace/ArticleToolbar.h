#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "workspace/ArticleToolbarPlan.h"
#include "workspace/ReaderLayout.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QMenu;

namespace nvl {

class Appearance;
class ArticleFileActions;
class DesktopAudio;
class FilePanels;
class ReaderContentsState;
class ReaderModel;
class ReaderSidebarState;
class UrlOpener;
class UserDefaults;

// The row of controls above the open article: navigation on the leading side, the
// reading progress, then the article commands. It keeps no state of its own: every
// change of the workspace state, the settings or the narrator, and every change of the
// model that changes what the row shows, rebuilds the row from ArticleToolbarPlan; a new
// scheme or palette recolours the row in place. The reading link is computed anew
// whenever a control uses it.
class ArticleToolbar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 43;
    static constexpr int horizontalPadding = 18;
    static constexpr int spacing = 12;

    // Every collaborator must outlive the toolbar. `audio` narrates the article and tells
    // whether narration is speaking.
    ArticleToolbar(ReaderModel &model, ReaderSidebarState &sidebar, ReaderContentsState &contents,
        UserDefaults &defaults, Appearance &appearance, DesktopAudio &audio, FilePanels &panels, UrlOpener &opener,
        QWidget *parent = nullptr);
    ~ArticleToolbar() override;

    // The entry and article shown, the workspace's layout and whether it has contents.
    void setArticle(const Entry &entry, const Article &article);
    void setLayout(const ReaderLayout &layout, bool hasContents);

    // The workspace's find command (reveal controls, close drawers, open and focus the bar).
    std::function<void()> onOpenFind;

    ArticleToolbarPlan::State state() const;
    // The public address of the article at the current section.
    Url readingLink() const;
    // The text-settings and actions menus as they were last built, for the tests.
    QMenu *textSettingsMenu() const { return m_textSettings; }
    QMenu *actionsMenu() const { return m_actions; }
    QMenu *shareMenu() const { return m_share; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void modelChanged();
    // The colours the row is drawn in: the palette's text, that text faded towards the
    // window colour, and the reading accent of the scheme.
    struct Colours
    {
        QColor primary;
        QColor secondary;
        QColor accent;

        bool operator==(const Colours &) const = default;
    };
    Colours colours() const;
    void rebuild();
    void recolour();
    void paintItem(QWidget &widget, const ArticleToolbarPlan::Item &item, const Colours &colours) const;
    QWidget *makeItem(const ArticleToolbarPlan::Item &item);
    void run(ArticleToolbarPlan::Command command);
    QMenu *buildTextSettings(const ArticleToolbarPlan &plan);
    QMenu *buildActions();
    QMenu *buildShare();
    void addPicker(QMenu &menu, const QString &title, const QString &key, const QString &current,
        const QList<std::pair<QString, QString>> &values);

    void toggleListing();
    void stepChapter(const std::optional<Entry> &chapter);
    void toggleContents();
    void copyReadingLink();
    void openInBrowser(const Url &url);
    void toggleFind();
    void toggleFocus();
    void editMarkdown();

    ReaderModel &m_model;
    ReaderSidebarState &m_sidebar;
    ReaderContentsState &m_contents;
    UserDefaults &m_defaults;
    Appearance &m_appearance;
    DesktopAudio &m_audio;
    FilePanels &m_panels;
    UrlOpener &m_opener;
    std::optional<Entry> m_entry;
    Article m_article;
    ReaderLayout m_layout;
    bool m_hasContents = false;
    // The plan of the row on screen (its texts carry the language); none while empty.
    std::optional<ArticleToolbarPlan> m_built;
    // The widgets of the row, one for each item of m_built that is not a space, and the
    // colours they were drawn in.
    QList<QPointer<QWidget>> m_items;
    std::optional<Colours> m_colours;
    QHBoxLayout *m_row = nullptr;
    QMenu *m_textSettings = nullptr;
    QMenu *m_actions = nullptr;
    QMenu *m_share = nullptr;
    ArticleFileActions *m_fileActions = nullptr;
};

} // namespace nvl
