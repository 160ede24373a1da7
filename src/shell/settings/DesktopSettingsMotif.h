#pragma once

#include "shell/settings/DesktopSettingsColors.h"

#include <QWidget>

namespace nvl {

// The drawing beside the settings masthead: three slider rows in the accent colour, in
// fixed coordinates of a 104 × 76 frame. It takes no clicks.
class DesktopSettingsMotif final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize frame {104, 76};

    explicit DesktopSettingsMotif(QWidget *parent = nullptr);

    void setColors(const DesktopSettingsColors &colors);

    // The drawing itself, in the frame's coordinates.
    static void paint(QPainter &painter, const DesktopSettingsColors &colors);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DesktopSettingsColors m_colors = DesktopSettingsColors::of(ColorScheme::light);
};

} // namespace nvl
