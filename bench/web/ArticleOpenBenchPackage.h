#pragma once

#include "package/LibraryPackageWriter.h"

#include <QList>
#include <QString>

namespace nvl::bench {

// The article the open-article benchmark shows: about 300 KB of English HTML with
// headings and 20 images (10 PNG drawings, 10 JPEG photographs, 20 to 60 KB each)
// referenced as "nvl://asset/<sha256>". The same every run.
inline constexpr int openArticleImageCount = 20;

struct OpenArticle
{
    QString body;
    QString headingsJson; // [id, title, level, public?] per heading
    QList<package::PackageAsset> images;
};

OpenArticle openArticle();

// The smallest valid library (one record per language and collection shelf) plus
// `copies` English journal records at openArticlePath(0 … copies-1) that all carry
// `article`, so that opening one after another always loads a new page.
package::PackageContent openArticlePackage(const OpenArticle &article, int copies);
QString openArticlePath(int index);

} // namespace nvl::bench
