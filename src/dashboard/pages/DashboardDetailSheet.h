#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/pages/DashboardRoutes.h"

#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <array>

class QComboBox;

namespace nvl {

class DashboardMonthList;

// The body of the dashboard's detail sheet: a scroll area with its bar shown, holding the
// header (the title and the close button "dashboard-detail-close") and the case's content,
// named "dashboard-detail-" + the case's raw value. It reads the report it is given and
// never changes it; closing and the comparison metric are the screen's, reached through
// the signals below.
class DashboardDetailSheet final : public QScrollArea
{
    Q_OBJECT

public:
    DashboardDetailSheet(DashboardDetail detail, DesktopDashboardReport report, DesktopDashboardLanguage language,
        const QString &comparison, QWidget *parent = nullptr);

    DashboardDetail detail() const { return m_detail; }

    // The comparison metrics, in the picker's order; a tag not among them shows the first.
    static const QStringList &comparisonTags();
    // Shows `tag`'s metric in every row without telling the screen (its own write comes back).
    void setComparison(const QString &tag);
    QComboBox *comparisonPicker() const { return m_picker; }
    // The monthly sheet's list of months, built as it scrolls into view; none on other sheets.
    DashboardMonthList *monthList() const { return m_months; }

Q_SIGNALS:
    void closeRequested();
    // The reader chose a metric in the picker.
    void comparisonChosen(const QString &tag);

private:
    void addHeader();
    void addMethodology();
    void addMonthly();
    void addComparison();
    void addSections();
    void showComparisonValues();

    DashboardDetail m_detail;
    DesktopDashboardReport m_report;
    DesktopDashboardLanguage m_language;
    QString m_comparison;
    QWidget *m_stack = nullptr;
    QComboBox *m_picker = nullptr;
    DashboardMonthList *m_months = nullptr;
};

// The monthly sheet's months: one block per month (the month card, the second row of
// figures, the average engagement line and a divider, 16 apart), 16 apart. Blocks are made
// when they come within a screen of the visible part of `scroller` and dropped when they
// leave it, so that 1,200 months open as fast as twelve. Every block of one kind (with or
// without the through note and the coverage line) has the same height, measured once per
// width, so the list's height is known before any block is made.
class DashboardMonthList final : public QWidget
{
    Q_OBJECT

public:
    DashboardMonthList(QList<DesktopDashboardReport::Month> months, DesktopDashboardLanguage language,
        QScrollArea *scroller, QWidget *parent = nullptr);

    int count() const { return int(m_months.size()); }
    // The block of month `index` when it is made, else none.
    QWidget *block(int index) const;
    int builtCount() const;
    // Where month `index`'s block starts, in the list.
    int top(int index) const { return m_tops.at(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeBlock(int index);
    int kind(int index) const;
    void measure();
    void fill();

    QList<DesktopDashboardReport::Month> m_months;
    DesktopDashboardLanguage m_language;
    QScrollArea *m_scroller;
    QList<int> m_tops;
    int m_height = 0;
    int m_measuredWidth = 0;
    // Block heights by kind; 0 until measured.
    std::array<int, 4> m_kindHeights {};
    QList<QWidget *> m_blocks;
};

} // namespace nvl
