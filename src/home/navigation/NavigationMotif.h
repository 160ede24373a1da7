#pragma once

#include "platform/ui/Appearance.h"

#include <QColor>
#include <QWidget>

namespace nvl {

// The link directory's colours in one colour scheme: its own accent pair, and the
// page, primary and secondary colours it shares with the home pages.
struct NavigationColors
{
    QColor accent;
    QColor background;
    QColor primary;
    QColor secondary;

    static NavigationColors of(ColorScheme scheme);
    // `color` at `opacity` of its own alpha.
    static QColor faded(QColor color, qreal opacity);

    bool operator==(const NavigationColors &) const = default;
};

// The drawing beside the page's heading: a dashed route through four stations, the
// last one ringed, in the accent. It is decoration only and hidden from assistive
// technology. The colours are the page's and are read at every paint.
class NavigationMotif final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize size {108, 76};

    explicit NavigationMotif(const NavigationColors &colors, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const NavigationColors &m_colors;
};

} // namespace nvl
