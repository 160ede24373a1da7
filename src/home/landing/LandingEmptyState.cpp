#include "home/landing/LandingEmptyState.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSymbol.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

QFont titleFont()
{
    return LandingFonts::font(16, QFont::DemiBold);
}

QFont hintFont()
{
    return LandingFonts::font(12);
}

qreal textHeight(const QFont &font, const QString &text, int width)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width, 1), 1e6), textFlags, text).height();
}

} // namespace

LandingEmptyState::LandingEmptyState(Language language, QWidget *parent)
    : QWidget(parent)
    , m_title(LandingCopy::text(u"noResults"_s, language))
    , m_hint(LandingCopy::text(u"trySearch"_s, language))
{
    setObjectName(u"landing-empty-state"_s);
    setAccessibleName(m_title);
    setAccessibleDescription(m_hint);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int LandingEmptyState::heightForWidth(int width) const
{
    const qreal height = 2 * verticalPadding + symbolSize + 2 * spacing + textHeight(titleFont(), m_title, width)
        + textHeight(hintFont(), m_hint, width);
    return int(std::ceil(height));
}

QSize LandingEmptyState::sizeHint() const
{
    const int width = 360;
    return {width, heightForWidth(width)};
}

QSize LandingEmptyState::minimumSizeHint() const
{
    const int width = 160;
    return {width, heightForWidth(width)};
}

void LandingEmptyState::paintEvent(QPaintEvent *)
{
    const QColor muted = LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::mutedText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal top = verticalPadding;
    drawLandingSymbol(
        painter, u"magnifyingglass"_s, QRectF((width() - symbolSize) / 2.0, top, symbolSize, symbolSize), muted);
    top += symbolSize + spacing;
    painter.setPen(muted);
    for (const auto &[font, text] : {std::pair {titleFont(), m_title}, std::pair {hintFont(), m_hint}}) {
        const qreal height = textHeight(font, text, width());
        painter.setFont(font);
        painter.drawText(QRectF(0, top, width(), height), textFlags, text);
        top += height + spacing;
    }
}

void LandingEmptyState::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

LandingMutedLine::LandingMutedLine(QString text, QFont font, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setFont(font);
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LandingMutedLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

void LandingMutedLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::mutedText));
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void LandingMutedLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace nvl
