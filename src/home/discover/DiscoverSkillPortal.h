#pragma once

#include "platform/Clock.h"

#include <QAbstractButton>

namespace nvl {

class LandingEmblem;
class ReaderModel;

// The discover page's way into the skill library: "AI Skill", what skills are and a
// "browse" link beside the moving emblem of the ai section, on a rounded card.
class DiscoverSkillPortal final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize emblemSize {200, 110};

    // `clock` times the emblem and must outlive the portal.
    DiscoverSkillPortal(const ReaderModel &model, Clock &clock, QWidget *parent = nullptr);

    LandingEmblem *emblem() const { return m_emblem; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal textWidth(qreal width) const;
    qreal textHeight(qreal width) const;
    QColor violet() const;

    const ReaderModel &m_model;
    LandingEmblem *m_emblem;
};

} // namespace nvl
