#include "home/landing/LandingPartnerTile.h"

#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "model/ReaderModel.h"
#include "platform/Url.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

namespace nvl {

namespace {

constexpr qreal topPadding = 12;
constexpr qreal leastHeight = 65;
constexpr qreal spacing = 7;

QFont nameFont()
{
    QFont font = LandingFonts::font(18, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QFont captionFont()
{
    return LandingFonts::font(11);
}

qreal stackHeight()
{
    return QFontMetricsF(nameFont()).height() + spacing + QFontMetricsF(captionFont()).height();
}

} // namespace

LandingPartnerTile::LandingPartnerTile(ReaderModel &model, QString name, QString caption, QString url, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_name(std::move(name))
    , m_caption(std::move(caption))
    , m_url(std::move(url))
{
    setAccessibleName(m_name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &LandingPartnerTile::openSite);
}

void LandingPartnerTile::openSite()
{
    const Url url(m_url);
    // The model ignores what is not a web link.
    if (url.isValid())
        m_model.openLinkedWeb(url);
}

QSize LandingPartnerTile::sizeHint() const
{
    const qreal width = std::max(
        QFontMetricsF(nameFont()).horizontalAdvance(m_name), QFontMetricsF(captionFont()).horizontalAdvance(m_caption));
    return {int(std::ceil(width)), int(std::ceil(topPadding + std::max(leastHeight, stackHeight())))};
}

QSize LandingPartnerTile::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void LandingPartnerTile::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    if (isDown())
        painter.setOpacity(0.6);
    const qreal frameHeight = height() - topPadding;
    painter.fillRect(QRectF(0, topPadding, width(), 1), palette.c(LandingPalette::hairline));

    const QFontMetricsF name(nameFont());
    const QFontMetricsF caption(captionFont());
    const qreal top = topPadding + (frameHeight - stackHeight()) / 2;
    painter.setFont(nameFont());
    painter.setPen(palette.c(LandingPalette::pageInk));
    painter.drawText(QPointF(0, top + name.ascent()), name.elidedText(m_name, Qt::ElideRight, width()));
    painter.setFont(captionFont());
    painter.setPen(palette.c(LandingPalette::mutedText));
    painter.drawText(QPointF(0, top + name.height() + spacing + caption.ascent()),
        caption.elidedText(m_caption, Qt::ElideRight, width()));
}

void LandingPartnerTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
