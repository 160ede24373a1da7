/*
 * Draws one wrapped title and tells the layout how tall it must be. The selection and depth are
 * fixed at construction and decide the font, the inset and the colours. Measuring and painting
 * share the same font, flags and insets; changing one side alone would clip the text or leave
 * gaps.
 */
#include "workspace/ReaderContentsRow.h"

#include "platform/ui/TextStyles.h"
#include "workspace/ReaderContents.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace nvl {

namespace {

constexpr int rightInset = 8;
constexpr int verticalInset = 7;
constexpr qreal cornerRadius = 6;
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

ReaderContentsRow::ReaderContentsRow(
    const QString &id, const QString &title, int depth, bool selected, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(id)
    , m_depth(depth)
    , m_selected(selected)
    , m_accent(accent)
{
    setText(title);
    setObjectName(QStringLiteral("articleHeading-") + id);
    setAccessibleName(title);
    // The checked state is how a selected row tells assistive tools that it is current.
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    // titleFont reads m_depth and m_selected, which the initialisers have already set.
    setFont(titleFont());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The layout asks for a height by width only if the policy says so; without this a wrapped
    // title would not get its extra lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont ReaderContentsRow::titleFont() const
{
    QFont font = TextStyles::font(TextStyle::callout);
    font.setWeight(m_depth == 0 || m_selected ? QFont::Medium : QFont::Normal);
    return font;
}

QRect ReaderContentsRow::textRect(const QRect &rect) const
{
    return rect.adjusted(ReaderContents::leftInset(m_depth), verticalInset, -rightInset, -verticalInset);
}

int ReaderContentsRow::heightForWidth(int width) const
{
    const QRect room = textRect(QRect(0, 0, width, 10000));
    // At depth 2 a width of 174 leaves 174 - 26 - 8 = 140 for the text. The 10000 is simply ample
    // height for wrapping, and qMax keeps the width positive when the insets use up a narrow row.
    const QRect bounds
        = QFontMetrics(font()).boundingRect(QRect(0, 0, qMax(1, room.width()), 10000), textFlags, text());
    return bounds.height() + 2 * verticalInset;
}

QSize ReaderContentsRow::sizeHint() const
{
    const int width = 174;
    return {width, heightForWidth(width)};
}

QSize ReaderContentsRow::minimumSizeHint() const
{
    // One line of text and 20 points beside the insets: 36 wide at depth 0.
    return {ReaderContents::leftInset(m_depth) + rightInset + 20, QFontMetrics(font()).height() + 2 * verticalInset};
}

void ReaderContentsRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        // A copy, because the text below needs the accent at full strength.
        QColor tint = m_accent;
        tint.setAlphaF(0.12f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, tint);
    }
    painter.setPen(m_selected ? m_accent : palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(textRect(rect()), textFlags, text());
}

} // namespace nvl
