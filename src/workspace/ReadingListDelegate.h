#pragma once

#include "model/Copy.h"

#include <QColor>
#include <QStyledItemDelegate>

namespace nvl {

class ReadingListModel;

// Paints the rows of the reading list without a widget per row, so that a listing of
// thousands of entries scrolls smoothly: the meta line (shelf and date), the title on
// at most two lines, then the highlighted search excerpt (three lines) or the summary
// (two lines) when it says more than the title.
class ReadingListDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int verticalPadding = 6;
    static constexpr int horizontalPadding = 10;
    static constexpr int spacing = 6;
    static constexpr int lineSpacing = 2;
    static const QColor highlightBackground;
    static const QColor highlightText;

    ReadingListDelegate(const ReadingListModel &rows, QObject *parent = nullptr);

    // The texts of the shelf labels and the accent colour of a row that is not open.
    void setCopy(const Copy &copy) { m_copy = copy; }
    void setAccent(const QColor &accent) { m_accent = accent; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int layoutRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    const ReadingListModel &m_rows;
    Copy m_copy;
    QColor m_accent;
};

} // namespace nvl
