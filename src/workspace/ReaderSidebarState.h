#pragma once

#include "library/Shelf.h"
#include "reader/markdown/MarkdownDraft.h"
#include "workspace/ReaderDrawer.h"

#include <QObject>
#include <optional>

namespace nvl {

// The view state of one reading workspace: which columns are wanted, the open drawer,
// focus mode and the Markdown draft being edited. Created and dropped with the
// workspace. Every assignment of a published field that changes it emits changed();
// the two focus requests are read once and cleared by the views that honour them, so
// they are plain fields.
class ReaderSidebarState final : public QObject
{
    Q_OBJECT

public:
    explicit ReaderSidebarState(QObject *parent = nullptr);

    bool toolsExpanded() const { return m_toolsExpanded; }
    const std::optional<Shelf> &expandedCategories() const { return m_expandedCategories; }
    const std::optional<MarkdownDraft> &markdownDraft() const { return m_markdownDraft; }
    bool focused() const { return m_focused; }
    // The shelves column is never asked for; kept so the layout rules keep their input.
    bool sidebarVisible() const { return m_sidebarVisible; }
    bool listingVisible() const { return m_listingVisible; }
    const std::optional<ReaderDrawer> &drawer() const { return m_drawer; }

    void setToolsExpanded(bool expanded);
    void setExpandedCategories(std::optional<Shelf> shelf);
    void setMarkdownDraft(std::optional<MarkdownDraft> draft);
    void setFocused(bool focused);
    void setListingVisible(bool visible);
    void setDrawer(std::optional<ReaderDrawer> drawer);

    // The find bar takes keyboard focus once when it comes on screen.
    bool focusFindOnShow = false;
    // The reading list focuses its search field once when it comes on screen.
    bool focusSearchOnShow = false;

Q_SIGNALS:
    void changed();

private:
    template<typename T, typename V> void assign(T &member, V &&value)
    {
        if (member == value)
            return;
        member = std::forward<V>(value);
        Q_EMIT changed();
    }

    bool m_toolsExpanded = false;
    std::optional<Shelf> m_expandedCategories;
    std::optional<MarkdownDraft> m_markdownDraft;
    bool m_focused = false;
    bool m_sidebarVisible = false;
    bool m_listingVisible = true;
    std::optional<ReaderDrawer> m_drawer;
};

} // namespace nvl
