/*
 * Derives a destination's identity, prefixed so that an image and a web page never share one.
 */
#include "library/ReaderDestination.h"

using namespace Qt::StringLiterals;

namespace nvl {

QString ReaderDestination::id() const
{
    if (const auto *image = std::get_if<Image>(&value))
        return u"image:"_s + image->snapshot.id;
    return u"web:"_s + std::get<Web>(value).url.text();
}

} // namespace nvl
