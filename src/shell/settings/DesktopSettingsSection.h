#pragma once

#include "shell/settings/DesktopSettingsColors.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace nvl {

// The card surface of the settings sheet: the reading paper in a rounded rectangle
// (radius 13) with a faint inner border. The caller lays out the padded content on it.
class DesktopSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal radius = 13;
    static constexpr qreal borderWidth = 0.75;
    static constexpr double borderOpacity = 0.12;

    explicit DesktopSettingsPanel(QWidget *parent = nullptr);

    void setColors(const DesktopSettingsColors &colors);
    const DesktopSettingsColors &colors() const { return m_colors; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DesktopSettingsColors m_colors = DesktopSettingsColors::of(ColorScheme::light);
};

// One numbered card of the settings sheet: a header row with the number (in the accent
// colour), the title and a symbol at the right end, and the content under it. The card
// draws no surface of its own; its content brings one.
class DesktopSettingsSection final : public QWidget
{
    Q_OBJECT

public:
    // The section takes ownership of `content`.
    DesktopSettingsSection(
        const QString &number, const QString &title, const QString &icon, QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setColors(const DesktopSettingsColors &colors);

    QString number() const;
    QString title() const;
    const QString &icon() const { return m_icon; }
    QWidget *content() const { return m_content; }

private:
    void showColors();

    QString m_icon;
    QWidget *m_content;
    QLabel *m_number;
    QLabel *m_title;
    QLabel *m_symbol;
    DesktopSettingsColors m_colors = DesktopSettingsColors::of(ColorScheme::light);
};

} // namespace nvl
