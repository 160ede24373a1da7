#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace nvl {

// The strip between the reading list and the page that resizes the list. It reports the
// horizontal travel of a drag once the pointer has moved the platform's drag distance,
// and the end of the drag. Its accessible name is set by the workspace, in its language.
class ListingDragHandle final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 5;
    static constexpr int dragDistance = 10;

    explicit ListingDragHandle(QWidget *parent = nullptr);

    // The horizontal travel since the press, on every move of a drag.
    std::function<void(double translation)> onDrag;
    std::function<void()> onDragEnd;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<QPointF> m_press;
    bool m_dragging = false;
};

} // namespace nvl
