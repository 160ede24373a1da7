#include "dashboard/kit/DesktopDashboardMetricTile.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardFonts.h"
#include "platform/ui/FittedText.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"
#include "platform/ui/TextStyles.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

using DesktopDashboardTheme::withOpacity;

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

// Qt's drop shadow renders the tile and blurs it again at every paint, also when the
// screen only scrolls, and that blur is the dearest part of drawing the overview. What it
// draws changes only with the tile's size, value and looks, so it is drawn once into an
// image, exactly as Qt's effect draws it, and that image is drawn from then on.
class DesktopDashboardMetricTile::KeptShadow final : public QGraphicsDropShadowEffect
{
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    // The tile changed: the next paint draws it afresh.
    void forget() { m_drawn = QImage(); }

protected:
    void draw(QPainter *painter) override
    {
        const QTransform transform = painter->worldTransform();
        if (transform.type() > QTransform::TxTranslate) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
        // Where Qt's effect draws, in the painter's device: the tile grown by the shadow.
        const QRect area
            = boundingRectFor(transform.mapRect(sourceBoundingRect(Qt::LogicalCoordinates))).toAlignedRect();
        const qreal ratio = painter->device()->devicePixelRatio();
        if (m_drawn.isNull() || m_drawn.deviceIndependentSize() != QSizeF(area.size())
            || m_drawn.devicePixelRatio() != ratio) {
            m_drawn = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_drawn.setDevicePixelRatio(ratio);
            m_drawn.fill(Qt::transparent);
            QPainter keeper(&m_drawn);
            // Qt's effect draws at device positions with the world transform undone; the
            // window moves that area to the image's origin.
            keeper.setWindow(QRect(area.topLeft(), area.size()));
            keeper.setViewport(QRect(QPoint(0, 0), area.size()));
            QGraphicsDropShadowEffect::draw(&keeper);
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(area.topLeft(), m_drawn);
        painter->restore();
    }

private:
    QImage m_drawn;
};

DesktopDashboardMetricTile::Measures DesktopDashboardMetricTile::measures(bool featured)
{
    if (featured)
        return {146, 19, 1.25, 0.12, 0.06};
    return {126, 16, 1, 0.065, 0.025};
}

DesktopDashboardMetricTile::DesktopDashboardMetricTile(const QString &title, const QString &value,
    const QString &symbol, const QColor &accent, bool featured, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_accent(accent)
    , m_featured(featured)
    , m_numberSize(scaledMetric(baseNumberSize, TextStyle::title, TextSizeSetting::current()))
    , m_titleLabel(new QLabel(title))
    , m_value(new FittedText(value))
{
    installDashboardAccessibility();
    const Measures measure = measures(featured);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumHeight(measure.minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto *symbolLabel = new QLabel;
    symbolLabel->setFixedSize(16, 16);
    symbolLabel->setAlignment(Qt::AlignCenter);
    symbolLabel->setPixmap(SymbolIcons::pixmap(symbol, accent, QSize(13, 13), devicePixelRatioF()));
    setDashboardAccessibleKind(symbolLabel, DashboardAccessibleKind::decorative);

    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setFont(dashboardFont(12, QFont::Medium));
    m_titleLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setTextColour(m_titleLabel, theme::secondary);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(symbolLabel, 0, Qt::AlignTop);
    header->addWidget(m_titleLabel, 1, Qt::AlignTop);

    // The ordinary family stands in for a rounded one, which Linux desktops lack; its
    // digits are tabular, so figures keep their width without a font feature.
    m_value->setFont(dashboardFont(m_numberSize * measure.valueScale, QFont::DemiBold));
    m_value->setMaximumLines(isAccessibilitySize(TextSizeSetting::current()) ? 2 : 1);
    m_value->setMinimumScale(minimumValueScale);
    m_value->setColor(theme::ink);

    auto *content = new QVBoxLayout(this);
    content->setContentsMargins(measure.padding, measure.padding, measure.padding, measure.padding);
    content->setSpacing(17);
    content->addLayout(header);
    content->addWidget(m_value);
    content->addStretch(1);

    auto *shadow = new KeptShadow(this);
    shadow->setColor(withOpacity(accent, measure.shadowOpacity));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 5);
    setGraphicsEffect(shadow);
}

const QString &DesktopDashboardMetricTile::value() const
{
    return m_value->text();
}

void DesktopDashboardMetricTile::setValue(const QString &value)
{
    m_value->setText(value);
    forgetShadow();
}

void DesktopDashboardMetricTile::forgetShadow()
{
    // Whoever sets another effect in its place keeps that one's drawing to it.
    if (auto *shadow = dynamic_cast<KeptShadow *>(graphicsEffect()))
        shadow->forget();
}

void DesktopDashboardMetricTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    forgetShadow();
}

void DesktopDashboardMetricTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    forgetShadow();
}

void DesktopDashboardMetricTile::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    const Measures measure = measures(m_featured);
    const QRectF frame(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);

    painter.fillPath(shape, theme::surface);
    QLinearGradient wash(frame.topLeft(), frame.bottomRight());
    wash.setColorAt(0, withOpacity(m_accent, measure.washOpacity));
    wash.setColorAt(1, withOpacity(m_accent, 0));
    painter.fillPath(shape, wash);

    // The border lies inside the edge: its centre line is half its width in.
    constexpr double border = 0.85;
    QLinearGradient borderColours(frame.topLeft(), frame.bottomRight());
    borderColours.setColorAt(0, withOpacity(m_accent, 0.36));
    borderColours.setColorAt(0.5, withOpacity(theme::line, 0.7));
    borderColours.setColorAt(1, withOpacity(theme::line, 0.45));
    QPainterPath inner;
    const QRectF innerFrame = frame.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    inner.addRoundedRect(innerFrame, cornerRadius - border / 2, cornerRadius - border / 2);
    painter.strokePath(inner, QPen(QBrush(borderColours), border));

    QPainterPath bar;
    bar.addRoundedRect(QRectF(measure.padding, 0, 27, 2), 1, 1);
    painter.fillPath(bar, withOpacity(m_accent, 0.8));
}

} // namespace nvl
