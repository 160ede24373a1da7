#pragma once

#include <optional>

namespace nvl {

// Which optional columns stand beside the article at a given workspace width, and how
// wide each is. An optional column is shown only when the article keeps at least
// articleMinimum points after it and its separator line (1 point) are taken away.
// A plain value computed anew whenever the width or the requests change.
struct ReaderLayout
{
    std::optional<double> sidebar; // the shelves column; none when not shown
    std::optional<double> listing; // the reading list; none when not shown
    bool contents = false; // the article contents column, contentsWidth wide

    static constexpr double articleMinimum = 500; // also the workspace's minimum width
    static constexpr double windowHeightMinimum = 420;
    static constexpr double contentsWidth = 190;
    // The preferred listing width taken when the one given is not a number.
    static constexpr double defaultListingWidth = 280;

    // The layout for `width` points when the three columns are requested as given.
    // `preferredListing` is the listing width the person chose; without it the listing
    // takes a share of the width. Never fails, whatever the numbers.
    static ReaderLayout decide(
        double width, bool sidebar, bool listing, bool contents, std::optional<double> preferredListing);

    bool operator==(const ReaderLayout &) const = default;
};

} // namespace nvl
