/*
 * Supplies the buttons, cards and labels that dashboard pages are put together from. The buttons
 * leave their checked, enabled and focus state to QAbstractButton and derive colours and fonts
 * from it at each paint. Their size hints add up the same margins and gaps that the painting steps
 * through, so the two must be changed together. The free functions build passive blocks from their
 * arguments once: they set a parent, never keep a pointer, and leave any later update to the
 * caller.
 */
#include "dashboard/pages/DashboardBlocks.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DesktopDashboardSectionHeader.h"
#include "dashboard/pages/DashboardTexts.h"
#include "platform/ui/FittedText.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

using DesktopDashboardTheme::withOpacity;

// A rounded card: fill and a border drawn inside the same shape, or the fill alone over the
// whole rectangle. Corners the platform draws continuous are ordinary rounded rectangles here.
class DashboardCard final : public QWidget
{
public:
    DashboardCard(qreal radius, QColor fill, std::optional<QColor> border, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
        , m_fill(fill)
        , m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF shape(rect());
        if (m_border) {
            // Half the pen's width of 0.8: a stroke is centred on its outline, so without the
            // inset its outer half would fall outside the widget and be cut off.
            shape.adjust(0.4, 0.4, -0.4, -0.4);
            painter.setPen(QPen(*m_border, 0.8));
        } else {
            // A new painter starts with a visible pen, which would outline the fill.
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(m_fill);
        painter.drawRoundedRect(shape, m_radius, m_radius);
    }

private:
    qreal m_radius;
    QColor m_fill;
    std::optional<QColor> m_border;
};

} // namespace

QLabel *dashboardLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Starts from the label's own palette so that only the two text roles change and the others
    // stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
    return label;
}

// --- Round button ------------------------------------------------------------------------

DashboardHudButton::DashboardHudButton(const QString &symbol, const QString &label, const QString &id, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setObjectName(id);
    setAccessibleName(label);
    setToolTip(label);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

bool DashboardHudButton::hitButton(const QPoint &pos) const
{
    // A position names a pixel's corner, so half a pixel is added to measure from its middle. With
    // the centre at (22, 22), a press at (0, 22) is about 21.5 away and counts, while the corner
    // (0, 0) is about 30.4 away and does not.
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return std::hypot(offset.x(), offset.y()) <= diameter / 2.0;
}

void DashboardHudButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button is drawn at 0.48, the screen's sign that a load is running.
    painter.setOpacity(isEnabled() ? 1.0 : 0.48);
    const QRectF circle = QRectF(0, 0, diameter, diameter).adjusted(0.4, 0.4, -0.4, -0.4);
    painter.setPen(QPen(withOpacity(theme::line, 0.9), 0.8));
    painter.setBrush(theme::surface);
    painter.drawEllipse(circle);
    const QSize iconSize(17, 17);
    const QPixmap icon = SymbolIcons::pixmap(m_symbol, theme::cyan, iconSize, devicePixelRatioF());
    // The target is in logical units and the source is the whole picture in its own pixels, so the
    // icon stays 17 wide on screens of any density. It starts at (44 − 17) / 2 = 13.5 on both
    // axes.
    painter.drawPixmap(
        QRectF(QPointF((diameter - 17) / 2.0, (diameter - 17) / 2.0), QSizeF(iconSize)), icon, QRectF(icon.rect()));
    // Drawn last and further in than the border, so the focus ring lies on top of the fill and
    // stays inside the circle.
    if (hasFocus()) {
        painter.setPen(QPen(theme::cyan, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void DashboardHudButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The opacity in paintEvent depends on the enabled state, so the button has to be painted
    // again when that changes.
    if (event->type() == QEvent::EnabledChange)
        update();
}

// --- Chip --------------------------------------------------------------------------------

DashboardChip::DashboardChip(const QString &title, const QString &id, std::optional<QColor> dot, QWidget *parent)
    : QAbstractButton(parent)
    , m_dot(dot)
{
    setText(title);
    setObjectName(id);
    setAccessibleName(title);
    setCheckable(true);
    // Chips are independent: checking one does not uncheck its siblings, so several sites can be
    // chosen at once.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

QFont DashboardChip::labelFont() const
{
    return dashboardFont(TextStyle::caption, isChecked() ? QFont::DemiBold : QFont::Medium);
}

QSize DashboardChip::sizeHint() const
{
    // Measured semibold so that selecting a chip never changes the rail's width.
    const QFontMetricsF metrics(dashboardFont(TextStyle::caption, QFont::DemiBold));
    // 13 on each side of the text, and for a dot its 5 plus a gap of 6. A text 40.3 wide needs 41
    // + 26 = 67, or 78 with a dot.
    qreal width = 13 * 2 + std::ceil(metrics.horizontalAdvance(text()));
    if (m_dot)
        width += 5 + 6;
    return {int(std::ceil(width)), std::max(44, int(std::ceil(metrics.height())))};
}

void DashboardChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF shape = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    painter.setPen(QPen(selected ? theme::cyan : theme::line, 0.8));
    painter.setBrush(selected ? theme::cyan : theme::surface);
    painter.drawRoundedRect(shape, 12, 12);

    // Follows the sums of sizeHint: the text starts at 13, or at 24 after a dot. A change to
    // either place must be made in both, or the title no longer fits its chip.
    qreal x = 13;
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        // The fill turns cyan on selection, so the dot gives up its site colour for the background
        // colour and stays visible.
        painter.setBrush(selected ? theme::background : *m_dot);
        painter.drawEllipse(QRectF(x, height() / 2.0 - 2.5, 5, 5));
        x += 5 + 6;
    }
    painter.setFont(labelFont());
    painter.setPen(selected ? theme::background : theme::secondary);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        // A cyan ring would vanish on the cyan fill of a selected chip. The radius drops from 12
        // to 10 with the inset of 2, which keeps the ring parallel to the edge.
        painter.setPen(QPen(selected ? theme::background : theme::cyan, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(2, 2, -2, -2), 10, 10);
    }
}

// --- Page button -------------------------------------------------------------------------

DashboardPageButton::DashboardPageButton(
    const QString &symbol, const QString &title, const QString &id, bool unlimitedLines, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_unlimitedLines(unlimitedLines)
{
    setText(title);
    setObjectName(id);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QFont DashboardPageButton::labelFont() const
{
    return dashboardFont(TextStyle::caption2, isChecked() ? QFont::DemiBold : QFont::Medium);
}

// Measured in the semibold weight whether or not the button is checked, so choosing a page does
// not change the height. The 6 taken off the width are the 3 on each side that paintEvent leaves.
int DashboardPageButton::titleHeight(int width) const
{
    const QFontMetrics metrics(dashboardFont(TextStyle::caption2, QFont::DemiBold));
    const QRect bounds
        = metrics.boundingRect(QRect(0, 0, std::max(1, width - 6), 10000), Qt::AlignHCenter | Qt::TextWordWrap, text());
    // Turns the wrapped height back into a line count, rounding a part of a line up: 40 high at a
    // spacing of 16 gives 3 lines, then cut to 2 unless the lines are unlimited. An empty title
    // still takes one line.
    const int lines = std::max(1, int(std::ceil(bounds.height() / qreal(metrics.lineSpacing()))));
    return metrics.lineSpacing() * (m_unlimitedLines ? lines : std::min(lines, 2));
}

// Keeps a single picture and loads it again when the colour or the screen's pixel ratio differs
// from the last one, as on selection or a move to another screen. The reference is to that member,
// so a later call with another colour changes what it refers to.
const QPixmap &DashboardPageButton::symbolPixmap(const QColor &colour) const
{
    const qreal ratio = devicePixelRatioF();
    if (m_symbolPixmap.isNull() || m_symbolColour != colour || m_symbolPixmap.devicePixelRatio() != ratio) {
        m_symbolPixmap = SymbolIcons::pixmap(m_symbol, colour, QSize(16, 16), ratio);
        m_symbolColour = colour;
    }
    return m_symbolPixmap;
}

QSize DashboardPageButton::sizeHint() const
{
    // The title's height depends on where it wraps, so the hint uses the width the button has at
    // the time of the call, but no less than 60.
    const int width = std::max(this->width(), 60);
    // Top margin 11, symbol 16, spacing 7, title, spacing 7, bar 2, and room below.
    return {60, std::max(70, 11 + 16 + 7 + titleHeight(width) + 7 + 2 + 6)};
}

QSize DashboardPageButton::minimumSizeHint() const
{
    // The rail may squeeze a button to 40 wide but never below its full height, which would cut
    // off the title or the bar.
    return {40, sizeHint().height()};
}

void DashboardPageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor content = selected ? theme::cyan : theme::muted;
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(theme::cyan, 0.065));
        painter.drawRoundedRect(QRectF(rect()), 11, 11);
    }
    const QPixmap &icon = symbolPixmap(content);
    painter.drawPixmap(QRectF((width() - 16) / 2.0, 11, 16, 16), icon, QRectF(icon.rect()));

    const int textTop = 11 + 16 + 7;
    const int textHeight = titleHeight(width());
    painter.setFont(labelFont());
    painter.setPen(content);
    // The rectangle also clips: title lines beyond the height from titleHeight are not drawn, so
    // they cannot run into the bar below.
    painter.drawText(
        QRect(3, textTop, width() - 6, textHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::cyan);
        // Placed under the measured title, not at the widget's bottom edge: with one line of 14 it
        // starts at 34 + 14 + 7 = 55, and any spare height stays below it.
        painter.drawRoundedRect(QRectF(3, textTop + textHeight + 7, width() - 6, 2), 1, 1);
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme::cyan, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
}

// --- Shared blocks -----------------------------------------------------------------------

QWidget *dashboardPanel(
    const QString &index, const QString &title, const QString &subtitle, QWidget *content, QWidget *parent)
{
    auto *card = new DashboardCard(20, theme::surface, withOpacity(theme::line, 0.85), parent);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(18);
    layout->addWidget(new DesktopDashboardSectionHeader(index, title, subtitle, card));
    // Adding `content` to the layout makes it a child of the card, which then owns it. Null is
    // accepted and leaves the header alone.
    if (content)
        layout->addWidget(content);
    return card;
}

QWidget *dashboardMetric(const QString &label, const QString &value, const QString &id, QWidget *parent)
{
    auto *card = new DashboardCard(13, withOpacity(theme::raised, 0.65), withOpacity(theme::line, 0.7), parent);
    if (!id.isEmpty())
        card->setObjectName(id);
    // Set on the card itself, because the label and the value are separate child widgets that
    // would otherwise have to be related by the listener.
    setDashboardAccessibleValue(card, label, value);
    card->setMinimumHeight(76);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(13, 13, 13, 13);
    layout->setSpacing(10);
    QLabel *title = dashboardLabel(label, dashboardFont(12, QFont::Normal), theme::muted, card);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *figure = new FittedText(value, card);
    figure->setObjectName(u"dashboard-metric-value"_s);
    figure->setFont(dashboardFont(TextStyle::title2, QFont::DemiBold));
    figure->setColor(theme::ink);
    figure->setMinimumScale(0.65);
    // The text size setting is read once, here; a metric already built keeps its line limit when
    // the setting changes.
    figure->setMaximumLines(isAccessibilitySize(TextSizeSetting::current()) ? 2 : 1);
    layout->addWidget(figure);
    // Takes up spare height, so in a row of metrics of unequal height the label and the value stay
    // at the top.
    layout->addStretch(1);
    return card;
}

QWidget *dashboardInlineMetric(const QString &label, const QString &value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    setDashboardAccessibleValue(box, label, value);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(dashboardLabel(label, dashboardFont(12, QFont::Normal), theme::muted, box));
    layout->addWidget(dashboardLabel(value, dashboardFont(14, QFont::DemiBold), theme::ink, box));
    return box;
}

QWidget *dashboardFilledCard(qreal radius, QColor fill, QWidget *parent)
{
    // No border at all, as opposed to a transparent one: the fill then reaches the widget's edges
    // without the 0.4 inset.
    return new DashboardCard(radius, fill, std::nullopt, parent);
}

QLabel *dashboardNote(const QString &text, QWidget *parent)
{
    QLabel *note = dashboardLabel(text, dashboardFont(13, QFont::Normal), theme::muted, parent);
    note->setWordWrap(true);
    return note;
}

QLabel *dashboardEmpty(DesktopDashboardLanguage language, QWidget *parent)
{
    QLabel *label = dashboardLabel(
        text(language, DashboardTexts::noData), dashboardFont(13, QFont::Normal), theme::muted, parent);
    label->setObjectName(u"dashboard-empty"_s);
    label->setWordWrap(true);
    label->setContentsMargins(0, 12, 0, 12);
    return label;
}

QWidget *dashboardMonthRow(const QString &label, std::optional<qint64> sessions, std::optional<qint64> views,
    std::optional<qint64> users, int coverage, int expected, const std::optional<QString> &through,
    DesktopDashboardLanguage language, QWidget *parent)
{
    // A transparent border is still a border to DashboardCard, so the fill is drawn on the inset
    // shape with an invisible stroke around it.
    auto *card = new DashboardCard(10, theme::background, Qt::transparent, parent);
    card->setObjectName(u"dashboard-month-"_s + label);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel *key = dashboardLabel(label, dashboardFont(TextStyle::subheadline, QFont::Bold), theme::ink, card);
    key->setObjectName(u"dashboard-month-label"_s);
    head->addWidget(key);
    // Pushes the "through" note to the right edge, away from the label.
    head->addStretch(1);
    if (through) {
        QLabel *until = dashboardNote(text(language, DashboardTexts::through) + u' ' + *through, card);
        until->setObjectName(u"dashboard-month-through"_s);
        until->setWordWrap(false);
        head->addWidget(until);
    }
    layout->addLayout(head);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    // The three counts are passed on as optionals, so a missing count is not turned into 0 here.
    figures->addWidget(dashboardInlineMetric(
        text(language, DashboardTexts::sessions), DashboardICU::number(sessions, language), card));
    figures->addWidget(
        dashboardInlineMetric(text(language, DashboardTexts::pageviews), DashboardICU::number(views, language), card));
    figures->addWidget(dashboardInlineMetric(
        text(language, DashboardTexts::activeUsers), DashboardICU::number(users, language), card));
    figures->addStretch(1);
    layout->addLayout(figures);

    // Equal or higher coverage adds no line, so a complete month's card is shorter than a partial
    // one.
    if (coverage < expected) {
        QLabel *reporting = dashboardNote(DashboardICU::number(coverage, language) + u" / "_s
                + DashboardICU::number(expected, language) + u' ' + text(language, DashboardTexts::platformsReporting),
            card);
        reporting->setObjectName(u"dashboard-month-coverage"_s);
        layout->addWidget(reporting);
    }
    return card;
}

} // namespace nvl
