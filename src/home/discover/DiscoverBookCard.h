#pragma once

#include "home/catalogue/MobileCatalogueItem.h"
#include "library/Entry.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <optional>

namespace nvl {

class ReaderModel;

// A book on the landing page: its cover, its title and a "read the book" line. The
// cover is the catalogue's picture of the book when the catalogue has one, else a
// small drawn book with the title on its front.
class DiscoverBookCard final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal coverHeight = 203;

    // `cover` is the catalogue picture, or nothing for the drawn cover.
    DiscoverBookCard(const ReaderModel &model, Entry entry, std::optional<QImage> cover, QWidget *parent = nullptr);

    const Entry &entry() const { return m_entry; }
    bool showsCataloguePicture() const { return m_cover.has_value(); }

    // The picture of the first catalogue item whose address is the entry's, when the
    // item names a cover that loads.
    static std::optional<QImage> catalogueCover(const QList<MobileCatalogueItem> &items, const Entry &entry);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintCover(QPainter &painter, const QRectF &frame) const;
    void paintDrawnCover(QPainter &painter, const QRectF &frame) const;

    const ReaderModel &m_model;
    Entry m_entry;
    std::optional<QImage> m_cover;
};

} // namespace nvl
