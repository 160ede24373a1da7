#pragma once

#include <QAbstractButton>
#include <QColor>

class QTextLayout;

namespace nvl {

// One row of the site-page listing: the page number, its title wrapped onto as many
// lines as it needs (never cut off; scripts without spaces break between characters when
// a line has no other place to break), and a chevron on the selected row, on a rounded
// rectangle tinted with the reading accent when selected. The whole rectangle answers
// clicks. Painted, so its height follows its width through heightForWidth.
class SitePageRow final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 11;
    static constexpr int spacing = 9;
    static constexpr qreal cornerRadius = 7;
    static constexpr int preferredWidth = 240;

    // `index` counts from 0; the row shows index + 1 with two digits.
    SitePageRow(int index, const QString &path, QWidget *parent = nullptr);

    void setContent(const QString &title, bool selected, const QColor &accent, const QColor &primary);
    bool isSelected() const { return isChecked(); }
    QString numberText() const { return m_number; }
    QString titleText() const { return text(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Selection comes from the model only; a click never toggles it here.
    void nextCheckState() override { }

private:
    QFont numberFont() const;
    QFont titleFont() const;
    int chevronSide() const;
    // The title's left edge and width inside a row `width` wide.
    std::pair<int, int> titleColumn(int width) const;
    // Lays the title out in `layout` for `lineWidth`; returns its height.
    qreal layoutTitle(QTextLayout &layout, int lineWidth) const;

    QString m_number;
    QColor m_accent;
    QColor m_primary;
};

} // namespace nvl
