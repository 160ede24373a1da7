#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QAbstractButton;

namespace nvl {

class LandingSelection;

// A row of text tabs bound to a selection: pressing a tab stores its value; the tab
// whose value equals the selection is underlined, semibold and checked (the selected
// state for assistive technology). Tabs are told apart by value, so two tabs may share
// a title. The rail neither scrolls nor wraps.
class LandingTabRail final : public QWidget
{
    Q_OBJECT
public:
    // A shown title and the value the selection holds; values are distinct in one rail.
    using Tab = std::pair<QString, QString>;

    // `selection` must outlive the rail.
    LandingTabRail(QList<Tab> tabs, LandingSelection &selection, QWidget *parent = nullptr);

    // The tab buttons in the order of the list.
    QList<QAbstractButton *> tabButtons() const { return m_buttons; }

private:
    QList<QAbstractButton *> m_buttons;
};

} // namespace nvl
