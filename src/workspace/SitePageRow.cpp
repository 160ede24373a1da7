/*
 * Paints a numbered list row by hand and measures it with the same code. titleColumn divides the
 * row's width and layoutTitle wraps the title into the part left for it; heightForWidth and
 * paintEvent both go through these two, so the height given to a layout fits what is drawn.
 * setContent supplies the title, selection and colors, and asks for a new layout or just a
 * repaint.
 */
#include "workspace/SitePageRow.h"

#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

SitePageRow::SitePageRow(int index, const QString &path, QWidget *parent)
    : QAbstractButton(parent)
    , m_number(QString::asprintf("%02d", index + 1))
{
    setObjectName(u"site-page-"_s + path);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SitePageRow::setContent(const QString &title, bool selected, const QColor &accent, const QColor &primary)
{
    // Compared before the setters below overwrite the old values. Selection counts because it
    // changes the title's weight, which can change where lines break; new colors alone need a
    // repaint.
    const bool relayout = title != text() || selected != isChecked();
    setChecked(selected);
    setText(title);
    // The number is hidden from accessibility: the title names the row.
    setAccessibleName(title);
    m_accent = accent;
    m_primary = primary;
    if (relayout)
        updateGeometry();
    update();
}

QFont SitePageRow::numberFont() const
{
    return TextStyles::font(TextStyle::caption);
}

QFont SitePageRow::titleFont() const
{
    QFont font = this->font();
    font.setPointSizeF(13);
    // The font follows the checked state, so a height measured before setChecked may not fit
    // afterwards.
    font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    return font;
}

int SitePageRow::chevronSide() const
{
    return QFontMetrics(TextStyles::font(TextStyle::caption2)).height() - 2;
}

std::pair<int, int> SitePageRow::titleColumn(int width) const
{
    const int left = horizontalPadding + QFontMetrics(numberFont()).horizontalAdvance(m_number) + spacing;
    // Room for the chevron is kept on every row, so selecting one never rewraps it.
    const int right = horizontalPadding + spacing + chevronSide();
    // With a number 14 wide and a chevron of 12, a row of 240 has left = 10 + 14 + 9 = 33 and
    // right = 10 + 9 + 12 = 31, leaving 176 for the title. Very narrow rows still give a width of
    // 1.
    return {left, std::max(width - left - right, 1)};
}

qreal SitePageRow::layoutTitle(QTextLayout &layout, int lineWidth) const
{
    layout.setText(text());
    layout.setFont(titleFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has to get its width before its height is known and before the next line is
        // created, as the width decides how much text it takes.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int SitePageRow::heightForWidth(int width) const
{
    QTextLayout layout;
    const qreal title = layoutTitle(layout, titleColumn(width).second);
    // Rounded up so the last line is not clipped: a title 31.2 high counts as 32, and the padding
    // makes the row 54. The number's height is the least the content can have.
    const int content = std::max(int(std::ceil(title)), QFontMetrics(numberFont()).height());
    return content + 2 * verticalPadding;
}

QSize SitePageRow::sizeHint() const
{
    return QSize(preferredWidth, heightForWidth(preferredWidth));
}

QSize SitePageRow::minimumSizeHint() const
{
    // One line: the layout asks heightForWidth for the width the row really gets. A
    // minimum taken at the row's width before it is laid out would be many lines tall
    // and push the list past its scroll area.
    return QSize(0, heightForWidth(QWIDGETSIZE_MAX / 4));
}

void SitePageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    QColor fill = selected ? m_accent : m_primary;
    fill.setAlphaF(selected ? 0.13f : 0.035f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);

    const QColor foreground = selected ? m_accent : m_primary;
    painter.setPen(foreground);
    const auto [left, lineWidth] = titleColumn(width());
    QTextLayout layout;
    layoutTitle(layout, lineWidth);
    layout.draw(&painter, QPointF(left, verticalPadding));

    // The number sits on the title's first baseline.
    const qreal baseline = verticalPadding + (layout.lineCount() > 0 ? layout.lineAt(0).ascent() : 0);
    // The title was drawn with the layout's own font, so the painter's font matters from here on.
    painter.setFont(numberFont());
    painter.drawText(QPointF(horizontalPadding, baseline), m_number);

    if (selected) {
        const int side = chevronSide();
        const QPixmap chevron
            = SymbolIcons::pixmap(u"chevron.right"_s, m_accent, QSize(side, side), devicePixelRatioF());
        // The right edge keeps the horizontal padding and the bottom lies 2 below the baseline:
        // with a baseline of 24 and a side of 12 it spans 14 to 26.
        painter.drawPixmap(QPointF(width() - horizontalPadding - side, baseline - side + 2), chevron);
    }
}

} // namespace nvl
