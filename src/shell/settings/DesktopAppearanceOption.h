#pragma once

#include "shell/settings/DesktopSettingsColors.h"

#include <QAbstractButton>
#include <QString>

namespace nvl {

// A tile of the appearance card: a drawn miniature of a window in the system, light or
// dark appearance, the tile's title and a check mark, on the card surface. A selected
// tile has the filled check mark in the accent colour, a semibold title and an accent
// border. Clicking anywhere inside its rounded rectangle emits clicked(); the tile's
// selection is set by whoever owns the setting, never by the click itself.
class DesktopAppearanceOption final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal radius = 13;
    static constexpr int padding = 12;
    static constexpr int previewHeight = 76;
    static constexpr int spacing = 12;
    static constexpr int titleRowMinimum = 30;
    static constexpr int symbolSize = 14;

    DesktopAppearanceOption(const QString &value, const QString &title, QWidget *parent = nullptr);

    const QString &value() const { return m_value; }
    QString title() const { return text(); }
    void setTitle(const QString &title);
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    void setColors(const DesktopSettingsColors &colors);

    // The miniature of `value` in `area` (w × h): the background, for "system" the dark
    // part right of a slanted edge, a sidebar bar, a title bar and three text lines.
    static void paintMiniature(QPainter &painter, const QRectF &area, const QString &value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    // Clicks choose; they never toggle.
    void nextCheckState() override { }

private:
    QFont titleFont() const;
    QRectF titleRect(int width) const;

    QString m_value;
    DesktopSettingsColors m_colors = DesktopSettingsColors::of(ColorScheme::light);
};

} // namespace nvl
