/*
 * Each setter hands its value to assign(), which compares before storing, so setting an equal
 * value emits nothing.
 */
#include "workspace/ReaderSidebarState.h"

namespace nvl {

ReaderSidebarState::ReaderSidebarState(QObject *parent)
    : QObject(parent)
{
}

void ReaderSidebarState::setToolsExpanded(bool expanded)
{
    assign(m_toolsExpanded, expanded);
}

void ReaderSidebarState::setExpandedCategories(std::optional<Shelf> shelf)
{
    assign(m_expandedCategories, std::move(shelf));
}

void ReaderSidebarState::setMarkdownDraft(std::optional<MarkdownDraft> draft)
{
    assign(m_markdownDraft, std::move(draft));
}

void ReaderSidebarState::setFocused(bool focused)
{
    assign(m_focused, focused);
}

void ReaderSidebarState::setListingVisible(bool visible)
{
    assign(m_listingVisible, visible);
}

// The workspace may clear the drawer while handling changed(); the nested emission ends there,
// because clearing an empty drawer changes nothing.
void ReaderSidebarState::setDrawer(std::optional<ReaderDrawer> drawer)
{
    assign(m_drawer, std::move(drawer));
}

} // namespace nvl
