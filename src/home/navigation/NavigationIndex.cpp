/*
 * Paints the two forms of the section index, the column entry and the chip, as checkable buttons
 * that draw their whole face themselves. Both constructors go through setUpButton, which sets the
 * check mark, the button text and the accessible name. The title's weight follows the check mark,
 * and measuring and painting take it from the same font functions, so the size asked for fits what
 * is drawn.
 */
#include "home/navigation/NavigationIndex.h"

#include "home/landing/LandingFonts.h"
#include "home/navigation/NavigationTextLayout.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

QFont countFont()
{
    return LandingFonts::font(10, QFont::Normal, LandingFonts::Design::monospaced);
}

void setUpButton(QAbstractButton &button, const NavigationIndexItem &item, bool selected, const QString &shown)
{
    button.setCheckable(true);
    // Must come after setCheckable, since Qt ignores setChecked on a button that is not checkable.
    button.setChecked(selected);
    // The page decides what a press chooses; the button only shows the choice.
    button.setAutoExclusive(false);
    button.setCursor(Qt::PointingHandCursor);
    // A mouse press leaves the focus where it was, so the focus ring appears for keyboard users
    // only.
    button.setFocusPolicy(Qt::TabFocus);
    // Qt reads a single ampersand in a button's text as a shortcut mark: "R&D" would claim Alt+D.
    // Doubled, it stays a plain character. Painting uses the undoubled title.
    button.setText(QString(item.title).replace(u'&', u"&&"_s));
    button.setAccessibleName(shown);
}

} // namespace

// Keeps a reference to `colors`, which must outlive the entry; each paint reads the colours of
// that moment.
NavigationIndexEntry::NavigationIndexEntry(
    NavigationIndexItem item, bool selected, const NavigationColors &colors, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(std::move(item))
    , m_colors(colors)
{
    setUpButton(*this, m_item, selected, m_item.title + u' ' + countText());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setObjectName(u"navigation-category-"_s + m_item.sectionId.value_or(u"all"_s));
}

QString NavigationIndexEntry::countText() const
{
    return QLocale().toString(qlonglong(m_item.count));
}

QFont NavigationIndexEntry::titleFont() const
{
    return LandingFonts::font(13, isChecked() ? QFont::DemiBold : QFont::Normal);
}

int NavigationIndexEntry::heightForWidth(int width) const
{
    const qreal countWidth = QFontMetricsF(countFont()).horizontalAdvance(countText());
    const NavigationTextLayout title(m_item.title, titleFont(), width - 2 * horizontalPadding - 8 - countWidth);
    // A title 20.3 high gives 21 + 2 * 11 = 43. Titles up to 14 high end at the minimum of 36.
    return std::max(minimumHeight, int(std::ceil(title.height())) + 2 * verticalPadding);
}

QSize NavigationIndexEntry::sizeHint() const
{
    const int width = 210 - 32;
    return QSize(width, heightForWidth(width));
}

void NavigationIndexEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    if (selected)
        fillRounded(painter, QRectF(rect()), 7, NavigationColors::faded(m_colors.accent, 0.09));

    const QFont count = countFont();
    const QFontMetricsF countMetrics(count);
    const QString number = countText();
    const qreal countWidth = countMetrics.horizontalAdvance(number);
    // The same width as in heightForWidth. If the two differed, the title could wrap into more
    // lines than the entry has height for.
    const NavigationTextLayout title(m_item.title, titleFont(), width() - 2 * horizontalPadding - 8 - countWidth);
    const QPointF origin(horizontalPadding, verticalPadding);
    title.draw(painter, origin, selected ? m_colors.accent : m_colors.primary);
    // The count stands on the title's first baseline.
    painter.setFont(count);
    painter.setPen(m_colors.secondary);
    painter.drawText(QPointF(width() - horizontalPadding - countWidth, origin.y() + title.firstBaseline()), number);
    if (hasFocus()) {
        painter.setPen(QPen(NavigationColors::faded(m_colors.accent, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inward, a pen one pixel wide covers whole pixels and stays inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }
}

NavigationChip::NavigationChip(NavigationIndexItem item, bool selected, const NavigationColors &colors, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(std::move(item))
    , m_colors(colors)
{
    // The accessible name is also the text that sizeHint measures and paintEvent draws, so a
    // change here changes the chip's face.
    setUpButton(*this, m_item, selected, m_item.title + u"  "_s + QString::number(m_item.count));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont NavigationChip::labelFont() const
{
    return LandingFonts::font(12, isChecked() ? QFont::DemiBold : QFont::Normal);
}

QSize NavigationChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Leaves 11 pixels on the left and right and 9 above and below, as the text is painted
    // centred.
    return QSize(
        int(std::ceil(metrics.horizontalAdvance(accessibleName()))) + 22, int(std::ceil(metrics.height())) + 18);
}

void NavigationChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    fillRounded(painter, QRectF(rect()), 6,
        selected ? NavigationColors::faded(m_colors.accent, 0.09) : NavigationColors::faded(m_colors.primary, 0.03));
    painter.setFont(labelFont());
    painter.setPen(selected ? m_colors.accent : m_colors.secondary);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, accessibleName());
    if (hasFocus()) {
        painter.setPen(QPen(NavigationColors::faded(m_colors.accent, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

} // namespace nvl
