#pragma once

#include "library/Shelf.h"
#include "shell/DesktopFeature.h"

#include <QString>
#include <optional>

namespace nvl {

// What the window's content shows above the landing page: a feature page, the
// collection page of a shelf (saved or recent), or the reading workspace. The main
// view holds an optional route; no route means the landing page.
struct DesktopRoute
{
    enum class Kind { feature, collection, reading };

    Kind kind = Kind::reading;
    // Meaningful only for the kind that carries it; the others keep the defaults, so
    // that equality is by kind and payload.
    DesktopFeature feature = DesktopFeature::about;
    Shelf shelf = Shelf::all;

    static DesktopRoute featurePage(DesktopFeature feature) { return {Kind::feature, feature, Shelf::all}; }
    static DesktopRoute collectionPage(Shelf shelf) { return {Kind::collection, DesktopFeature::about, shelf}; }
    static DesktopRoute reading() { return {Kind::reading, DesktopFeature::about, Shelf::all}; }

    // The route's name in object names and messages: "reading", "collection-saved",
    // "feature-about".
    QString name() const;

    bool operator==(const DesktopRoute &) const = default;
};

// The landing page's name where a route has one ("landing").
QString routeName(const std::optional<DesktopRoute> &route);

} // namespace nvl
