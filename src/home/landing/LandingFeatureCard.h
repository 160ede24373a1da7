#pragma once

#include "library/Entry.h"

#include <QAbstractButton>

namespace nvl {

class LandingActions;

// The large card of one library entry (the newest or chosen entry of a page): an
// eyebrow with the date, the title and up to four lines of summary beside an arrow, and
// the category, on a rounded surface. The whole card opens the entry; its context menu
// is the shared entry menu. A search excerpt is never shown here.
class LandingFeatureCard final : public QAbstractButton
{
    Q_OBJECT
public:
    // `actions` must outlive the card; `eyebrow` is the small label the page gives.
    LandingFeatureCard(const LandingActions &actions, Entry entry, QString eyebrow, QWidget *parent = nullptr);

    const Entry &entry() const { return m_entry; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout;
    Layout layOut(qreal width) const;

    const LandingActions &m_actions;
    Entry m_entry;
    QString m_eyebrow;
};

} // namespace nvl
