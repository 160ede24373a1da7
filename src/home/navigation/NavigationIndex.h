#pragma once

#include "home/navigation/NavigationMotif.h"

#include <QAbstractButton>
#include <QString>
#include <optional>

namespace nvl {

// One choice of the directory's section index: a section (or all of them, without an
// id), its title and the number of its links, whatever the search.
struct NavigationIndexItem
{
    std::optional<QString> sectionId;
    QString title;
    qsizetype count = 0;

    bool operator==(const NavigationIndexItem &) const = default;
};

// An entry of the index column on wide pages: the title, wrapped to its full height,
// with the count as a grouped number at its trailing edge; tinted in the accent and
// checked while its section is the chosen one.
class NavigationIndexEntry final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 11;
    static constexpr int minimumHeight = 36;

    NavigationIndexEntry(
        NavigationIndexItem item, bool selected, const NavigationColors &colors, QWidget *parent = nullptr);

    const NavigationIndexItem &item() const { return m_item; }
    // The count as the entry shows it.
    QString countText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A press chooses; the page sets the check mark from the choice.
    void nextCheckState() override { }

private:
    QFont titleFont() const;

    NavigationIndexItem m_item;
    const NavigationColors &m_colors;
};

// A chip of the row that stands for the index on narrow pages: the title, two blanks
// and the count as plain digits, on one line.
class NavigationChip final : public QAbstractButton
{
    Q_OBJECT

public:
    NavigationChip(NavigationIndexItem item, bool selected, const NavigationColors &colors, QWidget *parent = nullptr);

    const NavigationIndexItem &item() const { return m_item; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override { }

private:
    QFont labelFont() const;

    NavigationIndexItem m_item;
    const NavigationColors &m_colors;
};

} // namespace nvl
