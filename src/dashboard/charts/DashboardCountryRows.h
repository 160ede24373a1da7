#pragma once

#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;

namespace nvl {

// What one row of the country list shows.
struct DashboardCountryLine
{
    QString name;
    // The shown value through the integer format, "—" when there is none.
    QString value;
    // The row has no point: it carries the "Unlocated" tag.
    bool unlocated = false;

    friend bool operator==(const DashboardCountryLine &, const DashboardCountryLine &) = default;
};

// One country's button: its name with the "Unlocated" tag, the shown value and a chevron,
// on the selected background when its country is chosen, over a divider.
class DashboardCountryRow final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int minimumHeight = 50;
    static constexpr int dividerHeight = 1;

    DashboardCountryRow(DashboardCountryLine line, const QString &tag, QWidget *parent);

    const DashboardCountryLine &line() const { return m_line; }
    // The row's height at `width`, divider included: the wrapped name, at least 50.
    static int heightFor(const DashboardCountryLine &line, const QString &tag, int width);
    // The name's lines as the row draws them at `width`: broken between words only, a word
    // wider than the row cut short with "…".
    static QStringList nameLines(const DashboardCountryLine &line, const QString &tag, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click never toggles the row by itself.
    void nextCheckState() override { }

private:
    DashboardCountryLine m_line;
    QString m_tag;
};

// The country list's rows, made as they come into view: thousands of rows cost what a
// screenful costs. Rows are measured in order only as far down as the part in view
// reaches (the rows below count at the height of a one-line row until then), and a
// row's button is made when it comes within a screenful of the view. The part in view
// is the list's frame within the viewport of its nearest scroll area, else within its
// window; the list follows that scroll area's scroll bars and the moves and resizes of
// every widget between them.
class DashboardCountryRows final : public QWidget
{
    Q_OBJECT

public:
    using Row = DesktopDashboardMapReport::Row;
    using Choose = std::function<void(const Row &)>;

    DashboardCountryRows(DesktopDashboardLanguage language, Choose choose, QWidget *parent = nullptr);

    // The rows to list (shared with the report), in their order, with the website whose
    // value they show (none: the sum) and the chosen country. Every row button is dropped
    // and the ones in view are made again.
    void setRows(QList<Row> rows, std::optional<QString> site, std::optional<QString> selected);
    // A new chosen country: only the buttons of the old and the new one change.
    void setSelected(const std::optional<QString> &country);

    qsizetype count() const { return m_rows.size(); }
    const QList<Row> &rows() const { return m_rows; }
    // The buttons made so far, in list order, and how many were made since setRows().
    QList<DashboardCountryRow *> madeRows() const;
    int rowsMade() const { return m_made; }
    // "dashboard-world-country-" and the row's id in lower case.
    static QString identifier(const Row &row);
    // The value a row shows: the chosen website's value, else the sum of every value
    // (none when one is absent or the sum overflows).
    static std::optional<qint64> shownValue(const Row &row, const std::optional<QString> &site);

    // Measures and makes the rows the view reaches; called whenever it may have moved.
    void reveal();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Measured
    {
        DashboardCountryLine line;
        int top = 0;
        int height = 0;
    };

    DashboardCountryLine lineOf(const Row &row) const;
    int measuredBottom() const { return m_measured.empty() ? 0 : m_measured.back().top + m_measured.back().height; }
    // The part of the list in view, in its own coordinates; empty when nothing is.
    QRect visiblePart() const;
    void measureDown(int bottom);
    void make(qsizetype index);
    void dropRows();
    void watchAncestors();
    void stopWatching();

    DesktopDashboardLanguage m_language;
    Choose m_choose;
    QString m_tag;
    QList<Row> m_rows;
    std::optional<QString> m_site;
    std::optional<QString> m_selected;
    // The width the measures hold for, and the rows measured so far, top to bottom.
    int m_measuredWidth = -1;
    std::vector<Measured> m_measured;
    std::vector<QPointer<DashboardCountryRow>> m_buttons;
    int m_made = 0;
    QPointer<QAbstractScrollArea> m_area;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace nvl
