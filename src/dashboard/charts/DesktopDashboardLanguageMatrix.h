#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <optional>

namespace nvl {

// One value of the language matrix: the views of a website (or one of its sections) in one
// content language; none when the report has no number for it.
struct DesktopDashboardLanguageCell
{
    QString site;
    std::optional<QString> section;
    QString title;
    QString language;
    std::optional<qint64> value;

    // "site/section", "site/" without a section.
    QString rowID() const { return site + QLatin1Char('/') + section.value_or(QString()); }
    QString id() const { return rowID() + QLatin1Char('/') + language; }
    bool operator==(const DesktopDashboardLanguageCell &) const = default;
};

namespace LanguageMatrixModel {

// The codes of languageOrder of which some cell speaks, whatever its value.
QStringList columns(const QList<DesktopDashboardLanguageCell> &cells);
// The row ids in order of first appearance.
QStringList rows(const QList<DesktopDashboardLanguageCell> &cells);
// The largest value of all cells, columns or not; 1 when none or below 1.
qint64 maximum(const QList<DesktopDashboardLanguageCell> &cells);
// The first cell of a row in a language.
std::optional<DesktopDashboardLanguageCell> cell(
    const QList<DesktopDashboardLanguageCell> &cells, const QString &rowID, const QString &language);
// The tint's opacity: √(v ÷ m) × 0.25 + 0.07, 0.04 for a missing value.
double tint(std::optional<qint64> value, qint64 maximum);

} // namespace LanguageMatrixModel

// The content page's heat grid: one row per website or section, one column per content
// language, each tile tinted by the row's website the stronger the more views it holds.
// The column of `selectedLanguage` is highlighted. Scrolls sideways when the columns are
// wider than its box.
class DesktopDashboardLanguageMatrix final : public QScrollArea
{
    Q_OBJECT

public:
    DesktopDashboardLanguageMatrix(QList<DesktopDashboardLanguageCell> cells, const QString &selectedLanguage,
        DesktopDashboardLanguage language, bool accessibilityTextSize = false, QWidget *parent = nullptr);

    // The tiles, row by row (accessible name and value, text, tint, highlight).
    QList<QWidget *> tiles() const { return m_tiles; }
    QList<QWidget *> headers() const { return m_headers; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Narrows the title column to the box where that spares a scroll, and fits the height.
    void fit();

    int m_titleWidth = 112;
    bool m_titlesFitted = false;
    // The header's spacer and the rows' title cells: the title column.
    QList<QWidget *> m_titleCells;
    QList<QWidget *> m_tiles;
    QList<QWidget *> m_headers;
};

} // namespace nvl
