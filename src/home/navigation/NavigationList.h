#pragma once

#include "home/navigation/DesktopNavigationSnapshot.h"
#include "home/navigation/NavigationMotif.h"

#include <QList>
#include <QPoint>
#include <QScrollArea>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nvl {

class NavigationRow;

// A section's header in the directory's list: its place in the list as two digits in
// the accent, its title, and the number of its links shown now, over a rule.
class NavigationSectionHeader final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bottomPadding = 16;

    NavigationSectionHeader(
        QString number, QString title, QString count, const NavigationColors &colors, QWidget *parent = nullptr);

    const QString &number() const { return m_number; }
    const QString &title() const { return m_title; }
    const QString &count() const { return m_count; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal titleWidth(int width) const;

    QString m_number;
    QString m_title;
    QString m_count;
    const NavigationColors &m_colors;
};

// The directory's link list, the same on wide and narrow pages: a heading with the
// number of links listed, the empty state when nothing is, and a block per section
// with its header, its groups' headings and their rows.
//
// Rows are made by the screenful: the list plans every item but builds widgets only
// down to two screens below what is in view, and builds more as the view comes near
// the end of what is built, so that a large directory shows as fast as a small one.
class NavigationList final : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int maximumWidth = 1100;
    static constexpr int horizontalPadding = 30;
    static constexpr int verticalPadding = 26;

    struct Content
    {
        QString headingTitle;
        QString headingCount;
        QList<DesktopNavigationSection> sections;
        // The empty state's title, description and reset button.
        QString emptyTitle;
        QString emptyHint;
        QString resetText;
    };

    using OpenLink = std::function<void(const DesktopNavigationLink &)>;
    using ShowMenu = std::function<void(const DesktopNavigationLink &, const QPoint &globalPosition)>;
    using Reset = std::function<void()>;

    NavigationList(
        const NavigationColors &colors, OpenLink open, ShowMenu menu, Reset reset, QWidget *parent = nullptr);

    // Replaces what the list shows and takes it back to its top; a lead in view stays.
    void setContent(Content content);
    // Puts `lead` above the column, spanning the list's width, so that it scrolls away with
    // the rows; null takes the lead out again. The list owns the lead while it holds it.
    void setLead(QWidget *lead);
    // The lead taken out of the list (its parent is then the list's content), or null.
    QWidget *takeLead();
    QWidget *lead() const { return m_lead; }
    // Colours changed: labels take them again, painted parts repaint.
    void applyColors();

    // The parts built so far, for tests.
    QLabel *headingTitle() const { return m_headingTitle; }
    QLabel *headingCount() const { return m_headingCount; }
    // Null unless the list is empty.
    QWidget *emptyView() const { return m_empty; }
    QPushButton *resetButton() const { return m_resetButton; }
    QList<NavigationRow *> rows() const;
    QList<NavigationSectionHeader *> sectionHeaders() const;
    QStringList groupHeadings() const;
    // The links planned, built or not.
    qsizetype plannedLinks() const { return m_plannedLinks; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item
    {
        enum class Kind { sectionHeader, groupHeading, link, gap };
        Kind kind;
        int sectionIndex = 0;
        const DesktopNavigationSection *section = nullptr;
        const DesktopNavigationGroup *group = nullptr;
        const DesktopNavigationLink *link = nullptr;
    };

    void plan();
    void clearItems();
    QWidget *buildHeading();
    QWidget *buildEmptyView();
    // Builds items until two screens below the view are filled, or none is left.
    void buildAhead();
    void buildItem(const Item &item);
    int columnWidth() const;
    int heightOf(QWidget *widget) const;

    const NavigationColors &m_colors;
    OpenLink m_open;
    ShowMenu m_menu;
    Reset m_onReset;

    Content m_content;
    QList<Item> m_plan;
    qsizetype m_plannedLinks = 0;
    qsizetype m_built = 0;
    // The height of everything built, at the column width it was measured for.
    int m_builtHeight = 0;
    int m_measuredWidth = -1;
    QList<QWidget *> m_items;

    QVBoxLayout *m_canvas = nullptr;
    QWidget *m_lead = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_heading = nullptr;
    QLabel *m_headingTitle = nullptr;
    QLabel *m_headingCount = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_resetButton = nullptr;
};

} // namespace nvl
