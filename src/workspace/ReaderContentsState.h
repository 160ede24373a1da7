#pragma once

#include <QObject>
#include <QString>

namespace nvl {

class UserDefaults;

// Whether the article contents list is wanted and whether it stays open after a heading
// is chosen. The workspace makes one for its lifetime; the pin is a user setting that
// survives restarts, the open state is not.
class ReaderContentsState final : public QObject
{
    Q_OBJECT

public:
    static inline const QString pinnedKey = QStringLiteral("articleContentsPinned");

    // Open, with the pin read from `defaults` (unpinned when absent); `defaults` must
    // outlive the state.
    explicit ReaderContentsState(UserDefaults &defaults, QObject *parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    bool isPinned() const { return m_isPinned; }

    // Every newly active entry opens the list again.
    void openForArticle();
    // Closing also unpins, so a list the reader put away stays away after the next jump.
    void close();
    void togglePin();
    // After a jump: an unpinned list gets out of the way.
    void didChooseHeading();

Q_SIGNALS:
    void changed();

private:
    void setOpen(bool open);

    UserDefaults &m_defaults;
    bool m_isOpen = true;
    bool m_isPinned = false;
};

} // namespace nvl
