/*
 * Measures and paints one link of the directory as a button without child widgets. heightForWidth
 * lays the texts out for a width and remembers the result, sizeHint answers from that, and
 * paintEvent lays the same texts out again to draw them. Measuring and painting must use the same
 * fonts, gaps and column, or the text no longer fits the row's height.
 */
#include "home/navigation/NavigationRow.h"

#include "home/landing/LandingFonts.h"
#include "home/navigation/NavigationTextLayout.h"
#include "platform/ui/SymbolIcons.h"

#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QFont titleFont()
{
    return LandingFonts::font(15, QFont::DemiBold);
}

QFont summaryFont()
{
    return LandingFonts::font(13);
}

QFont hostFont()
{
    return LandingFonts::font(10, QFont::Normal, LandingFonts::Design::monospaced);
}

constexpr qreal summaryLineSpacing = 3;

} // namespace

NavigationRow::NavigationRow(DesktopNavigationLink link, const NavigationColors &colors, QWidget *parent)
    : QAbstractButton(parent)
    , m_link(std::move(link))
    , m_colors(colors)
{
    setObjectName(u"navigation-link-"_s + m_link.id);
    setCursor(Qt::PointingHandCursor);
    // A click does not take the focus, so pressing the row with the mouse does not bring up the
    // ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A button's text reads a single ampersand as a shortcut mark, so "R&D" is stored as "R&&D".
    // Painting uses the link's own title and never shows the doubled sign.
    setText(QString(m_link.title).replace(u'&', u"&&"_s));
    // One element for assistive technology: what the row shows, in its order.
    QStringList parts {m_link.title.trimmed()};
    if (showsSummary())
        parts.append(m_link.summary);
    parts.append(hostText());
    setAccessibleName(parts.join(u", "_s));
    setToolTip(m_link.url.text());
}

QString NavigationRow::hostText() const
{
    const QString host = m_link.url.url().host();
    return host.isEmpty() ? m_link.url.text() : host;
}

qreal NavigationRow::textWidth(int width) const
{
    // A row 400 wide leaves 400 - 20 - 11 = 369 for text; under 71 the column stays at 40.
    return std::max<qreal>(40, width - arrowGap - arrowSize);
}

int NavigationRow::heightForWidth(int width) const
{
    // The width alone can be the key because the link never changes after construction.
    if (width == m_measuredWidth)
        return m_measuredHeight;
    const qreal column = textWidth(width);
    qreal height = NavigationTextLayout(m_link.title, titleFont(), column).height();
    if (showsSummary())
        height += lineGap + NavigationTextLayout(m_link.summary, summaryFont(), column, summaryLineSpacing).height();
    height += lineGap + QFontMetricsF(hostFont()).height();
    m_measuredWidth = width;
    // Rounded up so that the last line is not cut: 70.2 becomes 71, and with the padding 107.
    m_measuredHeight = int(std::ceil(height)) + 2 * verticalPadding;
    return m_measuredHeight;
}

QSize NavigationRow::sizeHint() const
{
    // The height for the width last asked for: layouts ask for both, and a hint for
    // another width would lay the texts out anew each time.
    if (m_measuredWidth > 0)
        return QSize(m_measuredWidth, m_measuredHeight);
    return QSize(400, heightForWidth(400));
}

void NavigationRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal column = textWidth(width());
    QPointF origin(0, verticalPadding);

    const NavigationTextLayout title(m_link.title, titleFont(), column);
    title.draw(painter, origin, m_colors.primary);
    origin.ry() += title.height();
    if (showsSummary()) {
        origin.ry() += lineGap;
        const NavigationTextLayout summary(m_link.summary, summaryFont(), column, summaryLineSpacing);
        summary.draw(painter, origin, m_colors.secondary);
        origin.ry() += summary.height();
    }
    origin.ry() += lineGap;
    const QFont host = hostFont();
    const QFontMetricsF hostMetrics(host);
    painter.setFont(host);
    painter.setPen(m_colors.accent);
    // drawText places the baseline, not the top, hence the ascent.
    painter.drawText(QPointF(origin.x(), origin.y() + hostMetrics.ascent()),
        hostMetrics.elidedText(hostText(), Qt::ElideMiddle, column));

    const qreal ratio = devicePixelRatioF();
    const QPixmap arrow
        = SymbolIcons::pixmap(u"arrow.up.right"_s, m_colors.secondary, QSize(arrowSize, arrowSize), ratio);
    painter.drawPixmap(QPointF(width() - arrowSize, verticalPadding + 3), arrow);

    // The hairline under the row, and a ring while the keyboard is on it.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), NavigationColors::faded(m_colors.primary, 0.1));
    if (hasFocus()) {
        painter.setPen(QPen(NavigationColors::faded(m_colors.accent, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixels centre the thin pen on whole pixels, and the 2.5 below keeps the ring
        // clear of the hairline.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5), 6, 6);
    }
}

} // namespace nvl
