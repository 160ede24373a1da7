#pragma once

#include "home/collections/CollectionEntries.h"
#include "library/Entry.h"
#include "library/Language.h"

#include <QAbstractButton>
#include <QColor>
#include <array>
#include <utility>

namespace nvl {

// The row of one entry on a collection page, or its card: the kicker (the category, or
// the shelf's name when the category is empty) in the accent colour, the title, the
// summary, and at the trailing edge the date text and an arrow. Style "compact" sets a
// smaller title without the summary and pads 12 above and below instead of 20; the
// list styles close the row with a divider; a card pads 22 on every side on a rounded
// surface and has no divider. Texts are painted as plain text; the whole rectangle
// answers clicks.
class CollectionRow final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Form { row, compactRow, card };

    struct Colors
    {
        QColor accent;
        QColor primary;
        QColor secondary;
        QColor tertiary;
        QColor divider;
    };

    CollectionRow(Entry entry, Form form, Language language, Colors colors, QWidget *parent = nullptr);

    const Entry &entry() const { return m_entry; }
    Form form() const { return m_form; }
    // The form of a row in a display style: cards and grid show cards.
    static Form formOf(CollectionStyle style);

    // What the row shows, for tests.
    QString kicker() const;
    bool showsSummary() const;
    int titlePixelSize() const;
    bool hasDivider() const { return m_form != Form::card; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout;
    Layout layOut(qreal width) const;

    Entry m_entry;
    Form m_form;
    Language m_language;
    Colors m_colors;
    // The row never changes once made: the last widths asked for and their heights, as a
    // list asks for the same few widths again and again while it lays out.
    mutable std::array<std::pair<int, int>, 4> m_measured {{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable size_t m_nextMeasure = 0;
};

} // namespace nvl
