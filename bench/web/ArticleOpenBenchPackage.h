#pragma once

#include "package/LibraryPackageWriter.h"

#include <QList>
#include <QString>

namespace nvl::bench {

// The article the open-article benchmark shows: about 300 KB of English HTML with
// headings and 20 images (10 PNG drawings, 10 JPEG photographs, 20 to 60 KB each)
// referenced as "nvl://asset/<sha256>". The same every run.
//
// Every open loads a copy of it whose images have addresses no other open used, so that
// the web engine never answers an image from its cache.
inline constexpr int openArticleImageCount = 20;

struct OpenArticle
{
    QString body;
    QString headingsJson; // [id, title, level, public?] per heading
    QList<package::PackageAsset> images;
};

OpenArticle openArticle();

// The same article with the same pixels, but every image carries a comment with
// `serial` (a PNG text chunk, a JPEG comment segment), so its digest, and with it its
// address, is new for every serial.
OpenArticle freshCopy(const OpenArticle &article, int serial);

// The smallest valid library (one record per language and collection shelf) plus one
// English journal record per article at openArticlePath(0 … size-1), with their images.
package::PackageContent openArticlePackage(const QList<OpenArticle> &articles);
QString openArticlePath(int index);

} // namespace nvl::bench
