#include "home/landing/LandingSectionHeading.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "model/ReaderModel.h"
#include "platform/ui/AccessibleHeading.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal spacing = 10;
constexpr qreal minimumGap = 8;

QFont numberFont()
{
    return LandingFonts::font(11, QFont::Medium, LandingFonts::Design::monospaced);
}

QFont titleFont()
{
    return LandingFonts::font(18, QFont::DemiBold);
}

QFont linkFont()
{
    return LandingFonts::font(11);
}

// The "View all" link: its text in link blue, dimmed while pressed.
class HeadingLink final : public QAbstractButton
{
public:
    HeadingLink(QString text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(std::move(text));
        setFont(linkFont());
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height()))};
    }
    qreal ascent() const { return QFontMetricsF(font()).ascent(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (isDown())
            painter.setOpacity(0.6);
        painter.setPen(LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::linkBlue));
        painter.drawText(QPointF(0, ascent()), text());
    }
};

} // namespace

LandingSectionHeading::LandingSectionHeading(
    const ReaderModel &model, QString number, QString title, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_number(std::move(number))
    , m_title(std::move(title))
{
    // Read as a heading, named by its title.
    setAccessibleName(m_title);
    markAsHeading(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action) {
        m_link = new HeadingLink(LandingCopy::text(u"viewAll"_s, model.language()) + u"  \u2197"_s, this);
        connect(m_link, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    }
}

qreal LandingSectionHeading::baseline() const
{
    return QFontMetricsF(titleFont()).ascent();
}

QSize LandingSectionHeading::sizeHint() const
{
    const QFontMetricsF number(numberFont());
    const QFontMetricsF title(titleFont());
    qreal width = number.horizontalAdvance(m_number) + spacing + title.horizontalAdvance(m_title) + minimumGap;
    if (m_link)
        width += m_link->sizeHint().width();
    return {int(std::ceil(width)), int(std::ceil(title.height()))};
}

QSize LandingSectionHeading::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void LandingSectionHeading::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    const QFontMetricsF number(numberFont());
    const QFontMetricsF title(titleFont());
    painter.setFont(numberFont());
    painter.setPen(palette.c(LandingPalette::linkBlue));
    painter.drawText(QPointF(0, baseline()), m_number);
    const qreal titleLeft = number.horizontalAdvance(m_number) + spacing;
    const qreal linkWidth = m_link ? m_link->width() + minimumGap : 0;
    painter.setFont(titleFont());
    painter.setPen(palette.c(LandingPalette::pageInk));
    painter.drawText(QPointF(titleLeft, baseline()),
        title.elidedText(m_title, Qt::ElideRight, std::max<qreal>(0, width() - titleLeft - linkWidth)));
}

void LandingSectionHeading::resizeEvent(QResizeEvent *event)
{
    placeLink();
    QWidget::resizeEvent(event);
}

void LandingSectionHeading::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void LandingSectionHeading::placeLink()
{
    if (!m_link)
        return;
    const QSize size = m_link->sizeHint();
    const qreal top = baseline() - static_cast<HeadingLink *>(m_link)->ascent();
    m_link->setGeometry(width() - size.width(), int(std::round(top)), size.width(), size.height());
}

} // namespace nvl
