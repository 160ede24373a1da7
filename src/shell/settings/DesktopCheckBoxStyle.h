#pragma once

#include <QProxyStyle>

namespace nvl {

// The application style with a check box whose box reads in both schemes: a rounded box
// outlined in the palette's hint colour on the field colour, filled with the selection
// tint and marked in its text colour once checked. The Fusion box is outlined a shade
// darker than the window and filled with the field colour, which on a dark card leaves a
// bare check mark with no box around it.
class DesktopCheckBoxStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    // A style for `box` alone, owned by it.
    static void install(QWidget &box);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};

} // namespace nvl
