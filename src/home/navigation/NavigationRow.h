#pragma once

#include "home/navigation/DesktopNavigationSnapshot.h"
#include "home/navigation/NavigationMotif.h"

#include <QAbstractButton>

namespace nvl {

// A link of the directory's list: its title and summary wrapped to their full height,
// the host below them in the accent (cut in the middle when too long), and an arrow at
// the trailing edge, over a hairline. The whole row is one button; the page decides
// what a press and the context menu do.
class NavigationRow final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int verticalPadding = 18;
    static constexpr int lineGap = 7;
    static constexpr int arrowGap = 20;
    static constexpr int arrowSize = 11;

    NavigationRow(DesktopNavigationLink link, const NavigationColors &colors, QWidget *parent = nullptr);

    const DesktopNavigationLink &link() const { return m_link; }
    // The host line: the address's host, or the whole address when it has none.
    QString hostText() const;
    bool showsSummary() const { return !m_link.summary.isEmpty(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal textWidth(int width) const;

    DesktopNavigationLink m_link;
    const NavigationColors &m_colors;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace nvl
