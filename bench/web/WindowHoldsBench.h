#pragma once

namespace nvl::bench {

// Closes the window the main-thread hold measures share, while the application object
// still exists; nothing when none was made.
void closeHoldsWindow();

} // namespace nvl::bench
