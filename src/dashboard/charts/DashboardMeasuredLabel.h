#pragma once

#include <QHash>
#include <QLabel>
#include <QString>

namespace nvl {

// A label of plain text that keeps the heights it measured for its widths until its text,
// wrapping, font or margins change. A plain label lays its text out again for every height
// asked of it, and a page shown for the first time asks each of its labels several times,
// once per pass of its layouts.
class DashboardMeasuredLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit DashboardMeasuredLabel(const QString &text = {}, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable QString m_measuredText;
    mutable bool m_measuredWrap = false;
    mutable QHash<int, int> m_heights;
};

} // namespace nvl
