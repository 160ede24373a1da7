/*
 * Shows a country list in which only rows near the visible area become real buttons. setRows()
 * stores the data; reveal() finds the visible part, measures rows from the top to a screen below
 * it and creates the missing buttons at the measured places. Show, move, resize and scroll events
 * lead back to reveal(), which leaves existing buttons alone unless the width changed. Containers
 * share one index: m_rows and m_buttons have an entry per row, while m_measured covers a prefix
 * that grows downwards. Clicks go to the m_choose callback, and the highlight changes only through
 * setSelected() or setRows().
 */
#include "dashboard/charts/DashboardCountryRows.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardTextFit.h"
#include "platform/ui/SymbolIcons.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int padding = 8;
constexpr int spacing = 8;
constexpr int chevronSize = 11;
// A row of one name line: what a row not yet measured counts for.
constexpr int estimatedHeight = DashboardCountryRow::minimumHeight + DashboardCountryRow::dividerHeight;

QFont nameFont()
{
    return dashboardFont(14);
}

QFont tagFont()
{
    return dashboardFont(11);
}

QFont valueFont()
{
    return dashboardFont(TextStyle::subheadline, QFont::Medium);
}

QColor fadedColour(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// The baseline that centres a line of `font` on the height `middle`, from the font's own
// ascent and descent. Text drawn centred in a box is centred by its line's height, which
// grows with the fallback font a script needs (Thai's deep descent, the tall ascent of
// Chinese): the tag and the name would then sit on different lines.
qreal baselineCentredOn(qreal middle, const QFont &font)
{
    // With an ascent of 15 and a descent of 5 the baseline falls 5 below the middle, so the line
    // reaches 10 above the middle and 10 below it.
    const QFontMetricsF metrics(font);
    return middle + (metrics.ascent() - metrics.descent()) / 2;
}

// Where a row's parts stand at one width.
struct RowGeometry
{
    qreal nameWidth = 0;
    qreal tagWidth = 0;
    qreal valueWidth = 0;
    // The "Unlocated" tag stands under the name: beside it, a word of the name would not fit.
    bool tagBelow = false;
    // The name's lines: broken between words only, a word too wide for the row cut short.
    QStringList name;
    qreal nameHeight = 0;
};

// Both heightFor() and paintEvent() take their layout from here, so the height reserved for a row
// and the text drawn in it agree as long as both pass the same width. Nothing is cached: the text
// is measured again at each call.
RowGeometry geometryOf(const DashboardCountryLine &line, const QString &tag, int width)
{
    RowGeometry geometry;
    geometry.valueWidth = QFontMetricsF(valueFont()).horizontalAdvance(line.value);
    geometry.tagWidth = line.unlocated ? QFontMetricsF(tagFont()).horizontalAdvance(tag) : 0;
    // Padding, gaps and chevron take 16 + 8 + 8 + 11 = 43 pixels next to the value. In a row 245
    // wide with a value 40 wide, the name gets 162.
    const qreal used = 2 * padding + spacing + geometry.valueWidth + spacing + chevronSize;
    // A very narrow row still gives the name a few characters a line.
    geometry.nameWidth = std::max<qreal>(24, width - used);
    if (line.unlocated) {
        // With 162 for the name and a tag 60 wide, 94 remain beside the tag. If the widest word
        // needs more than that, the tag moves below and the name keeps the full 162.
        const qreal beside = std::max<qreal>(24, geometry.nameWidth - spacing - geometry.tagWidth);
        geometry.tagBelow = DashboardTextFit::widestWord(line.name, nameFont()) > beside;
        if (!geometry.tagBelow)
            geometry.nameWidth = beside;
    }
    geometry.name = DashboardTextFit::lines(line.name, nameFont(), geometry.nameWidth, 0);
    geometry.nameHeight = QFontMetricsF(nameFont()).lineSpacing() * qreal(std::max<qsizetype>(1, geometry.name.size()))
        + (geometry.tagBelow ? QFontMetricsF(tagFont()).lineSpacing() : 0);
    return geometry;
}

} // namespace

// The row button.

DashboardCountryRow::DashboardCountryRow(DashboardCountryLine line, const QString &tag, QWidget *parent)
    : QAbstractButton(parent)
    , m_line(std::move(line))
    , m_tag(tag)
{
    // The chosen state follows the map's selection only: a click asks the map, and the
    // list restyles the rows the answer touches.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QStringList parts {m_line.name};
    if (m_line.unlocated)
        parts.append(m_tag);
    parts.append(m_line.value);
    setAccessibleName(parts.join(u", "_s));
}

// Static, so that measureDown() can size a row before there is a button for it. A name 52.5 high
// is rounded up to 53 and becomes 54 with the divider; a single short line stays at 50 + 1 = 51.
int DashboardCountryRow::heightFor(const DashboardCountryLine &line, const QString &tag, int width)
{
    const RowGeometry geometry = geometryOf(line, tag, width);
    const qreal value = QFontMetricsF(valueFont()).height();
    return std::max(minimumHeight, int(std::ceil(std::max(geometry.nameHeight, value)))) + dividerHeight;
}

QStringList DashboardCountryRow::nameLines(const DashboardCountryLine &line, const QString &tag, int width)
{
    return geometryOf(line, tag, width).name;
}

void DashboardCountryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height() - dividerHeight);
    if (isChecked()) {
        QPainterPath background;
        background.addRoundedRect(box, 7, 7);
        painter.fillPath(background, fadedColour(DesktopDashboardTheme::cyan, 0.08));
    }
    if (hasFocus()) {
        painter.setPen(QPen(fadedColour(DesktopDashboardTheme::cyan, 0.6), 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }

    // make() gives the button the list's width, the same one measureDown() passed to heightFor(),
    // so the lines break here as they were measured.
    const RowGeometry geometry = geometryOf(m_line, m_tag, width());
    const QFontMetricsF nameMetrics(nameFont());
    painter.setFont(nameFont());
    painter.setPen(DesktopDashboardTheme::ink);
    qreal top = (box.height() - geometry.nameHeight) / 2;
    qreal nameRight = 0;
    for (const QString &line : geometry.name) {
        painter.drawText(QPointF(padding, baselineCentredOn(top + nameMetrics.lineSpacing() / 2, nameFont())), line);
        nameRight = std::max(nameRight, nameMetrics.horizontalAdvance(line));
        top += nameMetrics.lineSpacing();
    }

    if (m_line.unlocated) {
        painter.setFont(tagFont());
        painter.setPen(DesktopDashboardTheme::muted);
        // Under the name, a line of its own; beside it, centred on the name's lines.
        if (geometry.tagBelow) {
            const qreal middle = top + QFontMetricsF(tagFont()).lineSpacing() / 2;
            painter.drawText(QPointF(padding, baselineCentredOn(middle, tagFont())),
                DashboardTextFit::elided(m_tag, tagFont(), geometry.nameWidth));
        } else {
            painter.drawText(
                QPointF(padding + nameRight + spacing, baselineCentredOn(box.height() / 2, tagFont())), m_tag);
        }
    }

    const qreal chevronLeft = width() - padding - chevronSize;
    painter.setFont(valueFont());
    painter.setPen(DesktopDashboardTheme::ink);
    const QRectF value(chevronLeft - spacing - geometry.valueWidth - 1, 0, geometry.valueWidth + 1, box.height());
    painter.drawText(value, Qt::AlignRight | Qt::AlignVCenter, m_line.value);

    const QPixmap chevron = SymbolIcons::pixmap(isChecked() ? u"chevron.down"_s : u"chevron.right"_s,
        DesktopDashboardTheme::muted, QSize(chevronSize, chevronSize), devicePixelRatioF());
    painter.drawPixmap(QPointF(chevronLeft, (box.height() - chevronSize) / 2), chevron);

    painter.fillRect(QRectF(0, height() - dividerHeight, width(), dividerHeight), DesktopDashboardTheme::line);
}

// The rows.

DashboardCountryRows::DashboardCountryRows(DesktopDashboardLanguage language, Choose choose, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_choose(std::move(choose))
    , m_tag(language.text(u"未定位"_s, u"Unlocated"_s))
{
    setObjectName(u"dashboard-world-countries"_s);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString DashboardCountryRows::identifier(const Row &row)
{
    return u"dashboard-world-country-"_s + row.id.toLower();
}

// A chosen site without an entry in the row yields nothing instead of falling back to the total,
// and lineOf() then shows a dash.
std::optional<qint64> DashboardCountryRows::shownValue(const Row &row, const std::optional<QString> &site)
{
    if (site) {
        for (const auto &value : row.values) {
            if (value.siteID == *site)
                return value.value;
        }
        return std::nullopt;
    }
    // A negative total stands for no usable sum, while zero is still shown as a value.
    const qint64 total = DesktopDashboardMapReport::total(row);
    return total < 0 ? std::nullopt : std::optional<qint64>(total);
}

DashboardCountryLine DashboardCountryRows::lineOf(const Row &row) const
{
    return {displayName(row, m_language), DashboardICU::number(shownValue(row, m_site), m_language),
        !row.point.has_value()};
}

// The old buttons must go before m_buttons is reassigned, since dropRows() finds them through its
// slots. Setting m_measuredWidth here keeps reveal() from dropping and clearing a second time. If
// the list is not visible yet, reveal() returns early and the Show event makes the rows later.
void DashboardCountryRows::setRows(QList<Row> rows, std::optional<QString> site, std::optional<QString> selected)
{
    dropRows();
    m_rows = std::move(rows);
    m_site = std::move(site);
    m_selected = std::move(selected);
    m_measured.clear();
    m_measuredWidth = width();
    m_buttons.assign(size_t(m_rows.size()), nullptr);
    m_made = 0;
    updateGeometry();
    reveal();
}

void DashboardCountryRows::setSelected(const std::optional<QString> &country)
{
    if (country == m_selected)
        return;
    const std::optional<QString> previous = std::exchange(m_selected, country);
    // Rows without a button need no work, as make() reads m_selected when it creates one. An empty
    // optional equals no id, so choosing nothing just unchecks the previous row.
    for (size_t index = 0; index < m_buttons.size(); ++index) {
        DashboardCountryRow *button = m_buttons[index];
        if (!button)
            continue;
        const QString &id = m_rows.at(qsizetype(index)).id;
        if (id == previous || id == m_selected)
            button->setChecked(id == m_selected);
    }
}

QList<DashboardCountryRow *> DashboardCountryRows::madeRows() const
{
    QList<DashboardCountryRow *> made;
    for (const auto &button : m_buttons) {
        if (button)
            made.append(button);
    }
    return made;
}

void DashboardCountryRows::dropRows()
{
    for (auto &button : m_buttons) {
        if (button) {
            // Deleted later, as it may be the sender of what drops it; until then it
            // answers to no name.
            button->setObjectName(QString());
            button->hide();
            button->deleteLater();
        }
        button = nullptr;
    }
}

// Measured rows count with their real height and the rest with the estimate of 51: 100 rows of
// which 3 are measured down to 170 give 170 + 97 * 51 = 5117. For any other width the measures do
// not hold, so every row is estimated.
int DashboardCountryRows::heightForWidth(int width) const
{
    const bool measured = width == m_measuredWidth;
    const qsizetype unmeasured = m_rows.size() - (measured ? qsizetype(m_measured.size()) : 0);
    return (measured ? measuredBottom() : 0) + int(unmeasured) * estimatedHeight;
}

QSize DashboardCountryRows::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 245;
    return {width, heightForWidth(width)};
}

// Scrolled up by 300 in a viewport 400 high, a long list has its origin at -300; the overlap of 0
// to 399, shifted back by the origin, is 300 to 699 in list coordinates.
QRect DashboardCountryRows::visiblePart() const
{
    if (!isVisible())
        return {};
    QWidget *clip = m_area ? m_area->viewport() : window();
    if (!clip || !clip->isAncestorOf(this))
        return {};
    const QPoint origin = mapTo(clip, QPoint(0, 0));
    return QRect(origin, size()).intersected(clip->rect()).translated(-origin);
}

// Each row starts where the previous one ends, so rows can only be measured in order, and existing
// measures are kept. With rows of 51 and a bottom of 799, the loop stops after 16 rows at 816.
void DashboardCountryRows::measureDown(int bottom)
{
    while (m_measured.size() < size_t(m_rows.size()) && measuredBottom() <= bottom) {
        Measured measured;
        measured.line = lineOf(m_rows.at(qsizetype(m_measured.size())));
        measured.top = measuredBottom();
        measured.height = DashboardCountryRow::heightFor(measured.line, m_tag, width());
        m_measured.push_back(std::move(measured));
    }
}

void DashboardCountryRows::reveal()
{
    if (m_rows.isEmpty() || width() <= 0)
        return;
    // Another width can wrap names differently, so buttons and measures made for the old one are
    // discarded together.
    if (m_measuredWidth != width()) {
        dropRows();
        m_measured.clear();
        m_measuredWidth = width();
        updateGeometry();
    }
    const QRect part = visiblePart();
    if (part.isEmpty())
        return;
    // What is in view, half a screen above it and a screen below it.
    const QWidget *clip = m_area ? m_area->viewport() : window();
    const int screen = std::max(clip->height(), 1);
    const int top = part.top() - screen / 2;
    const int bottom = part.bottom() + screen;
    // Measuring replaces estimates with real heights; layouts are told only if the total changed,
    // so scrolling over one-line rows causes no relayout.
    const int before = heightForWidth(width());
    measureDown(bottom);
    // Row bottoms grow down the list, so a binary search works. With top at 100 and rows of 51,
    // the first ends at 51 and is skipped, the second ends at 102 and is the first to be made.
    auto first = std::partition_point(m_measured.cbegin(), m_measured.cend(),
        [top](const Measured &measured) { return measured.top + measured.height <= top; });
    for (auto it = first; it != m_measured.cend() && it->top <= bottom; ++it)
        make(qsizetype(it - m_measured.cbegin()));
    if (heightForWidth(width()) != before)
        updateGeometry();
}

// The index must already be measured. A filled slot is left as it is, so reveal() may ask for the
// same row repeatedly.
void DashboardCountryRows::make(qsizetype index)
{
    auto &slot = m_buttons[size_t(index)];
    if (slot)
        return;
    const Row &row = m_rows.at(index);
    const Measured &measured = m_measured[size_t(index)];
    auto *button = new DashboardCountryRow(measured.line, m_tag, this);
    button->setObjectName(identifier(row));
    button->setChecked(m_selected == row.id);
    button->setGeometry(0, measured.top, width(), measured.height);
    // The lambda keeps its own copy of the row, because a reference into m_rows would dangle once
    // setRows() replaces the list while the click is being handled.
    connect(button, &QAbstractButton::clicked, this, [this, row] {
        if (m_choose)
            m_choose(row);
    });
    button->show();
    slot = button;
    ++m_made;
}

bool DashboardCountryRows::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        watchAncestors();
        reveal();
        break;
    case QEvent::ParentChange:
        stopWatching();
        break;
    case QEvent::Move:
        reveal();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DashboardCountryRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reveal();
}

bool DashboardCountryRows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        reveal();
    return QWidget::eventFilter(watched, event);
}

// Stopping first keeps a repeated Show from connecting the scroll bars twice. The walk ends at the
// viewport of the nearest scroll area, which is watched too; without one it runs up the whole
// parent chain and m_area stays null.
void DashboardCountryRows::watchAncestors()
{
    stopWatching();
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watched.append(ancestor);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor->parentWidget());
            area && area->viewport() == ancestor) {
            m_area = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &DashboardCountryRows::reveal);
            connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DashboardCountryRows::reveal);
            break;
        }
    }
}

void DashboardCountryRows::stopWatching()
{
    // The guarded pointers turn null when an ancestor is destroyed, so only living widgets are
    // touched.
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    if (m_area) {
        m_area->verticalScrollBar()->disconnect(this);
        m_area->horizontalScrollBar()->disconnect(this);
    }
    m_area = nullptr;
}

} // namespace nvl
