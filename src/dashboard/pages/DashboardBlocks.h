#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/kit/DashboardFonts.h"
#include "platform/ui/TextStyles.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace nvl {

class FittedText;

// A label in the dashboard's palette: plain text (snapshot texts never become markup),
// `font`, `colour`.
QLabel *dashboardLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

// The round icon button of the navigation bar and the sheets: a 44 × 44 circle of
// `surface` with a `line` border inside its edge and the symbol in cyan. Only the circle
// takes clicks.
class DashboardHudButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int diameter = 44;

    DashboardHudButton(const QString &symbol, const QString &label, const QString &id, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_symbol;
};

// A site chip of the site rail: a checkable rounded button with an optional dot, cyan
// while checked, at least 44 high, its title on one line at full width.
class DashboardChip final : public QAbstractButton
{
    Q_OBJECT

public:
    DashboardChip(const QString &title, const QString &id, std::optional<QColor> dot, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    std::optional<QColor> m_dot;
};

// A button of the page rail: the page's symbol, its title in up to two lines (no limit at
// accessibility sizes) and a cyan bar under the selected one.
class DashboardPageButton final : public QAbstractButton
{
    Q_OBJECT

public:
    DashboardPageButton(
        const QString &symbol, const QString &title, const QString &id, bool unlimitedLines, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The page chosen comes from the screen only; a click never toggles it here, so the
    // button of the page on show stays chosen when it is pressed again.
    void nextCheckState() override { }

private:
    QFont labelFont() const;
    int titleHeight(int width) const;
    const QPixmap &symbolPixmap(const QColor &colour) const;

    QString m_symbol;
    bool m_unlimitedLines;
    // The symbol as last drawn: the rail draws its buttons at every step of a scroll, and
    // the program's shared picture cache may have let the picture go meanwhile.
    mutable QPixmap m_symbolPixmap;
    mutable QColor m_symbolColour;
};

// The shared section card: a section header over `content`, on `surface` with a `line`
// border, rounded 20.
QWidget *dashboardPanel(
    const QString &index, const QString &title, const QString &subtitle, QWidget *content, QWidget *parent = nullptr);
// The shared metric block: a muted label over a value that shrinks to 0.65 before it is
// cut (two lines at accessibility sizes), on `raised` at 0.65, at least 76 high.
QWidget *dashboardMetric(const QString &label, const QString &value, const QString &id, QWidget *parent = nullptr);
// The compact label and value pair.
QWidget *dashboardInlineMetric(const QString &label, const QString &value, QWidget *parent = nullptr);
// A card of `fill` alone, rounded by `radius`, for contents laid out on it.
QWidget *dashboardFilledCard(qreal radius, QColor fill, QWidget *parent = nullptr);
// An explanatory line: 13 px, `muted`, wrapping.
QLabel *dashboardNote(const QString &text, QWidget *parent = nullptr);
// The empty state of every page and sheet where a list or chart has nothing to draw: "No
// data for this period", 13 px, `muted`, 12 above and below; named "dashboard-empty".
QLabel *dashboardEmpty(DesktopDashboardLanguage language, QWidget *parent = nullptr);
// The month card of the overview's last months and of the monthly sheet: the label (a
// year-month key) with "Through" and the day when `through` is given, the month's
// sessions, pageviews and active users, and "2 / 3 platforms reporting" while fewer
// platforms than expected have a record. Named "dashboard-month-" + `label`.
QWidget *dashboardMonthRow(const QString &label, std::optional<qint64> sessions, std::optional<qint64> views,
    std::optional<qint64> users, int coverage, int expected, const std::optional<QString> &through,
    DesktopDashboardLanguage language, QWidget *parent = nullptr);

} // namespace nvl
