#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace nvl {

// A one-shot request to find text in the open article's page. Every request has
// an id of its own, and the page carries out each id once, so asking twice for
// the same query makes two requests.
struct ArticleFindRequest
{
    // Sent to the page as the integers 0, 1 and 2.
    enum class Action { first = 0, next = 1, previous = 2 };

    QString query; // already trimmed
    Action action = Action::first;
    QUuid id;

    // A request with a fresh id.
    ArticleFindRequest(QString query, Action action);
    // A request with a known id (one read back from the page).
    ArticleFindRequest(QString query, Action action, QUuid id);

    static int raw(Action action) { return static_cast<int>(action); }
    // 0, 1 and 2 only.
    static std::optional<Action> actionFromRaw(int value);

    bool operator==(const ArticleFindRequest &) const = default;
};

} // namespace nvl
