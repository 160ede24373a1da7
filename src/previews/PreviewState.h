#pragma once

#include <QString>

namespace nvl {

// The load state a preview web view reports: a navigation has started, the page is
// shown, or it could not be shown (refused, failed, timed out, crashed).
enum class PreviewState { loading, ready, failed };

inline QString raw(PreviewState state)
{
    switch (state) {
    case PreviewState::loading:
        return QStringLiteral("loading");
    case PreviewState::ready:
        return QStringLiteral("ready");
    case PreviewState::failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace nvl
