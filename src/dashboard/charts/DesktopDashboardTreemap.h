#pragma once

#include "dashboard/charts/TreemapLayout.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace nvl {

class TreemapPanel;

// The content page's treemap: a 236-point panel with one block per website sized by its
// views and, inside, one tile per section; below it the three sections with the most views.
// A tile or a row hands its section to `select`. Nothing is kept beyond the inputs.
class DesktopDashboardTreemap final : public QWidget
{
    Q_OBJECT

public:
    using Select = std::function<void(const DesktopDashboardContentTile &)>;

    DesktopDashboardTreemap(QList<DesktopDashboardContentTile> tiles, const QString &label,
        DesktopDashboardLanguage language, Select select, QWidget *parent = nullptr);
    ~DesktopDashboardTreemap() override;

    const QList<DesktopDashboardContentTile> &tiles() const { return m_tiles; }
    DesktopDashboardLanguage language() const { return m_language; }
    // The panel, and its section tiles in map order (laid out with the panel).
    QWidget *panel() const;
    QList<QAbstractButton *> sectionTiles() const;
    // The rows of the top list.
    QList<QAbstractButton *> rows() const { return m_rows; }
    // The map as last laid out.
    const TreemapLayout::SiteMap &map() const;

    void choose(const DesktopDashboardContentTile &tile) const;

private:
    QList<DesktopDashboardContentTile> m_tiles;
    DesktopDashboardLanguage m_language;
    Select m_select;
    TreemapPanel *m_panel = nullptr;
    QList<QAbstractButton *> m_rows;
};

} // namespace nvl
