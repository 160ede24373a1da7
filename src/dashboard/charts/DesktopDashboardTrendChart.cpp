/*
 * Draws daily values as one line per series, with a row naming the day under the pointer and a
 * legend of that day's values. Mouse moves in the plot become a time that goes to setCursor();
 * when the day found from it changes, refresh() rewrites the texts and the plot repaints. Without
 * a focused day the plot shows a cached picture, drawn on a pool thread and waited for before it
 * is used, replaced or destroyed. Painting, pointer handling and the accessible points share
 * plotRect() and the same mapping, so they agree on where a point lies.
 */
#include "dashboard/charts/DesktopDashboardTrendChart.h"

#include "dashboard/charts/DashboardAside.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/TrendChartModel.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardPaintedAccessible.h"
#include "platform/ui/PlainWidgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The height is fixed, so of the two dimensions only the width follows the window.
constexpr int chartHeight = 226;
// The platform reads a symbol size as an area in square points: circles of these diameters.
const double focusedDiameter = 2.0 * std::sqrt(38.0 / std::numbers::pi);
// Works out at about 3.9, against about 7.0 for the focused day.
const double plainDiameter = 2.0 * std::sqrt(12.0 / std::numbers::pi);

// Stands in the legend for a website that has no point on the focused day, so that a missing value
// is not read as zero.
QString dash()
{
    return u"—"_s;
}

} // namespace

// The painted plot: area, line and point marks, the focus rule, the axes and their grid.
class TrendPlot final : public QWidget
{
public:
    explicit TrendPlot(DesktopDashboardTrendChart *chart, DesktopDashboardLanguage language)
        : QWidget(chart)
        , m_chart(chart)
        , m_language(language)
    {
        setObjectName(u"dashboard-trend-chart"_s);
        setAccessibleName(language.text(u"每日会话 · 按平台对照"_s, u"Daily sessions by platform"_s));
        setFixedHeight(chartHeight);
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // focus no day.
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // The axis labels, at the size of the other charts' captions.
        setFont(dashboardFont(10));
    }

    // The plot is what the axis labels leave over. In a widget of 600 × 226 with a widest y label
    // of 23.2 and a line height of 12.3, the left margin is 24 + 6 = 30 and the bottom one 13 + 6
    // = 19, which gives a plot at (30, 0.5) of 569.5 × 206.5.
    QRectF plotRect() const
    {
        const QFontMetricsF metrics(font());
        double labelWidth = 0;
        for (qint64 value : TrendChartModel::yAxisValues(TrendChartModel::upperBound(m_chart->points())))
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(m_language.locale().toString(value)));
        const double left = std::ceil(labelWidth) + 6;
        const double bottom = std::ceil(metrics.height()) + 6;
        // Held at 0 so that a widget narrower than its labels gives an empty plot, not one of
        // negative width.
        return QRectF(left, 0.5, std::max(0.0, width() - left - 0.5), std::max(0.0, height() - bottom - 0.5));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const std::optional<QDateTime> focus = m_chart->focusDate();
        if (focus) {
            // A focused picture changes with the day under the pointer, so it is painted directly
            // and not kept; the cached one stays for when the pointer leaves.
            paintChart(painter, size(), plotRect(), m_chart->points(), focus, m_language, font());
            return;
        }
        // Without a focused day the picture only changes with the size: every frame of a
        // scroll repaints the chart, and its translucent areas are among the costliest
        // fills of the page.
        painter.drawImage(QPointF(0, 0), plainPicture(painter.device()->devicePixelRatioF()));
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            // The running job paints into m_aheadPicture with the old font, so it has to end
            // before that image is dropped. Emptying both images makes the next paint draw the
            // picture afresh.
            DashboardAside::wait(std::move(m_ahead));
            m_plain = QImage();
            m_aheadPicture = QImage();
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        drawAhead();
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        drawAhead();
    }

    // The chart without a focused day, drawn once per size, pixel ratio and font, on a thread
    // of the pool (see DashboardAside).
    const QImage &plainPicture(qreal ratio)
    {
        // There are three cases: the kept picture fits and is returned at once; the one being
        // drawn fits and is waited for; or neither fits and a new one is started and waited for.
        // The last two can block the paint until the job ends.
        if (!isPlainDrawn(m_plain, ratio)) {
            if (!m_ahead || !isPlainDrawn(m_aheadPicture, ratio))
                startPlain(ratio);
            DashboardAside::wait(std::move(m_ahead));
            // Taken over only after the wait, when the job no longer writes to it. The exchange
            // leaves a null image behind, which isPlainDrawn() turns down, so the same picture is
            // not taken twice.
            m_plain = std::exchange(m_aheadPicture, QImage());
        }
        return m_plain;
    }

    // The job holds a pointer to m_aheadPicture. Members are destroyed in reverse order, so that
    // image would go before m_ahead; waiting here ends the job first.
    ~TrendPlot() override { DashboardAside::wait(std::move(m_ahead)); }

    // Runs on a pool thread for the plain picture and in paintEvent() for a focused day. It is
    // static and gets its points, plot and font as arguments, so it does not touch the widget;
    // additions have to keep to that.
    static void paintChart(QPainter &painter, QSize, const QRectF &plot,
        const QList<DesktopDashboardChartPoint> &points, const std::optional<QDateTime> &focus,
        DesktopDashboardLanguage language, const QFont &font)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        const TrendChartModel::Mapping mapping(points, plot);
        // Plot background and border.
        painter.fillRect(plot, DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::background, 0.46));
        const QLocale locale = language.locale();
        // y grid and labels at the leading edge.
        painter.setPen(QPen(DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::line, 0.85), 0.5));
        const QList<qint64> yValues = TrendChartModel::yAxisValues(mapping.upper());
        for (qint64 value : yValues) {
            const double y = mapping.y(double(value));
            // Set again for each line, because the label drawn in the previous turn left the text
            // colour in the painter.
            painter.setPen(QPen(DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::line, 0.85), 0.5));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(DesktopDashboardTheme::muted);
            // The box is 20 high and centred on the grid line, and ends 4 short of the plot, so
            // labels of different length line up on the right.
            painter.drawText(
                QRectF(0, y - 10, plot.left() - 4, 20), Qt::AlignRight | Qt::AlignVCenter, locale.toString(value));
        }
        // x grid (dashed 2 on, 4 off; Qt counts dashes in pen widths, at least one) and labels.
        QPen xGrid(DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::line, 0.8), 0.5);
        xGrid.setDashPattern({2, 4});
        // Without points there is no first or last day to spread labels over; the background, y
        // grid and border are still drawn.
        if (!points.isEmpty()) {
            for (qint64 msecs : TrendChartModel::xAxisValues(mapping.firstMsecs(), mapping.lastMsecs())) {
                const double x = mapping.x(msecs);
                painter.setPen(xGrid);
                painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
                painter.setPen(DesktopDashboardTheme::muted);
                const QString label = DashboardICU::utcDate(msecs, "MMdd", language);
                painter.drawText(QRectF(x - 40, plot.bottom() + 3, 80, 20), Qt::AlignHCenter | Qt::AlignTop, label);
            }
        }
        painter.setPen(QPen(DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::line, 0.5), 0.5));
        painter.setBrush(Qt::NoBrush);
        // Drawn in by 0.25, half the pen's width, so that the border stays within the plot.
        painter.drawRect(plot.adjusted(0.25, 0.25, -0.25, -0.25));

        // Series: the points of one key, in the callers's order, joined straight.
        QList<QString> keys;
        // A QHash has no order of its own, so `keys` records the series as they first appear. That
        // order decides which line lies on top: a later series is painted over an earlier one.
        QHash<QString, QList<QPointF>> series;
        QHash<QString, QString> sites;
        for (const DesktopDashboardChartPoint &point : points) {
            const QString key = TrendChartModel::seriesKey(point);
            if (!series.contains(key)) {
                keys.append(key);
                sites.insert(key, point.site);
            }
            series[key].append(QPointF(mapping.x(point.date.toMSecsSinceEpoch()), mapping.y(double(point.value))));
        }
        painter.save();
        // The clip reaches one focused diameter beyond the plot, so that a mark sitting on its
        // edge is drawn whole.
        painter.setClipRect(plot.adjusted(-focusedDiameter, -focusedDiameter, focusedDiameter, focusedDiameter));
        for (const QString &key : keys) {
            QList<QPointF> line = series.value(key);
            // The points may come in any order, but line and area have to run from left to right.
            // The stable sort keeps the caller's order for points of the same moment.
            std::stable_sort(line.begin(), line.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
            const QColor color = DesktopDashboardTheme::siteColor(sites.value(key));
            // A series with a single point has nothing to join and shows just its mark, drawn
            // further down.
            if (line.size() >= 2) {
                // The outline starts on the bottom edge under the first point, follows the line,
                // drops to the bottom under the last point and closes along the edge.
                QPainterPath area(QPointF(line.front().x(), plot.bottom()));
                for (QPointF point : line)
                    area.lineTo(point);
                area.lineTo(line.back().x(), plot.bottom());
                area.closeSubpath();
                // The gradient spans the plot, not the series, so the same height has the same
                // opacity in each area: a low series gets a faint fill throughout.
                QLinearGradient gradient(0, plot.top(), 0, plot.bottom());
                gradient.setColorAt(0, DesktopDashboardTheme::withOpacity(color, 0.15));
                gradient.setColorAt(1, DesktopDashboardTheme::withOpacity(color, 0.005));
                painter.fillPath(area, gradient);
                QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                painter.setPen(pen);
                painter.drawPolyline(line.data(), int(line.size()));
            }
        }
        painter.setPen(Qt::NoPen);
        // A second pass over the points, after the lines and areas, so that no line covers a mark.
        for (const DesktopDashboardChartPoint &point : points) {
            // Compares the whole date and time, so the points of several series grow together only
            // when they carry exactly the same moment.
            const bool focused = focus && *focus == point.date;
            const double diameter = focused ? focusedDiameter : plainDiameter;
            painter.setBrush(DesktopDashboardTheme::siteColor(point.site));
            painter.drawEllipse(QPointF(mapping.x(point.date.toMSecsSinceEpoch()), mapping.y(double(point.value))),
                diameter / 2, diameter / 2);
        }
        // Ends the clip and brings back the earlier pen and brush before the rule is drawn.
        painter.restore();
        if (focus) {
            QPen rule(DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::ink, 0.5), 1);
            rule.setDashPattern({3, 4});
            painter.setPen(rule);
            // On a pixel's centre: a one-pixel rule drawn crisp rather than as two faint halves.
            const double x = std::floor(mapping.x(focus->toMSecsSinceEpoch())) + 0.5;
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QRectF plot = plotRect();
        // Over the axis labels there is no day to point at, so moving there clears the focus just
        // as leaving the widget does.
        if (!plot.contains(event->position())) {
            m_chart->setCursor(std::nullopt);
            return;
        }
        // Built from the same points and rectangle as the painted chart, so the time found belongs
        // to the place the reader sees.
        const TrendChartModel::Mapping mapping(m_chart->points(), plot);
        m_chart->setCursor(mapping.msecsAt(event->position().x()));
    }

    void leaveEvent(QEvent *) override { m_chart->setCursor(std::nullopt); }

    DesktopDashboardTrendChart *chart() const { return m_chart; }
    DesktopDashboardLanguage language() const { return m_language; }

private:
    // A picture fits when it has the plot's size in device pixels and its pixel ratio. The size is
    // worked out by the same expression as in startPlain(), so a fractional ratio rounds alike in
    // both: 601 × 1.25 = 751.25 becomes 751 each time. The font is not compared, which is why
    // changeEvent() drops the pictures.
    bool isPlainDrawn(const QImage &picture, qreal ratio) const
    {
        return !picture.isNull() && picture.size() == size() * ratio && picture.devicePixelRatio() == ratio;
    }

    // Starts drawing the first plain picture as soon as the plot is shown at a size, so that
    // it is drawn while the rest of the page is laid out and painted. Later sizes are drawn
    // at their paint: a window being resized draws only the sizes it shows.
    void drawAhead()
    {
        const qreal ratio = devicePixelRatioF();
        // A picture kept for an older size also ends it here, which leaves later sizes to their
        // paint. A job already drawing the right size is left to run.
        if (!m_plain.isNull() || !isVisible() || size().isEmpty() || (m_ahead && isPlainDrawn(m_aheadPicture, ratio)))
            return;
        startPlain(ratio);
    }

    void startPlain(qreal ratio)
    {
        // The previous job may still be painting into m_aheadPicture, which the next line
        // replaces.
        DashboardAside::wait(std::move(m_ahead));
        m_aheadPicture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set on the image, the painter works in the widget's own units, so
        // paintChart() needs no scaling.
        m_aheadPicture.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, and paintChart() leaves the margins around the
        // labels unpainted.
        m_aheadPicture.fill(Qt::transparent);
        // Points, plot, language and font are copied into the job here, on the widget's thread, so
        // that it reads nothing from the widget later. The image is passed by address and must
        // neither move nor be replaced until the job has been waited for.
        m_ahead = DashboardAside::start({[picture = &m_aheadPicture, shown = size(), plot = plotRect(),
                                             points = m_chart->points(), language = m_language, shownFont = font()] {
            QPainter painter(picture);
            paintChart(painter, shown, plot, points, std::nullopt, language, shownFont);
        }});
    }

    DesktopDashboardTrendChart *m_chart;
    DesktopDashboardLanguage m_language;
    // The finished picture that paints use; null until the first one is taken over and again after
    // a font change.
    QImage m_plain;
    // The plain picture being drawn on the pool, and the image it is drawn into.
    std::unique_ptr<DashboardAside> m_ahead;
    // Written by the job, so its pixels are not to be used before a wait; until then
    // isPlainDrawn() reads just its size and ratio.
    QImage m_aheadPicture;
};

namespace {

// One point of the chart to assistive technology: its day and its value.
class TrendPointAccessible final : public DashboardPaintedItemAccessible
{
public:
    TrendPointAccessible(TrendPlot *plot, qsizetype index)
        : DashboardPaintedItemAccessible(plot)
        , m_index(index)
    {
    }

    bool isValid() const override
    {
        // The object stores an index, not the point itself, so it counts as valid only while the
        // chart has that many points.
        return DashboardPaintedItemAccessible::isValid() && m_index < plot()->chart()->points().size();
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        const DesktopDashboardChartPoint &point = plot()->chart()->points()[m_index];
        if (t == QAccessible::Name)
            return DashboardICU::utcDate(point.date.toMSecsSinceEpoch(), "MMMd", plot()->language());
        if (t == QAccessible::Value)
            return QString::number(point.value);
        return QString();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override { return {}; }

protected:
    // An 8 × 8 square around the point.
    QRect localRect() const override
    {
        // Worked out at each call from the current plot, so the rectangle follows a resize. It
        // does not check the index, which has to be valid.
        const DesktopDashboardChartPoint &point = plot()->chart()->points()[m_index];
        const TrendChartModel::Mapping mapping(plot()->chart()->points(), plot()->plotRect());
        const QPointF centre(mapping.x(point.date.toMSecsSinceEpoch()), mapping.y(double(point.value)));
        return QRect(centre.toPoint() - QPoint(4, 4), QSize(8, 8));
    }

private:
    // The cast holds because the constructor accepts nothing but a TrendPlot as host.
    TrendPlot *plot() const { return static_cast<TrendPlot *>(host()); }

    qsizetype m_index;
};

// The plot, with its points as children; areas and the rule are not exposed.
class TrendPlotAccessible final : public DashboardPaintedAccessible
{
public:
    explicit TrendPlotAccessible(TrendPlot *plot)
        : DashboardPaintedAccessible(plot, QAccessible::Chart)
    {
    }

    int childCount() const override { return int(plot()->chart()->points().size()); }

protected:
    // Child numbers are indices into the chart's points, so children come in the caller's order,
    // not grouped by series.
    QAccessibleInterface *makeChild(int index) const override { return new TrendPointAccessible(plot(), index); }

private:
    TrendPlot *plot() const { return static_cast<TrendPlot *>(widget()); }
};

QAccessibleInterface *trendPlotFactory(const QString &className, QObject *object)
{
    // The plot has no meta-object of its own: it is asked for as a QWidget.
    if (className == u"QWidget"_s) {
        // Many widgets without a meta-object of their own are asked for as QWidget, so the cast
        // picks out the plot and the rest get null.
        if (auto *plot = dynamic_cast<TrendPlot *>(object))
            return new TrendPlotAccessible(plot);
    }
    return nullptr;
}

// The focus row's "scope" mark: a ring with four ticks.
class ScopeMark final : public QWidget
{
public:
    explicit ScopeMark(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopDashboardTheme::cyan, 1.4));
        // The ring's edge is 7 - 4.5 = 2.5 from the side and the ticks run from 0.5 to 3.5, so
        // each one crosses it.
        painter.drawEllipse(QPointF(7, 7), 4.5, 4.5);
        painter.drawLine(QPointF(7, 0.5), QPointF(7, 3.5));
        painter.drawLine(QPointF(7, 10.5), QPointF(7, 13.5));
        painter.drawLine(QPointF(0.5, 7), QPointF(3.5, 7));
        painter.drawLine(QPointF(10.5, 7), QPointF(13.5, 7));
    }
};

// The legend's swatch: 13 × 3, corner radius 2.
class Swatch final : public QWidget
{
public:
    Swatch(QColor color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(13, 3);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // The radius is half the height of 3, which makes both ends round.
        painter.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
    }

private:
    QColor m_color;
};

} // namespace

// The legend: the websites' entries in a row, 14 apart with 3 above and below. An entry
// that would run past the panel's edge starts the next row instead, so that every name
// and value stays whole at any width.
class TrendLegend final : public QWidget
{
public:
    static constexpr int spacing = 14;
    static constexpr int rowSpacing = 6;
    static constexpr int margin = 3;

    explicit TrendLegend(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"dashboard-trend-legend"_s);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the enclosing layout ask heightForWidth(); without it the legend would get the
        // height of its size hint even when its entries wrap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Just records the entry, which its creator has already made a child of the legend; it gets
    // its place at the next relayout() or resize.
    void addEntry(QWidget *entry) { m_entries.append(entry); }
    // Places the entries again after a text of theirs changed.
    void relayout()
    {
        updateGeometry();
        // Called directly because a changed text need not change the legend's own size, and then
        // no resize event would place the entries.
        arrange(width(), true);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override
    {
        int width = 0;
        for (const QWidget *entry : m_entries)
            width += (width ? spacing : 0) + entry->sizeHint().width();
        // The preferred width puts all entries in one row: widths of 80 and 90 give 80 + 14 + 90 =
        // 184.
        return {width, arrange(std::max(width, 1), false)};
    }
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (const QWidget *entry : m_entries)
            width = std::max(width, entry->sizeHint().width());
        // The least width is that of the widest entry, at which the names and values are still
        // whole.
        return {width, arrange(std::max(width, 1), false)};
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    // Lays the entries out in rows at `width` (placing them when `place`); returns the height.
    int arrange(int width, bool place) const
    {
        // At a width of 200, entries of 80, 90 and 60, each 15 high, go as follows: the first at
        // 0, the second at 94. The third would start at 198 and end at 258, so it goes to the next
        // row at 3 + 15 + 6 = 24, and the height is 24 + 15 + 3 = 42.
        int x = 0;
        int y = margin;
        int rowHeight = 0;
        for (QWidget *entry : m_entries) {
            // Asks for the entry's own state: isVisible() would be false for all entries until the
            // window is shown, and the first height would come out empty.
            if (entry->isHidden())
                continue;
            const QSize hint = entry->sizeHint();
            // An entry at the start of a row stays there even if it is too wide; moving it down
            // would only leave an empty row above it.
            if (x > 0 && x + hint.width() > width) {
                x = 0;
                y += rowHeight + rowSpacing;
                rowHeight = 0;
            }
            // An entry wider than the legend is cut to the width, so it does not reach past the
            // edge.
            if (place)
                entry->setGeometry(x, y, std::min(hint.width(), std::max(width - x, 0)), hint.height());
            x += hint.width() + spacing;
            rowHeight = std::max(rowHeight, hint.height());
        }
        return y + rowHeight + margin;
    }

    QList<QWidget *> m_entries;
};

DesktopDashboardTrendChart::DesktopDashboardTrendChart(
    QList<DesktopDashboardChartPoint> points, QStringList sites, DesktopDashboardLanguage language, QWidget *parent)
    : QWidget(parent)
    , m_points(std::move(points))
    , m_sites(std::move(sites))
    , m_language(language)
{
    // Runs once per process, however many charts are made, and before this chart's plot exists.
    static const bool installed = [] {
        QAccessible::installFactory(trendPlotFactory);
        return true;
    }();
    Q_UNUSED(installed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_plot = new TrendPlot(this, m_language);
    column->addWidget(m_plot);

    m_focusRow = new QWidget(this);
    auto *focusLayout = new QHBoxLayout(m_focusRow);
    focusLayout->setContentsMargins(0, 0, 0, 0);
    focusLayout->setSpacing(7);
    focusLayout->addWidget(new ScopeMark(m_focusRow));
    m_focusLabel = plainLabel(dashboardFont(TextStyle::caption, QFont::DemiBold), m_focusRow);
    setForeground(m_focusLabel, DesktopDashboardTheme::ink);
    focusLayout->addWidget(m_focusLabel);
    focusLayout->addStretch();
    column->addWidget(m_focusRow);

    auto *legend = new TrendLegend(this);
    m_legend = legend;
    const QFont legendFont = dashboardFont(12);
    for (const QString &site : std::as_const(m_sites)) {
        auto *entry = new QWidget(legend);
        auto *entryLayout = new QHBoxLayout(entry);
        entryLayout->setContentsMargins(0, 0, 0, 0);
        entryLayout->setSpacing(6);
        entryLayout->addWidget(new Swatch(DesktopDashboardTheme::siteColor(site), entry));
        QLabel *name = plainLabel(legendFont, entry);
        name->setText(dashboardSiteName(site, m_language));
        setForeground(name, DesktopDashboardTheme::secondary);
        entryLayout->addWidget(name);
        QLabel *value = plainLabel(dashboardFont(12, QFont::Bold), entry);
        value->setObjectName(site);
        setForeground(value, DesktopDashboardTheme::ink);
        entryLayout->addWidget(value);
        legend->addEntry(entry);
        // One label per website, in the order of m_sites: refresh() and legendValue() use the same
        // index for both lists.
        m_values.append(value);
    }
    column->addWidget(legend);
    // Comes last because it uses the focus row, its label, the legend and the values made above.
    // With no cursor yet it hides the row and the values.
    refresh();
}

DesktopDashboardTrendChart::~DesktopDashboardTrendChart() = default;

QWidget *DesktopDashboardTrendChart::plot() const
{
    return m_plot;
}

QRectF DesktopDashboardTrendChart::plotArea() const
{
    return m_plot->plotRect();
}

// Worked out from the cursor at each call and not stored, so it cannot disagree with m_cursor.
std::optional<QDateTime> DesktopDashboardTrendChart::focusDate() const
{
    return TrendChartModel::focusDate(m_points, m_cursor);
}

void DesktopDashboardTrendChart::setCursor(std::optional<qint64> cursor)
{
    if (cursor == m_cursor)
        return;
    // Read before m_cursor changes, to compare the day before and after. Many pointer positions
    // fall on the same day, and for those neither the texts nor the plot need new work.
    const std::optional<QDateTime> before = focusDate();
    m_cursor = cursor;
    if (focusDate() != before) {
        refresh();
        m_plot->update();
    }
}

QString DesktopDashboardTrendChart::focusText() const
{
    // isHidden() tells the row's own state, so the answer is also right before the window is
    // shown.
    return m_focusRow->isHidden() ? QString() : m_focusLabel->text();
}

bool DesktopDashboardTrendChart::hasLegendEntry(const QString &site) const
{
    return m_sites.contains(site);
}

QString DesktopDashboardTrendChart::legendValue(const QString &site) const
{
    const qsizetype index = m_sites.indexOf(site);
    // A hidden label still holds the text of the last focused day, so hidden counts as having no
    // value. An unknown website gives an empty string too.
    if (index < 0 || m_values[index]->isHidden())
        return QString();
    return m_values[index]->text();
}

void DesktopDashboardTrendChart::refresh()
{
    const std::optional<QDateTime> focus = focusDate();
    m_focusRow->setVisible(focus.has_value());
    m_focusLabel->setText(focus ? DashboardICU::utcDate(focus->toMSecsSinceEpoch(), "MMMd", m_language) : QString());
    const QLocale locale = m_language.locale();
    for (qsizetype i = 0; i < m_sites.size(); ++i) {
        QLabel *value = m_values[i];
        value->setVisible(focus.has_value());
        if (!focus)
            continue;
        QString text = dash();
        for (const DesktopDashboardChartPoint &point : std::as_const(m_points)) {
            // The first match is taken, so when a website has several points at that moment the
            // earliest in the caller's order is shown.
            if (point.site == m_sites[i] && point.date == *focus) {
                text = locale.toString(point.value);
                break;
            }
        }
        value->setText(text);
    }
    // Lay the changed texts out now, innermost first, so the next paint shows them whole.
    const QList<QWidget *> children = findChildren<QWidget *>();
    // findChildren() lists a parent before its descendants, so going backwards reaches the inner
    // layouts first and outer ones measure sizes that are already up to date.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if ((*it)->layout())
            (*it)->layout()->activate();
    }
    // The legend has no QLayout and is passed over by the loop; it is placed by hand once its
    // entries have their new sizes.
    m_legend->relayout();
    // Last of all, the column takes up the legend's new height and the shown or hidden focus row.
    layout()->activate();
}

} // namespace nvl
