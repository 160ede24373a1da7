#pragma once

#include "library/Shelf.h"
#include "model/Copy.h"
#include "platform/ui/Appearance.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nvl {

class SitePageRow;

// The listing column of a shelf that shows the website's landing pages (services and
// solutions) in place of the reading list: the shelf's title and a line saying the pages
// are on the website, then one numbered row per page. The rows are made again only for
// another shelf, which also starts the list scrolled to the top; otherwise a change
// only moves the selection and the texts.
class SiteListing final : public QWidget
{
    Q_OBJECT

public:
    explicit SiteListing(QWidget *parent = nullptr);

    // Shows the pages of `shelf` with the row `selected` marked (none when out of range).
    void showPages(Shelf shelf, int selected, const Copy &copy, ColorScheme scheme);

    // A row's action: the shelf the row belongs to and its index.
    std::function<void(Shelf shelf, int index)> onChoose;

    const QList<SitePageRow *> &rows() const { return m_rows; }
    QString title() const;

private:
    void makeRows(Shelf shelf);

    QLabel *m_title = nullptr;
    QLabel *m_globe = nullptr;
    QLabel *m_online = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<SitePageRow *> m_rows;
    std::optional<Shelf> m_shelf;
};

} // namespace nvl
