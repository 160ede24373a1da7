#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <optional>

class QLabel;

namespace nvl {

// A hairline across the page.
class ReflectionDivider final : public QWidget
{
    Q_OBJECT
public:
    explicit ReflectionDivider(QWidget *parent = nullptr);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// A section's title in small muted letters with, when given, a count at the far end
// written with the grouping of the reader's locale; 6 points above and below.
class ReflectionSectionTitle final : public QWidget
{
    Q_OBJECT
public:
    explicit ReflectionSectionTitle(QWidget *parent = nullptr);

    void setTexts(const QString &title, std::optional<qsizetype> count);
    void setColor(const QColor &muted);
    QString title() const;
    // Empty when no count is shown.
    QString count() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
};

// The theme menu's button: the filter symbol, the chosen theme (or the browse word), a
// chevron at the far end, all in the accent colour, over a hairline.
class ReflectionThemePicker final : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int verticalPadding = 14;
    static constexpr int spacing = 10;

    explicit ReflectionThemePicker(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    void setColors(const QColor &accent, const QColor &divider);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QColor m_accent;
    QColor m_divider;
};

// One theme of the index: its number (two digits at least), the theme wrapping as it
// needs, and its count, over a hairline; the whole cell chooses the theme. It paints
// its texts itself, as plain text.
class ReflectionThemeCell final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int verticalPadding = 15;
    static constexpr int leastHeight = 44;
    static constexpr int spacing = 12;

    ReflectionThemeCell(int position, const QString &theme, qsizetype count, QWidget *parent = nullptr);

    // "%02d" of position + 1.
    static QString number(int position);
    const QString &theme() const { return m_theme; }
    const QString &numberText() const { return m_number; }
    const QString &countText() const { return m_count; }
    void setColors(const QColor &accent, const QColor &ink, const QColor &muted, const QColor &divider);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the theme wraps for a cell `width` wide.
    QRect themeRect(int width) const;

    QString m_theme;
    QString m_number;
    QString m_count;
    QColor m_accent;
    QColor m_ink;
    QColor m_muted;
    QColor m_divider;
};

} // namespace nvl
