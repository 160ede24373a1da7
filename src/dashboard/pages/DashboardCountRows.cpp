/*
 * Paints label and number rows inside one widget, with no child widget per row. Positions are
 * plain arithmetic on pitch(), the distance from one row's top to the next, and painting, hit
 * testing and the widget's height all rest on it. Names and number texts are fetched on first use
 * and then kept, which works because the values do not change after construction. The accessible
 * classes hold only row indexes and ask the list for the same texts and rectangles that are
 * painted.
 */
#include "dashboard/pages/DashboardCountRows.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardPaintedAccessible.h"
#include "dashboard/kit/DashboardTextFit.h"
#include "dashboard/pages/DashboardBlocks.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

// The constructor sets this font for painting and lineHeight() measures with it, so both have to
// come from here.
QFont labelFont(DashboardCountRows::Kind kind)
{
    return dashboardFont(kind == DashboardCountRows::Kind::bar ? 14 : 12, QFont::Normal);
}

// A snapshot label on one line: control and separator characters read as spaces, and past
// a few hundred characters nothing more fits.
QString oneLine(const QString &text)
{
    // A text of 600 units is cut to 512, or to 511 when the cut would split a surrogate pair and
    // leave half a character at the end.
    constexpr qsizetype enough = 512;
    qsizetype length = std::min(text.size(), enough);
    if (length < text.size() && length > 0 && text[length - 1].isHighSurrogate())
        --length;
    QString result = text.left(length);
    for (QChar &c : result) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return result;
}

// Stands for one row and stores nothing but its index; name, value and position are read from the
// list on each request.
class CountRowAccessible final : public DashboardPaintedItemAccessible
{
public:
    CountRowAccessible(DashboardCountRows *list, qsizetype row)
        : DashboardPaintedItemAccessible(list)
        , m_row(row)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Assistive technology can hold on to this object longer than the widget lives, so
        // validity is checked before the list is touched.
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return list()->label(m_row);
        if (t == QAccessible::Value)
            return list()->number(m_row);
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state = DashboardPaintedItemAccessible::state();
        state.readOnly = true;
        return state;
    }

protected:
    QRect localRect() const override { return list()->rowRect(m_row); }

private:
    DashboardCountRows *list() const { return static_cast<DashboardCountRows *>(host()); }

    qsizetype m_row;
};

class CountRowsAccessible final : public DashboardPaintedAccessible
{
public:
    explicit CountRowsAccessible(DashboardCountRows *list)
        : DashboardPaintedAccessible(list, QAccessible::List)
    {
    }

    DashboardCountRows *list() const { return static_cast<DashboardCountRows *>(widget()); }
    int childCount() const override { return int(list()->count()); }
    // The point comes in screen coordinates. Between two rows rowAt() gives -1, and no child is
    // reported.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const qsizetype row = list()->rowAt(list()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(int(row)) : nullptr;
    }

protected:
    QAccessibleInterface *makeChild(int index) const override { return new CountRowAccessible(list(), index); }
};

// Qt asks with the full class name, namespace included, so renaming the class means changing this
// text. A null answer lets Qt go on looking elsewhere.
QAccessibleInterface *countRowsFactory(const QString &className, QObject *object)
{
    if (className == u"nvl::DashboardCountRows"_s)
        return new CountRowsAccessible(static_cast<DashboardCountRows *>(object));
    return nullptr;
}

} // namespace

// `rows` is copied into the label function and not moved: the order in which arguments are
// evaluated is not fixed, and a move could empty the list before valuesOf() reads it.
DashboardCountRows::DashboardCountRows(Kind kind, QList<Row> rows, Format format, QWidget *parent)
    : DashboardCountRows(
        kind, valuesOf(rows), [rows](qsizetype row) { return rows[row].label; }, std::move(format), parent)
{
}

DashboardCountRows::DashboardCountRows(
    Kind kind, QList<std::optional<qint64>> values, Label label, Format format, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_values(std::move(values))
    , m_label(std::move(label))
    , m_format(std::move(format))
{
    // Runs once in the program, when the first list is made.
    static const bool installed = [] {
        QAccessible::installFactory(countRowsFactory);
        return true;
    }();
    Q_UNUSED(installed);
    qint64 largest = 0;
    bool any = false;
    for (const std::optional<qint64> &value : std::as_const(m_values)) {
        if (value) {
            largest = any ? std::max(largest, *value) : *value;
            any = true;
        }
    }
    // Values of 3, none and 12 give a scale of 12; a list with only 0, 1 or missing values gives
    // 1. The scale is never 0, which fill() needs since it divides by it.
    m_scale = any && largest >= 2 ? largest : 1;
    setFont(labelFont(kind));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(totalHeight());
}

DashboardCountRows::~DashboardCountRows() = default;

// Const for callers, yet it fills the mutable cache: each row's name is asked for once and then
// reused.
QString DashboardCountRows::label(qsizetype row) const
{
    auto found = m_labels.constFind(row);
    if (found == m_labels.cend())
        found = m_labels.insert(row, m_label(row));
    return *found;
}

// `row` has to be a valid index, as it is not checked. A missing value is passed to the formatter
// as it is, which decides how to write it.
QString DashboardCountRows::number(qsizetype row) const
{
    auto found = m_numbers.constFind(row);
    if (found == m_numbers.cend())
        found = m_numbers.insert(row, m_format(m_values[row]));
    return *found;
}

int DashboardCountRows::lineHeight() const
{
    return QFontMetrics(labelFont(m_kind)).height();
}

// A bar row adds a gap of 5 and a capsule of 5 to the text line: a line of 19 makes a row of 29
// and, with 10 between rows, a pitch of 39.
int DashboardCountRows::rowHeight() const
{
    return m_kind == Kind::bar ? lineHeight() + 5 + 5 : lineHeight();
}

int DashboardCountRows::pitch() const
{
    return rowHeight() + (m_kind == Kind::bar ? 10 : 8);
}

// The gap after the last row is taken off: three bar rows with a pitch of 39 need 3 × 39 - 10 =
// 107. An empty list is answered first, as the sum would be negative.
int DashboardCountRows::totalHeight() const
{
    if (m_values.isEmpty())
        return 0;
    // Ten thousand rows stay far inside a widget's largest height.
    return int(qint64(m_values.size()) * pitch() - (pitch() - rowHeight()));
}

QSize DashboardCountRows::sizeHint() const
{
    return {200, totalHeight()};
}

// The width may shrink to nothing because labels are elided, but the height may not.
QSize DashboardCountRows::minimumSizeHint() const
{
    return {0, totalHeight()};
}

QRect DashboardCountRows::rowRect(qsizetype row) const
{
    return QRect(0, int(row * pitch()), width(), rowHeight());
}

// Negative points are turned away first, since integer division would round -3 up to row 0. With
// rows of 29 and a pitch of 39, y = 35 belongs to row 0 by division but lies in the gap below it,
// so the answer is -1.
qsizetype DashboardCountRows::rowAt(const QPoint &point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= width())
        return -1;
    const qsizetype row = point.y() / pitch();
    return row < m_values.size() && rowRect(row).contains(point) ? row : -1;
}

// At a width of 300 and a scale of 12, a value of 3 fills 75. Missing, zero and negative values
// fill nothing.
double DashboardCountRows::fill(qsizetype row) const
{
    const std::optional<qint64> value = m_values[row];
    if (!value || *value <= 0)
        return 0;
    return std::min(double(width()), double(*value) * double(width()) / double(m_scale));
}

void DashboardCountRows::resizeEvent(QResizeEvent *)
{
    m_elided.clear();
}

// The cache holds texts for one width at a time, and a call with another width empties it. The
// returned reference points into the cache, so it has to be used before the next call.
const QString &DashboardCountRows::elided(qsizetype row, int width)
{
    if (width != m_elidedWidth) {
        m_elided.clear();
        m_elidedWidth = width;
    }
    auto found = m_elided.constFind(row);
    if (found != m_elided.cend())
        return *found;
    return *m_elided.insert(row, DashboardTextFit::elided(oneLine(label(row)), font(), width));
}

void DashboardCountRows::paintEvent(QPaintEvent *event)
{
    // Also guards the clamps below, whose upper bound would be -1 for an empty list.
    if (m_values.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    // With a pitch of 39, an exposed strip from y = 100 to 180 touches rows 2 to 4, and only those
    // are named, formatted and drawn.
    const qsizetype first = std::clamp<qsizetype>(exposed.top() / pitch(), 0, m_values.size() - 1);
    const qsizetype last = std::clamp<qsizetype>(exposed.bottom() / pitch(), 0, m_values.size() - 1);
    const int line = lineHeight();
    const QFontMetrics metrics = fontMetrics();
    for (qsizetype i = first; i <= last; ++i) {
        const QRect frame = rowRect(i);
        const QString number = this->number(i);
        const int numberWidth = metrics.horizontalAdvance(number);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the true
        // edge.
        const QRect numberRect(frame.right() + 1 - numberWidth, frame.top(), numberWidth, line);
        painter.setPen(theme::ink);
        painter.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, number);
        // The number gets its full width first and the label what remains, less a gap of 8. In a
        // very narrow widget that would fall below 0.
        const int labelWidth = std::max(0, frame.width() - numberWidth - 8);
        painter.setPen(theme::ink);
        painter.drawText(QRect(frame.left(), frame.top(), labelWidth, line),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided(i, labelWidth));
        if (m_kind == Kind::bar) {
            const QRectF track(frame.left(), frame.top() + line + 5, frame.width(), 5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::raised);
            painter.drawRoundedRect(track, 2.5, 2.5);
            const double filled = fill(i);
            if (filled > 0) {
                painter.setBrush(theme::siteColor(u"personal"));
                // A short bar gets a smaller horizontal radius: 3 wide gives 1.5, while anything
                // from 5 up gives the full 2.5.
                painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, 5), std::min(2.5, filled / 2), 2.5);
            }
        }
    }
}

} // namespace nvl
