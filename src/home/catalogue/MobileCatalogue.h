#pragma once

#include "home/catalogue/MobileCatalogueItem.h"
#include "library/Language.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <map>
#include <optional>

namespace nvl::MobileCatalogue {

// Every language's items of the bundled catalogue, in file order.
using Cache = std::map<Language, QList<MobileCatalogueItem>>;

// The catalogue of the bundle: built on first use, for all seven languages at once,
// and never read again in this process (a changed catalogue takes effect at the next
// launch). A language whose file is missing or invalid has an empty list.
const Cache &cache();
// The items of one language in `cache()`.
const QList<MobileCatalogueItem> &items(Language language);

// The same map read from the "MobileCatalog" folder of `resourceDirectory` (empty
// lists when it is empty).
Cache load(const QString &resourceDirectory);

// Decodes one catalogue file: a JSON array of records. Any record that lacks a
// required key or holds a value that is not text makes the whole file invalid, which
// fails with json::JsonError.
QList<MobileCatalogueItem> decode(const QByteArray &bytes);

// The cover picture `cover` of the catalogue folder, read anew on every call. A name
// holding an address ("://"), a parent step ("..") or an absolute path is refused
// without touching the file system, so that no cover is read from outside the folder.
std::optional<QImage> image(const QString &cover);
std::optional<QImage> image(const QString &cover, const QString &resourceDirectory);

// Whether every white-space separated term of `query` occurs in the item's title,
// summary, section and detail, ignoring letter case; a query without terms matches.
bool matches(const MobileCatalogueItem &item, const QString &query);

// The items of `items` whose category is exactly "Skill", in their order.
QList<MobileCatalogueItem> skillsOf(const QList<MobileCatalogueItem> &items);
// The skills of one language of the bundled catalogue.
QList<MobileCatalogueItem> skills(Language language);

} // namespace nvl::MobileCatalogue
