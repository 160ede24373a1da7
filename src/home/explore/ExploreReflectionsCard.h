#pragma once

#include "home/landing/LandingPalette.h"
#include "platform/Clock.h"

#include <QAbstractButton>

namespace nvl {

class LandingEmblem;
class ReaderModel;

// The explore page's way to the reflections: a leaf, "Reflections" and its
// introduction beside the moving emblem of the meditation kind and an arrow, all in
// the reflections' green on a pale green card.
class ExploreReflectionsCard final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize emblemSize {190, 120};
    static constexpr LandingColorPair ink {0x416552, 0xABCAB9};
    static constexpr LandingColorPair surface {0xF0F5F1, 0x222D27};

    // `clock` times the emblem and must outlive the card.
    ExploreReflectionsCard(const ReaderModel &model, Clock &clock, QWidget *parent = nullptr);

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
    QColor inkColor() const;

    const ReaderModel &m_model;
    LandingEmblem *m_emblem;
};

} // namespace nvl
