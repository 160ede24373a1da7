#pragma once

#include <QString>

namespace nvl::ArticleFind {

// The highlight rules of in-article find, written into every reader page: the hit and
// current-match colours for both themes (keyed on the root's data-theme), painted both
// through named custom highlights and through the mark elements of the fallback.
QString css();

// The find script, a function expression of one argument {query, action} (action 0
// first, 1 next, 2 previous), run in the reader's script world. It finds the query
// literally in the article (the masthead's title, deck and eyebrow when the article has
// no match), highlights every match, makes the chosen one current, scrolls it to a
// quarter of the window and answers {total, index} (index 1-based, 0 without a match).
// Its state lives on the page until the page is replaced; an empty query clears it.
QString script();

} // namespace nvl::ArticleFind
