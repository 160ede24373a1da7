#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "model/Copy.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace nvl {

// One article page of the reader: the open entry, its article, a book's chapters,
// the interface texts and the reading appearance, and the self-contained HTML page
// built from them. The page carries no script of its own; its content-security policy
// admits only images of the private "nvl" scheme and inline style.
struct ReaderDocument
{
    Entry entry;
    Article article;
    QList<Entry> chapters; // listed at the end of a book page; empty otherwise
    Copy copy; // its language is the interface language
    bool dark = false;
    QString paper = QStringLiteral("white"); // only ever the value of data-paper
    QString fontFamily = QStringLiteral("system"); // only ever the value of data-font

    // The whole page for a body text size in points. Every text placed in the page is
    // escaped; the article body alone is inserted as it is.
    QString html(double size) const;

    // "&", "<", ">" and the double quote as entities, ampersands first; nothing else.
    static QString escape(QStringView text);

    // The bundle's "Reader.css", read as UTF-8 on first use and kept for the process;
    // empty when the file is missing, unreadable or not UTF-8.
    static const QString &css();

    // The shortest text that reads back as `size`, always with a fractional part
    // (18 gives "18.0").
    static QString sizeText(double size);

    bool operator==(const ReaderDocument &) const = default;
};

} // namespace nvl
