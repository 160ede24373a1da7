/*
 * Draws curves from sources on the left to websites on the right and lets the reader pick one
 * source. The area paints rows and curves, handles mouse and keys, and passes a pick to the owning
 * widget, which updates the clear button and the per-website lines and asks for a repaint. Curves
 * are cached in horizontal tiles, drawn within the frame or by workers that send images back
 * through the application's event queue. A generation number ties each result to the width, scale
 * and pick it was made for. Accessibility classes expose the painted rows and website entries.
 */
#include "dashboard/charts/DesktopDashboardSourceFlow.h"

#include "dashboard/charts/DashboardAside.h"
#include "dashboard/charts/DashboardBorderedButton.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardPaintedAccessible.h"
#include "dashboard/kit/DashboardTextFit.h"
#include "platform/ui/TextSize.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QTextLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {

namespace theme = DesktopDashboardTheme;

namespace {

// Rounds to the nearest whole pixel and never goes below 1, because Qt rejects a pixel size of 0:
// 11.5 becomes 12, and 0.3 becomes 1.
QFont pixelFont(const QFont &base, double pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

// Snapshot labels are drawn as plain text on at most two lines: breaks of their own would
// add lines, so every control and separator character reads as a space. Past a few hundred
// characters nothing more fits on two lines of a row.
QString oneParagraph(const QString &text)
{
    constexpr qsizetype enough = 512;
    qsizetype length = std::min(text.size(), enough);
    // A cut between the two halves of a surrogate pair would leave a broken character, so when the
    // 512th unit is a high surrogate only 511 are kept.
    if (length < text.size() && length > 0 && text[length - 1].isHighSurrogate())
        --length;
    QString result = text.left(length);
    // Characters are replaced one for one, so a carriage return with a line feed becomes two
    // spaces and the length stays the same.
    for (QChar &c : result) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return result;
}

// In logical points; the image behind a tile has 256 × scale pixel rows, so 512 at a scale of 2.
constexpr int tileHeight = 256;

// One tile of the canvas: the curves that cross rows [tile × 256, (tile + 1) × 256) at
// `width`, transparent elsewhere. Reads only its arguments, so it may run on any thread.
// `stopped`, when given, is asked now and then; once it answers true the tile is left
// unfinished (its flow is gone or has moved on).
QImage drawTile(const SourceFlowModel::Flow &flow, int width, const std::optional<QString> &selected, int tile,
    qreal scale, const std::function<bool()> &stopped = {})
{
    QImage image(QSize(width, tileHeight) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is moved up by the tile's top so that curves keep their canvas coordinates: tile
    // 3 covers rows 768 to 1024, and row 768 lands on the image's first row.
    const double top = double(tile) * tileHeight;
    const double bottom = top + tileHeight;
    painter.translate(0, -top);
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setBrush(Qt::NoBrush);
    const QList<SourceFlowModel::Row> &rows = flow.rows();
    // Counts curves so that `stopped` is asked on the 32nd, the 64th and so on. The callback
    // cannot end the walk over the curves, so once `stop` is set it returns at once for the rest.
    int drawn = 0;
    bool stop = false;
    flow.forEachCurve(width, top, bottom, [&](const SourceFlowModel::Curve &curve) {
        if (stop || (stopped && ++drawn % 32 == 0 && (stop = stopped())))
            return;
        // Without a pick every curve is bright; with one, the curves of other sources fade to 0.08
        // but stay visible.
        const bool bright = !selected || *selected == rows[curve.row].source;
        pen.setColor(theme::withOpacity(theme::siteColor(curve.site), bright ? 0.62 : 0.08));
        pen.setWidthF(curve.width);
        painter.setPen(pen);
        // A stroke reaches half its width beyond its centre line, so the margin keeps the line
        // going past the tile's edges. Without it, neighbouring tiles could show a seam where a
        // wide curve crosses.
        const QPolygonF line = SourceFlowModel::flattened(curve, top, bottom, curve.width / 2 + 2);
        if (line.size() >= 2)
            painter.drawPolyline(line);
    });
    return image;
}

// A tile with at most this many curves is drawn while painting (on threads of the pool, see
// DashboardAside); a busier one (the middle of thousands of sources, which every curve to a
// website below or above crosses) is drawn in the background and shown when done, so that
// no frame waits for it. After a new pick the tile of the old pick stands in meanwhile, so
// only the quietest tiles are redrawn at once.
constexpr int curvesDrawnAtOnce = 96;
// This limit applies when an older tile can stand in. A tile of 50 curves is thus drawn within the
// frame when first shown, but goes to the background after a new pick.
constexpr int curvesRedrawnAtOnce = 4;

// What the workers read to skip a tile nobody wants any more.
struct TileWanted
{
    // Raised when the width, scale or pick changes and when the area is destroyed. It only grows,
    // so a worker that sees another number than the one it started with knows its tile is out of
    // date for good.
    std::atomic<int> generation {0};
    // First and last tile worth drawing, both inclusive; the GUI thread stores them on each paint
    // and a worker reads them just before it starts.
    std::atomic<int> first {0};
    std::atomic<int> last {0};
};

} // namespace

// The flow area: the canvas of curves, the source column over it and the website column,
// all painted, each only where exposed.
class SourceFlowArea final : public QWidget
{
public:
    explicit SourceFlowArea(DesktopDashboardSourceFlow *flow)
        : QWidget(flow)
        , m_owner(flow)
    {
        setObjectName(u"dashboard-source-flow-area"_s);
        setFixedHeight(flow->flow().height());
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Without rows there is nothing to move between, and keyPressEvent counts on at least one
        // row, so Tab and clicks then give no focus.
        setFocusPolicy(flow->flow().rows().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
        // Without tracking, move events arrive only while a button is held, and the hand cursor
        // would not follow a plain hover.
        setMouseTracking(true);
    }

    ~SourceFlowArea() override
    {
        // Tiles still queued for this area are skipped, and one being drawn stops.
        m_wanted->generation.fetch_add(1);
    }

    DesktopDashboardSourceFlow *owner() const { return m_owner; }
    const SourceFlowModel::Flow &flow() const { return m_owner->flow(); }
    SourceFlowModel::Columns columns() const { return SourceFlowModel::columns(width()); }

    // A row's frame: L − 4 wide, one row high.
    QRectF rowRect(qsizetype row) const
    {
        // Painting, hit testing, partial updates and accessibility share this geometry. In a very
        // narrow area the width stops at 0 rather than going negative.
        const double h = flow().rowHeightPoints();
        return QRectF(0, double(row) * h, std::max(0.0, columns().left - 4), h);
    }
    qsizetype rowAt(const QPointF &point) const
    {
        // A negative y needs its own test: the conversion below truncates toward zero, so −0.5
        // would otherwise count as row 0.
        if (point.x() < 0 || point.x() >= columns().left - 4 || point.y() < 0)
            return -1;
        // With rows 40 high, y = 95 gives 2.375 and so row 2; a point exactly on a border belongs
        // to the lower row. Below the last row the answer is −1.
        const qsizetype row = qsizetype(point.y() / flow().rowHeightPoints());
        return row < flow().rows().size() ? row : -1;
    }
    QRectF siteRect(int site) const
    {
        const SourceFlowModel::Columns c = columns();
        // The websites split the full height evenly: with a height of 600 and three websites,
        // website 1 takes 200 to 400. The lower bound of 1 avoids a division by zero when there
        // are none.
        const double share = double(flow().height()) / double(std::max<qsizetype>(1, flow().sites().size()));
        return QRectF(width() - c.right + 3, site * share, std::max(0.0, c.right - 3), share);
    }
    qsizetype focusRow() const { return m_focusRow; }

    // The name's lines at the current width, laid out once per row and width.
    const QStringList &nameLines(qsizetype row)
    {
        // The 4 is the gap that rowRect leaves and the 10 is the padding of 5 on either side in
        // paintRows. Change them together, or lines are laid out for a width other than the one
        // they are painted in.
        const int textWidth = std::max(1, int(columns().left - 4 - 10));
        if (textWidth != m_linesWidth) {
            m_lines.clear();
            m_linesWidth = textWidth;
        }
        auto found = m_lines.constFind(row);
        if (found != m_lines.cend())
            return *found;
        // The returned reference points into the hash, so a later call that inserts or clears may
        // invalidate it. paintRows finishes with one row's lines before it asks for the next.
        return *m_lines.insert(row, layoutName(m_owner->sourceName(flow().rows()[row].source), textWidth));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect exposed = event->rect();
        // The curves go first because the rows' highlight, focus frame and text lie over them.
        // paintSites takes no exposed rectangle: it goes through all entries and leaves the
        // cutting to the paint event's clip.
        paintCurves(painter, exposed);
        paintRows(painter, exposed);
        paintSites(painter);
    }

    // Only the names are dropped here; paintCurves and curves() compare the width themselves and
    // renew what they hold.
    void resizeEvent(QResizeEvent *) override { m_lines.clear(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        setCursor(rowAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // −1 stands for a press that can start no click: another button, or a point outside the
        // rows. Such an event is left unaccepted so that the parent may handle it.
        m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
        event->setAccepted(m_pressed >= 0);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const qsizetype row = rowAt(event->position());
        // A click counts only if it ends on the row where it began, so dragging off a row before
        // releasing cancels it.
        if (event->button() == Qt::LeftButton && row >= 0 && row == m_pressed) {
            // The focus row moves before the toggle, whose full repaint then covers both the old
            // and the new focus frame.
            m_focusRow = row;
            m_owner->toggle(row);
        }
        m_pressed = -1;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const qsizetype count = flow().rows().size();
        // The arrow keys stop at the ends instead of wrapping around. Moving the focus row does
        // not change the pick; that takes Space, Return or Enter.
        qsizetype row = m_focusRow;
        switch (event->key()) {
        case Qt::Key_Up:
            row = std::max<qsizetype>(0, row - 1);
            break;
        case Qt::Key_Down:
            row = std::min<qsizetype>(count - 1, row + 1);
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = count - 1;
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (row >= 0 && row < count)
                m_owner->toggle(row);
            return;
        default:
            // Keys not handled here go to the base class, which ignores them so that a parent can
            // act on them.
            QWidget::keyPressEvent(event);
            return;
        }
        if (row != m_focusRow) {
            // Only the two affected rows are repainted. The rectangles are rounded outward, so
            // fractional edges of the focus frame are included.
            const QRectF before = rowRect(m_focusRow);
            m_focusRow = row;
            update(before.toAlignedRect());
            update(rowRect(row).toAlignedRect());
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update(rowRect(m_focusRow).toAlignedRect());
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update(rowRect(m_focusRow).toAlignedRect());
    }

private:
    // At most two lines, broken between words, the second cut short at one.
    static QStringList layoutName(const QString &name, int textWidth)
    {
        return DashboardTextFit::lines(oneParagraph(name), pixelFont(QFont(), 12, QFont::Medium), textWidth, 2);
    }

    // The curves are drawn into tiles of the canvas, each once per width, scale and pick,
    // and the tiles are copied where exposed: scrolling back and forth costs copies, and a
    // partial repaint shows exactly the pixels of a full one. While a busy tile is drawn in
    // the background, the tile of the previous pick stands in for it, if there is one.
    void paintCurves(QPainter &painter, const QRect &exposed)
    {
        const qreal scale = painter.device()->devicePixelRatioF();
        // These three values are what a finished tile depends on. The initial width of −1 matches
        // no real width, so the first paint always enters this block.
        if (width() != m_tilesWidth || scale != m_tilesScale || m_owner->selected() != m_tilesSelected) {
            // Tiles that differ only in the pick show the same curves at other opacities, so they
            // can stand in. After a change of width or scale they no longer fit.
            const bool sameGeometry = width() == m_tilesWidth && scale == m_tilesScale;
            // A tile of an earlier pick stands in until its own arrives, over several quick
            // picks as well.
            if (sameGeometry) {
                for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
                    m_stale.insert(it.key(), it.value());
            } else {
                m_stale.clear();
            }
            m_tiles.clear();
            // Results of the old generation will be ignored, so their tiles must not stay pending:
            // startTile would refuse to start them again and they would never appear.
            m_pending.clear();
            m_tilesWidth = width();
            m_tilesScale = scale;
            m_tilesSelected = m_owner->selected();
            // Raised before any startTile below, so the new work carries the new number while
            // older workers stop.
            m_wanted->generation.fetch_add(1);
        }
        const int first = std::max(0, exposed.top() / tileHeight);
        // QRect's bottom is its last row, not the one after it: an exposed top of 200 and height
        // of 400 end at row 599, which gives tiles 0 to 2.
        const int last = std::max(first, exposed.bottom() / tileHeight);
        // Wanted: what is painted now and what is in view (a tile that arrives repaints only
        // itself, which must not make the others unwanted).
        const QRect wanted = exposed.united(visibleRegion().boundingRect());
        // With rows 2560 to 3327 wanted, tiles 10 to 12 are in view and 2 to 20 are kept. A
        // negative first tile does no harm, as it is only compared with.
        const int keptFirst = std::max(0, wanted.top() / tileHeight) - kept;
        const int keptLast = std::max(0, wanted.bottom() / tileHeight) + kept;
        m_wanted->first.store(keptFirst);
        m_wanted->last.store(keptLast);
        // Must run before the loop, which then finds the quiet tiles in the cache and starts
        // background work only for the busy ones.
        drawQuietTiles(first, last, scale);
        for (int t = first; t <= last; ++t) {
            auto found = m_tiles.constFind(t);
            if (found != m_tiles.cend()) {
                painter.drawImage(QPoint(0, t * tileHeight), *found);
                continue;
            }
            // Reached on each repaint until the tile arrives; the pending set keeps it from being
            // queued twice.
            startTile(t);
            if (auto stale = m_stale.constFind(t); stale != m_stale.cend())
                painter.drawImage(QPoint(0, t * tileHeight), *stale);
        }
        // Keep the tiles near what is shown.
        for (QHash<int, QImage> *tiles : {&m_tiles, &m_stale}) {
            for (auto it = tiles->begin(); it != tiles->end();) {
                // Scrolling far away frees the images, and such a tile is drawn again when it
                // comes back into view.
                if (it.key() < keptFirst || it.key() > keptLast)
                    it = tiles->erase(it);
                else
                    ++it;
            }
        }
    }

    // The missing tiles of [first, last] that are quiet enough, drawn now, side by side.
    void drawQuietTiles(int first, int last, qreal scale)
    {
        QList<int> quiet;
        for (int t = first; t <= last; ++t) {
            if (!m_tiles.contains(t) && curves(t) <= (m_stale.contains(t) ? curvesRedrawnAtOnce : curvesDrawnAtOnce))
                quiet.append(t);
        }
        if (quiet.isEmpty())
            return;
        // The list has its full size before any drawing starts, so each one writes to its own
        // element and nothing is reallocated under another thread.
        QList<QImage> drawn(quiet.size());
        QList<std::function<void()>> drawings;
        for (qsizetype i = 0; i < quiet.size(); ++i) {
            drawings.append([this, &drawn, &quiet, i, scale] {
                drawn[i] = drawTile(flow(), width(), m_tilesSelected, quiet[i], scale);
            });
        }
        // The drawings hold references to local lists and the images are taken right afterwards,
        // so this relies on draw() returning only when all of them have run.
        DashboardAside::draw(std::move(drawings));
        for (qsizetype i = 0; i < quiet.size(); ++i)
            m_tiles.insert(quiet[i], std::move(drawn[i]));
    }

    // The number of curves a tile draws, counted once per width.
    int curves(int tile)
    {
        // The count depends on the width but not on the pick, so it survives a new pick, unlike
        // the tiles.
        if (m_countsWidth != width()) {
            m_counts.clear();
            m_countsWidth = width();
        }
        auto found = m_counts.constFind(tile);
        if (found != m_counts.cend())
            return *found;
        int count = 0;
        // The bounds equal those drawTile passes, so the count matches the curves that the tile
        // will go through.
        flow().forEachCurve(width(), double(tile) * tileHeight, double(tile + 1) * tileHeight,
            [&](const SourceFlowModel::Curve &) { ++count; });
        m_counts.insert(tile, count);
        return count;
    }

    void startTile(int tile)
    {
        if (m_pending.contains(tile))
            return;
        m_pending.insert(tile);
        // The worker gets copies and shared pointers, so it never reads the area itself. The
        // guarded pointer to the area is tested only in the queued calls, on the application
        // object's thread.
        const int generation = m_wanted->generation.load();
        // Reported to the application object, which outlives every flow; the area may be
        // gone by then.
        DashboardAside::later([flow = m_owner->sharedFlow(), wanted = m_wanted, area = QPointer<SourceFlowArea>(this),
                                  width = width(), selected = m_tilesSelected, scale = m_tilesScale, tile,
                                  generation]() mutable {
            // Checked when the work begins rather than when it was queued, since the reader may
            // have scrolled or picked again in between.
            if (wanted->generation.load() != generation || tile < wanted->first.load() || tile > wanted->last.load()) {
                // A skipped tile is reported too. Otherwise it would stay pending, never be
                // started again, and isCanvasDrawn() would stay false.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [area = std::move(area), tile, generation] {
                        if (area)
                            area->tileDropped(tile, generation);
                    },
                    Qt::QueuedConnection);
                return;
            }
            // Once drawing has begun only the generation can stop it; a tile that merely scrolls
            // out of range is finished.
            QImage image = drawTile(
                *flow, width, selected, tile, scale, [&] { return wanted->generation.load() != generation; });
            // A stopped drawing still sends its unfinished image, which tileDrawn discards because
            // the generation has moved on.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [area = std::move(area), tile, generation, image = std::move(image)]() mutable {
                    if (area)
                        area->tileDrawn(tile, generation, std::move(image));
                },
                Qt::QueuedConnection);
        });
    }

public:
    // Whether every tile of the area in view is drawn for the current pick.
    bool isCanvasDrawn() const { return m_pending.isEmpty(); }

    void tileDrawn(int tile, int generation, QImage image)
    {
        // After a change the pending set belongs to newer work, perhaps for the same tile number,
        // so a late result must leave it alone.
        if (generation != m_wanted->generation.load())
            return;
        m_pending.remove(tile);
        m_tiles.insert(tile, std::move(image));
        m_stale.remove(tile);
        // Repaints just this tile's strip; paintCurves then copies the image from the cache.
        update(0, tile * tileHeight, width(), tileHeight);
        // Signals the end of background work. When quiet tiles alone were drawn, nothing was
        // pending and no signal is sent.
        if (m_pending.isEmpty())
            Q_EMIT m_owner->canvasDrawn();
    }
    // Asks for no repaint: the tile was out of range when skipped, and the paint that next exposes
    // it starts it again.
    void tileDropped(int tile, int generation)
    {
        if (generation != m_wanted->generation.load())
            return;
        m_pending.remove(tile);
        if (m_pending.isEmpty())
            Q_EMIT m_owner->canvasDrawn();
    }

private:
    void paintRows(QPainter &painter, const QRect &exposed)
    {
        const qsizetype count = flow().rows().size();
        // Needed before the clamps below, whose upper bound would be −1, less than their lower
        // bound of 0.
        if (count == 0)
            return;
        const int h = flow().rowHeightPoints();
        const qsizetype first = std::clamp<qsizetype>(exposed.top() / h, 0, count - 1);
        const qsizetype last = std::clamp<qsizetype>(exposed.bottom() / h, 0, count - 1);
        const std::optional<QString> &selected = m_owner->selected();
        const QFont nameFont = pixelFont(font(), 12, QFont::Medium);
        // The total's size follows the reader's text size setting, while the name stays at 12
        // pixels, the size its lines were laid out for.
        const QFont totalFont
            = pixelFont(font(), scaledMetric(11, TextStyle::caption2, TextSizeSetting::current()), QFont::Normal);
        const QFontMetricsF nameMetrics(nameFont);
        const QFontMetricsF totalMetrics(totalFont);
        for (qsizetype i = first; i <= last; ++i) {
            const QRectF frame = rowRect(i);
            const bool chosen = selected && *selected == flow().rows()[i].source;
            if (chosen) {
                QPainterPath shape;
                shape.addRoundedRect(frame, 6, 6);
                painter.fillPath(shape, theme::withOpacity(theme::cyan, 0.09));
            }
            if (hasFocus() && i == m_focusRow) {
                painter.setPen(QPen(theme::withOpacity(theme::cyan, 0.8), 1.5));
                painter.setBrush(Qt::NoBrush);
                // The inset is half the pen's width of 1.5, which keeps the whole stroke inside
                // the row, where partial updates of that row reach it.
                painter.drawRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
            }
            const QStringList &lines = nameLines(i);
            const double textWidth = std::max(0.0, frame.width() - 10);
            // The name lines, a gap of 1 and the total are centred as one block. With two name
            // lines of 15 and a total of 14 the block is 45 high, so in a row of 60 it starts 7.5
            // below the top.
            const double blockHeight = nameMetrics.height() * lines.size() + 1 + totalMetrics.height();
            double y = frame.top() + (frame.height() - blockHeight) / 2;
            painter.setFont(nameFont);
            painter.setPen(chosen ? theme::ink : theme::secondary);
            for (const QString &line : lines) {
                painter.drawText(QRectF(frame.left() + 5, y, textWidth, nameMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
                y += nameMetrics.height();
            }
            y += 1;
            painter.setFont(totalFont);
            painter.setPen(theme::muted);
            painter.drawText(QRectF(frame.left() + 5, y, textWidth, totalMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                totalMetrics.elidedText(m_owner->total(i), Qt::ElideRight, textWidth));
        }
    }

    void paintSites(QPainter &painter)
    {
        const QFont nameFont = pixelFont(font(), 11, QFont::DemiBold);
        painter.setFont(nameFont);
        const QStringList &sites = flow().sites();
        for (int k = 0; k < sites.size(); ++k) {
            const QRectF frame = siteRect(k);
            const double middle = frame.center().y();
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::siteColor(sites[k]));
            painter.drawEllipse(QRectF(frame.left(), middle - 2.5, 5, 5));
            // The text starts after the dot of 5 and a gap of 6; the 11 taken from the width is
            // their sum.
            const QRectF text(frame.left() + 5 + 6, frame.top(), std::max(0.0, frame.width() - 11), frame.height());
            painter.setPen(theme::ink);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                DashboardTextFit::elided(dashboardSiteName(sites[k], m_owner->language()), nameFont, text.width()));
        }
    }

    // Tiles kept beyond those in view, on either side.
    static constexpr int kept = 8;

    // The parent widget. Qt deletes the area as its child after the owner's own members are gone,
    // so the destructor here must not use it.
    DesktopDashboardSourceFlow *m_owner;
    QHash<int, QImage> m_tiles;
    // Images of earlier picks at the current width and scale; each is removed once its replacement
    // from the background arrives.
    QHash<int, QImage> m_stale;
    // Tiles of the current generation that were handed to a worker and have not been reported
    // back.
    QSet<int> m_pending;
    QHash<int, int> m_counts;
    int m_countsWidth = -1;
    // Shared with the workers, so a task that outlives the area can still read that it is no
    // longer wanted.
    std::shared_ptr<TileWanted> m_wanted = std::make_shared<TileWanted>();
    int m_tilesWidth = -1;
    qreal m_tilesScale = 0;
    std::optional<QString> m_tilesSelected;
    QHash<qsizetype, QStringList> m_lines;
    int m_linesWidth = -1;
    qsizetype m_pressed = -1;
    // The keyboard's row, separate from the pick. It is 0 even when there are no rows, so users of
    // it check the row count.
    qsizetype m_focusRow = 0;
};

namespace {

// A painted row (a button) or website entry (a text) of the area.
class FlowItemAccessible final : public DashboardPaintedItemAccessible, public QAccessibleActionInterface
{
public:
    // Exactly one of `row` and `site` is 0 or more and the other is −1; the sign of the row
    // decides which kind of item this is.
    FlowItemAccessible(SourceFlowArea *area, qsizetype row, int site)
        : DashboardPaintedItemAccessible(area)
        , m_row(row)
        , m_site(site)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (m_row >= 0) {
            if (t == QAccessible::Name)
                return area()->owner()->sourceName(area()->flow().rows()[m_row].source);
            if (t == QAccessible::Value)
                return area()->owner()->total(m_row);
            return {};
        }
        if (t == QAccessible::Name)
            return dashboardSiteName(area()->flow().sites()[m_site], area()->owner()->language());
        return {};
    }
    QAccessible::Role role() const override { return m_row >= 0 ? QAccessible::Button : QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state = DashboardPaintedItemAccessible::state();
        if (m_row >= 0 && isValid()) {
            const std::optional<QString> &selected = area()->owner()->selected();
            state.focusable = true;
            state.focused = area()->hasFocus() && area()->focusRow() == m_row;
            state.checkable = true;
            state.checked = selected && *selected == area()->flow().rows()[m_row].source;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only rows offer the press action; a website entry is plain text and gives no action
        // interface.
        if (type == QAccessible::ActionInterface && m_row >= 0)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Takes the same path as a click, so pressing the chosen row clears the pick and listeners
        // get the signal.
        if (name == pressAction() && isValid())
            area()->owner()->toggle(m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    QRect localRect() const override
    {
        return (m_row >= 0 ? area()->rowRect(m_row) : area()->siteRect(m_site)).toAlignedRect();
    }

private:
    SourceFlowArea *area() const { return static_cast<SourceFlowArea *>(host()); }

    qsizetype m_row;
    int m_site;
};

// The area: a group whose children are its rows, then its website entries; the canvas
// itself has no element.
class FlowAreaAccessible final : public DashboardPaintedAccessible
{
public:
    explicit FlowAreaAccessible(SourceFlowArea *area)
        : DashboardPaintedAccessible(area, QAccessible::Grouping)
    {
    }

    SourceFlowArea *area() const { return static_cast<SourceFlowArea *>(widget()); }
    int rows() const { return int(area()->flow().rows().size()); }
    // Row indexes come first and websites follow: with 5 rows and 3 websites, child 6 is website
    // 1.
    int childCount() const override { return rows() + int(area()->flow().sites().size()); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = area()->mapFromGlobal(QPoint(x, y));
        // Points between the two columns, over the curves, belong to no child and yield null.
        const qsizetype row = area()->rowAt(local);
        if (row >= 0)
            return child(int(row));
        for (int k = 0; k < area()->flow().sites().size(); ++k) {
            if (area()->siteRect(k).contains(local))
                return child(rows() + k);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // The row count is checked because the focus row is 0 even without rows, and child 0 would
        // then be a website or nothing.
        return area()->hasFocus() && rows() > 0 ? child(int(area()->focusRow())) : nullptr;
    }

protected:
    QAccessibleInterface *makeChild(int index) const override
    {
        return index < rows() ? new FlowItemAccessible(area(), index, -1)
                              : new FlowItemAccessible(area(), -1, index - rows());
    }
};

QAccessibleInterface *sourceFlowFactory(const QString &className, QObject *object)
{
    // The area class declares no meta-object of its own, so Qt knows it as a plain QWidget and
    // only the dynamic cast tells it apart. Null for other widgets leaves them to Qt's other
    // factories.
    if (className == u"QWidget"_s) {
        if (auto *area = dynamic_cast<SourceFlowArea *>(object))
            return new FlowAreaAccessible(area);
    }
    return nullptr;
}

} // namespace

// Builds a flow of its own from the links and hands it to the constructor below, which can also
// share a flow that exists already.
DesktopDashboardSourceFlow::DesktopDashboardSourceFlow(QList<DesktopDashboardSourceLink> links,
    std::optional<QString> selected, DesktopDashboardLanguage language, bool accessibilitySize, QWidget *parent)
    : DesktopDashboardSourceFlow(std::make_shared<const SourceFlowModel::Flow>(std::move(links), accessibilitySize),
        std::move(selected), language, parent)
{
}

DesktopDashboardSourceFlow::DesktopDashboardSourceFlow(std::shared_ptr<const SourceFlowModel::Flow> flow,
    std::optional<QString> selected, DesktopDashboardLanguage language, QWidget *parent)
    : QWidget(parent)
    , m_flow(std::move(flow))
    , m_language(language)
    , m_selected(std::move(selected))
{
    // A static initialiser runs once per process, so the factory is installed with the first flow,
    // before its area exists.
    static const bool installed = [] {
        QAccessible::installFactory(sourceFlowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"dashboard-source-flow"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_clear = new DashboardBorderedButton(language.text(u"显示全部来源"_s, u"Show all sources"_s), theme::cyan, this);
    m_clear->setObjectName(u"dashboard-source-flow-clear"_s);
    connect(m_clear, &QAbstractButton::clicked, this, &DesktopDashboardSourceFlow::clearSelection);
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    // The area's constructor already reads the flow's height and rows, so m_flow must be set by
    // then, as the initialiser list ensures.
    m_area = new SourceFlowArea(this);
    column->addWidget(m_area);
    m_linesBox = new QWidget(this);
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(8);
    column->addWidget(m_linesBox);
    // Comes last because it uses the button, the area and the lines box. It emits nothing, so the
    // initial pick is not announced.
    applySelection();
}

DesktopDashboardSourceFlow::~DesktopDashboardSourceFlow() = default;

QWidget *DesktopDashboardSourceFlow::area() const
{
    return m_area;
}

bool DesktopDashboardSourceFlow::isCanvasDrawn() const
{
    return m_area->isCanvasDrawn();
}

QString DesktopDashboardSourceFlow::sourceName(const QString &key) const
{
    return SourceFlowModel::sourceName(key, m_language);
}

// The row must be a valid index, as it is not checked here. The formatted text is kept under the
// row number.
QString DesktopDashboardSourceFlow::total(qsizetype row) const
{
    // Written once per row: every repaint of a row shows it again.
    auto found = m_totals.constFind(row);
    if (found == m_totals.cend())
        found = m_totals.insert(row, DashboardICU::number(m_flow->rows()[row].total, m_language));
    return *found;
}

// For a pick set from outside: the display follows but selectedChanged is not emitted, unlike in
// choose(), so a listener that sets the pick back causes no loop.
void DesktopDashboardSourceFlow::setSelected(std::optional<QString> selected)
{
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    applySelection();
}

void DesktopDashboardSourceFlow::toggle(qsizetype row)
{
    // Also turns away the −1 that stands for no row elsewhere.
    if (row < 0 || row >= m_flow->rows().size())
        return;
    const QString &source = m_flow->rows()[row].source;
    // Toggling the chosen source clears the pick; toggling another one replaces it, so at most one
    // source is picked.
    choose(m_selected == source ? std::nullopt : std::optional<QString>(source));
}

void DesktopDashboardSourceFlow::clearSelection()
{
    choose(std::nullopt);
}

void DesktopDashboardSourceFlow::choose(std::optional<QString> selected)
{
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    applySelection();
    // Emitted after the display is up to date, so listeners see the new state.
    Q_EMIT selectedChanged(m_selected);
}

void DesktopDashboardSourceFlow::applySelection()
{
    m_clear->setVisible(m_selected.has_value());
    // A pick without a row gives no lines, yet the clear button stays visible because it depends
    // on the pick alone.
    const qsizetype row = m_selected ? m_flow->rowOf(*m_selected) : -1;
    const QList<DesktopDashboardSourceLink> links
        = row >= 0 ? m_flow->rows()[row].links : QList<DesktopDashboardSourceLink> {};
    // The lines are kept from pick to pick and only their texts change: a pick costs no
    // new widgets unless the new source reaches more websites.
    while (m_lines.size() > links.size())
        delete m_lines.takeLast();
    const QFont font = pixelFont(this->font(), 12, QFont::Normal);
    // Going from 3 websites to 5 adds two lines; going back to 1 deletes the last four and reuses
    // the first.
    while (m_lines.size() < links.size()) {
        auto *line = new QWidget(m_linesBox);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int part = 0; part < 2; ++part) {
            auto *label = new QLabel(line);
            // Keeps a website name that looks like markup from being shown as rich text, which a
            // label would otherwise detect by itself.
            label->setTextFormat(Qt::PlainText);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, theme::ink);
            label->setPalette(palette);
            layout->addWidget(label);
            // The stretch between the labels pushes the name to the left edge and the count to the
            // right.
            if (part == 0)
                layout->addStretch(1);
        }
        m_linesLayout->addWidget(line);
        m_lines.append(line);
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        m_lines[i]->setObjectName(links[i].site);
        // Direct children come in the order they were created, so the first label is the name and
        // the second the count. Another label added to a line would have to come after these two.
        const QList<QLabel *> labels = m_lines[i]->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        labels[0]->setText(dashboardSiteName(links[i].site, m_language));
        labels[1]->setText(DashboardICU::number(links[i].sessions, m_language));
    }
    // A hidden box takes no room in the column, so no empty gap remains below the area.
    m_linesBox->setVisible(!m_lines.isEmpty());
    // The whole area is repainted since a pick changes the brightness of curves everywhere;
    // paintCurves notices the new pick by comparison.
    m_area->update();
}

} // namespace nvl
