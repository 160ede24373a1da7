#pragma once

#include <QString>

namespace nvl::ArticleFind {

// The highlight rules of in-article find, written into every reader page: the hit and
// current-match colours for both themes (keyed on the root's data-theme), painted both
// through named custom highlights and through the mark elements of the fallback.
QString css();

} // namespace nvl::ArticleFind
