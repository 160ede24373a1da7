#pragma once

#include <QWidget>

namespace nvl {

// Two blocks side by side with a hairline between them while both fit at their least
// widths, else the first above the second.
class DiscoverSplit final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 28;
    static constexpr int leadingMinimum = 220;
    static constexpr int trailingMinimum = 300;

    // Takes both blocks as its children.
    DiscoverSplit(QWidget *leading, QWidget *trailing, QWidget *parent = nullptr);

    // Whether the blocks stand side by side at `width`.
    static bool fitsSideBySide(int width);
    bool isSideBySide() const { return fitsSideBySide(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Columns
    {
        int leading;
        int trailing;
    };
    static Columns columns(int width);
    static int heightOf(const QWidget *block, int width);
    void placeBlocks();

    QWidget *m_leading;
    QWidget *m_trailing;
};

} // namespace nvl
