#pragma once

#include "skills/SkillSearchHit.h"

#include <QAbstractButton>

namespace nvl {

// The row of one skill hit of the explore search: the "AI Skill" tag, the hit's title
// and up to three lines of its excerpt, over a hairline rule. The whole row is the
// button; what it opens is the landing view's business.
class ExploreSkillRow final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ExploreSkillRow(SkillSearchHit hit, QWidget *parent = nullptr);

    const SkillSearchHit &hit() const { return m_hit; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SkillSearchHit m_hit;
};

} // namespace nvl
