#pragma once

#include "library/Language.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace nvl {

// The landing page's fonts and labels. Every label shows its text as plain text:
// titles and summaries come from content and must never be read as markup.
class LandingText
{
public:
    // The interface's sans-serif families at a size, weight and letter spacing.
    static QFont system(qreal pointSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);
    // The monospaced design of the system font (captions, footers).
    static QFont monospaced(qreal pointSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);
    // The title of a library entry: the serif design for en, vi and id, whose scripts
    // have one; the default design for zh, ja, ko and th.
    static QFont entryTitle(qreal pointSize, QFont::Weight weight, Language language);
    static bool usesSerifTitles(Language language);

    // A plain-text label in `font`.
    static QLabel *label(const QString &text, const QFont &font, QWidget *parent = nullptr);
};

} // namespace nvl
