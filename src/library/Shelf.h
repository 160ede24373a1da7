#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>

namespace nvl {

// The content collections; the raw value is the case name, also the `section`
// column of library rows.
enum class Shelf { all, journal, papers, books, blog, meditation, services, solutions, tools, saved, recent, dashboard, about };

inline constexpr std::array<Shelf, 13> allShelves { Shelf::all,       Shelf::journal,    Shelf::papers,   Shelf::books,
                                                    Shelf::blog,      Shelf::meditation, Shelf::services, Shelf::solutions,
                                                    Shelf::tools,     Shelf::saved,      Shelf::recent,   Shelf::dashboard,
                                                    Shelf::about };

QString raw(Shelf shelf);
std::optional<Shelf> shelfFromRaw(QStringView text);
// The same for text in UTF-8, compared on its bytes: every name is ASCII.
std::optional<Shelf> shelfFromRawUtf8(std::string_view text);

// Name of the shelf's icon in the symbol set.
QString symbol(Shelf shelf);

// The shelves whose entries come from the library package: all, journal, papers, books, blog, meditation.
const QList<Shelf> &collections();
// collections() followed by services, solutions, tools.
const QList<Shelf> &sidebarCollections();

bool showsLandingPageList(Shelf shelf); // services and solutions
bool hasSidebarCategories(Shelf shelf); // journal, blog and meditation

// A page of the website: `label` is a key of the interface text table, `path` the
// page's path below the language segment without outer "/".
struct SitePage
{
    QString label;
    QString path;
    bool operator==(const SitePage &) const = default;
};

// ("site-" + slug, "services/" + slug) for each slug, in order.
QList<SitePage> landingPages(const QStringList &slugs);
// The slugs of the website's service and solution pages, in their fixed order.
const QStringList &serviceSlugs();
const QStringList &solutionSlugs();
QList<SitePage> sitePages(Shelf shelf);
// Shelves that show pages of the website and never a listing.
bool isSitePageShelf(Shelf shelf);

// For blog and meditation the part before the first " · "; otherwise the category unchanged.
QString primaryCategory(Shelf shelf, const QString &category);

// The preferred category order of journal, blog and meditation in one language;
// empty for every other shelf.
QStringList categoryOrder(Shelf shelf, Language language);
// The blog's reading category in one language (not part of the blog's order list).
QString blogReadingLabel(Language language);

// Orders the categories found in the library for display (see the category menu).
QStringList orderedCategories(Shelf shelf, const QSet<QString> &found, Language language);

// The absolute address of a site page: the website origin + "/" + code + "/" + path + "/";
// for dashboard, the organisation dashboard's fixed page whatever the arguments.
Url sitePageURL(Shelf shelf, const QString &path, Language language);

} // namespace nvl
