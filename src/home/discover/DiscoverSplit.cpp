#include "home/discover/DiscoverSplit.h"

#include "home/landing/LandingPalette.h"

#include <QPainter>

namespace nvl {

namespace {

constexpr int hairlineWidth = 1;

} // namespace

DiscoverSplit::DiscoverSplit(QWidget *leading, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_leading(leading)
    , m_trailing(trailing)
{
    m_leading->setParent(this);
    m_trailing->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

bool DiscoverSplit::fitsSideBySide(int width)
{
    return width >= leadingMinimum + 2 * spacing + hairlineWidth + trailingMinimum;
}

// Side by side the blocks share the width evenly, each kept at its least width.
DiscoverSplit::Columns DiscoverSplit::columns(int width)
{
    const int shared = width - 2 * spacing - hairlineWidth;
    int leading = std::max(leadingMinimum, shared / 2);
    if (shared - leading < trailingMinimum)
        leading = shared - trailingMinimum;
    return {leading, shared - leading};
}

int DiscoverSplit::heightOf(const QWidget *block, int width)
{
    return block->hasHeightForWidth() ? block->heightForWidth(width) : block->sizeHint().height();
}

int DiscoverSplit::heightForWidth(int width) const
{
    if (!fitsSideBySide(width))
        return heightOf(m_leading, width) + spacing + heightOf(m_trailing, width);
    const Columns split = columns(width);
    return std::max(heightOf(m_leading, split.leading), heightOf(m_trailing, split.trailing));
}

QSize DiscoverSplit::sizeHint() const
{
    const int width = 800;
    return {width, heightForWidth(width)};
}

QSize DiscoverSplit::minimumSizeHint() const
{
    const int width = trailingMinimum;
    return {width, heightForWidth(width)};
}

void DiscoverSplit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBlocks();
}

void DiscoverSplit::placeBlocks()
{
    if (!fitsSideBySide(width())) {
        const int leadingHeight = heightOf(m_leading, width());
        m_leading->setGeometry(0, 0, width(), leadingHeight);
        m_trailing->setGeometry(0, leadingHeight + spacing, width(), heightOf(m_trailing, width()));
        return;
    }
    const Columns split = columns(width());
    m_leading->setGeometry(0, 0, split.leading, heightOf(m_leading, split.leading));
    m_trailing->setGeometry(
        split.leading + 2 * spacing + hairlineWidth, 0, split.trailing, heightOf(m_trailing, split.trailing));
}

void DiscoverSplit::paintEvent(QPaintEvent *)
{
    if (!isSideBySide())
        return;
    QPainter painter(this);
    painter.fillRect(QRect(columns(width()).leading + spacing, 0, hairlineWidth, height()),
        LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::hairline));
}

} // namespace nvl
