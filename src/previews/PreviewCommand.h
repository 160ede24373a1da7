#pragma once

#include <QUuid>

namespace nvl {

// One press of Back or Reload, sent to the preview web view. Every press gets an id of
// its own and the view carries out each id once, so the same command value delivered
// with several updates goes back or reloads only once.
struct PreviewCommand
{
    enum class Kind { back, reload };

    Kind kind = Kind::reload;
    QUuid id;

    // A command with a fresh id.
    static PreviewCommand make(Kind kind) { return {kind, QUuid::createUuid()}; }

    bool operator==(const PreviewCommand &) const = default;
};

} // namespace nvl
