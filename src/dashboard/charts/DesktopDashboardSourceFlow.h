#pragma once

#include "dashboard/charts/SourceFlowModel.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace nvl {

class SourceFlowArea;

// The audience page's source flow: the traffic sources in a column on the left, the
// websites in a narrow column on the right and, between them, one curve per link as wide
// as its sessions. Picking a source keeps its curves bright, marks its row and lists its
// sessions per website; a button clears the pick.
//
// The pick belongs to the caller: the widget starts from `selected`, shows whatever
// setSelected() hands it, and reports each change the reader makes with selectedChanged.
// Source rows and curves are painted, and only where they are exposed, so ten thousand
// sources cost what a screenful costs; assistive technology still finds every row.
class DesktopDashboardSourceFlow final : public QWidget
{
    Q_OBJECT

public:
    DesktopDashboardSourceFlow(QList<DesktopDashboardSourceLink> links, std::optional<QString> selected,
        DesktopDashboardLanguage language, bool accessibilitySize = false, QWidget *parent = nullptr);
    // The same over a flow made beforehand, for instance on another thread: ten thousand
    // sources take long to group and order.
    DesktopDashboardSourceFlow(std::shared_ptr<const SourceFlowModel::Flow> flow, std::optional<QString> selected,
        DesktopDashboardLanguage language, QWidget *parent = nullptr);
    ~DesktopDashboardSourceFlow() override;

    const SourceFlowModel::Flow &flow() const { return *m_flow; }
    std::shared_ptr<const SourceFlowModel::Flow> sharedFlow() const { return m_flow; }
    DesktopDashboardLanguage language() const { return m_language; }
    const std::optional<QString> &selected() const { return m_selected; }
    // Takes the caller's value; reports nothing back.
    void setSelected(std::optional<QString> selected);

    // A tap on a row: picks its source, or clears the pick when it is the picked one.
    void toggle(qsizetype row);
    // The clear button's action.
    void clearSelection();

    // The display name of a source, and a row's total as shown.
    QString sourceName(const QString &key) const;
    QString total(qsizetype row) const;

    // Parts the tests look at.
    QAbstractButton *clearButton() const { return m_clear; }
    QWidget *area() const;
    // The selected source's per-website lines (each holds a name and a number label).
    QList<QWidget *> siteLines() const { return m_lines; }

    // Whether the curves of the part in view are all drawn: busy parts of a large canvas are
    // drawn in the background, and canvasDrawn tells when the last of them is shown.
    bool isCanvasDrawn() const;

Q_SIGNALS:
    void selectedChanged(const std::optional<QString> &selected);
    void canvasDrawn();

private:
    void choose(std::optional<QString> selected);
    void applySelection();

    std::shared_ptr<const SourceFlowModel::Flow> m_flow;
    DesktopDashboardLanguage m_language;
    std::optional<QString> m_selected;
    QAbstractButton *m_clear = nullptr;
    SourceFlowArea *m_area = nullptr;
    QWidget *m_linesBox = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QList<QWidget *> m_lines;
    mutable QHash<qsizetype, QString> m_totals;
};

} // namespace nvl
