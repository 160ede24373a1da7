#pragma once

#include <QWidget>

namespace nvl {

// A line 1 point high across the full width, fading from cyan at the leading edge into
// the theme's line colour. It takes no mouse input and is hidden from accessibility.
class DesktopDashboardSignalDivider final : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopDashboardSignalDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace nvl
