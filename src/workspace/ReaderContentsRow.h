#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace nvl {

// One row of the article contents list: a heading title that wraps rather than
// truncates, indented by its depth, on a rounded accent tint when it is the current one.
// The whole rectangle answers clicks.
class ReaderContentsRow final : public QAbstractButton
{
    Q_OBJECT

public:
    ReaderContentsRow(const QString &id, const QString &title, int depth, bool selected, const QColor &accent,
        QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    int depth() const { return m_depth; }
    bool isSelected() const { return m_selected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The current heading comes from the article only; a click never toggles it here.
    void nextCheckState() override { }

private:
    QFont titleFont() const;
    QRect textRect(const QRect &rect) const;

    QString m_id;
    int m_depth;
    bool m_selected;
    QColor m_accent;
};

} // namespace nvl
