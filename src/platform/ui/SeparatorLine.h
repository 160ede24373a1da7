#pragma once

#include <QWidget>

namespace nvl {

// A hairline between parts of the workspace, drawn in the text colour at low opacity so
// that it stays quiet on light and dark paper alike. Its geometry decides its direction.
class SeparatorLine final : public QWidget
{
    Q_OBJECT

public:
    enum class Direction { horizontal, vertical };

    explicit SeparatorLine(Direction direction, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace nvl
