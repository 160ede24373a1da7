#pragma once

#include "library/LibraryDatabase.h"
#include "library/RecordKey.h"
#include "reader/ReaderDocument.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nvl::testing {

// The library the web-view tests read: the fixture package plus two English journal
// articles. The main one has three headings (two with public anchors, one without),
// a PNG and an SVG image served as "nvl://asset/<sha256>", an https link, an https link
// with target=_blank, a mailto link, an in-page link and a <script> that would mark the
// page (data-script-ran on the root element, and the title) if it ever ran. The second
// article is a plain page that differs from the first only in its key.
class WebArticleFixture
{
public:
    WebArticleFixture();

    const std::shared_ptr<const LibraryDatabase> &database() const { return m_database; }
    const QString &pngDigest() const { return m_pngDigest; }
    const QString &svgDigest() const { return m_svgDigest; }

    static RecordKey mainKey();
    static RecordKey otherKey();
    // A long page of measured headings for restoring a position: "before", "measured"
    // and "next" have public anchors, "measured" stands exactly 300 px above "next" with
    // the heading "aside-note" (no public anchor) 200 px below it, "last" is the last
    // public heading, and "ghost" is a public anchor with no element on the page.
    static RecordKey restoreKey();
    // A page of article images in every arrangement the preview links care about (see
    // imagesBody in the source), with in-page links to a heading, to an encoded id and
    // to an id that does not exist.
    static RecordKey imagesKey();

    // The reader page of a record of the package, read through the database the way
    // the model opens an entry, in the English interface.
    ReaderDocument document(const RecordKey &key) const;

    // Heading ids of the main article.
    static QString publicHeading() { return QStringLiteral("closing"); }
    static QString localHeading() { return QStringLiteral("working-notes"); }

    // The alt text of the image with a long title on the images page (300 units).
    static QString longAlt();
    // An alt text whose 200th UTF-16 unit is the first half of a surrogate pair.
    static QString splitAlt();

    static QString webLink() { return QStringLiteral("https://reading.example/notes"); }
    static QString newWindowLink() { return QStringLiteral("https://reading.example/window"); }

private:
    QTemporaryDir m_dir;
    QString m_pngDigest;
    QString m_svgDigest;
    std::shared_ptr<const LibraryDatabase> m_database;
};

} // namespace nvl::testing
