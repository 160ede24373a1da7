#pragma once

#include "platform/ui/Appearance.h"

#include <QAbstractButton>

namespace nvl {

// The round button floating over the article while quiet reading hides the controls.
class ReturnToTopButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int diameter = 30;
    // Room around the circle inside the article's corner.
    static constexpr int padding = 14;

    explicit ReturnToTopButton(QWidget *parent = nullptr);

    void setScheme(ColorScheme scheme);
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    ColorScheme m_scheme = ColorScheme::light;
};

} // namespace nvl
