/*
 * Shows content views as a map of rectangles with a short list of rows below it. At each resize
 * the panel asks TreemapLayout for new places, deletes its old tile buttons and builds new ones,
 * while it paints the website outlines and names itself, beneath the buttons. Tiles and rows share
 * one button base, whose click runs through the treemap's choose() to the caller's function. The
 * rows are built once in the constructor, but the map and its tiles are empty until the panel's
 * first resize. A factory installed with the first treemap gives the buttons' view counts to
 * assistive technology.
 */
#include "dashboard/charts/DesktopDashboardTreemap.h"

#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardTextFit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int panelHeight = 236;

// A stroke lies half on either side of its path, so the path is drawn in by half the line width to
// keep the whole line within `rect`. A width of 1 moves each edge in by 0.5; a width of 0, used
// for fills, leaves the rectangle as it is.
QPainterPath roundedInside(const QRectF &rect, double radius, double lineWidth)
{
    QPainterPath path;
    const double half = lineWidth / 2;
    path.addRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
    return path;
}

// A button of the treemap: a section tile or a row of the top list, read out by its site and
// title with the formatted views as value.
class TreemapButton : public QAbstractButton
{
public:
    TreemapButton(DesktopDashboardTreemap *treemap, DesktopDashboardContentTile tile, QWidget *parent)
        : QAbstractButton(parent)
        , m_treemap(treemap)
        , m_tile(std::move(tile))
    {
        setCursor(Qt::PointingHandCursor);
        // Reads m_tile because the parameter has already been moved from by the initialiser list.
        setAccessibleName(dashboardSiteName(m_tile.site, treemap->language()) + u", "_s + m_tile.title);
        // Goes through the treemap, so tiles and rows need no copy of the select function. With
        // the button as context, the connection ends when a relayout deletes it.
        connect(this, &QAbstractButton::clicked, this, [this] { m_treemap->choose(m_tile); });
    }

    const DesktopDashboardContentTile &tile() const { return m_tile; }
    // Formatted anew at each call in the dashboard's language, so the painted number and the one
    // read out are the same text.
    QString views() const { return m_treemap->language().locale().toString(m_tile.views); }

protected:
    DesktopDashboardTreemap *m_treemap;
    DesktopDashboardContentTile m_tile;
};

class SectionTile final : public TreemapButton
{
public:
    using TreemapButton::TreemapButton;

    // The place the layout gave, in panel coordinates and before the gap and the rounding to whole
    // pixels. relayout() sets it before the tile is shown, since paintEvent() decides from it
    // whether there is text at all.
    QRectF placedRect;

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = DesktopDashboardTheme::siteColor(m_tile.site);
        const QRectF face(rect());
        QLinearGradient gradient(face.topLeft(), face.bottomRight());
        gradient.setColorAt(0, DesktopDashboardTheme::withOpacity(color, 0.27));
        gradient.setColorAt(1, DesktopDashboardTheme::withOpacity(color, 0.09));
        painter.fillPath(roundedInside(face, 6, 0), gradient);
        painter.setPen(QPen(DesktopDashboardTheme::withOpacity(color, 0.3), 0.6));
        painter.drawPath(roundedInside(face, 6, 0.6));
        if (!TreemapLayout::showsText(placedRect))
            return;
        // Each line is drawn only where the tile holds it whole: a low tile keeps its title
        // and leaves out the number rather than cut it at its bottom edge.
        const QRectF text = face.adjusted(5, 5, -5, -5);
        // The title is measured before anything is drawn: if one line of it is higher than the
        // inner rectangle, the tile stays a plain coloured face.
        const QFont titleFont = dashboardFont(12, QFont::DemiBold);
        const double titleHeight = QFontMetricsF(titleFont).height();
        if (titleHeight > text.height())
            return;
        painter.setFont(titleFont);
        painter.setPen(DesktopDashboardTheme::ink);
        painter.drawText(QRectF(text.topLeft(), QSizeF(text.width(), titleHeight)), Qt::AlignLeft | Qt::AlignTop,
            DashboardTextFit::elided(m_tile.title, titleFont, text.width()));
        const QFont viewsFont = dashboardFont(TextStyle::caption2, QFont::Normal);
        const QFontMetricsF viewsMetrics(viewsFont);
        // The number goes 2 below the title. In a tile 30 high the inner rectangle is 20 high; a
        // title line of 15 fits, but a number line of 13 would end at 15 + 2 + 13 = 30, so it is
        // left out.
        const QRectF number(text.left(), text.top() + titleHeight + 2, text.width(), viewsMetrics.height());
        // A title may be shortened with an ellipsis, but a number cut short would read as another
        // number, so it is drawn whole or not at all.
        if (number.bottom() > text.bottom() || viewsMetrics.horizontalAdvance(views()) > text.width())
            return;
        painter.setFont(viewsFont);
        painter.setPen(DesktopDashboardTheme::secondary);
        painter.drawText(number, Qt::AlignLeft | Qt::AlignTop, views());
    }
};

class TopRow final : public TreemapButton
{
public:
    TopRow(DesktopDashboardTreemap *treemap, DesktopDashboardContentTile tile, QWidget *parent)
        : TreemapButton(treemap, std::move(tile), parent)
    {
        setObjectName(u"dashboard-treemap-section-"_s + m_tile.site + u"/"_s + m_tile.section);
        // The fixed vertical policy takes the height from sizeHint(), so this minimum and
        // sizeHint() have to use the same formula.
        setMinimumHeight(std::max(44, rowHeight()));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    int rowHeight() const
    {
        const QFontMetrics title(dashboardFont(14, QFont::Medium));
        const QFontMetrics site(dashboardFont(11, QFont::Normal));
        // The gap of 3 between the two lines is the one paintEvent() uses, so the two must change
        // together. Lines of 18 and 14 give 5 + 18 + 3 + 14 + 5 = 45, just over the minimum of 44.
        return 5 + title.height() + 3 + site.height() + 5;
    }
    QSize sizeHint() const override { return QSize(200, std::max(44, rowHeight())); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = DesktopDashboardTheme::siteColor(m_tile.site);
        const double middle = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0, middle - 13, 3, 26), 1.5, 1.5);
        // Trailing: the views, then the arrow.
        const QFont arrowFont = dashboardFont(11, QFont::DemiBold);
        const QFont numberFont = dashboardFont(14, QFont::DemiBold);
        const QString arrow = u"↗"_s;
        // The row is measured from its right end: arrow and number take the width they need, and
        // the title and site name share what is left.
        const double arrowWidth = QFontMetricsF(arrowFont).horizontalAdvance(arrow);
        const double numberWidth = QFontMetricsF(numberFont).horizontalAdvance(views());
        painter.setFont(arrowFont);
        painter.setPen(DesktopDashboardTheme::muted);
        painter.drawText(QRectF(width() - arrowWidth, 0, arrowWidth, height()), Qt::AlignVCenter, arrow);
        painter.setFont(numberFont);
        painter.setPen(color);
        // With a row 300 wide, an arrow of 9 and a number of 40, the number starts at 300 - 9 - 9
        // - 40 = 242. The text then starts at 12 and has 242 - 8 - 12 = 222 to fill before it is
        // elided.
        const double numberLeft = width() - arrowWidth - 9 - numberWidth;
        painter.drawText(QRectF(numberLeft, 0, numberWidth, height()), Qt::AlignVCenter, views());
        // Leading: title over the website's name.
        const double textLeft = 3 + 9;
        // In a very narrow row the number can start left of the text, so the width is held at 0
        // instead of going negative.
        const double textWidth = std::max(0.0, numberLeft - 8 - textLeft);
        const QFont titleFont = dashboardFont(14, QFont::Medium);
        const QFont siteFont = dashboardFont(11, QFont::Normal);
        const double titleHeight = QFontMetricsF(titleFont).height();
        const double siteHeight = QFontMetricsF(siteFont).height();
        const double top = middle - (titleHeight + 3 + siteHeight) / 2;
        painter.setFont(titleFont);
        painter.setPen(DesktopDashboardTheme::ink);
        painter.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            DashboardTextFit::elided(m_tile.title, titleFont, textWidth));
        painter.setFont(siteFont);
        painter.setPen(DesktopDashboardTheme::muted);
        painter.drawText(QRectF(textLeft, top + titleHeight + 3, textWidth, siteHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            DashboardTextFit::elided(dashboardSiteName(m_tile.site, m_treemap->language()), siteFont, textWidth));
    }
};

// Adds the view count as the value; name and the other texts still come from QAccessibleWidget,
// which reads the accessible name set by the button.
class TreemapButtonAccessible final : public QAccessibleWidget
{
public:
    explicit TreemapButtonAccessible(TreemapButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<TreemapButton *>(widget())->views();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *treemapButtonFactory(const QString &className, QObject *object)
{
    // The buttons have no meta-object of their own: they are asked for as QAbstractButton.
    if (className == u"QAbstractButton"_s) {
        // A dynamic_cast is used because qobject_cast needs a Q_OBJECT class. Other buttons that
        // are asked for under this name fail the cast and get null, which leaves them to Qt's
        // other factories.
        if (auto *button = dynamic_cast<TreemapButton *>(object))
            return new TreemapButtonAccessible(button);
    }
    return nullptr;
}

} // namespace

// The panel: background, website outlines and names painted; section tiles as children.
class TreemapPanel final : public QWidget
{
public:
    explicit TreemapPanel(DesktopDashboardTreemap *treemap)
        : QWidget(treemap)
        , m_treemap(treemap)
    {
        setObjectName(u"dashboard-treemap-panel"_s);
        setFixedHeight(panelHeight);
        setMinimumWidth(1);
    }

    const TreemapLayout::SiteMap &map() const { return m_map; }
    QList<QAbstractButton *> tiles() const { return m_tiles; }

    void resizeEvent(QResizeEvent *) override { relayout(); }

    // Builds the tiles from nothing for the current size. Pointers handed out earlier by tiles()
    // are dangling afterwards, so callers must fetch the list again after a resize.
    void relayout()
    {
        m_map = TreemapLayout::siteMap(m_treemap->tiles(), QSizeF(size()));
        qDeleteAll(m_tiles);
        m_tiles.clear();
        for (const TreemapLayout::Placed &placed : std::as_const(m_map.sections)) {
            auto *tile = new SectionTile(m_treemap, placed.tile, this);
            tile->placedRect = placed.rect;
            // One unit is taken off each side, which leaves a gap of 2 between neighbours: a place
            // from 10 to 60 becomes 11 to 59. The lower limit of 1 keeps a widget for a section
            // whose place is narrower than 3.
            const QRectF face(placed.rect.x() + 1, placed.rect.y() + 1, std::max(1.0, placed.rect.width() - 2),
                std::max(1.0, placed.rect.height() - 2));
            // Rounds outwards to whole pixels, so a face from 11.4 to 49.4 covers 11 to 50.
            tile->setGeometry(face.toAlignedRect());
            // A child created while its parent is already visible stays hidden until it is shown
            // explicitly.
            tile->show();
            m_tiles.append(tile);
        }
        // The outlines and names are painted from m_map, so the panel itself needs a repaint
        // besides its new tiles.
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(clip, DesktopDashboardTheme::withOpacity(DesktopDashboardTheme::background, 0.55));
        // With a single website there are no blocks to tell apart, so the outline and name are
        // left out.
        if (m_map.blocks.size() < 2)
            return;
        for (const TreemapLayout::Placed &block : std::as_const(m_map.blocks)) {
            const QColor color = DesktopDashboardTheme::siteColor(block.tile.site);
            const QRectF outline(block.rect.x() + 1, block.rect.y() + 1, std::max(1.0, block.rect.width() - 2),
                std::max(1.0, block.rect.height() - 2));
            painter.setPen(QPen(DesktopDashboardTheme::withOpacity(color, 0.36), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(roundedInside(outline, 8, 1));
            if (TreemapLayout::showsHeader(block.rect)) {
                painter.save();
                // The clip keeps a name inside its own block. It is set between save() and
                // restore() because it would otherwise also cut the next block's outline.
                painter.setClipRect(outline);
                const QFont headerFont = dashboardFont(11, QFont::DemiBold);
                painter.setFont(headerFont);
                painter.setPen(color);
                const QRectF header = outline.adjusted(5, 3, -5, 0);
                painter.drawText(header, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    DashboardTextFit::elided(
                        dashboardSiteName(block.tile.site, m_treemap->language()), headerFont, header.width()));
                painter.restore();
            }
        }
    }

private:
    DesktopDashboardTreemap *m_treemap;
    TreemapLayout::SiteMap m_map;
    QList<QAbstractButton *> m_tiles;
};

DesktopDashboardTreemap::DesktopDashboardTreemap(QList<DesktopDashboardContentTile> tiles, const QString &label,
    DesktopDashboardLanguage language, Select select, QWidget *parent)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
    , m_language(language)
    , m_select(std::move(select))
{
    // A static initialiser runs once per process, so further treemaps do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(treemapButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"dashboard-treemap"_s);
    setAccessibleName(label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_panel = new TreemapPanel(this);
    column->addWidget(m_panel);
    const QList<TreemapLayout::Placed> top = TreemapLayout::layout(m_tiles, QRectF(0, 0, 1, 1));
    for (qsizetype i = 0; i < std::min<qsizetype>(3, top.size()); ++i) {
        auto *row = new TopRow(this, top[i].tile, this);
        column->addWidget(row);
        m_rows.append(row);
    }
}

DesktopDashboardTreemap::~DesktopDashboardTreemap() = default;

QWidget *DesktopDashboardTreemap::panel() const
{
    return m_panel;
}

QList<QAbstractButton *> DesktopDashboardTreemap::sectionTiles() const
{
    return m_panel->tiles();
}

// Refers to the panel's own map, which each relayout replaces; before the first resize it is a
// default-made one.
const TreemapLayout::SiteMap &DesktopDashboardTreemap::map() const
{
    return m_panel->map();
}

// Both kinds of button end up here. An empty function is allowed and makes a click do nothing.
void DesktopDashboardTreemap::choose(const DesktopDashboardContentTile &tile) const
{
    if (m_select)
        m_select(tile);
}

} // namespace nvl
