#include "home/discover/DiscoverProfileCard.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal padding = 30;
constexpr qreal profileSpacing = 14;
constexpr qreal aboutTop = 6;
constexpr qreal aboutSpacing = 8;
constexpr qreal leastHeight = 250;
constexpr qreal cornerRadius = 16;
constexpr QSizeF portraitFrame {238, 250};

const QString themes = u"RESEARCH · PRACTICE · REFLECTION"_s;
const QString name = u"ORLEN\nBRAMEL K.M."_s;

// sRGB white 0.065: the same dark surface in light and dark appearance.
const QColor surface = QColor::fromRgbF(0.065f, 0.065f, 0.065f);

QColor white(qreal opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

LandingText themesText()
{
    return LandingText(themes, LandingFonts::font(10, QFont::Medium, LandingFonts::Design::standard, 1.1));
}

LandingText nameText()
{
    // A text layout breaks lines at line separators only, not at line feeds.
    QString lines = name;
    lines.replace(u'\n', QChar::LineSeparator);
    return LandingText(lines, LandingFonts::font(37, QFont::Black, LandingFonts::Design::standard, -1.1), -4);
}

QFont aboutFont()
{
    return LandingFonts::font(12, QFont::DemiBold);
}

} // namespace

DiscoverProfileCard::DiscoverProfileCard(const ReaderModel &model, std::optional<QImage> portrait, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_portrait(std::move(portrait))
{
    setObjectName(u"desktop-discover-about"_s);
    setAccessibleName(LandingCopy::text(u"about"_s, m_model.language()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

qreal DiscoverProfileCard::columnWidth(qreal width) const
{
    return std::max<qreal>(0, width - (m_portrait ? portraitFrame.width() : 0) - 2 * padding);
}

qreal DiscoverProfileCard::columnHeight(qreal width) const
{
    const qreal inner = columnWidth(width);
    const LandingText focus(LandingCopy::text(u"profileFocus"_s, m_model.language()), LandingFonts::font(14));
    return themesText().heightForWidth(inner) + profileSpacing + nameText().heightForWidth(inner) + profileSpacing
        + focus.heightForWidth(inner) + profileSpacing + aboutTop + QFontMetricsF(aboutFont()).height();
}

int DiscoverProfileCard::heightForWidth(int width) const
{
    return int(std::ceil(std::max(leastHeight, columnHeight(width) + 2 * padding)));
}

QSize DiscoverProfileCard::sizeHint() const
{
    const int width = 720;
    return {width, heightForWidth(width)};
}

QSize DiscoverProfileCard::minimumSizeHint() const
{
    const int width = int(2 * padding + 160 + (m_portrait ? portraitFrame.width() : 0));
    return {width, heightForWidth(width)};
}

void DiscoverProfileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, surface);
    painter.save();
    painter.setClipPath(shape);

    // The column is centred vertically, as the portrait is, when the card is taller than it.
    const qreal inner = columnWidth(width());
    qreal y = std::max(padding, (height() - columnHeight(width())) / 2);
    const LandingText themesLine = themesText();
    themesLine.draw(painter, QPointF(padding, y), inner, white(0.63));
    y += themesLine.heightForWidth(inner) + profileSpacing;
    const LandingText nameLines = nameText();
    nameLines.draw(painter, QPointF(padding, y), inner, Qt::white);
    y += nameLines.heightForWidth(inner) + profileSpacing;
    const LandingText focus(LandingCopy::text(u"profileFocus"_s, m_model.language()), LandingFonts::font(14));
    focus.draw(painter, QPointF(padding, y), inner, white(0.75));
    y += focus.heightForWidth(inner) + profileSpacing + aboutTop;

    const QFontMetricsF aboutMetrics(aboutFont());
    const QString about = LandingCopy::text(u"about"_s, m_model.language());
    painter.setFont(aboutFont());
    painter.setPen(Qt::white);
    painter.drawText(QPointF(padding, y + aboutMetrics.ascent()), about);
    const qreal arrow = std::ceil(QFontMetricsF(LandingFonts::font(10, QFont::DemiBold)).ascent());
    drawLandingSymbol(painter, u"arrow.up.right"_s,
        QRectF(padding + aboutMetrics.horizontalAdvance(about) + aboutSpacing, y + (aboutMetrics.height() - arrow) / 2,
            arrow, arrow),
        Qt::white);

    if (m_portrait) {
        const QRectF frame(
            QPointF(width() - portraitFrame.width(), (height() - portraitFrame.height()) / 2), portraitFrame);
        paintPortrait(painter, frame);
    }
    painter.restore();

    QPainterPath border;
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.strokePath(border, QPen(white(0.12), 1));
}

// The portrait fills its frame and is cut to it; its leading quarter fades in so that
// it melts into the card instead of standing on it as a box.
void DiscoverProfileCard::paintPortrait(QPainter &painter, const QRectF &frame) const
{
    const qreal ratio = devicePixelRatioF();
    QImage layer((frame.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF filled = QSizeF(m_portrait->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        layerPainter.drawImage(
            QRectF(QPointF((frame.width() - filled.width()) / 2, (frame.height() - filled.height()) / 2), filled),
            *m_portrait);
        QLinearGradient fade(QPointF(0, 0), QPointF(frame.width(), 0));
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.25, Qt::black);
        fade.setColorAt(1, Qt::black);
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layerPainter.fillRect(QRectF(QPointF(0, 0), frame.size()), fade);
    }
    painter.drawImage(frame.topLeft(), layer);
}

} // namespace nvl
