#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace nvl {

class FittedText;

// A key figure of the dashboard: a symbol and a title above a large value, on a dark
// rounded surface with a wash and a border of the accent colour, a short accent bar at
// the top and a faint shadow. A featured tile is larger in every measure. The value
// shrinks to 0.64 of its size before it is cut short, on one line, or two at the
// accessibility text sizes. The tile is one accessible element named by its title,
// with the value as its value.
//
// A new value is shown at once: Qt has no counterpart of the counting transition of
// numeric text, and the dashboard does not imitate it.
class DesktopDashboardMetricTile final : public QWidget
{
    Q_OBJECT

public:
    // The measures that differ between a featured and a regular tile.
    struct Measures
    {
        int minimumHeight = 0;
        int padding = 0;
        // The value's size over numberSize().
        double valueScale = 1;
        double washOpacity = 0;
        double shadowOpacity = 0;

        bool operator==(const Measures &) const = default;
    };

    static constexpr double baseNumberSize = 31;
    static constexpr double cornerRadius = 16;
    static constexpr double minimumValueScale = 0.64;

    static Measures measures(bool featured);

    DesktopDashboardMetricTile(const QString &title, const QString &value, const QString &symbol, const QColor &accent,
        bool featured, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &value() const;
    void setValue(const QString &value);
    QColor accent() const { return m_accent; }
    bool isFeatured() const { return m_featured; }

    // 31 points grown or shrunk with the title text style at the present text size.
    double numberSize() const { return m_numberSize; }
    // The value's text (its font, lines and fitting).
    FittedText *valueText() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class KeptShadow;
    void forgetShadow();

    QString m_title;
    QColor m_accent;
    bool m_featured;
    double m_numberSize;
    QLabel *m_titleLabel;
    FittedText *m_value;
};

} // namespace nvl
