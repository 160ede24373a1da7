#pragma once

#include "library/Shelf.h"

#include <QAbstractButton>

namespace nvl {

class ReaderModel;

// A research tile of the discover page: the shelf's symbol, its landing name and a
// line on what it holds, with an arrow, on a rounded card at least 82 high.
class DiscoverShelfTile final : public QAbstractButton
{
    Q_OBJECT
public:
    // Pressing the tile calls `open` with the shelf.
    DiscoverShelfTile(
        const ReaderModel &model, Shelf shelf, std::function<void(Shelf)> open, QWidget *parent = nullptr);

    Shelf shelf() const { return m_shelf; }
    QString title() const;
    QString subtitle() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal textWidth(qreal width) const;
    qreal textHeight(qreal width) const;

    const ReaderModel &m_model;
    Shelf m_shelf;
};

} // namespace nvl
