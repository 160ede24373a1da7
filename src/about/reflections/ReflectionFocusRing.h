#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>

namespace nvl {

// The ring around the part of the reflections page the keyboard is on: a card, a theme
// cell or the theme menu. It is drawn by a widget of its own over a host with room
// around the part, so that it stands `outset` beyond the part's sides, where the part's
// texts end.
class ReflectionFocusRing final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int outset = 10;

    // A hidden ring in `host`.
    explicit ReflectionFocusRing(QWidget *host);

    void setAccent(const QColor &accent);
    // Shows the ring over all else around `bounds`, in the host's coordinates.
    void placeAround(const QRect &bounds);
    // Rings `part` whenever it has the focus, where it stands in the host as it or the
    // widgets between it and the host move or resize.
    void watch(QWidget *part);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Puts the ring around the watched part that has the focus, or hides it.
    void followFocus();

    QColor m_accent;
    QSet<const QObject *> m_parts;
    QPointer<QWidget> m_focused;
};

} // namespace nvl
