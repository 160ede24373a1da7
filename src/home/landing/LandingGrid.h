#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollBar;

namespace nvl {

// A vertical grid of cards whose columns adapt to its width: as many columns of at
// least `minimumColumnWidth` as fit (at least one), sharing the width equally, each
// cell at its row's top leading corner. Cells are built lazily: a cell's widget is
// made by `build` when its row comes within a screen of the visible area of the
// enclosing scroll view, and stays once made. A row not built yet is as high as the
// last row that was.
class LandingGrid final : public QWidget
{
    Q_OBJECT
public:
    using Build = std::function<QWidget *(qsizetype index)>;

    // The space between columns when the page gives none.
    static constexpr int defaultColumnSpacing = 16;

    LandingGrid(qsizetype count, Build build, int minimumColumnWidth, int rowSpacing,
        int columnSpacing = defaultColumnSpacing, QWidget *parent = nullptr);

    qsizetype count() const { return m_cells.size(); }
    // The number of columns at `width`.
    int columnsAt(int width) const;
    int columns() const { return columnsAt(width()); }
    // The cell's widget, or null while it is not built.
    QWidget *cell(qsizetype index) const { return m_cells.value(index); }
    qsizetype builtCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The height of each row at `width`: its tallest built cell, else the estimate.
    QList<int> rowHeights(int width) const;
    int columnWidth(int width) const;
    void placeCells();
    void scheduleBuild();
    void buildVisibleRows();
    void followScrolling();

    Build m_build;
    int m_minimumColumnWidth;
    int m_rowSpacing;
    int m_columnSpacing;
    QList<QWidget *> m_cells;
    int m_estimate = 0;
    bool m_buildScheduled = false;
    QPointer<QScrollBar> m_followed;
};

} // namespace nvl
