/*
 * Draws the small widgets of a reflections page: a hairline, a section title, the theme menu's
 * button and the numbered theme cells. The title delegates its drawing to two labels, while the
 * others paint themselves from stored colours, so their colour setters store and then ask for a
 * repaint. Colours come from outside through those setters, and no constructor picks any. In the
 * button and the cell, the size methods and the painting share the same paddings and fonts, so a
 * change to one side must be made in the other.
 */
#include "about/reflections/ReflectionParts.h"

#include "home/landing/LandingFonts.h"
#include "platform/ui/PlainWidgets.h"
#include "platform/ui/SymbolIcons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Plain text keeps any markup in a title literal, and mouse events pass through the label to the
// widget beneath it.
QLabel *passiveLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFont countFont()
{
    return LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced);
}

QString grouped(qsizetype count)
{
    // Grouping follows the default locale, so 1234 reads 1,234 in US English.
    return QLocale().toString(qint64(count));
}

} // namespace

// --- Divider -------------------------------------------------------------------------

ReflectionDivider::ReflectionDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void ReflectionDivider::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ReflectionDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}

// --- Section title -------------------------------------------------------------------

ReflectionSectionTitle::ReflectionSectionTitle(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    m_title = passiveLabel(LandingFonts::font(12, QFont::DemiBold), this);
    m_title->setWordWrap(true);
    m_count = passiveLabel(countFont(), this);
    // The title's stretch of 1 takes all spare width and so pushes the count to the far end; both
    // align on their baselines.
    row->addWidget(m_title, 1, Qt::AlignBaseline);
    row->addWidget(m_count, 0, Qt::AlignBaseline);
}

void ReflectionSectionTitle::setTexts(const QString &title, std::optional<qsizetype> count)
{
    m_title->setText(title);
    // An absent count differs from zero: zero is shown as 0, while no value empties and hides the
    // label.
    m_count->setText(count ? grouped(*count) : QString());
    m_count->setVisible(count.has_value());
}

void ReflectionSectionTitle::setColor(const QColor &muted)
{
    setForeground(m_title, muted);
    setForeground(m_count, muted);
}

QString ReflectionSectionTitle::title() const
{
    return m_title->text();
}

QString ReflectionSectionTitle::count() const
{
    // Asking relative to this widget gives the right answer even while the widget itself is not on
    // screen yet.
    return m_count->isVisibleTo(this) ? m_count->text() : QString();
}

// --- Theme picker --------------------------------------------------------------------

ReflectionThemePicker::ReflectionThemePicker(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(u"reflection-theme-picker"_s);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(LandingFonts::font(14, QFont::DemiBold));
}

void ReflectionThemePicker::setLabel(const QString &label)
{
    m_label = label;
    // The label is painted by hand and never set as the button's text, so assistive tools need it
    // given separately.
    setAccessibleName(label);
    update();
    updateGeometry();
}

void ReflectionThemePicker::setColors(const QColor &accent, const QColor &divider)
{
    m_accent = accent;
    m_divider = divider;
    update();
}

QSize ReflectionThemePicker::sizeHint() const
{
    // The line is never lower than the 16-point filter symbol, and the last 1 is the hairline: a
    // font 20 high gives 20 + 28 + 1 = 49.
    const int line = std::max(QFontMetrics(font()).height(), 16);
    return {200, line + 2 * verticalPadding + 1};
}

QSize ReflectionThemePicker::minimumSizeHint() const
{
    // No least width, since painting elides a label that does not fit.
    return {0, sizeHint().height()};
}

void ReflectionThemePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = devicePixelRatioF();
    // Centres on the area above the hairline: at height 49 the middle is 24, so the filter symbol
    // starts at 16.
    const int middle = (height() - 1) / 2;
    const QPixmap filter = SymbolIcons::pixmap(u"line.3.horizontal.decrease"_s, m_accent, QSize(16, 16), ratio);
    painter.drawPixmap(QPoint(0, middle - 8), filter);
    const QPixmap chevron = SymbolIcons::pixmap(u"chevron.down"_s, m_accent, QSize(10, 10), ratio);
    painter.drawPixmap(QPoint(width() - 10, middle - 5), chevron);
    painter.setPen(m_accent);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int left = 16 + spacing;
    // Room between the two symbols and their gaps: a width of 200 leaves 200 - 26 - 10 - 10 = 154.
    // It can go negative in a narrow button, hence the clamps below.
    const int available = width() - left - spacing - 10;
    painter.drawText(QRect(left, 0, std::max(0, available), height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(m_label, Qt::ElideRight, std::max(0, available)));
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_divider);
}

// --- Theme cell ----------------------------------------------------------------------

namespace {

QFont themeFont()
{
    return LandingFonts::font(14, QFont::Medium);
}

// Shared by measuring and painting, so the text breaks into the same lines in both.
constexpr int themeFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;

} // namespace

ReflectionThemeCell::ReflectionThemeCell(int position, const QString &theme, qsizetype count, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme)
    , m_number(number(position))
    , m_count(grouped(count))
{
    setObjectName(u"reflection-theme-"_s + QString::number(position));
    setAccessibleName(theme);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a layout ask for the height at a given width, which the wrapping theme needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString ReflectionThemeCell::number(int position)
{
    // Positions count from zero: 0 gives 01, and 99 gives 100.
    return QString::asprintf("%02d", position + 1);
}

void ReflectionThemeCell::setColors(const QColor &accent, const QColor &ink, const QColor &muted, const QColor &divider)
{
    m_accent = accent;
    m_ink = ink;
    m_muted = muted;
    m_divider = divider;
    update();
}

// With a number 14 wide and a count 21 wide, a 300-wide cell puts the theme at 26 and leaves 300 -
// 21 - 12 - 26 = 241 for it.
QRect ReflectionThemeCell::themeRect(int width) const
{
    const QFontMetrics counts(countFont());
    const int left = counts.horizontalAdvance(m_number) + spacing;
    // The count keeps its place at the far end, at least 2 points from the theme.
    const int right = width - counts.horizontalAdvance(m_count) - std::max(2, spacing);
    // Keeps at least one point to wrap in when the cell is narrower than its number and count.
    const int available = std::max(1, right - left);
    const QRect wrapped = QFontMetrics(themeFont()).boundingRect(QRect(0, 0, available, 100000), themeFlags, m_theme);
    return {left, verticalPadding, available, wrapped.height()};
}

int ReflectionThemeCell::heightForWidth(int width) const
{
    // Padding on both sides plus the hairline: a theme 34 high needs 34 + 30 + 1 = 65, and one 12
    // high is raised from 43 to 44.
    return std::max(leastHeight, themeRect(width).height() + 2 * verticalPadding + 1);
}

QSize ReflectionThemeCell::sizeHint() const
{
    // Falls back to 300 when the cell has no width to wrap in.
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

QSize ReflectionThemeCell::minimumSizeHint() const
{
    return {0, leastHeight};
}

void ReflectionThemeCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect theme = themeRect(width());
    // Drawing at a point takes a baseline, but drawing in a rectangle starts at its top, so the
    // ascent bridges the two: top 15 and ascent 13 give 28.
    const int baseline = theme.top() + QFontMetrics(themeFont()).ascent();
    // The number and the count sit on the theme's first baseline.
    painter.setFont(countFont());
    painter.setPen(m_accent);
    painter.drawText(QPoint(0, baseline), m_number);
    painter.setPen(m_muted);
    painter.drawText(QPoint(width() - QFontMetrics(countFont()).horizontalAdvance(m_count), baseline), m_count);
    painter.setFont(themeFont());
    painter.setPen(m_ink);
    painter.drawText(theme, themeFlags, m_theme);
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_divider);
}

} // namespace nvl
