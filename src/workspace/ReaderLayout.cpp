#include "workspace/ReaderLayout.h"

#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

// Each shown column is followed by a separator line of this width; the thresholds below
// are one point above the columns' minimum widths because of it.
constexpr double separator = 1;

constexpr double sidebarMinimum = 184;
constexpr double sidebarMaximum = 212;
constexpr double listingMinimum = 228;
constexpr double automaticListingMaximum = 306;
constexpr double preferredListingMaximum = 420;
constexpr double automaticShare = 0.36;

std::optional<double> sidebarWidth(double spare)
{
    if (!(spare >= sidebarMinimum + separator))
        return std::nullopt;
    return std::min(sidebarMaximum, std::max(sidebarMinimum, std::floor(automaticShare * spare)));
}

std::optional<double> listingWidth(double spare, std::optional<double> preferred)
{
    if (!(spare >= listingMinimum + separator))
        return std::nullopt;
    if (!preferred)
        return std::min(automaticListingMaximum, std::max(listingMinimum, std::floor(automaticShare * spare)));
    // NaN would pass through every clamp below: it reads as the default width.
    const double chosen = std::isnan(*preferred) ? ReaderLayout::defaultListingWidth : *preferred;
    // Never into the separator's point.
    return std::min(std::max(std::min(chosen, preferredListingMaximum), listingMinimum), spare - separator);
}

} // namespace

ReaderLayout ReaderLayout::decide(
    double width, bool sidebar, bool listing, bool contents, std::optional<double> preferredListing)
{
    ReaderLayout layout;
    double spare = width - articleMinimum;
    if (sidebar) {
        layout.sidebar = sidebarWidth(spare);
        if (layout.sidebar)
            spare -= *layout.sidebar + separator;
    }
    if (listing) {
        layout.listing = listingWidth(spare, preferredListing);
        if (layout.listing)
            spare -= *layout.listing + separator;
    }
    layout.contents = contents && spare >= contentsWidth + separator;
    return layout;
}

} // namespace nvl
