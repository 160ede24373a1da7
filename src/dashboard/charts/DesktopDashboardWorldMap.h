#pragma once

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
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPainter;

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

    // The play/pause button's action.
    void togglePlayback();
    // A website card's action.
    void chooseSite(const QString &siteID);
    // Picking a row on the map or in the list: stops the playback and toggles the country.
    void choose(const DesktopDashboardMapReport::Row &row);
    // The opacity factor of a row's drawing for one site (or the row as a whole).
    double emphasis(const DesktopDashboardMapReport::Row &row, const std::optional<QString> &siteID) const;

    DesktopDashboardWorldMapCanvas *canvas() const { return m_canvas; }

Q_SIGNALS:
    // Any of the four state values changed.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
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
    DesktopDashboardWorldMapCanvas(DesktopDashboardWorldMap *map, const DesktopDashboardMapGeography *geography);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Everything drawn at `size`, for tests and benchmarks; `cached` uses the base cache.
    void render(QPainter &painter, QSizeF size, bool cached = true);
    // The base layers drawn from scratch.
    static void drawBase(QPainter &painter, const DesktopDashboardMapLayout &layout,
        const DesktopDashboardMapGeography &geography, const QStringList &siteIDs);
    void drawFlowLines(QPainter &painter, const DesktopDashboardMapLayout &layout,
        const DesktopDashboardMapReport::Row &row, QPointF point, double maximum) const;
    void drawPoint(QPainter &painter, const DesktopDashboardMapLayout &layout,
        const DesktopDashboardMapReport::Row &row, QPointF center, double maximum) const;
    // The tap handler: the row nearest `position` within 20 points, then choose().
    void tap(QPointF position, QSizeF size);
    // The row a tap at `position` would choose at `size`, if any.
    std::optional<qsizetype> rowAt(QPointF position, QSizeF size) const;
    // The name tag's text for a row: the first 24 characters of its display name.
    QString tagText(const DesktopDashboardMapReport::Row &row) const;
    // The tag's rectangle for a text of size `measured` at centre (cx, cy) on a canvas
    // `width` wide.
    static QRectF tagRect(QSizeF measured, QPointF center, double width);

    void invalidateBase()
    {
        m_base = QImage();
        m_layers.clear();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct BaseKey
    {
        QSize size;
        qreal ratio = 0;
        QStringList siteIDs;
        friend bool operator==(const BaseKey &, const BaseKey &) = default;
    };

    QStringList siteIDs() const;

    enum class OverlayPart { everything, lines, rings };
    // Flow lines and rings of every playable row, in their order.
    void drawOverlay(QPainter &painter, const DesktopDashboardMapLayout &layout, OverlayPart part) const;
    // The flow lines and the rings of every row at one emphasis, cached per size, pixel
    // ratio, site ids and rows.
    struct Layers
    {
        QImage lines;
        QImage rings;
    };
    struct LayerKey
    {
        QSize size;
        qreal ratio = 0;
        QStringList siteIDs;
        QList<DesktopDashboardMapReport::Row> rows;
        double maximum = 0;
        friend bool operator==(const LayerKey &, const LayerKey &) = default;
    };
    const Layers &layers(const DesktopDashboardMapLayout &layout, qreal ratio, double emphasis);

    DesktopDashboardWorldMap *m_map;
    const DesktopDashboardMapGeography *m_geography;
    QImage m_base;
    BaseKey m_baseKey;
    std::map<double, Layers> m_layers;
    LayerKey m_layerKey;
    // While a layer is drawn: the one emphasis of every row, and no tag.
    std::optional<double> m_uniformEmphasis;
};

} // namespace nvl
