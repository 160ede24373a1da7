/*
 * Holds the open and pinned flags and emits changed when either flips, after the new value is in
 * place.
 */
#include "workspace/ReaderContentsState.h"

#include "platform/UserDefaults.h"

namespace nvl {

ReaderContentsState::ReaderContentsState(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_isPinned(defaults.value(pinnedKey, false).toBool())
{
}

void ReaderContentsState::openForArticle()
{
    setOpen(true);
}

void ReaderContentsState::close()
{
    setOpen(false);
    // Closing a pinned, open list emits changed twice, and at the first signal isPinned is still
    // true.
    if (m_isPinned)
        togglePin();
}

void ReaderContentsState::togglePin()
{
    m_isPinned = !m_isPinned;
    // Stored before the signal, so listeners find the setting up to date.
    m_defaults.set(pinnedKey, m_isPinned);
    Q_EMIT changed();
}

void ReaderContentsState::didChooseHeading()
{
    if (!m_isPinned)
        setOpen(false);
}

void ReaderContentsState::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    Q_EMIT changed();
}

} // namespace nvl
