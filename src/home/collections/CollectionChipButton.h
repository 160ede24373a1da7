#pragma once

#include "home/collections/CollectionEntries.h"

#include <QAbstractButton>
#include <QColor>

namespace nvl {

// One chip of a collection page's shelf filter: the chip's name, semibold while it is
// the chosen one, and its count in small monospaced digits, padded 10 above and below;
// the chosen chip carries a 2-point bar of the accent colour along its bottom edge.
class CollectionChipButton final : public QAbstractButton
{
    Q_OBJECT
public:
    CollectionChipButton(
        CollectionChip chip, bool selected, QColor accent, QColor primary, QColor secondary, QWidget *parent = nullptr);

    const CollectionChip &chip() const { return m_chip; }
    bool selected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont nameFont() const;

    CollectionChip m_chip;
    bool m_selected;
    QColor m_accent;
    QColor m_primary;
    QColor m_secondary;
};

} // namespace nvl
