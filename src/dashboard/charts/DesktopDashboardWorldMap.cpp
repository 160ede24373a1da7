/*
 * Draws the dashboard's world map card and holds the selection that its parts share: a selected
 * country, a selected website, a playing flag and the country that playback presents. A click on a
 * website card, a map point, a list row or the play button changes that state, emits
 * stateChanged() for the country list and calls refresh() for the buttons, the playback timer and
 * the canvas. The canvas composes its picture from a cached base, cached flow lines and cached
 * rings, and draws the one highlighted row over them, so that a playback step reuses the images.
 * Missing images are drawn through DashboardAside from prepareAhead() and are complete after
 * settle(). Those drawings read the report and write into the canvas's images, so settle() has to
 * come before either is replaced.
 */
#include "dashboard/charts/DesktopDashboardWorldMap.h"

#include "dashboard/charts/DashboardCountryList.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DashboardMeasuredLabel.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardReduceMotion.h"
#include "dashboard/kit/DashboardTextFit.h"
#include "library/GraphemeClusters.h"
#include "platform/ui/FittedText.h"
#include "platform/ui/PlainWidgets.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Row = DesktopDashboardMapReport::Row;

// Width over height of the canvas, used by heightForWidth() and sizeHint().
constexpr double aspect = 2.04;
// Takes over from the aspect on narrow pages: below about 339 points of width, 166 * 2.04, the map
// keeps this height.
constexpr int minimumMapHeight = 166;
// How long present() leaves one country highlighted before it moves on to the next.
constexpr std::chrono::milliseconds playbackStep {1800};

// Replaces the colour's alpha instead of multiplying it, so a translucent colour loses the alpha
// it came with. Opacities outside 0 to 1 are clamped.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// The label belongs to `parent`; callers use the returned pointer to adjust it and to add it to a
// layout.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *result = new DashboardMeasuredLabel(text, parent);
    result->setFont(font);
    QPalette palette = result->palette();
    // Inside a button a label draws in the button's text role.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, color);
    result->setPalette(palette);
    return result;
}

// Callers read point->at(0) and point->at(1) without another check, so both the presence and the
// length of two are tested here.
bool isLocated(const Row &row)
{
    return row.point && row.point->size() == 2;
}

// A missing value and a zero are treated alike: neither gets a line or a ring, and neither counts
// for a website's card.
bool isPositive(const DesktopDashboardMapReport::Value &value)
{
    return value.value && *value.value > 0;
}

// An entry for the website is not enough; it has to be positive. A row that lists the website with
// 0 gives false.
bool hasPositiveValueOf(const Row &row, const QString &siteID)
{
    return std::any_of(row.values.cbegin(), row.values.cend(),
        [&](const auto &value) { return value.siteID == siteID && isPositive(value); });
}

// Keeps the order of the rows. updatePlayback() compares these lists, so a mere reordering of the
// playable rows also starts the playback over.
QStringList rowIDs(const QList<Row> &rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const Row &row : rows)
        ids.append(row.id);
    return ids;
}

// The order matters as well as the ids: a website's index decides which marker along the top edge
// is its own, and the image caches compare the list as part of their keys.
QStringList siteIDsOf(const QList<DesktopDashboardWorldMapSite> &sites)
{
    QStringList ids;
    for (const auto &site : sites)
        ids.append(site.id);
    return ids;
}

// A cubic curve without its start, which is the row's own point on the map and is known to the
// caller.
struct Curve
{
    QPointF first;
    QPointF second;
    QPointF end;
};

// The flow line from `point` to the marker of website `l` of `k`: its two control points
// and its end.
Curve flowCurve(const DesktopDashboardMapLayout &layout, double k, double l, QPointF point)
{
    // The marker stands in the middle of the website's share of the width, 12 points down. With a
    // width of 600 and three websites, website 1 gets x = 1.5 * 600 / 3 = 300.
    const QPointF t((l + 0.5) * layout.width / k, 12);
    // The height the curve has to climb, taken as at least 18 so that a point close to the top
    // edge still gets a bend.
    const double e = std::max(point.y() - 12, 18.0);
    // Spreads the lines of one point sideways by website: with three websites the offsets are -8,
    // 0 and 8, so the curves do not run on top of each other.
    const double o = 8 * (l - (k - 1) / 2);
    // For a point at (100, 112), a marker at (300, 12) and no offset, the control points are (130,
    // 70) and (300, 46): the line leaves the point steeply and arrives from below the marker.
    return {QPointF(point.x() + 0.15 * (t.x() - point.x()) + o, point.y() - 0.42 * e),
        QPointF(t.x() + o, 12 + 0.34 * e), t};
}

// A value over the maximum, without overflow for values near 2^53 and beyond.
double ratio(qint64 value, double maximum)
{
    // A maximum below 1, such as that of a report without visitors, counts as 1 and so cannot
    // divide by zero. The clamp keeps the result fit for the square roots the callers take: 50 of
    // 200 gives 0.25.
    return std::clamp(double(value) / std::max(maximum, 1.0), 0.0, 1.0);
}

// The round play/pause button of the header.
class PlayButton final : public QAbstractButton
{
public:
    explicit PlayButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setObjectName(u"dashboard-world-playback"_s);
    }

    // Changes the glyph and nothing else. A click goes to togglePlayback(), which changes the
    // map's own flag, and refresh() brings the result back here, so the button never decides
    // whether playback runs.
    void setPlaying(bool playing)
    {
        m_symbol = playing ? u"pause.fill"_s : u"play.fill"_s;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(faded(DesktopDashboardTheme::cyan, 0.35), 1));
        painter.setBrush(DesktopDashboardTheme::raised);
        // The pen is centred on the outline, so half its width is taken off each side; otherwise
        // the widget's bounds would cut the edge.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const int glyph = 14;
        // The symbol is requested for the device's pixel ratio, so that 14 points stay sharp on a
        // dense screen.
        const QPixmap symbol
            = SymbolIcons::pixmap(m_symbol, DesktopDashboardTheme::cyan, QSize(glyph, glyph), devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0), symbol);
    }

private:
    QString m_symbol = u"play.fill"_s;
};

// One website's card: checkable, with the number of its located regions.
class SiteCard final : public QAbstractButton
{
public:
    SiteCard(const DesktopDashboardWorldMapSite &site, qsizetype located, bool selected,
        DesktopDashboardLanguage language, bool accessibilitySize, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(dashboardSiteColor(site.id))
    {
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        // refresh() reads the website's id back out of this name by cutting off the prefix, so the
        // prefix has to be the same in both places.
        setObjectName(u"dashboard-world-site-"_s + site.id);
        setMinimumHeight(112);
        // A button holds out for its preferred width; the cards share what the map leaves them.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setAccessibleName(site.name);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(11, 11, 11, 11);
        column->setSpacing(8);
        auto *top = new QHBoxLayout;
        top->setSpacing(5);
        // An empty widget that only reserves the dot's place in the row. paintEvent() paints the
        // circle at its geometry.
        auto *dot = new QWidget(this);
        dot->setFixedSize(5, 5);
        dot->setObjectName(u"dot"_s);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dot = dot;
        top->addWidget(dot, 0, Qt::AlignVCenter);
        // At accessibility sizes the name gets the same 0 as the caption further down, which grows
        // instead of being cut; otherwise it is held to two lines.
        auto *name = new DashboardFittedLabel(site.name, accessibilitySize ? 0 : 2, this);
        name->setFont(dashboardFont(11, QFont::DemiBold));
        setForeground(name, DesktopDashboardTheme::secondary);
        top->addWidget(name, 1);
        column->addLayout(top);

        m_count = label(language.locale().toString(qlonglong(located)),
            dashboardFont(TextStyle::title2, QFont::DemiBold), m_color, this);
        m_count->setObjectName(u"count"_s);
        column->addWidget(m_count);
        // Grows downwards rather than being cut, breaking between words (Thai ones too), so
        // that three cards fit a narrow page.
        auto *caption = new DashboardFittedLabel(language.text(u"个已定位地区"_s, u"located regions"_s), 0, this);
        caption->setObjectName(u"caption"_s);
        caption->setFont(dashboardFont(11));
        setForeground(caption, DesktopDashboardTheme::secondary);
        column->addWidget(caption);
        auto *domain = new FittedText(site.domain, this);
        domain->setObjectName(u"domain"_s);
        domain->setFont(dashboardFont(11));
        domain->setColor(DesktopDashboardTheme::muted);
        domain->setMinimumScale(0.8);
        domain->setMaximumLines(accessibilitySize ? 8 : 1);
        column->addWidget(domain);
        // Spare height gathers at the bottom, so the texts of cards side by side start at the same
        // height even when one card needs more lines.
        column->addStretch(1);
        // A press on a text or on the dot has to reach the button underneath. This comes after the
        // last child is made, because findChildren() finds only widgets that exist already.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QLabel *count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        // The checked state shows in the strength of the fill and the edge alone, so selecting a
        // card changes no sizes and needs no new layout.
        gradient.setColorAt(0, faded(m_color, isChecked() ? 0.14 : 0.06));
        gradient.setColorAt(1, faded(DesktopDashboardTheme::background, 0.35));
        painter.setBrush(gradient);
        painter.setPen(QPen(faded(m_color, isChecked() ? 0.75 : 0.23), 1));
        painter.drawRoundedRect(box, 13, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // The dot's widget is a direct child of the card, so its geometry is already in the card's
        // coordinates.
        painter.drawEllipse(QRectF(m_dot->geometry()));
    }

private:
    QColor m_color;
    QWidget *m_dot = nullptr;
    QLabel *m_count = nullptr;
};

// The map's frame: a rounded gradient with a thin cyan edge, clipping its content.
class MapFrame final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 0.7 pen, so that the thin edge lies inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.35, 0.35, -0.35, -0.35);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, faded(DesktopDashboardTheme::raised, 0.7));
        gradient.setColorAt(1, DesktopDashboardTheme::background);
        painter.setBrush(gradient);
        painter.setPen(QPen(faded(DesktopDashboardTheme::cyan, 0.18), 0.7));
        painter.drawRoundedRect(box, 14, 14);
    }
    // The mask clips the canvas too, since that is a child of the frame. It is a shape in whole
    // points and tied to one size, so each resize has to build it again.
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 14, 14);
        setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
};

// The caption over a map without rows, on a capsule of the card's surface. Painted, not
// styled: a style sheet would give the label the program's palette, dark ink on a light
// program.
class CaptionCapsule final : public QLabel
{
public:
    CaptionCapsule(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        // Plain text keeps QLabel from guessing that a caption with angle brackets is rich text.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(DesktopDashboardTheme::surface, 0.95));
        const QRectF capsule(rect());
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        // QLabel opens its own painter on this widget, and a widget takes only one active painter
        // at a time, so this one has to end first. The text then lands on top of the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The rule between the stacked map and list.
class Rule final : public QWidget
{
public:
    explicit Rule(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), DesktopDashboardTheme::line); }
};

} // namespace

// Passes no finished report, so the private constructor builds one from the regions and websites.
// A null clock or geography stands for the shared one.
DesktopDashboardWorldMap::DesktopDashboardWorldMap(QList<Region> regions, DesktopDashboardLanguage language,
    QList<Site> sites, bool wide, QWidget *parent, Clock *clock, const DesktopDashboardMapGeography *geography)
    : DesktopDashboardWorldMap(
        std::nullopt, std::move(regions), language, std::move(sites), wide, parent, clock, geography)
{
}

// Shows a finished report instead of building one, so the regions stay empty. A later setRegions()
// replaces the report with one built from the regions it receives. The caller owns the map if
// `parent` is null.
DesktopDashboardWorldMap *DesktopDashboardWorldMap::withReport(
    DesktopDashboardMapReport report, DesktopDashboardLanguage language, QList<Site> sites, bool wide, QWidget *parent)
{
    return new DesktopDashboardWorldMap(
        std::move(report), {}, language, std::move(sites), wide, parent, nullptr, nullptr);
}

DesktopDashboardWorldMap::DesktopDashboardWorldMap(std::optional<DesktopDashboardMapReport> report,
    QList<Region> regions, DesktopDashboardLanguage language, QList<Site> sites, bool wide, QWidget *parent,
    Clock *clock, const DesktopDashboardMapGeography *geography)
    : QWidget(parent)
    , m_regions(std::move(regions))
    , m_language(language)
    , m_sites(std::move(sites))
    , m_wide(wide)
    , m_clock(clock ? clock : &Clock::system())
    , m_geography(geography ? geography : &DesktopDashboardMapGeography::shared())
{
    setObjectName(u"dashboard-world-map"_s);
    // A given report wins, then a given geography with its own index, then the report's default.
    // This has to happen before build(), whose website cards count the rows of m_report.
    if (report)
        m_report = std::move(*report);
    else if (geography)
        m_report = DesktopDashboardMapReport(m_regions, m_sites, *m_geography, m_geography->index());
    else
        m_report = DesktopDashboardMapReport(m_regions, m_sites);
    // Both watches must exist before the first refresh(): motionAllowed() asks the one and
    // updatePlayback() the other. The signals are connected after build(), since refresh() also
    // uses the widgets made there.
    m_reduceMotion = new DashboardReduceMotionWatch(this);
    m_scene = new ScenePhaseWatch(this);
    build();
    connect(m_reduceMotion, &DashboardReduceMotionWatch::changed, this, [this] { refresh(); });
    connect(m_scene, &ScenePhaseWatch::phaseChanged, this, [this] { refresh(); });
    connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, [this] { refresh(); });
    refresh();
}

// The canvas settles in its own destructor too, but that runs when ~QWidget() deletes the
// children, after this class's members are gone. The drawings have to be waited for here, while
// m_report still exists.
DesktopDashboardWorldMap::~DesktopDashboardWorldMap()
{
    // The canvas's drawings under way read the report, which goes before the canvas.
    m_canvas->settle();
    // Lets go of the pending playback step, whose callback would call present() on this map.
    m_timer.reset();
    // The scene watch listens to the window, which is hidden after this destructor.
    delete m_scene;
    m_scene = nullptr;
}

// Builds the fixed widgets once: the header, the cards' row, the map and the legend in one column,
// and the country list beside or below it. Later changes of state go through refresh(), and
// changes of the websites through rebuildSiteCards().
void DesktopDashboardWorldMap::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(20);

    auto *visualization = new QWidget(this);
    auto *column = new QVBoxLayout(visualization);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = label(m_language.text(u"世界访客网络"_s, u"Global visitor network"_s), dashboardFont(20, QFont::Bold),
        DesktopDashboardTheme::ink, visualization);
    title->setObjectName(u"title"_s);
    title->setWordWrap(true);
    setDashboardAccessibleKind(title, DashboardAccessibleKind::heading);
    titles->addWidget(title);
    auto *subtitle = label(m_language.text(u"GA4 国家／地区汇总 · 非实时访问轨迹"_s,
                               u"GA4 by country or region · Non-realtime snapshot"_s),
        dashboardFont(12), DesktopDashboardTheme::muted, visualization);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *play = new PlayButton(visualization);
    // Stored under its base type. refresh() casts it back to PlayButton without a check, so
    // nothing else may be assigned here.
    m_playButton = play;
    connect(play, &QAbstractButton::clicked, this, &DesktopDashboardWorldMap::togglePlayback);
    header->addWidget(play, 0, Qt::AlignTop);
    column->addLayout(header);

    // Website cards.
    m_siteCards = new QWidget(visualization);
    m_siteLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_siteCards);
    m_siteLayout->setContentsMargins(0, 0, 0, 0);
    m_siteLayout->setSpacing(8);
    column->addWidget(m_siteCards);

    // Map frame.
    auto *frame = new MapFrame(visualization);
    auto *frameLayout = new QGridLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // The constructor takes the map both as the source of its data and as its first parent. Moving
    // the canvas into the frame afterwards puts it under the frame's mask; its pointer to the map
    // stays as it is.
    m_canvas = new DesktopDashboardWorldMapCanvas(this, m_geography);
    m_canvas->setParent(frame);
    frameLayout->addWidget(m_canvas, 0, 0);
    m_caption = new CaptionCapsule(m_language.text(u"暂无国家／地区数据"_s, u"No country or region data"_s), frame);
    m_caption->setFont(dashboardFont(TextStyle::footnote, QFont::Medium));
    setForeground(m_caption, DesktopDashboardTheme::ink);
    m_caption->setObjectName(u"caption"_s);
    m_caption->setContentsMargins(8, 8, 8, 8);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shares the grid cell with the canvas and therefore lies over it. It became the frame's child
    // after the canvas, which puts it on top in the stacking order.
    frameLayout->addWidget(m_caption, 0, 0, Qt::AlignCenter);
    column->addWidget(frame);

    auto *legend
        = label(m_language.text(u"光环面积表示国家／地区活跃用户分项；连线表示与平台的统计关系"_s,
                    u"Ring area indicates active users by region. Lines connect report regions to their sites."_s),
            dashboardFont(12), DesktopDashboardTheme::muted, visualization);
    legend->setWordWrap(true);
    legend->setObjectName(u"legend"_s);
    column->addWidget(legend);

    // The country list reads the report and the four state values and changes them here.
    auto *countries = new DashboardCountryList(
        {[this]() -> const DesktopDashboardMapReport & { return m_report; },
            [this] {
                // The list gets a copy of the state each time it asks, so it holds no reference to
                // fields that change between two refreshes.
                return DashboardCountryListState {m_selectedCountry, m_selectedSite, m_isPlaying, m_presentedCountry};
            },
            [this](const Row &row) { choose(row); },
            [this] {
                // The four values are cleared together before the one signal, so the list never
                // shows a half-cleared state. In refresh() the presented country is then already
                // empty, and stopping the playback emits no second signal.
                m_selectedCountry.reset();
                m_selectedSite.reset();
                m_isPlaying = false;
                m_presentedCountry.reset();
                Q_EMIT stateChanged();
                refresh();
            }},
        m_language, this);
    // This connection is how the list learns of changes, so whoever alters one of the state values
    // has to emit stateChanged() as well as call refresh().
    connect(this, &DesktopDashboardWorldMap::stateChanged, countries, &DashboardCountryList::refresh);

    // Side by side, the list keeps its 245 points and the map takes the rest: a card 900 wide
    // leaves 900 - 32 - 16 - 245 = 607 for the map, which then is 298 high.
    if (m_wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(visualization, 1, Qt::AlignTop);
        countries->setFixedWidth(245);
        row->addWidget(countries, 0, Qt::AlignTop);
        outer->addLayout(row);
    } else {
        outer->addWidget(visualization);
        outer->addWidget(new Rule(this));
        outer->addWidget(countries);
    }
    outer->addStretch(1);
    // Comes last, as it needs the row the cards stand in, and the report for their counts.
    rebuildSiteCards();
}

// Makes the cards anew, because count, order and text-size layout are fixed when a card is built.
// The old ones are deleted at once, so this must not be called from a card's own click, where the
// sender would vanish under its signal; chooseSite() only refreshes them.
void DesktopDashboardWorldMap::rebuildSiteCards()
{
    for (QAbstractButton *button : std::as_const(m_siteButtons))
        delete button;
    m_siteButtons.clear();
    const bool accessibilitySize = isAccessibilitySize(TextSizeSetting::current());
    // At accessibility sizes the cards stand one below the other, so that each has the full width
    // for its large text.
    m_siteLayout->setDirection(accessibilitySize ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (const Site &site : std::as_const(m_sites)) {
        // Counts playable rows with visitors for this website: values of 5, 0 and none in three
        // rows give 1.
        qsizetype located = 0;
        for (const Row &row : std::as_const(m_report.playable))
            located += hasPositiveValueOf(row, site.id) ? 1 : 0;
        auto *card = new SiteCard(site, located, m_selectedSite == site.id, m_language, accessibilitySize, m_siteCards);
        // The click handler outlives this loop and keeps its own copy; `site` refers into m_sites,
        // which setSites() replaces.
        const QString id = site.id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { chooseSite(id); });
        // Equal stretch for each card, so that they divide the row evenly whatever their texts
        // prefer.
        m_siteLayout->addWidget(card, 1);
        m_siteButtons.append(card);
    }
    m_siteCards->setVisible(!m_sites.isEmpty());
}

// Either source can forbid motion on its own. The constructor listens to both, so a change of
// either leads to refresh(), which hides the button and stops the timer.
bool DesktopDashboardWorldMap::motionAllowed() const
{
    return !ReduceMotion::isOn() && !m_reduceMotion->isOn();
}

// Brings the widgets in line with the state and may be called as often as needed: repeated without
// a change, it leaves a running playback alone. Callers change the state before they call it.
void DesktopDashboardWorldMap::refresh()
{
    auto *play = static_cast<PlayButton *>(m_playButton);
    // Hiding the button does not clear m_isPlaying. If motion becomes allowed again,
    // updatePlayback() resumes by itself, from the first country.
    play->setVisible(motionAllowed() && !m_report.playable.isEmpty());
    play->setPlaying(m_isPlaying);
    play->setAccessibleName(m_isPlaying ? m_language.text(u"暂停地区回放"_s, u"Pause region playback"_s)
                                        : m_language.text(u"播放地区回放"_s, u"Play regions"_s));
    for (QAbstractButton *button : std::as_const(m_siteButtons)) {
        const QString id = button->objectName().mid(QStringLiteral("dashboard-world-site-").size());
        // A click has already toggled the checkable card by the time chooseSite() runs. Setting
        // each card from the selection makes the map's state win and unchecks the card chosen
        // before.
        button->setChecked(m_selectedSite == id);
    }
    // Depends on the playable rows, the ones the canvas draws, and not on whether the report has
    // rows at all.
    m_caption->setVisible(m_report.playable.isEmpty());
    updatePlayback();
    m_canvas->update();
}

// Starts, stops or restarts the playback, but only if its identity changed: whether it is active,
// and which rows it walks through in which order. Without that comparison each refresh() would
// jump back to the first country. While the scene is inactive the timer is dropped though
// m_isPlaying stays true, so playback begins again when the scene returns.
void DesktopDashboardWorldMap::updatePlayback()
{
    const bool active = m_isPlaying && motionAllowed() && m_scene->isActive();
    Playback identity {active, rowIDs(m_report.playable)};
    // The extra flag lets the very first call through even when the identity equals the default
    // one.
    if (m_playbackStarted && identity == m_playback)
        return;
    m_playbackStarted = true;
    // Stored before setPresented(), which emits a signal: a listener that leads back here then
    // finds the identity unchanged and returns instead of starting a second round.
    m_playback = std::move(identity);
    m_timer.reset();
    setPresented(std::nullopt);
    if (!m_playback.playing || m_report.playable.isEmpty())
        return;
    present(0);
}

// Highlights one country and schedules the next, so the steps form a chain that lasts until
// m_timer is reset. There must be at least one playable row, which updatePlayback() checks before
// the first call.
void DesktopDashboardWorldMap::present(qsizetype index)
{
    // Wraps around after the last row: with three rows the step after index 2 asks for 3, and 3 %
    // 3 is 0.
    m_playIndex = index % m_report.playable.size();
    setPresented(m_report.playable.at(m_playIndex).id);
    m_timer = m_clock->singleShot(playbackStep, [this] { present(m_playIndex + 1); });
}

// Does nothing when the country stays the same, as with a single playable row, so no repaint or
// signal follows. It calls for a repaint and emits the signal instead of running refresh(), since
// neither the buttons nor the timer depend on the presented country.
void DesktopDashboardWorldMap::setPresented(std::optional<QString> id)
{
    if (m_presentedCountry == id)
        return;
    m_presentedCountry = std::move(id);
    m_canvas->update();
    Q_EMIT stateChanged();
}

// Takes over a saved selection as far as it still fits: an id that the current report or website
// list does not contain becomes no selection. The country is looked up in all rows, not just the
// playable ones.
void DesktopDashboardWorldMap::restore(const Selection &selection)
{
    const QStringList rows = rowIDs(m_report.rows);
    const QStringList sites = siteIDsOf(m_sites);
    m_selectedCountry = selection.country && rows.contains(*selection.country) ? selection.country : std::nullopt;
    m_selectedSite = selection.site && sites.contains(*selection.site) ? selection.site : std::nullopt;
    m_isPlaying = selection.playing;
    Q_EMIT stateChanged();
    refresh();
}

// Playback and selection exclude each other here: starting clears the selected country and
// website, so that no selection dims the countries being presented. The timer itself is started or
// dropped by refresh().
void DesktopDashboardWorldMap::togglePlayback()
{
    if (m_isPlaying) {
        m_isPlaying = false;
        m_presentedCountry.reset();
    } else {
        m_selectedCountry.reset();
        m_selectedSite.reset();
        m_isPlaying = true;
    }
    Q_EMIT stateChanged();
    refresh();
}

// Choosing the selected website again clears it. Either way the playback ends.
void DesktopDashboardWorldMap::chooseSite(const QString &siteID)
{
    m_isPlaying = false;
    m_presentedCountry.reset();
    m_selectedSite = m_selectedSite == siteID ? std::nullopt : std::optional<QString>(siteID);
    if (m_selectedCountry) {
        // The selected country stays only if its row has an entry for this website, whatever the
        // entry's value. With entries for A and B, choosing C drops the country, while choosing B
        // keeps it.
        const bool kept = std::any_of(m_report.rows.cbegin(), m_report.rows.cend(), [&](const Row &row) {
            return row.id == *m_selectedCountry
                && std::any_of(
                    row.values.cbegin(), row.values.cend(), [&](const auto &value) { return value.siteID == siteID; });
        });
        if (!kept)
            m_selectedCountry.reset();
    }
    Q_EMIT stateChanged();
    refresh();
}

// Serves both the map's taps and the country list; choosing the selected country again clears it.
// `row` refers into the report, which is not rebuilt on this path, so it stays valid to the end.
void DesktopDashboardWorldMap::choose(const Row &row)
{
    m_isPlaying = false;
    m_presentedCountry.reset();
    m_selectedCountry = m_selectedCountry == row.id ? std::nullopt : std::optional<QString>(row.id);
    Q_EMIT stateChanged();
    refresh();
}

// The factor by which a line, ring or dot is dimmed. The first rule that applies wins: outside the
// selected country or website 0.16, outside the presented country 0.43, otherwise 1.
double DesktopDashboardWorldMap::emphasis(const Focus &focus, const Row &row, const std::optional<QString> &siteID)
{
    if (focus.selectedCountry && *focus.selectedCountry != row.id)
        return 0.16;
    if (focus.selectedSite) {
        // With an id the question is about one website's line or ring; without one it is about the
        // centre dot, which stays bright if the row has visitors of the selected website. With A
        // selected and values A = 5 and B = 3, the line of B gets 0.16, while the line of A and
        // the dot get 1.
        if (siteID ? *siteID != *focus.selectedSite : !hasPositiveValueOf(row, *focus.selectedSite))
            return 0.16;
    }
    if (focus.presentedCountry && *focus.presentedCountry != row.id)
        return 0.43;
    return 1;
}

void DesktopDashboardWorldMap::setRegions(QList<Region> regions)
{
    m_regions = std::move(regions);
    // setSites() takes its list by value, so m_sites is copied before it is moved back into place.
    setSites(m_sites);
}

// Builds the report anew for the websites and for the regions held in m_regions. The old ids are
// collected first, for comparison after the replacement. A selection survives if its id still
// exists.
void DesktopDashboardWorldMap::setSites(QList<Site> sites)
{
    const QStringList oldRows = rowIDs(m_report.rows);
    const QStringList oldSites = siteIDsOf(m_sites);
    // Drawings under way read m_report, so they have to end before it is assigned.
    m_canvas->settle();
    m_sites = std::move(sites);
    // The same choice as in the constructor, made by address: only a geography other than the
    // shared one hands its own index to the report.
    m_report = m_geography != &DesktopDashboardMapGeography::shared()
        ? DesktopDashboardMapReport(m_regions, m_sites, *m_geography, m_geography->index())
        : DesktopDashboardMapReport(m_regions, m_sites);
    const QStringList newRows = rowIDs(m_report.rows);
    if (newRows != oldRows && m_selectedCountry && !newRows.contains(*m_selectedCountry))
        m_selectedCountry.reset();
    const QStringList newSites = siteIDsOf(m_sites);
    if (newSites != oldSites && m_selectedSite && !newSites.contains(*m_selectedSite))
        m_selectedSite.reset();
    rebuildSiteCards();
    // The website markers are part of the base image, so it cannot outlive a change of the
    // websites.
    m_canvas->invalidateBase();
    Q_EMIT stateChanged();
    refresh();
}

// Gives a map that is not yet on screen its final size, so that its images can be drawn before it
// is shown. Layouts normally run later, and without activating them the canvas would not yet have
// the size its drawings need.
void DesktopDashboardWorldMap::layOutAhead(int width)
{
    resize(width, heightForWidth(width));
    // Parents before their children, each laid out in the size its parent's layout gave it.
    layout()->activate();
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (QLayout *inner = widget->layout())
            inner->activate();
    }
    m_canvas->drawAheadOfFirstPaint();
}

void DesktopDashboardWorldMap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(faded(DesktopDashboardTheme::surface, 0.96));
    painter.setPen(QPen(faded(DesktopDashboardTheme::line, 0.85), 1));
    painter.drawRoundedRect(box, 22, 22);
}

void DesktopDashboardWorldMap::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

// The canvas.

DesktopDashboardWorldMapCanvas::DesktopDashboardWorldMapCanvas(
    DesktopDashboardWorldMap *map, const DesktopDashboardMapGeography *geography)
    : QWidget(map)
    , m_map(map)
    , m_geography(geography)
{
    setObjectName(u"dashboard-world-canvas"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts consult heightForWidth() only if the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The drawings write into m_base and m_layers, whose memory goes with this object, so they have to
// finish first.
DesktopDashboardWorldMapCanvas::~DesktopDashboardWorldMapCanvas()
{
    settle();
}

// A width of 600 gives 600 / 2.04, rounded to 294; a width of 300 would give 147 and gets the
// minimum of 166.
int DesktopDashboardWorldMapCanvas::heightForWidth(int width) const
{
    return std::max(minimumMapHeight, int(std::lround(width / aspect)));
}

QSize DesktopDashboardWorldMapCanvas::sizeHint() const
{
    return {int(std::lround(minimumMapHeight * aspect)), minimumMapHeight};
}

// A minimum width of 0 lets the page shrink the map freely; only the height is held.
QSize DesktopDashboardWorldMapCanvas::minimumSizeHint() const
{
    return {0, minimumMapHeight};
}

QStringList DesktopDashboardWorldMapCanvas::siteIDs() const
{
    return siteIDsOf(m_map->sites());
}

// Draws what depends on neither the report's rows nor the focus: grid, land, markers and corner
// marks. It works from its arguments alone, which is why the result can be kept under a key of
// size, pixel ratio and websites and shared between canvases.
void DesktopDashboardWorldMapCanvas::drawBase(QPainter &painter, const DesktopDashboardMapLayout &layout,
    const DesktopDashboardMapGeography &geography, const QStringList &siteIDs)
{
    const double w = layout.width;
    const double h = layout.height;
    const double s = layout.scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath graticule;
    // layout.scale is points per degree, and the map runs from 85 degrees north over 145 degrees
    // down to 60 south. Longitude 0 therefore lies at x0 + 180 * s, and latitude -60 at y0 + 145 *
    // s, where the meridians end.
    for (int longitude = -180; longitude <= 180; longitude += 30) {
        const double x = layout.x0 + (longitude + 180) * s;
        graticule.moveTo(x, layout.y0 + 145 * s);
        graticule.lineTo(x, layout.y0);
    }
    for (int latitude : {-60, -30, 0, 30, 60}) {
        const double y = layout.y0 + (85 - latitude) * s;
        graticule.moveTo(layout.x0, y);
        graticule.lineTo(layout.x0 + 360 * s, y);
    }
    QPen dashed(faded(DesktopDashboardTheme::cyan, 0.075), 0.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    // Qt measures dashes in pen widths, so the lengths are divided by the width of 0.5: 2 points
    // drawn, 4 left out.
    dashed.setDashPattern({2 / 0.5, 4 / 0.5});
    painter.strokePath(graticule, dashed);

    QPainterPath land = geography.outline(layout);
    // With the odd-even rule a ring inside another one is left open instead of being filled.
    land.setFillRule(Qt::OddEvenFill);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, DesktopDashboardTheme::raised);
    gradient.setColorAt(1, faded(DesktopDashboardTheme::cyan, 0.08));
    painter.fillPath(land, gradient);

    // The dots go over the fill and under the coastline, whose stroke covers the places where the
    // clip cuts dots at the shore.
    drawTexture(painter, land, QSizeF(w, h));
    painter.strokePath(land, QPen(faded(DesktopDashboardTheme::cyan, 0.3), 0.5));

    const auto count = siteIDs.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The same column centre as in flowCurve(), and both squares are centred on y = 12, where
        // the curves end: 6.5 to 17.5 and 9.5 to 14.5. Moving the markers means changing both
        // places. An empty list skips the loop and with it the division.
        const double c = (double(i) + 0.5) * w / double(count);
        const QColor color = dashboardSiteColor(siteIDs.at(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(color, 0.08));
        painter.drawRoundedRect(QRectF(c - 5.5, 6.5, 11, 11), 4, 4);
        painter.setBrush(faded(color, 0.9));
        painter.drawRoundedRect(QRectF(c - 2.5, 9.5, 5, 5), 1.5, 1.5);
    }

    // Four corner marks with arms of 8 points, 7 points in from the edges.
    const double r = w - 7;
    const double b = h - 7;
    QPainterPath brackets;
    brackets.moveTo(7, 15);
    brackets.lineTo(7, 7);
    brackets.lineTo(15, 7);
    brackets.moveTo(r, 15);
    brackets.lineTo(r, 7);
    brackets.lineTo(r - 8, 7);
    brackets.moveTo(7, b - 8);
    brackets.lineTo(7, b);
    brackets.lineTo(15, b);
    brackets.moveTo(r, b - 8);
    brackets.lineTo(r, b);
    brackets.lineTo(r - 8, b);
    painter.strokePath(brackets, QPen(faded(DesktopDashboardTheme::cyan, 0.24), 0.7));
    painter.restore();
}

void DesktopDashboardWorldMapCanvas::drawTexture(QPainter &painter, const QPainterPath &land, QSizeF size)
{
    // The first dot starts 2 points in, so a smaller area would show none.
    if (size.width() <= 2 || size.height() <= 2 || land.isEmpty())
        return;
    const QColor color = faded(DesktopDashboardTheme::cyan, 0.31);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(land, Qt::IntersectClip);
    // The dots repeat every 7 points. A tile brush of 7 n points that is a whole number
    // of pixels wide puts them where the path of every dot does, at a fraction of the
    // cost (some 25,000 small ellipses at this size); other pixel ratios draw the path.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Finds the smallest n for which the tile is whole in pixels. A ratio of 1 takes n = 1 (7
    // pixels), 1.5 takes n = 2 (21), 1.25 takes n = 4 (35); 1.1 finds none, as even 4 gives 30.8.
    int repeats = 0;
    for (int n = 1; n <= 4 && !repeats; ++n) {
        const double pixels = 7 * n * ratio;
        if (std::abs(pixels - std::round(pixels)) < 1e-9)
            repeats = n;
    }
    // The tile is used only under a plain shift. Scaling or rotation would resample it and blur
    // the dots.
    if (repeats && painter.worldTransform().type() <= QTransform::TxTranslate) {
        const int side = int(std::lround(7 * repeats * ratio));
        QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
        tile.setDevicePixelRatio(ratio);
        tile.fill(Qt::transparent);
        QPainter dots(&tile);
        dots.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Two dots fit into each 7 points. In a tile of 7 the second one runs from 5.5 to 6.35, so
        // no dot crosses the tile's edge and the copies join without a seam.
        for (int j = 0; j < 2 * repeats; ++j) {
            for (int i = 0; i < 2 * repeats; ++i)
                path.addEllipse(QRectF(2 + 3.5 * i, 2 + 3.5 * j, 0.85, 0.85));
        }
        dots.fillPath(path, color);
        // The painter has to let go of the tile before the brush uses it.
        dots.end();
        painter.fillRect(QRectF(QPointF(0, 0), size), QBrush(tile));
    } else {
        QPainterPath path;
        for (int j = 0; 2 + 3.5 * j < size.height(); ++j) {
            for (int i = 0; 2 + 3.5 * i < size.width(); ++i)
                path.addEllipse(QRectF(2 + 3.5 * i, 2 + 3.5 * j, 0.85, 0.85));
        }
        painter.fillPath(path, color);
    }
    painter.restore();
}

// Draws one line per website with visitors from the row's point to that website's marker.
// `maximum` is the whole report's, so widths can be compared between countries. `within` is null
// for a full drawing; otherwise lines that cannot reach that rectangle are skipped.
void DesktopDashboardWorldMapCanvas::drawFlowLines(QPainter &painter, const DesktopDashboardMapLayout &layout,
    const QStringList &siteIDs, const Row &row, QPointF point, double maximum, const Focus &focus,
    const QRectF *within) const
{
    if (!isLocated(row) || row.values.isEmpty() || siteIDs.isEmpty())
        return;
    const auto k = double(siteIDs.size());
    for (const auto &value : row.values) {
        if (!isPositive(value))
            continue;
        // A value of a website that is not shown has no marker to run to.
        const auto l = siteIDs.indexOf(value.siteID);
        if (l < 0)
            continue;
        const auto [first, second, t] = flowCurve(layout, k, double(l), point);
        // The width follows the square root of the share, so small countries stay visible: the
        // full maximum gives 2.05, a quarter of it 1.3, and a tiny share close to 0.55.
        // lineBandEdges() repeats this formula for its estimate.
        const double width = std::sqrt(ratio(*value.value, maximum)) * 1.5 + 0.55;
        if (within) {
            // The curve lies inside the hull of its four points; the glow's stroke and caps
            // reach half its width beyond (here its whole width, with room for the
            // flattening), antialiasing a pixel more.
            const double reach = width + 3 + 2;
            const double left = std::min({point.x(), first.x(), second.x(), t.x()}) - reach;
            const double right = std::max({point.x(), first.x(), second.x(), t.x()}) + reach;
            const double top = std::min({point.y(), first.y(), second.y(), t.y()}) - reach;
            const double bottom = std::max({point.y(), first.y(), second.y(), t.y()}) + reach;
            // Skipping here saves the two strokes below, which cost far more than this comparison.
            // The rectangle may be too large but never too small, or a line would be missing from
            // one band.
            if (!QRectF(QPointF(left, top), QPointF(right, bottom)).intersects(*within))
                continue;
        }
        QPainterPath path(point);
        path.cubicTo(first, second, t);
        const double emphasis = DesktopDashboardWorldMap::emphasis(focus, row, value.siteID);
        const QColor color = dashboardSiteColor(value.siteID);
        QPen glow(faded(color, 0.055 * emphasis), width + 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        glow.setMiterLimit(10);
        painter.strokePath(path, glow);
        // Runs from the country to the website, so each line grows stronger towards its marker.
        QLinearGradient gradient(point, t);
        gradient.setColorAt(0, faded(color, 0.19 * emphasis));
        gradient.setColorAt(1, faded(color, 0.82 * emphasis));
        painter.strokePath(path, QPen(QBrush(gradient), width, Qt::SolidLine, Qt::RoundCap));
    }
}

QFont DesktopDashboardWorldMapCanvas::tagFont()
{
    return dashboardFont(10, QFont::Bold);
}

QString DesktopDashboardWorldMapCanvas::tagText(const Row &row) const
{
    const QString name = displayName(row, m_map->language());
    // The cut goes through GraphemeClusters because 24 plain UTF-16 units could end inside a
    // combined character.
    return name.left(GraphemeClusters::afterCharacters(name, 24));
}

// Places the tag above the point and keeps its text 4 points away from the sides. A text of 40 by
// 12 for a point at (10, 50) on a width of 600 moves its centre from x = 10 to 24, and the box
// becomes (1, 28) with 46 by 16.
QRectF DesktopDashboardWorldMapCanvas::tagRect(QSizeF measured, QPointF center, double width)
{
    const double h = measured.width() / 2;
    const double x = std::min(width - h - 4, std::max(center.x(), h + 4));
    const double y = std::max(center.y() - 14, 9.0);
    return {x - h - 3, y - measured.height() / 2 - 2, measured.width() + 6, measured.height() + 4};
}

// Draws the row's rings concentrically, one per website with visitors, then the centre dot, and
// the name tag only if `tagged` is set and the row is the one in focus.
void DesktopDashboardWorldMapCanvas::drawPoint(QPainter &painter, const DesktopDashboardMapLayout &layout,
    const Row &row, QPointF center, double maximum, const Focus &focus, bool tagged) const
{
    for (const auto &value : row.values) {
        if (!isPositive(value))
            continue;
        const double e = DesktopDashboardWorldMap::emphasis(focus, row, value.siteID);
        // The value goes into the squared radius, so it is the ring's area that grows evenly with
        // it: the maximum gives sqrt(95), about 9.7, half of it sqrt(50), about 7.1, and a tiny
        // share at least sqrt(5), about 2.2.
        const double r = std::sqrt(ratio(*value.value, maximum) * 90 + 5);
        const QColor color = dashboardSiteColor(value.siteID);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(color, 0.035 * e));
        painter.drawEllipse(center, r + 3, r + 3);
        painter.setBrush(faded(color, 0.12 * e));
        painter.drawEllipse(center, r, r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(faded(color, 0.92 * e), 1));
        painter.drawEllipse(center, r, r);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(DesktopDashboardTheme::ink, DesktopDashboardWorldMap::emphasis(focus, row, std::nullopt)));
    painter.drawEllipse(center, 1.45, 1.45);

    // A selected country takes precedence over the presented one. render() picks its highlighted
    // row by the same rule, and the two have to agree or the tag would be lost.
    const auto &tag = focus.selectedCountry ? focus.selectedCountry : focus.presentedCountry;
    if (!tagged || !tag || *tag != row.id)
        return;
    const QString text = tagText(row);
    const QFont font = tagFont();
    const QFontMetricsF metrics(font);
    // Measured with the same flags as the drawing below, so that the text wraps at the same places
    // in both.
    const QRectF bounds = metrics.boundingRect(
        QRectF(0, 0, std::max(layout.width - 8, 0.0), 30), Qt::AlignCenter | Qt::TextWordWrap, text);
    const QRectF box = tagRect(bounds.size(), center, layout.width);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(DesktopDashboardTheme::surface, 0.92));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(font);
    painter.setPen(DesktopDashboardTheme::ink);
    // Takes off again the padding of 3 and 2 that tagRect() added around the measured text.
    painter.drawText(box.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// Has to follow the radii of drawPoint(). If a ring grew there and not here, drawOverlay() could
// leave it out of a band it reaches. A row at the maximum gives 9.75 + 3 + 2, a square of about
// 29.5 points.
QRectF DesktopDashboardWorldMapCanvas::pointBounds(const Row &row, QPointF center, double maximum)
{
    // The centre dot, and each ring's halo (its largest circle); the ring's 1-point edge
    // stays inside the halo. Two points more for antialiasing.
    double reach = 1.45;
    for (const auto &value : row.values) {
        if (isPositive(value))
            reach = std::max(reach, std::sqrt(ratio(*value.value, maximum) * 90 + 5) + 3);
    }
    reach += 2;
    return {center.x() - reach, center.y() - reach, 2 * reach, 2 * reach};
}

// Blanks the country ids but leaves them set, so emphasis() dims each row as one that is not in
// focus. The selected website stays. All steps of a playback give the same result and therefore
// share one pair of cached images. The argument is a copy, so the caller's focus is untouched.
DesktopDashboardWorldMapCanvas::Focus DesktopDashboardWorldMapCanvas::layerFocus(Focus focus)
{
    for (auto *id : {&focus.selectedCountry, &focus.presentedCountry}) {
        if (*id)
            **id = QString();
    }
    return focus;
}

void DesktopDashboardWorldMapCanvas::render(QPainter &painter, QSizeF size, bool cached)
{
    const auto layout = DesktopDashboardMapLayout::of(size);
    const QStringList ids = siteIDs();
    const Focus focus = m_map->focus();
    if (size.isEmpty())
        return;
    // The direct way draws everything with the caller's painter and leaves the cached images
    // alone.
    if (!cached) {
        drawBase(painter, layout, *m_geography, ids);
        drawOverlay(painter, layout, ids, focus, OverlayPart::everything);
        return;
    }
    // The layers hold every row as it is drawn while neither the selected nor the
    // presented country is among them (no row has an empty id); that one row, the tagged
    // one, is drawn over them.
    const Focus others = layerFocus(focus);
    const auto &report = m_map->report();
    const auto &tag = focus.selectedCountry ? focus.selectedCountry : focus.presentedCountry;
    const Row *highlighted = nullptr;
    // Searches the playable rows only. A selected country that is not among them highlights
    // nothing, and the other rows stay dimmed.
    for (const Row &row : report.playable) {
        if (tag && row.id == *tag && isLocated(row)) {
            highlighted = &row;
            break;
        }
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Also brings m_base up to date, so it has to come before the first image is drawn.
    const Layers &layers = prepare(layout, ratio, ids, others);
    painter.drawImage(QPointF(0, 0), m_base);
    painter.drawImage(QPointF(0, 0), layers.lines);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF center
        = highlighted ? layout.project(highlighted->point->at(0), highlighted->point->at(1)) : QPointF();
    // The highlighted row's lines go between the two layers: over the other lines but under the
    // rings. Its own rings and tag follow last, above everything.
    if (highlighted)
        drawFlowLines(painter, layout, ids, *highlighted, center, report.maximum, focus);
    painter.drawImage(QPointF(0, 0), layers.rings);
    if (highlighted)
        drawPoint(painter, layout, *highlighted, center, report.maximum, focus, true);
    painter.restore();
}

// Draws the playable rows for one of the layers or for the whole picture. Lines of all rows come
// before the first ring, so no line crosses a ring. The pool's threads run this as well, reading
// the map's report while they do, which is why the report may change only after settle().
void DesktopDashboardWorldMapCanvas::drawOverlay(QPainter &painter, const DesktopDashboardMapLayout &layout,
    const QStringList &siteIDs, const Focus &focus, OverlayPart part, const QRectF *within) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto &report = m_map->report();
    if (part != OverlayPart::rings) {
        for (const Row &row : report.playable) {
            if (isLocated(row)) {
                drawFlowLines(painter, layout, siteIDs, row, layout.project(row.point->at(0), row.point->at(1)),
                    report.maximum, focus, within);
            }
        }
    }
    if (part != OverlayPart::lines) {
        for (const Row &row : report.playable) {
            if (!isLocated(row))
                continue;
            const QPointF center = layout.project(row.point->at(0), row.point->at(1));
            // A tag may reach anywhere; it is drawn whole.
            if (within && part != OverlayPart::everything
                && !pointBounds(row, center, report.maximum).intersects(*within))
                continue;
            // Only the whole picture carries the tag; in the cached rings it would stay behind
            // when the focus moves on.
            drawPoint(painter, layout, row, center, report.maximum, focus, part == OverlayPart::everything);
        }
    }
    painter.restore();
}

namespace {

// True for ratios such as 1 or 2, false for 1.5. Only then does each whole point start on a whole
// pixel, which the bands rely on.
bool whole(qreal ratio)
{
    return ratio >= 1 && std::abs(ratio - std::round(ratio)) < 1e-9;
}

// `size` is in points: 600 by 294 at a ratio of 2 makes 1200 by 588 pixels. A new QImage holds
// undefined pixels, so the fill is needed before anything translucent is drawn.
QImage transparentImage(QSizeF size, qreal ratio)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Cuts the image into equal parts: four bands give the edges 0, 0.25, 0.5, 0.75 and 1. With 0
// bands a single edge remains, which the overload below turns into one whole drawing.
QList<std::function<void()>> DesktopDashboardWorldMapCanvas::inBands(
    QImage &image, int bands, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    QList<double> edges;
    for (int band = 0; band <= bands; ++band)
        edges.append(double(band) / std::max(bands, 1));
    return inBands(image, edges, draw);
}

// Returns one drawing per band without running any. Each writes straight into its own rows of the
// image's memory, so they can run at the same time without locks.
QList<std::function<void()>> DesktopDashboardWorldMapCanvas::inBands(
    QImage &image, QList<double> edges, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    const qreal ratio = image.devicePixelRatio();
    // Falls back to one drawing of the whole image where bands could not start on whole points.
    if (!whole(ratio) || image.isNull() || edges.size() < 2)
        edges = {0, 1};
    // Bands start on whole points.
    const int step = edges.size() > 2 ? int(std::lround(ratio)) : 1;
    // bits() detaches the image once, here, before any drawing runs. The drawings keep this raw
    // pointer, so the image must not be replaced, detached or freed until they are done.
    uchar *bits = image.bits();
    const int rows = image.height();
    const int width = image.width();
    const qsizetype stride = image.bytesPerLine();
    const QImage::Format format = image.format();
    // Turns an edge into a pixel row, rounded down to a whole point; the last edge is always the
    // full height. With 588 rows at a ratio of 2, the edge 0.25 gives 147 / 2 = 73 points and so
    // row 146.
    const auto row = [&](qsizetype edge) {
        if (edge + 1 == edges.size())
            return rows;
        return step * int(std::clamp(edges.at(edge), 0.0, 1.0) * rows / step);
    };
    QList<std::function<void()>> drawings;
    for (qsizetype band = 0; band + 1 < edges.size(); ++band) {
        // A band's top and the bottom of the one before come from the same edge, so no row is left
        // out or drawn twice.
        const int top = band == 0 ? 0 : row(band);
        const int bottom = row(band + 1);
        if (bottom <= top)
            continue;
        // Everything is captured by value, `draw` included, since the drawings run after this
        // function has returned.
        drawings.append([=] {
            // Wraps the rows in place, with the stride of the full image; nothing is copied back
            // afterwards.
            QImage rowsOfImage(bits + top * stride, width, bottom - top, stride, format);
            rowsOfImage.setDevicePixelRatio(ratio);
            QPainter painter(&rowsOfImage);
            // Shifts the drawing up so that it keeps the coordinates of the whole map. `top` is a
            // multiple of `step`, so the division leaves no remainder.
            painter.translate(0, -top / step);
            // The band in points, in the drawing's own coordinates.
            const QRectF within(0, top / ratio, width / ratio, (bottom - top) / ratio);
            draw(painter, within);
        });
    }
    return drawings;
}

// Chooses edges between which the flow lines cost about the same, for inBands(). It only affects
// how the work is shared; the picture does not depend on where the cuts fall.
QList<double> DesktopDashboardWorldMapCanvas::lineBandEdges(
    const DesktopDashboardMapLayout &layout, const QStringList &siteIDs, int bands) const
{
    // The work of a band goes with the area of glow in it: each curve's length, sampled
    // in a few pieces, times its width, summed in thin strips.
    constexpr int strips = 96;
    constexpr int pieces = 12;
    std::array<double, strips> work {};
    const auto &report = m_map->report();
    const double height = std::max(layout.height, 1.0);
    const auto k = double(siteIDs.size());
    for (const Row &row : report.playable) {
        if (!isLocated(row) || siteIDs.isEmpty())
            continue;
        const QPointF point = layout.project(row.point->at(0), row.point->at(1));
        for (const auto &value : row.values) {
            const auto l = siteIDs.indexOf(value.siteID);
            if (!isPositive(value) || l < 0)
                continue;
            const auto [first, second, end] = flowCurve(layout, k, double(l), point);
            // The line width of drawFlowLines() plus the 3 points its glow adds.
            const double width = std::sqrt(ratio(*value.value, report.maximum)) * 1.5 + 0.55 + 3;
            QPointF previous = point;
            for (int piece = 1; piece <= pieces; ++piece) {
                const double u = double(piece) / pieces;
                const double v = 1 - u;
                // The cubic curve at the parameter u, with the row's point as its start.
                const QPointF next
                    = v * v * v * point + 3 * v * v * u * first + 3 * v * u * u * second + u * u * u * end;
                const double middle = (previous.y() + next.y()) / 2;
                // A piece counts wholly for the strip of its middle: at a height of 294, y = 147
                // falls into strip 48. The clamp catches pieces of curves that bulge over an edge
                // of the map.
                const int strip = std::clamp(int(middle / height * strips), 0, strips - 1);
                work[size_t(strip)] += std::hypot(next.x() - previous.x(), next.y() - previous.y()) * width;
                previous = next;
            }
        }
    }
    double total = 0;
    for (double strip : work)
        total += strip;
    QList<double> edges {0};
    // Without lines, or with a single band, there is nothing to balance.
    if (total <= 0 || bands <= 1)
        return {0, 1};
    double sum = 0;
    for (int strip = 0; strip < strips && edges.size() < bands; ++strip) {
        sum += work[size_t(strip)];
        // Sets an edge after the strip that completes the next share: with four bands, once the
        // sum reaches 25, 50 and 75 percent. One strip sets at most one edge. If the last strip
        // sets one, the closing 1 appears twice, and inBands() skips the empty band.
        if (sum >= total * double(edges.size()) / bands)
            edges.append(double(strip + 1) / strips);
    }
    edges.append(1);
    return edges;
}

// What the drawings under way depend on. They hold pointers to this layout and these ids, so the
// object lives on the heap, where it keeps its address when its owner moves into m_ahead, and it
// must outlast the wait in settle().
struct DesktopDashboardWorldMapCanvas::Ahead
{
    DesktopDashboardMapLayout layout;
    QStringList siteIDs;
    std::unique_ptr<DashboardAside> aside;
};

namespace {

// The bands each layer is cut into, so that the pool's threads share it. Each band draws
// only what reaches it, and each curve drawn costs every band it crosses: more bands
// cost more work in all, so the flow lines, most of the work, are cut where their work
// is even (they all run up to the markers along the top edge) rather than finely. The
// base and the rings stay whole: a gradient over the land, and a pen of one pixel (drawn
// by a stroker of its own that starts a line afresh where a band cuts it), would not
// keep every pixel across a band's edge.
struct Bands
{
    int lines = 4;
    int rings = 1;
    int base = 1;
};

} // namespace

// Finds the base and the layers for this size and focus in the canvas's own cache, then in the
// shared one, and starts drawing what is in neither. No earlier drawing may be under way, so
// callers settle or check m_ahead first. The images may be read only after settle().
void DesktopDashboardWorldMapCanvas::prepareAhead(
    const DesktopDashboardMapLayout &layout, qreal ratio, const QStringList &siteIDs, const Focus &focus)
{
    auto ahead = std::make_unique<Ahead>(Ahead {layout, siteIDs, nullptr});
    const DesktopDashboardMapLayout *drawn = &ahead->layout;
    const QStringList *ids = &ahead->siteIDs;
    const Bands cut;
    const QSizeF size(layout.width, layout.height);
    QList<std::function<void()>> drawings;
    QList<std::function<void()>> baseDrawings;
    // Holds what the base depends on apart from the geography. That is covered by `shareable`,
    // which keeps canvases with a geography of their own out of the shared images.
    const BaseKey baseKey {size.toSize(), ratio, siteIDs};
    const bool shareable = m_geography == &DesktopDashboardMapGeography::shared();
    if (!m_base.isNull() && baseKey == m_baseKey) {
        // Drawn already.
    } else if (const auto &[key, image] = sharedBase(); shareable && !image.isNull() && key == baseKey) {
        m_base = image;
        m_baseKey = baseKey;
    } else {
        m_base = transparentImage(size, ratio);
        m_baseKey = baseKey;
        // Only noted here. settle() publishes the image once it is finished, so another canvas
        // cannot pick up a half-drawn one.
        m_baseDrawn = shareable;
        baseDrawings = inBands(m_base, cut.base,
            [this, drawn, ids](QPainter &painter, const QRectF &) { drawBase(painter, *drawn, *m_geography, *ids); });
    }
    const auto &report = m_map->report();
    const LayerKey layerKey {size.toSize(), ratio, siteIDs, report.playable, report.maximum};
    // Other rows, another maximum or another size change each ring and line, so the layers of
    // every focus are dropped, not just the current one.
    if (!(layerKey == m_layerKey)) {
        m_layers.clear();
        m_layerKey = layerKey;
    }
    const auto found
        = std::find_if(m_layers.begin(), m_layers.end(), [&](const Layers &layers) { return layers.focus == focus; });
    // A few foci are kept: the playback's, the selections' and the plain one.
    constexpr qsizetype kept = 4;
    if (found != m_layers.end()) {
        // The layers in use always stand first: prepare() and settle() read first(), and the last
        // place falls to the focus unused for longest.
        m_layers.move(found - m_layers.begin(), 0);
    } else if (const auto &[key, layers] = sharedLayers();
               shareable && !layers.lines.isNull() && key == layerKey && layers.focus == focus) {
        while (m_layers.size() >= kept)
            m_layers.removeLast();
        m_layers.prepend(layers);
    } else {
        // Makes room before adding: the list shrinks to three, so with the new entry it holds at
        // most four.
        while (m_layers.size() >= kept)
            m_layers.removeLast();
        m_layers.prepend({focus, transparentImage(size, ratio), transparentImage(size, ratio)});
        m_layersDrawn = shareable;
        // Taken after the entry is in the list. The drawings keep this pointer, so m_layers must
        // stay unchanged until they are settled.
        Layers *made = &m_layers.first();
        // The longest drawings are taken first: the base, drawn whole, then the bands of
        // the lines (most of the work), the top ones first, where the lines crowd.
        drawings += baseDrawings;
        drawings += inBands(made->lines, lineBandEdges(layout, siteIDs, cut.lines),
            [this, drawn, ids, made](QPainter &painter, const QRectF &band) {
                drawOverlay(painter, *drawn, *ids, made->focus, OverlayPart::lines, &band);
            });
        drawings += inBands(made->rings, cut.rings, [this, drawn, ids, made](QPainter &painter, const QRectF &band) {
            drawOverlay(painter, *drawn, *ids, made->focus, OverlayPart::rings, &band);
        });
    }
    // The layers were found but the base was not: the base's drawing has not been added above and
    // is taken on its own.
    if (drawings.isEmpty())
        drawings = baseDrawings;
    // Leaves m_ahead empty when all images were found, so the next settle() returns at once.
    if (drawings.isEmpty())
        return;
    ahead->aside = DashboardAside::start(std::move(drawings));
    m_ahead = std::move(ahead);
}

// Waits for the drawings under way, if there are any, and then offers new images to other
// canvases. Call it before touching the report, m_base or m_layers.
void DesktopDashboardWorldMapCanvas::settle()
{
    if (!m_ahead)
        return;
    // The wait comes before the reset, because the drawings still read the layout and ids kept in
    // m_ahead.
    DashboardAside::wait(std::move(m_ahead->aside));
    m_ahead.reset();
    if (std::exchange(m_baseDrawn, false))
        sharedBase() = {m_baseKey, m_base};
    // prepareAhead() put the layers it had drawn at the front, and nothing reorders the list
    // before this point.
    if (std::exchange(m_layersDrawn, false))
        sharedLayers() = {m_layerKey, m_layers.first()};
}

// One place for all canvases, holding the latest finished base. A new map of the same size, ratio
// and websites takes it over instead of drawing the land again; the images share their pixels, so
// this copies none.
std::pair<DesktopDashboardWorldMapCanvas::BaseKey, QImage> &DesktopDashboardWorldMapCanvas::sharedBase()
{
    static std::pair<BaseKey, QImage> base;
    return base;
}

std::pair<DesktopDashboardWorldMapCanvas::LayerKey, DesktopDashboardWorldMapCanvas::Layers> &
DesktopDashboardWorldMapCanvas::sharedLayers()
{
    // Like the shared base, but for one focus only, which prepareAhead() compares in addition to
    // the key.
    static std::pair<LayerKey, Layers> layers;
    return layers;
}

void DesktopDashboardWorldMapCanvas::invalidateBase()
{
    // Has to come first, as settling may publish images into the shared places that are emptied
    // below.
    settle();
    m_base = QImage();
    m_layers.clear();
    sharedBase() = {};
    sharedLayers() = {};
}

const DesktopDashboardWorldMapCanvas::Layers &DesktopDashboardWorldMapCanvas::prepare(
    const DesktopDashboardMapLayout &layout, qreal ratio, const QStringList &siteIDs, const Focus &focus)
{
    // Drawings started ahead for this size and focus are taken over; others are finished
    // first, as they draw into the images replaced here.
    settle();
    // With the images just settled this usually finds everything and starts nothing. Whatever it
    // does start is waited for by the next line, so the result is complete when it is painted.
    prepareAhead(layout, ratio, siteIDs, focus);
    settle();
    return m_layers.first();
}

void DesktopDashboardWorldMapCanvas::paintEvent(QPaintEvent *)
{
    // From the first paint on, drawAheadOfFirstPaint() does nothing more, and images are prepared
    // by the paint that needs them.
    m_painted = true;
    QPainter painter(this);
    render(painter, QSizeF(size()));
}

void DesktopDashboardWorldMapCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    drawAheadOfFirstPaint();
}

void DesktopDashboardWorldMapCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A map made on a page of a window already shown is laid out before it is visible:
    // its size reaches it before this event, and no resize follows while it keeps it.
    drawAheadOfFirstPaint();
}

void DesktopDashboardWorldMapCanvas::drawAheadOfFirstPaint()
{
    // The first paint's base and layers are started as soon as the canvas has a size in a
    // window that shows it, or will once shown: a map made ahead of its page, in a window
    // not yet shown, is drawn while it waits. Later sizes are drawn at their paint, so that
    // a window being resized draws only the sizes it shows.
    if (m_painted || m_ahead || !isVisibleTo(window()) || size().isEmpty())
        return;
    // Uses the same layout, pixel ratio and layerFocus() as render(), so that the first paint
    // looks up the same keys and finds these images. If the size changes before that paint,
    // prepare() finishes this drawing and makes the new one.
    prepareAhead(
        DesktopDashboardMapLayout::of(QSizeF(size())), devicePixelRatioF(), siteIDs(), layerFocus(m_map->focus()));
}

// Gives the index in report.playable of the nearest located row within 20 points, or none. The
// layout is computed from `size` just as in render(), so the points tested are the ones on screen.
std::optional<qsizetype> DesktopDashboardWorldMapCanvas::rowAt(QPointF position, QSizeF size) const
{
    const auto &report = m_map->report();
    if (report.playable.isEmpty())
        return std::nullopt;
    const auto layout = DesktopDashboardMapLayout::of(size);
    std::optional<qsizetype> best;
    double bestDistance = 0;
    for (qsizetype i = 0; i < report.playable.size(); ++i) {
        const Row &row = report.playable.at(i);
        if (!isLocated(row))
            continue;
        // With a website selected, rows without visitors of it are dimmed and cannot be hit, even
        // if they lie closest.
        if (m_map->selectedSite() && !hasPositiveValueOf(row, *m_map->selectedSite()))
            continue;
        const QPointF point = layout.project(row.point->at(0), row.point->at(1));
        const double distance = std::hypot(point.x() - position.x(), point.y() - position.y());
        // On equal distances the earlier row stays.
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // A distance of exactly 20 still counts: of two points 12 and 8 away the second is hit, while
    // a single point 20.5 away gives none.
    if (!best || bestDistance > 20)
        return std::nullopt;
    return best;
}

// Hands the row to choose(), so a second tap on the same country clears it. A tap away from the
// points leaves the selection as it is.
void DesktopDashboardWorldMapCanvas::tap(QPointF position, QSizeF size)
{
    if (const auto index = rowAt(position, size))
        m_map->choose(m_map->report().playable.at(*index));
}

void DesktopDashboardWorldMapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        tap(event->position(), QSizeF(size()));
}

} // namespace nvl
