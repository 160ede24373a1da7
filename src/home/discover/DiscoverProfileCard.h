#pragma once

#include <QAbstractButton>
#include <QImage>
#include <optional>

namespace nvl {

class ReaderModel;

// The author's card at the top of the discover page: a line of themes, the name, the
// focus of the work and an "about" link, with the half-length portrait fading in on
// the trailing side. It is drawn in white on a near-black surface in both appearances.
class DiscoverProfileCard final : public QAbstractButton
{
    Q_OBJECT
public:
    // Without `portrait` the text column takes the whole width.
    DiscoverProfileCard(const ReaderModel &model, std::optional<QImage> portrait, QWidget *parent = nullptr);

    bool showsPortrait() const { return m_portrait.has_value(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal columnWidth(qreal width) const;
    qreal columnHeight(qreal width) const;
    void paintPortrait(QPainter &painter, const QRectF &frame) const;

    const ReaderModel &m_model;
    std::optional<QImage> m_portrait;
};

} // namespace nvl
