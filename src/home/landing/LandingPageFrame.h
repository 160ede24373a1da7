#pragma once

#include <QString>

class QScrollArea;
class QWidget;

namespace nvl {

// The frame every home page scrolls in: a frameless scroll area without a horizontal
// bar fills the page, and its content centres a column of at most `maximumColumnWidth`
// points, padding included. The page paints its own background; the scroll area and
// its content leave it to show on both sides of the column. The column comes without
// a layout: the page lays out its blocks in it.
struct LandingPageFrame
{
    QScrollArea *scrollArea = nullptr;
    QWidget *column = nullptr;

    // Builds the frame into `page`, which must not have a layout yet. The scroll area
    // and its content are named `name` followed by "-scroll" and "-content", the column
    // `columnName`.
    static LandingPageFrame build(
        QWidget &page, const QString &name, const QString &columnName, int maximumColumnWidth);
};

} // namespace nvl
