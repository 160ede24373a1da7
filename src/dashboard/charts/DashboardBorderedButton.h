#pragma once

#include <QAbstractButton>
#include <QColor>

namespace nvl {

// A bordered button of the dashboard: its title on a faint fill of `tint` inside a thin
// border of the same colour, at least 44 high; the whole rectangle takes clicks.
class DashboardBorderedButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int minimumHeight = 44;

    DashboardBorderedButton(const QString &title, QColor tint, QWidget *parent = nullptr);

    QColor tint() const { return m_tint; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_tint;
};

} // namespace nvl
