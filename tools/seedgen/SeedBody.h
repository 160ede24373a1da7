#pragma once

#include "library/Heading.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nvl::seed {

// Every <h2>, <h3> and <h4> element of `body` that has an id attribute, in document
// order. The id is kept as written; the title is the element's text with tags removed
// and the five basic character references decoded. A heading is public when its id
// is one of `publicAnchors`.
QList<Heading> extractHeadings(const QString &body, const QStringList &publicAnchors);

// The package's headings column: a JSON array of [id, title, level, public].
QString headingsJson(const QList<Heading> &headings);

// Decodes &amp; &lt; &gt; &quot; and &#39; in one pass, so "&amp;lt;" stays "&lt;".
QString decodeBasicEntities(const QString &text);

} // namespace nvl::seed
