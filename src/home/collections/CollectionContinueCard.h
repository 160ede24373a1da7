#pragma once

#include "library/Entry.h"
#include "library/Language.h"

#include <QAbstractButton>
#include <QColor>

namespace nvl {

// The recent page's card of the most recently opened entry: the caption "Continue
// reading" with its arrow in the accent colour, the title, a bar of the reading
// progress and the line "<percent>%  ·  <category>", on a rounded surface of the accent
// at 7 % opacity. Pressing it opens the entry.
class CollectionContinueCard final : public QAbstractButton
{
    Q_OBJECT
public:
    // `progress` is the reading state's progress of the entry (0 when it has none).
    CollectionContinueCard(Entry entry, double progress, Language language, QColor accent, QColor primary,
        QColor secondary, QWidget *parent = nullptr);

    const Entry &entry() const { return m_entry; }
    // The line under the bar: the percentage cut toward zero, "%  ·  " and the category.
    QString progressLine() const;
    // The share of the bar that is filled, between 0 and 1.
    double barFraction() const;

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
    double m_progress;
    Language m_language;
    QColor m_accent;
    QColor m_primary;
    QColor m_secondary;
};

} // namespace nvl
