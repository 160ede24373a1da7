#pragma once

#include "dashboard/charts/DashboardAside.h"
#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardMapLayout.h"
#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/charts/DesktopDashboardWorldMapRecords.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "platform/Clock.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPainter;
class QPainterPath;

namespace nvl {

class DashboardReduceMotionWatch;
class DesktopDashboardWorldMapCanvas;
class ScenePhaseWatch;

// The dashboard's world page: one rounded card with a header and its region playback, a
// card per website with its located regions, the map and its legend, and the list of
// countries. The card is recreated by its page whenever the chosen website changes or
// the page is shown again; the four state values live as long as the widget.
class DesktopDashboardWorldMap final : public QWidget
{
    Q_OBJECT

public:
    using Region = DesktopDashboardWorldMapRegion;
    using Site = DesktopDashboardWorldMapSite;

    // The playback's identity: it restarts from the first row whenever this changes.
    struct Playback
    {
        bool playing = false;
        QStringList countries;
        friend bool operator==(const Playback &, const Playback &) = default;
    };

    // `clock` times the playback (the program's by default); `geography` is the
    // geometry the map draws (the shipped one by default). Both outlive the widget.
    DesktopDashboardWorldMap(QList<Region> regions, DesktopDashboardLanguage language, QList<Site> sites, bool wide,
        QWidget *parent = nullptr, Clock *clock = nullptr, const DesktopDashboardMapGeography *geography = nullptr);
    // The same with its report made beforehand from `sites` (no regions) on the shipped
    // geometry, for instance on another thread: thirty thousand country values take long
    // to join.
    static DesktopDashboardWorldMap *withReport(DesktopDashboardMapReport report, DesktopDashboardLanguage language,
        QList<Site> sites, bool wide, QWidget *parent = nullptr);
    ~DesktopDashboardWorldMap() override;

    // New data for the same card (a reload): the report is rebuilt and the selection
    // rules run.
    void setRegions(QList<Region> regions);
    void setSites(QList<Site> sites);

    const DesktopDashboardMapReport &report() const { return m_report; }
    DesktopDashboardLanguage language() const { return m_language; }
    const QList<Site> &sites() const { return m_sites; }
    bool wide() const { return m_wide; }

    const std::optional<QString> &selectedCountry() const { return m_selectedCountry; }
    const std::optional<QString> &selectedSite() const { return m_selectedSite; }
    bool isPlaying() const { return m_isPlaying; }
    const std::optional<QString> &presentedCountry() const { return m_presentedCountry; }
    Playback playback() const { return m_playback; }
    // Motion is allowed: neither the system's nor the dashboard's reduce-motion is on.
    bool motionAllowed() const;

    // The reader's choices, which a map made again for the same website takes over.
    struct Selection
    {
        std::optional<QString> country;
        std::optional<QString> site;
        bool playing = false;
        friend bool operator==(const Selection &, const Selection &) = default;
    };
    Selection selection() const { return {m_selectedCountry, m_selectedSite, m_isPlaying}; }
    // Takes over `selection`, less a country or website this map does not have.
    void restore(const Selection &selection);

    // The play/pause button's action.
    void togglePlayback();
    // A website card's action.
    void chooseSite(const QString &siteID);
    // Picking a row on the map or in the list: stops the playback and toggles the country.
    void choose(const DesktopDashboardMapReport::Row &row);
    // What the emphasis of a row depends on.
    struct Focus
    {
        std::optional<QString> selectedCountry;
        std::optional<QString> selectedSite;
        std::optional<QString> presentedCountry;
        friend bool operator==(const Focus &, const Focus &) = default;
    };
    Focus focus() const { return {m_selectedCountry, m_selectedSite, m_presentedCountry}; }
    // The opacity factor of a row's drawing for one site (or the row as a whole).
    double emphasis(const DesktopDashboardMapReport::Row &row, const std::optional<QString> &siteID) const
    {
        return emphasis(focus(), row, siteID);
    }
    static double emphasis(
        const Focus &focus, const DesktopDashboardMapReport::Row &row, const std::optional<QString> &siteID);

    DesktopDashboardWorldMapCanvas *canvas() const { return m_canvas; }

    // Lays the map out at `width`, for a page made ahead in a window not yet shown: there the
    // sizes reach the widgets inside only when the window shows them, so every layout is
    // applied here, and the canvas starts drawing at the size it will show.
    void layOutAhead(int width);

Q_SIGNALS:
    // Any of the four state values changed.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    DesktopDashboardWorldMap(std::optional<DesktopDashboardMapReport> report, QList<Region> regions,
        DesktopDashboardLanguage language, QList<Site> sites, bool wide, QWidget *parent, Clock *clock,
        const DesktopDashboardMapGeography *geography);
    void build();
    void rebuildSiteCards();
    void refresh();
    void updatePlayback();
    void present(qsizetype index);
    void setPresented(std::optional<QString> id);

    QList<Region> m_regions;
    DesktopDashboardLanguage m_language;
    QList<Site> m_sites;
    bool m_wide;
    Clock *m_clock;
    const DesktopDashboardMapGeography *m_geography;
    DesktopDashboardMapReport m_report;

    std::optional<QString> m_selectedCountry;
    std::optional<QString> m_selectedSite;
    bool m_isPlaying = false;
    std::optional<QString> m_presentedCountry;

    Playback m_playback;
    bool m_playbackStarted = false;
    qsizetype m_playIndex = 0;
    std::unique_ptr<Clock::Timer> m_timer;

    DashboardReduceMotionWatch *m_reduceMotion = nullptr;
    ScenePhaseWatch *m_scene = nullptr;
    QAbstractButton *m_playButton = nullptr;
    QWidget *m_siteCards = nullptr;
    QBoxLayout *m_siteLayout = nullptr;
    QList<QAbstractButton *> m_siteButtons;
    DesktopDashboardWorldMapCanvas *m_canvas = nullptr;
    QLabel *m_caption = nullptr;
};

// The map inside the card's frame: base layers (cached per size, pixel ratio and site
// ids), flow lines and rings of the report's playable rows, and the name tag.
class DesktopDashboardWorldMapCanvas final : public QWidget
{
    Q_OBJECT

public:
    using Focus = DesktopDashboardWorldMap::Focus;
    using Row = DesktopDashboardMapReport::Row;

    DesktopDashboardWorldMapCanvas(DesktopDashboardWorldMap *map, const DesktopDashboardMapGeography *geography);
    ~DesktopDashboardWorldMapCanvas() override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Everything drawn at `size`, for tests and benchmarks. `cached` draws from the
    // cached base and layers; otherwise every layer is drawn directly.
    void render(QPainter &painter, QSizeF size, bool cached = true);
    // The base layers drawn from scratch.
    static void drawBase(QPainter &painter, const DesktopDashboardMapLayout &layout,
        const DesktopDashboardMapGeography &geography, const QStringList &siteIDs);
    // The land's dot texture: dots at 2 + 3.5 k on both axes inside `land`.
    static void drawTexture(QPainter &painter, const QPainterPath &land, QSizeF size);
    // A row's flow lines; with `within`, only the ones that can touch that rectangle.
    void drawFlowLines(QPainter &painter, const DesktopDashboardMapLayout &layout, const QStringList &siteIDs,
        const Row &row, QPointF point, double maximum, const Focus &focus, const QRectF *within = nullptr) const;
    // One row's rings and dot, and its name tag when `tagged`.
    void drawPoint(QPainter &painter, const DesktopDashboardMapLayout &layout, const Row &row, QPointF center,
        double maximum, const Focus &focus, bool tagged) const;
    // The rectangle outside which a row's rings and dot leave every pixel untouched.
    static QRectF pointBounds(const Row &row, QPointF center, double maximum);
    // The tap handler: the row nearest `position` within 20 points, then choose().
    void tap(QPointF position, QSizeF size);
    // The row a tap at `position` would choose at `size`, if any.
    std::optional<qsizetype> rowAt(QPointF position, QSizeF size) const;
    // The name tag's text for a row: the first 24 characters of its display name.
    QString tagText(const Row &row) const;
    // The name tag's font: 10 bold.
    static QFont tagFont();
    // The tag's rectangle for a text of size `measured` at centre (cx, cy) on a canvas
    // `width` wide.
    static QRectF tagRect(QSizeF measured, QPointF center, double width);

    // The drawings that make `draw` in `image` in `bands` bands of rows at once, each into
    // an image of its own over its rows of `image`, moved up by whole points, and told
    // the band's rectangle in points, outside which it may leave out what it likes. A
    // point moves by a whole number exactly, so shapes cover the same pixels as in the
    // whole image; a gradient's colour, computed in floating point from the pixel's place,
    // may round a unit or two apart. At a fractional pixel ratio the image is one band.
    static QList<std::function<void()>> inBands(
        QImage &image, int bands, const std::function<void(QPainter &, const QRectF &)> &draw);
    // The same with bands between `edges`, fractions of the height from 0 to 1 in order.
    static QList<std::function<void()>> inBands(
        QImage &image, QList<double> edges, const std::function<void(QPainter &, const QRectF &)> &draw);
    // Edges that cut the flow lines into `bands` bands of about equal work.
    QList<double> lineBandEdges(const DesktopDashboardMapLayout &layout, const QStringList &siteIDs, int bands) const;

    // Forgets the cached base and layers, and the base and layers kept for the maps made next.
    void invalidateBase();
    // Waits for the base and layers being drawn ahead of the first paint; anything that
    // changes the report first calls this.
    void settle();
    bool drawingAhead() const { return m_ahead != nullptr; }
    // Starts drawing the first paint's base and layers, once the canvas has a size in a
    // window that shows it or will once shown.
    void drawAheadOfFirstPaint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct BaseKey
    {
        QSize size;
        qreal ratio = 0;
        QStringList siteIDs;
        friend bool operator==(const BaseKey &, const BaseKey &) = default;
    };
    // The base last drawn on the shared geography: a map made again (the page shown
    // again, another website chosen) at the same size and with the same websites starts
    // from it. Read and written on the main thread only.
    static std::pair<BaseKey, QImage> &sharedBase();
    // The flow lines and the rings of every row, each in an image of its own, drawn with
    // the emphasis that a focus gives the rows it does not highlight.
    struct Layers
    {
        Focus focus;
        QImage lines;
        QImage rings;
    };
    struct LayerKey
    {
        QSize size;
        qreal ratio = 0;
        QStringList siteIDs;
        QList<Row> rows;
        double maximum = 0;
        friend bool operator==(const LayerKey &, const LayerKey &) = default;
    };

    // The layers last drawn, for the same kind of reason as the base: the page shown again
    // with the same report at the same size draws nothing before its first paint. Read and
    // written on the main thread only.
    static std::pair<LayerKey, Layers> &sharedLayers();

    QStringList siteIDs() const;
    enum class OverlayPart { everything, lines, rings };
    // Flow lines and rings of every playable row, in their order; tags only for `part`
    // everything.
    // everything. With `within`, only what can touch that rectangle.
    void drawOverlay(QPainter &painter, const DesktopDashboardMapLayout &layout, const QStringList &siteIDs,
        const Focus &focus, OverlayPart part, const QRectF *within = nullptr) const;
    // The base and the layers for `focus`, drawn where they are missing.
    const Layers &prepare(
        const DesktopDashboardMapLayout &layout, qreal ratio, const QStringList &siteIDs, const Focus &focus);
    // Starts drawing what prepare() would draw, leaving it under way in m_ahead.
    void prepareAhead(
        const DesktopDashboardMapLayout &layout, qreal ratio, const QStringList &siteIDs, const Focus &focus);
    // The focus the layers are drawn with: `focus` less its highlighted country.
    static Focus layerFocus(Focus focus);

    DesktopDashboardWorldMap *m_map;
    const DesktopDashboardMapGeography *m_geography;
    QImage m_base;
    BaseKey m_baseKey;
    // m_base is being drawn, to be shared once done.
    bool m_baseDrawn = false;
    // The most recently used first.
    QList<Layers> m_layers;
    LayerKey m_layerKey;
    // The first of m_layers is being drawn, to be shared once done.
    bool m_layersDrawn = false;
    // Drawings of the base and layers started before the first paint, with the layout and
    // site ids they read.
    struct Ahead;
    std::unique_ptr<Ahead> m_ahead;
    bool m_painted = false;
};

} // namespace nvl
